#pragma once

#include "reader/OneShotTimer.h"
#include "reader/ReaderPort.h"

#include <QList>

// A timer that only fires when the test says so.
class FakeTimer final : public OneShotTimer
{
public:
    void Start(int milliseconds, std::function<void()> onTimeout) override
    {
        interval = milliseconds;
        m_onTimeout = std::move(onTimeout);
    }
    void Stop() override { m_onTimeout = nullptr; }
    bool IsActive() const override { return static_cast<bool>(m_onTimeout); }
    // Runs the pending timeout, if any.
    void Fire()
    {
        auto handler = std::move(m_onTimeout);
        m_onTimeout = nullptr;
        if (handler)
            handler();
    }

    int interval = -1;

private:
    std::function<void()> m_onTimeout;
};

// A scripted serial port: records what is opened and written, delivers bytes the test hands it.
class FakeReaderPort final : public ReaderPort
{
public:
    bool Open(const QString& device, const LineSettings& settings, QString* error) override
    {
        openedDevice = device;
        openedSettings = settings;
        ++openCount;
        if (!openError.isEmpty()) {
            *error = openError;
            return false;
        }
        m_open = true;
        return true;
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    bool Write(const QByteArray& bytes) override
    {
        if (!m_open)
            return false;
        written.append(bytes);
        return true;
    }

    void Deliver(const QByteArray& bytes) { EmitBytes(bytes); }
    void Lose(const QString& reason)
    {
        m_open = false;
        EmitLost(reason);
    }

    QString openError; // non-empty: Open fails with this reason
    QString openedDevice;
    LineSettings openedSettings;
    int openCount = 0;
    QList<QByteArray> written;

private:
    bool m_open = false;
};
