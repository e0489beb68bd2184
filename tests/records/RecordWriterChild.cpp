// Records experiments into the database named on the command line until it is killed, printing a line after each
// commit: the crash test kills it with SIGKILL in the middle of a write.
#include "StoreFixture.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    RecordStore store;
    if (!OpenStoreNamedBy(argc, argv, store))
        return 1;
    const QDateTime day(QDate(2024, 7, 1), QTime(8, 0));
    for (int i = 0;; ++i) {
        // Every other write is a new revision of one experiment, so the kill can hit the revision switch as well.
        const QString orderId = i % 2 ? QStringLiteral("shared") : QStringLiteral("child-%1").arg(i);
        StoredExperiment experiment = MakeExperiment(orderId, day, QStringLiteral("PRRS"), QStringLiteral("L1"), 90);
        experiment.sectionText += QStringLiteral("Tester=%1\r\n").arg(i);
        if (!store.AddRevision(experiment)) {
            std::fprintf(stderr, "%s\n", qPrintable(store.LastError()));
            return 1;
        }
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}
