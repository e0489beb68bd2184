#pragma once

#include "reader/ReaderModels.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The serial link as the reading session needs it. The program uses a QSerialPort behind it; unit tests a scripted
// fake. Signals come on the thread that owns the port, never from inside Open, Close or Write.
class ReaderPort : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ReaderPort)

public:
    explicit ReaderPort(QObject* parent = nullptr) : QObject(parent) {}

    // Opens the device with the given line settings (DTR and RTS on, no flow control). Returns false with a reason
    // and leaves the port closed when that fails.
    virtual bool Open(const QString& device, const LineSettings& settings, QString* error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Queues the bytes for writing without waiting. Returns false, writing nothing, while the port is closed.
    virtual bool Write(const QByteArray& bytes) = 0;

Q_SIGNALS:
    // Received bytes, in arrival order and in pieces of any size.
    void bytesReceived(const QByteArray& bytes);
    // The open link broke (device unplugged, far end gone); the port has closed itself.
    void linkLost(const QString& reason);
};
