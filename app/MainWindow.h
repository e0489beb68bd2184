#pragma once

#include "app/ToolkitTranslation.h"
#include "base/UiServices.h"
#include "session/ExperimentSession.h"

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CommandPanel;
class DesktopSession;
class ExperimentEditor;
class HelpWindow;
class ReaderWindow;
class ReportPreviewWindow;
struct ReportHost;
class HintRouter;
class QDialog;
class QLabel;
class QMenu;
class QToolButton;
class RecordsWindow;
class ControlTrendView;
class Workspace;
class UiServices;

// The main window: the top bar with its five command panels, the m_workspace that holds the experiment editor and the
// report preview, and the status bar showing the hint of whatever the mouse is over. It owns the experiment's
// session, which does the work on the open experiment (open, save, calculate, record, recovery copy), creates the one
// editor on the session's record and wires the windows' requests to the session; it owns the editor, reader, report
// preview and help windows it opens. All dialogs go through the services given at construction.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(MainWindow)

public:
    explicit MainWindow(UiServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // How a save attempt ended; a failure has shown its message already.
    using SaveOutcome = ExperimentSession::SaveOutcome;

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
    // Activates the m_workspace page holding window, or adds one captioned caption (the Chinese text; the tab shows
    // it in the current language and follows a switch).
    void ShowInWorkspace(QWidget* window, const QString& caption);

    // F9 and Ctrl+R: calculate and generate the report.
    static QList<QKeySequence> CalculateKeys();

    // The size at which the editor shows without scrolling; the window opens at it where the screen allows.
    QSize DesignSize() const;

    // The work on the open experiment; it lives as long as the window.
    ExperimentSession& Session() const { return *m_session; }

    // The windows this one opened, each null while it does not exist.
    ExperimentEditor* Editor() const;
    ReaderWindow* Reader() const;
    ReportPreviewWindow* Preview() const;
    HelpWindow* Help() const;
    RecordsWindow* Records() const;
    ControlTrendView* ControlTrend() const;

    // Opens the control trend tab for a kit and lot (or brings it to the front showing them).
    void ShowControlTrend(const QString& productCode, const QString& kitName, const QString& kitLot);

    // Shows a modal window (help, reader, import preview); tests replace it so nothing blocks.
    std::function<void(QDialog&)> showModal;

    // Recent experiments and the recovery copy live in the desktop session; the program attaches it before the
    // window is shown. Without one the window keeps neither. The desktop session must outlive the window.
    void AttachSession(DesktopSession& session);
    // Files from the command line: opened once the window is shown, after the recovery question.
    void OpenOnStart(const QStringList& files);
    // Files another start of the program handed over: the window comes to the front and opens them as the file
    // manager's files are opened (asking first about unsaved work), once the hand-over has been answered.
    void OpenHandedOver(const QStringList& files);
    // Rebuilds the recent-experiments menu; runs each time the menu is about to show.
    void FillRecentMenu();
    QToolButton* RecentButton() const { return m_recentButton; }
    QMenu* RecentMenu() const { return m_recentMenu; }

Q_SIGNALS:
    // The window accepted closing (no unsaved data is left behind); its placement can be kept now.
    void closing();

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
    // What the window shows of the session's work: the report after a calculation, the editor before a load.
    void BindSession();
    void ShowReport();
    void ShowCalculationStopped(CalculationResult::Outcome outcome);
    // The mark of unsaved changes in the title and on the editor's tab.
    void ShowModified(bool modified);
    // Keys of the commands, bound once; their tooltips name them.
    void BuildShortcuts();
    void RetranslateShortcutTips();
    // The report's Print and Export PDF from anywhere in the window; the report comes to the front first.
    void PrintReport();
    void ExportReportPdf();
    void CalculateFromKeyboard();
    void SaveFromKeyboard();
    // The report on show after the experiment's standing in the records changed (signed, amended, recorded again):
    // rendered again with its new footer when it still shows the record as it stands.
    void RefreshReportSignOff();
    // Draws the report on screen again, in place, when it is the open experiment's current one (after a language
    // switch: the preview, Ctrl+P and Ctrl+E then speak the new language).
    void RenderReportAgain();
    // What the report window reaches of this one; toFront: showing the report brings its tab to the front.
    ReportHost PreviewHost(bool toFront);
    void ShowEditorBeforeLoading(ExperimentSession::LoadSource source);
    // After a calculation: the rules the plate breaks against its lot's recorded plates, in the report's status line.
    void ShowControlWarning();
    // The records tab for a file of several experiments, showing only them.
    void ShowRecordsOf(const QStringList& orderIds);
    void ShowEditorTab();
    // Desktop session: start-up tasks, recent experiments, dropped files.
    void BuildRecentButton();
    void RetranslateRecentButton();
    void ScheduleStartTasks();
    void RunStartTasks();
    // Drags over the editor's fields reach the window first when they carry our files.
    bool FilterDragOverChild(QObject* watched, QEvent* event);
    void Run(void (MainWindow::*command)());
    // The reader window, created with the model and port used last when there is none; those are kept in the desktop
    // session's settings after each use.
    ReaderWindow* EnsureReader();
    void RememberReader();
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
    std::unique_ptr<ExperimentSession> m_session;
    DesktopSession* m_desktop = nullptr;
    QStringList m_startFiles;
    QToolButton* m_recentButton = nullptr;
    QMenu* m_recentMenu = nullptr;
    ToolkitTranslation m_toolkitTranslation;

    // The window's own widgets; tests find them by object name.
    QWidget* m_topBar = nullptr;
    QLabel* m_banner = nullptr;
    QLabel* m_logo = nullptr;
    CommandPanel* m_readingPanel = nullptr;
    CommandPanel* m_openDataPanel = nullptr;
    CommandPanel* m_saveDataPanel = nullptr;
    CommandPanel* m_helpPanel = nullptr;
    CommandPanel* m_languagePanel = nullptr;
    CommandPanel* m_recordsPanel = nullptr;
    QWidget* m_statusBar = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_rightsNotice = nullptr;
    Workspace* m_workspace = nullptr;
    HintRouter* m_hints = nullptr;
};
