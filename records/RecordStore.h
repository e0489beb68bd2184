#pragma once

#include "records/RecordLocation.h"
#include "records/StoredExperiment.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <optional>

class QSqlQuery;

// The database of experiment records: one schema on SQLite or PostgreSQL, brought up to date when opened.
//
// Every recording of an order ID adds a revision; lists and searches show the latest revision of each experiment
// that is not marked deleted, older revisions stay readable. Writes are transactions (SQLite in WAL mode with a
// busy timeout), so several program instances or PCs recording at once lose nothing. Every outside text reaches
// SQL as a bound parameter.
//
// Failing calls return false or nothing and leave the reason, ready to show, in LastError(). A store belongs to
// the thread that opened it.
class RecordStore final
{
    Q_DISABLE_COPY(RecordStore)

public:
    // How long a write waits for another writer on SQLite before it gives up, unless set before Open.
    static constexpr int kBusyTimeoutMs = 3000;
    void SetBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }

    RecordStore();
    ~RecordStore();

    // Connects and applies the schema migrations this program knows. False when the database is unreachable,
    // locked for longer than the busy timeout, or was made by a newer program.
    bool Open(const RecordLocation& location);
    bool IsOpen() const;
    void Close();
    const RecordLocation& Location() const { return m_location; }
    QString LastError() const { return m_lastError; }
    int SchemaVersion();

    // --- writing ---
    // Adds a revision of experiment.facts.orderId (the revision number and recording time are given here) and
    // returns its row id. When the newest revision already holds the same section text and validity (and is not
    // deleted), nothing is added and its row id is returned.
    std::optional<qint64> Record(const StoredExperiment& experiment);
    // Groups the writes until CommitBatch() into one transaction (the files of an import): fewer commits, and a
    // failure or a crash undoes the whole group. A failed write inside ends the group; CommitBatch() then returns
    // false and LastError() says why.
    bool BeginBatch();
    bool CommitBatch();
    // True when some revision of the order ID holds exactly this section text (an import seen before).
    std::optional<bool> ContainsSection(const QString& orderId, const QString& sectionText);
    // Marks every revision of the order IDs deleted: they leave lists and searches but stay in the database.
    bool MarkDeleted(const QStringList& orderIds);
    // Removes the experiments marked deleted for good; returns how many revisions went.
    std::optional<int> PurgeDeleted();

    // --- reading ---
    // The latest revision of each experiment that matches, newest test date first.
    std::optional<QVector<ExperimentSummary>> Find(const RecordQuery& query);
    // The latest revision of an order ID (deleted or not), or nothing.
    std::optional<StoredExperiment> Latest(const QString& orderId);
    // Every revision of an order ID, oldest first.
    std::optional<QVector<StoredExperiment>> Revisions(const QString& orderId);
    // The result rows of the latest revisions of the order IDs, in the given order, each with its facts.
    std::optional<QVector<StoredExperiment>> LatestWithRows(const QStringList& orderIds);

    // Calculated experiments (valid or invalid, latest revisions, not deleted) of a kit and lot in the order of
    // their test date, with their validity and blank-corrected control averages.
    std::optional<QVector<ControlTrendPoint>> ControlTrend(const ControlTrendQuery& query);
    // The kits and lots of the calculated experiments, by product code, kit name and lot.
    std::optional<QVector<RecordedKit>> RecordedKits();

private:
    bool Fail(const QString& what, const QSqlQuery& query);
    bool Fail(const QString& what);
    bool Migrate();
    bool BeginWrite();
    bool Commit();
    void Rollback();
    std::optional<QVector<ResultRow>> ResultRows(qint64 id);
    std::optional<QVector<StoredExperiment>> ReadRevisions(const QString& where, const QVariantList& values);

    RecordLocation m_location;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_lastError;
    int m_busyTimeoutMs = kBusyTimeoutMs;
    bool m_inBatch = false;
};
