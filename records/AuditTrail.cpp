/*
 * Records and checks a tamper-evident trail of experiment revisions: each content change, deletion
 * and signature becomes an entry whose hash is chained twice, to the previous entry of the same
 * experiment (previousHash) and to the last entry of the whole store (storePrevious, giving
 * chainHash). Readers such as Status, KindOfNewRevision and CheckSignable take the newest revision
 * from LatestRevision and the experiment's entries from Entries, then let StatusOf derive the
 * signed state. Writers such as AppendRevision, AppendDeletion, AppendSignature and AdoptExisting
 * build an entry and pass it to Append, which fills in who, when and both hashes; AppendRevisions
 * chains a whole batch through the store's connection instead. Verify hashes every stored revision
 * again in bounded chunks, walks the whole trail in id order and reports each broken link,
 * mismatched hash or inconsistent list flag. Every failure leaves its reason in m_error through
 * Fail.
 */
#include "records/AuditTrail.h"

#include "base/Clock.h"
#include "lang/Language.h"
#include "records/AuditSchema.h"
#include "records/RecordColumns.h"
#include "records/RecordConnection.h"
#include "records/RecordSql.h"
#include "records/RevisionChain.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// The kinds that record new content, written as an SQL list so it can follow IN in the
// self-release check.
const QString kContentKinds = QStringLiteral("('created', 'calculated', 'saved', 'amended', 'restored', 'adopted')");
// Name of the lab_settings row that allows a reviewer to release their own work; its value is
// stored as "yes" or "no".
const QString kSelfReleaseSetting = QStringLiteral("self_release");
// Revisions hashed per round of the check: bounded memory whatever the size of the store.
constexpr int kVerifyChunk = 500;

// Every trail column, comma-joined for a SELECT; EntryReader finds them by name, so their order
// here does not matter.
QString EntryColumns()
{
    return RecordColumns::Names(RecordColumns::Trail(), RecordColumns::Pick::All).join(QStringLiteral(", "));
}

// Reads trail entries by the names of the columns a query selects.
class EntryReader final
{
public:
    // Column positions are looked up once from the query's record, not once per row.
    explicit EntryReader(const QSqlRecord& record)
        : m_reader(RecordColumns::Trail(), record), m_kind(record.indexOf(QStringLiteral("kind"))),
          m_meaning(record.indexOf(QStringLiteral("meaning")))
    {}

    // known is false when the kind or meaning is none this program writes.
    AuditEntry Read(const QSqlQuery& query, bool* known = nullptr) const
    {
        // The known flag asks two things: the stored kind must be one RevisionKindFromKey
        // recognises, and a stored meaning must have been parsed into entry.meaning. An empty
        // meaning counts as known, so a signed entry with meaning "released" is known while one
        // with an unrecognised meaning text is not.
        AuditEntry entry;
        m_reader.Read(query, entry);
        if (known) {
            const QString meaning = query.value(m_meaning).toString();
            *known = RevisionKindFromKey(query.value(m_kind).toString()) && (meaning.isEmpty() || entry.meaning);
        }
        return entry;
    }

private:
    RecordColumns::Reader<AuditEntry> m_reader;
    int m_kind;
    int m_meaning;
};

// The keys and values of an experiment-file section, in the order they stand.
QVector<std::pair<QString, QString>> SectionFields(const QString& sectionText)
{
    // A value keeps everything after the first '=', so "a=b=c" gives key "a" and value "b=c"; a
    // key that occurs twice yields two pairs.
    QVector<std::pair<QString, QString>> fields;
    for (QString line : sectionText.split(u'\n')) {
        // Drops the CR of CRLF line ends, so files saved on either platform give the same values.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int equals = line.indexOf(u'=');
        // Skips section headers, ';' comments, lines without '=' and lines starting with '='
        // (which would have an empty key).
        if (line.startsWith(u'[') || line.startsWith(u';') || equals <= 0)
            continue;
        fields.append({line.left(equals), line.mid(equals + 1)});
    }
    return fields;
}

// Diffs two section texts by key: first every key of the new text whose value is new or changed,
// in its new order, then every key only the old text has, with an empty new value. Example: before
// "a=1\nb=2", after "a=1\nb=3\nc=4" gives b 2→3 and c (empty)→4. For duplicate keys the old side
// compares against the last value of that key, since QHash::insert replaces.
QVector<FieldChange> ChangedFields(const QString& before, const QString& after)
{
    const QVector<std::pair<QString, QString>> oldFields = SectionFields(before);
    const QVector<std::pair<QString, QString>> newFields = SectionFields(after);
    QHash<QString, QString> oldValues;
    for (const auto& [key, value] : oldFields)
        oldValues.insert(key, value);
    QVector<FieldChange> changes;
    QSet<QString> seen;
    for (const auto& [key, value] : newFields) {
        seen.insert(key);
        const auto old = oldValues.constFind(key);
        if (old == oldValues.constEnd() || *old != value)
            changes.append({key, old == oldValues.constEnd() ? QString() : *old, value});
    }
    for (const auto& [key, value] : oldFields) {
        if (!seen.contains(key))
            changes.append({key, value, QString()});
    }
    return changes;
}

