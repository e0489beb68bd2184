#include "reader/OneShotTimer.h"

#include <QTimer>

QtOneShotTimer::QtOneShotTimer(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The handler may start the timer again, so it must not be cleared after the call.
        const std::function<void()> handler = std::move(m_onTimeout);
        m_onTimeout = nullptr;
        if (handler)
            handler();
    });
}

void QtOneShotTimer::Start(int milliseconds, std::function<void()> onTimeout)
{
    m_onTimeout = std::move(onTimeout);
    m_timer->start(milliseconds);
}

void QtOneShotTimer::Stop()
{
    m_timer->stop();
    m_onTimeout = nullptr;
}

bool QtOneShotTimer::IsActive() const
{
    return m_timer->isActive();
}
