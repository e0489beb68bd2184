#include "app/MainWindow.h"

#include "base/AppFolders.h"
#include "app/Artwork.h"
#include "app/CommandPanel.h"
#include "base/CommandRunner.h"
#include "app/HintRouter.h"
#include "app/Workspace.h"
#include "app/HelpWindow.h"
#include "base/UiServices.h"
#include "experiment/ExperimentRecord.h"
#include "experiment/ExperimentEditor.h"
#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "reader/ReaderWindow.h"
#include "report/ReportPreviewWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MainWindow* frmCalculate = nullptr;

namespace {

constexpr int kDesignWidth = 884;
constexpr int kDesignHeight = 761;
constexpr int kTopBarHeight = 73;
constexpr int kStatusHeight = 30;
constexpr int kRightsWidth = 329;

const char16_t kUnsavedQuestion[] = u"你辛辛苦苦填入的数据没有保存，点\"是\"保存。";
const char16_t kOpenEditorFirst[] = u"请先打开实验设置窗口";
const char16_t kRightsNotice[] = u"版权所有 © 2026 岱禾生物科技有限公司 保留所有权利";
const QString kEzzFilter = QStringLiteral("EZZ files (*.ezz)");

QString Lang(const char16_t* chinese)
{
    return Translate(QString::fromUtf16(chinese));
}

QFont DesignFont()
{
    QFont font(QStringLiteral("Tahoma"));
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
    {"Panel3", 499, Artwork::CommandIcon::Reading, 14, "LabelReading", "Reading", "Open Elisa Reader reading"},
    {"Panel1", 570, Artwork::CommandIcon::OpenData, 19, "LabelOpenData", "Open Data",
     "Open the historical experimental data"},
    {"Panel14", 651, Artwork::CommandIcon::SaveData, 19, "LabelSaveData", "Save Data", "Save the experimental data"},
    {"PanelHelp", 722, Artwork::CommandIcon::Help, 19, "LabelHelp", "Help", "View the user guide"},
    {"Panel4", 793, Artwork::CommandIcon::Language, 19, "LabelLang", "En/中", "Switch the language"},
};
constexpr int kIconTop = 15;
constexpr int kLabelTop = 47;

} // namespace

MainWindow::MainWindow(UiServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmCalculate"));
    frmCalculate = this;
    ShowModal = [](QDialog& dialog) { dialog.exec(); };
    setFont(DesignFont());
    resize(kDesignWidth, kDesignHeight);
    setWindowTitle(Lang(u"岱禾动物疫病计算软件"));

    BuildTopBar();
    PageControlEX1 = new Workspace(this);
    PageControlEX1->setObjectName(QStringLiteral("PageControlEX1"));
    BuildStatusBar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    layout->addWidget(Panel2);
    layout->addWidget(PageControlEX1, 1);
    layout->addWidget(Panel10);

    Hints = new HintRouter(this);
    connect(Hints, &HintRouter::hintChanged, this, [this] { WhenHint(*Hints); });

    CreateEditor();
}

MainWindow::~MainWindow()
{
    // An editor that never reached its tab has no parent to free it.
    if (frmCalcEdit && !frmCalcEdit->parent())
        delete frmCalcEdit;
    // Nor has a reader window that loading created and that was never shown.
    FreeReaderWindow();
    if (frmCalculate == this)
        frmCalculate = nullptr;
}

void MainWindow::BuildTopBar()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(kTopBarHeight);
    Panel2->installEventFilter(this);
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(Artwork::Banner(QSize(1920, kTopBarHeight)));
    Image17 = new QLabel(Panel2);
    Image17->setObjectName(QStringLiteral("Image17"));
    Image17->setScaledContents(true);
    Image17->setGeometry(20, 15, 176, 44);
    Image17->setPixmap(Artwork::Logo());

    CommandPanel** targets[] = {&Panel3, &Panel1, &Panel14, &PanelHelp, &Panel4};
    void (MainWindow::*commands[])() = {&MainWindow::ReadingPanelClick, &MainWindow::OpenDataPanelClick,
                                           nullptr, &MainWindow::HelpPanelClick, &MainWindow::LangPanelClick};
    for (int i = 0; i < 5; ++i) {
        const PanelDesign& design = kPanels[i];
        auto* panel = new CommandPanel(QString::fromLatin1(design.name), Panel2);
        panel->setStatusTip(QString::fromUtf8(design.hint));
        const QPixmap icon = Artwork::Icon(design.icon);
        panel->Icon()->setPixmap(icon);
        panel->Icon()->setGeometry(QRect(QPoint(design.iconX, kIconTop), icon.size()));
        QLabel* label = panel->Label();
        label->setObjectName(QString::fromLatin1(design.labelName));
        label->setFont(DesignFont());
        label->setText(QString::fromUtf8(design.text));
        // Centred across the whole panel: the captions of both languages are wider here than in the design's font.
        label->setGeometry(0, kLabelTop, CommandPanel::kSize, 16);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        *targets[i] = panel;
        if (commands[i]) {
            const auto command = commands[i];
            connect(panel, &CommandPanel::clicked, this, [this, command] { Run(command); });
        }
    }
    connect(Panel14, &CommandPanel::clicked, this, [this] { SaveDataPanelClick(); });
}

