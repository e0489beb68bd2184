#include "app/cli/CliCommands.h"
#include "app/cli/CliSupport.h"
#include "files/ExperimentFile.h"
#include "report/ReportBatch.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <mutex>

namespace {

// Loads the file's first experiment with every message collected, not shown; nullptr with `error` set when the
// file cannot be read or holds no experiment.
std::unique_ptr<ExperimentRecord> LoadQuietly(const QString& fileName, CliServices& services, QString& error)
{
    if (!QFileInfo(fileName).isFile()) {
        error = QStringLiteral("cannot read the file");
        return nullptr;
    }
    auto record = std::make_unique<ExperimentRecord>(services);
    record->ResetToNew();
    if (!LoadFromIni(*record, fileName, services)) {
        error = services.messages.isEmpty() ? QStringLiteral("no experiment in the file") : services.messages.last();
        return nullptr;
    }
    services.messages.clear();
    return record;
}

// Every report takes and frees the same few hundred kilobytes. By default the allocator hands freed memory back to
// the system after each report and takes it again, as fresh zeroed pages, for the next: a third of a batch's time.
void KeepFreedMemoryForNextReports()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
#endif
}

// A file's experiment as loaded, with the services it reports to.
struct LoadedExperiment
{
    std::unique_ptr<CliServices> services;
    std::unique_ptr<ExperimentRecord> record;
};

// About 33 kB each as loaded: a batch keeps at most some 70 MB of them.
constexpr int kExperimentsKeptInMemory = 2000;

// Progress and failures on stderr, one line each, from any thread.
class BatchLog
{
public:
    explicit BatchLog(int total) : m_total(total) {}

    void Done(const QString& file, const QString& output)
    {
        Line(QStringLiteral("[%1/%2] %3 -> %4").arg(++m_done).arg(m_total).arg(file, output));
    }

    void Failed(const QString& file, const QString& why)
    {
        ++m_failed;
        Line(QStringLiteral("[%1/%2] %3 skipped: %4").arg(++m_done).arg(m_total).arg(file, why));
    }

    int Failures() const { return m_failed; }

private:
    void Line(const QString& text)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        QTextStream(stderr) << text << "\n";
    }

    const int m_total;
    std::atomic<int> m_done{0};
    std::atomic<int> m_failed{0};
    std::mutex m_mutex;
};

} // namespace

int RunReportBatch(const QStringList& files, const BatchOutputs& outputs)
{
    for (const QString& dir : {outputs.pdfDir, outputs.csvDir, outputs.jpegDir}) {
        if (!dir.isEmpty() && !QDir().mkpath(dir)) {
            QTextStream(stderr) << "report: cannot create the folder " << dir << "\n";
            return CliBadUsage;
        }
    }
    KeepFreedMemoryForNextReports();
    const int threads = QThread::idealThreadCount();
    const int count = static_cast<int>(files.size());

    // First the names, so that experiments sharing an export name are told apart whatever order they finish in.
    QVector<BatchName> names(count);
    QStringList loadErrors(count);
    // Each file is read once: the experiments loaded for their names are kept for their reports, up to a number
    // whose memory stays small beside the program's; beyond it the rest are read again when their turn comes.
    std::vector<LoadedExperiment> loaded(count);
    RunInParallel(count, threads, [&](int i) {
        auto services = std::make_unique<CliServices>();
        auto record = LoadQuietly(files[i], *services, loadErrors[i]);
        if (!record)
            return;
        names[i] = {ExportFileName(record->TestDate().date(), ReportTitle(record->Text(ExperimentRecord::KitName))),
                    record->OrderId()};
        if (i < kExperimentsKeptInMemory)
            loaded[i] = {std::move(services), std::move(record)};
    });
    const QStringList outputNames = UniqueOutputNames(names, [&outputs](const QString& baseName) {
        const std::pair<QString, const char*> kinds[] = {
            {outputs.pdfDir, ".pdf"}, {outputs.csvDir, ".csv"}, {outputs.jpegDir, ".jpg"}};
        return std::any_of(std::begin(kinds), std::end(kinds), [&baseName](const auto& kind) {
            return !kind.first.isEmpty() &&
                   QFileInfo::exists(QDir(kind.first).filePath(baseName + QLatin1String(kind.second)));
        });
    });

    BatchLog log(count);
    RunInParallel(count, threads, [&](int i) {
        if (!loadErrors[i].isEmpty()) {
            log.Failed(files[i], loadErrors[i]);
            return;
        }
        LoadedExperiment experiment = std::move(loaded[i]);
        QString error;
        if (!experiment.record) {
            experiment.services = std::make_unique<CliServices>();
            experiment.record = LoadQuietly(files[i], *experiment.services, error);
        }
        if (!experiment.record) {
            log.Failed(files[i], error);
            return;
        }
        const ExperimentRecord& record = *experiment.record;
        CliServices& services = *experiment.services;
        const CalculationResult result = CalculateResults(record, services);
        if (!result.IsCompleted()) {
            // As for one report: a calculation that stopped, or left a sample unjudged, gives no report.
            log.Failed(files[i], services.messages.isEmpty() ? QStringLiteral("not every sample could be judged")
                                                             : services.messages.join(QStringLiteral("; ")));
            return;
        }
        if (WriteReportOutputs(record, result, outputNames[i], outputs, &error))
            log.Done(files[i], outputNames[i]);
        else
            log.Failed(files[i], error);
    });
    QTextStream(stderr) << "report: " << count - log.Failures() << " of " << count << " experiments written\n";
    return log.Failures() == 0 ? CliCompleted : CliStopped;
}
