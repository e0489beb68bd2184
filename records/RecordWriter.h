#pragma once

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

    // Adds a revision of experiment.facts.orderId (the revision number and recording time are given here) and
    // returns its row id. When the newest revision already holds the same section text and validity (and is not
    // deleted), nothing is added and its row id is returned.
    std::optional<qint64> Record(const StoredExperiment& experiment);

    // What importing did with one experiment.
    enum class ImportOutcome { Recorded, AlreadyPresent };
    // Records the experiments in one transaction, each unless some revision of its order ID holds exactly its
    // section text already (an import seen before). All or none: nothing on failure.
    std::optional<QVector<ImportOutcome>> Import(const QVector<StoredExperiment>& experiments);

    // Marks every revision of the order IDs deleted: they leave lists and searches but stay in the database.
    bool MarkDeleted(const QStringList& orderIds);
    // Removes the experiments marked deleted for good; returns how many revisions went.
    std::optional<int> PurgeDeleted();

private:
    bool LockOrderIds(const QStringList& orderIds);
    std::optional<qint64> Insert(const StoredExperiment& experiment);
    std::optional<bool> HoldsSection(const QString& orderId, const QString& sectionText);

    RecordConnection& m_connection;
};
