/*
 * Loads the chart-drawing module on first use and passes control-trend charts, painting and file
 * export through its function table. Module() searches the candidate paths once per process,
 * keeping the first library whose entry point resolves and whose version matches, or the joined
 * reasons for failing. TrendCharts exposes that table or the load error; chart creation and
 * painting hand the trend over with texts translated here. Both exports check the module first,
 * then paint into a PDF device or a white image and write the file in one step.
 */
#include "qc/ControlTrendChart.h"

#include "base/FileWriting.h"
#include "lang/Language.h"
#include "pdf/PdfPaintDevice.h"
#include "qc/TrendChartModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QSaveFile>

#include <mutex>

namespace {

// Resolution of the PDF's pixel space; the chart is laid out in 96-dpi units and scaled by 200/96
// when drawn.
constexpr int kPdfDpi = 200;

// Built on each call, so the chart texts follow the language in force at that moment.
TrendChartTexts Texts(const ControlTrend& trend)
{
    return {Translate(QStringLiteral("均值")), Translate(QStringLiteral("检测日期")),
            Translate(QStringLiteral("违反规则")), Translate(QStringLiteral("无效实验")),
            ControlSeriesName(trend.series)};
}

// The installed module (beside the program's library folder) first, then the one of the build tree.
QStringList ModuleCandidates()
{
    const QString fileName = QStringLiteral(CORVANE_TREND_CHART_MODULE_NAME);
    QStringList candidates;
    // applicationDirPath needs an application object, so without one only the build-tree path is
    // tried.
    if (QCoreApplication::instance()) {
        candidates << QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("../" CORVANE_TREND_CHART_MODULE_INSTALL_DIR "/") + fileName);
    }
    candidates << QStringLiteral(CORVANE_TREND_CHART_MODULE_BUILD_PATH);
    return candidates;
}

// Result of the single load attempt: either library and functions are set, or error says why not.
struct LoadedModule
{
    QLibrary* library = nullptr;
    const TrendChartFunctions* functions = nullptr;
    QString error;
};

const LoadedModule& Module()
{
    static LoadedModule module;
    static std::once_flag once;
    // call_once runs the search once even with concurrent callers, and a failure is remembered:
    // later calls do not retry.
    std::call_once(once, [] {
        QStringList reasons;
        for (const QString& path : ModuleCandidates()) {
            // Absent files add no reason, so when none exists the error falls back to "missing".
            if (!QFile::exists(path))
                continue;
            // Never unloaded: charts and widgets made by it live until the program ends.
            auto* library = new QLibrary(path);
            using Entry = const TrendChartFunctions* (*)();
            const auto entry = reinterpret_cast<Entry>(library->resolve(CORVANE_TREND_CHART_ENTRY));
            if (!entry) {
                reasons << library->errorString();
                delete library;
                continue;
            }
            const TrendChartFunctions* functions = entry();
            // A module of another version is unloaded and the next candidate tried, so a stale
            // installed copy can fall back to the build-tree one.
            if (functions->version != kTrendChartModuleVersion) {
                reasons << QStringLiteral("%1 is of another version").arg(path);
                library->unload();
                delete library;
                continue;
            }
            module.library = library;
            module.functions = functions;
            // The first usable candidate wins; later paths are not examined.
            return;
        }
        module.error = reasons.isEmpty()
                           ? QStringLiteral("the chart module %1 is missing").arg(CORVANE_TREND_CHART_MODULE_NAME)
                           : reasons.join(QStringLiteral("; "));
    });
    return module;
}

} // namespace

const TrendChartFunctions* TrendCharts(QString* error)
{
    const LoadedModule& module = Module();
    // error is written only on failure and left as it was on success.
    if (!module.functions && error)
        *error = module.error;
    return module.functions;
}

QChart* CreateControlTrendChart(const ControlTrend& trend, const QString& title)
{
    const TrendChartFunctions* charts = TrendCharts();
    // Null when the module could not be loaded.
    return charts ? charts->createChart(trend, title, Texts(trend)) : nullptr;
}

void PaintControlTrend(QPainter& painter, const QRectF& target, const QSizeF& size, const ControlTrend& trend,
                       const QString& title)
{
    if (const TrendChartFunctions* charts = TrendCharts())
        charts->paint(painter, target, size, trend, title, Texts(trend));
}

bool ExportControlTrendPdf(const ControlTrend& trend, const QString& title, const QString& path, QString* error)
{
    if (!TrendCharts(error))
        return false;
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                             QPageLayout::Millimeter);
    // The device gets the page in points and its pixel size at 200 dpi.
    PdfPaintDevice document(layout.fullRectPoints().size(), layout.fullRectPixels(kPdfDpi).size(), kPdfDpi);
    document.SetTitle(title);
    document.SetCreator(QCoreApplication::applicationName());
    QPainter painter;
    if (!painter.begin(&document)) {
        if (error)
            *error = QStringLiteral("cannot start the PDF document");
        return false;
    }
    // For A4 landscape with 10 mm margins the area is 277 mm wide: 10.9 in, about 2181 pixels at
    // 200 dpi, laid out as about 1047 units.
    const QRectF area = layout.paintRectPixels(kPdfDpi);
    // Laid out at the page's size in 1/96-inch units, so fonts keep their screen proportions.
    PaintControlTrend(painter, area, area.size() * 96.0 / kPdfDpi, trend, title);
    // Painting is ended before the document is finished and its bytes written.
    painter.end();
    // Built in memory and written in one step: a failed export leaves no half-written file under the chosen name.
    return WriteWholeFile(path, document.Finish(), error);
}

bool ExportControlTrendPng(const ControlTrend& trend, const QString& title, const QString& path, QString* error,
                           const QSize& size)
{
    if (!TrendCharts(error))
        return false;
    // Filled white so whatever the chart leaves unpainted is white rather than uninitialized image
    // memory.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Scoped so the painter ends before the image is saved.
        QPainter painter(&image);
        PaintControlTrend(painter, QRectF(QPointF(0, 0), QSizeF(size)), QSizeF(size), trend, title);
    }
    // QSaveFile writes to a temporary file and only commit replaces the target, so a failure
    // leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
