#include "app/MainWindow.h"

#include "app/Artwork.h"
#include "app/CommandPanel.h"
#include "app/EditorBinding.h"
#include "app/HelpWindow.h"
#include "app/HintRouter.h"
#include "app/PendingEdit.h"
#include "app/WindowPlacement.h"
#include "app/Workspace.h"
#include "base/CommandRunner.h"
#include "base/UiServices.h"
#include "experiment/ExperimentEditor.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/WindowFont.h"
#include "lang/Language.h"
#include "plateimport/PlatePreviewDialog.h"
#include "plateimport/SampleWorklist.h"
#include "qc/ControlTrendView.h"
#include "reader/ReaderWindow.h"
#include "records/RecordsWindow.h"
#include "report/RenderedReport.h"
#include "report/ReportPreviewWindow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 884;
constexpr int kDesignHeight = 761;
constexpr int kTopBarHeight = 73;
constexpr int kStatusHeight = 30;
constexpr int kRightsWidth = 329;

const char16_t kOpenEditorFirst[] = u"请先打开实验设置窗口";
const char16_t kRightsNotice[] = u"版权所有 © 2026 岱禾生物科技有限公司 保留所有权利";

QFont DesignFont()
{
    // The panels' captions were sized in Tahoma; where it is missing, the desktop's own font rather than a fallback
    // search for a family that is not there. The plain family list: hasFamily() would ask fontconfig to resolve the
    // name as an alias.
    static const QString family = QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                                      ? QStringLiteral("Tahoma")
                                      : QGuiApplication::font().family();
    QFont font(family);
    font.setPixelSize(11);
    return font;
}

