/*
 * Records experiments as new revisions, one transaction per call. Each call checks the order IDs,
 * takes the audit trail's chain lock and then the order IDs' locks, and reads where each order ID
 * stands. Only experiments that need a new revision reach WriteRevisions. WriteRevisions inserts
 * the experiment rows (which yields their row ids), then their result rows, then hashes each
 * revision and appends audit entries chained to the previous hash. A hash is built from the values
 * as written, collected in Hashers during the inserts, unless the database may give them back in
 * another form; then the revisions are read back and hashed.
 */
#include "records/RecordWriter.h"

#include "base/Clock.h"
#include "files/TextLengthLimit.h"
#include "records/AuditTrail.h"
#include "records/RecordColumns.h"
#include "records/RecordConnection.h"
#include "records/RecordSql.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>

using namespace RecordSql;

namespace {

// The content version of the revisions this program writes.
constexpr int kWritten = RecordColumns::kTypedContentVersion;

// An absent value counts as finite. A present NaN or infinity fails, which sends WriteRevisions to
// hash by reading the revisions back.
bool IsFinite(const std::optional<double>& value)
{
    return !value || std::isfinite(*value);
}

// SQLite stores a value as the kind it is given, converting it only where the column's type calls for it, so a value
// of its column's own kind comes back as written: whole numbers in whole-number columns, doubles in floating columns
// (but -0, which SQLite keeps as the integer 0 and gives back as 0), well-formed texts in text columns, and NULLs.
// Anything else is read back before it is hashed.
bool SqliteGivesBackAsWritten(const QVector<QVariantList>& rows, const QStringList& types)
{
    // Columns line up with types by position, so types must list the written columns in the order
    // Values produced each row.
    for (const QVariantList& row : rows) {
        for (int column = 0; column < row.size(); ++column) {
            const QVariant& value = row.at(column);
            // A NULL is given back as NULL in any column, so it never calls for a read-back.
            if (!value.isValid() || value.isNull())
                continue;
            const QString& type = types.at(column);
            switch (value.typeId()) {
            // Whole numbers pass only in whole-number columns; an INTEGER stored in a TEXT column,
            // for example, fails.
            case QMetaType::Int:
            case QMetaType::LongLong:
                if (type != QLatin1String("INTEGER") && type != QLatin1String("BIGINT"))
                    return false;
                break;
            // For example, 2.5 in a DOUBLE PRECISION column passes, while -0.0 fails on its sign
            // bit and NaN fails as not finite.
            case QMetaType::Double: {
                const double number = value.toDouble();
                if (type != QLatin1String("DOUBLE PRECISION") || !std::isfinite(number) ||
                    (number == 0 && std::signbit(number)))
                    return false;
                break;
            }
            case QMetaType::QString:
                // A text that is not well-formed UTF-16, such as one holding a lone surrogate,
                // fails even in a TEXT column.
                if (type != QLatin1String("TEXT") || !value.toString().isValidUtf16())
                    return false;
                break;
            // Every other kind (bool, date, byte array) fails, so its revision is hashed as read
            // back.
            default:
                return false;
            }
        }
    }
    return true;
}

} // namespace

// An empty result means the ID is fine. An ID one character over kMaxCharacters gets the second
// message.
QString RecordWriter::OrderIdProblem(const QString& orderId)
{
    if (orderId.isEmpty())
        return QStringLiteral("an experiment without an order ID cannot be recorded");
    // Longer IDs are cut when an experiment file is read, so two experiments could become one.
    if (orderId.size() > TextLengthLimit::kMaxCharacters)
        return QStringLiteral("an order ID longer than %1 characters cannot be recorded")
            .arg(TextLengthLimit::kMaxCharacters);
    return QString();
}

