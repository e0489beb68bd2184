// Save and load of a full experiment (96 wells, 93 samples with remarks), and loading the first section of a
// 50 MB file. Files go to /dev/shm when it exists, so the figures leave out the disk's own sync time.
#include "base/QuietUiServices.h"
#include "files/ExperimentFile.h"
#include "files/IniFile.h"
#include "tests/files/FullExperiment.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/corvane-bench-XXXXXX")
                                                       : QDir::tempPath() + QStringLiteral("/corvane-bench-XXXXXX"));
    return dir;
}

void BM_SaveFullExperiment(benchmark::State& state)
{
    QuietUiServices services;
    ExperimentRecord record(services);
    record.ResetToNew();
    FillFullExperiment(record);
    const QString path = Folder().filePath(QStringLiteral("save.ezz"));
    QFile::remove(path);
    for (auto _ : state) {
        if (!SaveToFile(record, path, services))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveFullExperiment)->Unit(benchmark::kMicrosecond);

void BM_LoadFullExperiment(benchmark::State& state)
{
    QuietUiServices services;
    ExperimentRecord source(services);
    source.ResetToNew();
    FillFullExperiment(source);
    const QString path = Folder().filePath(QStringLiteral("load.ezz"));
    SaveToFile(source, path, services);
    ExperimentRecord record(services);
    record.ResetToNew();
    for (auto _ : state) {
        // A different experiment in between, so every load changes every field.
        state.PauseTiming();
        record.SetCount(ExperimentRecord::SampleCount, 5);
        state.ResumeTiming();
        if (!LoadFromIni(record, path, services))
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadFullExperiment)->Unit(benchmark::kMicrosecond);

// The document work alone, without the file system.
void BM_SerializeAndParseFullExperiment(benchmark::State& state)
{
    QuietUiServices services;
    ExperimentRecord source(services);
    source.ResetToNew();
    FillFullExperiment(source);
    const QString path = Folder().filePath(QStringLiteral("doc.ezz"));
    SaveToFile(source, path, services);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        IniFile ini;
        ini.Parse(bytes);
        benchmark::DoNotOptimize(ini.Serialize());
    }
}
BENCHMARK(BM_SerializeAndParseFullExperiment)->Unit(benchmark::kMicrosecond);

// 25 and 50 MB: a full experiment followed by copies of it under other names, or one section whose sample settings
// alone are 50 MB. Only the first section is read; neither may grow worse than linearly.
void BM_LoadFirstSectionOf50MB(benchmark::State& state)
{
    QuietUiServices services;
    ExperimentRecord source(services);
    source.ResetToNew();
    FillFullExperiment(source);
    const QString one = Folder().filePath(QStringLiteral("one.ezz"));
    SaveToFile(source, one, services);
    QFile oneFile(one);
    oneFile.open(QIODevice::ReadOnly);
    const QByteArray section = oneFile.readAll().mid(2);

    const QString path = Folder().filePath(QStringLiteral("big.ezz"));
    const qsizetype target = state.range(1) * 1024 * 1024;
    QByteArray bytes("\xFF\xFE");
    bytes.reserve(target + section.size());
    if (state.range(0) == 0) {
        while (bytes.size() < target)
            bytes += section;
    } else {
        const QString head = QStringLiteral("[20260101000000000]\r\nSampleCount=93\r\nSampleSettings=");
        bytes += QByteArray(reinterpret_cast<const char*>(head.utf16()), head.size() * 2);
        const QString cell = QStringLiteral("S1,猪场一号栏 耳号1234,1,");
        const QByteArray cellBytes(reinterpret_cast<const char*>(cell.utf16()), cell.size() * 2);
        while (bytes.size() < target)
            bytes += cellBytes;
    }
    QFile big(path);
    big.open(QIODevice::WriteOnly);
    big.write(bytes);
    big.close();
    state.counters["MB"] = static_cast<double>(bytes.size()) / (1024 * 1024);

    ExperimentRecord record(services);
    for (auto _ : state) {
        if (!LoadFromIni(record, path, services))
            state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadFirstSectionOf50MB)->ArgsProduct({{0, 1}, {25, 50}})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
