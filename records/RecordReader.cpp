#include "records/RecordReader.h"

#include "records/RecordColumns.h"
#include "records/RecordConnection.h"
#include "records/RecordSchema.h"
#include "records/RecordSql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

using namespace RecordSql;
using RecordColumns::ResultRowRecord;
using RecordColumns::RevisionRow;

namespace {

// Reads a row, or fails with the damage named: a column of numbers holding a text is never read as 0.
template <typename Row>
bool ReadWhole(RecordConnection& connection, const RecordColumns::Reader<Row>& reader, const QSqlQuery& query, Row& row)
{
    QString column;
    if (reader.Read(query, row, &column))
        return true;
    return connection.FailDamaged(QStringLiteral("the records database is damaged: its column %1 holds a text where "
                                                 "a number belongs; records verify names the revision")
                                      .arg(column));
}

// The text a search looks for, in the form the search text holds.
QString SearchNeedle(const QString& text)
{
    QString needle = text.trimmed().toLower();
    needle.remove(QChar(kSearchSeparator));
    return needle;
}

// Appends the date-range conditions; "to" takes the whole day.
void AddDateRange(QString& where, QVariantList& values, const QDate& from, const QDate& to)
{
    if (from.isValid()) {
        where += QLatin1String(" AND test_date >= ?");
        values << DateText(from.startOfDay());
    }
    if (to.isValid()) {
        where += QLatin1String(" AND test_date < ?");
        values << DateText(to.addDays(1).startOfDay());
    }
}

// The same range on the recording time, kept as ISO 8601 UTC: the local days' bounds in that form.
void AddRecordedRange(QString& where, QVariantList& values, const QDate& from, const QDate& to)
{
    if (from.isValid()) {
        where += QLatin1String(" AND recorded_at >= ?");
        values << from.startOfDay().toUTC().toString(Qt::ISODateWithMs);
    }
    if (to.isValid()) {
        where += QLatin1String(" AND recorded_at < ?");
        values << to.addDays(1).startOfDay().toUTC().toString(Qt::ISODateWithMs);
    }
}

// Trigrams a search asks the index for at most: a few spread over the text narrow the rows as well as all of them.
constexpr int kSearchTrigrams = 6;

// The FTS5 query for rows that hold trigrams of the needle, which has three characters or more.
QString TrigramMatch(const QList<uint>& points)
{
    const int trigrams = static_cast<int>(points.size()) - 2;
    const int asked = std::min(trigrams, kSearchTrigrams);
    QStringList terms;
    for (int k = 0; k < asked; ++k) {
        const int at = asked == 1 ? 0 : k * (trigrams - 1) / (asked - 1);
        QString term = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + at), 3);
        term.replace(u'"', QStringLiteral("\"\""));
        term = u'"' + term + u'"';
        if (!terms.contains(term))
            terms << term;
    }
    return terms.join(QStringLiteral(" AND "));
}

// The needle as a LIKE pattern that matches it anywhere, its wildcards and the escape character taken literally.
QString ContainsPattern(QString needle)
{
    needle.replace(u'\\', QStringLiteral("\\\\"));
    needle.replace(u'%', QStringLiteral("\\%"));
    needle.replace(u'_', QStringLiteral("\\_"));
    return u'%' + needle + u'%';
}

// The condition that selects an experiment in a state, its latest revision being the row "experiments" names: the
// states SignedStates gives, in SQL.
QString StateCondition(ExperimentState state)
{
    const QString signedLatest = QStringLiteral(
        "EXISTS (SELECT 1 FROM audit_trail s WHERE s.experiment_id = experiments.id AND s.kind = 'signed'%1)");
    const QString signedAny = QStringLiteral(
        "EXISTS (SELECT 1 FROM audit_trail s WHERE s.order_id = experiments.order_id AND s.kind = 'signed')");
    const QString released = signedLatest.arg(QLatin1String(" AND s.meaning = 'released'"));
    switch (state) {
    case ExperimentState::Draft:
        return QStringLiteral("NOT ") + signedAny;
    case ExperimentState::Reviewed:
        return signedLatest.arg(QString()) + QStringLiteral(" AND NOT ") + released;
    case ExperimentState::Released:
        return released;
    case ExperimentState::Amended:
        break;
    }
    return signedAny + QStringLiteral(" AND NOT ") + signedLatest.arg(QString());
}

