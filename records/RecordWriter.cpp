#include "records/RecordWriter.h"

#include "base/Clock.h"
#include "files/TextLengthLimit.h"
#include "records/AuditTrail.h"
#include "records/RecordConnection.h"
#include "records/RecordReader.h"
#include "records/RecordSql.h"

#include "records/RevisionChain.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>

using namespace RecordSql;

namespace {

// Result rows per INSERT on PostgreSQL, where each statement is a round trip to the server. SQLite runs in this
// process and looks up every positional parameter by number, which grows with the parameter count: there one row
// per statement, prepared once, is fastest.
constexpr int kRowsPerInsert = 100;
// Order IDs whose lock keys one statement reads.
constexpr int kKeysPerQuery = 500;

// The lower-cased text a search matches: kit, product code, lot, people, sample IDs and remarks.
QString SearchText(const ExperimentFacts& facts)
{
    QStringList parts = {facts.kitName, facts.productCode, facts.kitLot, facts.tester, facts.reviewer};
    parts << facts.sampleIds << facts.remarks;
    return parts.join(QChar(kSearchSeparator)).toLower();
}

// An experiment's row from recorded_at to section_text, in the columns' order; recorded now.
QVariantList ExperimentColumnValues(const StoredExperiment& experiment)
{
    const ExperimentFacts& facts = experiment.facts;
    const StoredCalculation& calc = experiment.calculation;
    int resultSamples = 0;
    for (const ResultRow& row : calc.rows)
        resultSamples += row.IsControl() ? 0 : 1;
    return {Clock::Now().toUTC().toString(Qt::ISODateWithMs),
            DateText(facts.testDate),
            facts.productCode,
            facts.kitName,
            facts.kitBrand,
            facts.kitLot,
            facts.testMethod,
            facts.tester,
            facts.reviewer,
            facts.methodIndex,
            facts.sampleCount,
            facts.sampleRepeats,
            facts.positiveRepeats,
            facts.negativeRepeats,
            facts.blankRepeats,
            static_cast<int>(calc.validity),
            OptionalDouble(calc.blank),
            OptionalDouble(calc.positive),
            OptionalDouble(calc.negative),
            OptionalDouble(calc.cv),
            resultSamples,
            SearchText(facts),
            experiment.sectionText};
}

// The columns an import writes into a revision's row (all but its id) and into a result row, in the order of their
// values.
const QStringList& RevisionColumns()
{
    static const QStringList columns = {
        QStringLiteral("order_id"),       QStringLiteral("revision"),         QStringLiteral("is_latest"),
        QStringLiteral("deleted"),        QStringLiteral("recorded_at"),      QStringLiteral("test_date"),
        QStringLiteral("product_code"),   QStringLiteral("kit_name"),         QStringLiteral("kit_brand"),
        QStringLiteral("kit_lot"),        QStringLiteral("test_method"),      QStringLiteral("tester"),
        QStringLiteral("reviewer"),       QStringLiteral("method_index"),     QStringLiteral("sample_count"),
        QStringLiteral("sample_repeats"), QStringLiteral("positive_repeats"), QStringLiteral("negative_repeats"),
        QStringLiteral("blank_repeats"),  QStringLiteral("validity"),         QStringLiteral("blank_od"),
        QStringLiteral("positive_od"),    QStringLiteral("negative_od"),      QStringLiteral("cv"),
        QStringLiteral("result_samples"), QStringLiteral("search_text"),      QStringLiteral("section_text")};
    return columns;
}

const QStringList& ResultRowColumns()
{
    static const QStringList columns = {QStringLiteral("experiment_id"), QStringLiteral("row_index"),
                                        QStringLiteral("sample_id"),     QStringLiteral("wells"),
                                        QStringLiteral("average_od"),    QStringLiteral("value"),
                                        QStringLiteral("judgment"),      QStringLiteral("remark"),
                                        QStringLiteral("concentration"), QStringLiteral("concentration_flag"),
                                        QStringLiteral("dilution")};
    return columns;
}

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
    for (const QVariantList& row : rows) {
        for (int column = 0; column < row.size(); ++column) {
            const QVariant& value = row.at(column);
            if (!value.isValid() || value.isNull())
                continue;
            const QString& type = types.at(column);
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                if (type != QLatin1String("INTEGER") && type != QLatin1String("BIGINT"))
                    return false;
                break;
            case QMetaType::Double: {
                const double number = value.toDouble();
                if (type != QLatin1String("DOUBLE PRECISION") || !std::isfinite(number) ||
                    (number == 0 && std::signbit(number)))
                    return false;
                break;
            }
            case QMetaType::QString:
                if (type != QLatin1String("TEXT") || !value.toString().isValidUtf16())
                    return false;
                break;
            default:
                return false;
            }
        }
    }
    return true;
}

} // namespace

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

