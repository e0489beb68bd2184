/*
 * Hosts a report preview made of a toolbar, a notice for an outdated report, thumbnails and a page
 * view that follow each other through the pageChosen and currentPageChanged signals. ShowReport
 * hands one shared rendered report to both views. Toolbar commands run through RunCommand and end
 * in PrintPages or Export, which both refuse while the report is marked as previous. Zoom is a
 * slider position mapped by ZoomOfPosition and moved by buttons or the wheel, which an event
 * filter on every child turns into zooming or scrolling. ShowResultReport builds the report from
 * an experiment and reuses one window through a guarded pointer.
 */
#include "report/ReportPreviewWindow.h"

#include "base/CommandRunner.h"
#include "base/UiServices.h"
#include "lang/Language.h"
#include "report/HistogramDrawing.h"
#include "report/PreviewIcons.h"
#include "report/RenderedReport.h"
#include "report/ReportExport.h"
#include "report/ReportPageView.h"
#include "report/ReportPreviewLanguage.h"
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

namespace {

// The starting window size; kDesignWidth also anchors the toolbar design below.
constexpr int kDesignWidth = 835;
constexpr int kDesignHeight = 565;
// Controls get 4 pixels less than this height: 2 above and 2 below.
constexpr int kToolbarHeight = 28;

struct ToolDesign
{
    int x;
    int width;
};

// Where the toolbar's controls stand in a toolbar kDesignWidth wide (left edge and width in pixels); zoom out,
// slider and zoom in keep their distance to the right edge.
constexpr ToolDesign kPrint{13, 65};
constexpr ToolDesign kJpg{84, 74};
constexpr ToolDesign kPdf{164, 74};
constexpr ToolDesign kSave{244, 74};
constexpr ToolDesign kSign{324, 90};
constexpr ToolDesign kZoomOut{524, 65};
constexpr ToolDesign kSlider{595, 150};
constexpr ToolDesign kZoomIn{751, 65};

// Toolbar buttons show the icon and text side by side and stay flat until hovered. They take no
// focus, so a click leaves keyboard focus where it was.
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
    // True when the system lists at least one printer.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

} // namespace

