/*
 * Runs a separate writer program three times and kills each one mid-write, then checks that no
 * half-written experiment remains. After the kills it reopens the store and queries the tables
 * through its own connection. On SQLite the integrity check must pass. Every experiment row must
 * hold exactly 92 result rows. The order id 'shared' must have one current revision and no missing
 * revision numbers. The store must still list experiments and accept a new one. Every check runs
 * once on each engine.
 */
#include "StoreFixture.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

using CrashConsistencyTest = StoreFixture;

// Opens the database beside the store, for the checks the store has no call for.
QSqlDatabase RawConnection(const RecordLocation& location)
{
    // Only configures the connection; the caller opens it and must remove the "crash-check" name
    // once every handle is gone.
    const bool sqlite = location.engine == RecordLocation::Engine::Sqlite;
    QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", "crash-check");
    db.setDatabaseName(sqlite ? location.path : location.database);
    db.setHostName(location.host);
    db.setPort(location.port);
    db.setUserName(location.user);
    return db;
}

// A failed query or a missing row gives -1 and a nonfatal failure, so a broken query cannot pass
// as a count of 0.
int Count(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << sql.toStdString();
        return -1;
    }
    return query.value(0).toInt();
}

TEST_P(CrashConsistencyTest, KillingAWriterMidWriteLeavesTheDatabaseConsistent)
{
    // The fixture's store is closed so only the child writes while it runs.
    m_store.Close();
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        child.start(RECORD_WRITER_CHILD, {m_location.ToText()});
        ASSERT_TRUE(child.waitForStarted());
        // Let it commit a few experiments, then kill it without warning somewhere inside the next writes.
        int lines = 0;
        // Rounds wait for 4, 7 and 10 lines, counting newlines in each read. Each wait lasts at
        // most 10 seconds, so a silent child ends the loop.
        while (lines < 4 + round * 3 && child.waitForReadyRead(10000))
            lines += child.readAll().count('\n');
        ASSERT_GE(lines, 4) << child.readAllStandardError().toStdString();
        child.kill();
        child.waitForFinished();
    }

    ASSERT_TRUE(m_store.Open(m_location)) << m_store.LastError().toStdString();
    {
        QSqlDatabase db = RawConnection(m_location);
        ASSERT_TRUE(db.open());
        if (GetParam() == RecordLocation::Engine::Sqlite) {
            QSqlQuery check(db);
            ASSERT_TRUE(check.exec("PRAGMA integrity_check") && check.next());
            EXPECT_EQ(check.value(0).toString(), "ok");
        }
        // A killed write must leave either a full experiment of 92 rows or none of it.
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM experiments e WHERE (SELECT COUNT(*) FROM result_rows r"
                            " WHERE r.experiment_id = e.id) <> 92"),
                  0)
            << "every experiment has all its result rows";
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM experiments WHERE order_id = 'shared' AND is_latest = 1"), 1);
        // With revisions numbered from 1, a count equal to the highest number means none is
        // missing.
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM experiments WHERE order_id = 'shared'"),
                  Count(db, "SELECT MAX(revision) FROM experiments WHERE order_id = 'shared'"))
            << "revisions without gaps";
        db.close();
    }
    // Removed after the block, once the QSqlDatabase handle has gone out of scope.
    QSqlDatabase::removeDatabase("crash-check");
    const auto found = m_store.Find({});
    ASSERT_TRUE(found);
    EXPECT_GE(found->size(), 6);
    // The store must still accept a write after the killed writers.
    EXPECT_TRUE(m_store.AddRevision(MakeExperiment("after", QDateTime::currentDateTime(), "PRRS", "L1")))
        << m_store.LastError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, CrashConsistencyTest,
                         ::testing::Values(RecordLocation::Engine::Sqlite, RecordLocation::Engine::Postgres),
                         EngineName);

} // namespace