// The refusals below reach the window as they are, so they speak its language.
QString SignedBy(const AuditEntry& signature)
{
    // A signature without a meaning is shown as a review.
    const SignatureMeaning meaning = signature.meaning.value_or(SignatureMeaning::Reviewed);
    // English shows the meaning's key; otherwise one of two fixed words is chosen for released or
    // reviewed.
    const QString word = IsEnglish() ? SignatureMeaningKey(meaning)
                                     : QString::fromUtf16(meaning == SignatureMeaning::Released ? u"签发" : u"审核");
    return Translate(u"%2于%3%1").arg(word, signature.user.DisplayName(), signature.recordedAt);
}

// A stored revision as the check of the trail sees it.
struct VerifiedRevision
{
    // Order id and revision are compared against what each trail entry names; hash is filled once
    // all the revision's rows have been hashed.
    QString orderId;
    int revision = 0;
    QString hash;
    // Set when any trail entry names this revision; revisions left uncovered are reported at the
    // end of Verify.
    bool covered = false;
    bool latest = false;
    bool deleted = false;
};

// The flags that decide what the lists show are not hashed (they change as revisions follow and experiments are
// deleted): they are worked out again from the revisions and the trail, and each stored flag that says otherwise is
// named.
void CheckListFlags(const QHash<qint64, VerifiedRevision>& revisions, const QHash<QString, bool>& deletedByTrail,
                    VerifyReport& report)
{
    // Finds the highest stored revision number of each experiment, starting from 0 when none is
    // seen yet.
    QHash<QString, int> newest;
    for (const VerifiedRevision& stored : revisions)
        newest[stored.orderId] = std::max(newest.value(stored.orderId), stored.revision);
    // Example: revisions 1, 2 and 3 of one experiment with 2 marked current give two problems, 2
    // marked current although 3 is newer and 3 not marked current.
    for (const VerifiedRevision& stored : revisions) {
        const int latest = newest.value(stored.orderId);
        const auto problem = [&](const QString& what) {
            report.problems.append({stored.orderId, stored.revision, 0, what});
        };
        if (stored.latest && stored.revision != latest)
            problem(QStringLiteral("it is marked current although revision %1 is newer").arg(latest));
        if (!stored.latest && stored.revision == latest)
            problem(QStringLiteral("it is the newest revision but is not marked current"));
        // The deleted flag is compared only on the newest revision; an experiment whose trail has
        // no deletion or content entry counts as not deleted.
        if (stored.revision != latest)
            continue;
        const bool deleted = deletedByTrail.value(stored.orderId);
        if (stored.deleted && !deleted)
            problem(QStringLiteral("it is marked deleted without a deletion in its audit trail"));
        if (!stored.deleted && deleted)
            problem(QStringLiteral("its audit trail deletes it but it is not marked deleted"));
    }
}

} // namespace

// Keeps a reference to the database, so the trail must not outlive it; connection may be null, and
// only AppendRevisions needs it.
AuditTrail::AuditTrail(QSqlDatabase& db, RecordLocation::Engine engine, RecordConnection* connection)
    : m_db(db), m_engine(engine), m_connection(connection)
{}

// Adds the driver's error text to the reason, as in "cannot write the audit trail: " followed by
// the database's message.
bool AuditTrail::Fail(const QString& what, const QSqlQuery& query)
{
    return Fail(what + QStringLiteral(": ") + query.lastError().text());
}

// Always returns false so bool methods can return it directly; methods returning optional call it
// and then return nullopt. The message stays in m_error until the next failure, or until Status
// clears it.
bool AuditTrail::Fail(const QString& what)
{
    m_error = what;
    return false;
}

bool AuditTrail::LockChain()
{
    // SQLite takes no lock here and reports success.
    if (m_engine != RecordLocation::Engine::Postgres)
        return true;
    QSqlQuery query(m_db);
    // pg_advisory_xact_lock is held until the current transaction ends, so it keeps appends one at
    // a time only when taken in the same transaction as the append.
    query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    query.addBindValue(AuditSchema::kChainLock);
    if (!query.exec())
        return Fail(QStringLiteral("cannot lock the audit trail"), query);
    return true;
}

// Returns false only when the query fails; an experiment with no stored revision gives true with
// current left empty. The highest revision number is chosen whether or not it is deleted.
bool AuditTrail::LatestRevision(const QString& orderId, std::optional<Current>& current)
{
    current.reset();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT id, revision, validity, deleted FROM experiments WHERE order_id = ?"
                                 " ORDER BY revision DESC LIMIT 1"));
    query.addBindValue(orderId);
    if (!query.exec())
        return Fail(QStringLiteral("cannot read the experiment's records"), query);
    if (query.next()) {
        current = Current{query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toInt(),
                          query.value(3).toInt() != 0};
    }
    return true;
}

// The where text is spliced into the SQL as it stands while values are bound in order, so callers
// pass fixed fragments with '?' placeholders. Ordering by id gives entries in the order they were
// chained.
std::optional<QVector<AuditEntry>> AuditTrail::Entries(const QString& where, const QVariantList& values)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM audit_trail WHERE %2 ORDER BY id").arg(EntryColumns(), where));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        Fail(QStringLiteral("cannot read the audit trail"), query);
        return std::nullopt;
    }
    QVector<AuditEntry> entries;
    const EntryReader reader(query.record());
    while (query.next())
        entries.append(reader.Read(query));
    return entries;
}

