// Timings of the experiment records at lab scale: a generator fills a database with experiments of 90 samples
// each, then the tool measures a date-range + text query returning about 1,000 experiments, opening the records
// window, recording one experiment from the editor, and importing a folder of experiment files.
//
//   bench_records --db sqlite:/tmp/r.sqlite [--experiments 100000] [--import-files 10000]
//   bench_records --db postgresql://localhost:5432/bench?user=me ...
#include "BenchTools.h"
#include "base/Clock.h"
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "records/ExperimentSnapshot.h"
#include "records/RecordImport.h"
#include "records/RecordKeeper.h"
#include "records/RecordStore.h"
#include "records/RecordsWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kSamples = 90;
constexpr int kKits = 20;
constexpr int kPerDay = 100;
const QDate kFirstDay(2023, 1, 1);

// Experiment i gets kit i % kKits, so only every twentieth experiment is a "PRRS Antibody" one,
// the kit the text query looks for.
const char* const kKitNames[kKits] = {"PRRS Antibody",   "CSFV Antibody",   "PRV gE Antibody", "PRV gB Antibody",
                                      "PCV2 Antibody",   "FMDV O Antibody", "ASFV Antibody",   "PEDV Antibody",
                                      "TGEV Antibody",   "Mycoplasma hyo",  "APP ApxIV",       "Lawsonia",
                                      "Swine Influenza", "JEV Antibody",    "PPV Antibody",    "Salmonella",
                                      "Toxoplasma",      "Brucella",        "NDV Antibody",    "AIV H5 Antibody"};

// Builds experiment i from i alone. Its date is i / kPerDay days after kFirstDay, at i % kPerDay
// minutes past 08:00. For i = 12345 that is day 123 (2023-05-04) at 08:45, giving order id
// "20230504084500" followed by "345".
StoredExperiment Generated(int i)
{
    StoredExperiment experiment;
    ExperimentFacts& facts = experiment.facts;
    const QDateTime date(kFirstDay.addDays(i / kPerDay), QTime(8, 0).addSecs((i % kPerDay) * 60));
    facts.orderId =
        date.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
    facts.testDate = date;
    facts.kitName = QString::fromLatin1(kKitNames[i % kKits]);
    facts.productCode = QStringLiteral("DH-%1").arg(i % kKits, 3, 10, QLatin1Char('0'));
    facts.kitBrand = QStringLiteral("Corvane");
    facts.kitLot = QStringLiteral("L%1").arg(2300 + (i / 3000));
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
    // Experiments whose index is a multiple of 17 (0, 17, 34, …) are marked invalid.
    calc.validity = i % 17 ? Validity::Valid : Validity::Invalid;
    // i % 13 moves the positive control between 1.10 and 1.22, and i % 11 moves the negative
    // between 0.080 and 0.100.
    calc.positive = 1.1 + (i % 13) * 0.01;
    calc.negative = 0.08 + (i % 11) * 0.002;
    calc.cv = 0.3;
    // Two control rows, P and N, come before the 90 sample rows, so each experiment holds 92
    // result rows.
    calc.rows << ResultRow::FromTexts(QStringLiteral("P"), QStringLiteral("A1,B1"), QStringLiteral("1.2000"), {}, {},
                                      {})
              << ResultRow::FromTexts(QStringLiteral("N"), QStringLiteral("C1,D1"), QStringLiteral("0.1000"), {}, {},
                                      {});
    // The same remark goes both into the facts and into the sample's result row.
    for (int s = 1; s <= kSamples; ++s) {
        const QString id = QStringLiteral("S%1").arg(s);
        const QString remark = QStringLiteral("farm %1 pen %2").arg(i % 50).arg(s);
        facts.sampleIds << id;
        facts.remarks << remark;
        calc.rows << ResultRow::FromTexts(id, QStringLiteral("E%1").arg(s), QStringLiteral("0.4800"),
                                          QStringLiteral("0.35"), QStringLiteral("+"), remark);
    }
    experiment.sectionText = QStringLiteral("[%1]\r\nKitName=%2\r\n").arg(facts.orderId, facts.kitName);
    return experiment;
}

// Runs the work once and returns its wall-clock time in milliseconds, taken from nanoseconds so
// short runs keep their fraction.
double TimeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A plate of 90 samples as the editor holds it.
void FillPlate(ExperimentRecord& record, int i)
{
    // Fills the editor's record from scratch: two P wells, two N wells, then S1 to S90. Each code
    // in turn goes down a column (row w % kRows) before moving to the next column.
    record.ResetToNew();
    record.SetText(ExperimentRecord::KitName, QString::fromLatin1(kKitNames[i % kKits]));
    record.SetText(ExperimentRecord::KitLotNo, QStringLiteral("L2405"));
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    record.SetMethod(JudgmentMethod::FromIndex(0));
    record.SetCount(ExperimentRecord::SampleRepeats, 1);
    record.SetCount(ExperimentRecord::SampleCount, kSamples);
    QStringList codes = {QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("N")};
    for (int k = 1; k <= kSamples; ++k)
        codes << QStringLiteral("S%1").arg(k);
    for (int w = 0; w < codes.size(); ++w) {
        const int row = w % ExperimentRecord::kRows;
        const int col = w / ExperimentRecord::kRows;
        record.SetLayoutCode(row, col, codes[w]);
        // Sample wells get 0.05 + w × 0.01, so S1, at w = 4, reads "0.0900".
        const double od = codes[w] == QLatin1String("P") ? 1.2 : codes[w] == QLatin1String("N") ? 0.1 : 0.05 + w * 0.01;
        record.SetAbsorbance(row, col, QString::number(od, 'f', 4));
    }
    // "2024" followed by i padded to 13 digits, so each i gives a distinct order id.
    record.SetOrderId(QStringLiteral("2024%1").arg(i, 13, 10, QLatin1Char('0')));
}

} // namespace

