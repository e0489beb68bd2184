/*
 * Now returns a fixed moment while one is set and valid, otherwise the system clock.
 */
#include "base/Clock.h"

namespace {
QDateTime g_fixed;
}

namespace Clock {

QDateTime Now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void SetFixed(const QDateTime& moment)
{
    g_fixed = moment;
}

} // namespace Clock
