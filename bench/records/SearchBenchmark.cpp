// Timings of the records list at lab scale: 100,000 experiments of 90 samples (their list facts and search text,
// written straight into the tables in one transaction), 69,700 of them at 100 a day, then a month of 30,000
// (November 2024) and one of 300 (December 2024). Measured, median of --runs: the text filter alone and with a date
// range, the records window's first page with its totals for the full and the quiet month, and with --cli the whole
// "records list" process (taking turns with another build of the tool given by --cli-other).
//
//   bench_records_search --db sqlite:/tmp/search.sqlite [--experiments 100000] [--runs 15] [--cli PATH
//                        [--cli-other PATH]]
//   bench_records_search --postgres ...     (a throw-away PostgreSQL 15 server, as the tests start it)
#include "records/RecordListModel.h"
#include "records/RecordSchema.h"
#include "records/RecordSql.h"
#include "records/RecordStore.h"

#ifdef CORVANE_BENCH_POSTGRES
#include "BenchTools.h"
#include "PostgresServer.h"
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Each experiment puts 90 sample ids and 90 farm-and-pen places into its search text, and 90 into
// result_samples.
constexpr int kSamples = 90;
constexpr int kKits = 20;
// Rows per INSERT statement. Fifty rows of 23 values bind 1,150 values per statement, so 100,000
// experiments take 2,000 statements.
constexpr int kRowsPerInsert = 50;
const QDate kFullMonth(2024, 11, 1);
const QDate kQuietMonth(2024, 12, 1);

// Experiment i takes kit i % 20, so only index 0 puts 'prrs' into the search text. That is one
// experiment in twenty, or 5,000 of 100,000.
const char* const kKitNames[kKits] = {"PRRS Antibody",   "CSFV Antibody",   "PRV gE Antibody", "PRV gB Antibody",
                                      "PCV2 Antibody",   "FMDV O Antibody", "ASFV Antibody",   "PEDV Antibody",
                                      "TGEV Antibody",   "Mycoplasma hyo",  "APP ApxIV",       "Lawsonia",
                                      "Swine Influenza", "JEV Antibody",    "PPV Antibody",    "Salmonella",
                                      "Toxoplasma",      "Brucella",        "NDV Antibody",    "AIV H5 Antibody"};

// Experiment i's test time: 100 a day up to November 2024, 1,000 a day in it, 10 a day in December.
QDateTime TestTime(int i, int experiments)
{
    const int quiet = 300;
    const int full = 30000;
    // With the default 100,000 experiments, 69,700 come before November. Below 30,300 experiments
    // none do and the full month is filled first, so a small run leaves December short or empty.
    const int before = std::max(0, experiments - full - quiet);
    // Counting back from November 1: the unary minus applies before the division, which truncates
    // toward zero. So i from before - 100 to before - 1 falls on October 31, and i = 0 with 69,700
    // before falls 697 days back. Each day's 100 experiments start at 8:00, one a minute.
    if (i < before)
        return QDateTime(kFullMonth.addDays(-(before - i + 99) / 100), QTime(8, 0).addSecs((i % 100) * 60));
    // November holds 1,000 a day for 30 days, 30 seconds apart, from 8:00 to 16:19:30.
    if (i < before + full)
        return QDateTime(kFullMonth.addDays((i - before) / 1000), QTime(8, 0).addSecs(((i - before) % 1000) * 30));
    // December holds the last 300 at 10 a day, December 1 to 30. Here i % 10 picks one of ten
    // slots, 10 minutes apart from 9:00.
    return QDateTime(kQuietMonth.addDays((i - before - full) / 10), QTime(9, 0).addSecs((i % 10) * 600));
}