// What a list reads of each revision: all but the two wide texts.
QString SummaryColumns()
{
    QStringList names = RecordColumns::Names(RecordColumns::Experiments(), RecordColumns::Pick::All);
    names.removeAll(QStringLiteral("search_text"));
    names.removeAll(QStringLiteral("section_text"));
    return names.join(QStringLiteral(", "));
}

} // namespace

QString RecordReader::LastError() const
{
    return m_connection.LastError();
}

QVector<RecordReader::Branch> RecordReader::Branches(const RecordQuery& request) const
{
    // What every branch asks besides its dates.
    QString rest;
    QVariantList restValues;
    if (!request.text.trimmed().isEmpty()) {
        const QString needle = SearchNeedle(request.text);
        // The trigram index narrows the rows to those that may hold the text; a plain substring test decides, so
        // what is found is the same with the index or without it. Texts of one or two characters have no trigram.
        const QList<uint> points = needle.toUcs4();
        if (m_connection.HasSearchIndex() && points.size() >= 3) {
            if (m_connection.IsSqlite()) {
                // With a date range the rows come from the range of the list's index, in the list's order, each
                // looked up in the index's answer ("+id" keeps SQLite from going by the answer and sorting after).
                const bool ranged = request.from.isValid() || request.to.isValid();
                rest += QStringLiteral(" AND %2id IN (SELECT rowid FROM %1 WHERE %1 MATCH ?)")
                            .arg(QLatin1String(RecordSchema::kSearchTable), ranged ? QStringLiteral("+") : QString());
                restValues << TrigramMatch(points);
            } else {
                rest += QLatin1String(" AND search_text LIKE ?");
                restValues << ContainsPattern(needle);
            }
        }
        rest += m_connection.IsSqlite() ? QLatin1String(" AND instr(search_text, ?) > 0")
                                        : QLatin1String(" AND strpos(search_text, ?) > 0");
        restValues << needle;
    }
    if (!request.orderIds.isEmpty()) {
        QStringList marks;
        for (const QString& orderId : request.orderIds) {
            marks << QStringLiteral("?");
            restValues << orderId;
        }
        rest += QStringLiteral(" AND order_id IN (%1)").arg(marks.join(u','));
    }
    if (request.state)
        rest += QStringLiteral(" AND ") + StateCondition(*request.state);

    Branch tested{kListed, {}};
    AddDateRange(tested.where, tested.values, request.from, request.to);
    QVector<Branch> branches;
    if (request.orRecorded && (request.from.isValid() || request.to.isValid())) {
        // Those recorded in the range but tested outside it, apart: each branch reads a range of its own index,
        // where one condition with OR would have both engines read every listed row.
        QString testRange = QStringLiteral("1 = 1");
        Branch recorded{kListed, {}};
        AddRecordedRange(recorded.where, recorded.values, request.from, request.to);
        AddDateRange(testRange, recorded.values, request.from, request.to);
        recorded.where += QStringLiteral(" AND NOT (%1)").arg(testRange);
        if (!m_connection.IsSqlite()) {
            // PostgreSQL takes the two dates for independent and expects a fifth of the table here, where there are
            // usually none: it would read the table in the list's order, or all of it. The few rows are found in
            // the recording day's index alone (it holds both dates and the order ID), then each is read by the
            // list's index; OFFSET 0 keeps the planner from turning the two steps back into one join.
            recorded.from =
                QStringLiteral("(SELECT test_date AS recorded_test_date, order_id AS recorded_order_id FROM experiments"
                               " WHERE %1 OFFSET 0) AS recorded CROSS JOIN LATERAL (SELECT * FROM experiments WHERE"
                               " %2 AND test_date = recorded.recorded_test_date AND order_id ="
                               " recorded.recorded_order_id OFFSET 0) AS experiments")
                    .arg(recorded.where, kListed);
            recorded.where = QStringLiteral("1 = 1");
        }
        branches << tested << recorded;
    } else {
        branches << tested;
    }
    for (Branch& branch : branches) {
        branch.where += rest;
        branch.values << restValues;
    }
    return branches;
}

