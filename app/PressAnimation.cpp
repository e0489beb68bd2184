/*
 * Implements the press feedback as two relative moves, the second queued on a single-shot timer
 * whose context is the widget.
 */
#include "app/PressAnimation.h"

#include <QTimer>
#include <QWidget>

namespace {
constexpr int kShift = 2;
constexpr int kHoldMs = 50;
} // namespace

void StartPressAnimation(QWidget* widget)
{
    if (!widget)
        return;
    widget->move(widget->pos() + QPoint(kShift, kShift));
    QTimer::singleShot(kHoldMs, widget, [widget] { widget->move(widget->pos() - QPoint(kShift, kShift)); });
}