// Walks the entries in id order, so the last content entry of the current revision supplies
// revisionHash. A signature on any revision sets everSigned; on the current revision the first one
// is kept unless a released one follows, so a release outranks a review. Example: reviewed on
// revision 1, then saved as revision 2: no signature on revision 2 but everSigned, so the state is
// Amended. This shown code always returns a status, which callers dereference without checking.
std::optional<ExperimentStatus> AuditTrail::StatusOf(const Current& current, const QVector<AuditEntry>& entries) const
{
    ExperimentStatus status;
    status.revision = current.revision;
    status.deleted = current.deleted;
    bool everSigned = false;
    for (const AuditEntry& entry : entries) {
        if (entry.experimentId == current.id && IsContentKind(entry.kind))
            status.revisionHash = entry.hash;
        if (entry.kind != RevisionKind::Signed)
            continue;
        everSigned = true;
        if (entry.experimentId != current.id)
            continue;
        const bool released = entry.meaning == SignatureMeaning::Released;
        if (!status.signature || released)
            status.signature = entry;
    }
    if (status.signature) {
        status.state = status.signature->meaning == SignatureMeaning::Released ? ExperimentState::Released
                                                                               : ExperimentState::Reviewed;
    } else if (everSigned) {
        status.state = ExperimentState::Amended;
    }
    return status;
}

// m_error is cleared first, so nullopt with an empty error means the experiment has no revision,
// while a message means a read failed.
std::optional<ExperimentStatus> AuditTrail::Status(const QString& orderId)
{
    m_error.clear();
    std::optional<Current> current;
    if (!LatestRevision(orderId, current) || !current)
        return std::nullopt;
    const std::optional<QVector<AuditEntry>> entries = Entries(QStringLiteral("order_id = ?"), {orderId});
    if (!entries)
        return std::nullopt;
    return StatusOf(*current, *entries);
}

// Decides how the next revision is recorded and refuses changes the signing rules forbid: only
// content kinds may be asked for, and Adopted is written by AdoptExisting alone.
std::optional<RevisionKind> AuditTrail::KindOfNewRevision(const QString& orderId, const RevisionNote& note)
{
    if (!IsContentKind(note.kind) || note.kind == RevisionKind::Adopted) {
        Fail(QStringLiteral("a revision is not recorded as %1").arg(RevisionKindKey(note.kind)));
        return std::nullopt;
    }
    const bool amendment = note.kind == RevisionKind::Amended;
    if (amendment && note.reason.trimmed().isEmpty()) {
        Fail(QStringLiteral("an amendment needs a reason"));
        return std::nullopt;
    }
    std::optional<Current> current;
    if (!LatestRevision(orderId, current))
        return std::nullopt;
    // An experiment with no revision yet is always recorded as created, whatever kind the note
    // asked for.
    if (!current)
        return RevisionKind::Created;
    const std::optional<QVector<AuditEntry>> entries = Entries(QStringLiteral("order_id = ?"), {orderId});
    if (!entries)
        return std::nullopt;
    const std::optional<ExperimentStatus> status = StatusOf(*current, *entries);
    // A signed current revision may change only through an amendment with a reason; the refusal
    // names the revision and who signed it.
    if (status->IsSigned() && !amendment) {
        Fail(Translate(u"实验%1已签名（第%2版，%3）：修改须作为修订并写明理由")
                 .arg(orderId)
                 .arg(current->revision)
                 .arg(SignedBy(*status->signature)));
        return std::nullopt;
    }
    if (amendment)
        return RevisionKind::Amended;
    // Saving over a deleted experiment brings it back, so it is recorded as restored rather than
    // as the note's kind.
    return current->deleted ? RevisionKind::Restored : note.kind;
}

// Completes and inserts one entry. A single query reads the newest hash of this experiment's
// entries and the newest chain hash of the whole store; either is empty when no such entry exists,
// and the first entry then chains onto an empty string. Nothing between this read and the insert
// stops another writer from chaining onto the same end, which is what the chain lock held in the
// same transaction guards against.
bool AuditTrail::Append(AuditEntry& entry)
{
    const bool postgres = m_engine == RecordLocation::Engine::Postgres;
    QSqlQuery query(m_db);
    const QString previous =
        QStringLiteral("(SELECT hash FROM audit_trail WHERE order_id = ? ORDER BY id DESC LIMIT 1),"
                       " (SELECT chain_hash FROM audit_trail ORDER BY id DESC LIMIT 1)");
    // On PostgreSQL the server names the writer (its session_user) and supplies the time, so the
    // values hashed here are the ones the server's check on new entries sees.
    query.prepare(postgres
                      ? QStringLiteral("SELECT session_user, corvane_user_name(), corvane_audit_now(), ") + previous
                      : QStringLiteral("SELECT ") + previous);
    query.addBindValue(entry.orderId);
    if (!query.exec() || !query.next())
        return Fail(QStringLiteral("cannot read the end of the audit trail"), query);
    int column = 0;
    if (postgres) {
        entry.user.login = query.value(column++).toString();
        entry.user.fullName = query.value(column++).toString();
        entry.recordedAt = query.value(column++).toString();
    } else {
        entry.user = LocalActingUser();
        // SQLite entries take the local clock in UTC with milliseconds, in ISO form.
        entry.recordedAt = Clock::Now().toUTC().toString(Qt::ISODateWithMs);
    }
    entry.previousHash = query.value(column++).toString();
    entry.storePrevious = query.value(column).toString();
    // Releases the read before the same query object is prepared again for the insert.
    query.finish();
    // Both hashes are computed before the insert, because they are among the written columns;
    // chainHash covers this entry's hash and the store's previous chain hash.
    entry.hash = RevisionChain::EntryHash(entry);
    entry.chainHash = RevisionChain::ChainHash(entry.hash, entry.storePrevious);

    const RecordColumns::Table<AuditEntry>& table = RecordColumns::Trail();
    const QStringList columns = RecordColumns::Names(table, RecordColumns::Pick::Written);
    query.prepare(
        QStringLiteral("INSERT INTO audit_trail (%1) VALUES (%2) RETURNING id")
            .arg(columns.join(QStringLiteral(", ")), QStringList(columns.size(), QStringLiteral("?")).join(u',')));
    RecordSql::BindAll(query, RecordColumns::Values(table, entry, RecordColumns::Pick::Written));
    if (!query.exec() || !query.next())
        return Fail(QStringLiteral("cannot write the audit trail"), query);
    // The id returned by the insert lets callers show or look up the entry just written.
    entry.id = query.value(0).toLongLong();
    return true;
}

