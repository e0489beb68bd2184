// Start-up of the program against a bare Qt window on the same display: process start to the first paint of the
// main window with the experiment editor painted too (bare: a maximised QMainWindow whose QTableWidget has
// painted), the CPU time used until then (steadier than wall time on a busy machine), and resident memory at that
// moment. Each run quits as soon as both have painted. Runs both alternately and prints medians and their ratio.
//   bench_app_startup [RUNS] [--lang en|zh]   alternating runs, RUNS of each (default 15); in Chinese the program
//                                             starts in Chinese and the bare window's table shows Chinese text
//   bench_app_startup --once program|bare [--lang en|zh] [--shot FILE]   one run; --shot also saves the window as
//                                                                          painted, for comparing looks
// Uses the display in DISPLAY (start Xvfb and a window manager first, see README), else the offscreen platform.
#include "BenchTools.h"
#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/QtUiServices.h"
#include "desktop/DesktopSession.h"
#include "experiment/ExperimentEditor.h"
#include "lang/Language.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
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

// CPU time (user and system) this process has used so far.
double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double ResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Ends the event loop once every watched widget has painted: the widget itself or any widget inside it. Under a
// window manager a container whose children cover it wholly gets no paint event of its own.
class FirstPaints final : public QObject
{
public:
    explicit FirstPaints(std::vector<QWidget*> widgets) : m_waiting(std::move(widgets))
    {
        qApp->installEventFilter(this);
    }
    double fromProcess = -1;
    double cpuMs = -1;
    double residentMb = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || fromProcess >= 0)
            return false;
        const auto* painted = static_cast<QWidget*>(watched);
        m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                       [painted](QWidget* w) { return w == painted || w->isAncestorOf(painted); }),
                        m_waiting.end());
        if (m_waiting.empty()) {
            fromProcess = MsSinceProcessStart();
            cpuMs = CpuMs();
            residentMb = ResidentMb();
            // exit(), not quit(): quit() first asks every window to close, which a window may refuse.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    std::vector<QWidget*> m_waiting;
};

// A bare window's table in the language of the run: Chinese headers and cells, so its fonts are those Chinese text
// needs.
void FillBareTable(QTableWidget& table, bool english)
{
    if (english)
        return;
    QStringList headers;
    for (int column = 0; column < table.columnCount(); ++column)
        headers << QStringLiteral("样品%1").arg(column + 1);
    table.setHorizontalHeaderLabels(headers);
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column)
            table.setItem(row, column, new QTableWidgetItem(QStringLiteral("阳性")));
    }
}

int MeasureOnce(int argc, char** argv, bool bare, bool english, const QString& shot)
{
    QApplication app(argc, argv);
    double fromProcess = -1;
    double cpuMs = -1;
    double residentMb = -1;
    if (bare) {
        QMainWindow window;
        auto* table = new QTableWidget(9, 13);
        FillBareTable(*table, english);
        window.setCentralWidget(table);
        FirstPaints watcher({&window, table->viewport()});
        window.showMaximized();
        QApplication::exec();
        fromProcess = watcher.fromProcess;
        cpuMs = watcher.cpuMs;
        residentMb = watcher.residentMb;
    } else {
        SetUpApplication();
        if (!english)
            SwitchLanguage(false);
        QtUiServices services;
        // The session as the program keeps one, in a scratch folder: no settings or recovery copies of the user's.
        QTemporaryDir scratch;
        DesktopSession session(
            {scratch.filePath(QStringLiteral("settings.ini")), scratch.filePath(QStringLiteral("recovery"))});
        auto* window = new MainWindow(services);
        window->AttachSession(session);
        FirstPaints watcher({window, window->Editor()});
        window->showMaximized();
        QApplication::exec();
        if (!shot.isEmpty()) {
            // Once the window manager has settled the window's size.
            QEventLoop settle;
            QTimer::singleShot(1000, &settle, &QEventLoop::quit);
            settle.exec();
            if (!window->grab().save(shot))
                std::fprintf(stderr, "cannot save %s\n", qPrintable(shot));
        }
        fromProcess = watcher.fromProcess;
        cpuMs = watcher.cpuMs;
        residentMb = watcher.residentMb;
        delete window;
    }
    std::printf("%.2f %.2f %.2f\n", fromProcess, cpuMs, residentMb);
    return fromProcess < 0 ? 1 : 0;
}

struct Sample
{
    std::vector<double> ms;
    std::vector<double> cpuMs;
    std::vector<double> mb;
};

bool RunChild(const char* self, const char* kind, bool english, Sample& sample)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--once"), QLatin1String(kind), QStringLiteral("--lang"),
                                               english ? QStringLiteral("en") : QStringLiteral("zh")});
    if (!child.waitForFinished(30000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s run failed: %s\n", kind, child.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    sample.ms.push_back(values.value(0).toDouble());
    sample.cpuMs.push_back(values.value(1).toDouble());
    sample.mb.push_back(values.value(2).toDouble());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool english = true;
    int runs = 15;
    const char* once = nullptr;
    QString shot;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--lang") == 0 && i + 1 < argc)
            english = qstrcmp(argv[++i], "zh") != 0;
        else if (qstrcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            shot = QString::fromLocal8Bit(argv[++i]);
        else if (qstrcmp(argv[i], "--once") == 0 && i + 1 < argc)
            once = argv[++i];
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    if (once)
        return MeasureOnce(argc, argv, qstrcmp(once, "bare") == 0, english, shot);

    Sample program;
    Sample bare;
    // Alternating, so a change in the machine's load falls on both alike.
    for (int run = 0; run < runs; ++run) {
        if (!RunChild(argv[0], "program", english, program) || !RunChild(argv[0], "bare", english, bare))
            return 1;
    }
    const char* platform = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "X display" : "offscreen";
    std::printf("process start to first paint (main window and editor / bare window and table), %s, median of %d "
                "alternating runs on the %s\n",
                english ? "English" : "Chinese", runs, platform);
    std::printf("            wall      CPU       memory\n");
    std::printf("  program: %7.1f ms %7.1f ms %6.1f MB\n", Median(program.ms), Median(program.cpuMs),
                Median(program.mb));
    std::printf("  bare:    %7.1f ms %7.1f ms %6.1f MB\n", Median(bare.ms), Median(bare.cpuMs), Median(bare.mb));
    std::printf("  ratio:   %7.2f    %7.2f    %6.2f     (target <= 1.3 for time and memory)\n",
                Median(program.ms) / Median(bare.ms), Median(program.cpuMs) / Median(bare.cpuMs),
                Median(program.mb) / Median(bare.mb));
    return 0;
}
