// The records commands of the command-line tool, as a lab script runs them against either engine.
#include "PostgresServer.h"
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
    EXPECT_EQ(exported.err, "records export: 2 of 2 experiments (100 %)\n");
    EXPECT_TRUE(exported.out.endsWith("experiments: 2\n")) << exported.out.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 5) << "head and two samples of each experiment";

    ASSERT_TRUE(m_store.MarkDeleted({"20240510090000001"}));
    const CliResult purged = RunCli(QStringList{"records", "purge"} + m_db);
    EXPECT_EQ(purged.status, 1);
    EXPECT_TRUE(purged.err.contains("kept for good")) << purged.err.toStdString();
    EXPECT_TRUE(m_store.Latest("20240510090000001"));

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
        {"NoAction", {"records"}, "import, list, export, check, history, sign, verify"},
        {"NoMeaning", {"records", "sign", "20240510090000001"}, "--meaning reviewed"},
        {"OtherMeaning", {"records", "sign", "20240510090000001", "--meaning", "approved"}, "--meaning reviewed"},
        {"HistoryWithoutOrderId", {"records", "history"}, "one order ID"},
        {"SelfReleaseMaybe", {"records", "allow-self-release", "maybe"}, "yes or no"},
        {"ShortHead", {"records", "verify", "--head", "12ab"}, "12 to 64 hex digits"},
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

TEST_P(RecordsCliTest, SignsShowsTheHistoryAndVerifies)
{
    const QString orderId = "20240510090000001";
    ASSERT_EQ(RunCli(QStringList{"records", "import", m_folder.filePath("plates")} + m_db).status, 0);
    QStringList signer = m_db;
    QByteArray password;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (GetParam() == RecordLocation::Engine::Postgres) {
        QString why;
        const QString secret = "rev-Secret-2";
        ASSERT_TRUE(SharedPostgresServer(&why)->EnsureLoginRole("lab_rev", secret, &why)) << why.toStdString();
        for (int run = 0; run < 2; ++run) {
            const CliResult roles =
                RunCli(QStringList{"records", "setup-roles", "--reviewer", "lab_rev", "--json"} + m_db);
            ASSERT_EQ(roles.status, 0) << "run " << run << ": " << roles.err.toStdString();
            EXPECT_EQ(QJsonDocument::fromJson(roles.out.toUtf8()).object()["roles"].toArray().size(), 3);
        }
        QFile passwords(m_folder.filePath("pgpass"));
        ASSERT_TRUE(passwords.open(QIODevice::WriteOnly));
        passwords.write(("*:*:*:lab_rev:" + secret + "\n").toUtf8());
        passwords.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        passwords.close();
        environment.insert("PGPASSFILE", passwords.fileName());
        RecordLocation reviewer = m_location;
        reviewer.user = "lab_rev";
        signer = QStringList{"--db", reviewer.ToText()};
        password = (secret + "\n").toUtf8();
        const ProgramRun wrong =
            RunProgram(CORVANE_CLI, QStringList{"records", "sign", orderId, "--meaning", "reviewed"} + signer, 60000,
                       environment, "not-the-password\n");
        EXPECT_EQ(wrong.status, 1);
        EXPECT_TRUE(wrong.err.contains("did not accept the password")) << wrong.err.toStdString();
    }
    const ProgramRun sign =
        RunProgram(CORVANE_CLI, QStringList{"records", "sign", orderId, "--meaning", "reviewed", "--json"} + signer,
                   60000, environment, password);
    ASSERT_EQ(sign.status, 0) << sign.err.toStdString();
    const QJsonObject signature = QJsonDocument::fromJson(sign.out.toUtf8()).object();
    EXPECT_EQ(signature["kind"].toString(), "signed");
    EXPECT_EQ(signature["meaning"].toString(), "reviewed");

    const CliResult history = RunCli(QStringList{"records", "history", orderId, "--json"} + m_db);
    ASSERT_EQ(history.status, 0) << history.err.toStdString();
    const QJsonObject trail = QJsonDocument::fromJson(history.out.toUtf8()).object();
    EXPECT_EQ(trail["state"].toString(), "reviewed");
    EXPECT_EQ(trail["fingerprint"].toString(), signature["hash"].toString().left(12));
    const QJsonArray entries = trail["entries"].toArray();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toObject()["kind"].toString(), "created");
    EXPECT_EQ(entries[1].toObject()["user"].toString(), signature["user"].toString());
    const CliResult list = RunCli(QStringList{"records", "list", "--json"} + m_db);
    const QJsonArray rows = QJsonDocument::fromJson(list.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].toObject()["state"].toString(), "reviewed");
    EXPECT_EQ(rows[0].toObject()["state"].toString(), "draft");
    EXPECT_EQ(RunCli(QStringList{"records", "history", "no-such-order"} + m_db).status, 1);

    const CliResult intact = RunCli(QStringList{"records", "verify"} + m_db);
    EXPECT_EQ(intact.status, 0) << intact.out.toStdString() << intact.err.toStdString();
    EXPECT_TRUE(intact.out.endsWith("intact\n"));
    // The fingerprint a signed report printed is still in the store; one the store no longer holds (cut back to
    // before it) is named.
    const struct
    {
        QString fingerprint;
        int status;
        const char* says;
    } heads[] = {{signature["hash"].toString().left(12).toUpper(), 0, "present (entry"},
                 {"0123456789ab", 1, "NOT IN THIS STORE"}};
    for (const auto& head : heads) {
        const CliResult held = RunCli(QStringList{"records", "verify", "--head", head.fingerprint} + m_db);
        EXPECT_EQ(held.status, head.status) << held.err.toStdString();
        EXPECT_TRUE(held.out.contains(head.says)) << held.out.toStdString();
    }

    // The owner changes a stored judgment behind the program's back.
    {
        const bool sqlite = GetParam() == RecordLocation::Engine::Sqlite;
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", "cli-owner");
        db.setDatabaseName(sqlite ? m_location.path : m_location.database);
        db.setHostName(m_location.host);
        db.setPort(m_location.port);
        db.setUserName(m_location.user);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        if (sqlite) {
            ASSERT_TRUE(query.exec("DROP TRIGGER result_rows_no_update"));
        }
        ASSERT_TRUE(query.exec("UPDATE result_rows SET judgment = 'x' WHERE row_index = 3"));
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase("cli-owner");
    const CliResult broken = RunCli(QStringList{"records", "verify", "--json"} + m_db);
    EXPECT_EQ(broken.status, 1);
    const QJsonObject report = QJsonDocument::fromJson(broken.out.toUtf8()).object();
    EXPECT_FALSE(report["intact"].toBool());
    QStringList named;
    for (const QJsonValue& problem : report["problems"].toArray())
        named << problem.toObject()["orderId"].toString();
    named.removeDuplicates();
    named.sort();
    EXPECT_EQ(named, (QStringList{"20240510090000001", "20240520090000002"})) << broken.out.toStdString();
    const CliResult text = RunCli(QStringList{"records", "verify"} + m_db);
    EXPECT_TRUE(text.out.contains("20240510090000001 revision 1: the stored revision does not match its hash"))
        << text.out.toStdString();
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
            ASSERT_TRUE(store.AddRevision(MakeExperiment(QStringLiteral("ORDER-%1").arg(i),
                                                         QDateTime(QDate(2024, 1, 1), QTime(9, 0)).addDays(i), "PRRS",
                                                         "L1", 20)));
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
        ASSERT_TRUE(
            store.AddRevision(MakeExperiment("BIG", QDateTime(QDate(2024, 1, 1), QTime(9, 0)), "PRRS", "L1", 150)));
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