// Chains a batch of entries through the store's connection: the store chain's end and the writer
// are read once, then each entry's storePrevious is the chainHash of the entry before it. Example:
// if the trail ends at chain hash C0, the first entry stores C0 and gets C1, the second stores C1
// and gets C2. An empty batch writes nothing and succeeds.
bool AuditTrail::AppendRevisions(QVector<AuditEntry>& entries)
{
    if (entries.isEmpty())
        return true;
    // Without the store's connection nothing is written, since the batch insert goes through it.
    if (!m_connection)
        return Fail(QStringLiteral("cannot write the audit trail: not the store's connection"));
    const auto failed = [this] { return Fail(m_connection->LastError()); };
    // Who writes and when, and the store chain's last hash, read once for all the entries.
    const QString what = QStringLiteral("cannot read the end of the audit trail");
    const QString last = QStringLiteral("(SELECT chain_hash FROM audit_trail ORDER BY id DESC LIMIT 1)");
    const bool postgres = m_engine == RecordLocation::Engine::Postgres;
    QSqlQuery query = m_connection->NewQuery();
    if (!m_connection->Run(
            query,
            postgres ? QStringLiteral("SELECT %1, session_user, corvane_user_name(), corvane_audit_now()").arg(last)
                     : QStringLiteral("SELECT ") + last,
            {}, what))
        return failed();
    // A read that yields no row is a failure too; the connection's own error is kept when
    // ReadToEnd found one, otherwise what becomes the error.
    if (!query.next()) {
        if (m_connection->ReadToEnd(query, what))
            m_connection->Fail(what);
        return failed();
    }
    QString chainHash = query.value(0).toString();
    // PostgreSQL: the server's time of the transaction; SQLite: the clock's at each entry.
    const ActingUser user =
        postgres ? ActingUser{query.value(1).toString(), query.value(2).toString()} : LocalActingUser();
    const QString serverTime = postgres ? query.value(3).toString() : QString();
    query.finish();

    const RecordColumns::Table<AuditEntry>& table = RecordColumns::Trail();
    QVector<QVariantList> rows;
    // Each entry is hashed only after its writer, time and storePrevious are set, because those
    // fields are part of what EntryHash covers.
    for (AuditEntry& entry : entries) {
        entry.user = user;
        entry.recordedAt = postgres ? serverTime : Clock::Now().toUTC().toString(Qt::ISODateWithMs);
        entry.storePrevious = chainHash;
        entry.hash = RevisionChain::EntryHash(entry);
        entry.chainHash = RevisionChain::ChainHash(entry.hash, entry.storePrevious);
        chainHash = entry.chainHash;
        rows.append(RecordColumns::Values(table, entry, RecordColumns::Pick::Written));
    }
    if (!m_connection->InsertRows(QStringLiteral("audit_trail"),
                                  RecordColumns::Names(table, RecordColumns::Pick::Written),
                                  RecordColumns::TypeNames(table, RecordColumns::Pick::Written), rows, QString(), {},
                                  QStringLiteral("cannot write the audit trail")))
        return failed();
    return true;
}

// The content hash is taken from the stored revision's rows, so the revision must already be
// written when this is called; the reason is trimmed before it is hashed and stored.
bool AuditTrail::AppendRevision(qint64 experimentId, const QString& orderId, int revision, RevisionKind kind,
                                const QString& reason)
{
    AuditEntry entry;
    entry.orderId = orderId;
    entry.experimentId = experimentId;
    entry.revision = revision;
    entry.kind = kind;
    entry.reason = reason.trimmed();
    // ContentHashOf leaves its reason in m_error when it fails.
    const std::optional<QString> content = RevisionChain::ContentHashOf(m_db, experimentId, &m_error);
    if (!content)
        return false;
    entry.contentHash = *content;
    return Append(entry);
}

