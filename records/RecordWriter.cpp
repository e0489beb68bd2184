#include "records/RecordWriter.h"

#include "base/Clock.h"
#include "files/TextLengthLimit.h"
#include "records/AuditTrail.h"
#include "records/RecordConnection.h"
#include "records/RecordReader.h"
#include "records/RecordSql.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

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
    // in the order of their keys means two writers never each hold a lock the other waits for.
    QVector<qint64> keys;
    QSqlQuery query(m_connection.Database());
    const QString what = QStringLiteral("cannot lock the experiments' records");
    for (qsizetype first = 0; first < orderIds.size(); first += kKeysPerQuery) {
        const QStringList part = orderIds.mid(first, kKeysPerQuery);
        QStringList marks;
        QVariantList values;
        for (const QString& orderId : part) {
            marks << QStringLiteral("(CAST(? AS TEXT))");
            values << orderId;
        }
        if (!m_connection.Run(
                query, QStringLiteral("SELECT DISTINCT hashtext(id) FROM (VALUES %1) AS ids(id)").arg(marks.join(u',')),
                values, what))
            return false;
        while (query.next())
            keys << query.value(0).toLongLong();
        if (!m_connection.ReadToEnd(query, what))
            return false;
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (!m_connection.Prepare(query, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), what))
        return false;
    for (const qint64 key : std::as_const(keys)) {
        query.bindValue(0, key);
        if (!m_connection.Exec(query, what))
            return false;
    }
    return true;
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

std::optional<QVector<RecordWriter::ImportOutcome>> RecordWriter::Import(const QVector<StoredExperiment>& experiments)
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
        AuditTrail trail(m_connection.Database(), m_connection.Location().engine);
        for (const StoredExperiment& experiment : experiments) {
            const std::optional<bool> present =
                RecordReader(m_connection).ContainsSection(experiment.facts.orderId, experiment.sectionText);
            if (!present)
                return false;
            if (*present) {
                outcomes << ImportOutcome::AlreadyPresent;
                continue;
            }
            const std::optional<ExperimentStatus> status = trail.Status(experiment.facts.orderId);
            if (!status && !trail.LastError().isEmpty())
                return m_connection.Fail(trail.LastError());
            if (status && status->IsSigned()) {
                outcomes << ImportOutcome::Signed;
                continue;
            }
            if (!Insert(experiment, {}))
                return false;
            outcomes << ImportOutcome::Recorded;
        }
        return true;
    });
    return done ? std::optional(outcomes) : std::nullopt;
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

    const StoredCalculation& calc = experiment.calculation;
    int resultSamples = 0;
    for (const ResultRow& row : calc.rows)
        resultSamples += row.IsControl() ? 0 : 1;
    if (!m_connection.Run(
            query,
            QStringLiteral(
                "INSERT INTO experiments (order_id, revision, is_latest, deleted, recorded_at, test_date, product_code,"
                " kit_name, kit_brand, kit_lot, test_method, tester, reviewer, method_index, sample_count,"
                " sample_repeats, positive_repeats, negative_repeats, blank_repeats, validity, blank_od, positive_od,"
                " negative_od, cv, result_samples, search_text, section_text)"
                " VALUES (?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                " RETURNING id"),
            {facts.orderId,
             revision,
             Clock::Now().toUTC().toString(Qt::ISODateWithMs),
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
             experiment.sectionText},
            recording))
        return std::nullopt;
    if (!query.next()) {
        if (m_connection.ReadToEnd(query, recording))
            m_connection.Fail(QStringLiteral("%1: the database gave no row id").arg(recording));
        return std::nullopt;
    }
    const qint64 id = query.value(0).toLongLong();
    query.finish();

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
