#pragma once

#include <QObject>

#include <functional>

class QTimer;

// A restartable single-shot timer. The reader code waits only through this interface, so tests fire it by hand
// instead of sleeping.
class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;
    // (Re)starts the timer; a pending timeout is replaced. onTimeout runs once, on the caller's thread.
    virtual void Start(int milliseconds, std::function<void()> onTimeout) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// The event-loop timer of the running program.
class QtOneShotTimer final : public QObject, public OneShotTimer
{
    Q_OBJECT
    Q_DISABLE_COPY(QtOneShotTimer)

public:
    explicit QtOneShotTimer(QObject* parent = nullptr);
    void Start(int milliseconds, std::function<void()> onTimeout) override;
    void Stop() override;
    bool IsActive() const override;

private:
    QTimer* m_timer;
    std::function<void()> m_onTimeout;
};
