#pragma once

#include <QObject>

class QTimer;

// A restartable single-shot timer. The reader code waits only through this interface, so tests fire it by hand
// instead of sleeping.
class OneShotTimer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(OneShotTimer)

public:
    explicit OneShotTimer(QObject* parent = nullptr) : QObject(parent) {}
    // (Re)starts the timer; a pending timeout is replaced.
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

Q_SIGNALS:
    // Once per Start that was neither stopped nor restarted, on the owner's thread. Receivers may start it again.
    void timeout();
};

// The event-loop timer of the running program.
class QtOneShotTimer final : public OneShotTimer
{
    Q_OBJECT
    Q_DISABLE_COPY(QtOneShotTimer)

public:
    explicit QtOneShotTimer(QObject* parent = nullptr);
    void Start(int milliseconds) override;
    void Stop() override;
    bool IsActive() const override;

private:
    QTimer* m_timer;
};