// Runs inside the caller's transaction. pg_advisory_xact_lock holds each lock until that
// transaction ends, so the locks cover every write that follows. DISTINCT folds repeated order
// IDs, and IDs with equal keys, into one lock.
bool RecordWriter::LockOrderIds(const QStringList& orderIds)
{
    // SQLite's write transaction already keeps every other writer out.
    if (m_connection.IsSqlite())
        return true;
    // The same keys as hashtext gives: programs that lock one order ID at a time take the same locks. Taking them
    // in the order of their keys means two writers never each hold a lock the other waits for; the sorted list is
    // fenced (OFFSET 0) so the locks are taken row by row in that order.
    const QString what = QStringLiteral("cannot lock the experiments' records");
    // The order IDs go as one bound text array, never spliced into the SQL.
    QSqlQuery* query = m_connection.Statement(
        QStringLiteral("SELECT pg_advisory_xact_lock(k) FROM (SELECT DISTINCT CAST(hashtext(id) AS BIGINT) AS k"
                       " FROM unnest(CAST(? AS TEXT[])) AS ids(id) ORDER BY k OFFSET 0) AS keys"),
        what);
    QVariantList ids;
    for (const QString& orderId : orderIds)
        ids << orderId;
    if (!query || !m_connection.Exec(*query, {ArrayLiteral(ids)}, what))
        return false;
    // Fetching a row is what takes its lock, so every row is stepped through. The selected values
    // themselves are not used.
    while (query->next()) {
    }
    // Success depends on the read reaching its end, so a fetch that stops early fails the lock.
    const bool read = m_connection.ReadToEnd(*query, what);
    // Releases the statement's result so the kept statement can run again.
    query->finish();
    return read;
}

bool RecordWriter::MakeDeferredDurable()
{
    // SQLite imports are never deferred (Import changes synchronous_commit only on PostgreSQL), so
    // there is nothing to wait for.
    if (m_connection.IsSqlite())
        return true;
    // Import's set_config was local to its own transaction, so this one commits under the server's
    // default setting. txid_current gives it a transaction ID, so it has a commit to wait for.
    return m_connection.Transaction([&] {
        const QString what = QStringLiteral("cannot finish writing to the records database");
        QSqlQuery* query = m_connection.Statement(QStringLiteral("SELECT txid_current()"), what);
        return query && m_connection.Exec(*query, {}, what);
    });
}

// A bad order ID fails before any transaction starts, leaving its reason in LastError.
std::optional<qint64> RecordWriter::AddRevision(const StoredExperiment& experiment, const RevisionNote& note)
{
    const QString problem = OrderIdProblem(experiment.facts.orderId);
    if (!problem.isEmpty()) {
        m_connection.Fail(problem);
        return std::nullopt;
    }
    const QVector<StoredExperiment> experiments{experiment};
    std::optional<qint64> id;
    // id is reset first so that a run of the body that fails or is repeated leaves no stale row
    // id.
    const bool done = m_connection.Transaction([&] {
        id.reset();
        // The chain lock comes before the order ID lock, in the same order Import and MarkDeleted
        // use.
        if (!LockChain() || !LockOrderIds({experiment.facts.orderId}))
            return false;
        // The range [0, 1) of the one-element vector: the standing of this order ID alone.
        const std::optional<QVector<Standing>> standings = Standings(experiments, 0, 1);
        if (!standings)
            return false;
        const Standing& standing = standings->constFirst();
        // For example, suppose revision 3 is the latest, holds the same section text and validity,
        // and is not deleted. Its row id is returned and no revision 4 is written. A deleted
        // latest revision always gets a new one.
        if (standing.known && standing.latestHoldsSection &&
            standing.latestValidity == experiment.calculation.validity && !standing.deleted) {
            id = standing.id;
            return true;
        }
        AuditTrail trail = m_connection.Trail();
        // Fail returns false, so its result ends the transaction body, and the trail's reason
        // becomes the store's.
        const std::optional<RevisionKind> kind = trail.KindOfNewRevision(experiment.facts.orderId, note);
        if (!kind)
            return m_connection.Fail(trail.LastError());
        // The number is the latest plus one; an unknown order ID reads revision 0 and gets 1. The
        // previous hash is the order ID's last audit hash. The row id and content hash are filled
        // in by WriteRevisions.
        QVector<NewRevision> revisions{
            {0, standing.revision + 1, *kind, note.reason.trimmed(), standing.lastHash, 0, QString()}};
        if (!WriteRevisions(experiments, revisions))
            return false;
        id = revisions.constFirst().id;
        return true;
    });
    // On a failed transaction the result is nothing, even when id was set inside the body.
    return done ? id : std::nullopt;
}

