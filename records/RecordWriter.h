#pragma once

#include "records/AuditEntry.h"
#include "records/RevisionChain.h"
#include "records/StoredExperiment.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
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
    // audit entry and returns its row id: an import of one experiment under the rules of a recording. When the
    // newest revision already holds the same section text and validity (and is not deleted), nothing is added and
    // its row id is returned. A signed experiment takes a changed revision only as an amendment with a reason.
    std::optional<qint64> AddRevision(const StoredExperiment& experiment, const RevisionNote& note = {});

    // What importing did with one experiment.
    enum class ImportOutcome { Recorded, AlreadyPresent, Signed };
    // Records the experiments in one transaction, in order, each unless some revision of its order ID holds exactly
    // its section text already (an import seen before, or an earlier experiment of the same call) or the experiment
    // is signed (Signed: it changes only by an amendment). All or none: nothing on failure. The store is asked about
    // all of them at once and their rows go in a few statements, so one call for many experiments costs little more
    // than the rows themselves.
    //
    // A batch that is not the last of an import may be committed without waiting for the server's disk
    // (Durability::Deferred, PostgreSQL): a crash of the server can then lose it whole, never part of it, and the
    // import's last batch, committed durably, makes every batch before it durable too.
    enum class Durability { Immediate, Deferred };
    std::optional<QVector<ImportOutcome>> Import(const QVector<StoredExperiment>& experiments,
                                                 Durability durability = Durability::Immediate);
    // Waits until every batch committed as Deferred is on the server's disk: a transaction that takes a transaction
    // ID commits durably, and its commit waits for all that was written before it. For an import whose last batch
    // had nothing to write. False after the reason, as the store reports it.
    bool MakeDeferredDurable();

    // Marks every revision of the order IDs deleted, with an entry in the audit trail: they leave lists and searches
    // but stay in the database.
    bool MarkDeleted(const QStringList& orderIds);
    // Always refuses: the records are append-only, so deleted experiments stay in the database and its audit trail.
    std::optional<int> PurgeDeleted();

private:
    // Where an order ID stands before a write.
    struct Standing
    {
        bool known = false; // some revision of the order ID is recorded
        qint64 id = 0;      // the latest one's row
        int revision = 0;   // and number
        bool deleted = false;
        bool holdsSection = false;       // some revision holds exactly the section text
        bool latestHoldsSection = false; // the latest one does
        Validity latestValidity = Validity::NotCalculated;
        bool isSigned = false; // the latest revision is signed
        QString lastHash;      // of the experiment's last audit entry
    };

    struct NewRevision
    {
        int index = 0; // of the experiment
        int revision = 0;
        RevisionKind kind = RevisionKind::Created;
        QString reason;
        QString previousHash;
        qint64 id = 0;
        QString contentHash;
    };

    // The content hashes of new revisions by their row id, built from the values as they are written.
    struct Hashers
    {
        std::map<qint64, RevisionChain::ContentHasher> byRevision;
        // Set when some value written may come back in another form (SQLite): the revisions are then read back.
        bool readBack = false;
    };

    // Imports experiments [first, last), whose order IDs differ, inside Import's transaction.
    bool ImportDistinct(const QVector<StoredExperiment>& experiments, int first, int last,
                        QVector<ImportOutcome>& outcomes);
    std::optional<QVector<Standing>> Standings(const QVector<StoredExperiment>& experiments, int first, int last);
    // Writes the new revisions, their result rows and their audit entries: the one way a revision is written.
    bool WriteRevisions(const QVector<StoredExperiment>& experiments, QVector<NewRevision>& revisions);
    // True when the revisions can be hashed from the values written: tables with no column but those written, no
    // double that is not finite, and (on SQLite, checked as the rows are made) every value of its column's kind.
    std::optional<bool> HashesAsWritten(const QVector<StoredExperiment>& experiments,
                                        const QVector<NewRevision>& revisions);
    // Each also adds what it writes to hashers when it is given.
    bool InsertRevisions(const QVector<StoredExperiment>& experiments, QVector<NewRevision>& revisions,
                         Hashers* hashers);
    bool InsertResultRows(const QVector<StoredExperiment>& experiments, const QVector<NewRevision>& revisions,
                          Hashers* hashers);
    // Reads the new revisions back and hashes them as the check of the trail reads them.
    bool HashContents(QVector<NewRevision>& revisions);
    bool FinishHashes(QVector<NewRevision>& revisions, Hashers& hashers);
    bool AppendEntries(const QVector<StoredExperiment>& experiments, const QVector<NewRevision>& revisions);

    // The audit trail's store-wide lock, taken before the order IDs' locks.
    bool LockChain();
    bool LockOrderIds(const QStringList& orderIds);

    RecordConnection& m_connection;
};
