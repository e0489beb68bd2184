#include "StoreFixture.h"

#include "base/Clock.h"
#include "records/AuditTrail.h"
#include "records/RecordSchema.h"

#include "support/GTestQt.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <thread>

namespace {

const QDateTime kMay3 = QDateTime(QDate(2023, 5, 3), QTime(15, 18, 42));

QStringList OrderIds(const QVector<ExperimentSummary>& found)
{
    QStringList ids;
    for (const ExperimentSummary& summary : found)
        ids << summary.facts.orderId;
    return ids;
}

using RecordStoreTest = StoreFixture;

TEST_P(RecordStoreTest, KeepsEverythingOfAnExperiment)
{
    const StoredExperiment written =
        MakeExperiment("20230503151842123", kMay3, "猪瘟抗体", "L2305", 3, {"farm 7", "", "复检"});
    ASSERT_TRUE(m_store.AddRevision(written)) << m_store.LastError().toStdString();

    const std::optional<StoredExperiment> read = m_store.Latest("20230503151842123");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->revision, 1);
    EXPECT_EQ(read->sectionText, written.sectionText);
    EXPECT_EQ(read->facts.testDate, kMay3);
    EXPECT_EQ(read->facts.kitName, "猪瘟抗体");
    EXPECT_EQ(read->facts.kitLot, "L2305");
    EXPECT_EQ(read->facts.sampleCount, "3");
    EXPECT_EQ(read->calculation.validity, Validity::Valid);
    EXPECT_EQ(read->calculation.positive, 1.2);
    EXPECT_EQ(read->calculation.negative, 0.1);
    EXPECT_FALSE(read->calculation.blank);
    EXPECT_EQ(read->calculation.cv, 0.25);
    EXPECT_EQ(read->calculation.rows, written.calculation.rows);
    EXPECT_TRUE(read->recordedAt.isValid());
    EXPECT_EQ(m_store.SchemaVersion(), RecordSchema::LatestVersion(GetParam()));
}

TEST_P(RecordStoreTest, KeepsConcentrationsFlagsAndDilutions)
{
    const StoredExperiment written = MakeCurveExperiment("C", kMay3);
    ASSERT_TRUE(m_store.AddRevision(written)) << m_store.LastError().toStdString();
    const std::optional<StoredExperiment> read = m_store.Latest("C");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->calculation.rows, written.calculation.rows);
    EXPECT_EQ(read->calculation.rows[2].concentration, 60.0);
    EXPECT_EQ(read->calculation.rows[3].concentrationFlag, ConcentrationFlag::AboveUloq);
}

// A database written before concentrations were kept and searches were indexed is brought up to date on opening;
// its rows stay as they were.
TEST_P(RecordStoreTest, AnOlderDatabaseGainsTheConcentrationColumnsAndTheSearchIndex)
{
    const StoredExperiment written = MakeExperiment("A", kMay3, "PRRS", "L1");
    ASSERT_TRUE(m_store.AddRevision(written));
    m_store.Close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(GetParam() == RecordLocation::Engine::Sqlite ? "QSQLITE" : "QPSQL",
                                                    "older-schema");
        db.setDatabaseName(m_location.engine == RecordLocation::Engine::Sqlite ? m_location.path : m_location.database);
        db.setHostName(m_location.host);
        db.setPort(m_location.port);
        db.setUserName(m_location.user);
        ASSERT_TRUE(db.open());
        // Back to version 2: without the search index and the recording-day index (version 4) and without the
        // concentration columns (version 3).
        QStringList undo = GetParam() == RecordLocation::Engine::Sqlite
                               ? QStringList{"DROP TRIGGER experiments_search_add", "DROP TABLE experiments_search"}
                               : QStringList{"DROP INDEX experiments_search"};
        undo << "DROP INDEX experiments_recorded"
             << "DROP INDEX experiments_counts"
             << "DELETE FROM schema_version WHERE version > 2";
        for (const QString& statement :
             QStringList{QStringLiteral("ALTER TABLE result_rows DROP COLUMN concentration"),
                         QStringLiteral("ALTER TABLE result_rows DROP COLUMN concentration_flag"),
                         QStringLiteral("ALTER TABLE result_rows DROP COLUMN dilution")} +
                 undo) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("older-schema");

    ASSERT_TRUE(m_store.Open(m_location)) << m_store.LastError().toStdString();
    EXPECT_EQ(m_store.SchemaVersion(), RecordSchema::LatestVersion(GetParam()));
    EXPECT_EQ(m_store.Latest("A")->calculation.rows, written.calculation.rows);
    // The experiments recorded before are in the new search index.
    EXPECT_TRUE(m_store.Connection().HasSearchIndex());
    RecordQuery kit;
    kit.text = "prrs";
    EXPECT_EQ(OrderIds(*m_store.Find(kit)), QStringList{"A"});
    const StoredExperiment curve = MakeCurveExperiment("C", kMay3);
    ASSERT_TRUE(m_store.AddRevision(curve)) << m_store.LastError().toStdString();
    EXPECT_EQ(m_store.Latest("C")->calculation.rows, curve.calculation.rows);
    // The rows recorded before keep their fingerprints; the new ones are checked with their concentrations.
    AuditTrail trail = m_store.Trail();
    const std::optional<VerifyReport> report = trail.Verify();
    ASSERT_TRUE(report) << trail.LastError().toStdString();
    EXPECT_TRUE(report->Intact());
}