// Records the deletion of an experiment's newest revision. Nothing is written, and true returned,
// when there is no revision or it is already marked deleted.
bool AuditTrail::AppendDeletion(const QString& orderId)
{
    std::optional<Current> current;
    if (!LatestRevision(orderId, current))
        return false;
    if (!current || current->deleted)
        return true;
    const std::optional<QVector<AuditEntry>> entries = Entries(QStringLiteral("experiment_id = ?"), {current->id});
    if (!entries)
        return false;
    AuditEntry entry;
    entry.orderId = orderId;
    entry.experimentId = current->id;
    entry.revision = current->revision;
    entry.kind = RevisionKind::Deleted;
    // The deletion carries the content hash of the last content entry of that revision, so the
    // entry names the content it deletes; it stays empty when the revision has none.
    for (const AuditEntry& earlier : *entries) {
        if (IsContentKind(earlier.kind))
            entry.contentHash = earlier.contentHash;
    }
    return Append(entry);
}

// On PostgreSQL the signer is the login role (session_user), which SET ROLE does not change; on
// SQLite it is the local acting user.
std::optional<ActingUser> AuditTrail::Signer()
{
    if (m_engine != RecordLocation::Engine::Postgres)
        return LocalActingUser();
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT session_user, corvane_user_name()")) || !query.next()) {
        Fail(QStringLiteral("cannot ask the database server who is connected"), query);
        return std::nullopt;
    }
    return ActingUser{query.value(0).toString(), query.value(1).toString()};
}

// A missing row, or any value but exactly "yes", means self-release is not allowed; nullopt only
// when the read fails.
std::optional<bool> AuditTrail::SelfReleaseAllowed()
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM lab_settings WHERE name = ?"));
    query.addBindValue(kSelfReleaseSetting);
    if (!query.exec()) {
        Fail(QStringLiteral("cannot read the lab's settings"), query);
        return std::nullopt;
    }
    return query.next() && query.value(0).toString() == QLatin1String("yes");
}

// Inserts the setting or replaces the value already stored under that name.
bool AuditTrail::SetSelfReleaseAllowed(bool allowed)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO lab_settings (name, value) VALUES (?, ?)"
                                 " ON CONFLICT (name) DO UPDATE SET value = excluded.value"));
    query.addBindValue(kSelfReleaseSetting);
    query.addBindValue(allowed ? QStringLiteral("yes") : QStringLiteral("no"));
    if (!query.exec())
        return Fail(QStringLiteral("cannot change the lab's settings"), query);
    return true;
}

// Runs every check a signature must pass and, on success, gives back the current revision and its
// content hash from the trail. The order matters: the newest revision must exist, not be deleted
// and have validity exactly 1; a released revision takes no further signature and a reviewed one
// only a release; a release by someone who wrote content must be allowed by the lab setting;
// finally the trail's hash must still match the stored rows.
bool AuditTrail::CheckSignable(const QString& orderId, SignatureMeaning meaning, const ActingUser& signer,
                               Current& current, QString& contentHash)
{
    std::optional<Current> latest;
    if (!LatestRevision(orderId, latest))
        return false;
    if (!latest)
        return Fail(QStringLiteral("there is no experiment %1 in the records").arg(orderId));
    current = *latest;
    if (current.deleted)
        return Fail(QStringLiteral("experiment %1 is deleted").arg(orderId));
    if (current.validity != 1) {
        return Fail(QStringLiteral("only a calculated, valid experiment can be signed; revision %1 of %2 is not")
                        .arg(current.revision)
                        .arg(orderId));
    }
    const std::optional<QVector<AuditEntry>> entries = Entries(QStringLiteral("order_id = ?"), {orderId});
    if (!entries)
        return false;
    const std::optional<ExperimentStatus> status = StatusOf(current, *entries);
    if (status->state == ExperimentState::Released ||
        (status->state == ExperimentState::Reviewed && meaning == SignatureMeaning::Reviewed)) {
        return Fail(
            Translate(u"实验%2的第%1版已签名：%3").arg(current.revision).arg(orderId, SignedBy(*status->signature)));
    }
    if (meaning == SignatureMeaning::Released) {
        const std::optional<bool> allowed = SelfReleaseAllowed();
        if (!allowed)
            return false;
        QSqlQuery query(m_db);
        // Looks for any content entry by the signer on a revision of this experiment whose
        // validity is not 0; one match is enough to count them as its author.
        query.prepare(QStringLiteral("SELECT 1 FROM audit_trail a JOIN experiments e ON e.id = a.experiment_id"
                                     " WHERE a.order_id = ? AND a.acting_user = ? AND e.validity <> 0"
                                     " AND a.kind IN %1 LIMIT 1")
                          .arg(kContentKinds));
        query.addBindValue(orderId);
        query.addBindValue(signer.login);
        if (!query.exec())
            return Fail(QStringLiteral("cannot read who calculated the experiment"), query);
        if (query.next() && !*allowed) {
            return Fail(Translate(u"%1计算了实验%2，不能签发它：须由另一位审核人签发，除非实验室允许签发自己的工作")
                            .arg(signer.DisplayName(), orderId));
        }
    }
    // The last content entry of the current revision gives the hash the signature will carry.
    for (const AuditEntry& entry : *entries) {
        if (entry.experimentId == current.id && IsContentKind(entry.kind))
            contentHash = entry.contentHash;
    }
    if (contentHash.isEmpty()) {
        return Fail(QStringLiteral("revision %1 of experiment %2 is not in the audit trail")
                        .arg(current.revision)
                        .arg(orderId));
    }
    const std::optional<QString> stored = RevisionChain::ContentHashOf(m_db, current.id, &m_error);
    if (!stored)
        return false;
    // A revision changed in the database after its entry was written cannot be signed, so a
    // signature only ever covers content that still matches the trail.
    if (*stored != contentHash) {
        return Fail(QStringLiteral("revision %1 of experiment %2 no longer matches its hash, so it cannot be signed; "
                                   "records verify tells more")
                        .arg(current.revision)
                        .arg(orderId));
    }
    return true;
}

