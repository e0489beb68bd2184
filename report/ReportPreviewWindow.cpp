#include "report/ReportPreviewWindow.h"

#include "base/CommandRunner.h"
#include "base/UiServices.h"
#include "experiment/ExperimentEditor.h"
#include "lang/ReportPreviewLanguage.h"
#include "lang/Language.h"
#include "report/HistogramChart.h"
#include "report/PreviewIcons.h"
#include "report/RenderedReport.h"
#include "report/ReportExport.h"
#include "report/ReportPageView.h"
#include "report/ReportThumbnails.h"
#include "report/ResultReport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

ReportPreviewWindow* frmReportPreShow = nullptr;

namespace {

constexpr int kDesignWidth = 835;
constexpr int kDesignHeight = 565;
constexpr int kToolbarHeight = 28;

struct ToolDesign
{
    int x;
    int width;
};

// Where the toolbar's controls stand in the design; zoom out, slider and zoom in keep their distance to the right
// edge.
constexpr ToolDesign kPrint{13, 65};
constexpr ToolDesign kJpg{84, 74};
constexpr ToolDesign kPdf{164, 74};
constexpr ToolDesign kSave{244, 74};
constexpr ToolDesign kZoomOut{524, 65};
constexpr ToolDesign kSlider{595, 150};
constexpr ToolDesign kZoomIn{751, 65};

QString Lang(const char16_t* chinese)
{
    return Translate(QString::fromUtf16(chinese));
}

QToolButton* MakeButton(QWidget* parent, const char* name, PreviewIcon icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(PreviewIconImage(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

bool AnyPrinterInstalled()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

} // namespace

// Busy cursor and status text for the length of one long step.
class ReportPreviewWindow::Busy
{
public:
    Busy(ReportPreviewWindow& window, const QString& status) : m_window(window)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_window.SetBusy(status);
    }
    ~Busy()
    {
        m_window.SetBusy(QString());
        QApplication::restoreOverrideCursor();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    ReportPreviewWindow& m_window;
};

ReportPreviewWindow::ReportPreviewWindow(UiServices& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmReportPreShow"));
    frmReportPreShow = this;
    PrinterInstalled = AnyPrinterInstalled;
    ExecPrintDialog = [this](QPrinter& printer, int pageCount, int) {
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, pageCount);
        dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                          QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    };
    resize(kDesignWidth, kDesignHeight);
    // These hints stay as they are in both languages.
    setStatusTip(QStringLiteral("实验报告"));
    setWindowTitle(QStringLiteral("实验报告"));

    BuildToolbar();
    frxPreview = new ReportPageView(this);
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    frxPreview->setStatusTip(QStringLiteral("实验报告"));
    Thumbnails = new ReportThumbnails(this);
    Thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    connect(Thumbnails, &ReportThumbnails::pageChosen, frxPreview, &ReportPageView::ShowPage);
    connect(frxPreview, &ReportPageView::currentPageChanged, Thumbnails, &ReportThumbnails::SetCurrentPage);

    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(Thumbnails);
    pages->addWidget(frxPreview, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addLayout(pages, 1);

    // The wheel means the same over every part of the window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    TrackBar1Change();
}

ReportPreviewWindow::~ReportPreviewWindow()
{
    if (frmReportPreShow == this)
        frmReportPreShow = nullptr;
}

void ReportPreviewWindow::BuildToolbar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kToolbarHeight);
    Panel1->setStatusTip(QStringLiteral("实验报告"));

    SpeedButton1 = MakeButton(Panel1, "SpeedButton1", PreviewIcon::Print);
    SpeedButton2 = MakeButton(Panel1, "SpeedButton2", PreviewIcon::Jpg);
    SpeedButton3 = MakeButton(Panel1, "SpeedButton3", PreviewIcon::Pdf);
    SpeedButton6 = MakeButton(Panel1, "SpeedButton6", PreviewIcon::Save);
    SpeedButton5 = MakeButton(Panel1, "SpeedButton5", PreviewIcon::ZoomOut);
    SpeedButton4 = MakeButton(Panel1, "SpeedButton4", PreviewIcon::ZoomIn);
    TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, kMaxPosition);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(1);
    TrackBar1->setValue(kStartPosition);
    StatusText = new QLabel(Panel1);
    StatusText->setObjectName(QStringLiteral("StatusText"));

