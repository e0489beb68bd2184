#pragma once

#include "experiment/ExperimentRecord.h"
#include "reader/BlockFramer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

class OneShotTimer;
class ReaderPort;
class UiServices;

// Where the link goes: the name the user picked (shown in messages) and the device that is opened.
struct PortTarget
{
    QString name;
    QString device;

    bool IsValid() const { return !device.isEmpty(); }
    // How messages name the port: "Com3 (/dev/ttyS2)", or the device alone when it has no other name.
    QString Label() const;
};

// The reader window's logic without the window: selections, connection and tray state, the enabled state of the
// three buttons, the progress, and the conversation with the reader. The window shows what this object says.
//
// A reading: "sb12" is sent; "start" sets the progress to 40; the data block is decoded and held (progress 80),
// and after a pause of kPauseMs the progress goes to 90 and "e" is sent; "end" writes the held values into the record
// (marking it changed), sets 100 and after another pause re-enables the tray and connect buttons and emits
// finished(). The pauses keep each step visible without blocking the event loop; blocks that arrive during a pause
// are handled after it, in order.
//
// A reading either completes or leaves the record as it was: while the reader owes an answer, kAnswerTimeoutMs
// without a byte ends the reading with a message, as do a lost link and closing the window; the held values are
// dropped and the buttons of the connected state come back.
class ReaderSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(ReaderSession)

public:
    static constexpr int kPauseMs = 1000;
    static constexpr int kAnswerTimeoutMs = 10000;

    // The port, timers and services must outlive the session. silence frames the received blocks, pause times the
    // visible steps, answer watches for a reader that stopped answering.
    ReaderSession(ReaderPort& port, OneShotTimer& silence, OneShotTimer& pause, OneShotTimer& answer,
                  UiServices& services, QObject* parent = nullptr);
    ~ReaderSession() override;

    // The experiment that readings go to; none means readings are answered but written nowhere.
    void SetRecord(ExperimentRecord* record) { m_record = record; }
    ExperimentRecord* Record() const { return m_record; }

    // -1 when nothing is selected.
    int ModelIndex() const { return m_modelIndex; }
    void SetModelIndex(int index);
    const PortTarget& Target() const { return m_target; }
    void SetTarget(const PortTarget& target) { m_target = target; }

    // The connect/disconnect button.
    void ToggleConnection();
    // The tray button: "q" loads the tray, "d" ejects it.
    void ToggleTray();
    // The Read button.
    void StartReading();
    // The window is closing: cancels the pauses, forgets pending bytes and closes the port. Nothing happens after.
    void Shutdown();

    // What the window shows. The connect and tray buttons' captions follow the first two.
    bool IsConnected() const { return m_connected; }
    // The tray was loaded ("q") and not ejected since; survives disconnecting.
    bool IsTrayLoaded() const { return m_trayLoaded; }
    bool ConnectEnabled() const { return m_connectEnabled; }
    bool TrayEnabled() const { return m_trayEnabled; }
    bool ReadEnabled() const { return m_readEnabled; }
    int Progress() const { return m_progress; }
    bool IsOpen() const;

    // A block as the framer delivers it; public so that tests can hand over whole blocks.
    void HandleBlock(const QByteArray& block);
    // True from Read until the end message, a timeout or a lost link.
    bool IsReading() const { return m_reading; }

Q_SIGNALS:
    // Any of the shown states above changed.
    void stateChanged();
    // The reading ended; the window closes itself.
    void finished();

private:
    enum class Pause { None, AfterData, AfterEnd };

    void ProcessBlock(const QByteArray& block);
    void StartPause(Pause kind);
    void PauseElapsed();
    void LinkLost(const QString& reason);
    void BytesArrived(const QByteArray& bytes);
    void AwaitAnswer();
    void AnswerTimedOut();
    void AbandonReading();
    void SendCommand(const QByteArray& command);
    void SetDisconnected();
    void Notify();

    ReaderPort& m_port;
    OneShotTimer& m_pauseTimer;
    OneShotTimer& m_answerTimer;
    UiServices& m_services;
    BlockFramer m_framer;
    QPointer<ExperimentRecord> m_record; // cleared should the editor go first

    int m_modelIndex = -1;
    int m_connectedK = 128;
    PortTarget m_target;

    bool m_connected = false;
    bool m_trayLoaded = false;
    bool m_connectEnabled = true;
    bool m_trayEnabled = false;
    bool m_readEnabled = false;
    int m_progress = 0;

    Pause m_pause = Pause::None;
    bool m_reading = false;
    QList<QByteArray> m_heldReading; // data blocks, written into the record at the end message
    QQueue<QByteArray> m_waiting;
    bool m_done = false;
};
