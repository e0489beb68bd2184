#pragma once

#include "reader/OneShotTimer.h"
#include "reader/ReaderPort.h"

#include <QList>

// Fakes of the reader link for the tests and the fuzzers: nothing waits and nothing touches a device.

// A timer that only fires when told to.
class FakeTimer final : public OneShotTimer
{
public:
    void Start(int milliseconds) override
    {
        interval = milliseconds;
        m_active = true;
    }
    void Stop() override { m_active = false; }
    bool IsActive() const override { return m_active; }
    // Times out now if the timer runs.
    void Fire()
    {
        if (!m_active)
            return;
        m_active = false;
        emit timeout();
    }

    int interval = -1; // of the last Start

private:
    bool m_active = false;
};

// A scripted serial port: records what is opened and written, delivers the bytes it is handed.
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

    void Deliver(const QByteArray& bytes) { emit bytesReceived(bytes); }
    void Lose(const QString& reason)
    {
        m_open = false;
        emit linkLost(reason);
    }

    QString openError; // non-empty: Open fails with this reason
    QString openedDevice;
    LineSettings openedSettings;
    int openCount = 0;
    QList<QByteArray> written;

private:
    bool m_open = false;
};
