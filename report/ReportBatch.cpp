#include "report/ReportBatch.h"

#include "report/HistogramDrawing.h"
#include "report/ReportCsv.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

QStringList UniqueOutputNames(const QVector<BatchName>& names)
{
    QHash<QString, int> uses;
    for (const BatchName& name : names)
        ++uses[name.exportName];
    QStringList result;
    QHash<QString, int> taken;
    for (const BatchName& name : names) {
        QString base = name.exportName;
        if (uses.value(name.exportName) > 1)
            base += QLatin1Char('-') + name.orderId;
        const int seen = taken[base]++;
        if (seen > 0)
            base += QStringLiteral("-%1").arg(seen + 1);
        result << base;
    }
    return result;
}

bool WriteReportOutputs(const ExperimentRecord& record, const CalculationResult& result, const QString& baseName,
                        const BatchOutputs& outputs, QString* error)
{
    if (!outputs.pdfDir.isEmpty() || !outputs.jpegDir.isEmpty()) {
        ResultReport report;
        FillResultReport(report, record, result);
        static const auto drawing = std::make_shared<const HistogramDrawing>();
        const RenderedReport rendered = RenderResultReport(report, drawing);
        if (!outputs.pdfDir.isEmpty() &&
            !ExportPdf(rendered, QDir(outputs.pdfDir).filePath(baseName + QStringLiteral(".pdf")), error))
            return false;
        if (!outputs.jpegDir.isEmpty() &&
            !ExportJpeg(rendered, QDir(outputs.jpegDir).filePath(baseName + QStringLiteral(".jpg")), error))
            return false;
    }
    return outputs.csvDir.isEmpty() ||
           ExportCsv(record, result, QDir(outputs.csvDir).filePath(baseName + QStringLiteral(".csv")), error);
}

void RunInParallel(int count, int threads, const std::function<void(int index)>& work)
{
    std::atomic<int> next{0};
    const auto worker = [&] {
        for (int index = next++; index < count; index = next++)
            work(index);
    };
    const int helpers = std::clamp(threads, 1, std::max(1, count)) - 1;
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(helpers));
    for (int i = 0; i < helpers; ++i)
        pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool)
        thread.join();
}
