#pragma once

#include <QWidget>

#include <functional>

class CommandPanel;
class ExperimentRecord;
class HintRouter;
class QDialog;
class QLabel;
class Workspace;
class UiServices;

// The main window: the top bar with its five command panels, the workspace that holds the experiment editor and the
// report preview, and the status bar showing the hint of whatever the mouse is over. It creates the one editor, asks
// about unsaved data when closing, and owns the help window once created. All dialogs go through the services given
// at construction.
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
    QString IDName;

    // The commands of the five panels; each shows its own messages and lets no exception escape.
    void ReadingPanelClick();
    void OpenDataPanelClick();
    SaveOutcome SaveDataPanelClick();
    void HelpPanelClick();
    void LangPanelClick();

    // Status text follows the application's hint.
    void WhenHint(const HintRouter& sender);
    void ShowAFormInTabSheet(QWidget* aform, Workspace* APageControl, const QString& acaption);
    void ApplyLanguage();

    // product code-kit name-test date (yyyyMMdd).ezz, made safe to stand as a file name.
    static QString ProposedFileName(const ExperimentRecord& record);

    // Shows a modal window (help, reader); tests replace it so nothing blocks.
    std::function<void(QDialog&)> ShowModal;

    QWidget* Panel2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image17 = nullptr;
    CommandPanel* Panel3 = nullptr;
    CommandPanel* Panel1 = nullptr;
    CommandPanel* Panel14 = nullptr;
    CommandPanel* PanelHelp = nullptr;
    CommandPanel* Panel4 = nullptr;
    QWidget* Panel10 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label15 = nullptr;
    Workspace* PageControlEX1 = nullptr;
    HintRouter* Hints = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildTopBar();
    void BuildStatusBar();
    void PlaceTopBar();
    void FormShow();
    void CreateEditor();
    SaveOutcome SaveData();
    void OpenData();
    void Run(void (MainWindow::*command)());
    // Re-label the reader window and the report preview, each only when it exists.
    void ApplyLanguageToReader();
    void ApplyLanguageToPreview();

    UiServices& m_services;
    bool m_shown = false;
};

// The main window while it exists.
extern MainWindow* frmCalculate;