// Busy cursor and status text for the length of one long step.
class ReportPreviewWindow::Busy
{
public:
    // The cursor and status are set on construction and restored on destruction, so an early
    // return inside the scope still clears them. Copying is disabled, so the override cursor is
    // restored exactly once.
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
    setObjectName(QStringLiteral("ReportPreviewWindow"));
    // The printer check and the print dialog are replaceable function members. By default they ask
    // the system and show a modal dialog limited to pages 1..pageCount; the third argument is not
    // used here.
    printerInstalled = AnyPrinterInstalled;
    execPrintDialog = [this](QPrinter& printer, int pageCount, int) {
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, pageCount);
        dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                          QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    };
    resize(kDesignWidth, kDesignHeight);

    // The toolbar must exist before the layout adds it and before RetranslateUi labels its
    // buttons.
    BuildToolbar();
    previousNotice = new QLabel(this);
    previousNotice->setObjectName(QStringLiteral("previousNotice"));
    previousNotice->setWordWrap(true);
    previousNotice->setMargin(6);
    previousNotice->setAutoFillBackground(true);
    // The notice gets its own window and text colours; autoFillBackground makes the window colour
    // visible behind the label.
    QPalette warning = previousNotice->palette();
    warning.setColor(QPalette::Window, QColor(255, 236, 179));
    warning.setColor(QPalette::WindowText, QColor(102, 60, 0));
    previousNotice->setPalette(warning);
    // ShowPreviousState shows the notice only while the report is marked as previous.
    previousNotice->hide();
    pageView = new ReportPageView(this);
    pageView->setObjectName(QStringLiteral("pageView"));
    thumbnails = new ReportThumbnails(this);
    thumbnails->setObjectName(QStringLiteral("thumbnails"));
    // Choosing a thumbnail scrolls the view to that page, and scrolling the view tells the
    // thumbnails the current page, so each follows the other through signals alone.
    connect(thumbnails, &ReportThumbnails::pageChosen, pageView, &ReportPageView::ShowPage);
    connect(pageView, &ReportPageView::currentPageChanged, thumbnails, &ReportThumbnails::SetCurrentPage);

    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(thumbnails);
    // Stretch 1 gives the page view all the width the thumbnails leave.
    pages->addWidget(pageView, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(previousNotice);
    layout->addLayout(pages, 1);

    // The wheel means the same over every part of the window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Applies the slider's start position to the page view before any report arrives.
    ApplyZoomSlider();
    // Labels every control and, through PlaceToolbar, sizes the controls to their captions.
    RetranslateUi();
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

void ReportPreviewWindow::BuildToolbar()
{
    toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setFixedHeight(kToolbarHeight);

    printButton = MakeButton(toolbar, "printButton", PreviewIcon::Print);
    exportJpegButton = MakeButton(toolbar, "exportJpegButton", PreviewIcon::Jpg);
    exportPdfButton = MakeButton(toolbar, "exportPdfButton", PreviewIcon::Pdf);
    saveButton = MakeButton(toolbar, "saveButton", PreviewIcon::Save);
    signButton = new QToolButton(toolbar);
    signButton->setObjectName(QStringLiteral("signButton"));
    signButton->setAutoRaise(true);
    signButton->setFocusPolicy(Qt::NoFocus);
    // The sign button has no icon and stays hidden until SetReviewAndSign gives it a command.
    signButton->hide();
    zoomOutButton = MakeButton(toolbar, "zoomOutButton", PreviewIcon::ZoomOut);
    zoomInButton = MakeButton(toolbar, "zoomInButton", PreviewIcon::ZoomIn);
    zoomSlider = new QSlider(Qt::Horizontal, toolbar);
    zoomSlider->setObjectName(QStringLiteral("zoomSlider"));
    // Each position is a zoom step of 0.5 (see ZoomOfPosition); a page step of 1 makes a click in
    // the groove move a single step.
    zoomSlider->setRange(0, kMaxPosition);
    zoomSlider->setSingleStep(1);
    zoomSlider->setPageStep(1);
    zoomSlider->setTickPosition(QSlider::TicksBelow);
    zoomSlider->setTickInterval(1);
    zoomSlider->setValue(kStartPosition);
    statusText = new QLabel(toolbar);
    statusText->setObjectName(QStringLiteral("statusText"));

    connect(printButton, &QToolButton::clicked, this, &ReportPreviewWindow::Print);
    connect(exportJpegButton, &QToolButton::clicked, this, &ReportPreviewWindow::ExportJpeg);
    connect(exportPdfButton, &QToolButton::clicked, this, &ReportPreviewWindow::ExportPdf);
    connect(saveButton, &QToolButton::clicked, this, &ReportPreviewWindow::SaveExperiment);
    connect(signButton, &QToolButton::clicked, this, &ReportPreviewWindow::ReviewAndSign);
    connect(zoomOutButton, &QToolButton::clicked, this, &ReportPreviewWindow::ZoomOut);
    connect(zoomInButton, &QToolButton::clicked, this, &ReportPreviewWindow::ZoomIn);
    // The slider is the one place zoom is applied: the buttons and the wheel move it, and this
    // connection passes the result to the page view.
    connect(zoomSlider, &QSlider::valueChanged, this, &ReportPreviewWindow::ApplyZoomSlider);
    PlaceToolbar();
}

void ReportPreviewWindow::PlaceToolbar()
{
    // Before the toolbar is first laid out its width can be 0, so the design width stands in; the
    // event filter calls this again on each toolbar resize.
    const int width = toolbar->width() > 0 ? toolbar->width() : kDesignWidth;
    const int top = 2;
    const int height = kToolbarHeight - 4;
    // The places and widths above, widened (and the neighbours moved along, keeping the gaps between them) where a
    // caption of the current language and font needs more room than its width there.
    const auto fitted = [](QWidget* control, const ToolDesign& design) {
        return std::max(design.width, control->sizeHint().width());
    };
    const std::pair<QWidget*, ToolDesign> left[] = {{printButton, kPrint},
                                                    {exportJpegButton, kJpg},
                                                    {exportPdfButton, kPdf},
                                                    {saveButton, kSave},
                                                    {signButton, kSign}};
    int x = 0;
    int designRight = 0;
    for (const auto& [control, design] : left) {
        if (control->isHidden())
            continue;
        // Each control keeps its design gap to the previous visible one: it stays at its design x
        // unless a widened neighbour pushed past its design right edge. For example, print fitted
        // to 80 pixels ends at 93, 15 past its design end of 78, so the JPG button moves from 84
        // to 99. Hidden controls are skipped.
        x = std::max(design.x, x + design.x - designRight);
        const int w = fitted(control, design);
        control->setGeometry(x, top, w, height);
        x += w;
        designRight = design.x + design.width;
    }
    // The status text starts 12 pixels after the last visible left-hand control.
    const int statusLeft = x + 12;

    const std::pair<QWidget*, ToolDesign> right[] = {
        {zoomInButton, kZoomIn}, {zoomSlider, kSlider}, {zoomOutButton, kZoomOut}};
    int rightEdge = width;
    int designLeft = kDesignWidth;
    for (const auto& [control, design] : right) {
        const int designEnd = design.x + design.width;
        // The slider keeps its design width; only the buttons grow to fit their captions.
        const int w = control == zoomSlider ? design.width : fitted(control, design);
        // Controls are placed right to left. Each ends at its design distance from the right edge,
        // or further left when the control to its right grew into that place. For example, in an
        // 835-wide toolbar, zoom in ends at 816; fitted to 80 pixels it starts at 736, so the
        // slider ends 6 pixels before it, at 730 instead of 745.
        const int end = std::min(width - (kDesignWidth - designEnd), rightEdge - (designLeft - designEnd));
        control->setGeometry(end - w, top, w, height);
        rightEdge = end - w;
        designLeft = design.x;
    }
    // The status text fills the space between the two groups, 6 pixels short of the right-hand
    // group and never negative in width.
    statusText->setGeometry(statusLeft, top, std::max(0, rightEdge - statusLeft - 6), height);
}

QKeySequence ReportPreviewWindow::PrintKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_P);
}

