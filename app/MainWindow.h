#pragma once

#include "app/ToolkitTranslation.h"
#include "base/UiServices.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AutoSaver;
class CommandPanel;
class DesktopSession;
class ExperimentEditor;
class ExperimentRecord;
class HelpWindow;
class ReaderWindow;
class ReportPreviewWindow;
class HintRouter;
class QDialog;
class QLabel;
class QMenu;
class QToolButton;
class RecordKeeper;
class RecordsWindow;
class ControlTrendView;
class Workspace;
class UiServices;

// The main window: the top bar with its five command panels, the workspace that holds the experiment editor and the
// report preview, and the status bar showing the hint of whatever the mouse is over. It creates the one editor, asks
// about unsaved data when closing, and owns the editor, reader, report preview and help windows it opens. All dialogs
// go through the services given at construction.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MainWindow)

public:
    explicit MainWindow(UiServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // How a save attempt ended; a failure has shown its message already.
    enum class SaveOutcome { Saved, Cancelled, Failed };

    // The account recorded in experiment files; cleared when the window is shown, set by nothing.
    QString accountName;

    // The commands of the five panels; each shows its own messages and lets no exception escape.
    void ReadFromReader();
    void OpenData();
    SaveOutcome SaveData();
    void ShowHelp();
    void ToggleLanguage();
    // The editor's "Import absorbances from file…" (path empty: ask for the file) and a file dropped on its
    // absorbance grid; the preview is shown through showModal.
    void ImportAbsorbances(const QString& path);
    // Opens the Experiment Records tab, or brings it to the front.
    void ShowRecords();

    // Status text follows the application's hint.
    void ShowHint(const HintRouter& sender);
    // Activates the workspace page holding window, or adds one captioned caption (the Chinese text; the tab shows
    // it in the current language and follows a switch).
    void ShowInWorkspace(QWidget* window, const QString& caption);

    // The size at which the editor shows without scrolling; the window opens at it where the screen allows.
    QSize DesignSize() const;

    // product code-kit name-test date (yyyyMMdd).ezz, made safe to stand as a file name and cut to its length.
    static QString ProposedFileName(const ExperimentRecord& record);

    // The windows this one opened, each null while it does not exist.
    ExperimentEditor* Editor() const;
    ReaderWindow* Reader() const;
    ReportPreviewWindow* Preview() const;
    HelpWindow* Help() const;
    RecordsWindow* Records() const;
    ControlTrendView* ControlTrend() const;

    // Opens the control trend tab for a kit and lot (or brings it to the front showing them).
    void ShowControlTrend(const QString& productCode, const QString& kitName, const QString& kitLot);

    // Where experiments are recorded: every save and every calculation that renews the results.
    RecordKeeper& Keeper() { return *m_keeper; }

    // Shows a modal window (help, reader, import preview); tests replace it so nothing blocks.
    std::function<void(QDialog&)> showModal;

    // Recent experiments and the recovery copy live in the session; the program attaches it before the window is
    // shown. Without one the window keeps neither. The session must outlive the window.
    void AttachSession(DesktopSession& session);
    // Files from the command line: opened once the window is shown, after the recovery question.
    void OpenOnStart(const QStringList& files);
    // Files handed over by the file manager or dropped on the window: the first experiment file opens as Open Data
    // does (asking first about unsaved work), then the first template is imported into it; others are named as not
    // opened. Shows its own messages and lets no exception escape.
    void OpenFiles(const QStringList& files);
    // An entry of the recent experiments; a file that is gone is dropped from the list with a message.
    void OpenRecentExperiment(const QString& fileName);
    // Rebuilds the recent-experiments menu; runs each time the menu is about to show.
    void FillRecentMenu();
    // Keeps the open experiment's recovery copy while it has unsaved changes; null without a session or a slot.
    AutoSaver* RecoveryKeeper() const { return m_autoSaver; }
    QToolButton* RecentButton() const { return m_recentButton; }
    QMenu* RecentMenu() const { return m_recentMenu; }

Q_SIGNALS:
    // The window accepted closing (no unsaved data is left behind); its placement can be kept now.
    void closing();

public:
    QWidget* topBar = nullptr;
    QLabel* banner = nullptr;
    QLabel* logo = nullptr;
    CommandPanel* readingPanel = nullptr;
    CommandPanel* openDataPanel = nullptr;
    CommandPanel* saveDataPanel = nullptr;
    CommandPanel* helpPanel = nullptr;
    CommandPanel* languagePanel = nullptr;
    CommandPanel* recordsPanel = nullptr;
    QWidget* statusBar = nullptr;
    QLabel* statusText = nullptr;
    QLabel* rightsNotice = nullptr;
    Workspace* workspace = nullptr;
    HintRouter* hints = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildTopBar();
    void BuildStatusBar();
    void PlaceTopBar();
    void ResetOnFirstShow();
    // Widens or heightens the window by what the editor still lacks, or maximises it where the screen is too small.
    void GrowToShowEditor();
    void CreateEditor();
    SaveOutcome SaveToChosenFile();
    // Asks Save / Don't Save / Cancel when the editor holds unsaved data; true when the caller may go on (nothing
    // unsaved, saved, or discarded by choice). answer, when given, receives the user's choice if one was asked.
    bool SettleUnsavedWork(SaveChoice* answer = nullptr);
    void OpenChosenFile();
    bool MayReplaceExperiment();
    void LoadExperiment(const QString& fileName);
    // Experiment records: recording, the records tab and what it asks of this window.
    void RecordExperiment();
    // After a calculation: the rules the plate breaks against its lot's recorded plates, in the report's status line.
    void ShowControlWarning();
    // Open Data met a file of several experiments: offers to load them into the records and choose there. True
    // when the records tab took over.
    bool OfferRecordsChoice(const QString& fileName);
    void OpenRecordedExperiment(const QString& orderId);
    void StartNewExperiment();
    void ShowEditorTab();
    // Desktop session: start-up tasks, recent experiments, recovery copy, dropped files.
    void BuildRecentButton();
    void RetranslateRecentButton();
    void ScheduleStartTasks();
    void RunStartTasks();
    void StartRecoveryKeeper();
    void DiscardRecoveryCopy();
    void NoteRecentExperiment(const QString& fileName);
    // Drags over the editor's fields reach the window first when they carry our files.
    bool FilterDragOverChild(QObject* watched, QEvent* event);
    void Run(void (MainWindow::*command)());
    // The window's own texts in the current language; the windows it opened re-label themselves.
    void RetranslateUi();

    UiServices& m_services;
    bool m_shown = false;
    // The windows this one opens; each clears itself when it is destroyed.
    QPointer<ExperimentEditor> m_editor;
    QPointer<ReaderWindow> m_reader;
    QPointer<ReportPreviewWindow> m_preview;
    QPointer<HelpWindow> m_help;
    QPointer<RecordsWindow> m_records;
    QPointer<ControlTrendView> m_trend;
    std::unique_ptr<RecordKeeper> m_keeper;
    DesktopSession* m_session = nullptr;
    AutoSaver* m_autoSaver = nullptr;
    QStringList m_startFiles;
    QToolButton* m_recentButton = nullptr;
    QMenu* m_recentMenu = nullptr;
    ToolkitTranslation m_toolkitTranslation;
};
