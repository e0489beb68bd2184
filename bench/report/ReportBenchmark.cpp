// Fill, render and export of a full-plate report: three controls and 93 single-well samples, three pages.
//   bench_report [--benchmark_...]   (runs on the offscreen platform unless one is chosen)
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"
#include "report/HistogramDrawing.h"
#include "report/ReportExport.h"
#include "report/ResultReport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One plate's record and calculation result, built once per benchmark and only read while timing,
// so every iteration fills and renders the same 96 rows.
struct FullPlate
{
    QuietUiServices services;
    ExperimentRecord record{services};
    CalculationResult result;

    FullPlate()
    {
        record.SetText(ExperimentRecord::ProductCode, QStringLiteral("DH-0421"));
        record.SetText(ExperimentRecord::KitName, QStringLiteral("猪瘟病毒抗体快速检测试剂盒"));
        record.SetText(ExperimentRecord::KitLotNo, QStringLiteral("L2026-11"));
        record.SetText(ExperimentRecord::Tester, QStringLiteral("李伟"));
        record.SetText(ExperimentRecord::Reviewer, QStringLiteral("张敏"));
        record.SetText(ExperimentRecord::ThresholdFormula, QStringLiteral("SP=(S-N)/(P-N)"));
        // The three controls share the texts A1 and 0.1234; only their first text differs.
        for (const char* control : {"B", "N", "P"}) {
            result.rows << ResultRow::FromTexts(QLatin1String(control), QStringLiteral("A1"), QStringLiteral("0.1234"),
                                                QString(), QString(), QString());
        }
        for (int s = 1; s <= 93; ++s) {
            // Sample s gets row letter (s + 2) % 8 and column (s + 2) / 8 + 1, which puts S1 at
            // D1, S6 at A2 and S93 at H12, so the samples take the 93 wells after A1 to C1; every
            // third sample gets "+" and every fourth a sixth text.
            result.rows << ResultRow::FromTexts(
                QStringLiteral("S%1").arg(s),
                QStringLiteral("%1%2").arg(QChar(u'A' + (s + 2) % 8)).arg((s + 2) / 8 + 1),
                QStringLiteral("0.%1").arg(1000 + s * 7), QStringLiteral("0.%1").arg(10 + s),
                s % 3 ? QStringLiteral("-") : QStringLiteral("+"),
                s % 4 ? QString() : QStringLiteral("猪 %1号").arg(s));
        }
        result.cv = 0.4321;
        // Seven bars from 0.05 in steps of 0.2; the counts add up to 96, the number of rows.
        const int counts[] = {9, 21, 17, 14, 12, 13, 10};
        for (int q = 0; q < 7; ++q)
            result.histogram.bars.append({0.05 + q * 0.2, counts[q]});
    }
};

// A fresh ResultReport on each call, so a timed iteration covers the fill as well as the render.
RenderedReport FillAndRender(const FullPlate& plate, std::shared_ptr<const HistogramPainter> chart)
{
    ResultReport report;
    FillResultReport(report, plate.record, plate.result);
    return RenderResultReport(report, std::move(chart));
}

void BM_FillRenderPdf(benchmark::State& state)
{
    const FullPlate plate;
    const auto chart = std::make_shared<HistogramDrawing>();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    int pages = 0;
    // Each iteration overwrites the same file, so the counters below describe the last export.
    for (auto _ : state) {
        const RenderedReport rendered = FillAndRender(plate, chart);
        pages = rendered.PageCount();
        if (!ExportPdf(rendered, path))
            state.SkipWithError("PDF export failed");
    }
    state.counters["pages"] = pages;
    // Read while the QTemporaryDir is still in scope; it removes the file when it goes.
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_FillRenderPdf)->Unit(benchmark::kMillisecond);

void BM_FillAndRender(benchmark::State& state)
{
    const FullPlate plate;
    // A null histogram painter here, unlike the other two benchmarks.
    for (auto _ : state)
        benchmark::DoNotOptimize(FillAndRender(plate, nullptr));
}
BENCHMARK(BM_FillAndRender)->Unit(benchmark::kMillisecond);

void BM_ExportJpeg(benchmark::State& state)
{
    const FullPlate plate;
    // Rendered once outside the loop, so only the JPEG export is timed.
    const RenderedReport rendered = FillAndRender(plate, std::make_shared<HistogramDrawing>());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.jpg"));
    for (auto _ : state) {
        if (!ExportJpeg(rendered, path))
            state.SkipWithError("JPEG export failed");
    }
    state.counters["pages"] = rendered.PageCount();
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_ExportJpeg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QGuiApplication is constructed, so the default must be set
    // before it; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BuildDictionary();
    // QGuiApplication takes argc by reference and removes the Qt options it recognizes, leaving
    // the rest for the benchmark library's own flag parsing.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
