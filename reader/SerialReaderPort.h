#pragma once

#include "reader/ReaderPort.h"

#include <QSerialPort>

// The reader link over a real serial device (or one end of a pseudo-terminal pair).
class SerialReaderPort final : public ReaderPort
{
    Q_OBJECT
    Q_DISABLE_COPY(SerialReaderPort)

public:
    explicit SerialReaderPort(QObject* parent = nullptr);
    ~SerialReaderPort() override;

    bool Open(const QString& device, const LineSettings& settings, QString* error) override;
    void Close() override;
    bool IsOpen() const override;
    bool Write(const QByteArray& bytes) override;

    // Applies the line settings to any QSerialPort; false when the device refused one of them.
    static bool ApplyLineSettings(QSerialPort& port, const LineSettings& settings);
    // Turns DTR and RTS on. Devices without these lines (pseudo-terminals) refuse; that is not a failure.
    static void RaiseControlLines(QSerialPort& port);

private:
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    // Set once the link broke, so that the flood of read errors of a dead device is reported once.
    bool m_lost = false;
};
