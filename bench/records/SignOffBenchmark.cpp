// Timings of the audit trail at lab scale: recording experiments of 90 samples with their trail entries, signing
// every one of them, reading every experiment's state for the records list, and checking every hash.
//
//   bench_signoff --db sqlite:/tmp/s.sqlite [--experiments 10000]
//   bench_signoff --db postgresql://localhost/bench?user=reviewer [--experiments 10000] < password-file
//
// The database must be new. On PostgreSQL the role signs with the password read from standard input, each signature
// over a connection of its own, as the program does.
#include "BenchTools.h"
#include "records/AuditTrail.h"
#include "records/RecordStore.h"
#include "records/Signature.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 90;
// Experiments per Import call. At the default 10,000, that is 200 calls.
constexpr int kPerBatch = 50;

// Builds experiment i from i alone, so a second call gives the same order id, which the signing
// loop relies on. For example, i = 42 gives B00000042, tested 2024-01-01 at 8:42.
StoredExperiment Generated(int i)
{
    StoredExperiment experiment;
    ExperimentFacts& facts = experiment.facts;
    facts.orderId = QStringLiteral("B%1").arg(i, 8, 10, QLatin1Char('0'));
    facts.testDate = QDateTime(QDate(2024, 1, 1).addDays(i / 100), QTime(8, 0).addSecs((i % 100) * 60));
    facts.kitName = QStringLiteral("PRRS Antibody");
    facts.productCode = QStringLiteral("DH-%1").arg(i % 20, 3, 10, QLatin1Char('0'));
    facts.kitBrand = QStringLiteral("Corvane");
    facts.kitLot = QStringLiteral("L%1").arg(2300 + i / 3000);
    facts.testMethod = QStringLiteral("ELISA");
    facts.tester = QStringLiteral("Tester %1").arg(i % 7);
    facts.reviewer = QStringLiteral("Reviewer %1").arg(i % 3);
    facts.methodIndex = 0;
    facts.sampleCount = QString::number(kSamples);
    facts.sampleRepeats = QStringLiteral("1");
    facts.positiveRepeats = QStringLiteral("2");
    facts.negativeRepeats = QStringLiteral("2");
    facts.blankRepeats = QStringLiteral("0");
    StoredCalculation& calc = experiment.calculation;
    calc.validity = Validity::Valid;
    calc.positive = 1.1 + (i % 13) * 0.01;
    calc.negative = 0.08 + (i % 11) * 0.002;
    calc.cv = 0.3;
    // Two control rows come before the 90 sample rows, making 92 result rows. Sample s reads
    // 0.(4000 + s), from 0.4001 to 0.4090.
    calc.rows << ResultRow::FromTexts(QStringLiteral("P"), QStringLiteral("A1,B1"), QStringLiteral("1.2000"), {}, {},
                                      {})
              << ResultRow::FromTexts(QStringLiteral("N"), QStringLiteral("C1,D1"), QStringLiteral("0.1000"), {}, {},
                                      {});
    for (int s = 1; s <= kSamples; ++s) {
        const QString id = QStringLiteral("S%1").arg(s);
        facts.sampleIds << id;
        calc.rows << ResultRow::FromTexts(id, QStringLiteral("E%1").arg(s), QStringLiteral("0.%1").arg(4000 + s),
                                          QStringLiteral("0.35"), QStringLiteral("+"),
                                          QStringLiteral("farm %1").arg(i % 50));
    }
    experiment.sectionText =
        QStringLiteral("[%1]\r\nKitName=%2\r\nTester=%3\r\n").arg(facts.orderId, facts.kitName, facts.tester);
    return experiment;
}

double Seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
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
    const auto location = RecordLocation::Parse(option("--db", QString()), &error);
    if (!location)
        return Fail(error.isEmpty() ? QStringLiteral("usage: bench_signoff --db DB [--experiments N]") : error);
    const int count = option("--experiments", QStringLiteral("10000")).toInt();
    std::string password;
    // Only PostgreSQL needs a password, taken from the first line of standard input. It is given
    // to every signature.
    if (location->engine == RecordLocation::Engine::Postgres)
        std::getline(std::cin, password);

    RecordStore store;
    if (!store.Open(*location))
        return Fail(store.LastError());
    // A database with any experiment is refused, so the order ids and the trail's entry count
    // below start from nothing.
    if (!store.Find({})->isEmpty())
        return Fail(QStringLiteral("the database must be new"));

    QElapsedTimer timer;
    timer.start();
    for (int first = 0; first < count; first += kPerBatch) {
        QVector<StoredExperiment> batch;
        for (int i = first; i < std::min(count, first + kPerBatch); ++i)
            batch << Generated(i);
        if (!store.Writer().Import(batch))
            return Fail(store.LastError());
    }
    const double recordSeconds = Seconds(timer);
    std::printf("record %d experiments of %d samples (trail entries included, %d per transaction): %.1f s, %.2f ms "
                "each\n",
                count, kSamples, kPerBatch, recordSeconds, recordSeconds * 1000.0 / count);

    std::vector<double> each;
    timer.start();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer one;
        one.start();
        // The whole experiment is regenerated just for its order id, so that build time is inside
        // each signature's measured time.
        SignRequest request{Generated(i).facts.orderId, SignatureMeaning::Reviewed, QString::fromStdString(password)};
        if (!SignExperiment(store, request, &error))
            return Fail(error);
        each.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
    }
    const double signSeconds = Seconds(timer);
    // After sorting, the median is element size / 2 and the 95th percentile is element size * 95 /
    // 100. With 10,000 signatures these are elements 5,000 and 9,500.
    std::sort(each.begin(), each.end());
    std::printf("sign %d experiments one by one: %.1f s; per signature median %.2f ms, 95th percentile %.2f ms\n",
                count, signSeconds, each[each.size() / 2], each[each.size() * 95 / 100]);

    AuditTrail trail = store.Trail();
    std::vector<double> states;
    std::vector<double> verifies;
    // Three rounds of both reads. After sorting, element 1 of each list is the median.
    for (int run = 0; run < 3; ++run) {
        timer.start();
        const auto signedStates = trail.SignedStates();
        states.push_back(Seconds(timer) * 1000.0);
        // Every experiment must come back with a state, so the count must equal the number
        // recorded.
        if (!signedStates || signedStates->size() != count)
            return Fail(QStringLiteral("states: ") + trail.LastError());
        timer.start();
        const auto report = trail.Verify();
        verifies.push_back(Seconds(timer));
        // The trail must be intact and hold exactly two entries per experiment, matching one
        // import and one signature each.
        if (!report || !report->Intact() || report->entries != 2 * count)
            return Fail(QStringLiteral("verify: ") + trail.LastError());
    }
    std::sort(states.begin(), states.end());
    std::sort(verifies.begin(), verifies.end());
    std::printf("state of every experiment for the list: median of 3 %.1f ms\n", states[1]);
    std::printf("verify %d revisions and %d entries: median of 3 %.2f s\n", count, 2 * count, verifies[1]);
    return 0;
}
