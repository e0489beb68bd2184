// Calculation of a full plate: 2 P, 2 N, 1 B and 91 samples with one well each, histogram and CV included; once
// without and once with titer settings.
#include "base/QuietUiServices.h"
#include "calc/ResultCalculation.h"
#include "experiment/ExperimentRecord.h"
#include "lang/Language.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

// Builds the plate column by column: well = col * kRows + row, so the five fixed codes fill the
// first wells of the first column and every later well gets the next sample code.
void FullPlate(ExperimentRecord& record)
{
    record.ResetToNew();
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    record.SetCount(ExperimentRecord::BlankRepeats, 1);
    record.SetCount(ExperimentRecord::SampleCount, 91);
    const QStringList fixed = {"B", "P", "P", "N", "N"};
    int sample = 0;
    for (int col = 0; col < ExperimentRecord::kCols; ++col) {
        for (int row = 0; row < ExperimentRecord::kRows; ++row) {
            const int well = col * ExperimentRecord::kRows + row;
            // Wells 0 to 4 take the fixed codes in order. From well 5 on, the pre-increment
            // numbers the samples from S1, so well 5 is S1.
            record.SetLayoutCode(row, col, well < fixed.size() ? fixed.at(well) : QStringLiteral("S%1").arg(++sample));
            // The absorbance follows the same split: well 0 (B) gets 0.05, wells 1 and 2 (P) get
            // 1.2, wells 3 and 4 (N) get 0.1, and a sample gets 0.1 + (well % 17) * 0.05. For
            // example, well 5 gives 0.35, written as "0.3500", and well 17 drops back to 0.1.
            const double od = well == 0 ? 0.05 : well < 3 ? 1.2 : well < 5 ? 0.1 : 0.1 + (well % 17) * 0.05;
            record.SetAbsorbance(row, col, QString::number(od, 'f', 4));
        }
    }
}

void BM_FullPlateCalculation(benchmark::State& state)
{
    QuietUiServices services;
    ExperimentRecord record(services);
    FullPlate(record);
    for (auto _ : state) {
        // Set-up stays outside the loop, so each iteration times only CalculateResults on the same
        // unchanged record.
        CalculationResult result = CalculateResults(record, services);
        if (!result.IsCompleted())
            state.SkipWithError("calculation did not complete");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FullPlateCalculation)->Unit(benchmark::kMicrosecond);

// The same plate for a kit with titer settings: every sample row gets its titer, the plate its flock statistics.
void BM_FullPlateCalculationWithTiters(benchmark::State& state)
{
    QuietUiServices services;
    ExperimentRecord record(services);
    FullPlate(record);
    // These are set after FullPlate, so its ResetToNew has already run before them.
    record.SetText(ExperimentRecord::TiterSlope, QStringLiteral("1.464"));
    record.SetText(ExperimentRecord::TiterIntercept, QStringLiteral("3.197"));
    record.SetText(ExperimentRecord::TiterGroups, QStringLiteral("396,1000,3000,6000"));
    for (auto _ : state) {
        CalculationResult result = CalculateResults(record, services);
        // Fails the run when no titer summary came out, as well as when the calculation stops
        // short.
        if (!result.IsCompleted() || !result.titerSummary)
            state.SkipWithError("calculation did not complete with titers");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FullPlateCalculationWithTiters)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BuildDictionary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