void MainWindow::BuildStatusBar()
{
    Panel10 = new QWidget(this);
    Panel10->setObjectName(QStringLiteral("Panel10"));
    Panel10->setFixedHeight(kStatusHeight);
    Panel10->setAutoFillBackground(true);
    QPalette palette = Panel10->palette();
    palette.setColor(QPalette::Window, QColor(12, 103, 174));
    Panel10->setPalette(palette);

    QFont statusFont(QStringLiteral("Microsoft YaHei"));
    statusFont.setPixelSize(13);
    Label3 = WhiteLabel(Panel10, statusFont);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setText(QStringLiteral("准备就绪"));
    Label15 = WhiteLabel(Panel10, statusFont);
    Label15->setObjectName(QStringLiteral("Label15"));
    // The design width, widened when the notice of the current language needs more.
    Label15->setMinimumWidth(kRightsWidth);
    Label15->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QHBoxLayout(Panel10);
    layout->setContentsMargins(15, 5, 3, 5);
    layout->setSpacing(0);
    layout->addWidget(Label3, 1);
    layout->addWidget(Label15);
}

void MainWindow::PlaceTopBar()
{
    Image1->setGeometry(Panel2->rect());
    // The panels keep their distance from the right edge, as in the design.
    CommandPanel* panels[] = {Panel3, Panel1, Panel14, PanelHelp, Panel4};
    for (int i = 0; i < 5; ++i)
        panels[i]->move(Panel2->width() - (kDesignWidth - kPanels[i].x), 2);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel2 && event->type() == QEvent::Resize)
        PlaceTopBar();
    return QWidget::eventFilter(watched, event);
}

void MainWindow::CreateEditor()
{
    if (frmCalcEdit)
        return;
    auto* editor = new ExperimentEditor(m_services);
    connect(editor, &ExperimentEditor::saveDataRequested, this, [this] { SaveDataPanelClick(); });
    connect(editor, &ExperimentEditor::readerRequested, this, [this] { Run(&MainWindow::ReadingPanelClick); });
    connect(editor, &ExperimentEditor::calculated, this, [this, editor] {
        ShowResultReport(
            *editor, m_services,
            {[this](QWidget* form, const QString& caption) { ShowAFormInTabSheet(form, PageControlEX1, caption); },
             [this] { SaveDataPanelClick(); }});
    });
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    RunCommand(m_services, [this] { FormShow(); });
}