QKeySequence ReportPreviewWindow::ExportPdfKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_E);
}

double ReportPreviewWindow::ZoomOfPosition(int position)
{
    // Zoom rises in steps of 0.5 from 0.25: position 0 gives 0.25, position 3 gives 1.75.
    return position / 2.0 + 0.25;
}

const std::shared_ptr<const RenderedReport>& ReportPreviewWindow::Report() const
{
    return m_report;
}

double ReportPreviewWindow::Zoom() const
{
    return pageView->Zoom();
}

void ReportPreviewWindow::ShowReport(std::shared_ptr<const RenderedReport> report, const QString& exportName)
{
    m_report = std::move(report);
    m_exportName = exportName;
    pageView->SetReport(m_report);
    thumbnails->SetReport(m_report);
    ApplyZoomSlider();
    // A new report is never marked as previous, so the flag is cleared and the notice hidden; a
    // control warning from the last report is dropped as well.
    m_previous = false;
    ShowPreviousState();
    ShowControlWarning(QString());
}

void ReportPreviewWindow::ShowControlWarning(const QString& rules)
{
    m_controlWarning = rules;
    // An empty rules text clears the status line and its warning style; otherwise the text gets
    // the translated quality-control warning prefix and is shown in bold red.
    SetStatusText(rules.isEmpty() ? QString() : Translate(u"质控警告：") + rules, !rules.isEmpty());
}

void ReportPreviewWindow::SetStatusText(const QString& text, bool warning)
{
    statusText->setText(text);
    statusText->setStyleSheet(warning ? QStringLiteral("color: rgb(192, 0, 0); font-weight: bold;") : QString());
}