TEST_P(RecordStoreTest, EachChangedRecordingIsANewRevisionAndTheListShowsTheLatest)
{
    StoredExperiment experiment = MakeExperiment("20230503151842123", kMay3, "PRRS", "L1");
    ASSERT_TRUE(m_store.AddRevision(experiment));
    const auto again = m_store.AddRevision(experiment);
    ASSERT_TRUE(again);
    experiment.sectionText += "Tester=Wang\r\n";
    experiment.facts.tester = "Wang";
    const auto changed = m_store.AddRevision(experiment);
    ASSERT_TRUE(changed);
    EXPECT_NE(*again, *changed);

    const auto revisions = m_store.Revisions("20230503151842123");
    ASSERT_TRUE(revisions);
    ASSERT_EQ(revisions->size(), 2) << "an unchanged recording adds nothing";
    EXPECT_EQ(revisions->at(0).facts.tester, "Li Wei");
    EXPECT_EQ(revisions->at(1).facts.tester, "Wang");
    EXPECT_EQ(revisions->at(1).revision, 2);

    const auto found = m_store.Find({});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1);
    EXPECT_EQ(found->at(0).revision, 2);
    EXPECT_EQ(found->at(0).facts.tester, "Wang");
    EXPECT_EQ(found->at(0).resultSampleCount, 3);
}

struct SearchCase
{
    const char* name;
    QDate from;
    QDate to;
    QString text;
    QStringList expected; // newest test date first
    QStringList orderIds = {};
};

class RecordSearchTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto record = [this](const StoredExperiment& experiment) {
            ASSERT_TRUE(m_store.AddRevision(experiment)) << m_store.LastError().toStdString();
        };
        record(MakeExperiment("A", QDateTime(QDate(2024, 3, 1), QTime(0, 0)), "猪瘟抗体", "L-100", 2, {"Farm_7"}));
        record(MakeExperiment("B", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), "PRRS Antibody", "L-200", 2,
                              {"100% sure"}));
        record(MakeExperiment("C", QDateTime(QDate(2024, 3, 6), QTime(8, 0)), "PRRS Antibody", "L-300", 2,
                              {"retest", "say \"hi\" c:\\x"}));
    }

    // Takes the search text's index away, as on a database where it could not be made.
    void DropSearchIndex()
    {
        const QStringList statements =
            GetParam() == RecordLocation::Engine::Sqlite
                ? QStringList{"DROP TRIGGER experiments_search_add", "DROP TABLE experiments_search"}
                : QStringList{"DROP INDEX experiments_search"};
        m_store.Close();
        {
            SideConnection side(m_location);
            for (const QString& statement : statements)
                ASSERT_EQ(side.Exec(statement), QString());
        }
        ASSERT_TRUE(m_store.Open(m_location)) << m_store.LastError().toStdString();
    }
};