std::optional<QVector<ExperimentSummary>> RecordReader::Find(const RecordQuery& request)
{
    const QString order = QStringLiteral(" ORDER BY test_date DESC, order_id DESC");
    const QString limit = request.limit > 0 ? QStringLiteral(" LIMIT %1").arg(request.limit) : QString();
    QStringList selects;
    QVariantList values;
    const QVector<Branch> branches = Branches(request);
    for (Branch branch : branches) {
        if (request.after) {
            // The next page goes on after the last row of the one before, in the order of the list: a row value
            // both engines read as a range of the list's index, so a page deep into a long list comes as fast as
            // the first.
            branch.where += QLatin1String(" AND (test_date, order_id) < (?, ?)");
            branch.values << request.after->storedTestDate << request.after->orderId;
        }
        QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(SummaryColumns(), branch.from, branch.where);
        if (branches.size() > 1 && !limit.isEmpty())
            select = QStringLiteral("SELECT * FROM (%1%2%3) AS part%4").arg(select, order, limit).arg(selects.size());
        selects << select;
        values << branch.values;
    }
    const QString sql = selects.join(QStringLiteral(" UNION ALL ")) + order + limit;
    QSqlQuery query = m_connection.NewQuery();
    query.setForwardOnly(true);
    const QString what = QStringLiteral("cannot search the records database");
    if (!m_connection.Run(query, sql, values, what))
        return std::nullopt;
    QVector<ExperimentSummary> found;
    const RecordColumns::Reader<RevisionRow> reader(RecordColumns::Experiments(), query.record());
    while (query.next()) {
        RevisionRow row;
        if (!ReadWhole(m_connection, reader, query, row))
            return std::nullopt;
        found << row.Summary();
    }
    if (!m_connection.ReadToEnd(query, what))
        return std::nullopt;
    return found;
}

std::optional<RecordTotals> RecordReader::Totals(const RecordQuery& request)
{
    // Grouped by the count as entered, so the counts are added up as numbers here, the same way on both engines.
    QStringList selects;
    QVariantList values;
    for (const Branch& branch : Branches(request)) {
        selects << QStringLiteral("SELECT sample_count, COUNT(*) AS experiments,"
                                  " MIN(NULLIF(test_date, '')) AS first_test_date, MAX(test_date) AS last_test_date"
                                  " FROM %1 WHERE %2 GROUP BY sample_count")
                       .arg(branch.from, branch.where);
        values << branch.values;
    }
    QSqlQuery query = m_connection.NewQuery();
    query.setForwardOnly(true);
    const QString what = QStringLiteral("cannot search the records database");
    if (!m_connection.Run(query, selects.join(QStringLiteral(" UNION ALL ")), values, what))
        return std::nullopt;
    RecordTotals totals;
    const QSqlRecord record = query.record();
    const int samples = record.indexOf(QStringLiteral("sample_count"));
    const int count = record.indexOf(QStringLiteral("experiments"));
    const int firstDate = record.indexOf(QStringLiteral("first_test_date"));
    const int lastDate = record.indexOf(QStringLiteral("last_test_date"));
    while (query.next()) {
        const int experiments = query.value(count).toInt();
        totals.experiments += experiments;
        totals.samples += std::max(0, query.value(samples).toString().toInt()) * experiments;
        const QDate first = ReadDate(query.value(firstDate)).date();
        const QDate last = ReadDate(query.value(lastDate)).date();
        if (first.isValid() && (!totals.firstTestDay.isValid() || first < totals.firstTestDay))
            totals.firstTestDay = first;
        if (last.isValid() && (!totals.lastTestDay.isValid() || last > totals.lastTestDay))
            totals.lastTestDay = last;
    }
    if (!m_connection.ReadToEnd(query, what))
        return std::nullopt;
    return totals;
}