void MainWindow::FormShow()
{
    IDName.clear();
    CreateEditor();
    frmCalcEdit->Record().ResetToNew();
    ApplyLanguage();
    frmCalcEdit->ApplyLanguage();
    ShowAFormInTabSheet(frmCalcEdit, PageControlEX1, Lang(u"实验设置"));
    // The reset above is the program's own doing, not the user's.
    frmCalcEdit->Record().MarkSaved();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool keepOpen = false;
    RunCommand(m_services, [this, &keepOpen] {
        if (!frmCalcEdit || !frmCalcEdit->Record().IsModified())
            return;
        // Cancelling the save dialog still closes (the user chose), but a save that failed keeps the program
        // open so the data can be saved elsewhere.
        if (m_services.AskYesNo(Lang(kUnsavedQuestion)))
            keepOpen = SaveDataPanelClick() == SaveOutcome::Failed;
    });
    if (keepOpen) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::Run(void (MainWindow::*command)())
{
    RunCommand(m_services, [this, command] { (this->*command)(); });
}

void MainWindow::ReadingPanelClick()
{
    if (!frmCalcEdit) {
        m_services.ShowMessage(Lang(kOpenEditorFirst));
        return;
    }
    OpenReaderWindow(frmCalcEdit->Record(), m_services, this, ShowModal);
}

void MainWindow::OpenDataPanelClick()
{
    RunCommand(m_services, [this] { OpenData(); });
}

void MainWindow::OpenData()
{
    // Opening replaces the editor's record, so unsaved work is offered for saving first; a save that did not
    // happen stops the opening.
    if (frmCalcEdit && frmCalcEdit->Record().IsModified() && m_services.AskYesNo(Lang(kUnsavedQuestion)) &&
        SaveData() != SaveOutcome::Saved)
        return;

    FileDialogRequest request;
    request.filter = kEzzFilter;
    request.defaultExt = QStringLiteral("ezz");
    request.initialDir = ExportFolder();
    const QString fileName = m_services.OpenFileName(request);
    if (fileName.isEmpty())
        return;
    if (!frmCalcEdit) {
        CreateEditor();
        ShowAFormInTabSheet(frmCalcEdit, PageControlEX1, Lang(u"实验设置"));
    }
    LoadFromIni(frmCalcEdit->Record(), fileName, m_services, ReaderSettingsForLoading(m_services));
}

MainWindow::SaveOutcome MainWindow::SaveDataPanelClick()
{
    SaveOutcome outcome = SaveOutcome::Failed;
    RunCommand(m_services, [this, &outcome] { outcome = SaveData(); });
    return outcome;
}

MainWindow::SaveOutcome MainWindow::SaveData()
{
    if (!frmCalcEdit) {
        m_services.ShowMessage(Lang(kOpenEditorFirst));
        return SaveOutcome::Failed;
    }
    ExperimentRecord& record = frmCalcEdit->Record();
    FileDialogRequest request;
    request.filter = kEzzFilter;
    request.defaultExt = QStringLiteral("ezz");
    request.initialDir = ExportFolder();
    request.fileName = ProposedFileName(record);
    const QString fileName = m_services.SaveFileName(request);
    if (fileName.isEmpty())
        return SaveOutcome::Cancelled;
    if (!SaveToFile(record, fileName, m_services, ExistingReaderSettings()))
        return SaveOutcome::Failed;
    m_services.ShowMessage(Lang(u"保存成功"));
    record.MarkSaved();
    return SaveOutcome::Saved;
}

QString MainWindow::ProposedFileName(const ExperimentRecord& record)
{
    return SafeFileName(record.Text(ExperimentRecord::ProductCode) + QLatin1Char('-') +
                        record.Text(ExperimentRecord::KitName) + QLatin1Char('-') +
                        record.TestDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".ezz"));
}

void MainWindow::HelpPanelClick()
{
    if (!frmHelp)
        new HelpWindow(this);
    frmHelp->ApplyLanguage();
    ShowModal(*frmHelp);
}

void MainWindow::LangPanelClick()
{
    SetEnglish(!IsEnglish());
    ApplyLanguage();
    if (frmCalcEdit)
        frmCalcEdit->ApplyLanguage();
    ApplyLanguageToReader();
    ApplyLanguageToPreview();
    if (frmHelp)
        frmHelp->ApplyLanguage();
    Hints->Recompute();
}

void MainWindow::ApplyLanguageToReader()
{
    if (frmMeibiaoyi)
        frmMeibiaoyi->ApplyLanguage();
}

void MainWindow::ApplyLanguageToPreview()
{
    if (frmReportPreShow)
        frmReportPreShow->ApplyLanguage();
}

void MainWindow::WhenHint(const HintRouter& sender)
{
    Label3->setText(sender.Hint());
}

void MainWindow::ShowAFormInTabSheet(QWidget* aform, Workspace* APageControl, const QString& acaption)
{
    if (APageControl)
        APageControl->ShowAFormInTabSheet(aform, acaption);
}

void MainWindow::ApplyLanguage()
{
    setWindowTitle(Lang(u"岱禾动物疫病计算软件"));
    Panel4->Label()->setText(IsEnglish() ? QStringLiteral("EN") : QStringLiteral("中/EN"));
    Label3->setText(Lang(u"准备就绪"));
    Label15->setText(Lang(kRightsNotice));
    Panel3->Label()->setText(Lang(u"读取"));
    Panel1->Label()->setText(Lang(u"打开数据"));
    Panel14->Label()->setText(Lang(u"保存数据"));
    PanelHelp->Label()->setText(Lang(u"帮助"));
    Panel3->setStatusTip(Lang(u"打开酶标仪读数窗口，读取酶标仪数据"));
    Panel1->setStatusTip(Lang(u"打开历史实验数据"));
    Panel14->setStatusTip(Lang(u"保存当前实验数据"));
}