const SearchCase kSearches[] = {
    {"Everything", {}, {}, "", {"C", "B", "A"}},
    {"ToDayIsIncluded", {}, QDate(2024, 3, 5), "", {"B", "A"}},
    {"FromDayIsIncluded", QDate(2024, 3, 5), {}, "", {"C", "B"}},
    {"OneDay", QDate(2024, 3, 1), QDate(2024, 3, 1), "", {"A"}},
    {"KitWithoutRegardToCase", {}, {}, "prrs antibody", {"C", "B"}},
    {"ChineseKit", {}, {}, "瘟抗", {"A"}},
    {"Lot", {}, {}, "l-300", {"C"}},
    {"Tester", {}, {}, "li wei", {"C", "B", "A"}},
    {"Reviewer", {}, {}, "Zhang", {"C", "B", "A"}},
    {"Remark", {}, {}, "retest", {"C"}},
    {"SampleId", {}, {}, "s2", {"C", "B", "A"}},
    {"PercentIsLiteral", {}, {}, "0% s", {"B"}},
    {"UnderscoreIsLiteral", {}, {}, "m_7", {"A"}},
    {"UnderscoreMatchesNoOtherCharacter", {}, {}, "farm 7", {}},
    {"QuoteIsLiteral", {}, {}, "'; DROP TABLE experiments; --", {}},
    {"DateAndText", QDate(2024, 3, 6), {}, "prrs", {"C"}},
    {"OrderIds", {}, {}, "", {"C", "A"}, {"A", "C", "Z"}},
    {"NoMatchAcrossFields", {}, {}, "l-100li", {}},
    {"SeparatorIsNotSearchable", {}, {}, "l-100\x1fli", {}},
    {"ThreeChineseCharacters", {}, {}, "猪瘟抗", {"A"}},
    {"TwoCharacters", {}, {}, "L-", {"C", "B", "A"}},
    {"OneCharacter", {}, {}, "%", {"B"}},
    {"DoubleQuotesAreLiteral", {}, {}, "\"hi\"", {"C"}},
    {"BackslashIsLiteral", {}, {}, "c:\\x", {"C"}},
    {"BackslashMatchesNoOtherCharacter", {}, {}, "c:\\y", {}},
    {"EveryTrigramPresentButNotTheText", {}, {}, "prrs antibodyprrs antibody", {}},
};

// The same rows with the search text's trigram index and without it.
TEST_P(RecordSearchTest, FindsByDateRangeAndText)
{
    EXPECT_TRUE(m_store.Connection().HasSearchIndex());
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "not indexed");
        if (!indexed) {
            DropSearchIndex();
            ASSERT_FALSE(m_store.Connection().HasSearchIndex());
        }
        for (const SearchCase& search : kSearches) {
            SCOPED_TRACE(search.name);
            RecordQuery query;
            query.from = search.from;
            query.to = search.to;
            query.text = search.text;
            query.orderIds = search.orderIds;
            const auto found = m_store.Find(query);
            ASSERT_TRUE(found) << m_store.LastError().toStdString();
            EXPECT_EQ(OrderIds(*found), search.expected);
            EXPECT_EQ(m_store.Totals(query)->experiments, search.expected.size());
        }
    }
    const auto all = m_store.Find({});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3) << "the search text never reaches SQL as SQL";
}

