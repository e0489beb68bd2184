#pragma once

#include "records/AuditEntry.h"
#include "records/StoredExperiment.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class RecordConnection;

// The writing side of the records store: recording, importing, deleting and purging. Every call is one short
// transaction. Every recording of an order ID adds a revision; two writers that record the same order IDs take
// turns, on PostgreSQL by locks taken in one fixed order, so neither waits for the other in a circle.
//
// Failing calls return false or nothing, with the reason in the connection's LastError().
class RecordWriter final
{
public:
    explicit RecordWriter(RecordConnection& connection) : m_connection(connection) {}

    // Why an order ID cannot be recorded (empty, or longer than the experiment files keep), or an empty text.
    static QString OrderIdProblem(const QString& orderId);

    // Adds a revision of experiment.facts.orderId (the revision number and recording time are given here) with its
    // audit entry and returns its row id. When the newest revision already holds the same section text and validity
    // (and is not deleted), nothing is added and its row id is returned. A signed experiment takes a changed revision
    // only as an amendment with a reason.
    std::optional<qint64> Record(const StoredExperiment& experiment, const RevisionNote& note = {});

    // What importing did with one experiment.
    enum class ImportOutcome { Recorded, AlreadyPresent, Signed };
    // Records the experiments in one transaction, each unless some revision of its order ID holds exactly its
    // section text already (an import seen before) or the experiment is signed (Signed: it changes only by an
    // amendment). All or none: nothing on failure.
    std::optional<QVector<ImportOutcome>> Import(const QVector<StoredExperiment>& experiments);

    // Marks every revision of the order IDs deleted, with an entry in the audit trail: they leave lists and searches
    // but stay in the database.
    bool MarkDeleted(const QStringList& orderIds);
    // Always refuses: the records are append-only, so deleted experiments stay in the database and its audit trail.
    std::optional<int> PurgeDeleted();

private:
    // The audit trail's store-wide lock, taken before the order IDs' locks.
    bool LockChain();
    bool LockOrderIds(const QStringList& orderIds);
    std::optional<qint64> Insert(const StoredExperiment& experiment, const RevisionNote& note);

    RecordConnection& m_connection;
};
