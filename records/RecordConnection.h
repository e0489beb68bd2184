#pragma once

#include "records/RecordLocation.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class AuditTrail;
class QSqlError;
class QSqlQuery;

// What a connection is opened for. Reading never changes the database: an SQLite file is opened read-only (on a
// read-only mount too), and a schema that is up to date is not touched.
enum class RecordAccess { Read, Write };

// One connection to the records database at a location: opening it (the schema brought up to date), running its
// statements and transactions. The writer and the query side of the store share one connection.
//
// Every statement's outcome is checked, reading rows to their end included, so a damaged database is reported (with
// how to restore it) and never read as a shorter one. Failing calls return false or nothing and leave the reason,
// ready to show, in LastError(). A connection belongs to the thread that opened it.
class RecordConnection final
{
    Q_DISABLE_COPY(RecordConnection)

public:
    // How long SQLite waits for another writer's lock before it gives up, unless set before Open: far longer than
    // any one transaction of this program holds the lock.
    static constexpr int kBusyTimeoutMs = 15000;
    void SetBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }

    RecordConnection();
    ~RecordConnection();

    // Connects; with Write access also applies the schema migrations this program knows (Read access does so only
    // when the schema is missing or older). False when the database is unreachable, damaged, locked for longer than
    // the busy timeout, or was made by a newer program.
    bool Open(const RecordLocation& location, RecordAccess access = RecordAccess::Write);
    bool IsOpen() const;
    void Close();
    const RecordLocation& Location() const { return m_location; }
    bool IsSqlite() const { return m_location.engine == RecordLocation::Engine::Sqlite; }
    QString LastError() const { return m_lastError; }
    // A statement on this connection, for a read or write of the store's own classes.
    QSqlQuery NewQuery() const;
    // The audit trail on this connection.
    AuditTrail Trail();
    // A name quoted for SQL as the server takes an identifier.
    QString QuotedName(const QString& name) const;
    // 0 when it cannot be read.
    int SchemaVersion();
    // True when the search text has its trigram index (an FTS5 table on SQLite, a pg_trgm index on PostgreSQL), as
    // the database said when it was opened.
    bool HasSearchIndex() const { return m_searchIndex; }

    // SQLite's quick check of the whole file, for the commands that read or write everything (import, export):
    // false, with the damage and how to restore in LastError(), when the file is damaged. PostgreSQL keeps its own
    // files: always true there.
    bool QuickCheck();
    // The full check behind "records check": SQLite's integrity check, then the store's own rules (one latest
    // revision per order ID, no result rows without their experiment). The problems found, empty when there are
    // none; nothing (with LastError()) when the check could not run.
    std::optional<QStringList> CheckIntegrity();

    // Prepares sql, binds values in order and runs it; false after Fail(what, ...) when anything failed.
    bool Run(QSqlQuery& query, const QString& sql, const QVariantList& values, const QString& what);
    bool Prepare(QSqlQuery& query, const QString& sql, const QString& what);
    bool Exec(QSqlQuery& query, const QString& what);
    // The statement prepared once for this connection and kept for its next uses, so a statement run for every
    // experiment of an import is sent to the server once rather than each time; nullptr after Fail. Kept until the
    // connection closes or a transaction is undone (then a statement may have gone with it).
    QSqlQuery* Statement(const QString& sql, const QString& what);
    // Binds values by position to a kept statement and runs it.
    bool Exec(QSqlQuery& query, const QVariantList& values, const QString& what);
    // PostgreSQL: sends the rows (values in the order of columns) into the table with COPY, inside the transaction
    // that is open, as fast as the server takes rows. Not for SQLite.
    bool Copy(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows, const QString& what);
    // Inserts rows (values in the order of columns, types the PostgreSQL types of the columns' arrays) with one
    // statement on PostgreSQL, one prepared statement per row on SQLite; each row the statement returns goes to
    // returned.
    bool InsertRows(const QString& table, const QStringList& columns, const QStringList& types,
                    const QVector<QVariantList>& rows, const QString& returning,
                    const std::function<void(const QSqlQuery&)>& returned, const QString& what);
    // Call when next() returned false: false after Fail when the rows ended by an error rather than at their end.
    bool ReadToEnd(const QSqlQuery& query, const QString& what);

    // Runs work in one transaction and commits it; work returns false after a Fail, and the transaction is undone.
    // A transaction that lost a deadlock or a serialisation conflict to another writer runs again from the start (a
    // few times), so work must not keep anything from an earlier run. On SQLite the write lock is taken at once,
    // waiting for another writer up to the busy timeout. Not nested.
    bool Transaction(const std::function<bool()>& work);

    // Leaves the reason in LastError() and returns false. A damaged database gives a message that names it and says
    // how to restore it, whatever step met the damage.
    bool Fail(const QString& what, const QSqlError& error);
    bool Fail(const QString& message);
    // True when the last failure was damage to the database: nothing more should be tried with it.
    bool IsDamaged() const { return m_damaged; }
    // Fail for damage the program found in what it read (a value no write of its own leaves).
    bool FailDamaged(const QString& message);

private:
    std::optional<QStringList> DamageFound() const;
    bool OpenConnection(RecordAccess access);
    bool Prepared();
    std::optional<int> CurrentVersion();
    std::optional<int> StoredVersion();
    bool Migrate();
    // Adds the columns the tables' lists say a schema version added, where they are missing.
    bool AddMissingColumns(int version, const QString& what);
    bool AddSearchIndex(QSqlQuery& query);
    void Rollback();

    struct StringHash
    {
        std::size_t operator()(const QString& text) const { return qHash(text); }
    };

    RecordLocation m_location;
    QString m_connectionName;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>, StringHash> m_statements;
    QSqlDatabase m_db;
    QString m_lastError;
    int m_busyTimeoutMs = kBusyTimeoutMs;
    // Set by Fail when the last failure was a lost deadlock or serialisation conflict: the transaction may run again.
    bool m_mayRetry = false;
    bool m_damaged = false;
    bool m_searchIndex = false;
};