std::optional<AuditEntry> AuditTrail::AppendSignature(const QString& orderId, SignatureMeaning meaning,
                                                      const QString& identityCheck)
{
    // The signer is read before the checks, so the self-release check compares the same login that
    // Append later records on PostgreSQL.
    const std::optional<ActingUser> signer = Signer();
    if (!signer)
        return std::nullopt;
    Current current;
    AuditEntry entry;
    // CheckSignable writes the trail's content hash straight into the new entry.
    if (!CheckSignable(orderId, meaning, *signer, current, entry.contentHash))
        return std::nullopt;
    entry.orderId = orderId;
    entry.experimentId = current.id;
    entry.revision = current.revision;
    entry.kind = RevisionKind::Signed;
    entry.meaning = meaning;
    entry.identityCheck = identityCheck;
    if (!Append(entry))
        return std::nullopt;
    return entry;
}

// Gives every revision that no trail entry names an adopted entry, in id order, then a deletion
// entry for each that was the newest revision and marked deleted.
bool AuditTrail::AdoptExisting()
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, order_id, revision, is_latest, deleted FROM experiments e"
                                   " WHERE NOT EXISTS (SELECT 1 FROM audit_trail a WHERE a.experiment_id = e.id)"
                                   " ORDER BY id")))
        return Fail(QStringLiteral("cannot read the revisions recorded before the audit trail"), query);
    // The revisions are read in full and the query finished before any entry is appended, since
    // appending runs its own queries on the same database.
    struct Untracked
    {
        qint64 id;
        QString orderId;
        int revision;
        bool deletedLatest;
    };
    QVector<Untracked> untracked;
    while (query.next()) {
        untracked.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toInt(),
                          query.value(3).toInt() == 1 && query.value(4).toInt() != 0});
    }
    query.finish();
    const QString reason = QStringLiteral("recorded before the audit trail existed");
    for (const Untracked& revision : untracked) {
        if (!AppendRevision(revision.id, revision.orderId, revision.revision, RevisionKind::Adopted, reason))
            return false;
    }
    // Deletions are appended only after all adoptions, so each one follows the adopted entry of
    // its revision in the trail.
    for (const Untracked& revision : untracked) {
        if (!revision.deletedLatest)
            continue;
        AuditEntry entry;
        entry.orderId = revision.orderId;
        entry.experimentId = revision.id;
        entry.revision = revision.revision;
        entry.kind = RevisionKind::Deleted;
        const std::optional<QVector<AuditEntry>> entries = Entries(QStringLiteral("experiment_id = ?"), {revision.id});
        if (!entries || entries->isEmpty())
            return false;
        // The first entry of the revision is the adopted one just written, so the deletion carries
        // its content hash.
        entry.contentHash = entries->constFirst().contentHash;
        if (!Append(entry))
            return false;
    }
    return true;
}

// Gives the strongest signed state of every experiment that has a signature; experiments never
// signed are absent from the result.
std::optional<QHash<QString, ExperimentState>> AuditTrail::SignedStates()
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT a.order_id, a.meaning, e.is_latest FROM audit_trail a"
                                   " JOIN experiments e ON e.id = a.experiment_id WHERE a.kind = 'signed'"))) {
        Fail(QStringLiteral("cannot read the signatures"), query);
        return std::nullopt;
    }
    // Released outranks reviewed, which outranks a signature on an older revision.
    const auto rank = [](ExperimentState state) {
        return state == ExperimentState::Released ? 3 : state == ExperimentState::Reviewed ? 2 : 1;
    };
    QHash<QString, ExperimentState> states;
    // A signature on a revision that is no longer the newest counts as Amended. Example: reviewed
    // on revision 1 and released on revision 2, which is newest, gives Released whatever the order
    // the rows arrive in.
    while (query.next()) {
        ExperimentState state = ExperimentState::Amended;
        if (query.value(2).toInt() == 1) {
            state = query.value(1).toString() == QLatin1String("released") ? ExperimentState::Released
                                                                           : ExperimentState::Reviewed;
        }
        const QString orderId = query.value(0).toString();
        const auto known = states.constFind(orderId);
        if (known == states.constEnd() || rank(state) > rank(*known))
            states.insert(orderId, state);
    }
    return states;
}