void ReportPreviewWindow::MarkAsPrevious(PreviousReason reason)
{
    // Another experiment is the strongest reason: a calculation of it that stops leaves the old pages just as foreign.
    // A calculation that stopped says more than the change that came before it.
    const auto rank = [](PreviousReason r) {
        // The ranks are: another experiment 2, a stopped calculation 1, any other reason 0. A
        // reason replaces the stored one only when nothing was marked yet or it ranks at least as
        // high. So a change followed by a stop shows the stop, while a stop followed by a change
        // keeps the stop.
        return r == PreviousReason::OtherExperiment ? 2 : r == PreviousReason::CalculationStopped ? 1 : 0;
    };
    if (!m_previous || rank(reason) >= rank(m_previousReason))
        m_previousReason = reason;
    m_previous = true;
    ShowPreviousState();
}

void ReportPreviewWindow::ShowPreviousState()
{
    QString notice;
    // The last branch covers OtherExperiment and any reason not named above.
    if (m_previous && m_previousReason == PreviousReason::CalculationStopped)
        notice = Translate(u"此报告是上一次计算的结果：最近一次计算已中止，没有新的报告。"
                           u"重新计算成功之前不能打印或导出。");
    else if (m_previous && m_previousReason == PreviousReason::ExperimentChanged)
        notice = Translate(u"此报告计算之后实验已有改动，报告不再是当前实验的结果。重新计算之前不能打印或导出。");
    else if (m_previous)
        notice = Translate(u"此报告属于之前打开的实验，不是当前实验的报告。计算当前实验之前不能打印或导出。");
    previousNotice->setText(notice);
    previousNotice->setVisible(m_previous);
    // Print and both exports are disabled while the report is previous; Save is not affected.
    for (QToolButton* button : {printButton, exportJpegButton, exportPdfButton})
        button->setEnabled(!m_previous);
}

void ReportPreviewWindow::changeEvent(QEvent* event)
{
    // Labels are retranslated before the event is passed on to the base class.
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
    QWidget::changeEvent(event);
}

void ReportPreviewWindow::RetranslateUi()
{
    // The current caption and slider hint are passed in because ApplyReportPreviewLanguage
    // replaces them in place.
    QString caption = windowTitle();
    QString sliderHint = zoomSlider->statusTip();
    ApplyReportPreviewLanguage(caption, printButton, exportJpegButton, exportPdfButton, zoomInButton, zoomOutButton,
                               saveButton, sliderHint);
    setWindowTitle(caption);
    // The window's hint is its caption, in the language of the moment.
    for (QWidget* part : {static_cast<QWidget*>(this), toolbar, static_cast<QWidget*>(pageView)})
        part->setStatusTip(caption);
    // The main window gives both commands their keys, which work from every tab.
    const std::pair<QToolButton*, QKeySequence> keys[] = {{printButton, PrintKeys()},
                                                          {exportPdfButton, ExportPdfKeys()}};
    // The key text is appended to the tooltip that Label has just set, so each retranslation
    // starts from a fresh hint, for example "Print Experiment Report (Ctrl+P)".
    for (const auto& [button, sequence] : keys)
        button->setToolTip(button->toolTip() +
                           QStringLiteral(" (%1)").arg(sequence.toString(QKeySequence::NativeText)));
    // Unlike the fixed toolbar texts, the sign button's caption comes from the dictionary through
    // Translate.
    signButton->setText(Translate(u"审核签发"));
    zoomSlider->setStatusTip(sliderHint);
    zoomSlider->setToolTip(sliderHint);
    // The notice and the warning prefix are re-read in the new language. The toolbar is placed
    // last because the captions changed width.
    ShowPreviousState();
    if (!m_controlWarning.isEmpty())
        ShowControlWarning(m_controlWarning);
    PlaceToolbar();
}

void ReportPreviewWindow::Print()
{
    // The command runs through RunCommand with the shared services; PrintPages does the work.
    RunCommand(m_services, [this] { PrintPages(); });
}

void ReportPreviewWindow::ExportJpeg()
{
    RunCommand(m_services, [this] {
        Export(QStringLiteral("jpg"), QStringLiteral("JPEG (*.jpg)"),
               [](const RenderedReport& report, const QString& path, QString* error) {
                   // The scope operator calls the free export function rather than this member of
                   // the same name.
                   return ::ExportJpeg(report, path, error);
               });
    });
}

