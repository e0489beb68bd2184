// The control trend of one lot with 2,000 recorded plates: the rules alone, and the whole drawing (trend, chart,
// layout and painting into a 1600 x 900 image, as the window and the PNG export draw it).
//   bench_qc [--benchmark_...]   (runs on the offscreen platform unless one is chosen)
#include "lang/Language.h"
#include "qc/ControlTrendChart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

QVector<ControlRun> RecordedRuns(int count)
{
    QRandomGenerator random(2026);
    QVector<ControlRun> runs;
    const QDateTime start(QDate(2020, 1, 6), QTime(9, 0));
    for (int i = 0; i < count; ++i) {
        ControlRun run;
        run.date = start.addSecs(i * 5400);
        run.orderId = QString::number(20200106090000000LL + i);
        run.lot = QStringLiteral("L2405");
        run.positive = 1.1 + (random.generateDouble() - 0.5) * 0.4;
        run.negative = 0.1 + (random.generateDouble() - 0.5) * 0.04;
        run.valid = i % 50 != 7;
        runs << run;
    }
    return runs;
}

void BM_Rules(benchmark::State& state)
{
    const QVector<ControlRun> runs = RecordedRuns(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildControlTrend(runs, ControlSeries::Positive).violations.size());
}
BENCHMARK(BM_Rules)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_DrawTrend(benchmark::State& state)
{
    const QVector<ControlRun> runs = RecordedRuns(static_cast<int>(state.range(0)));
    QImage image(1600, 900, QImage::Format_RGB32);
    for (auto _ : state) {
        const ControlTrend trend = BuildControlTrend(runs, ControlSeries::Positive);
        QPainter painter(&image);
        PaintControlTrend(painter, QRectF(0, 0, 1600, 900), QSizeF(1600, 900), trend, QStringLiteral("P"));
    }
}
BENCHMARK(BM_DrawTrend)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BuildDictionary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