int main(int argc, char** argv)
{
    // Set unconditionally, so the records window can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BuildDictionary();
    const QStringList args = QApplication::arguments();
    const auto option = [&args](const char* name, const QString& fallback) {
        return OptionValue(args, name, fallback);
    };
    QString error;
    const auto location = RecordLocation::Parse(option("--db", QString()), &error);
    if (!location)
        return Fail(QStringLiteral("--db: ") + error);
    const int experiments = option("--experiments", QStringLiteral("100000")).toInt();
    const int importFiles = option("--import-files", QStringLiteral("10000")).toInt();

    RecordStore store;
    if (!store.Open(*location))
        return Fail(store.LastError());
    // Only the experiments that are still missing are generated, counting on from the number
    // already present, so a rerun with a larger --experiments extends the same database.
    const int present = store.Find({})->size();
    if (present < experiments) {
        const double ms = TimeMs([&] {
            for (int i = present; i < experiments; ++i) {
                if (!store.AddRevision(Generated(i)))
                    Fail(store.LastError());
            }
        });
        std::printf("generated %d experiments x %d samples: %.1f s (%.2f ms each)\n", experiments - present, kSamples,
                    ms / 1000, ms / std::max(1, experiments - present));
    }
    std::printf("database holds %d experiments\n", static_cast<int>(store.Find({})->size()));

    // 200 days hold 20,000 experiments, one kit in twenty of them matches: about 1,000 rows.
    RecordQuery query;
    query.from = kFirstDay.addDays(100);
    query.to = kFirstDay.addDays(299);
    query.text = QStringLiteral("prrs");
    int rows = 0;
    std::vector<double> queryTimes;
    // Nine runs of the same query; rows keeps the count from the last run.
    for (int run = 0; run < 9; ++run)
        queryTimes.push_back(TimeMs([&] { rows = store.Find(query)->size(); }));
    std::printf("date range + text query: %d experiments in %.1f ms (median of 9)\n", rows, Median(queryTimes));

    QuietUiServices quiet;
    RecordKeeper keeper(quiet);
    keeper.SetLocation(*location);
    keeper.Store();
    // Fixes the clock at noon on the day after the last generated day; 100000 experiments end on
    // day 999, so the clock reads day 1000. A window showing "the last month" therefore lists
    // generated experiments rather than ones relative to the real date.
    Clock::SetFixed(QDateTime(kFirstDay.addDays(experiments / kPerDay), QTime(12, 0)));
    std::vector<double> windowTimes;
    int listed = 0;
    for (int run = 0; run < 5; ++run) {
        // Each run builds, shows and destroys its own window, and processEvents lets queued work
        // finish inside the timed span.
        windowTimes.push_back(TimeMs([&] {
            RecordsWindow window(keeper, quiet);
            window.show();
            QApplication::processEvents();
            // The first QTableView found in the window; its row count less one is reported as the
            // number listed.
            listed = window.findChild<QTableView*>()->model()->rowCount() - 1;
        }));
    }
    std::printf("opening the records window (last month, %d experiments listed): %.1f ms (median of 5)\n", listed,
                Median(windowTimes));

    ExperimentRecord record(quiet);
    std::vector<double> recordTimes;
    // The same record is refilled each run with run as its index, so the 21 recordings carry 21
    // distinct order ids.
    for (int run = 0; run < 21; ++run) {
        FillPlate(record, run);
        // The snapshot is taken inside the timed lambda, so it counts toward the recording time.
        recordTimes.push_back(TimeMs([&] { keeper.RecordExperiment(*SnapshotOfRecord(record, nullptr)); }));
    }
    std::printf("recording one experiment of %d samples (with its recalculation): %.1f ms (median of 21)\n", kSamples,
                Median(recordTimes));

    if (importFiles > 0) {
        // --keep-files FOLDER writes the files there (and reuses them on the next run).
        QTemporaryDir temporary;
        const QString folder = option("--keep-files", temporary.path());
        // Files are written only when the folder holds fewer than requested. Their indexes start
        // at 1000000, so their order ids differ from those of the 21 recordings above.
        if (RecordImporter::ExperimentFiles(folder).size() < importFiles) {
            for (int i = 0; i < importFiles; ++i) {
                FillPlate(record, 1000000 + i);
                // Spreads the files over ten subfolders, bench0 to bench9, by i % 10; the result
                // of each save is not checked.
                SaveToFile(record, folder + QStringLiteral("/bench%1/plate%2.ezz").arg(i % 10).arg(i), quiet);
            }
        }
        ImportSummary summary;
        // Imports into the store that already holds the generated experiments, not into a new
        // database.
        const double ms = TimeMs([&] { summary = RecordImporter(store).ImportFolder(folder); });
        std::printf("importing %d experiment files: %.1f s (%d imported, %d present, %d unreadable)\n", importFiles,
                    ms / 1000, summary.imported, summary.alreadyPresent, static_cast<int>(summary.problems.size()));
    }
    return 0;
}
