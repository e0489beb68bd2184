/*
 * Names and writes each experiment's batch outputs. UniqueOutputNames picks all base names up
 * front; WriteReportOutputs renders one record's report once and writes its PDF, JPEG and CSV
 * under such a name, each path first checked by OutputPath; RunInParallel spreads indexes over
 * threads through a shared atomic counter.
 */
#include "report/ReportBatch.h"

#include "report/HistogramDrawing.h"
#include "report/ReportCsv.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"

#include "base/AppFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Room an order ID may take in a name; the rest is the export name's.
constexpr int kOrderIdBytes = 120;
// The extensions the outputs get.
constexpr int kExtensionBytes = 4;

// The export name with a tail that tells it apart, within the file system's limit.
QString NameWithTail(const QString& exportName, const QString& tail)
{
    return ProposedFileName(exportName, tail, kExtensionBytes);
}

// The path of one output, refused when the name would lead out of the folder.
std::optional<QString> OutputPath(const QString& folder, const QString& fileName, QString* error)
{
    // A name with a separator or a dot segment fails one of the two checks: "../x" cleans to a
    // path outside the folder, and "./x" cleans to the file name "x", which differs from the one
    // asked for.
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(QDir(base).filePath(fileName));
    if (QFileInfo(path).absolutePath() == base && QFileInfo(path).fileName() == fileName)
        return path;
    if (error)
        *error = QStringLiteral("the name \"%1\" does not stay inside the folder %2").arg(fileName, folder);
    return std::nullopt;
}

} // namespace

QStringList UniqueOutputNames(const QVector<BatchName>& names, const std::function<bool(const QString&)>& onDisk)
{
    // Counting all names first lets every member of a shared name get the order-ID tail, the first
    // one included.
    QHash<QString, int> uses;
    for (const BatchName& name : names)
        ++uses[name.exportName];
    QStringList result;
    QSet<QString> given; // case-folded
    for (const BatchName& name : names) {
        QString tail;
        if (uses.value(name.exportName) > 1) {
            // The order ID cut on its own, so a long one cannot push the date and title out of the name.
            tail = QLatin1Char('-') + ProposedFileName(name.orderId, QString(), kMaxFileNameBytes - kOrderIdBytes);
        }
        const auto isFree = [&](const QString& candidate, bool numbered) {
            // Names already given block a candidate in any case; the disk is asked only about
            // numbered candidates, so the plain name is taken whatever exists on disk.
            return !given.contains(candidate.toCaseFolded()) && !(numbered && onDisk && onDisk(candidate));
        };
        QString base = NameWithTail(name.exportName, tail);
        // Example: two experiments named "A" with order ID 7 both get "A-7"; the second finds it
        // given, tries "A-7-2" with the disk check, and takes it if free.
        for (int number = 2; !isFree(base, number > 2); ++number)
            base = NameWithTail(name.exportName, tail + QStringLiteral("-%1").arg(number));
        given.insert(base.toCaseFolded());
        result << base;
    }
    return result;
}

bool WriteReportOutputs(const ExperimentRecord& record, const CalculationResult& result, const QString& baseName,
                        const BatchOutputs& outputs, QString* error)
{
    const auto path = [&](const QString& folder, const QString& extension) {
        return OutputPath(folder, baseName + extension, error);
    };
    if (!outputs.pdfDir.isEmpty() || !outputs.jpegDir.isEmpty()) {
        ResultReport report;
        FillResultReport(report, record, result);
        // Constructed once, on first use, and then shared by every call on every thread.
        static const auto drawing = std::make_shared<const HistogramDrawing>();
        const RenderedReport rendered = RenderResultReport(report, drawing);
        if (!outputs.pdfDir.isEmpty()) {
            const auto pdf = path(outputs.pdfDir, QStringLiteral(".pdf"));
            // The first failure ends the call, so later files of the same experiment are not
            // written.
            if (!pdf || !ExportPdf(rendered, *pdf, error))
                return false;
        }
        if (!outputs.jpegDir.isEmpty()) {
            const auto jpeg = path(outputs.jpegDir, QStringLiteral(".jpg"));
            if (!jpeg || !ExportJpeg(rendered, *jpeg, error))
                return false;
        }
    }
    if (outputs.csvDir.isEmpty())
        return true;
    const auto csv = path(outputs.csvDir, QStringLiteral(".csv"));
    return csv && ExportCsv(record, result, *csv, error);
}

void RunInParallel(int count, int threads, const std::function<void(int index)>& work)
{
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int index = next++; index < count; index = next++)
            work(index);
    };
    // The calling thread works too, so one helper fewer than threads is started: count 3 with 8
    // threads gives 2 helpers, and count 0 gives none.
    const int helpers = std::clamp(threads, 1, std::max(1, count)) - 1;
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(helpers));
    for (int i = 0; i < helpers; ++i)
        pool.emplace_back(worker);
    worker();
    // Joining before return keeps next and work alive while any helper reads them.
    for (std::thread& thread : pool)
        thread.join();
}