bool RecordWriter::LockOrderIds(const QStringList& orderIds)
{
    // SQLite's write transaction already keeps every other writer out.
    if (m_connection.IsSqlite())
        return true;
    // The same keys as hashtext gives: programs that lock one order ID at a time take the same locks. Taking them
    // in the order of their keys means two writers never each hold a lock the other waits for; the sorted list is
    // fenced (OFFSET 0) so the locks are taken row by row in that order.
    const QString what = QStringLiteral("cannot lock the experiments' records");
    QSqlQuery* query = m_connection.Statement(
        QStringLiteral("SELECT pg_advisory_xact_lock(k) FROM (SELECT DISTINCT CAST(hashtext(id) AS BIGINT) AS k"
                       " FROM unnest(CAST(? AS TEXT[])) AS ids(id) ORDER BY k OFFSET 0) AS keys"),
        what);
    QVariantList ids;
    for (const QString& orderId : orderIds)
        ids << orderId;
    if (!query || !m_connection.Exec(*query, {ArrayLiteral(ids)}, what))
        return false;
    while (query->next()) {
    }
    const bool read = m_connection.ReadToEnd(*query, what);
    query->finish();
    return read;
}

std::optional<qint64> RecordWriter::Record(const StoredExperiment& experiment, const RevisionNote& note)
{
    const QString problem = OrderIdProblem(experiment.facts.orderId);
    if (!problem.isEmpty()) {
        m_connection.Fail(problem);
        return std::nullopt;
    }
    std::optional<qint64> id;
    const bool done = m_connection.Transaction([&] {
        id = LockChain() && LockOrderIds({experiment.facts.orderId}) ? Insert(experiment, note) : std::nullopt;
        return id.has_value();
    });
    return done ? id : std::nullopt;
}

bool RecordWriter::MakeDeferredDurable()
{
    if (m_connection.IsSqlite())
        return true;
    return m_connection.Transaction([&] {
        const QString what = QStringLiteral("cannot finish writing to the records database");
        QSqlQuery* query = m_connection.Statement(QStringLiteral("SELECT txid_current()"), what);
        return query && m_connection.Exec(*query, {}, what);
    });
}

std::optional<QVector<RecordWriter::ImportOutcome>> RecordWriter::Import(const QVector<StoredExperiment>& experiments,
                                                                         Durability durability)
{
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
    const bool done = m_connection.Transaction([&] {
        outcomes.clear();
        if (!LockChain() || !LockOrderIds(orderIds))
            return false;
        if (durability == Durability::Deferred && !m_connection.IsSqlite()) {
            const QString what = QStringLiteral("cannot start writing to the records database");
            QSqlQuery* deferred =
                m_connection.Statement(QStringLiteral("SELECT set_config('synchronous_commit', 'off', true)"), what);
            if (!deferred || !m_connection.Exec(*deferred, {}, what))
                return false;
        }
        std::optional<TrailEnd> trail = ReadTrailEnd();
        if (!trail)
            return false;
        // Runs of experiments whose order IDs differ are looked up and written together; a repeated order ID
        // starts the next run, which then sees what the earlier one wrote.
        for (int first = 0; first < experiments.size();) {
            QSet<QString> inRun;
            int last = first;
            while (last < experiments.size() && !inRun.contains(orderIds.at(last)))
                inRun.insert(orderIds.at(last++));
            if (!ImportDistinct(experiments, first, last, *trail, outcomes))
                return false;
            first = last;
        }
        return true;
    });
    return done ? std::optional(outcomes) : std::nullopt;
}