// The records window's range takes the day an experiment was recorded as well as its test date, so what was just
// saved with an older test date is found; the command line's range stays on the test date.
TEST_P(RecordStoreTest, ARangeOfTestOrRecordingDays)
{
    const auto recordAt = [this](const char* orderId, const QDate& tested, const QDateTime& recorded) {
        Clock::SetFixed(recorded);
        ASSERT_TRUE(m_store.AddRevision(MakeExperiment(orderId, QDateTime(tested, QTime(9, 0)), "PRRS", "L1")))
            << m_store.LastError().toStdString();
    };
    recordAt("TestedInMay", QDate(2024, 5, 20), QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
    recordAt("OldTestSavedToday", QDate(2023, 12, 1), QDateTime(QDate(2024, 5, 31), QTime(16, 0)));
    recordAt("SavedJustAfterMidnight", QDate(2023, 12, 2), QDateTime(QDate(2024, 5, 1), QTime(0, 5)));
    recordAt("SavedJustBeforeMidnight", QDate(2023, 12, 3), QDateTime(QDate(2024, 4, 30), QTime(23, 55)));
    recordAt("Neither", QDate(2023, 12, 4), QDateTime(QDate(2024, 1, 15), QTime(12, 0)));
    Clock::SetFixed(QDateTime());

    const struct
    {
        const char* name;
        QDate from;
        QDate to;
        bool orRecorded;
        QStringList expected;
    } cases[] = {
        {"MayTestedOrRecorded",
         QDate(2024, 5, 1),
         QDate(2024, 5, 31),
         true,
         {"TestedInMay", "SavedJustAfterMidnight", "OldTestSavedToday"}},
        {"MayTestedOnly", QDate(2024, 5, 1), QDate(2024, 5, 31), false, {"TestedInMay"}},
        {"LastDayRecorded", QDate(2024, 5, 31), QDate(2024, 5, 31), true, {"OldTestSavedToday"}},
        {"AprilRecordedTheDayBefore", QDate(2024, 4, 1), QDate(2024, 4, 30), true, {"SavedJustBeforeMidnight"}},
        {"OpenStart", {}, QDate(2023, 12, 1), true, {"OldTestSavedToday"}},
        {"OpenEnd", QDate(2024, 5, 21), {}, true, {"OldTestSavedToday"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordQuery query;
        query.from = c.from;
        query.to = c.to;
        query.orRecorded = c.orRecorded;
        const auto found = m_store.Find(query);
        ASSERT_TRUE(found) << m_store.LastError().toStdString();
        QStringList ids = OrderIds(*found);
        QStringList expected = c.expected;
        ids.sort();
        expected.sort();
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(m_store.Totals(query)->experiments, expected.size());
    }
}

TEST_P(RecordStoreTest, DeletedRecordsLeaveTheListButStayForGood)
{
    ASSERT_TRUE(m_store.AddRevision(MakeExperiment("A", kMay3, "PRRS", "L1")));
    ASSERT_TRUE(m_store.AddRevision(MakeExperiment("B", kMay3, "PRRS", "L1")));
    StoredExperiment second = MakeExperiment("B", kMay3, "PRRS", "L1");
    second.sectionText += "Reviewer=X\r\n";
    ASSERT_TRUE(m_store.AddRevision(second));

    ASSERT_TRUE(m_store.MarkDeleted({"B"})) << m_store.LastError().toStdString();
    EXPECT_EQ(OrderIds(*m_store.Find({})), QStringList{"A"});
    EXPECT_TRUE(m_store.Latest("B")) << "a deleted record stays readable";
    EXPECT_EQ(m_store.ControlTrend({})->size(), 1);

    EXPECT_FALSE(m_store.PurgeDeleted()) << "the records are append-only";
    EXPECT_TRUE(m_store.LastError().contains("kept for good")) << m_store.LastError().toStdString();
    EXPECT_EQ(m_store.Revisions("B")->size(), 2);

    ASSERT_TRUE(m_store.AddRevision(second));
    EXPECT_EQ(OrderIds(*m_store.Find({})), (QStringList{"B", "A"}))
        << "saving a deleted experiment again brings it back";
    EXPECT_EQ(m_store.Revisions("B")->size(), 3);
}

TEST_P(RecordStoreTest, ControlTrendOfAKitAndLotInTestDateOrder)
{
    const auto day = [](int d) { return QDateTime(QDate(2024, 4, d), QTime(9, 0)); };
    StoredExperiment late = MakeExperiment("late", day(20), "PRRS", "L1");
    late.calculation.positive = 1.5;
    StoredExperiment invalid = MakeExperiment("invalid", day(10), "PRRS", "L1");
    invalid.calculation.validity = Validity::Invalid;
    invalid.calculation.negative = 0.45;
    invalid.calculation.rows.resize(2);
    StoredExperiment layoutError = MakeExperiment("uncalculated", day(12), "PRRS", "L1");
    layoutError.calculation = StoredCalculation();
    for (const StoredExperiment& experiment :
         {late, invalid, layoutError, MakeExperiment("early", day(1), "PRRS", "L1"),
          MakeExperiment("other lot", day(2), "PRRS", "L2"), MakeExperiment("other kit", day(3), "CSFV", "L1")})
        ASSERT_TRUE(m_store.AddRevision(experiment)) << m_store.LastError().toStdString();

    ControlTrendQuery query;
    query.kitName = "PRRS";
    query.kitLot = "L1";
    const auto trend = m_store.ControlTrend(query);
    ASSERT_TRUE(trend);
    ASSERT_EQ(trend->size(), 3);
    EXPECT_EQ(trend->at(0).orderId, "early");
    EXPECT_EQ(trend->at(1).orderId, "invalid");
    EXPECT_EQ(trend->at(1).validity, Validity::Invalid);
    EXPECT_EQ(trend->at(1).negative, 0.45);
    EXPECT_EQ(trend->at(2).orderId, "late");
    EXPECT_EQ(trend->at(2).positive, 1.5);
    EXPECT_EQ(trend->at(2).testDate, day(20));

    query.kitLot.clear();
    query.from = QDate(2024, 4, 2);
    query.to = QDate(2024, 4, 10);
    EXPECT_EQ(m_store.ControlTrend(query)->size(), 2) << "other lot and invalid";

    const auto kits = m_store.RecordedKits();
    ASSERT_TRUE(kits);
    ASSERT_EQ(kits->size(), 3);
    EXPECT_EQ(kits->at(1).kitName, "PRRS");
    EXPECT_EQ(kits->at(1).kitLot, "L1");
    EXPECT_EQ(kits->at(1).experimentCount, 3);
}

TEST_P(RecordStoreTest, KnowsASectionItHoldsAlready)
{
    const StoredExperiment experiment = MakeExperiment("A", kMay3, "PRRS", "L1");
    EXPECT_EQ(m_store.ContainsSection("A", experiment.sectionText), false);
    ASSERT_TRUE(m_store.AddRevision(experiment));
    EXPECT_EQ(m_store.ContainsSection("A", experiment.sectionText), true);
    EXPECT_EQ(m_store.ContainsSection("A", experiment.sectionText + "x"), false);
}

TEST_P(RecordStoreTest, OpeningAgainKeepsTheRecordsAndANewerSchemaIsRefused)
{
    ASSERT_TRUE(m_store.AddRevision(MakeExperiment("A", kMay3, "PRRS", "L1")));
    m_store.Close();
    ASSERT_TRUE(m_store.Open(m_location)) << m_store.LastError().toStdString();
    EXPECT_EQ(m_store.Find({})->size(), 1);
    EXPECT_EQ(m_store.SchemaVersion(), RecordSchema::LatestVersion(GetParam()));
    m_store.Close();

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(GetParam() == RecordLocation::Engine::Sqlite ? "QSQLITE" : "QPSQL",
                                                    "newer-schema");
        db.setDatabaseName(m_location.engine == RecordLocation::Engine::Sqlite ? m_location.path : m_location.database);
        db.setHostName(m_location.host);
        db.setPort(m_location.port);
        db.setUserName(m_location.user);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("INSERT INTO schema_version (version) VALUES (99)");
        db.close();
    }
    QSqlDatabase::removeDatabase("newer-schema");
    // Neither for writing nor for reading: a store that half understands the database is never handed out.
    for (const RecordAccess access : {RecordAccess::Write, RecordAccess::Read}) {
        EXPECT_FALSE(m_store.Open(m_location, access));
        EXPECT_FALSE(m_store.IsOpen());
        EXPECT_TRUE(m_store.LastError().contains("newer version")) << m_store.LastError().toStdString();
        EXPECT_TRUE(m_store.LastError().contains("schema 99")) << m_store.LastError().toStdString();
    }
}

TEST(RecordStoreReachTest, AnUnreachableServerGivesAClearMessage)
{
    RecordLocation nowhere;
    nowhere.engine = RecordLocation::Engine::Postgres;
    nowhere.host = QDir::tempPath() + "/no-server-here";
    nowhere.database = "records";
    nowhere.user = "nobody";
    RecordStore store;
    EXPECT_FALSE(store.Open(nowhere));
    EXPECT_TRUE(store.LastError().contains("cannot open the records database")) << store.LastError().toStdString();
    EXPECT_FALSE(store.IsOpen());
}

TEST_P(RecordStoreTest, TwoWritersAtOnceLoseNothing)
{
    constexpr int kEach = 15;
    const auto writer = [this](const QString& prefix, bool* ok) {
        RecordStore store;
        *ok = store.Open(m_location);
        for (int i = 0; *ok && i < kEach; ++i) {
            StoredExperiment shared = MakeExperiment("shared", kMay3, "PRRS", prefix);
            shared.sectionText += QStringLiteral("Tester=%1-%2\r\n").arg(prefix).arg(i);
            *ok = store.AddRevision(shared) &&
                  store.AddRevision(MakeExperiment(prefix + QString::number(i), kMay3, "PRRS", "L"));
            if (!*ok)
                ADD_FAILURE() << store.LastError().toStdString();
        }
    };
    bool firstOk = false;
    bool secondOk = false;
    std::thread first(writer, QStringLiteral("a"), &firstOk);
    std::thread second(writer, QStringLiteral("b"), &secondOk);
    first.join();
    second.join();
    ASSERT_TRUE(firstOk && secondOk);

    const auto revisions = m_store.Revisions("shared");
    ASSERT_TRUE(revisions);
    ASSERT_EQ(revisions->size(), 2 * kEach);
    for (int i = 0; i < revisions->size(); ++i)
        EXPECT_EQ(revisions->at(i).revision, i + 1);
    EXPECT_EQ(m_store.Find({})->size(), 2 * kEach + 1) << "one latest revision per order ID";
}

TEST(RecordStoreLockTest, ALockedDatabaseGivesAClearMessageAfterTheBusyTimeout)
{
    QTemporaryDir folder;
    RecordLocation location;
    location.path = folder.filePath("records.sqlite");
    RecordStore store;
    store.SetBusyTimeout(200);
    ASSERT_TRUE(store.Open(location));
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "lock-holder");
        holder.setDatabaseName(location.path);
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
        EXPECT_FALSE(store.AddRevision(MakeExperiment("A", kMay3, "PRRS", "L1")));
        EXPECT_TRUE(store.LastError().contains("busy or locked")) << store.LastError().toStdString();
        lock.exec("ROLLBACK");
        holder.close();
    }
    QSqlDatabase::removeDatabase("lock-holder");
    EXPECT_TRUE(store.AddRevision(MakeExperiment("A", kMay3, "PRRS", "L1"))) << "works again once the lock is gone";
}

