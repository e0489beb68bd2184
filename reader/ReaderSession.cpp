/*
 * Runs one conversation with a microplate reader for the reader window, and holds the button, tray
 * and progress state that the window shows. Received bytes go from BytesArrived into the framer.
 * Each finished block comes back through HandleBlock, which queues it while a pause runs, or else
 * passes it to ProcessBlock, where the progress moves and a pause starts. PauseElapsed then sends
 * the acknowledgement or ends the session, and it replays the queued blocks. Every state change is
 * announced through Notify. Once Shutdown has set m_done, every handler returns at once.
 */
#include "reader/ReaderSession.h"

#include "base/UiServices.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "reader/OneShotTimer.h"
#include "reader/ReaderModels.h"
#include "reader/ReaderPort.h"
#include "reader/ReaderProtocol.h"

QString PortTarget::Label() const
{
    if (name.isEmpty() || name == device)
        return device;
    return name + QStringLiteral(" (") + device + QLatin1Char(')');
}

// The silence timer goes only to the framer, which uses it to decide where a block ends. The
// session itself starts and stops just the pause and answer timers.
ReaderSession::ReaderSession(ReaderPort& port, OneShotTimer& silence, OneShotTimer& pause, OneShotTimer& answer,
                             UiServices& services, QObject* parent)
    : QObject(parent), m_port(port), m_pauseTimer(pause), m_answerTimer(answer), m_services(services), m_framer(silence)
{
    connect(&m_framer, &BlockFramer::blockReady, this, &ReaderSession::HandleBlock);
    connect(&m_port, &ReaderPort::bytesReceived, this, &ReaderSession::BytesArrived);
    connect(&m_port, &ReaderPort::linkLost, this, &ReaderSession::LinkLost);
    connect(&m_pauseTimer, &OneShotTimer::timeout, this, &ReaderSession::PauseElapsed);
    connect(&m_answerTimer, &OneShotTimer::timeout, this, &ReaderSession::AnswerTimedOut);
}

ReaderSession::~ReaderSession()
{
    Shutdown();
}

// The combo box's -1, and any index equal to or beyond the model count, both become -1, which
// ToggleConnection refuses with a message.
void ReaderSession::SetModelIndex(int index)
{
    m_modelIndex = index >= 0 && index < ReaderModels().size() ? index : -1;
}

bool ReaderSession::IsOpen() const
{
    return m_port.IsOpen();
}

// The checks run in order. A finished session or a disabled button is ignored without a word.
// After that, a missing model is reported before a missing port. Disconnecting also drops any
// reading in progress, so its held values never reach the record.
void ReaderSession::ToggleConnection()
{
    if (m_done || !m_connectEnabled)
        return;
    if (m_modelIndex < 0) {
        m_services.ShowMessage(Translate(QStringLiteral("请选择酶标仪型号！")));
        return;
    }
    if (!m_target.IsValid()) {
        m_services.ShowMessage(Translate(QStringLiteral("请选择端口号！")));
        return;
    }
    if (m_connected) {
        m_port.Close();
        AbandonReading();
        SetDisconnected();
        return;
    }

    QString error;
    // Close also runs after a failed Open, so a port that was half opened does not stay open.
    if (!m_port.Open(m_target.device, LineSettingsOf(m_modelIndex), &error)) {
        m_port.Close();
        m_services.ShowMessage(Translate(QStringLiteral("无法打开端口“%1”。\n%2")).arg(m_target.Label(), error));
        return;
    }
    // Readings are decoded with the weight of the model whose line settings the port was opened with.
    m_connectedK = ReaderModels().at(m_modelIndex).k;
    // Bytes left over from an earlier connection must not join the first block of this one.
    m_framer.Reset();
    m_connected = true;
    m_trayEnabled = true;
    m_readEnabled = true;
    Notify();
}

// The flag flips as soon as the command is written. Read is allowed only while the tray is out:
// loading disables it, and ejecting enables it again.
void ReaderSession::ToggleTray()
{
    if (m_done || !m_trayEnabled)
        return;
    if (!m_trayLoaded) {
        SendCommand(ReaderCommand::TrayIn);
        m_trayLoaded = true;
        m_readEnabled = false;
    } else {
        SendCommand(ReaderCommand::TrayOut);
        m_trayLoaded = false;
        m_readEnabled = true;
    }
    Notify();
}

// All three buttons stay disabled until the end message, a timeout or a lost link. The held list
// is cleared so that blocks from an abandoned reading cannot join this one.
void ReaderSession::StartReading()
{
    if (m_done || !m_readEnabled)
        return;
    SendCommand(ReaderCommand::Read);
    m_readEnabled = false;
    m_trayEnabled = false;
    m_connectEnabled = false;
    m_reading = true;
    m_heldReading.clear();
    AwaitAnswer();
    Notify();
}

void ReaderSession::BytesArrived(const QByteArray& bytes)
{
    if (m_done)
        return;
    // Any byte shows the reader is alive; the pauses are this side's own waiting.
    if (m_reading && m_pause == Pause::None)
        AwaitAnswer();
    // The framer may call HandleBlock from inside Feed, once for each complete block.
    m_framer.Feed(bytes);
}

void ReaderSession::AwaitAnswer()
{
    m_answerTimer.Start(kAnswerTimeoutMs);
}

