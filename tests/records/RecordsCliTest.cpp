// The records commands of the command-line tool, as a lab script runs them against either engine.
#include "SpExample.h"
#include "StoreFixture.h"
#include "support/ProgramRun.h"

#include "files/ExperimentFile.h"
#include "support/GTestQt.h"
#include "support/ScratchMount.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

using CliResult = ProgramRun;

CliResult RunCli(const QStringList& args)
{
    return RunProgram(QStringLiteral(CORVANE_CLI), args);
}

class RecordsCliTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ScriptedServices services;
        const auto save = [&](const QString& orderId, const QString& kit, int day, const QString& file) {
            ExperimentRecord record(services);
            FillSpExample(record, kit);
            record.SetTestDate(QDateTime(QDate(2024, 5, day), QTime(9, 0)));
            record.SetOrderId(orderId);
            ASSERT_TRUE(SaveToFile(record, m_folder.filePath(file), services));
        };
        save("20240510090000001", "PRRS", 10, "plates/a.ezz");
        save("20240520090000002", "CSFV", 20, "plates/b/b.ezz");
        m_db = {"--db", m_location.ToText()};
    }

    QStringList m_db;
};

TEST_P(RecordsCliTest, ImportsListsAndExports)
{
    const CliResult imported = RunCli(QStringList{"records", "import", m_folder.filePath("plates")} + m_db);
    EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains("imported: 2")) << imported.out.toStdString();

    const CliResult list = RunCli(QStringList{"records", "list", "--json", "--from", "2024-05-15"} + m_db);
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(list.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["orderId"].toString(), "20240520090000002");
    EXPECT_EQ(rows[0].toObject()["validity"].toString(), "valid");

    const CliResult text = RunCli(QStringList{"records", "list", "--query", "prrs"} + m_db);
    EXPECT_TRUE(text.out.contains("20240510090000001\t2024-05-10\tPR-01\tPRRS")) << text.out.toStdString();
    EXPECT_TRUE(text.out.endsWith("total: 1\n"));

    const QString csv = m_folder.filePath("out.csv");
    const CliResult exported = RunCli(QStringList{"records", "export", "--csv", csv} + m_db);
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 5) << "head and two samples of each experiment";

    ASSERT_TRUE(m_store.MarkDeleted({"20240510090000001"}));
    const CliResult purged = RunCli(QStringList{"records", "purge"} + m_db);
    EXPECT_EQ(purged.status, 0) << purged.err.toStdString();
    EXPECT_TRUE(purged.out.contains("purged revisions: 1")) << purged.out.toStdString();
    EXPECT_FALSE(m_store.Latest("20240510090000001"));

    const QString xlsx = m_folder.filePath("out.xlsx");
    EXPECT_EQ(RunCli(QStringList{"records", "export", "--xlsx", xlsx, "--to", "2024-05-10"} + m_db).status, 0);
    EXPECT_TRUE(QFile::exists(xlsx));
}

struct BadUsage
{
    const char* name;
    QStringList args;
    const char* error;
};

TEST_P(RecordsCliTest, RefusesBadArguments)
{
    const BadUsage cases[] = {
        {"BadDate", {"records", "list", "--from", "10.05.2024"}, "yyyy-MM-dd"},
        {"PasswordInAddress", {"records", "list", "--db", "postgresql://u:pw@host/db"}, "password"},
        {"BothFormats", {"records", "export", "--csv", "a.csv", "--xlsx", "b.xlsx"}, "either"},
        {"NoAction", {"records"}, "import, list, export, check or purge"},
    };
    for (const BadUsage& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = c.args;
        if (!args.contains("--db"))
            args += m_db;
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.contains(c.error)) << result.err.toStdString();
    }
}

TEST_P(RecordsCliTest, TheErrorStreamStaysQuietWhenAllIsWell)
{
    ASSERT_EQ(RunCli(QStringList{"records", "import", m_folder.filePath("plates")} + m_db).status, 0);
    // Every command connects anew; the second finds the tables the first made.
    for (int run = 0; run < 2; ++run) {
        const CliResult list = RunCli(QStringList{"records", "list"} + m_db);
        EXPECT_EQ(list.status, 0);
        EXPECT_EQ(list.err, QString()) << "run " << run;
    }
}

