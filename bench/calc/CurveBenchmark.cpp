// Standard curves: the fit alone (8 levels x 2 wells) for the logistic models, and a full plate calculated through
// a 4PL curve.
#include "base/QuietUiServices.h"
#include "calc/ResultCalculation.h"
#include "calc/StandardCurveFit.h"
#include "experiment/ExperimentRecord.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// A sandwich series 0 ... 50 with two wells per level, responses as a reader gives them.
QVector<StandardLevel> EightLevels()
{
    // Concentrations of the eight levels; y holds the two responses of each level in the same
    // order.
    const double x[] = {0, 0.5, 1, 2.5, 5, 10, 25, 50};
    const double y[][2] = {{0.0619, 0.0586}, {0.1362, 0.1296}, {0.2356, 0.2294}, {0.5511, 0.5286},
                           {0.9845, 0.9522}, {1.6080, 1.5561}, {2.3606, 2.2351}, {2.6254, 2.5161}};
    QVector<StandardLevel> levels;
    // Level i gets the id STD(i+1), the concentration x[i] and the responses y[i][0] and y[i][1].
    // For example, STD4 is at 2.5 with 0.5511 and 0.5286.
    for (int i = 0; i < 8; ++i)
        levels.append({QStringLiteral("STD%1").arg(i + 1),
                       x[i],
                       {QStringLiteral("A1"), QStringLiteral("B1")},
                       {y[i][0], y[i][1]}});
    return levels;
}

// The levels are built once outside the loop, so each iteration times only FitStandardCurve with
// the given model and weighting.
void FitBenchmark(benchmark::State& state, CurveModel model, CurveWeighting weighting)
{
    const QVector<StandardLevel> levels = EightLevels();
    for (auto _ : state) {
        StandardCurveFit fit = FitStandardCurve(levels, model, weighting);
        // A failed fit marks the run as an error instead of reporting a time for it.
        if (!fit.Ok())
            state.SkipWithError("the fit failed");
        benchmark::DoNotOptimize(fit);
    }
}

void BM_FourParameterFit(benchmark::State& state)
{
    FitBenchmark(state, CurveModel::FourParameter, CurveWeighting::None);
}
BENCHMARK(BM_FourParameterFit)->Unit(benchmark::kMicrosecond);

void BM_FourParameterFitWeighted(benchmark::State& state)
{
    FitBenchmark(state, CurveModel::FourParameter, CurveWeighting::InverseSquared);
}
BENCHMARK(BM_FourParameterFitWeighted)->Unit(benchmark::kMicrosecond);

void BM_FiveParameterFit(benchmark::State& state)
{
    FitBenchmark(state, CurveModel::FiveParameter, CurveWeighting::None);
}
BENCHMARK(BM_FiveParameterFit)->Unit(benchmark::kMicrosecond);

// The series above on A1..H2, a blank in A3 and 79 samples with one well each over the rest of the plate, with
// criteria on the concentration, judged through the whole calculation.
void CurvePlate(ExperimentRecord& record)
{
    const QVector<StandardLevel> levels = EightLevels();
    record.ResetToNew();
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(5)); // the standard curve
    record.SetCount(ExperimentRecord::BlankRepeats, 1);
    record.SetCount(ExperimentRecord::StandardCount, 8);
    // The same eight concentrations as x in EightLevels, level by level and in the same order.
    record.SetText(ExperimentRecord::StandardConcentrations, QStringLiteral("0;0.5;1;2.5;5;10;25;50"));
    // The two criteria meet at 5, so any concentration satisfies exactly one of them.
    record.SetText(ExperimentRecord::NegativeJudgment, QStringLiteral("C<5"));
    record.SetText(ExperimentRecord::PositiveJudgment, QStringLiteral("C>=5"));
    record.SetCount(ExperimentRecord::SampleCount, 79);
    int sample = 0;
    for (int col = 0; col < ExperimentRecord::kCols; ++col) {
        for (int row = 0; row < ExperimentRecord::kRows; ++row) {
            // Column-major well number, as in the plate loop: wells 0 to 15 hold the standards,
            // well 16 the blank, and wells 17 onward the samples from S1.
            const int well = col * ExperimentRecord::kRows + row;
            // Every well starts from 0.05, which is added to its response; the blank keeps just
            // that value.
            double od = 0.05;
            if (well < 16) {
                // Two wells per level: well / 2 picks the level and well % 2 picks its response.
                // For example, well 5 is STD3 with 0.05 + 0.2294 = 0.2794.
                record.SetLayoutCode(row, col, levels[well / 2].id);
                od += levels[well / 2].responses[well % 2];
            } else if (well == 16) {
                record.SetLayoutCode(row, col, QStringLiteral("B"));
            } else {
                record.SetLayoutCode(row, col, QStringLiteral("S%1").arg(++sample));
                // A sample's absorbance is 0.13 + (well % 23) * 0.11. For example, well 17 gives
                // 0.13 + 1.87 = 2.00, and well 23 drops back to 0.13.
                od += 0.08 + (well % 23) * 0.11;
            }
            record.SetAbsorbance(row, col, QString::number(od, 'f', 4));
        }
    }
}

void BM_FullPlateWithCurve(benchmark::State& state)
{
    QuietUiServices services;
    ExperimentRecord record(services);
    CurvePlate(record);
    for (auto _ : state) {
        CalculationResult result = CalculateResults(record, services);
        // Also fails the run when the result carries no fitted curve.
        if (!result.IsCompleted() || !result.curve)
            state.SkipWithError("calculation did not complete with its curve");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FullPlateWithCurve)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