bool RecordWriter::ImportDistinct(const QVector<StoredExperiment>& experiments, int first, int last, TrailEnd& trail,
                                  QVector<ImportOutcome>& outcomes)
{
    const std::optional<QVector<Standing>> standings = Standings(experiments, first, last);
    if (!standings)
        return false;
    QVector<NewRevision> revisions;
    for (int i = first; i < last; ++i) {
        const Standing& standing = standings->at(i - first);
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
            revisions.append(
                {i, experiments.at(i).facts.orderId, standing.revision + 1, kind, standing.lastHash, 0, QString()});
        }
    }
    if (revisions.isEmpty())
        return true;
    const std::optional<bool> asWritten = HashesAsWritten(experiments, revisions);
    if (!asWritten)
        return false;
    if (!*asWritten) {
        return InsertRevisions(experiments, revisions, nullptr) && InsertResultRows(experiments, revisions, nullptr) &&
               HashContents(revisions) && AppendEntries(revisions, trail);
    }
    Hashers hashers;
    return InsertRevisions(experiments, revisions, &hashers) && InsertResultRows(experiments, revisions, &hashers) &&
           (hashers.readBack ? HashContents(revisions) : FinishHashes(revisions, hashers)) &&
           AppendEntries(revisions, trail);
}

std::optional<QVector<RecordWriter::Standing>> RecordWriter::Standings(const QVector<StoredExperiment>& experiments,
                                                                       int first, int last)
{
    const QString what = QStringLiteral("cannot read the experiments' records");
    // One row per order ID asked about, numbered as asked: the latest revision and the trail's last entry.
    const QString standing = QStringLiteral(
        "SELECT i.n, e.id, e.revision, e.deleted,"
        " EXISTS (SELECT 1 FROM experiments x WHERE x.order_id = i.order_id AND x.section_text = i.section_text),"
        " EXISTS (SELECT 1 FROM audit_trail a WHERE a.experiment_id = e.id AND a.kind = 'signed'),"
        " (SELECT a.hash FROM audit_trail a WHERE a.order_id = i.order_id ORDER BY a.id DESC LIMIT 1)"
        " FROM %1 LEFT JOIN experiments e ON e.order_id = i.order_id"
        " AND e.revision = (SELECT MAX(l.revision) FROM experiments l WHERE l.order_id = i.order_id)");
    QVector<Standing> standings(last - first);
    const auto read = [&](QSqlQuery& query, int offset) {
        while (query.next()) {
            const int at = static_cast<int>(query.value(0).toLongLong()) - offset;
            if (at < 0 || at >= standings.size())
                return m_connection.Fail(
                    QStringLiteral("%1: the database answered about another experiment").arg(what));
            Standing& s = standings[at];
            s.known = !query.value(1).isNull();
            s.revision = query.value(2).toInt();
            s.deleted = query.value(3).toInt() != 0;
            s.holdsSection = query.value(4).toBool();
            s.isSigned = query.value(5).toBool();
            s.lastHash = query.value(6).toString();
        }
        const bool ended = m_connection.ReadToEnd(query, what);
        query.finish();
        return ended;
    };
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
    QSqlQuery* query = m_connection.Statement(
        standing.arg(QStringLiteral("unnest(CAST(? AS TEXT[]), CAST(? AS TEXT[])) WITH ORDINALITY"
                                    " AS i(order_id, section_text, n)")),
        what);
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

std::optional<RecordWriter::TrailEnd> RecordWriter::ReadTrailEnd()
{
    const QString what = QStringLiteral("cannot read the end of the audit trail");
    const QString last = QStringLiteral("(SELECT chain_hash FROM audit_trail ORDER BY id DESC LIMIT 1)");
    const bool postgres = !m_connection.IsSqlite();
    QSqlQuery query(m_connection.Database());
    if (!m_connection.Run(
            query,
            postgres ? QStringLiteral("SELECT %1, session_user, corvane_user_name(), corvane_audit_now()").arg(last)
                     : QStringLiteral("SELECT ") + last,
            {}, what))
        return std::nullopt;
    if (!query.next()) {
        if (m_connection.ReadToEnd(query, what))
            m_connection.Fail(what);
        return std::nullopt;
    }
    TrailEnd trail;
    trail.chainHash = query.value(0).toString();
    if (postgres) {
        trail.user = ActingUser{query.value(1).toString(), query.value(2).toString()};
        trail.recordedAt = query.value(3).toString();
    } else {
        trail.user = LocalActingUser();
    }
    return trail;
}

bool RecordWriter::InsertRows(const QString& table, const QStringList& columns, const QStringList& types,
                              const QVector<QVariantList>& rows, const QString& returning,
                              const std::function<void(const QSqlQuery&)>& returned, const QString& what)
{
    const QString tail = returning.isEmpty() ? QString() : QStringLiteral(" RETURNING ") + returning;
    const auto readReturned = [&](QSqlQuery& query) {
        if (returning.isEmpty())
            return true;
        while (query.next())
            returned(query);
        const bool ended = m_connection.ReadToEnd(query, what);
        query.finish();
        return ended;
    };
    if (m_connection.IsSqlite()) {
        // SQLite runs in this process: one prepared statement per row costs no round trip.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery* query = m_connection.Statement(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), tail),
            what);
        if (!query)
            return false;
        for (const QVariantList& row : rows) {
            if (!m_connection.Exec(*query, row, what) || !readReturned(*query))
                return false;
        }
        return true;
    }
    // One parameter per column, holding that column of every row: one statement, whatever the number of rows.
    QStringList arrays;
    for (const QString& type : types)
        arrays << QStringLiteral("CAST(? AS %1[])").arg(type);
    const QString names = columns.join(QStringLiteral(", "));
    QSqlQuery* query = m_connection.Statement(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM unnest(%3) AS v(%2)%4")
                                                  .arg(table, names, arrays.join(QStringLiteral(", ")), tail),
                                              what);
    if (!query)
        return false;
    QVariantList values;
    for (int column = 0; column < columns.size(); ++column) {
        QVariantList cells;
        cells.reserve(rows.size());
        for (const QVariantList& row : rows)
            cells << row.at(column);
        values << ArrayLiteral(cells);
    }
    return m_connection.Exec(*query, values, what) && readReturned(*query);
}

