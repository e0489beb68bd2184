#pragma once

#include "files/ExperimentFile.h"
#include "reader/OneShotTimer.h"
#include "reader/ReaderPortList.h"
#include "reader/ReaderSession.h"
#include "reader/SerialReaderPort.h"

#include <QDialog>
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

    // Captions in the current language; the two stateful buttons follow their state.
    void ApplyLanguage();

    // The experiment readings are written into; may change between showings.
    void SetRecord(ExperimentRecord* record);

    // Links the window to a device the system does not list (a pseudo-terminal, for example), as if it had been
    // picked from the port list; a later pick from the list replaces it.
    void UseDevice(const QString& device);

    ReaderSession& Session() { return m_session; }

    // ReaderSettings: the selections as experiment files keep them.
    int ReaderModelIdx() const override;
    int PortNoIdx() const override;
    int ReaderModelCount() const override;
    int PortCount() const override;
    void SetReaderModelIdx(int index) override;
    void SetPortNoIdx(int index) override;
    QString PortName() const override;
    bool SetPortName(const QString& name) override;

    void Button2Click();
    void Button1Click();
    void Button3Click();

    QLabel* Label5 = nullptr;
    QComboBox* cbMeiBiaoYi = nullptr;
    QLabel* Label18 = nullptr;
    QComboBox* cbDuanKou = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowState();
    void PortPicked(int index);

    SerialReaderPort m_port;
    QtOneShotTimer m_silence;
    QtOneShotTimer m_pause;
    ReaderSession m_session;
    ReaderPortList m_ports;
};

// The reader window while it exists; null otherwise.
extern ReaderWindow* frmMeibiaoyi;

// The Reading command and the absorbance grid's "Read from Reader": creates the window when none exists, labels it
// in the current language, centres it on parent and shows it modally for the record through showModal (exec when
// empty; tests pass their own). Returns when showModal returns.
void OpenReaderWindow(ExperimentRecord& record, UiServices& services, QWidget* parent,
                      const std::function<void(QDialog&)>& showModal = {});

// Frees a reader window that loading created and that was never shown; the main window does this when it goes.
void FreeReaderWindow();

// For loading an experiment file: the reader window, created hidden when none exists, so that it can take the
// file's selections.
ReaderSettings* ReaderSettingsForLoading(UiServices& services);

// For saving an experiment file: the reader window's selections, or null when there is no window.
const ReaderSettings* ExistingReaderSettings();