// Ignored once the reading is over, since a late timeout must not undo a finished reading. The
// buttons return to the connected state, with Read only if the tray is out. The message states
// 10000 / 1000 = 10 seconds.
void ReaderSession::AnswerTimedOut()
{
    if (m_done || !m_reading)
        return;
    AbandonReading();
    m_connectEnabled = true;
    m_trayEnabled = true;
    m_readEnabled = !m_trayLoaded;
    m_progress = 0;
    Notify();
    m_services.ShowMessage(
        Translate(QStringLiteral("酶标仪%1秒内没有应答，读数已停止，吸光度没有改变。\n请检查端口“%2”的连接和"
                                 "酶标仪型号。"))
            .arg(kAnswerTimeoutMs / 1000)
            .arg(m_target.Label()));
}

// The pause and the waiting queue are left alone; LinkLost clears them itself when it needs to.
void ReaderSession::AbandonReading()
{
    m_answerTimer.Stop();
    m_reading = false;
    m_heldReading.clear();
    m_framer.Reset();
}

// m_done is set first, so that any signal still arriving from the port or the timers finds the
// session finished.
void ReaderSession::Shutdown()
{
    m_done = true;
    m_answerTimer.Stop();
    m_reading = false;
    m_heldReading.clear();
    m_pauseTimer.Stop();
    m_pause = Pause::None;
    m_waiting.clear();
    m_framer.Reset();
    m_port.Close();
}

void ReaderSession::HandleBlock(const QByteArray& block)
{
    if (m_done)
        return;
    // Queued blocks keep their order and are handled by PauseElapsed once the pause is over.
    if (m_pause != Pause::None) {
        m_waiting.enqueue(block);
        return;
    }
    ProcessBlock(block);
}

void ReaderSession::ProcessBlock(const QByteArray& block)
{
    // The progress moves to 40 at start, 80 at data, 100 at end. Blocks of any other kind change
    // nothing and start no pause.
    switch (ClassifyBlock(block)) {
    case ReaderMessage::Start:
        m_progress = 40;
        Notify();
        break;
    case ReaderMessage::End:
        m_answerTimer.Stop();
        m_reading = false;
        // Values are decoded only at the end, with the weight saved when connecting. With no
        // record, or with no data block held, the reading still completes and nothing is written.
        if (m_record && !m_heldReading.isEmpty()) {
            for (const QByteArray& data : std::as_const(m_heldReading))
                ParseReading(data, m_connectedK, *m_record);
            m_record->MarkChanged();
        }
        m_heldReading.clear();
        m_progress = 100;
        Notify();
        StartPause(Pause::AfterEnd);
        break;
    case ReaderMessage::Data:
        // Held until the end message, so that a reading that breaks off leaves the plate as it was.
        m_heldReading.append(block);
        m_progress = 80;
        Notify();
        StartPause(Pause::AfterData);
        break;
    case ReaderMessage::Other:
        break;
    }
}

// While a pause runs, this side is the one waiting, so the answer timeout must not run.
// BytesArrived does not restart it during a pause either.
void ReaderSession::StartPause(Pause kind)
{
    m_answerTimer.Stop();
    m_pause = kind;
    m_pauseTimer.Start(kPauseMs);
}

// After a data pause the acknowledgement is sent, and the answer timer runs again only if the
// reading is still in progress. After the end pause the record is marked changed once more and the
// session shuts down before finished is emitted.
void ReaderSession::PauseElapsed()
{
    const Pause kind = m_pause;
    m_pause = Pause::None;
    if (kind == Pause::AfterData) {
        m_progress = 90;
        Notify();
        SendCommand(ReaderCommand::Acknowledge);
        if (m_reading)
            AwaitAnswer();
    } else if (kind == Pause::AfterEnd) {
        m_trayEnabled = true;
        m_connectEnabled = true;
        if (m_record)
            m_record->MarkChanged();
        Notify();
        m_waiting.clear();
        Shutdown();
        emit finished();
        return;
    }
    // Queued blocks are replayed until one of them starts a new pause or ends the session; the
    // rest wait for the next PauseElapsed.
    while (!m_waiting.isEmpty() && m_pause == Pause::None && !m_done)
        ProcessBlock(m_waiting.dequeue());
}

void ReaderSession::LinkLost(const QString& reason)
{
    if (m_done)
        return;
    m_framer.Reset();
    // A reading that already ended still completes; any other step cannot go on without the link.
    if (m_pause != Pause::AfterEnd) {
        m_pauseTimer.Stop();
        m_pause = Pause::None;
        m_waiting.clear();
        AbandonReading();
    }
    SetDisconnected();
    m_services.ShowMessage(Translate(QStringLiteral("端口“%1”的连接已中断。\n%2")).arg(m_target.Label(), reason));
}

void ReaderSession::SendCommand(const QByteArray& command)
{
    // Unchecked, as a reader that missed a command is noticed by the user, not by the program.
    m_port.Write(command);
}

// The tray flag is kept, so the tray button's caption still shows the last known tray state.
void ReaderSession::SetDisconnected()
{
    m_connected = false;
    m_connectEnabled = true;
    m_trayEnabled = false;
    m_readEnabled = false;
    Notify();
}

void ReaderSession::Notify()
{
    emit stateChanged();
}
