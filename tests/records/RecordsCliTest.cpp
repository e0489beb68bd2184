// The records commands of the command-line tool, as a lab script runs them against either engine.
#include "SpExample.h"
#include "StoreFixture.h"
#include "support/ProgramRun.h"

#include "files/ExperimentFile.h"
#include "support/GTestQt.h"
#include "support/ScriptedServices.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
        {"NoAction", {"records"}, "import, list, export or purge"},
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

INSTANTIATE_TEST_SUITE_P(Engines, RecordsCliTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

} // namespace
