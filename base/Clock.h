#pragma once

#include <QDateTime>

// The one source of "now": order IDs, test dates and proposed file names depend on it, so tests can pin it.
namespace Clock {

QDateTime Now();
// Pins Now() to the given moment; an invalid QDateTime returns to the system clock.
void SetFixed(const QDateTime& moment);

} // namespace Clock
