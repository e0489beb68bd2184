// Result rows kept as values: a database a release left behind is upgraded in place and keeps every fingerprint,
// and recording one experiment at a time stores exactly what importing them does.
#include "PostgresServer.h"
#include "StoreFixture.h"

#include "lang/Language.h"
#include "records/RecordSchema.h"

#include "support/GTestQt.h"

#include <QFile>

namespace {

const QDateTime kMay3 = QDateTime(QDate(2023, 5, 3), QTime(15, 18, 42));

// The experiments of the fixture (see fixtures/make-release-records.sh).
const QString kPlain = QStringLiteral("20240510090000001");
const QString kSuspicious = QStringLiteral("20240511090000002");
const QString kPercent = QStringLiteral("20240512090000003");
const QString kInvalid = QStringLiteral("20240513090000004");

ResultRow RowOf(const QVector<ResultRow>& rows, const char* id)
{
    for (const ResultRow& row : rows) {
        if (row.id == QLatin1String(id))
            return row;
    }
    ADD_FAILURE() << "no row " << id;
    return ResultRow();
}

// Opens the database a release left behind: a copy of its SQLite file, or its dump restored into a new database.
class ReleaseDatabaseTest : public ::testing::TestWithParam<RecordLocation::Engine>
{
protected:
    void SetUp() override
    {
        const QString fixtures = QStringLiteral(RECORDS_FIXTURES);
        if (GetParam() == RecordLocation::Engine::Sqlite) {
            ASSERT_TRUE(m_folder.isValid());
            m_location.path = m_folder.filePath(QStringLiteral("records.sqlite"));
            ASSERT_TRUE(QFile::copy(fixtures + QStringLiteral("/release-records.sqlite"), m_location.path));
            QFile(m_location.path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        } else {
            QString why;
            PostgresServer* server = SharedPostgresServer(&why);
            if (!server && why.contains(QLatin1String("not installed")))
                GTEST_SKIP() << why.toStdString();
            ASSERT_NE(server, nullptr) << why.toStdString();
            m_location = server->NewDatabase();
            QFile dump(fixtures + QStringLiteral("/release-records.sql"));
            ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
            // psql's own commands are not SQL.
            QStringList statements;
            for (const QString& line : QString::fromUtf8(dump.readAll()).split(u'\n')) {
                if (!line.startsWith(u'\\'))
                    statements << line;
            }
            SideConnection side(m_location);
            ASSERT_EQ(side.Exec(statements.join(u'\n')), QString());
        }
    }

    QTemporaryDir m_folder;
    RecordLocation m_location;
};

TEST_P(ReleaseDatabaseTest, IsUpgradedInPlaceAndKeepsEveryFingerprint)
{
    RecordStore store;
    ASSERT_TRUE(store.Open(m_location)) << store.LastError().toStdString();
    EXPECT_EQ(store.SchemaVersion(), RecordSchema::LatestVersion(GetParam()));
    const auto verify = [&store] {
        const std::optional<VerifyReport> report = store.Trail().Verify();
        EXPECT_TRUE(report && report->Intact());
        return report.value_or(VerifyReport());
    };
    EXPECT_EQ(verify().experiments, 4);

    // The rows' values as the release showed them; the words in the language of now.
    const std::optional<StoredExperiment> plain = store.Latest(kPlain);
    ASSERT_TRUE(plain);
    const QVector<ResultRow>& rows = plain->calculation.rows;
    const ResultRow s1 = RowOf(rows, "S1");
    EXPECT_EQ(s1.averageOd, 0.48);
    EXPECT_EQ(s1.judgment, Judgment::Positive);
    EXPECT_EQ(s1.ValueText(), QStringLiteral("0.35"));
    EXPECT_EQ(RowOf(rows, "S2").judgment, Judgment::Negative);
    EXPECT_EQ(RowOf(store.Latest(kSuspicious)->calculation.rows, "S1").judgmentText, QStringLiteral("Suspicious"));
    EXPECT_EQ(RowOf(store.Latest(kPercent)->calculation.rows, "S1").ValueText(), QStringLiteral("60.00%"));
    EXPECT_EQ(store.Latest(kInvalid)->calculation.validity, Validity::Invalid);

    // A new revision beside the upgraded ones: each is checked by its own rule.
    StoredExperiment changed = *plain;
    changed.sectionText += QStringLiteral("Reviewer=Wang\r\n");
    ASSERT_TRUE(store.AddRevision(changed, {RevisionKind::Amended, QStringLiteral("reviewer added")}))
        << store.LastError().toStdString();
    EXPECT_EQ(store.Latest(kPlain)->calculation.rows, rows);
    EXPECT_EQ(verify().experiments, 5);

    // The values an upgrade gave a row lie outside its fingerprint: the check compares them with its texts.
    store.Close();
    {
        SideConnection side(m_location);
        if (GetParam() == RecordLocation::Engine::Sqlite) {
            ASSERT_EQ(side.Exec("DROP TRIGGER result_rows_no_update"), QString());
        }
        ASSERT_EQ(side.Exec("UPDATE result_rows SET judgment_key = 'positive' WHERE judgment_key = 'negative' AND"
                            " experiment_id IN (SELECT id FROM experiments WHERE order_id = '" +
                            kSuspicious + "')"),
                  QString());
    }
    ASSERT_TRUE(store.Open(m_location)) << store.LastError().toStdString();
    const std::optional<VerifyReport> report = store.Trail().Verify();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->problems.size(), 1);
    EXPECT_EQ(report->problems[0].orderId, kSuspicious);
    EXPECT_EQ(report->problems[0].revision, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReleaseDatabaseTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

// The experiments a recording and an import must store alike: controls and judged samples, a standard curve's
// concentrations, a suspicious sample, a sample in error and percentage values.
QVector<StoredExperiment> Experiments()
{
    StoredExperiment judged = MakeExperiment("J", kMay3, "PRRS", "L1", 4, {"retest"});
    QVector<ResultRow>& rows = judged.calculation.rows;
    rows[3].judgment = Judgment::Suspicious;
    rows[3].judgmentText = Translate(u"可疑");
    rows[4].value.reset();
    rows[4].judgment = Judgment::Error;
    rows[4].judgmentText = Translate(u"错误");
    rows[5].value = 58.333;
    rows[5].valueSuffix = QStringLiteral("%");
    return {judged, MakeCurveExperiment("C", kMay3), MakeExperiment("E", kMay3, "CSFV", "L2", 0)};
}

using RecordAndImportTest = StoreFixture;

TEST_P(RecordAndImportTest, StoreTheSameExperimentsAlike)
{
    const QVector<StoredExperiment> experiments = Experiments();
    for (const StoredExperiment& experiment : experiments)
        ASSERT_TRUE(m_store.AddRevision(experiment)) << m_store.LastError().toStdString();
    QString why;
    RecordLocation other = m_location;
    if (GetParam() == RecordLocation::Engine::Sqlite)
        other.path = m_folder.filePath(QStringLiteral("imported.sqlite"));
    else
        other = SharedPostgresServer(&why)->NewDatabase();
    RecordStore imported;
    ASSERT_TRUE(imported.Open(other)) << imported.LastError().toStdString();
    ASSERT_TRUE(imported.Writer().Import(experiments)) << imported.LastError().toStdString();

    for (const StoredExperiment& experiment : experiments) {
        SCOPED_TRACE(experiment.facts.orderId.toStdString());
        const std::optional<StoredExperiment> a = m_store.Latest(experiment.facts.orderId);
        const std::optional<StoredExperiment> b = imported.Latest(experiment.facts.orderId);
        ASSERT_TRUE(a && b);
        const ExperimentFacts& x = a->facts;
        const ExperimentFacts& y = b->facts;
        EXPECT_EQ(x.orderId, y.orderId);
        EXPECT_EQ(x.testDate, y.testDate);
        EXPECT_EQ(QStringList({x.productCode, x.kitName, x.kitBrand, x.kitLot, x.testMethod, x.tester, x.reviewer}),
                  QStringList({y.productCode, y.kitName, y.kitBrand, y.kitLot, y.testMethod, y.tester, y.reviewer}));
        EXPECT_EQ(x.methodIndex, y.methodIndex);
        EXPECT_EQ(QStringList({x.sampleCount, x.sampleRepeats, x.positiveRepeats, x.negativeRepeats, x.blankRepeats}),
                  QStringList({y.sampleCount, y.sampleRepeats, y.positiveRepeats, y.negativeRepeats, y.blankRepeats}));
        const StoredCalculation& p = a->calculation;
        const StoredCalculation& q = b->calculation;
        EXPECT_EQ(p.validity, q.validity);
        EXPECT_EQ(p.blank, q.blank);
        EXPECT_EQ(p.positive, q.positive);
        EXPECT_EQ(p.negative, q.negative);
        EXPECT_EQ(p.cv, q.cv);
        EXPECT_EQ(p.rows, q.rows);
        EXPECT_EQ(a->sectionText, b->sectionText);
        EXPECT_EQ(a->revision, b->revision);
        // And both as written, the numbers as the rows show them.
        ASSERT_EQ(p.rows.size(), experiment.calculation.rows.size());
        for (int i = 0; i < p.rows.size(); ++i) {
            EXPECT_EQ(p.rows[i].AverageOdText(), experiment.calculation.rows[i].AverageOdText());
            EXPECT_EQ(p.rows[i].ValueText(), experiment.calculation.rows[i].ValueText());
            EXPECT_EQ(p.rows[i].judgment, experiment.calculation.rows[i].judgment);
        }
    }
    EXPECT_TRUE(m_store.Trail().Verify()->Intact());
    EXPECT_TRUE(imported.Trail().Verify()->Intact());
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordAndImportTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

} // namespace
