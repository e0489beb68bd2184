// Memory of the hand-over listener under a flood: listens on the given socket path for --seconds and prints the
// process's resident and peak resident size every second, while scripts/handover-flood.py (or any other sender)
// opens a thousand connections of a megabyte each.
//
//   bench_handover_flood --name /run/user/1000/flood-test [--seconds 20]
#include "desktop/InstanceHandover.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

// A line of /proc/self/status in megabytes, e.g. "VmRSS".
double StatusMegabytes(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int nameAt = static_cast<int>(args.indexOf(QStringLiteral("--name")));
    if (nameAt < 0 || nameAt + 1 >= args.size()) {
        std::fprintf(stderr, "usage: bench_handover_flood --name PATH [--seconds N]\n");
        return 2;
    }
    const int secondsAt = static_cast<int>(args.indexOf(QStringLiteral("--seconds")));
    const int seconds = secondsAt >= 0 && secondsAt + 1 < args.size() ? args.at(secondsAt + 1).toInt() : 20;
    InstanceHandover handover;
    if (!handover.Listen(args.at(nameAt + 1))) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    int elapsed = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        ++elapsed;
        std::printf("%2d s: resident %.0f MB, peak %.0f MB\n", elapsed, StatusMegabytes("VmRSS"),
                    StatusMegabytes("VmHWM"));
        std::fflush(stdout);
        if (elapsed >= seconds)
            app.quit();
    });
    tick.start(1000);
    return app.exec();
}
