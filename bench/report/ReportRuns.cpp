// Whole-process timings of the command-line report, in alternating runs so that a change in the machine's load
// falls on every tool alike: wall time and CPU time (user + system) per run, medians.
//   bench_report_runs FILE.ezz CLI [OTHER_CLI...] [--runs N]
// Each tool runs "report FILE.ezz --pdf OUT.pdf" on the offscreen platform, with the output on /dev/shm if present.
#include "BenchTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

double CpuMsOfChildren()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

struct Tool
{
    QString program;
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int runs = 21;
    const int at = args.indexOf(QStringLiteral("--runs"));
    if (at >= 0 && at + 1 < args.size()) {
        runs = std::max(1, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_report_runs FILE.ezz CLI [OTHER_CLI...] [--runs N]\n");
        return 2;
    }
    const QString plate = args.takeFirst();
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/corvane-runs-XXXXXX")
                                                                : QDir::tempPath() + QStringLiteral("/runs-XXXXXX"));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<Tool> tools;
    for (const QString& program : args)
        tools.push_back({program, {}, {}});
    // One warm-up round fills the page cache and the font caches.
    for (int round = -1; round < runs; ++round) {
        for (Tool& tool : tools) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.setStandardErrorFile(QProcess::nullDevice());
            const double cpuBefore = CpuMsOfChildren();
            QElapsedTimer clock;
            clock.start();
            process.start(tool.program, {QStringLiteral("report"), plate, QStringLiteral("--pdf"), pdf});
            if (!process.waitForFinished(60000) || process.exitCode() != 0) {
                std::fprintf(stderr, "%s failed\n", qPrintable(tool.program));
                return 1;
            }
            const double wall = clock.nsecsElapsed() / 1e6;
            if (round >= 0) {
                tool.wallMs.push_back(wall);
                tool.cpuMs.push_back(CpuMsOfChildren() - cpuBefore);
            }
        }
    }
    std::printf("report FILE --pdf, whole process, median of %d alternating runs\n", runs);
    for (const Tool& tool : tools)
        std::printf("  %7.1f ms wall  %7.1f ms CPU  %s\n", Median(tool.wallMs), Median(tool.cpuMs),
                    qPrintable(tool.program));
    return 0;
}
