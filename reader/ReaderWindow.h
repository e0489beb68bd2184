#pragma once

#include "experiment/ReaderChoice.h"
#include "reader/OneShotTimer.h"
#include "reader/ReaderPortList.h"
#include "reader/ReaderSession.h"
#include "reader/SerialReaderPort.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class ExperimentRecord;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class UiServices;

// The microplate reader window: pick a model and a port, connect, move the tray and read; the reading goes into the
// experiment's absorbances and the window then closes itself. The logic lives in ReaderSession; this class shows
// its state. It frees itself when closed, which closes its port. It shows the experiment's reader choice and edits it:
// a selection the user makes, and the one a reading is taken with, become the experiment's.
class ReaderWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ReaderWindow)

public:
    // The services must outlive the window.
    explicit ReaderWindow(UiServices& services, QWidget* parent = nullptr);
    ~ReaderWindow() override;

    // The experiment readings are written into; may change between showings. Shows the experiment's reader choice
    // where this machine lists it; the rest of the selections stay as they were (the bench's reader).
    void SetRecord(ExperimentRecord* record);

    // Puts a device the system does not list (a pseudo-terminal, for example) into the port box, as if the user had
    // typed it; a later pick from the list replaces it.
    void UseDevice(const QString& device);

    ReaderSession& Session() { return m_session; }

    // The selections as experiment files keep them. A change of a selection while a record is set is the
    // experiment's new choice.
    int ReaderModelIndex() const;
    int PortIndex() const;
    int ReaderModelCount() const;
    int PortCount() const;
    void SetReaderModelIndex(int index);
    void SetPortIndex(int index);
    // The device of a selected port without a fixed index; empty when there is none.
    QString PortName() const;
    // Selects a listed port by its device (or name), or puts a device into the box; false, changing nothing, for a
    // text that cannot be a device.
    bool SetPortName(const QString& name);
    // What the window shows, as the experiment would keep it.
    ReaderChoice Choice() const;

public Q_SLOTS:
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Captions in the current language; the two stateful buttons follow their state.
    void RetranslateUi();
    void ShowState();
    void PortTextChanged(const QString& text);
    void ShowChoice(const ReaderChoice& choice);
    // Hands the selections to the record, unless they are being shown from it.
    void CommitChoice();

    SerialReaderPort m_port;
    QtOneShotTimer m_silence;
    QtOneShotTimer m_pause;
    QtOneShotTimer m_answer;
    ReaderSession m_session;
    ReaderPortList m_ports;
    bool m_showingChoice = false;

    // Tests find these by their object names, which are the names without "m_".
    QLabel* m_modelLabel = nullptr;
    QComboBox* m_modelList = nullptr;
    QLabel* m_portLabel = nullptr;
    QComboBox* m_portList = nullptr;
    QPushButton* m_connectButton = nullptr;
    QPushButton* m_trayButton = nullptr;
    QPushButton* m_readButton = nullptr;
    QProgressBar* m_progress = nullptr;
};

// The Reading command and the absorbance grid's "Read from Reader": creates the window in slot when none exists,
// centres it on parent and shows it modally for the record through showModal (exec when empty; tests pass their own).
// Returns when showModal returns.
void OpenReaderWindow(QPointer<ReaderWindow>& slot, ExperimentRecord& record, UiServices& services, QWidget* parent,
                      const std::function<void(QDialog&)>& showModal = {});