void ReportPreviewWindow::ExportPdf()
{
    RunCommand(m_services, [this] {
        Export(QStringLiteral("pdf"), QStringLiteral("PDF (*.pdf)"),
               [](const RenderedReport& report, const QString& path, QString* error) {
                   return ::ExportPdf(report, path, error);
               });
    });
}

void ReportPreviewWindow::ZoomIn()
{
    // The slider's valueChanged signal then applies the zoom; at the end of the range nothing
    // happens.
    if (zoomSlider->value() < kMaxPosition)
        zoomSlider->setValue(zoomSlider->value() + 1);
}

void ReportPreviewWindow::ZoomOut()
{
    if (zoomSlider->value() > 0)
        zoomSlider->setValue(zoomSlider->value() - 1);
}

void ReportPreviewWindow::SaveExperiment()
{
    // Both host commands may be unset, and the button then does nothing.
    if (saveData)
        RunCommand(m_services, saveData);
}

void ReportPreviewWindow::ReviewAndSign()
{
    if (m_reviewAndSign)
        RunCommand(m_services, m_reviewAndSign);
}

void ReportPreviewWindow::SetReviewAndSign(std::function<void()> command)
{
    m_reviewAndSign = std::move(command);
    // The sign button appears only when it has a command, and the toolbar is laid out again so the
    // status text moves over.
    signButton->setVisible(bool(m_reviewAndSign));
    PlaceToolbar();
}

void ReportPreviewWindow::ApplyZoomSlider()
{
    pageView->SetZoom(ZoomOfPosition(zoomSlider->value()));
}