std::optional<QVector<RecordWriter::ImportOutcome>> RecordWriter::Import(const QVector<StoredExperiment>& experiments,
                                                                         Durability durability)
{
    // One bad order ID rejects the whole call before the transaction, so nothing is written.
    QStringList orderIds;
    for (const StoredExperiment& experiment : experiments) {
        const QString problem = OrderIdProblem(experiment.facts.orderId);
        if (!problem.isEmpty()) {
            m_connection.Fail(problem);
            return std::nullopt;
        }
        orderIds << experiment.facts.orderId;
    }
    QVector<ImportOutcome> outcomes;
    // outcomes is cleared at the start so that a repeated run of the body does not append twice.
    const bool done = m_connection.Transaction([&] {
        outcomes.clear();
        if (!LockChain() || !LockOrderIds(orderIds))
            return false;
        // set_config with true as its last argument lasts only for this transaction.
        if (durability == Durability::Deferred && !m_connection.IsSqlite()) {
            const QString what = QStringLiteral("cannot start writing to the records database");
            QSqlQuery* deferred =
                m_connection.Statement(QStringLiteral("SELECT set_config('synchronous_commit', 'off', true)"), what);
            if (!deferred || !m_connection.Exec(*deferred, {}, what))
                return false;
        }
        // Runs of experiments whose order IDs differ are looked up and written together; a repeated order ID
        // starts the next run, which then sees what the earlier one wrote.
        for (int first = 0; first < experiments.size();) {
            // For example, IDs A, B, A, C give runs [A, B] and [A, C]. The second A's standing
            // sees the revision the first A just wrote, so the same section text reports
            // AlreadyPresent.
            QSet<QString> inRun;
            int last = first;
            while (last < experiments.size() && !inRun.contains(orderIds.at(last)))
                inRun.insert(orderIds.at(last++));
            // Outcomes are appended one per experiment in order, so outcomes[i] matches
            // experiments[i].
            if (!ImportDistinct(experiments, first, last, outcomes))
                return false;
            first = last;
        }
        return true;
    });
    return done ? std::optional(outcomes) : std::nullopt;
}

// Unlike AddRevision, any revision holding the text counts as present, so importing an older
// revision's text adds nothing.
bool RecordWriter::ImportDistinct(const QVector<StoredExperiment>& experiments, int first, int last,
                                  QVector<ImportOutcome>& outcomes)
{
    const std::optional<QVector<Standing>> standings = Standings(experiments, first, last);
    if (!standings)
        return false;
    QVector<NewRevision> revisions;
    for (int i = first; i < last; ++i) {
        const Standing& standing = standings->at(i - first);
        // Checked before isSigned: a signed experiment whose text is already stored reports
        // AlreadyPresent.
        if (standing.holdsSection) {
            outcomes << ImportOutcome::AlreadyPresent;
        } else if (standing.isSigned) {
            outcomes << ImportOutcome::Signed;
        } else {
            outcomes << ImportOutcome::Recorded;
            // As a recording without a note: created, restored when the experiment was deleted, else saved.
            const RevisionKind kind = !standing.known    ? RevisionKind::Created
                                      : standing.deleted ? RevisionKind::Restored
                                                         : RevisionKind::Saved;
            // index is the position in the whole experiments vector, not in the run, so later
            // steps look the experiment up by it.
            revisions.append({i, standing.revision + 1, kind, QString(), standing.lastHash, 0, QString()});
        }
    }
    // When every experiment was present or signed, revisions is empty and nothing is written.
    return WriteRevisions(experiments, revisions);
}

bool RecordWriter::WriteRevisions(const QVector<StoredExperiment>& experiments, QVector<NewRevision>& revisions)
{
    // Nothing is read or locked further when there is nothing to write.
    if (revisions.isEmpty())
        return true;
    const std::optional<bool> asWritten = HashesAsWritten(experiments, revisions);
    if (!asWritten)
        return false;
    // Tables or values that rule out hashing as written: no Hashers are kept, and every revision
    // is read back.
    if (!*asWritten) {
        return InsertRevisions(experiments, revisions, nullptr) && InsertResultRows(experiments, revisions, nullptr) &&
               HashContents(revisions) && AppendEntries(experiments, revisions);
    }
    // The inserts may still set readBack (on SQLite); then the collected hashers are dropped for a
    // read-back. Result rows need the row ids from InsertRevisions, and audit entries need the
    // content hashes, so the order is fixed.
    Hashers hashers;
    return InsertRevisions(experiments, revisions, &hashers) && InsertResultRows(experiments, revisions, &hashers) &&
           (hashers.readBack ? HashContents(revisions) : FinishHashes(revisions, hashers)) &&
           AppendEntries(experiments, revisions);
}

