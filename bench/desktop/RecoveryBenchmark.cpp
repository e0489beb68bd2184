// What a recovery copy costs the user-interface thread: writing a full experiment (96 wells, 93 samples with remarks)
// as the copy is written after a paste, and reading its summary as the start-up question does. The copy goes to the
// folder given as CORVANE_BENCH_FOLDER, else the temporary folder, so the figure includes that disk's sync.
#include "base/QuietUiServices.h"
#include "desktop/RecoveryFile.h"
#include "experiment/ExperimentRecord.h"
#include "tests/files/FullExperiment.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

QTemporaryDir& Folder()
{
    const QString base = qEnvironmentVariableIsEmpty("CORVANE_BENCH_FOLDER")
                             ? QDir::tempPath()
                             : qEnvironmentVariable("CORVANE_BENCH_FOLDER");
    static QTemporaryDir dir(base + QStringLiteral("/corvane-bench-XXXXXX"));
    return dir;
}

void BM_WriteRecoveryCopy(benchmark::State& state)
{
    QuietUiServices services;
    ExperimentRecord record(services);
    record.ResetToNew();
    FillFullExperiment(record);
    const RecoveryFile file(Folder().filePath(QStringLiteral("copy.ezz")));
    QString error;
    for (auto _ : state) {
        if (!file.Write(record, nullptr, &error))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteRecoveryCopy)->Unit(benchmark::kMicrosecond);

void BM_RecoverySummary(benchmark::State& state)
{
    QuietUiServices services;
    ExperimentRecord record(services);
    FillFullExperiment(record);
    const RecoveryFile file(Folder().filePath(QStringLiteral("summary.ezz")));
    QString error;
    file.Write(record, nullptr, &error);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.Summary());
}
BENCHMARK(BM_RecoverySummary)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