// One item per trail entry, in trail order; only content entries get a list of changed fields.
std::optional<QVector<HistoryItem>> AuditTrail::History(const QString& orderId)
{
    const std::optional<QVector<AuditEntry>> entries = Entries(QStringLiteral("order_id = ?"), {orderId});
    if (!entries)
        return std::nullopt;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT revision, section_text FROM experiments WHERE order_id = ? ORDER BY revision"));
    query.addBindValue(orderId);
    if (!query.exec()) {
        Fail(QStringLiteral("cannot read the experiment's revisions"), query);
        return std::nullopt;
    }
    // QMap keeps the sections ordered by revision, so the entry before a revision is the nearest
    // lower stored one.
    QMap<int, QString> sections;
    while (query.next())
        sections.insert(query.value(0).toInt(), query.value(1).toString());
    QVector<HistoryItem> history;
    for (const AuditEntry& entry : *entries) {
        HistoryItem item{entry, {}};
        const auto section = sections.constFind(entry.revision);
        // A content entry for revision 3 is compared with revision 2, or with the highest stored
        // revision below 3 when 2 is missing; the lowest stored revision has nothing before it and
        // shows no changes.
        if (IsContentKind(entry.kind) && section != sections.constEnd() && section != sections.constBegin())
            item.changes = ChangedFields(*std::prev(section), *section);
        history.append(item);
    }
    return history;
}

