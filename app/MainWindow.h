#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class CommandPanel;
class ExperimentEditor;
class ExperimentRecord;
class HelpWindow;
class ReaderWindow;
class ReportPreviewWindow;
class HintRouter;
class QDialog;
class QLabel;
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

    // Status text follows the application's hint.
    void ShowHint(const HintRouter& sender);
    // Activates the workspace page holding window, or adds one captioned caption.
    void ShowInWorkspace(QWidget* window, const QString& caption);
    void ApplyLanguage();

    // product code-kit name-test date (yyyyMMdd).ezz, made safe to stand as a file name.
    static QString ProposedFileName(const ExperimentRecord& record);

    // The windows this one opened, each null while it does not exist.
    ExperimentEditor* Editor() const;
    ReaderWindow* Reader() const;
    ReportPreviewWindow* Preview() const;
    HelpWindow* Help() const;

    // Shows a modal window (help, reader); tests replace it so nothing blocks.
    std::function<void(QDialog&)> showModal;

    QWidget* topBar = nullptr;
    QLabel* banner = nullptr;
    QLabel* logo = nullptr;
    CommandPanel* readingPanel = nullptr;
    CommandPanel* openDataPanel = nullptr;
    CommandPanel* saveDataPanel = nullptr;
    CommandPanel* helpPanel = nullptr;
    CommandPanel* languagePanel = nullptr;
    QWidget* statusBar = nullptr;
    QLabel* statusText = nullptr;
    QLabel* rightsNotice = nullptr;
    Workspace* workspace = nullptr;
    HintRouter* hints = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildTopBar();
    void BuildStatusBar();
    void PlaceTopBar();
    void ResetOnFirstShow();
    void CreateEditor();
    SaveOutcome SaveToChosenFile();
    void OpenChosenFile();
    void Run(void (MainWindow::*command)());
    // Re-label the reader window and the report preview, each only when it exists.
    void ApplyLanguageToReader();
    void ApplyLanguageToPreview();

    UiServices& m_services;
    bool m_shown = false;
    // The windows this one opens; each clears itself when it is destroyed.
    QPointer<ExperimentEditor> m_editor;
    QPointer<ReaderWindow> m_reader;
    QPointer<ReportPreviewWindow> m_preview;
    QPointer<HelpWindow> m_help;
};