void ReportPreviewWindow::Export(const QString& extension, const QString& filter,
                                 const std::function<bool(const RenderedReport&, const QString&, QString*)>& write)
{
    // Nothing is exported without a report or while it is previous, matching the disabled buttons.
    if (!m_report || m_previous)
        return;
    FileDialogRequest request;
    request.filter = filter;
    request.defaultExt = extension;
    request.fileName = m_exportName + QLatin1Char('.') + extension;
    QString path = m_services.SaveFileName(request);
    // An empty path is treated as a cancelled dialog.
    if (path.isEmpty())
        return;
    // The suffix is compared without regard to case: "report" becomes "report.pdf", "report.PDF"
    // stays as it is, and "report.txt" becomes "report.txt.pdf".
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + extension;

    QString error;
    bool written = false;
    {
        // The Busy scope ends right after the write, so any message box below appears with a
        // normal cursor.
        const Busy busy(*this, Translate(u"正在导出“%1”…").arg(QFileInfo(path).fileName()));
        written = write(*m_report, path, &error);
    }
    // The writers replace the target only once the whole file is written, so a failure leaves nothing behind.
    if (!written) {
        // The writer's error text goes on the second line of the message.
        m_services.ShowMessage(Translate(u"无法导出文件“%1”。\n%2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    const QString done = Translate(u"报告已导出到“%1”").arg(QDir::toNativeSeparators(path));
    SetStatusText(done);
    // The done text also goes to the host's status line when the host supplied one.
    if (showStatus)
        showStatus(done);
}

void ReportPreviewWindow::PrintPages()
{
    // Nothing is printed without pages or while the report is previous.
    if (!m_report || m_report->PageCount() == 0 || m_previous)
        return;
    if (!printerInstalled()) {
        m_services.ShowMessage(Translate(u"没有安装打印机，无法打印报告。"));
        return;
    }
    const int pageCount = m_report->PageCount();
    // CurrentPage is -1 only without pages, a case already excluded above; max keeps the index at
    // 0 or more regardless.
    const int currentPage = std::max(0, pageView->CurrentPage());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(m_report->paperSize, QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full-page mode puts the origin at the paper's corner, matching the zero-margin PDF export.
    printer.setFullPage(true);
    printer.setDocName(m_report->title);
    // The dialog counts pages from 1; the report counts them from 0.
    printer.setFromTo(1, pageCount);
    if (!execPrintDialog(printer, pageCount, currentPage))
        return;

    int first = 0;
    int last = pageCount - 1;
    if (printer.printRange() == QPrinter::PageRange) {
        // A typed range is converted to 0-based indices and clamped, and last is never below
        // first. With 3 pages, a range of 2–9 prints pages 1 to 2.
        first = std::clamp(printer.fromPage() - 1, 0, pageCount - 1);
        last = std::clamp(printer.toPage() - 1, first, pageCount - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // "Current page" prints the page under the view's centre line when the dialog opened.
        first = last = currentPage;
    }

    bool printed = false;
    {
        const Busy busy(*this, Translate(u"正在打印…"));
        QPainter painter;
        if (painter.begin(&printer)) {
            // The whole sheet in printer pixels at the printer's own resolution; PaintPage scales
            // the page into it, just as it does for the screen and the PDF.
            const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
            for (int page = first; page <= last; ++page) {
                if (page > first)
                    printer.newPage();
                m_report->PaintPage(painter, page, QRectF(QPointF(0, 0), paper.size()));
            }
            // Printing counts as done only if begin succeeded and end reports success.
            printed = painter.end();
        }
    }
    if (!printed)
        m_services.ShowMessage(Translate(u"无法打印报告。"));
}

void ReportPreviewWindow::SetBusy(const QString& status)
{
    // A finished step gives the status line back to the control warning, if there is one.
    if (status.isEmpty() && !m_controlWarning.isEmpty())
        SetStatusText(Translate(u"质控警告：") + m_controlWarning, true);
    else
        SetStatusText(status);
    // The step runs without returning to the event loop: paint the text now or it would never be seen.
    if (statusText->isVisible())
        statusText->repaint();
    // Listeners get the raw status text, which is empty when the step ends.
    Q_EMIT busyChanged(status);
}

void ReportPreviewWindow::WheelZoom(Qt::KeyboardModifiers modifiers, int delta)
{
    // With Ctrl or Alt held, a notch moves the slider one step: a negative delta zooms out,
    // anything else zooms in. Otherwise the view scrolls by the delta itself, with a positive
    // delta scrolling up.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
        if (delta < 0)
            ZoomOut();
        else
            ZoomIn();
        return;
    }
    QScrollBar* bar = pageView->verticalScrollBar();
    bar->setValue(bar->value() - delta);
}

bool ReportPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Some platforms turn Alt+wheel into a sideways turn.
        const QPoint angle = wheel->angleDelta();
        WheelZoom(wheel->modifiers(), angle.y() != 0 ? angle.y() : angle.x());
        // Taken here, so a notch moves the pages exactly once and the slider does not move by itself.
        return true;
    }
    // The toolbar is one of the filtered children, so its resizes arrive here and place the
    // controls again.
    if (watched == toolbar && event->type() == QEvent::Resize)
        PlaceToolbar();
    return QWidget::eventFilter(watched, event);
}

void ReportPreviewWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    // deleteLater destroys the window after the event, which nulls ShowResultReport's QPointer
    // slot, so the next call builds a fresh window.
    deleteLater();
}

void ShowResultReport(QPointer<ReportPreviewWindow>& slot, const ExperimentRecord& record,
                      const CalculationResult& result, UiServices& services, const ReportHost& host)
{
    if (!slot)
        slot = new ReportPreviewWindow(services);
    ReportPreviewWindow& window = *slot;
    // The host callbacks are replaced on every call, so a reused window acts for the latest host.
    window.saveData = host.saveData;
    window.showStatus = host.showStatus;
    window.SetReviewAndSign(host.reviewAndSign);

    ResultReport report;
    FillResultReport(report, record, result);
    // The sign-off callback is optional; without it the report keeps what FillResultReport gave
    // it.
    if (host.signOff)
        SetReportSignOff(report, host.signOff());
    // The rendered report is shared, so the page view and the thumbnails keep it alive as long as
    // they show it.
    auto rendered =
        std::make_shared<const RenderedReport>(RenderResultReport(report, std::make_shared<HistogramDrawing>()));
    window.ShowReport(std::move(rendered), ExportFileName(report.testDate, report.title));

    // The host may place the window in its workspace under a Chinese "experiment report" title;
    // otherwise the window is shown on its own.
    if (host.showInWorkspace)
        host.showInWorkspace(&window, QStringLiteral("实验报告"));
    else
        window.show();
}