std::optional<bool> RecordReader::ContainsSection(const QString& orderId, const QString& sectionText)
{
    QSqlQuery query = m_connection.NewQuery();
    const QString what = QStringLiteral("cannot search the records database");
    if (!m_connection.Run(query,
                          QStringLiteral("SELECT 1 FROM experiments WHERE order_id = ? AND section_text = ? LIMIT 1"),
                          {orderId, sectionText}, what))
        return std::nullopt;
    if (query.next())
        return true;
    if (!m_connection.ReadToEnd(query, what))
        return std::nullopt;
    return false;
}

std::optional<QVector<ResultRow>> RecordReader::ResultRows(qint64 id)
{
    QSqlQuery query = m_connection.NewQuery();
    query.setForwardOnly(true);
    const QString what = QStringLiteral("cannot read the experiment's results");
    const RecordColumns::Table<ResultRowRecord>& table = RecordColumns::ResultRows();
    if (!m_connection.Run(query,
                          QStringLiteral("SELECT %1 FROM result_rows WHERE experiment_id = ? ORDER BY row_index")
                              .arg(RecordColumns::Names(table, RecordColumns::Pick::All).join(QStringLiteral(", "))),
                          {id}, what))
        return std::nullopt;
    QVector<ResultRow> rows;
    const RecordColumns::Reader<ResultRowRecord> reader(table, query.record());
    while (query.next()) {
        ResultRowRecord record;
        if (!ReadWhole(m_connection, reader, query, record))
            return std::nullopt;
        rows.append(record.row);
    }
    if (!m_connection.ReadToEnd(query, what))
        return std::nullopt;
    return rows;
}

std::optional<QVector<StoredExperiment>> RecordReader::ReadRevisions(const QString& where, const QVariantList& values)
{
    QSqlQuery query = m_connection.NewQuery();
    query.setForwardOnly(true);
    const QString what = QStringLiteral("cannot read the experiment records");
    QStringList columns = RecordColumns::Names(RecordColumns::Experiments(), RecordColumns::Pick::All);
    columns.removeAll(QStringLiteral("search_text"));
    if (!m_connection.Run(query,
                          QStringLiteral("SELECT %1 FROM experiments WHERE %2 ORDER BY revision")
                              .arg(columns.join(QStringLiteral(", ")), where),
                          values, what))
        return std::nullopt;
    QVector<std::pair<qint64, StoredExperiment>> read;
    const RecordColumns::Reader<RevisionRow> reader(RecordColumns::Experiments(), query.record());
    while (query.next()) {
        RevisionRow row;
        if (!ReadWhole(m_connection, reader, query, row))
            return std::nullopt;
        read.append({row.id, row.experiment});
    }
    if (!m_connection.ReadToEnd(query, what))
        return std::nullopt;
    query.finish();
    QVector<StoredExperiment> revisions;
    for (auto& [id, experiment] : read) {
        std::optional<QVector<ResultRow>> rows = ResultRows(id);
        if (!rows)
            return std::nullopt;
        experiment.calculation.rows = *rows;
        revisions << experiment;
    }
    return revisions;
}

std::optional<StoredExperiment> RecordReader::Latest(const QString& orderId)
{
    const auto revisions = ReadRevisions(QStringLiteral("order_id = ? AND is_latest = 1"), {orderId});
    if (!revisions || revisions->isEmpty())
        return std::nullopt;
    return revisions->constLast();
}