QLabel* WhiteLabel(QWidget* parent, const QFont& font)
{
    auto* label = new QLabel(parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

struct PanelDesign
{
    const char* name;
    int x;
    Artwork::CommandIcon icon;
    int iconX;
    const char* labelName;
    const char* text;
    const char* hint;
};

// Panels, icons and labels at their design places; the labels' top is 47 in every panel.
const PanelDesign kPanels[] = {
    {"readingPanel", 499, Artwork::CommandIcon::Reading, 14, "readingLabel", "Reading", "Open Elisa Reader reading"},
    {"openDataPanel", 570, Artwork::CommandIcon::OpenData, 19, "openDataLabel", "Open Data",
     "Open the historical experimental data"},
    {"saveDataPanel", 651, Artwork::CommandIcon::SaveData, 19, "saveDataLabel", "Save Data",
     "Save the experimental data"},
    {"helpPanel", 722, Artwork::CommandIcon::Help, 19, "helpLabel", "Help", "View the user guide"},
    {"languagePanel", 793, Artwork::CommandIcon::Language, 19, "languageLabel", "En/中", "Switch the language"},
    // Added left of the first five, one panel's step before the reading panel.
    {"recordsPanel", 428, Artwork::CommandIcon::Records, 19, "recordsLabel", "Records", "Experiment Records"},
};
constexpr int kPanelCount = sizeof(kPanels) / sizeof(kPanels[0]);
constexpr int kIconTop = 15;
constexpr int kLabelTop = 47;

} // namespace

MainWindow::MainWindow(UiServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_session(std::make_unique<ExperimentSession>(services))
{
    setObjectName(QStringLiteral("MainWindow"));
    showModal = [](QDialog& dialog) { dialog.exec(); };
    setFont(DesignFont());
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kSmallestMainWindow);
    BuildTopBar();
    m_workspace = new Workspace(this);
    m_workspace->setObjectName(QStringLiteral("workspace"));
    BuildStatusBar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    layout->addWidget(m_workspace, 1);
    layout->addWidget(m_statusBar);

    m_hints = new HintRouter(this);
    m_hints->setObjectName(QStringLiteral("hints"));
    connect(m_hints, &HintRouter::hintChanged, this, [this] { ShowHint(*m_hints); });

    BindSession();
    CreateEditor();
    BuildRecentButton();
    BuildShortcuts();
    setAcceptDrops(true);
    RetranslateUi();
    // Every command started anywhere in the program first commits the cell being typed in.
    SetCommandPrelude(&CommitPendingEdit);
}

MainWindow::~MainWindow()
{
    SetCommandPrelude({});
    // The windows that use the session's record and records go before the session does; the editor may not even
    // have reached its tab.
    delete m_editor;
    delete m_reader;
    delete m_help;
    delete m_workspace;
}

ExperimentEditor* MainWindow::Editor() const
{
    return m_editor;
}

ReaderWindow* MainWindow::Reader() const
{
    return m_reader;
}

ReportPreviewWindow* MainWindow::Preview() const
{
    return m_preview;
}

HelpWindow* MainWindow::Help() const
{
    return m_help;
}

RecordsWindow* MainWindow::Records() const
{
    return m_records;
}

void MainWindow::BuildTopBar()
{
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_topBar->setFixedHeight(kTopBarHeight);
    m_topBar->installEventFilter(this);
    m_banner = new QLabel(m_topBar);
    m_banner->setObjectName(QStringLiteral("banner"));
    m_banner->setScaledContents(true);
    m_banner->setPixmap(Artwork::Banner(QSize(1920, kTopBarHeight)));
    m_logo = new QLabel(m_topBar);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setScaledContents(true);
    m_logo->setGeometry(20, 15, 176, 44);
    m_logo->setPixmap(Artwork::Logo());

    CommandPanel** targets[] = {&m_readingPanel, &m_openDataPanel, &m_saveDataPanel,
                                &m_helpPanel,    &m_languagePanel, &m_recordsPanel};
    void (MainWindow::*commands[])() = {
        &MainWindow::ReadFromReader, &MainWindow::OpenData,       nullptr,
        &MainWindow::ShowHelp,       &MainWindow::ToggleLanguage, &MainWindow::ShowRecords};
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelDesign& design = kPanels[i];
        auto* panel = new CommandPanel(QString::fromLatin1(design.name), m_topBar);
        panel->setStatusTip(QString::fromUtf8(design.hint));
        const QPixmap icon = Artwork::Icon(design.icon);
        panel->Icon()->setPixmap(icon);
        panel->Icon()->setGeometry(QRect(QPoint(design.iconX, kIconTop), icon.size()));
        QLabel* label = panel->Label();
        label->setObjectName(QString::fromLatin1(design.labelName));
        label->setFont(DesignFont());
        label->setText(QString::fromUtf8(design.text));
        // Centred across the whole panel: the captions of both languages are wider here than in Tahoma, which the
        // panels were sized for.
        label->setGeometry(0, kLabelTop, CommandPanel::kSize, 16);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        *targets[i] = panel;
        if (commands[i]) {
            const auto command = commands[i];
            connect(panel, &CommandPanel::clicked, this, [this, command] { Run(command); });
        }
    }
    connect(m_saveDataPanel, &CommandPanel::clicked, this, [this] { SaveData(); });
}

void MainWindow::BuildStatusBar()
{
    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setFixedHeight(kStatusHeight);
    m_statusBar->setAutoFillBackground(true);
    QPalette palette = m_statusBar->palette();
    palette.setColor(QPalette::Window, QColor(12, 103, 174));
    m_statusBar->setPalette(palette);

    QFont statusFont(WindowFontFamily());
    statusFont.setPixelSize(13);
    m_statusText = WhiteLabel(m_statusBar, statusFont);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setText(QStringLiteral("准备就绪"));
    m_rightsNotice = WhiteLabel(m_statusBar, statusFont);
    m_rightsNotice->setObjectName(QStringLiteral("rightsNotice"));
    // The design width, widened when the notice of the current language needs more.
    m_rightsNotice->setMinimumWidth(kRightsWidth);
    m_rightsNotice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QHBoxLayout(m_statusBar);
    layout->setContentsMargins(15, 5, 3, 5);
    layout->setSpacing(0);
    layout->addWidget(m_statusText, 1);
    layout->addWidget(m_rightsNotice);
}