    connect(SpeedButton1, &QToolButton::clicked, this, &ReportPreviewWindow::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &ReportPreviewWindow::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &ReportPreviewWindow::SpeedButton3Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &ReportPreviewWindow::SpeedButton6Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &ReportPreviewWindow::SpeedButton5Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &ReportPreviewWindow::SpeedButton4Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &ReportPreviewWindow::TrackBar1Change);
    PlaceToolbar();
}

void ReportPreviewWindow::PlaceToolbar()
{
    const int width = Panel1->width() > 0 ? Panel1->width() : kDesignWidth;
    const int top = 2;
    const int height = kToolbarHeight - 4;
    // Design places and widths, widened (and the neighbours moved along, keeping the design's gaps) where a caption
    // of the current language and font needs more room than the design gave it.
    const auto fitted = [](QWidget* control, const ToolDesign& design) {
        return std::max(design.width, control->sizeHint().width());
    };
    const std::pair<QWidget*, ToolDesign> left[] = {
        {SpeedButton1, kPrint}, {SpeedButton2, kJpg}, {SpeedButton3, kPdf}, {SpeedButton6, kSave}};
    int x = 0;
    int designRight = 0;
    for (const auto& [control, design] : left) {
        x = std::max(design.x, x + design.x - designRight);
        const int w = fitted(control, design);
        control->setGeometry(x, top, w, height);
        x += w;
        designRight = design.x + design.width;
    }
    const int statusLeft = x + 12;

    const std::pair<QWidget*, ToolDesign> right[] = {
        {SpeedButton4, kZoomIn}, {TrackBar1, kSlider}, {SpeedButton5, kZoomOut}};
    int rightEdge = width;
    int designLeft = kDesignWidth;
    for (const auto& [control, design] : right) {
        const int designEnd = design.x + design.width;
        const int w = control == TrackBar1 ? design.width : fitted(control, design);
        const int end = std::min(width - (kDesignWidth - designEnd), rightEdge - (designLeft - designEnd));
        control->setGeometry(end - w, top, w, height);
        rightEdge = end - w;
        designLeft = design.x;
    }
    StatusText->setGeometry(statusLeft, top, std::max(0, rightEdge - statusLeft - 6), height);
}

double ReportPreviewWindow::ZoomOfPosition(int position)
{
    return position / 2.0 + 0.25;
}

const std::shared_ptr<const RenderedReport>& ReportPreviewWindow::Report() const
{
    return m_report;
}

double ReportPreviewWindow::Zoom() const
{
    return frxPreview->Zoom();
}

void ReportPreviewWindow::ShowReport(std::shared_ptr<const RenderedReport> report, const QString& exportName)
{
    m_report = std::move(report);
    m_exportName = exportName;
    frxPreview->SetReport(m_report);
    Thumbnails->SetReport(m_report);
    TrackBar1Change();
}

void ReportPreviewWindow::ApplyLanguage()
{
    QString caption = windowTitle();
    QString sliderHint = TrackBar1->statusTip();
    ApplyReportPreviewLanguage(caption, SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                               SpeedButton6, sliderHint);
    setWindowTitle(caption);
    TrackBar1->setStatusTip(sliderHint);
    TrackBar1->setToolTip(sliderHint);
    PlaceToolbar();
}

void ReportPreviewWindow::SpeedButton1Click()
{
    RunCommand(m_services, [this] { Print(); });
}

void ReportPreviewWindow::SpeedButton2Click()
{
    RunCommand(m_services, [this] {
        Export(QStringLiteral("jpg"), QStringLiteral("JPEG (*.jpg)"),
               [](const RenderedReport& report, const QString& path, QString* error) {
                   return ExportJpeg(report, path, error);
               });
    });
}

void ReportPreviewWindow::SpeedButton3Click()
{
    RunCommand(m_services, [this] {
        Export(QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)"),
               [](const RenderedReport& report, const QString& path, QString* error) {
                   return ExportPdf(report, path, error);
               });
    });
}

void ReportPreviewWindow::SpeedButton4Click()
{
    if (TrackBar1->value() < kMaxPosition)
        TrackBar1->setValue(TrackBar1->value() + 1);
}

void ReportPreviewWindow::SpeedButton5Click()
{
    if (TrackBar1->value() > 0)
        TrackBar1->setValue(TrackBar1->value() - 1);
}

void ReportPreviewWindow::SpeedButton6Click()
{
    if (SaveData)
        RunCommand(m_services, SaveData);
}

