#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QSlider;
class QToolButton;
class RenderedReport;
class ReportPageView;
class ReportThumbnails;
class ExperimentRecord;
class UiServices;
struct CalculationResult;
struct ReportSignOff;

// What the report window needs from the main window, which it cannot reach itself.
struct ReportHost
{
    // Embeds the window in the workspace under the caption (its Chinese text, which the tab shows in the current
    // language), or brings its tab to the front.
    std::function<void(QWidget* window, const QString& caption)> showInWorkspace;
    // The main window's Save Data command.
    std::function<void()> saveData;
    // Shows a short confirmation in the main window's status bar.
    std::function<void(const QString& text)> showStatus;
    // Where the experiment stands in the records, for the page footer; without it the report says "Not released".
    std::function<ReportSignOff()> signOff;
    // The "审核签发" command of the experiment on show; without it the toolbar has no such button.
    std::function<void()> reviewAndSign;
};

// The report preview: a toolbar (print, export JPEG and PDF, save the experiment, zoom) over the rendered pages with
// a thumbnail pane. It keeps its own copy of the rendered pages, so printing and exporting work after the editor
// that produced them is gone, and a language switch re-labels the toolbar but never the report. At most one exists,
// reached through the pointer the main window keeps; closing it frees it.
class ReportPreviewWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ReportPreviewWindow)

public:
    static constexpr int kMaxPosition = 10;
    static constexpr int kStartPosition = 2;

    explicit ReportPreviewWindow(UiServices& services, QWidget* parent = nullptr);
    ~ReportPreviewWindow() override;

    // The keys of Print and Export PDF (the main window binds them; the buttons' tooltips name them).
    static QKeySequence PrintKeys();
    static QKeySequence ExportPdfKeys();

    // The zoom factor of a track bar position: position / 2 + 0.25.
    static double ZoomOfPosition(int position);

    // Shows newly rendered pages from the first page at the zoom the track bar holds. exportName is the proposed
    // export file name without extension. Clears the mark of a previous calculation.
    void ShowReport(std::shared_ptr<const RenderedReport> report, const QString& exportName);
    // Why the pages shown are no longer the open experiment's latest report.
    enum class PreviousReason {
        CalculationStopped, // a later calculation stopped before its report
        OtherExperiment,    // another experiment was opened or started since
        ExperimentChanged,  // the experiment changed after the calculation
    };
    // The pages shown belong to an earlier calculation: a notice above them says why, and printing and exporting are
    // off until the next report arrives.
    void MarkAsPrevious(PreviousReason reason = PreviousReason::CalculationStopped);
    bool IsPrevious() const { return m_previous; }
    // The control rules the plate on show breaks against the recorded plates of its kit lot ("P 1-3s; P-N R-4s"),
    // shown in red in the status line; empty clears it. A new report clears it too.
    void ShowControlWarning(const QString& rules);
    const QString& ControlWarning() const { return m_controlWarning; }
    const std::shared_ptr<const RenderedReport>& Report() const;
    const QString& ExportName() const { return m_exportName; }
    double Zoom() const;

    void Print();
    void ExportJpeg();
    void ExportPdf();
    void ZoomIn();
    void ZoomOut();
    void SaveExperiment();
    void ReviewAndSign();
    void ApplyZoomSlider();

    // Set by ShowResultReport; the Save Data button runs it.
    std::function<void()> saveData;
    // The command the "审核签发" button runs; the button shows only while there is one. Set by ShowResultReport.
    void SetReviewAndSign(std::function<void()> command);
    // Set by ShowResultReport; tells the main window's status bar that an export was written.
    std::function<void(const QString& text)> showStatus;
    // Whether a printer is installed; tests replace it.
    std::function<bool()> printerInstalled;
    // Shows the print dialog for the printer; false when cancelled. Tests replace it so nothing blocks.
    std::function<bool(QPrinter& printer, int pageCount, int currentPage)> execPrintDialog;

    QWidget* toolbar = nullptr;
    QToolButton* printButton = nullptr;
    QToolButton* exportJpegButton = nullptr;
    QToolButton* exportPdfButton = nullptr;
    QToolButton* saveButton = nullptr;
    QToolButton* signButton = nullptr;
    QToolButton* zoomOutButton = nullptr;
    QSlider* zoomSlider = nullptr;
    QToolButton* zoomInButton = nullptr;
    QLabel* statusText = nullptr;
    QLabel* previousNotice = nullptr;
    ReportPageView* pageView = nullptr;
    ReportThumbnails* thumbnails = nullptr;

Q_SIGNALS:
    // A long step started (the status text it shows) or ended (empty).
    void busyChanged(const QString& status);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Busy;

    // The toolbar, the window caption and the notices in the current language; never the report.
    void RetranslateUi();
    void BuildToolbar();
    void PlaceToolbar();
    void WheelZoom(Qt::KeyboardModifiers modifiers, int delta);
    void Export(const QString& extension, const QString& filter,
                const std::function<bool(const RenderedReport&, const QString&, QString*)>& write);
    void PrintPages();
    void SetBusy(const QString& status);
    void ShowPreviousState();
    void SetStatusText(const QString& text, bool warning = false);

    UiServices& m_services;
    std::shared_ptr<const RenderedReport> m_report;
    QString m_exportName;
    bool m_previous = false;
    PreviousReason m_previousReason = PreviousReason::CalculationStopped;
    QString m_controlWarning;
    std::function<void()> m_reviewAndSign;
};

// Shows the latest results as a report: creates the report window or reuses it, fills and renders the report from
// the record and the results shown, keeps the window's zoom and shows it in the "Experiment Report" tab
// through the host.
void ShowResultReport(QPointer<ReportPreviewWindow>& slot, const ExperimentRecord& record,
                      const CalculationResult& result, UiServices& services, const ReportHost& host);