void MainWindow::PlaceTopBar()
{
    m_banner->setGeometry(m_topBar->rect());
    // The panels keep the distance from the right edge they have in a window kDesignWidth wide; a wider window
    // widens the banner to their left.
    CommandPanel* panels[] = {m_readingPanel, m_openDataPanel, m_saveDataPanel,
                              m_helpPanel,    m_languagePanel, m_recordsPanel};
    for (int i = 0; i < kPanelCount; ++i)
        panels[i]->move(m_topBar->width() - (kDesignWidth - kPanels[i].x), 2);
}

bool MainWindow::event(QEvent* event)
{
    // Status tips that controls send up their parents (the hint of a grid cell under the mouse) end here.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        m_statusText->setText(tip.isEmpty() ? m_hints->Hint() : tip);
        return true;
    }
    return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_topBar && event->type() == QEvent::Resize)
        PlaceTopBar();
    if (watched != this && FilterDragOverChild(watched, event))
        return true;
    return QWidget::eventFilter(watched, event);
}

void MainWindow::CreateEditor()
{
    if (m_editor)
        return;
    auto* editor = new ExperimentEditor(m_session->Record(), m_services);
    m_editor = editor;
    BindEditorToSession(*editor, *m_session);
    // Closing the editor with unsaved work saves as Ctrl+S does: into the experiment's own file when it has one.
    editor->SetSaveCommand([this] { return m_session->Save() == SaveOutcome::Saved; });
    connect(editor, &ExperimentEditor::statusMessage, m_statusText, &QLabel::setText);
    connect(editor, &ExperimentEditor::readerRequested, this, [this] { Run(&MainWindow::ReadFromReader); });
    connect(editor, &ExperimentEditor::absorbanceImportRequested, this, [this] { ImportAbsorbances(QString()); });
    connect(editor, &ExperimentEditor::absorbanceFileDropped, this, &MainWindow::ImportAbsorbances);
    connect(editor, &ExperimentEditor::sampleListImportRequested, this,
            [this] { RunCommand(m_services, [this] { ImportSampleList(m_session->Record(), m_services); }); });
}

void MainWindow::BindSession()
{
    ExperimentSession* session = m_session.get();
    connect(session, &ExperimentSession::recorded, this, [this] {
        if (m_trend)
            m_trend->Refresh();
    });
    connect(session, &ExperimentSession::calculated, this, &MainWindow::ShowReport);
    connect(session, &ExperimentSession::calculationStopped, this, &MainWindow::ShowCalculationStopped);
    // A report on screen stays, but no longer passes for the open experiment's.
    for (const auto replaced : {&ExperimentSession::loaded, &ExperimentSession::newExperimentStarted})
        connect(session, replaced, this, [this] {
            if (m_preview)
                m_preview->MarkAsPrevious(ReportPreviewWindow::PreviousReason::OtherExperiment);
        });
    connect(session, &ExperimentSession::modifiedChanged, this, &MainWindow::ShowModified);
    connect(session, &ExperimentSession::calculationOutdated, this, [this] {
        if (m_preview)
            m_preview->MarkAsPrevious(ReportPreviewWindow::PreviousReason::ExperimentChanged);
    });
    // Once the command that changed it has ended: a calculation renders its own report with the new footer.
    connect(session, &ExperimentSession::signOffChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { RunCommand(m_services, [this] { RefreshReportSignOff(); }); });
    });
    connect(session, &ExperimentSession::aboutToLoad, this, &MainWindow::ShowEditorBeforeLoading);
    connect(session, &ExperimentSession::recordsChoiceWanted, this, &MainWindow::ShowRecordsOf);
}

void MainWindow::ShowReport()
{
    ShowResultReport(m_preview, m_session->Record(), m_session->Result(), m_services, PreviewHost(true));
    ShowControlWarning();
}

