/*
 * Wraps a single-shot Qt timer behind OneShotTimer and forwards its timeout; the QTimer is a child
 * of this object, so it is deleted with it.
 */
#include "reader/OneShotTimer.h"

#include <QTimer>

QtOneShotTimer::QtOneShotTimer(QObject* parent) : OneShotTimer(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &OneShotTimer::timeout);
}

void QtOneShotTimer::Start(int milliseconds)
{
    m_timer->start(milliseconds);
}

void QtOneShotTimer::Stop()
{
    m_timer->stop();
}

bool QtOneShotTimer::IsActive() const
{
    return m_timer->isActive();
}