// One entry per new revision, appended to the trail in a single call.
bool RecordWriter::AppendEntries(const QVector<StoredExperiment>& experiments, const QVector<NewRevision>& revisions)
{
    QVector<AuditEntry> entries;
    for (const NewRevision& revision : revisions) {
        AuditEntry entry;
        entry.orderId = experiments.at(revision.index).facts.orderId;
        entry.experimentId = revision.id;
        entry.revision = revision.revision;
        entry.kind = revision.kind;
        entry.reason = revision.reason;
        entry.contentHash = revision.contentHash;
        entry.previousHash = revision.previousHash;
        entries.append(entry);
    }
    return m_connection.Trail().AppendRevisions(entries);
}

// Copies the trail's reason into the connection, so callers find it in LastError.
bool RecordWriter::LockChain()
{
    AuditTrail trail = m_connection.Trail();
    return trail.LockChain() || m_connection.Fail(trail.LastError());
}

// One Standing per experiment in [first, last), by position. An order ID with no revision keeps
// the defaults: not known, revision 0 and an empty last hash.
std::optional<QVector<RecordWriter::Standing>> RecordWriter::Standings(const QVector<StoredExperiment>& experiments,
                                                                       int first, int last)
{
    const QString what = QStringLiteral("cannot read the experiments' records");
    // One row per order ID asked about, numbered as asked: the latest revision and the trail's last entry.
    const QString standing = QStringLiteral(
        "SELECT i.n AS n, e.id AS id, e.revision AS revision, e.deleted AS deleted, e.validity AS validity,"
        " CASE WHEN e.section_text = i.section_text THEN 1 ELSE 0 END AS latest_holds_section,"
        " CASE WHEN EXISTS (SELECT 1 FROM experiments x WHERE x.order_id = i.order_id"
        "  AND x.section_text = i.section_text) THEN 1 ELSE 0 END AS holds_section,"
        " CASE WHEN EXISTS (SELECT 1 FROM audit_trail a WHERE a.experiment_id = e.id AND a.kind = 'signed')"
        "  THEN 1 ELSE 0 END AS is_signed,"
        " (SELECT a.hash FROM audit_trail a WHERE a.order_id = i.order_id ORDER BY a.id DESC LIMIT 1) AS last_hash"
        " FROM %1 LEFT JOIN experiments e ON e.order_id = i.order_id"
        " AND e.revision = (SELECT MAX(l.revision) FROM experiments l WHERE l.order_id = i.order_id)");
    // Default-constructed, so a position the database does not answer about stays unknown.
    QVector<Standing> standings(last - first);
    // offset turns the row's n into a position: SQLite's single row always has n = 0, while
    // PostgreSQL's WITH ORDINALITY counts from 1.
    const auto read = [&](QSqlQuery& query, int offset) {
        const QSqlRecord record = query.record();
        const auto column = [&record](const char* name) { return record.indexOf(QLatin1String(name)); };
        const int n = column("n"), id = column("id"), revision = column("revision"), deleted = column("deleted"),
                  validity = column("validity"), latestHolds = column("latest_holds_section"),
                  holds = column("holds_section"), isSigned = column("is_signed"), lastHash = column("last_hash");
        while (query.next()) {
            // For example, with first = 5 and i = 7 on SQLite, offset is -2 and at is 2. On
            // PostgreSQL, n = 3 gives at = 2.
            const int at = static_cast<int>(query.value(n).toLongLong()) - offset;
            // A number outside the range fails the whole read rather than writing outside the
            // vector.
            if (at < 0 || at >= standings.size())
                return m_connection.Fail(
                    QStringLiteral("%1: the database answered about another experiment").arg(what));
            Standing& s = standings[at];
            // A LEFT JOIN miss gives a NULL id, so known is false and the other fields read as
            // zero or false.
            s.known = !query.value(id).isNull();
            s.id = query.value(id).toLongLong();
            s.revision = query.value(revision).toInt();
            s.deleted = query.value(deleted).toInt() != 0;
            s.latestValidity = ToValidity(query.value(validity).toInt());
            s.latestHoldsSection = query.value(latestHolds).toInt() != 0;
            s.holdsSection = query.value(holds).toInt() != 0;
            s.isSigned = query.value(isSigned).toInt() != 0;
            s.lastHash = query.value(lastHash).toString();
        }
        const bool ended = m_connection.ReadToEnd(query, what);
        query.finish();
        return ended;
    };
    // SQLite gets one kept statement run once per experiment, each answering a single row.
    if (m_connection.IsSqlite()) {
        QSqlQuery* query = m_connection.Statement(
            standing.arg(QStringLiteral("(SELECT 0 AS n, ? AS order_id, ? AS section_text) AS i")), what);
        if (!query)
            return std::nullopt;
        for (int i = first; i < last; ++i) {
            const StoredExperiment& experiment = experiments.at(i);
            if (!m_connection.Exec(*query, {experiment.facts.orderId, experiment.sectionText}, what) ||
                !read(*query, -(i - first)))
                return std::nullopt;
        }
        return standings;
    }
    // PostgreSQL asks about the whole run in one statement, unnesting the two arrays side by side.
    QSqlQuery* query = m_connection.Statement(
        standing.arg(QStringLiteral("unnest(CAST(? AS TEXT[]), CAST(? AS TEXT[])) WITH ORDINALITY"
                                    " AS i(order_id, section_text, n)")),
        what);
    // Built in the same order as the range, so ordinality n - 1 is the position.
    QVariantList orderIds;
    QVariantList sections;
    for (int i = first; i < last; ++i) {
        orderIds << experiments.at(i).facts.orderId;
        sections << experiments.at(i).sectionText;
    }
    if (!query || !m_connection.Exec(*query, {ArrayLiteral(orderIds), ArrayLiteral(sections)}, what) ||
        !read(*query, 1))
        return std::nullopt;
    return standings;
}