TEST_P(RecordsCliTest, CheckFindsWhatBreaksTheStoresOwnRules)
{
    ASSERT_EQ(RunCli(QStringList{"records", "import", m_folder.filePath("plates")} + m_db).status, 0);
    const CliResult healthy = RunCli(QStringList{"records", "check"} + m_db);
    EXPECT_EQ(healthy.status, 0) << healthy.err.toStdString();
    EXPECT_TRUE(healthy.out.contains("no problems found")) << healthy.out.toStdString();

    StoredExperiment second = *m_store.Latest("20240510090000001");
    second.sectionText += "Reviewer=Wang\r\n";
    ASSERT_TRUE(m_store.Record(second));
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(m_store.Connection().Database(), "break-rules");
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec("UPDATE experiments SET is_latest = 1"));
        db.close();
    }
    QSqlDatabase::removeDatabase("break-rules");
    const CliResult broken = RunCli(QStringList{"records", "check"} + m_db);
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.out.contains("order ID 20240510090000001 has 2 latest revisions")) << broken.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordsCliTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

// A database of 200 experiments, damaged in the middle: no command takes a part of it for the whole.
TEST(RecordsCliDamageTest, ExportAndCheckRefuseADamagedFileAndSayHowToRestore)
{
    QTemporaryDir dir;
    RecordLocation location;
    location.path = dir.filePath("records.sqlite");
    {
        RecordStore store;
        ASSERT_TRUE(store.Open(location));
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(
                store.Record(MakeExperiment(QStringLiteral("ORDER-%1").arg(i),
                                            QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addDays(i), "PRRS", "L1", 20)));
        }
    }
    ASSERT_TRUE(DamageMiddleOf(location.path));
    const QStringList db = {"--db", location.ToText()};
    const QString csv = dir.filePath("out.csv");
    const CliResult exported = RunCli(QStringList{"records", "export", "--csv", csv} + db);
    EXPECT_EQ(exported.status, 2);
    EXPECT_TRUE(exported.err.contains("damaged") && exported.err.contains(location.path)) << exported.err.toStdString();
    EXPECT_FALSE(QFile::exists(csv));

    const CliResult checked = RunCli(QStringList{"records", "check"} + db);
    EXPECT_NE(checked.status, 0);
    EXPECT_FALSE(checked.out.contains("no problems found")) << checked.out.toStdString();

    // A list reads less than an export: it either fails the same way or lists every experiment.
    const CliResult listed = RunCli(QStringList{"records", "list"} + db);
    if (listed.status != 0)
        EXPECT_TRUE(listed.err.contains("damaged")) << listed.err.toStdString();
    else
        EXPECT_TRUE(listed.out.endsWith("total: 200\n")) << listed.out.right(200).toStdString();
}

TEST(RecordsCliSettingTest, ASettingThatCannotBeUsedIsRefusedNotReplaced)
{
    QTemporaryDir home;
    const QString config = home.filePath("config/corvane-elisa");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile settings(config + "/corvane-elisa.conf");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Records]\nDatabase=postgresql://lab:secret@server/records\n");
    settings.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));

    const CliResult list = RunProgram(QStringLiteral(CORVANE_CLI), {"records", "list"}, 60000, env);
    EXPECT_EQ(list.status, 2);
    EXPECT_TRUE(list.err.contains("Records/Database") && list.err.contains("password")) << list.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.filePath("data/corvane-elisa/records.sqlite")))
        << "the records went to the default database instead";
}

TEST(RecordsCliMountTest, ListsFromAReadOnlyMountAndExportsOntoAFillingDisk)
{
    QString why;
    const std::unique_ptr<ScratchMount> records = ScratchMount::Mount(&why);
    const std::unique_ptr<ScratchMount> out = records ? ScratchMount::Mount(&why) : nullptr;
    if (!records || !out)
        GTEST_SKIP() << why.toStdString();
    RecordLocation location;
    location.path = records->FilePath("records.sqlite");
    {
        RecordStore store;
        ASSERT_TRUE(store.Open(location));
        // About 8 kB of sample rows, more than the output disk has room for.
        ASSERT_TRUE(store.Record(MakeExperiment("BIG", QDateTime(QDate(2024, 1, 1), QTime(9, 0)), "PRRS", "L1", 150)));
    }
    ASSERT_TRUE(records->MakeReadOnly());
    const QStringList db = {"--db", location.ToText()};

    const CliResult list = RunCli(QStringList{"records", "list"} + db);
    EXPECT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.endsWith("total: 1\n")) << list.out.toStdString();

    out->Fill(4096);
    const CliResult exported = RunCli(QStringList{"records", "export", "--csv", out->FilePath("rows.csv")} + db);
    EXPECT_EQ(exported.status, 2);
    EXPECT_TRUE(exported.err.contains("No space left on device")) << exported.err.toStdString();
    EXPECT_FALSE(QFile::exists(out->FilePath("rows.csv")));
}

} // namespace