// The 23 values of experiment i's row, in the order of the column list in Generate.
QVariantList Row(int i, int experiments)
{
    const QDateTime tested = TestTime(i, experiments);
    const QString kit = QString::fromLatin1(kKitNames[i % kKits]);
    const QString code = QStringLiteral("DH-%1").arg(i % kKits, 3, 10, QLatin1Char('0'));
    // The lot changes every 3,000 experiments. L2305 covers i from 15,000 to 17,999, and the
    // 'l2305' search looks for it.
    const QString lot = QStringLiteral("L%1").arg(2300 + i / 3000);
    const QString tester = QStringLiteral("Tester %1").arg(i % 7);
    const QString reviewer = QStringLiteral("Reviewer %1").arg(i % 3);
    QStringList parts = {kit, code, lot, tester, reviewer};
    for (int s = 1; s <= kSamples; ++s)
        parts << QStringLiteral("S%1").arg(s);
    for (int s = 1; s <= kSamples; ++s)
        parts << QStringLiteral("farm %1 pen %2").arg(i % 50).arg(s);
    // The order id is the test time to the second plus i % 1000 in three digits. For example, i =
    // 69,700 at the default count is tested November 1 at 8:00:00 and gets 20241101080000700.
    const QString orderId =
        tested.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
    return {orderId,
            1,
            1,
            0,
            tested.addSecs(7200).toUTC().toString(Qt::ISODateWithMs),
            RecordSql::DateText(tested),
            code,
            kit,
            QStringLiteral("Corvane"),
            lot,
            QStringLiteral("ELISA"),
            tester,
            reviewer,
            0,
            QString::number(kSamples),
            QStringLiteral("1"),
            QStringLiteral("2"),
            QStringLiteral("2"),
            QStringLiteral("0"),
            i % 17 ? 1 : 2,
            kSamples,
            parts.join(QChar(RecordSql::kSearchSeparator)).toLower(),
            QStringLiteral("[%1]\r\nKitName=%2\r\n").arg(orderId, kit)};
}

// Appends experiments from through experiments - 1 inside one transaction, continuing after the
// rows an earlier run left. TestTime takes this run's target count, so each new row's date follows
// this run's --experiments. Returns false as soon as a statement fails.
bool Generate(RecordStore& store, int from, int experiments)
{
    const QString columns = QStringLiteral(
        "order_id, revision, is_latest, deleted, recorded_at, test_date, product_code, kit_name, kit_brand, kit_lot,"
        " test_method, tester, reviewer, method_index, sample_count, sample_repeats, positive_repeats,"
        " negative_repeats, blank_repeats, validity, result_samples, search_text, section_text");
    const QString marks = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    RecordConnection& connection = store.Connection();
    return connection.Transaction([&] {
        QSqlQuery query = connection.NewQuery();
        // count clamps the last batch. For example, from 99,990 to 100,000 makes a single
        // statement of 10 rows.
        for (int first = from; first < experiments; first += kRowsPerInsert) {
            const int count = std::min(kRowsPerInsert, experiments - first);
            QVariantList values;
            QStringList rows;
            for (int i = first; i < first + count; ++i) {
                values << Row(i, experiments);
                rows << marks;
            }
            // One statement per batch, with the placeholder group repeated once per row. The same
            // QSqlQuery is reused for every batch.
            if (!connection.Run(query,
                                QStringLiteral("INSERT INTO experiments (%1) VALUES %2").arg(columns, rows.join(u',')),
                                values, QStringLiteral("cannot generate")))
                return false;
        }
        return true;
    });
}

