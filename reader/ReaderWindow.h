#pragma once

#include "files/ExperimentFile.h"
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
// its state. It frees itself when closed, which closes its port. It also keeps the model and port selections that
// experiment files store.
class ReaderWindow final : public QDialog, public ReaderSettings
{
    Q_OBJECT
    Q_DISABLE_COPY(ReaderWindow)

public:
    // The services must outlive the window.
    explicit ReaderWindow(UiServices& services, QWidget* parent = nullptr);
    ~ReaderWindow() override;

    // The experiment readings are written into; may change between showings.
    void SetRecord(ExperimentRecord* record);

    // Puts a device the system does not list (a pseudo-terminal, for example) into the port box, as if the user had
    // typed it; a later pick from the list replaces it.
    void UseDevice(const QString& device);

    ReaderSession& Session() { return m_session; }

    // ReaderSettings: the selections as experiment files keep them.
    int ReaderModelIndex() const override;
    int PortIndex() const override;
    int ReaderModelCount() const override;
    int PortCount() const override;
    void SetReaderModelIndex(int index) override;
    void SetPortIndex(int index) override;
    QString PortName() const override;
    bool SetPortName(const QString& name) override;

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

    SerialReaderPort m_port;
    QtOneShotTimer m_silence;
    QtOneShotTimer m_pause;
    QtOneShotTimer m_answer;
    ReaderSession m_session;
    ReaderPortList m_ports;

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

// For loading an experiment file: the reader window in slot, created hidden when none exists, so that it can take
// the file's selections.
ReaderSettings* ReaderSettingsForLoading(QPointer<ReaderWindow>& slot, UiServices& services);
