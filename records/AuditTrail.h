#pragma once

#include "records/AuditEntry.h"
#include "records/RecordLocation.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

class QSqlQuery;
class RecordConnection;

// The audit trail of a records database, on one connection: appends entries inside the caller's write transaction
// and reads the trail back (an experiment's standing and history, and the check of every hash). Entries and their
// hashes are made here and nowhere else. The store hands it out (RecordConnection::Trail); a signature on a
// connection of its own makes one on that.
//
// The person an entry names and its time are not the caller's to choose: on SQLite they are this program's
// operating-system account and the clock, on PostgreSQL the role the server authenticated and the server's time,
// which a check on the server enforces. Failing calls return false or nothing and leave the reason in LastError().
class AuditTrail final
{
public:
    // connection: the store's connection that db belongs to, needed by AppendRevisions.
    AuditTrail(QSqlDatabase& db, RecordLocation::Engine engine, RecordConnection* connection = nullptr);
    QString LastError() const { return m_error; }

    // --- inside a write transaction ---
    // Takes the store-wide lock that orders the chain (PostgreSQL; SQLite's write transaction holds it already).
    // Taken first in every write transaction, before any other lock, so writers never wait for each other in a
    // circle.
    bool LockChain();
    // The kind a new content revision of the order ID gets, or nothing when it must be refused: a signed experiment
    // only accepts an amendment, and an amendment needs a reason.
    std::optional<RevisionKind> KindOfNewRevision(const QString& orderId, const RevisionNote& note);
    // The entries of content revisions just written, in order, each given its revision, kind, reason, content hash and
    // the hash of its experiment's last entry: who, when and the hashes are filled in here. Written together, in one
    // statement on PostgreSQL. On failure the reason is in the connection's LastError() too.
    bool AppendRevisions(QVector<AuditEntry>& entries);
    // The entry of a content revision just inserted, its content read back.
    bool AppendRevision(qint64 experimentId, const QString& orderId, int revision, RevisionKind kind,
                        const QString& reason);
    // Marks the experiment deleted through an entry; nothing happens when it is unknown or deleted already.
    bool AppendDeletion(const QString& orderId);
    // Signs the current revision as the acting user, after checking that it may be signed: calculated and valid,
    // not deleted, not signed with this meaning (or released) already, its content still matching its hash, and, for
    // a release, not calculated by the signer unless the lab allows that.
    std::optional<AuditEntry> AppendSignature(const QString& orderId, SignatureMeaning meaning,
                                              const QString& identityCheck);
    // Gives every revision recorded before the trail existed an entry of kind Adopted (and a Deleted one where the
    // experiment was deleted): from then on they are checked like any other.
    bool AdoptExisting();
    bool SetSelfReleaseAllowed(bool allowed);

    // --- reading ---
    // Nothing, with an empty LastError(), when the order ID is unknown.
    std::optional<ExperimentStatus> Status(const QString& orderId);
    // The state of every experiment that was ever signed; the others are drafts.
    std::optional<QHash<QString, ExperimentState>> SignedStates();
    // Every entry of the experiment, oldest first, with the fields each content revision changed.
    std::optional<QVector<HistoryItem>> History(const QString& orderId);
    // Walks every chain and recomputes every hash.
    std::optional<VerifyReport> Verify();
    std::optional<bool> SelfReleaseAllowed();
    // The entry whose hash or chain hash starts with the fingerprint (12 to 64 hex digits, as a report prints it):
    // a store cut back to before a printed report no longer holds it. Nothing inside when there is none.
    std::optional<std::optional<AuditEntry>> EntryWithFingerprint(const QString& fingerprint);

private:
    struct Current
    {
        qint64 id = 0;
        int revision = 0;
        int validity = 0;
        bool deleted = false;
    };

    bool Fail(const QString& what, const QSqlQuery& query);
    bool Fail(const QString& what);
    // False on a failed read; current stays empty for an unknown order ID.
    bool LatestRevision(const QString& orderId, std::optional<Current>& current);
    std::optional<QVector<AuditEntry>> Entries(const QString& where, const QVariantList& values);
    std::optional<ExperimentStatus> StatusOf(const Current& current, const QVector<AuditEntry>& entries) const;
    // Fills who, when and the two previous hashes, then the hashes, and inserts the entry.
    bool Append(AuditEntry& entry);
    bool CheckSignable(const QString& orderId, SignatureMeaning meaning, const ActingUser& signer, Current& current,
                       QString& contentHash);
    std::optional<ActingUser> Signer();

    QSqlDatabase& m_db;
    RecordLocation::Engine m_engine;
    RecordConnection* m_connection;
    QString m_error;
};
