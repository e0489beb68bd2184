/*
 * Plays a microplate reader on a serial device. Each block the framer delivers is logged and
 * matched against the read and acknowledge commands. Each answer becomes a list of timed writes
 * that Play sends one after another, as chained single-shot timers. The data message is encoded
 * once in the constructor, with the chosen model's weight, and the fault mode chooses how the
 * answers are cut up or padded.
 */
#include "reader/ReaderSimulator.h"

#include "reader/ReaderModels.h"
#include "reader/ReaderProtocol.h"
#include "reader/SerialReaderPort.h"

#include <QTimer>

#include <cstdio>

namespace {

// Never begins with "ok", so a client that frames correctly ignores it.
const QByteArray kGarbage = QByteArrayLiteral("\x00\xffSTART#\x7f"
                                              "END\x13\x11~");

void Log(const QString& text)
{
    std::fprintf(stderr, "corvane-elisa-reader-sim: %s\n", qPrintable(text));
}

} // namespace

ReaderSimulator::ReaderSimulator(int modelIndex, const QVector<double>& odsInPlateOrder, Fault fault, QObject* parent)
    : QObject(parent), m_modelIndex(modelIndex), m_fault(fault),
      m_data(EncodeReading(odsInPlateOrder, ReaderModels().at(modelIndex).k)), m_framer(m_silence)
{
    connect(&m_framer, &BlockFramer::blockReady, this, &ReaderSimulator::OnBlock);
    connect(&m_port, &QSerialPort::readyRead, this, [this] { m_framer.Feed(m_port.readAll()); });
    // Only read and resource errors count as a lost device, and only the first one is acted on.
    // The port is closed, and lost emitted, from the event loop rather than inside the port's own
    // error signal.
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if ((error != QSerialPort::ReadError && error != QSerialPort::ResourceError) || m_lost)
            return;
        m_lost = true;
        const QString reason = m_port.errorString();
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                m_port.close();
                emit lost(reason);
            },
            Qt::QueuedConnection);
    });
}

// Well i gets 0.050 + 0.037 * i: 0.050 for the first well and 3.565 for the last of 96 wells.
QVector<double> ReaderSimulator::DemoPlate()
{
    QVector<double> ods;
    for (int i = 0; i < kReaderWells; ++i)
        ods.append(0.050 + 0.037 * i);
    return ods;
}

// error must not be null. The port is opened first and the model's line settings applied after; if
// either step fails, the port is closed again with the reason in error.
bool ReaderSimulator::Open(const QString& device, QString* error)
{
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite) ||
        !SerialReaderPort::ApplyLineSettings(m_port, LineSettingsOf(m_modelIndex))) {
        *error = m_port.errorString();
        m_port.close();
        return false;
    }
    SerialReaderPort::RaiseControlLines(m_port);
    return true;
}

void ReaderSimulator::OnBlock(const QByteArray& block)
{
    Log(QStringLiteral("received \"%1\"").arg(QString::fromLatin1(block.toPercentEncoding())));
    if (m_fault == Fault::Silent)
        return;
    if (block == ReaderCommand::Read) {
        switch (m_fault) {
        case Fault::None:
        case Fault::Silent:
            // The gap before the data message lets the client's framer end the start block first.
            Play({{0, ReaderMessageBytes::Start}, {kGapMs, m_data}});
            break;
        case Fault::Garbage:
            Play({{0, kGarbage},
                  {kGapMs, ReaderMessageBytes::Start},
                  {kGapMs, kGarbage},
                  {kGapMs, m_data},
                  {kGapMs, kGarbage}});
            break;
        case Fault::Split: {
            // The data message is cut at half its length, with the odd byte going to the second
            // part. The gap makes the client see two separate blocks.
            const qsizetype half = m_data.size() / 2;
            Play({{0, ReaderMessageBytes::Start}, {kGapMs, m_data.left(half)}, {kGapMs, m_data.mid(half)}});
            break;
        }
        case Fault::Merge:
            Play({{0, ReaderMessageBytes::Start + m_data}});
            break;
        }
    } else if (block == ReaderCommand::Acknowledge) {
        if (m_fault == Fault::Garbage)
            Play({{0, kGarbage}, {kGapMs, ReaderMessageBytes::End}});
        else
            Play({{0, ReaderMessageBytes::End}});
    }
}

// Each delay counts from the previous write, not from the first. Play takes the first step, writes
// it when its timer fires and then schedules the rest, so the steps go out in order. Once the port
// is closed, the remaining steps are dropped.
void ReaderSimulator::Play(QVector<Step> steps)
{
    if (steps.isEmpty())
        return;
    const Step first = steps.takeFirst();
    QTimer::singleShot(first.delayMs, this, [this, first, steps] {
        if (!m_port.isOpen())
            return;
        m_port.write(first.bytes);
        m_port.flush();
        Play(steps);
    });
}
