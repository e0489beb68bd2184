// Start-up of the program's main window on the offscreen platform: the time from process start and from main()
// to the first paint of the main window, and the resident memory at that moment. Without arguments it runs
// itself several times and prints the median; with --once it measures one start.
#include "app/AppStartup.h"
#include "app/QtUiServices.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

// Milliseconds since the kernel started this process.
double MsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Field 22 (start time in clock ticks) counts after the command name, which is in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double StatusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(static_cast<int>(qstrlen(key))).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}

class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(QElapsedTimer& clock) : m_clock(clock) {}
    double fromMain = -1;
    double fromProcess = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && fromMain < 0) {
            fromMain = m_clock.nsecsElapsed() / 1e6;
            fromProcess = MsSinceProcessStart();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QElapsedTimer& m_clock;
};

int MeasureOnce(int argc, char** argv, QElapsedTimer& clock)
{
    QApplication app(argc, argv);
    PrepareApplication();
    QtUiServices services;
    MainWindow window(services);
    FirstPaint watcher(clock);
    window.installEventFilter(&watcher);
    window.showMaximized();
    QApplication::exec();
    std::printf("%.1f %.1f %.1f %.1f\n", watcher.fromProcess, watcher.fromMain, StatusKb("VmRSS:") / 1024.0,
                StatusKb("VmHWM:") / 1024.0);
    return watcher.fromMain < 0 ? 1 : 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && qstrcmp(argv[1], "--once") == 0)
        return MeasureOnce(argc, argv, clock);

    constexpr int kRuns = 7;
    std::vector<double> fromProcess, fromMain, rss, peak;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--once")});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed: %s\n", run, child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
        fromProcess.push_back(values.value(0).toDouble());
        fromMain.push_back(values.value(1).toDouble());
        rss.push_back(values.value(2).toDouble());
        peak.push_back(values.value(3).toDouble());
    }
    std::printf("main window start-up, median of %d offscreen runs\n", kRuns);
    std::printf("  process start to first paint: %7.1f ms  (target < 300 ms)\n", Median(fromProcess));
    std::printf("  main() to first paint:        %7.1f ms\n", Median(fromMain));
    std::printf("  resident memory at paint:     %7.1f MB  (peak %.1f MB, target < 80 MB)\n", Median(rss),
                Median(peak));
    return 0;
}