// Checks the whole store in three passes: every revision is hashed again from its rows, legacy
// result rows whose values outrun their hashed texts are named, and the trail is walked in id
// order to check both chains and the hash of each revision it names. The report is sorted and
// returned even when problems were found; nullopt only when a read fails.
std::optional<VerifyReport> AuditTrail::Verify()
{
    VerifyReport report;
    QHash<qint64, VerifiedRevision> contents;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // Keyset paging: each round reads the next kVerifyChunk revisions with ids above the last one
    // seen, so memory stays bounded.
    qint64 after = 0;
    for (;;) {
        query.prepare(QStringLiteral("SELECT * FROM experiments WHERE id > ? ORDER BY id LIMIT %1").arg(kVerifyChunk));
        query.addBindValue(after);
        if (!query.exec()) {
            Fail(QStringLiteral("cannot read the revisions"), query);
            return std::nullopt;
        }
        QVector<qint64> ids;
        // std::map builds each hasher in place: a hash in progress cannot be copied or moved.
        std::map<qint64, RevisionChain::ContentHasher> hashers;
        // Each revision is hashed by the rule of its content version.
        QHash<qint64, int> versions;
        const QSqlRecord columns = query.record();
        const RevisionChain::HashedColumns experimentColumns[] = {
            RevisionChain::HashedColumns::OfExperiment(columns, RecordColumns::kTextsContentVersion),
            RevisionChain::HashedColumns::OfExperiment(columns, RecordColumns::kValuesContentVersion)};
        const int idColumn = columns.indexOf(QStringLiteral("id"));
        const int orderColumn = columns.indexOf(QStringLiteral("order_id"));
        const int revisionColumn = columns.indexOf(QStringLiteral("revision"));
        const int versionColumn = columns.indexOf(QStringLiteral("content_version"));
        const int latestColumn = columns.indexOf(QStringLiteral("is_latest"));
        const int deletedColumn = columns.indexOf(QStringLiteral("deleted"));
        while (query.next()) {
            const qint64 id = query.value(idColumn).toLongLong();
            ids.append(id);
            const int version =
                RevisionChain::ContentVersionOf(versionColumn < 0 ? QVariant() : query.value(versionColumn));
            versions.insert(id, version);
            // try_emplace builds the hasher for this revision in place with its content version,
            // and the experiment row is fed first, before its result rows.
            hashers.try_emplace(id, version)
                .first->second.AddRow(query, experimentColumns[version == RecordColumns::kTextsContentVersion ? 0 : 1]);
            contents.insert(id,
                            {query.value(orderColumn).toString(), query.value(revisionColumn).toInt(), QString(), false,
                             query.value(latestColumn).toInt() == 1, query.value(deletedColumn).toInt() != 0});
        }
        query.finish();
        // An empty round means every revision has been read.
        if (ids.isEmpty())
            break;
        // The id range covers exactly this round's revisions, since they were the next ids in
        // order; ordering by experiment id lets the loop below look up a hasher only when the id
        // changes.
        query.prepare(QStringLiteral("SELECT * FROM result_rows WHERE experiment_id >= ? AND experiment_id <= ?"
                                     " ORDER BY experiment_id, row_index"));
        query.addBindValue(ids.constFirst());
        query.addBindValue(ids.constLast());
        if (!query.exec()) {
            Fail(QStringLiteral("cannot read the result rows"), query);
            return std::nullopt;
        }
        const QSqlRecord rowRecord = query.record();
        const RevisionChain::HashedColumns rowColumns[] = {
            RevisionChain::HashedColumns::OfResultRow(rowRecord, RecordColumns::kTextsContentVersion),
            RevisionChain::HashedColumns::OfResultRow(rowRecord, RecordColumns::kValuesContentVersion)};
        const int experimentColumn = rowRecord.indexOf(QStringLiteral("experiment_id"));
        auto hasher = hashers.end();
        int rule = 0;
        while (query.next()) {
            const qint64 id = query.value(experimentColumn).toLongLong();
            if (hasher == hashers.end() || hasher->first != id) {
                hasher = hashers.find(id);
                rule = versions.value(id) == RecordColumns::kTextsContentVersion ? 0 : 1;
            }
            // Rows whose experiment id is in range but not among the read revisions are skipped.
            if (hasher != hashers.end())
                hasher->second.AddRow(query, rowColumns[rule]);
        }
        query.finish();
        for (const qint64 id : ids)
            contents[id].hash = hashers[id].Finish();
        report.experiments += static_cast<int>(ids.size());
        after = ids.constLast();
    }

    // Result rows recorded before they were kept as values carry values their fingerprint does not cover.
    if (!query.exec(QStringLiteral("SELECT DISTINCT e.order_id, e.revision FROM result_rows r JOIN experiments e"
                                   " ON e.id = r.experiment_id WHERE e.content_version IS NULL AND %1")
                        .arg(RecordColumns::ValuesDifferFromShownTexts(m_engine)))) {
        Fail(QStringLiteral("cannot read the result rows"), query);
        return std::nullopt;
    }
    while (query.next()) {
        report.problems.append({query.value(0).toString(), query.value(1).toInt(), 0,
                                QStringLiteral("the values of its result rows differ from the texts its hash covers")});
    }
    query.finish();

    // Example of the two chains: with entries 1 (experiment X), 2 (Y) and 3 (X), entry 3's
    // previousHash must equal entry 1's hash and its storePrevious entry 2's chainHash. The first
    // entry of an experiment, and of the store, must link to an empty string.
    if (!query.exec(QStringLiteral("SELECT %1 FROM audit_trail ORDER BY id").arg(EntryColumns()))) {
        Fail(QStringLiteral("cannot read the audit trail"), query);
        return std::nullopt;
    }
    QHash<QString, QString> lastHash;
    // Whether the trail leaves each experiment deleted: its last deletion or content entry says.
    QHash<QString, bool> deletedByTrail;
    QString lastChain;
    QSet<qint64> contentReported;
    const EntryReader reader(query.record());
    while (query.next()) {
        bool known = false;
        const AuditEntry entry = reader.Read(query, &known);
        ++report.entries;
        const auto problem = [&report, &entry](const QString& what) {
            report.problems.append({entry.orderId, entry.revision, entry.id, what});
        };
        const QString kind = known ? RevisionKindKey(entry.kind) : QStringLiteral("unknown");
        // An entry with an unknown kind or meaning is reported as not matching its hash, since
        // this program cannot have written it.
        if (!known || RevisionChain::EntryHash(entry) != entry.hash)
            problem(QStringLiteral("its %1 entry (%2) does not match its hash").arg(kind).arg(entry.id));
        // A removed entry shows up here as a break at the next entry of the same experiment.
        if (entry.previousHash != lastHash.value(entry.orderId))
            problem(QStringLiteral("the entry before its %1 entry (%2) is missing or changed").arg(kind).arg(entry.id));
        if (entry.storePrevious != lastChain ||
            RevisionChain::ChainHash(entry.hash, entry.storePrevious) != entry.chainHash)
            problem(QStringLiteral("the store's chain breaks at entry %1").arg(entry.id));
        const auto content = contents.find(entry.experimentId);
        if (content == contents.end()) {
            problem(QStringLiteral("the revision its %1 entry (%2) names is missing").arg(kind).arg(entry.id));
        } else {
            content->covered = true;
            if (content->orderId != entry.orderId || content->revision != entry.revision) {
                problem(
                    QStringLiteral("its %1 entry (%2) names another experiment's revision").arg(kind).arg(entry.id));
            } else if (content->hash != entry.contentHash && !contentReported.contains(entry.experimentId)) {
                contentReported.insert(entry.experimentId);
                problem(QStringLiteral("the stored revision does not match its hash"));
            }
        }
        // Signatures leave the deleted state as it was; only deletion and content entries decide
        // it.
        if (known && entry.kind == RevisionKind::Deleted)
            deletedByTrail.insert(entry.orderId, true);
        else if (known && IsContentKind(entry.kind))
            deletedByTrail.insert(entry.orderId, false);
        // The stored hashes, not recomputed ones, carry the chains on, so one altered entry is
        // reported at that entry and does not make every later link fail.
        lastHash.insert(entry.orderId, entry.hash);
        lastChain = entry.chainHash;
    }
    CheckListFlags(contents, deletedByTrail, report);
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        if (!it->covered)
            report.problems.append({it->orderId, it->revision, 0, QStringLiteral("the revision has no audit entry")});
    }
    // Problems are grouped by experiment and revision; those about a revision as a whole have
    // entry id 0 and come before those about its entries.
    std::stable_sort(report.problems.begin(), report.problems.end(), [](const ChainProblem& a, const ChainProblem& b) {
        return std::tie(a.orderId, a.revision, a.entryId) < std::tie(b.orderId, b.revision, b.entryId);
    });
    return report;
}

// Finds the entry whose hash or chain hash starts with the given fingerprint, lowercased before it
// is matched. The outer optional is empty when the read fails, the inner one when nothing matches;
// with several matches the entry with the lowest id is returned.
std::optional<std::optional<AuditEntry>> AuditTrail::EntryWithFingerprint(const QString& fingerprint)
{
    const QString prefix = fingerprint.toLower() + QLatin1Char('%');
    const std::optional<QVector<AuditEntry>> entries =
        Entries(QStringLiteral("hash LIKE ? OR chain_hash LIKE ?"), {prefix, prefix});
    if (!entries)
        return std::nullopt;
    if (entries->isEmpty())
        return std::optional<AuditEntry>();
    return std::optional<AuditEntry>(entries->constFirst());
}