std::optional<QVector<StoredExperiment>> RecordReader::Revisions(const QString& orderId)
{
    return ReadRevisions(QStringLiteral("order_id = ?"), {orderId});
}

std::optional<QVector<StoredExperiment>> RecordReader::LatestWithRows(const QStringList& orderIds)
{
    QVector<StoredExperiment> experiments;
    for (const QString& orderId : orderIds) {
        const auto revisions = ReadRevisions(QStringLiteral("order_id = ? AND is_latest = 1"), {orderId});
        if (!revisions)
            return std::nullopt;
        experiments << *revisions;
    }
    return experiments;
}

std::optional<QVector<ControlTrendPoint>> RecordReader::ControlTrend(const ControlTrendQuery& request)
{
    QString where = kListed + QLatin1String(" AND validity <> 0");
    QVariantList values;
    const std::pair<const char*, QString> filters[] = {
        {" AND product_code = ?", request.productCode},
        {" AND kit_name = ?", request.kitName},
        {" AND kit_lot = ?", request.kitLot},
    };
    for (const auto& [condition, value] : filters) {
        if (!value.isEmpty()) {
            where += QLatin1String(condition);
            values << value;
        }
    }
    AddDateRange(where, values, request.from, request.to);
    QSqlQuery query = m_connection.NewQuery();
    query.setForwardOnly(true);
    const QString what = QStringLiteral("cannot read the control trend");
    if (!m_connection.Run(query,
                          QStringLiteral("SELECT order_id, test_date, product_code, kit_name, kit_lot, validity,"
                                         " positive_od, negative_od, blank_od FROM experiments WHERE %1"
                                         " ORDER BY test_date, order_id")
                              .arg(where),
                          values, what))
        return std::nullopt;
    QVector<ControlTrendPoint> points;
    const RecordColumns::Reader<RevisionRow> reader(RecordColumns::Experiments(), query.record());
    while (query.next()) {
        RevisionRow row;
        if (!ReadWhole(m_connection, reader, query, row))
            return std::nullopt;
        const ExperimentFacts& facts = row.experiment.facts;
        const StoredCalculation& calc = row.experiment.calculation;
        ControlTrendPoint point{facts.orderId, facts.testDate, facts.productCode, facts.kitName, facts.kitLot,
                                calc.validity, calc.positive,  calc.negative,     calc.blank};
        points << point;
    }
    if (!m_connection.ReadToEnd(query, what))
        return std::nullopt;
    return points;
}

std::optional<QVector<RecordedKit>> RecordReader::RecordedKits()
{
    QSqlQuery query = m_connection.NewQuery();
    query.setForwardOnly(true);
    const QString what = QStringLiteral("cannot list the recorded kits");
    if (!m_connection.Run(
            query,
            QStringLiteral("SELECT product_code, kit_name, kit_lot, COUNT(*) AS experiments FROM experiments WHERE ") +
                kListed +
                QStringLiteral(" AND validity <> 0 GROUP BY product_code, kit_name, kit_lot"
                               " ORDER BY product_code, kit_name, kit_lot"),
            {}, what))
        return std::nullopt;
    QVector<RecordedKit> kits;
    const RecordColumns::Reader<RevisionRow> reader(RecordColumns::Experiments(), query.record());
    const int count = query.record().indexOf(QStringLiteral("experiments"));
    while (query.next()) {
        RevisionRow row;
        if (!ReadWhole(m_connection, reader, query, row))
            return std::nullopt;
        const ExperimentFacts& facts = row.experiment.facts;
        kits.append({facts.productCode, facts.kitName, facts.kitLot, query.value(count).toInt()});
    }
    if (!m_connection.ReadToEnd(query, what))
        return std::nullopt;
    return kits;
}
