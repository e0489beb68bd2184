// A PostgreSQL server that stops under a running program: the store says so in its own words, and none of Qt's SQL
// driver warnings reaches the user. A program of its own, so that the messages are caught from the first connection.
#include "PostgresServer.h"
#include "StoreFixture.h"

#include "support/GTestQt.h"

#include <QSqlQuery>

#include <mutex>

namespace {

std::mutex g_mutex;
QStringList g_messages;

void Catch(QtMsgType, const QMessageLogContext&, const QString& text)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_messages << text;
}

TEST(ServerLossTest, OnlyTheProgramsOwnMessageTellsOfAStoppedServer)
{
    qInstallMessageHandler(Catch);
    QString why;
    const std::unique_ptr<PostgresServer> server = PostgresServer::Start(&why);
    if (!server && why.contains(QLatin1String("not installed")))
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(server) << why.toStdString();
    const RecordLocation location = server->NewDatabase();
    const QDateTime day(QDate(2024, 5, 1), QTime(9, 0));
    {
        RecordStore store;
        ASSERT_TRUE(store.Open(location)) << store.LastError().toStdString();
        ASSERT_TRUE(store.AddRevision(MakeExperiment("A", day, "PRRS", "L1")));
        ASSERT_TRUE(store.Find({}));

        // A statement prepared on the server when it stops, as in the middle of an import.
        QSqlQuery pending = store.Connection().NewQuery();
        ASSERT_TRUE(
            store.Connection().Prepare(pending, "SELECT COUNT(*) FROM experiments WHERE order_id = ?", "count"));
        server->Stop();
        pending.bindValue(0, QStringLiteral("A"));
        EXPECT_FALSE(store.Connection().Exec(pending, "count"));
        EXPECT_FALSE(store.Connection().LastError().isEmpty());
        EXPECT_FALSE(store.AddRevision(MakeExperiment("B", day, "PRRS", "L1")));
        EXPECT_FALSE(store.LastError().isEmpty());
        EXPECT_FALSE(store.Find({}));
        EXPECT_FALSE(store.Latest("A"));
        EXPECT_FALSE(store.MarkDeleted({"A"}));
    }
    RecordStore again;
    EXPECT_FALSE(again.Open(location));
    EXPECT_TRUE(again.LastError().contains(QLatin1String("cannot open the records database")))
        << again.LastError().toStdString();
    qInstallMessageHandler(nullptr);
    const std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
