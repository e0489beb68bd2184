// Peak memory and time of "records export" at lab scale: a records database of experiments of 90 samples (1,000,080
// sample rows by default), exported by the command-line tool as a child process, whose peak resident size the
// system reports once it ends.
//
//   bench_records_export --db sqlite:/tmp/export.sqlite [--experiments 11112] --cli PATH [--xlsx]
//
// A new database is filled first; one that holds experiments is exported as it is.
#include "BenchTools.h"
#include "records/RecordStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// Each experiment has this many sample rows.
constexpr int kSamples = 90;
// Experiments handed to each Import call while the database is filled.
constexpr int kPerBatch = 50;

// Builds experiment i from i alone, so every fill gives the same data. For i = 1234: order id
// "E00001234", test date 2024-01-13 at 08:34 (1234 / 100 = 12 days, 1234 % 100 = 34 minutes), and
// lot L2300, since the lot only changes every 3000 experiments.
StoredExperiment Generated(int i)
{
    StoredExperiment experiment;
    ExperimentFacts& facts = experiment.facts;
    facts.orderId = QStringLiteral("E%1").arg(i, 8, 10, QLatin1Char('0'));
    facts.testDate = QDateTime(QDate(2024, 1, 1).addDays(i / 100), QTime(8, 0).addSecs((i % 100) * 60));
    facts.kitName = QStringLiteral("PRRS Antibody");
    facts.productCode = QStringLiteral("DH-%1").arg(i % 20, 3, 10, QLatin1Char('0'));
    facts.kitLot = QStringLiteral("L%1").arg(2300 + i / 3000);
    facts.tester = QStringLiteral("Tester %1").arg(i % 7);
    facts.methodIndex = 0;
    facts.sampleCount = QString::number(kSamples);
    StoredCalculation& calc = experiment.calculation;
    calc.validity = Validity::Valid;
    calc.positive = 1.1;
    calc.negative = 0.08;
    for (int s = 1; s <= kSamples; ++s) {
        const QString id = QStringLiteral("S%1").arg(s);
        facts.sampleIds << id;
        // The OD text is "0.4" followed by s % 10, for example "0.43" for sample 13; every sample
        // of experiment i gets the farm i % 50.
        calc.rows << ResultRow::FromTexts(id, QStringLiteral("E%1").arg(s), QStringLiteral("0.4%1").arg(s % 10),
                                          QStringLiteral("0.35"), QStringLiteral("+"),
                                          QStringLiteral("farm %1").arg(i % 50));
    }
    experiment.sectionText = QStringLiteral("[%1]\r\nKitName=%2\r\n").arg(facts.orderId, facts.kitName);
    return experiment;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto option = [&args](const char* name, const QString& fallback) {
        return OptionValue(args, name, fallback);
    };
    QString error;
    const QString db = option("--db", QString());
    const auto location = RecordLocation::Parse(db, &error);
    const QString cli = option("--cli", QString());
    // Both a parsable --db and a --cli path are required.
    if (!location || cli.isEmpty())
        return Fail(QStringLiteral("usage: bench_records_export --db DB [--experiments N] --cli PATH [--xlsx]"));
    // toInt gives 0 for text that is not a number, and then nothing is generated.
    const int count = option("--experiments", QStringLiteral("11112")).toInt();
    {
        RecordStore store;
        if (!store.Open(*location))
            return Fail(store.LastError());
        // An empty query stands for all experiments, so only a database with none at all gets
        // filled.
        if (store.Find({})->isEmpty()) {
            // Batches of kPerBatch; for 11112 that makes 223 Import calls, the last holding the 12
            // experiments 11100 to 11111.
            for (int first = 0; first < count; first += kPerBatch) {
                QVector<StoredExperiment> batch;
                for (int i = first; i < std::min(count, first + kPerBatch); ++i)
                    batch << Generated(i);
                if (!store.Writer().Import(batch))
                    return Fail(store.LastError());
            }
        }
    }
    QTemporaryDir out;
    const bool xlsx = args.contains(QStringLiteral("--xlsx"));
    const QString file = out.filePath(xlsx ? QStringLiteral("rows.xlsx") : QStringLiteral("rows.csv"));
    QProcess process;
    // The child's error output appears on this process's error output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    // The timer covers the child from its launch to its exit, process start-up included.
    process.start(cli, {QStringLiteral("records"), QStringLiteral("export"),
                        xlsx ? QStringLiteral("--xlsx") : QStringLiteral("--csv"), file, QStringLiteral("--db"), db});
    // -1 means wait with no time limit.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return Fail(QStringLiteral("the export failed"));
    rusage usage{};
    // RUSAGE_CHILDREN reports on finished children; on Linux ru_maxrss is in kilobytes, so
    // dividing by 1024 gives MB.
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("records export --%s: %.1f s, peak resident %.0f MB, file %.1f MB\n", xlsx ? "xlsx" : "csv",
                static_cast<double>(timer.elapsed()) / 1000.0, static_cast<double>(usage.ru_maxrss) / 1024.0,
                static_cast<double>(QFileInfo(file).size()) / (1024.0 * 1024.0));
    return 0;
}
