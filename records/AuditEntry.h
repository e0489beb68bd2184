#pragma once

#include "records/ActingUser.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

// What one entry of the audit trail records. Created, Calculated, Saved, Amended, Restored and Adopted come with a
// new content revision; Signed and Deleted concern the revision that was current.
enum class RevisionKind { Created, Calculated, Saved, Signed, Amended, Deleted, Restored, Adopted };

// The key the database and the command line use ("created", "signed", ...), and back.
QString RevisionKindKey(RevisionKind kind);
std::optional<RevisionKind> RevisionKindFromKey(const QString& key);
bool IsContentKind(RevisionKind kind);

enum class SignatureMeaning { Reviewed, Released };
QString SignatureMeaningKey(SignatureMeaning meaning); // "reviewed", "released"
std::optional<SignatureMeaning> SignatureMeaningFromKey(const QString& key);

// Where an experiment stands: never signed, its current revision reviewed or released, or changed after a
// signature and not signed again.
enum class ExperimentState { Draft, Reviewed, Released, Amended };
QString ExperimentStateKey(ExperimentState state); // "draft", "reviewed", "released", "amended"

// How a signer's identity was confirmed: by the operating-system account on this PC (SQLite), or by the database
// server checking the password typed for the signature.
inline const QString kIdentityLocal = QStringLiteral("local");
inline const QString kIdentityPassword = QStringLiteral("password");

// How the caller describes a new content revision. The store makes the first revision Created and one recorded over
// a deleted experiment Restored; an Amended one needs a reason and is the only change a signed experiment accepts.
struct RevisionNote
{
    RevisionKind kind = RevisionKind::Saved;
    QString reason;
};

struct AuditEntry
{
    qint64 id = 0; // order in the store's chain
    QString orderId;
    qint64 experimentId = 0; // the content revision's row
    int revision = 0;        // and its number
    RevisionKind kind = RevisionKind::Created;
    ActingUser user;
    QString recordedAt; // ISO 8601 UTC text as stored and hashed
    QString reason;
    std::optional<SignatureMeaning> meaning; // signatures only
    QString identityCheck;                   // signatures only: kIdentityLocal or kIdentityPassword
    QString contentHash;                     // of the content revision
    QString previousHash;                    // hash of the experiment's previous entry; empty for its first
    QString hash;                            // over this entry, its content hash and previousHash
    QString storePrevious;                   // chainHash of the store's previous entry
    QString chainHash;                       // over hash and storePrevious

    QDateTime RecordedAt() const;
    // The first 12 hex digits of the hash, as a report prints it.
    QString Fingerprint() const { return hash.left(12); }
};

// What a signed report prints: "Released by NAME, TIME (revision N)" in the current language, in local time.
QString SignatureLine(const AuditEntry& signature);

// The standing of one experiment.
struct ExperimentStatus
{
    ExperimentState state = ExperimentState::Draft;
    int revision = 0;                    // the current content revision
    QString revisionHash;                // the hash of its trail entry
    std::optional<AuditEntry> signature; // on the current revision: the release, else the review
    bool deleted = false;

    bool IsSigned() const { return state == ExperimentState::Reviewed || state == ExperimentState::Released; }
    // The hash a printed report carries: the signature's when signed, else the revision's.
    QString Fingerprint() const;
};

// A field of the experiment that a content revision changed.
struct FieldChange
{
    QString key;
    QString before;
    QString after;
};

// One line of an experiment's history.
struct HistoryItem
{
    AuditEntry entry;
    QVector<FieldChange> changes; // content revisions after the first: what differs from the revision before
};

// What `verify` found wrong: an entry or revision whose hash does not match.
struct ChainProblem
{
    QString orderId;
    int revision = 0;
    qint64 entryId = 0; // 0 when the problem is a revision without any entry
    QString what;
};

struct VerifyReport
{
    int experiments = 0; // content revisions checked
    int entries = 0;     // trail entries checked
    QVector<ChainProblem> problems;
    bool Intact() const { return problems.isEmpty(); }
};