void ReportPreviewWindow::TrackBar1Change()
{
    frxPreview->SetZoom(ZoomOfPosition(TrackBar1->value()));
}

void ReportPreviewWindow::Export(const QString& extension, const QString& filter,
                               const std::function<bool(const RenderedReport&, const QString&, QString*)>& write)
{
    if (!m_report)
        return;
    FileDialogRequest request;
    request.filter = filter;
    request.defaultExt = extension;
    request.fileName = m_exportName + QLatin1Char('.') + extension;
    QString path = m_services.SaveFileName(request);
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + extension;

    QString error;
    bool written = false;
    {
        const Busy busy(*this, Lang(u"正在导出“%1”…").arg(QFileInfo(path).fileName()));
        written = write(*m_report, path, &error);
    }
    // The writers replace the target only once the whole file is written, so a failure leaves nothing behind.
    if (!written)
        m_services.ShowMessage(Lang(u"无法导出文件“%1”。\n%2").arg(QDir::toNativeSeparators(path), error));
}

void ReportPreviewWindow::Print()
{
    if (!m_report || m_report->PageCount() == 0)
        return;
    if (!PrinterInstalled()) {
        m_services.ShowMessage(Lang(u"没有安装打印机，无法打印报告。"));
        return;
    }
    const int pageCount = m_report->PageCount();
    const int currentPage = std::max(0, frxPreview->CurrentPage());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(m_report->paperSize, QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setDocName(m_report->title);
    printer.setFromTo(1, pageCount);
    if (!ExecPrintDialog(printer, pageCount, currentPage))
        return;

    int first = 0;
    int last = pageCount - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::clamp(printer.fromPage() - 1, 0, pageCount - 1);
        last = std::clamp(printer.toPage() - 1, first, pageCount - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = currentPage;
    }

    bool printed = false;
    {
        const Busy busy(*this, Lang(u"正在打印…"));
        QPainter painter;
        if (painter.begin(&printer)) {
            const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
            for (int page = first; page <= last; ++page) {
                if (page > first)
                    printer.newPage();
                m_report->PaintPage(painter, page, QRectF(QPointF(0, 0), paper.size()));
            }
            printed = painter.end();
        }
    }
    if (!printed)
        m_services.ShowMessage(Lang(u"无法打印报告。"));
}

void ReportPreviewWindow::SetBusy(const QString& status)
{
    StatusText->setText(status);
    // The step runs without returning to the event loop: paint the text now or it would never be seen.
    if (StatusText->isVisible())
        StatusText->repaint();
    Q_EMIT busyChanged(status);
}

void ReportPreviewWindow::FormMouseWheel(Qt::KeyboardModifiers modifiers, int delta)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
        if (delta < 0)
            SpeedButton5Click();
        else
            SpeedButton4Click();
        return;
    }
    QScrollBar* bar = frxPreview->verticalScrollBar();
    bar->setValue(bar->value() - delta);
}

bool ReportPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Some platforms turn Alt+wheel into a sideways turn.
        const QPoint angle = wheel->angleDelta();
        FormMouseWheel(wheel->modifiers(), angle.y() != 0 ? angle.y() : angle.x());
        // Taken here, so a notch moves the pages exactly once and the slider does not move by itself.
        return true;
    }
    if (watched == Panel1 && event->type() == QEvent::Resize)
        PlaceToolbar();
    return QWidget::eventFilter(watched, event);
}

void ReportPreviewWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (frmReportPreShow == this)
        frmReportPreShow = nullptr;
    deleteLater();
}

void ShowResultReport(const ExperimentEditor& editor, UiServices& services, const ReportHost& host)
{
    if (!frmReportPreShow)
        new ReportPreviewWindow(services);
    ReportPreviewWindow& window = *frmReportPreShow;
    window.SaveData = host.saveData;
    window.ApplyLanguage();

    ResultReport report;
    FillResultReport(report, editor.Record(), editor.Histogram());
    auto rendered =
        std::make_shared<const RenderedReport>(RenderResultReport(report, std::make_shared<ChartHistogramPainter>()));
    window.ShowReport(std::move(rendered), ExportFileName(report.testDate, report.title));

    const QString caption = Lang(u"实验报告");
    if (host.showInWorkspace)
        host.showInWorkspace(&window, caption);
    else
        window.show();
}