// The finite check needs no query and comes first. Columns are then compared by lowercased, sorted
// name, so case and order do not matter, but an extra or missing column gives false.
std::optional<bool> RecordWriter::HashesAsWritten(const QVector<StoredExperiment>& experiments,
                                                  const QVector<NewRevision>& revisions)
{
    for (const NewRevision& revision : revisions) {
        const StoredCalculation& calc = experiments.at(revision.index).calculation;
        if (!IsFinite(calc.blank) || !IsFinite(calc.positive) || !IsFinite(calc.negative) || !IsFinite(calc.cv))
            return false;
        for (const ResultRow& row : calc.rows) {
            if (!IsFinite(row.averageOd) || !IsFinite(row.value) || !IsFinite(row.concentration) ||
                !IsFinite(row.dilution))
                return false;
        }
    }
    // A column added since this program was made would be in the hash read back.
    const QString what = QStringLiteral("cannot read the columns of the records tables");
    // LIMIT 0 returns no rows, but the record still carries the table's column names.
    const auto columnsAre = [&](const QString& table, QStringList expected) -> std::optional<bool> {
        QSqlQuery query = m_connection.NewQuery();
        if (!m_connection.Run(query, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table), {}, what))
            return std::nullopt;
        const QSqlRecord record = query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i).toLower();
        names.sort();
        expected.sort();
        return names == expected;
    };
    // A failed read or a mismatch in experiments ends the check without reading result_rows.
    const std::optional<bool> experimentColumns = columnsAre(
        QStringLiteral("experiments"), RecordColumns::Names(RecordColumns::Experiments(), RecordColumns::Pick::All));
    // Returns nothing on a failed read, or false on a mismatch.
    if (!experimentColumns || !*experimentColumns)
        return experimentColumns;
    return columnsAre(QStringLiteral("result_rows"),
                      RecordColumns::Names(RecordColumns::ResultRows(), RecordColumns::Pick::All));
}