ReportHost MainWindow::PreviewHost(bool toFront)
{
    ReportHost host;
    host.showInWorkspace = [this, toFront](QWidget* window, const QString& caption) {
        if (toFront)
            ShowInWorkspace(window, caption);
    };
    host.saveData = [this] { SaveData(); };
    host.showStatus = [this](const QString& text) { m_statusText->setText(text); };
    host.signOff = [this] { return m_session->ReportSignOffNow(); };
    host.reviewAndSign = [this] { m_session->ReviewAndSign(); };
    return host;
}

void MainWindow::RefreshReportSignOff()
{
    if (m_preview && m_preview->Report() &&
        m_preview->Report()->fingerprint == m_session->ReportSignOffNow().fingerprint)
        return;
    RenderReportAgain();
}

void MainWindow::RenderReportAgain()
{
    if (!m_session || !m_preview || m_preview->IsPrevious() || !m_preview->Report() ||
        !m_session->IsCalculationCurrent())
        return;
    // In place: the tab that is in front stays there. The control warning belongs to the same calculation.
    const QString warning = m_preview->ControlWarning();
    ShowResultReport(m_preview, m_session->Record(), m_session->Result(), m_services, PreviewHost(false));
    m_preview->ShowControlWarning(warning);
}

void MainWindow::ShowCalculationStopped(CalculationResult::Outcome outcome)
{
    using Outcome = CalculationResult::Outcome;
    // A stop at a well or a layout count sends the user to the grid that needs correcting; any other leaves the
    // report's notice to say why no new report came.
    const bool atThePlate =
        outcome == Outcome::LayoutError || outcome == Outcome::SaturatedWell || outcome == Outcome::UnreadableWell;
    if (atThePlate && m_editor)
        ShowEditorTab();
    if (!m_preview)
        return;
    m_preview->MarkAsPrevious();
    if (!atThePlate)
        ShowInWorkspace(m_preview, QStringLiteral("实验报告"));
}

void MainWindow::ShowModified(bool modified)
{
    setWindowModified(modified);
    // The editor's tab carries the same mark.
    if (m_editor)
        m_editor->setWindowModified(modified);
}

void MainWindow::ShowEditorBeforeLoading(ExperimentSession::LoadSource source)
{
    // A file loads into the editor where it is; an experiment chosen in the records brings the editor forward.
    if (!m_editor || source == ExperimentSession::LoadSource::Records)
        ShowEditorTab();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    // Opened at DesignSize(): the editor's captions and grids only settle once on screen, so the window then takes
    // the few pixels they grew by, rather than opening with scroll bars. A size the user chose earlier stays.
    const bool placedByDesign = !isMaximized() && size() == DesignSize();
    RunCommand(m_services, [this] { ResetOnFirstShow(); });
    if (placedByDesign)
        QTimer::singleShot(0, this, [this] { RunCommand(m_services, [this] { GrowToShowEditor(); }); });
}

void MainWindow::GrowToShowEditor()
{
    if (!m_editor || isMaximized())
        return;
    const QSize missing = (m_editor->FullSize() - m_editor->size()).expandedTo(QSize(0, 0));
    if (missing.isNull())
        return;
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect wanted(frameGeometry().topLeft(), frameGeometry().size() + missing);
    if (wanted.width() > area.width() || wanted.height() > area.height()) {
        showMaximized();
        return;
    }
    wanted.moveCenter(area.center());
    resize(size() + missing);
    move(wanted.topLeft());
}

void MainWindow::ResetOnFirstShow()
{
    CreateEditor();
    m_session->ResetToNew();
    // The windows labelled themselves in the current language; Qt's own texts follow it from here on.
    m_toolkitTranslation.Follow(IsEnglish());
    ShowInWorkspace(m_editor, QStringLiteral("实验设置"));
    // Typing can start at once, in the first field.
    if (const QList<QWidget*> chain = m_editor->TabChain(); !chain.isEmpty())
        chain.constFirst()->setFocus();
    // The reset above is the program's own doing, not the user's.
    m_session->Record().MarkSaved();
    ShowModified(m_session->IsModified());
    ScheduleStartTasks();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_session->SettleBeforeClosing()) {
        event->ignore();
        return;
    }
    Q_EMIT closing();
    event->accept();
}