std::optional<bool> RecordWriter::HashesAsWritten(const QVector<StoredExperiment>& experiments,
                                                  const QVector<NewRevision>& revisions)
{
    for (const NewRevision& revision : revisions) {
        const StoredCalculation& calc = experiments.at(revision.index).calculation;
        if (!IsFinite(calc.blank) || !IsFinite(calc.positive) || !IsFinite(calc.negative) || !IsFinite(calc.cv))
            return false;
        for (const ResultRow& row : calc.rows) {
            if (!IsFinite(row.concentration) || !IsFinite(row.dilution))
                return false;
        }
    }
    // A column added since this program was made would be in the hash read back.
    const QString what = QStringLiteral("cannot read the columns of the records tables");
    const auto columnsAre = [&](const QString& table, QStringList expected) -> std::optional<bool> {
        QSqlQuery query(m_connection.Database());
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
    const std::optional<bool> experimentColumns =
        columnsAre(QStringLiteral("experiments"), RevisionColumns() + QStringList{QStringLiteral("id")});
    if (!experimentColumns || !*experimentColumns)
        return experimentColumns;
    return columnsAre(QStringLiteral("result_rows"), ResultRowColumns());
}

bool RecordWriter::InsertRevisions(const QVector<StoredExperiment>& experiments, QVector<NewRevision>& revisions,
                                   Hashers* hashers)
{
    const QStringList& columns = RevisionColumns();
    const QString text = QStringLiteral("TEXT");
    const QString integer = QStringLiteral("INTEGER");
    const QString real = QStringLiteral("DOUBLE PRECISION");
    static const QStringList types = {text, integer, integer, integer, text,    text, text,    text, text,
                                      text, text,    text,    text,    integer, text, text,    text, text,
                                      text, integer, real,    real,    real,    real, integer, text, text};
    QVector<QVariantList> rows;
    QHash<QString, int> byOrderId;
    for (int k = 0; k < revisions.size(); ++k) {
        const StoredExperiment& experiment = experiments.at(revisions.at(k).index);
        const ExperimentFacts& facts = experiment.facts;
        // The older revisions stop being the latest by a trigger, so the lab's roles need no UPDATE.
        rows.append(QVariantList{facts.orderId, revisions.at(k).revision, 1, 0} + ExperimentColumnValues(experiment));
        byOrderId.insert(facts.orderId, k);
    }
    const QString what = QStringLiteral("cannot record the experiment");
    int given = 0;
    if (!InsertRows(
            QStringLiteral("experiments"), columns, types, rows, QStringLiteral("id, order_id"),
            [&](const QSqlQuery& query) {
                const auto k = byOrderId.constFind(query.value(1).toString());
                if (k != byOrderId.constEnd() && revisions[*k].id == 0) {
                    revisions[*k].id = query.value(0).toLongLong();
                    ++given;
                }
            },
            what))
        return false;
    if (given != revisions.size())
        return m_connection.Fail(QStringLiteral("%1: the database gave no row id").arg(what));
    if (hashers) {
        hashers->readBack = hashers->readBack || (m_connection.IsSqlite() && !SqliteGivesBackAsWritten(rows, types));
        const RevisionChain::HashedColumns hashed = RevisionChain::HashedColumns::OfExperiment(columns);
        for (int k = 0; k < revisions.size(); ++k)
            hashers->byRevision[revisions.at(k).id].AddRow(rows.at(k), hashed);
    }
    return true;
}

bool RecordWriter::InsertResultRows(const QVector<StoredExperiment>& experiments, const QVector<NewRevision>& revisions,
                                    Hashers* hashers)
{
    const QStringList& columns = ResultRowColumns();
    const QString text = QStringLiteral("TEXT");
    const QString real = QStringLiteral("DOUBLE PRECISION");
    static const QStringList types = {
        QStringLiteral("BIGINT"), QStringLiteral("INTEGER"), text, text, text, text, text, text, real, text, real};
    QVector<QVariantList> rows;
    for (const NewRevision& revision : revisions) {
        const QVector<ResultRow>& results = experiments.at(revision.index).calculation.rows;
        for (int i = 0; i < results.size(); ++i) {
            const ResultRow& row = results.at(i);
            rows.append({revision.id, i, row.id, row.wells, row.AverageOdText(), row.ValueText(), row.judgmentText,
                         row.remark, OptionalDouble(row.concentration), ConcentrationFlagText(row.concentrationFlag),
                         OptionalDouble(row.dilution)});
        }
    }
    if (hashers) {
        hashers->readBack = hashers->readBack || (m_connection.IsSqlite() && !SqliteGivesBackAsWritten(rows, types));
        // Rows in the order of their revisions, each revision's in the order of its rows: as they are read back.
        const RevisionChain::HashedColumns hashed = RevisionChain::HashedColumns::OfResultRow(columns);
        for (const QVariantList& row : rows)
            hashers->byRevision[row.at(0).toLongLong()].AddRow(row, hashed);
    }
    if (rows.isEmpty())
        return true;
    const QString what = QStringLiteral("cannot record the experiment's results");
    // Most of an import's rows: on PostgreSQL they go as a COPY does.
    if (!m_connection.IsSqlite())
        return m_connection.Copy(QStringLiteral("result_rows"), columns, rows, what);
    return InsertRows(QStringLiteral("result_rows"), columns, types, rows, QString(), {}, what);
}

bool RecordWriter::HashContents(QVector<NewRevision>& revisions)
{
    // Each revision is hashed as the database gives it back, as the check of the trail reads it.
    const QString what = QStringLiteral("cannot read the recorded revisions back");
    std::map<qint64, RevisionChain::ContentHasher> hashers;
    const auto hash = [&](QSqlQuery& query, bool experimentRows) {
        const QSqlRecord record = query.record();
        const RevisionChain::HashedColumns columns = experimentRows ? RevisionChain::HashedColumns::OfExperiment(record)
                                                                    : RevisionChain::HashedColumns::OfResultRow(record);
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
        for (const NewRevision& revision : revisions) {
            if (!m_connection.Exec(*experiment, {revision.id}, what) || !hash(*experiment, true) ||
                !m_connection.Exec(*rows, {revision.id}, what) || !hash(*rows, false))
                return false;
        }
    } else {
        // Not kept prepared: "SELECT *" follows the table's columns, which an upgrade of the schema may change.
        QStringList ids;
        for (const NewRevision& revision : revisions)
            ids << QString::number(revision.id);
        const QString list = ids.join(u',');
        QSqlQuery query(m_connection.Database());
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
    for (NewRevision& revision : revisions) {
        const auto hasher = hashers.find(revision.id);
        if (hasher == hashers.end())
            return m_connection.Fail(QStringLiteral("%1: revision %2 is missing").arg(what).arg(revision.id));
        revision.contentHash = hasher->second.Finish();
    }
    return true;
}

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

bool RecordWriter::AppendEntries(const QVector<NewRevision>& revisions, TrailEnd& trail)
{
    static const QStringList columns = {
        QStringLiteral("order_id"),       QStringLiteral("experiment_id"),  QStringLiteral("revision"),
        QStringLiteral("kind"),           QStringLiteral("acting_user"),    QStringLiteral("user_name"),
        QStringLiteral("recorded_at"),    QStringLiteral("reason"),         QStringLiteral("meaning"),
        QStringLiteral("identity_check"), QStringLiteral("content_hash"),   QStringLiteral("previous_hash"),
        QStringLiteral("hash"),           QStringLiteral("store_previous"), QStringLiteral("chain_hash")};
    const QString text = QStringLiteral("TEXT");
    static const QStringList types = {text,
                                      QStringLiteral("BIGINT"),
                                      QStringLiteral("INTEGER"),
                                      text,
                                      text,
                                      text,
                                      text,
                                      text,
                                      text,
                                      text,
                                      text,
                                      text,
                                      text,
                                      text,
                                      text};
    QVector<QVariantList> rows;
    for (const NewRevision& revision : revisions) {
        AuditEntry entry;
        entry.orderId = revision.orderId;
        entry.experimentId = revision.id;
        entry.revision = revision.revision;
        entry.kind = revision.kind;
        entry.user = trail.user;
        entry.recordedAt =
            m_connection.IsSqlite() ? Clock::Now().toUTC().toString(Qt::ISODateWithMs) : trail.recordedAt;
        entry.contentHash = revision.contentHash;
        entry.previousHash = revision.previousHash;
        entry.storePrevious = trail.chainHash;
        entry.hash = RevisionChain::EntryHash(entry);
        entry.chainHash = RevisionChain::ChainHash(entry.hash, entry.storePrevious);
        trail.chainHash = entry.chainHash;
        rows.append({entry.orderId, entry.experimentId, entry.revision, RevisionKindKey(entry.kind), entry.user.login,
                     entry.user.fullName, entry.recordedAt, entry.reason, QString(), entry.identityCheck,
                     entry.contentHash, entry.previousHash, entry.hash, entry.storePrevious, entry.chainHash});
    }
    return InsertRows(QStringLiteral("audit_trail"), columns, types, rows, QString(), {},
                      QStringLiteral("cannot write the audit trail"));
}

bool RecordWriter::LockChain()
{
    AuditTrail trail(m_connection.Database(), m_connection.Location().engine);
    return trail.LockChain() || m_connection.Fail(trail.LastError());
}

std::optional<qint64> RecordWriter::Insert(const StoredExperiment& experiment, const RevisionNote& note)
{
    AuditTrail trail(m_connection.Database(), m_connection.Location().engine);
    const ExperimentFacts& facts = experiment.facts;
    QSqlQuery query(m_connection.Database());
    const QString reading = QStringLiteral("cannot read the experiment's records");
    if (!m_connection.Run(query,
                          QStringLiteral("SELECT id, revision, section_text, validity, deleted FROM experiments"
                                         " WHERE order_id = ? ORDER BY revision DESC LIMIT 1"),
                          {facts.orderId}, reading))
        return std::nullopt;
    int revision = 1;
    if (query.next()) {
        const bool unchanged = query.value(2).toString() == experiment.sectionText &&
                               ToValidity(query.value(3).toInt()) == experiment.calculation.validity &&
                               query.value(4).toInt() == 0;
        if (unchanged)
            return query.value(0).toLongLong();
        revision = query.value(1).toInt() + 1;
    } else if (!m_connection.ReadToEnd(query, reading)) {
        return std::nullopt;
    }
    query.finish();
    // The older revisions stop being the latest by a trigger, so the lab's roles need no UPDATE.
    const std::optional<RevisionKind> kind = trail.KindOfNewRevision(facts.orderId, note);
    if (!kind) {
        m_connection.Fail(trail.LastError());
        return std::nullopt;
    }
    const QString recording = QStringLiteral("cannot record the experiment");

    if (!m_connection.Run(
            query,
            QStringLiteral(
                "INSERT INTO experiments (order_id, revision, is_latest, deleted, recorded_at, test_date, product_code,"
                " kit_name, kit_brand, kit_lot, test_method, tester, reviewer, method_index, sample_count,"
                " sample_repeats, positive_repeats, negative_repeats, blank_repeats, validity, blank_od, positive_od,"
                " negative_od, cv, result_samples, search_text, section_text)"
                " VALUES (?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                " RETURNING id"),
            QVariantList{facts.orderId, revision} + ExperimentColumnValues(experiment), recording))
        return std::nullopt;
    if (!query.next()) {
        if (m_connection.ReadToEnd(query, recording))
            m_connection.Fail(QStringLiteral("%1: the database gave no row id").arg(recording));
        return std::nullopt;
    }
    const qint64 id = query.value(0).toLongLong();
    query.finish();

    const StoredCalculation& calc = experiment.calculation;
    const QString results = QStringLiteral("cannot record the experiment's results");
    const int perInsert = m_connection.IsSqlite() ? 1 : kRowsPerInsert;
    int preparedFor = 0;
    for (int first = 0; first < calc.rows.size(); first += perInsert) {
        const int count = std::min(perInsert, static_cast<int>(calc.rows.size()) - first);
        if (count != preparedFor) {
            QStringList tuples;
            for (int i = 0; i < count; ++i)
                tuples << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            if (!m_connection.Prepare(query,
                                      QStringLiteral("INSERT INTO result_rows (experiment_id, row_index, sample_id,"
                                                     " wells, average_od, value, judgment, remark, concentration,"
                                                     " concentration_flag, dilution) VALUES ") +
                                          tuples.join(u','),
                                      results))
                return std::nullopt;
            preparedFor = count;
        }
        QVariantList values;
        for (int i = first; i < first + count; ++i) {
            const ResultRow& row = calc.rows.at(i);
            values << id << i << row.id << row.wells << row.AverageOdText() << row.ValueText() << row.judgmentText
                   << row.remark << OptionalDouble(row.concentration) << ConcentrationFlagText(row.concentrationFlag)
                   << OptionalDouble(row.dilution);
        }
        BindAt(query, values);
        if (!m_connection.Exec(query, results))
            return std::nullopt;
    }
    if (!trail.AppendRevision(id, facts.orderId, revision, *kind, note.reason)) {
        m_connection.Fail(trail.LastError());
        return std::nullopt;
    }
    return id;
}

bool RecordWriter::MarkDeleted(const QStringList& orderIds)
{
    return m_connection.Transaction([&] {
        AuditTrail trail(m_connection.Database(), m_connection.Location().engine);
        bool marked = trail.LockChain();
        for (int i = 0; marked && i < orderIds.size(); ++i)
            marked = trail.AppendDeletion(orderIds.at(i));
        return marked ||
               m_connection.Fail(QStringLiteral("cannot delete the experiment records: ") + trail.LastError());
    });
}

std::optional<int> RecordWriter::PurgeDeleted()
{
    m_connection.Fail(QStringLiteral("experiment records are kept for good: deleted experiments stay in the database "
                                     "and its audit trail, out of the lists"));
    return std::nullopt;
}
