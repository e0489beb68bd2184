/*
 * Carries the reader link over a QSerialPort: Open closes any earlier link, applies the line
 * settings and raises DTR and RTS, and each readyRead forwards what arrived through bytesReceived.
 * A read or resource error on an open port marks the link lost and, from a queued call, closes the
 * port and emits linkLost with the error text once. Open clears that mark, so a report still
 * queued from an earlier link is dropped.
 */
#include "reader/SerialReaderPort.h"

namespace {

// None, and any value the switch does not list, gives NoParity.
QSerialPort::Parity ToQt(ReaderParity parity)
{
    switch (parity) {
    case ReaderParity::Odd:
        return QSerialPort::OddParity;
    case ReaderParity::Even:
        return QSerialPort::EvenParity;
    case ReaderParity::Mark:
        return QSerialPort::MarkParity;
    case ReaderParity::Space:
        return QSerialPort::SpaceParity;
    case ReaderParity::None:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits ToQt(ReaderStopBits stopBits)
{
    switch (stopBits) {
    case ReaderStopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case ReaderStopBits::Two:
        return QSerialPort::TwoStop;
    case ReaderStopBits::One:
        break;
    }
    return QSerialPort::OneStop;
}

} // namespace

SerialReaderPort::SerialReaderPort(QObject* parent) : ReaderPort(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = m_port.readAll();
        if (!bytes.isEmpty())
            emit bytesReceived(bytes);
    });
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialReaderPort::OnError);
}

SerialReaderPort::~SerialReaderPort()
{
    m_port.close();
}

bool SerialReaderPort::ApplyLineSettings(QSerialPort& port, const LineSettings& settings)
{
    // The chain stops at the first setting the device refuses, leaving the later ones unapplied;
    // dataBits is cast straight to Qt's enum, whose values are the bit counts 5 to 8.
    return port.setBaudRate(settings.baudRate) &&
           port.setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)) &&
           port.setParity(ToQt(settings.parity)) && port.setStopBits(ToQt(settings.stopBits)) &&
           port.setFlowControl(QSerialPort::NoFlowControl);
}

void SerialReaderPort::RaiseControlLines(QSerialPort& port)
{
    if (!port.setDataTerminalReady(true))
        port.clearError();
    if (!port.setRequestToSend(true))
        port.clearError();
}

bool SerialReaderPort::Open(const QString& device, const LineSettings& settings, QString* error)
{
    m_port.close();
    m_lost = false;
    m_port.setPortName(device);
    // A setting the device rejects counts as a failed open; the error text is taken before close
    // and clearError wipe it.
    if (!m_port.open(QIODevice::ReadWrite) || !ApplyLineSettings(m_port, settings)) {
        if (error)
            *error = m_port.errorString();
        m_port.close();
        m_port.clearError();
        return false;
    }
    RaiseControlLines(m_port);
    return true;
}

void SerialReaderPort::Close()
{
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

bool SerialReaderPort::IsOpen() const
{
    return m_port.isOpen();
}

bool SerialReaderPort::Write(const QByteArray& bytes)
{
    if (!m_port.isOpen())
        return false;
    return m_port.write(bytes) == bytes.size();
}

void SerialReaderPort::OnError(QSerialPort::SerialPortError error)
{
    // Only these two errors mean the device is gone; any other error leaves the link as it is.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (m_lost || !m_port.isOpen())
        return;
    m_lost = true;
    // The reason is read now, before Close in the queued call clears it.
    const QString reason = m_port.errorString();
    // Closing inside the port's own error signal is unsafe; the queued call also ends the error flood.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (!m_lost)
                return; // reopened meanwhile
            Close();
            // linkLost follows Close, so listeners see the port already closed.
            emit linkLost(reason);
        },
        Qt::QueuedConnection);
}