TEST_P(RecordStoreTest, AnImportIsRecordedWholeOrNotAtAll)
{
    using Outcome = RecordWriter::ImportOutcome;
    const bool sqlite = GetParam() == RecordLocation::Engine::Sqlite;
    // The database itself refuses the second experiment, after the first is written.
    const QStringList refuse =
        sqlite
            ? QStringList{"CREATE TRIGGER refuse BEFORE INSERT ON experiments WHEN NEW.order_id = 'B'"
                          " BEGIN SELECT RAISE(ABORT, 'refused by a trigger'); END"}
            : QStringList{"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.order_id = 'B' THEN"
                          " RAISE EXCEPTION 'refused by a trigger'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER refuse BEFORE INSERT ON experiments FOR EACH ROW EXECUTE FUNCTION refuse()"};
    SideConnection side(m_location);
    for (const QString& statement : refuse)
        ASSERT_EQ(side.Exec(statement), QString());

    RecordWriter& writer = m_store.Writer();
    const QVector<StoredExperiment> both = {MakeExperiment("A", kMay3, "PRRS", "L1"),
                                            MakeExperiment("B", kMay3, "PRRS", "L1")};
    EXPECT_FALSE(writer.Import(both));
    EXPECT_TRUE(m_store.LastError().contains("refused by a trigger")) << m_store.LastError().toStdString();
    EXPECT_EQ(m_store.Find({})->size(), 0) << "the first experiment went with the second";

    ASSERT_EQ(side.Exec("DROP TRIGGER refuse" + QString(sqlite ? "" : " ON experiments")), QString());
    EXPECT_EQ(writer.Import(both), QVector<Outcome>({Outcome::Recorded, Outcome::Recorded}));
    EXPECT_EQ(writer.Import({both[1], MakeExperiment("C", kMay3, "PRRS", "L1")}),
              QVector<Outcome>({Outcome::AlreadyPresent, Outcome::Recorded}));
    EXPECT_EQ(m_store.Find({})->size(), 3);
}

TEST_P(RecordStoreTest, RefusesAnExperimentWithoutOrderId)
{
    EXPECT_FALSE(m_store.AddRevision(MakeExperiment("", kMay3, "PRRS", "L1")));
    EXPECT_FALSE(m_store.LastError().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordStoreTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, RecordSearchTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

} // namespace
