#pragma once

#include "reader/ReaderModels.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The serial link as the reading session needs it. The program uses a QSerialPort behind it; unit tests a scripted
// fake. Callbacks run on the thread that owns the port, never from inside Open, Close or Write.
class ReaderPort
{
public:
    using BytesHandler = std::function<void(const QByteArray&)>;
    using LostHandler = std::function<void(const QString& reason)>;

    virtual ~ReaderPort() = default;

    // Opens the device with the given line settings (DTR and RTS on, no flow control). Returns false with a reason
    // and leaves the port closed when that fails.
    virtual bool Open(const QString& device, const LineSettings& settings, QString* error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Queues the bytes for writing without waiting. Returns false, writing nothing, while the port is closed.
    virtual bool Write(const QByteArray& bytes) = 0;

    // Received bytes, in arrival order and in pieces of any size.
    void OnBytes(BytesHandler handler) { m_onBytes = std::move(handler); }
    // The open link broke (device unplugged, far end gone); the port has closed itself.
    void OnLost(LostHandler handler) { m_onLost = std::move(handler); }

protected:
    void EmitBytes(const QByteArray& bytes)
    {
        if (m_onBytes)
            m_onBytes(bytes);
    }
    void EmitLost(const QString& reason)
    {
        if (m_onLost)
            m_onLost(reason);
    }

private:
    BytesHandler m_onBytes;
    LostHandler m_onLost;
};