// byOrderId needs the order IDs of one call to differ, which a single experiment or one of
// Import's runs ensures. Returned rows are matched by order_id, not by their order. Each row takes
// its recording time, in UTC, when it is made.
bool RecordWriter::InsertRevisions(const QVector<StoredExperiment>& experiments, QVector<NewRevision>& revisions,
                                   Hashers* hashers)
{
    using namespace RecordColumns;
    const Table<RevisionRow>& table = Experiments();
    const QStringList columns = Names(table, Pick::Written);
    const QStringList types = TypeNames(table, Pick::Written);
    QVector<QVariantList> rows;
    QHash<QString, int> byOrderId;
    for (int k = 0; k < revisions.size(); ++k) {
        const StoredExperiment& experiment = experiments.at(revisions.at(k).index);
        // The older revisions stop being the latest by a trigger, so the lab's roles need no UPDATE.
        const RevisionRow row = RevisionRow::ToWrite(experiment, revisions.at(k).revision,
                                                     Clock::Now().toUTC().toString(Qt::ISODateWithMs));
        rows.append(Values(table, row, Pick::Written));
        byOrderId.insert(experiment.facts.orderId, k);
    }
    const QString what = QStringLiteral("cannot record the experiment");
    int given = 0;
    // "id, order_id" is what each inserted row gives back: the callback reads the row id at 0 and
    // the order ID at 1.
    if (!m_connection.InsertRows(
            QStringLiteral("experiments"), columns, types, rows, QStringLiteral("id, order_id"),
            [&](const QSqlQuery& query) {
                // Only the first id for a revision is taken and counted, so an answer repeated for
                // one order ID cannot make up for a missing one.
                const auto k = byOrderId.constFind(query.value(1).toString());
                if (k != byOrderId.constEnd() && revisions[*k].id == 0) {
                    revisions[*k].id = query.value(0).toLongLong();
                    ++given;
                }
            },
            what))
        return false;
    // Every revision must have its row id, since result rows and hashes are keyed by it.
    if (given != revisions.size())
        return m_connection.Fail(QStringLiteral("%1: the database gave no row id").arg(what));
    if (hashers) {
        // Once set, readBack stays set for the whole write.
        hashers->readBack = hashers->readBack || (m_connection.IsSqlite() && !SqliteGivesBackAsWritten(rows, types));
        const RevisionChain::HashedColumns hashed = RevisionChain::HashedColumns::OfExperiment(columns, kWritten);
        // Each hasher starts with its revision's experiment row, as written.
        for (int k = 0; k < revisions.size(); ++k)
            hashers->byRevision[revisions.at(k).id].AddRow(rows.at(k), hashed);
    }
    return true;
}

// Needs each revision's row id from InsertRevisions. row_index counts from 0 within each revision.
bool RecordWriter::InsertResultRows(const QVector<StoredExperiment>& experiments, const QVector<NewRevision>& revisions,
                                    Hashers* hashers)
{
    using namespace RecordColumns;
    const Table<ResultRowRecord>& table = ResultRows();
    const QStringList columns = Names(table, Pick::Written);
    const QStringList types = TypeNames(table, Pick::Written);
    QVector<QVariantList> rows;
    // Rows follow the revisions' order, each revision's in result order, matching the read-back
    // order.
    for (const NewRevision& revision : revisions) {
        const QVector<ResultRow>& results = experiments.at(revision.index).calculation.rows;
        for (int i = 0; i < results.size(); ++i)
            rows.append(Values(table, ResultRowRecord::ToWrite(revision.id, i, results.at(i)), Pick::Written));
    }
    // Hashed before the empty check, so a revision without result rows keeps a hasher of its
    // experiment row alone.
    if (hashers) {
        hashers->readBack = hashers->readBack || (m_connection.IsSqlite() && !SqliteGivesBackAsWritten(rows, types));
        // Rows in the order of their revisions, each revision's in the order of its rows: as they are read back.
        const RevisionChain::HashedColumns hashed = RevisionChain::HashedColumns::OfResultRow(columns, kWritten);
        // row.at(0) is taken as the revision's row id, so experiment_id must be the first written
        // column of result_rows.
        for (const QVariantList& row : rows)
            hashers->byRevision[row.at(0).toLongLong()].AddRow(row, hashed);
    }
    // With no result rows there is no statement to run.
    if (rows.isEmpty())
        return true;
    const QString what = QStringLiteral("cannot record the experiment's results");
    // Most of an import's rows: on PostgreSQL they go as a COPY does.
    if (!m_connection.IsSqlite())
        return m_connection.Copy(QStringLiteral("result_rows"), columns, rows, what);
    // SQLite takes the rows as inserts and wants nothing back from them.
    return m_connection.InsertRows(QStringLiteral("result_rows"), columns, types, rows, QString(), {}, what);
}