// Processor time of this process and of its finished children, in ms: on a shared machine the wall time counts the
// waits for a processor too, so both are shown.
double CpuMs()
{
    timespec own{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    rusage children{};
    // RUSAGE_CHILDREN counts only children that have ended and been waited for, so a child process
    // must have finished before this reading includes it.
    getrusage(RUSAGE_CHILDREN, &children);
    // Converts a timeval of seconds and microseconds to milliseconds.
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return static_cast<double>(own.tv_sec) * 1e3 + static_cast<double>(own.tv_nsec) / 1e6 + ms(children.ru_utime) +
           ms(children.ru_stime);
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// Runs work the given number of times, each timed on its own, and returns the median wall and
// processor times. Anything work writes through its captures is left from the last run, which is
// how callers read row counts.
Timing MedianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> walls;
    std::vector<double> cpus;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        const double cpu = CpuMs();
        timer.start();
        work();
        walls.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpus.push_back(CpuMs() - cpu);
    }
    return {Median(walls), Median(cpus)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Options are looked up by name. A value that is not a number becomes 0 through toInt.
    const auto option = [&args](const char* name, const QString& fallback) {
        return OptionValue(args, name, fallback);
    };
    const int experiments = option("--experiments", QStringLiteral("100000")).toInt();
    const int runs = option("--runs", QStringLiteral("15")).toInt();
    const QString cli = option("--cli", QString());
    const QString cliOther = option("--cli-other", QString());

    RecordLocation location;
#ifdef CORVANE_BENCH_POSTGRES
    std::unique_ptr<PostgresServer> server;
    // PostgreSQL is used only in a build with CORVANE_BENCH_POSTGRES when --postgres is given. The
    // server object lives until main returns.
    if (args.contains(QStringLiteral("--postgres"))) {
        QString why;
        server = PostgresServer::Start(&why);
        if (!server)
            return Fail(why);
        location = server->NewDatabase();
    } else
#endif
    {
        // Without CORVANE_BENCH_POSTGRES the braces around this block stand alone and always run;
        // with it they are the else branch.
        QString error;
        const auto parsed = RecordLocation::Parse(option("--db", QString()), &error);
        if (!parsed)
            return Fail(QStringLiteral("--db: ") + error);
        location = *parsed;
    }

    {
        // A writing store that is closed at the end of its block, before the read-only store below
        // opens.
        RecordStore store;
        if (!store.Open(location))
            return Fail(store.LastError());
        // The count with an empty query decides what to add. Only the difference up to
        // --experiments is generated, and nothing when the table already holds as many rows or
        // more.
        const int present = store.Totals({})->experiments;
        if (present < experiments) {
            QElapsedTimer timer;
            timer.start();
            if (!Generate(store, present, experiments))
                return Fail(store.LastError());
            std::printf("generated %d experiments in %.1f s\n", experiments - present, timer.elapsed() / 1000.0);
            // A server that has run a while has analysed and vacuumed its tables (its autovacuum does); a new SQLite
            // file is used as it comes.
            if (!store.Connection().IsSqlite())
                store.Connection().NewQuery().exec(QStringLiteral("VACUUM ANALYZE experiments"));
        }
    }
    RecordStore store;
    // Every timing below goes through read-only access.
    if (!store.Open(location, RecordAccess::Read))
        return Fail(store.LastError());
    std::printf("%s: %d experiments, search index %s\n", qPrintable(location.ToText()), store.Totals({})->experiments,
                store.Connection().HasSearchIndex() ? "present" : "absent");

    struct Search
    {
        const char* name;
        QString text;
        QDate from;
        QDate to;
    };
    // At the default count, March 1 to September 16, 2023 (200 days) lies in the 100-a-day part.
    // That range holds 20,000 experiments, 1,000 of them with kit index 0.
    const Search searches[] = {
        {"text 'prrs', 200 days", QStringLiteral("prrs"), QDate(2023, 3, 1), QDate(2023, 9, 16)},
        {"text 'prrs', all days", QStringLiteral("prrs"), {}, {}},
        {"text 'l2305' (one lot), all days", QStringLiteral("l2305"), {}, {}},
        {"text 'farm 17 pen 5', 200 days", QStringLiteral("farm 17 pen 5"), QDate(2023, 3, 1), QDate(2023, 9, 16)},
        {"text 's9' (two characters, no index), 200 days", QStringLiteral("s9"), QDate(2023, 3, 1), QDate(2023, 9, 16)},
    };
    std::printf("\nsearch, whole list (median of %d):\n", runs);
    for (const Search& search : searches) {
        RecordQuery query;
        query.text = search.text;
        query.from = search.from;
        query.to = search.to;
        int rows = 0;
        // The printed row count comes from the last run.
        const Timing t = MedianMs(runs, [&] { rows = static_cast<int>(store.Find(query)->size()); });
        std::printf("  %-50s %6d rows  %7.2f ms (processor %7.2f ms)\n", search.name, rows, t.wall, t.cpu);
    }

    std::printf("\nrecords window's list: totals and first page, test or recording day (median of %d):\n", runs);
    const std::pair<const char*, QDate> months[] = {{"November 2024 (30,000)", kFullMonth},
                                                    {"December 2024 (300)", kQuietMonth}};
    for (const QString& text : {QString(), QStringLiteral("prrs")}) {
        for (const auto& [name, month] : months) {
            RecordQuery query;
            query.from = month;
            // The last day of the month, for example November 1 + 1 month - 1 day = November 30.
            query.to = month.addMonths(1).addDays(-1);
            query.orRecorded = true;
            query.text = text;
            // One model serves all runs of a month, and each Load starts it over. The printed
            // totals are those of the last run.
            RecordListModel model;
            // The first timing covers Load alone. The second adds fetchMore, which reads the next
            // page.
            const Timing first = MedianMs(runs, [&] { model.Load(query, [&store] { return &store.Reader(); }); });
            const Timing second = MedianMs(runs, [&] {
                model.Load(query, [&store] { return &store.Reader(); });
                model.fetchMore({});
            });
            std::printf("  %-24s text '%s': %6d listed, first page %7.2f ms (processor %7.2f), with the second "
                        "%7.2f ms (%7.2f)\n",
                        name, qPrintable(text), model.Totals().experiments, first.wall, first.cpu, second.wall,
                        second.cpu);
        }
    }

    if (!cli.isEmpty()) {
        // The list a user asks for, and one that reads nothing: the process's start, connection and version check
        // alone. With --cli-other (another build of the tool) the two builds take turns, run by run.
        const QStringList list = {QStringLiteral("records"), QStringLiteral("list"), QStringLiteral("--db"),
                                  location.ToText()};
        // No generated experiment is tested after 2024, so --from 2030-01-01 lists nothing and the
        // time is that of start-up, connection and version check.
        const std::pair<const char*, QStringList> lists[] = {
            {"--from 2023-03-01 --to 2023-09-16 --query prrs",
             list + QStringList{QStringLiteral("--from"), QStringLiteral("2023-03-01"), QStringLiteral("--to"),
                                QStringLiteral("2023-09-16"), QStringLiteral("--query"), QStringLiteral("prrs")}},
            {"--from 2030-01-01 (none: start-up)",
             list + QStringList{QStringLiteral("--from"), QStringLiteral("2030-01-01")}}};
        QStringList tools{cli};
        if (!cliOther.isEmpty())
            tools << cliOther;
        std::printf("\n'records list', whole process (median of %d):\n", runs);
        for (const auto& [name, arguments] : lists) {
            std::vector<std::vector<double>> walls(tools.size());
            std::vector<std::vector<double>> cpus(tools.size());
            std::vector<int> lines(tools.size());
            // Runs are the outer loop and builds the inner one, so the builds alternate and a
            // slowdown of the machine falls on both.
            for (int run = 0; run < runs; ++run) {
                for (int t = 0; t < tools.size(); ++t) {
                    // The median of one run is that run's timing. Its processor time takes in the
                    // child's, because waitForFinished(-1) waits without limit before CpuMs reads
                    // RUSAGE_CHILDREN.
                    const Timing once = MedianMs(1, [&] {
                        QProcess process;
                        process.start(tools.at(t), arguments);
                        process.waitForFinished(-1);
                        // Counts the newline characters in standard output, kept from each build's
                        // last run.
                        lines[t] = static_cast<int>(process.readAllStandardOutput().count('\n'));
                    });
                    walls[t].push_back(once.wall);
                    cpus[t].push_back(once.cpu);
                }
            }
            for (int t = 0; t < tools.size(); ++t) {
                std::printf("  %-48s %-12s %5d lines  %6.1f ms, processor %6.1f ms\n", name,
                            t == 0 ? "--cli" : "--cli-other", lines[t], Median(walls[t]), Median(cpus[t]));
            }
        }
    }
    return 0;
}