QSize MainWindow::DesignSize() const
{
    const QSize editor = m_editor ? m_editor->FullSize() : QSize(kDesignWidth, kDesignHeight);
    // Before the first show the m_workspace has no tab yet; a tab row and the page's frame take about 40 pixels.
    constexpr int kTabRowAndFrame = 40;
    const int chrome = kTopBarHeight + kStatusHeight + 1 + kTabRowAndFrame;
    return QSize(editor.width() + 8, editor.height() + chrome).expandedTo(kSmallestMainWindow);
}

void MainWindow::Run(void (MainWindow::*command)())
{
    RunCommand(m_services, [this, command] { (this->*command)(); });
}

void MainWindow::ReadFromReader()
{
    if (!m_editor) {
        m_services.ShowMessage(Translate(kOpenEditorFirst));
        return;
    }
    if (m_session->RefuseChangeWhileSigned())
        return;
    EnsureReader();
    OpenReaderWindow(m_reader, m_session->Record(), m_services, this, showModal);
    RememberReader();
}

void MainWindow::ImportAbsorbances(const QString& path)
{
    RunCommand(m_services, [this, &path] {
        if (!m_editor || m_session->RefuseChangeWhileSigned())
            return;
        DialogPlatePreview preview(this, showModal);
        ImportAbsorbancesFromFile(m_session->Record(), m_services, preview, path);
    });
}

void MainWindow::OpenData()
{
    m_session->OpenData();
}

MainWindow::SaveOutcome MainWindow::SaveData()
{
    if (!m_editor) {
        m_services.ShowMessage(Translate(kOpenEditorFirst));
        return SaveOutcome::Failed;
    }
    return m_session->SaveAs();
}

void MainWindow::ShowHelp()
{
    if (!m_help)
        m_help = new HelpWindow(this);
    showModal(*m_help);
}

void MainWindow::ToggleLanguage()
{
    const bool english = !IsEnglish();
    // Qt's own texts first: the switch then delivers one language change, for both, to every window.
    m_toolkitTranslation.Follow(english);
    SwitchLanguage(english);
}

void MainWindow::ShowHint(const HintRouter& sender)
{
    m_statusText->setText(sender.Hint());
}

void MainWindow::ShowInWorkspace(QWidget* window, const QString& caption)
{
    m_workspace->ShowWindow(window, caption);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(event);
}

void MainWindow::RetranslateUi()
{
    // The mark of unsaved changes takes the placeholder's place.
    setWindowTitle(Translate(u"岱禾动物疫病计算软件") + QStringLiteral("[*]"));
    // The same caption as the user guide gives the button in each language.
    m_languagePanel->Label()->setText(IsEnglish() ? QStringLiteral("En/中") : QStringLiteral("中/EN"));
    m_statusText->setText(Translate(u"准备就绪"));
    m_rightsNotice->setText(Translate(kRightsNotice));
    m_readingPanel->Label()->setText(Translate(u"读取"));
    m_openDataPanel->Label()->setText(Translate(u"打开数据"));
    m_saveDataPanel->Label()->setText(Translate(u"保存数据"));
    m_helpPanel->Label()->setText(Translate(u"帮助"));
    m_readingPanel->setStatusTip(Translate(u"打开酶标仪读数窗口，读取酶标仪数据"));
    m_openDataPanel->setStatusTip(Translate(u"打开历史实验数据"));
    m_saveDataPanel->setStatusTip(Translate(u"保存当前实验数据"));
    RetranslateRecentButton();
    m_recordsPanel->Label()->setText(Translate(u"记录"));
    m_recordsPanel->setStatusTip(Translate(u"实验记录"));
    RetranslateShortcutTips();
    // The editor's banner is the session's text, which the editor cannot make again itself.
    if (m_editor)
        m_editor->ShowSignOff(m_session->SignOffBanner(), m_session->IsReadOnly());
    RunCommand(m_services, [this] { RenderReportAgain(); });
}