// Each revision's experiment row is hashed before its result rows, in row_index order. Changing
// that order changes the hash.
bool RecordWriter::HashContents(QVector<NewRevision>& revisions)
{
    // Each revision is hashed as the database gives it back, as the check of the trail reads it.
    const QString what = QStringLiteral("cannot read the recorded revisions back");
    // Keyed by row id, so the rows of several revisions can come in one result and still reach
    // their own hasher.
    std::map<qint64, RevisionChain::ContentHasher> hashers;
    const auto hash = [&](QSqlQuery& query, bool experimentRows) {
        const QSqlRecord record = query.record();
        const RevisionChain::HashedColumns columns = experimentRows
                                                         ? RevisionChain::HashedColumns::OfExperiment(record, kWritten)
                                                         : RevisionChain::HashedColumns::OfResultRow(record, kWritten);
        // Experiment rows carry their row id in id; result rows carry it in experiment_id.
        const int idColumn = record.indexOf(experimentRows ? QStringLiteral("id") : QStringLiteral("experiment_id"));
        while (query.next())
            hashers[query.value(idColumn).toLongLong()].AddRow(query, columns);
        const bool ended = m_connection.ReadToEnd(query, what);
        query.finish();
        return ended;
    };
    if (m_connection.IsSqlite()) {
        QSqlQuery* experiment = m_connection.Statement(QStringLiteral("SELECT * FROM experiments WHERE id = ?"), what);
        QSqlQuery* rows = m_connection.Statement(
            QStringLiteral("SELECT * FROM result_rows WHERE experiment_id = ? ORDER BY row_index"), what);
        if (!experiment || !rows)
            return false;
        // SQLite reads each revision with the two kept statements, one pair of queries per
        // revision.
        for (const NewRevision& revision : revisions) {
            if (!m_connection.Exec(*experiment, {revision.id}, what) || !hash(*experiment, true) ||
                !m_connection.Exec(*rows, {revision.id}, what) || !hash(*rows, false))
                return false;
        }
    } else {
        // Not kept prepared: "SELECT *" follows the table's columns, which an upgrade of the schema may change.
        QStringList ids;
        // The ids are numbers from the database, formatted by QString::number, so the IN list
        // holds no outside text.
        for (const NewRevision& revision : revisions)
            ids << QString::number(revision.id);
        const QString list = ids.join(u',');
        QSqlQuery query = m_connection.NewQuery();
        if (!m_connection.Run(query, QStringLiteral("SELECT * FROM experiments WHERE id IN (%1)").arg(list), {},
                              what) ||
            !hash(query, true) ||
            !m_connection.Run(query,
                              QStringLiteral("SELECT * FROM result_rows WHERE experiment_id IN (%1)"
                                             " ORDER BY experiment_id, row_index")
                                  .arg(list),
                              {}, what) ||
            !hash(query, false))
            return false;
    }
    // A revision that was not read back fails the write instead of going without a hash.
    for (NewRevision& revision : revisions) {
        const auto hasher = hashers.find(revision.id);
        if (hasher == hashers.end())
            return m_connection.Fail(QStringLiteral("%1: revision %2 is missing").arg(what).arg(revision.id));
        revision.contentHash = hasher->second.Finish();
    }
    return true;
}

// The same finish as HashContents, but from the values collected while writing.
bool RecordWriter::FinishHashes(QVector<NewRevision>& revisions, Hashers& hashers)
{
    for (NewRevision& revision : revisions) {
        const auto hasher = hashers.byRevision.find(revision.id);
        if (hasher == hashers.byRevision.end())
            return m_connection.Fail(QStringLiteral("cannot hash revision %1: it was not written").arg(revision.id));
        revision.contentHash = hasher->second.Finish();
    }
    return true;
}

// Takes the chain lock, then appends one deletion entry per order ID, stopping at the first that
// fails. An empty list takes only the lock and commits.
bool RecordWriter::MarkDeleted(const QStringList& orderIds)
{
    return m_connection.Transaction([&] {
        AuditTrail trail = m_connection.Trail();
        bool marked = trail.LockChain();
        for (int i = 0; marked && i < orderIds.size(); ++i)
            marked = trail.AppendDeletion(orderIds.at(i));
        return marked ||
               m_connection.Fail(QStringLiteral("cannot delete the experiment records: ") + trail.LastError());
    });
}

// Changes nothing and opens no transaction; it only sets the reason.
std::optional<int> RecordWriter::PurgeDeleted()
{
    m_connection.Fail(QStringLiteral("experiment records are kept for good: deleted experiments stay in the database "
                                     "and its audit trail, out of the lists"));
    return std::nullopt;
}
