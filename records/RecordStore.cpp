#include "records/RecordStore.h"

#include "base/Clock.h"
#include "records/RecordSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Result rows per INSERT on PostgreSQL, where each statement is a round trip to the server. SQLite runs in this
// process and looks up every positional parameter by number, which grows with the parameter count: there one row
// per statement, prepared once, is fastest.
constexpr int kRowsPerInsert = 100;
// Any fixed number: the key of the lock that keeps two PCs from migrating one PostgreSQL database at once.
constexpr qint64 kMigrationLock = 0x436f7276;

// The columns every read of an experiment row starts with, in the order ReadFacts expects.
const QString kFactColumns = QStringLiteral(
    "id, order_id, test_date, product_code, kit_name, kit_brand, kit_lot, test_method, tester, reviewer,"
    " method_index, sample_count, sample_repeats, positive_repeats, negative_repeats, blank_repeats, validity,"
    " revision, recorded_at, result_samples");
constexpr int kFactColumnCount = 20;
const QString kListed = QStringLiteral("is_latest = 1 AND deleted = 0");

QString NewConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("corvane-records-%1").arg(++counter);
}

QString DateText(const QDateTime& date)
{
    return date.toString(kDateFormat);
}

QVariant OptionalDouble(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

std::optional<double> ReadOptionalDouble(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

Validity ToValidity(int value)
{
    return value == 1 ? Validity::Valid : value == 2 ? Validity::Invalid : Validity::NotCalculated;
}

// Parts of the search text are joined by a character no one types, so a search never matches across two of them.
constexpr char16_t kSeparator = 0x1F;

// The lower-cased text a search matches: kit, product code, lot, people, sample IDs and remarks.
QString SearchText(const ExperimentFacts& facts)
{
    QStringList parts = {facts.kitName, facts.productCode, facts.kitLot, facts.tester, facts.reviewer};
    parts << facts.sampleIds << facts.remarks;
    return parts.join(QChar(kSeparator)).toLower();
}

// The text a search looks for, in the form the search text holds.
QString SearchNeedle(const QString& text)
{
    QString needle = text.trimmed().toLower();
    needle.remove(QChar(kSeparator));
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

// A null QString would bind as SQL NULL; the text columns hold empty texts instead.
QVariant Bindable(const QVariant& value)
{
    const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
    return nullText ? QVariant(QString(QLatin1String(""))) : value;
}

void BindAll(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(Bindable(value));
}

// Binds by position, so a prepared statement can run again with new values.
void BindAt(QSqlQuery& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, Bindable(values.at(i)));
}

ExperimentSummary ReadSummary(const QSqlQuery& query)
{
    ExperimentSummary summary;
    summary.id = query.value(0).toLongLong();
    ExperimentFacts& facts = summary.facts;
    facts.orderId = query.value(1).toString();
    facts.testDate = QDateTime::fromString(query.value(2).toString(), kDateFormat);
    facts.productCode = query.value(3).toString();
    facts.kitName = query.value(4).toString();
    facts.kitBrand = query.value(5).toString();
    facts.kitLot = query.value(6).toString();
    facts.testMethod = query.value(7).toString();
    facts.tester = query.value(8).toString();
    facts.reviewer = query.value(9).toString();
    facts.methodIndex = query.value(10).toInt();
    facts.sampleCount = query.value(11).toString();
    facts.sampleRepeats = query.value(12).toString();
    facts.positiveRepeats = query.value(13).toString();
    facts.negativeRepeats = query.value(14).toString();
    facts.blankRepeats = query.value(15).toString();
    summary.validity = ToValidity(query.value(16).toInt());
    summary.revision = query.value(17).toInt();
    summary.recordedAt = QDateTime::fromString(query.value(18).toString(), Qt::ISODateWithMs);
    summary.resultSampleCount = query.value(19).toInt();
    return summary;
}

} // namespace

RecordStore::RecordStore() : m_connectionName(NewConnectionName()) {}

RecordStore::~RecordStore()
{
    Close();
}

bool RecordStore::Fail(const QString& what, const QSqlQuery& query)
{
    return Fail(what + QStringLiteral(": ") + query.lastError().text());
}

bool RecordStore::Fail(const QString& what)
{
    m_lastError = what;
    return false;
}

bool RecordStore::IsOpen() const
{
    return m_db.isOpen();
}

void RecordStore::Close()
{
    // Closing with a batch open undoes it, as the database does for an unfinished transaction.
    m_inBatch = false;
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool RecordStore::Open(const RecordLocation& location)
{
    Close();
    m_location = location;
    const bool sqlite = location.engine == RecordLocation::Engine::Sqlite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        return Fail(QStringLiteral("the Qt SQL driver %1 is not installed (Debian package %2)")
                        .arg(driver, sqlite ? QStringLiteral("libqt6sql6-sqlite") : QStringLiteral("libqt6sql6-psql")));
    }
    m_db = QSqlDatabase::addDatabase(driver, m_connectionName);
    if (sqlite) {
        QDir().mkpath(QFileInfo(location.path).absolutePath());
        m_db.setDatabaseName(location.path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    } else {
        m_db.setHostName(location.host);
        m_db.setPort(location.port);
        m_db.setDatabaseName(location.database);
        m_db.setUserName(location.user);
        m_db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!m_db.open()) {
        const QString reason = m_db.lastError().text();
        Close();
        return Fail(QStringLiteral("cannot open the records database %1: %2").arg(location.ToText(), reason));
    }
    if (sqlite) {
        QSqlQuery pragma(m_db);
        // WAL lets one program read while another writes; NORMAL sync stays consistent after a crash.
        for (const char* statement :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
            if (!pragma.exec(QLatin1String(statement))) {
                Fail(QStringLiteral("cannot prepare the records database %1").arg(location.ToText()), pragma);
                Close();
                return false;
            }
        }
    }
    if (!Migrate()) {
        Close();
        return false;
    }
    return true;
}

bool RecordStore::BeginBatch()
{
    if (!BeginWrite())
        return false;
    m_inBatch = true;
    return true;
}

bool RecordStore::CommitBatch()
{
    if (!m_inBatch)
        return false;
    m_inBatch = false;
    return Commit();
}

bool RecordStore::BeginWrite()
{
    if (m_inBatch)
        return true;
    QSqlQuery query(m_db);
    // IMMEDIATE takes SQLite's write lock at once (waiting up to the busy timeout), so a transaction that has read
    // cannot fail later when it starts to write.
    const bool sqlite = m_location.engine == RecordLocation::Engine::Sqlite;
    if (!query.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
        return Fail(QStringLiteral("the records database is busy or locked"), query);
    return true;
}

bool RecordStore::Commit()
{
    if (m_inBatch)
        return true;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("COMMIT"))) {
        Fail(QStringLiteral("cannot commit to the records database"), query);
        Rollback();
        return false;
    }
    return true;
}

void RecordStore::Rollback()
{
    m_inBatch = false;
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("ROLLBACK"));
}

bool RecordStore::Migrate()
{
    const RecordLocation::Engine engine = m_location.engine;
    const QVector<QStringList> migrations = RecordSchema::Migrations(engine);
    if (!BeginWrite())
        return false;
    QSqlQuery query(m_db);
    if (engine == RecordLocation::Engine::Postgres) {
        query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        query.addBindValue(kMigrationLock);
        if (!query.exec()) {
            Fail(QStringLiteral("cannot lock the records database"), query);
            Rollback();
            return false;
        }
    }
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) ||
        !query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !query.next()) {
        Fail(QStringLiteral("cannot read the records database's version"), query);
        Rollback();
        return false;
    }
    const int current = query.value(0).toInt();
    query.finish();
    if (current > migrations.size()) {
        Rollback();
        return Fail(QStringLiteral("the records database %1 was made by a newer version of this program (schema %2, "
                                   "this program knows %3)")
                        .arg(m_location.ToText())
                        .arg(current)
                        .arg(migrations.size()));
    }
    for (int version = current; version < migrations.size(); ++version) {
        for (const QString& statement : migrations.at(version)) {
            if (!query.exec(statement)) {
                Fail(QStringLiteral("cannot bring the records database to version %1").arg(version + 1), query);
                Rollback();
                return false;
            }
        }
        query.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
        query.addBindValue(version + 1);
        if (!query.exec()) {
            Fail(QStringLiteral("cannot record the schema version"), query);
            Rollback();
            return false;
        }
    }
    return Commit();
}

int RecordStore::SchemaVersion()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

std::optional<qint64> RecordStore::Record(const StoredExperiment& experiment)
{
    const ExperimentFacts& facts = experiment.facts;
    if (facts.orderId.isEmpty()) {
        Fail(QStringLiteral("an experiment without an order ID cannot be recorded"));
        return std::nullopt;
    }
    if (!BeginWrite())
        return std::nullopt;
    const auto abort = [this](const QString& what, const QSqlQuery& query) -> std::optional<qint64> {
        Fail(what, query);
        Rollback();
        return std::nullopt;
    };
    QSqlQuery query(m_db);
    if (m_location.engine == RecordLocation::Engine::Postgres) {
        // Two PCs recording one order ID at once take turns, so each gets its own revision number.
        query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"));
        query.addBindValue(facts.orderId);
        if (!query.exec())
            return abort(QStringLiteral("cannot lock the experiment's records"), query);
    }
    query.prepare(QStringLiteral("SELECT id, revision, section_text, validity, deleted FROM experiments"
                                 " WHERE order_id = ? ORDER BY revision DESC LIMIT 1"));
    query.addBindValue(facts.orderId);
    if (!query.exec())
        return abort(QStringLiteral("cannot read the experiment's records"), query);
    int revision = 1;
    if (query.next()) {
        const bool unchanged = query.value(2).toString() == experiment.sectionText &&
                               ToValidity(query.value(3).toInt()) == experiment.calculation.validity &&
                               query.value(4).toInt() == 0;
        if (unchanged) {
            const qint64 id = query.value(0).toLongLong();
            query.finish();
            if (!m_inBatch)
                Rollback();
            return id;
        }
        revision = query.value(1).toInt() + 1;
    }
    query.finish();

    query.prepare(QStringLiteral("UPDATE experiments SET is_latest = 0 WHERE order_id = ? AND is_latest = 1"));
    query.addBindValue(facts.orderId);
    if (!query.exec())
        return abort(QStringLiteral("cannot record the experiment"), query);

    const StoredCalculation& calc = experiment.calculation;
    int resultSamples = 0;
    for (const ResultRow& row : calc.rows)
        resultSamples += row.IsControl() ? 0 : 1;
    query.prepare(QStringLiteral(
        "INSERT INTO experiments (order_id, revision, is_latest, deleted, recorded_at, test_date, product_code,"
        " kit_name, kit_brand, kit_lot, test_method, tester, reviewer, method_index, sample_count, sample_repeats,"
        " positive_repeats, negative_repeats, blank_repeats, validity, blank_od, positive_od, negative_od, cv,"
        " result_samples, search_text, section_text)"
        " VALUES (?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    BindAll(query, {facts.orderId,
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
                    experiment.sectionText});
    if (!query.exec() || !query.next())
        return abort(QStringLiteral("cannot record the experiment"), query);
    const qint64 id = query.value(0).toLongLong();
    query.finish();

    const int perInsert = m_location.engine == RecordLocation::Engine::Sqlite ? 1 : kRowsPerInsert;
    int preparedFor = 0;
    for (int first = 0; first < calc.rows.size(); first += perInsert) {
        const int count = std::min(perInsert, static_cast<int>(calc.rows.size()) - first);
        if (count != preparedFor) {
            QStringList tuples;
            for (int i = 0; i < count; ++i)
                tuples << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)");
            query.prepare(QStringLiteral("INSERT INTO result_rows (experiment_id, row_index, sample_id, wells,"
                                         " average_od, value, judgment, remark) VALUES ") +
                          tuples.join(u','));
            preparedFor = count;
        }
        QVariantList values;
        for (int i = first; i < first + count; ++i) {
            const ResultRow& row = calc.rows.at(i);
            values << id << i << row.id << row.wells << row.AverageOdText() << row.ValueText() << row.judgmentText
                   << row.remark;
        }
        BindAt(query, values);
        if (!query.exec())
            return abort(QStringLiteral("cannot record the experiment's results"), query);
    }
    if (!Commit())
        return std::nullopt;
    return id;
}

std::optional<bool> RecordStore::ContainsSection(const QString& orderId, const QString& sectionText)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT 1 FROM experiments WHERE order_id = ? AND section_text = ? LIMIT 1"));
    BindAll(query, {orderId, sectionText});
    if (!query.exec()) {
        Fail(QStringLiteral("cannot search the records database"), query);
        return std::nullopt;
    }
    return query.next();
}

bool RecordStore::MarkDeleted(const QStringList& orderIds)
{
    if (!BeginWrite())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE experiments SET deleted = 1 WHERE order_id = ?"));
    for (const QString& orderId : orderIds) {
        query.addBindValue(orderId);
        if (!query.exec()) {
            Fail(QStringLiteral("cannot delete the experiment records"), query);
            Rollback();
            return false;
        }
    }
    return Commit();
}

std::optional<int> RecordStore::PurgeDeleted()
{
    if (!BeginWrite())
        return std::nullopt;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral(
            "DELETE FROM result_rows WHERE experiment_id IN (SELECT id FROM experiments WHERE deleted = 1)")) ||
        !query.exec(QStringLiteral("DELETE FROM experiments WHERE deleted = 1"))) {
        Fail(QStringLiteral("cannot purge the deleted experiment records"), query);
        Rollback();
        return std::nullopt;
    }
    const int removed = query.numRowsAffected();
    if (!Commit())
        return std::nullopt;
    return removed;
}

std::optional<QVector<ExperimentSummary>> RecordStore::Find(const RecordQuery& request)
{
    QString where = kListed;
    QVariantList values;
    AddDateRange(where, values, request.from, request.to);
    if (!request.text.trimmed().isEmpty()) {
        // A plain substring test: no wildcards to escape, and several times faster than LIKE on both engines.
        const bool sqlite = m_location.engine == RecordLocation::Engine::Sqlite;
        where +=
            sqlite ? QLatin1String(" AND instr(search_text, ?) > 0") : QLatin1String(" AND strpos(search_text, ?) > 0");
        values << SearchNeedle(request.text);
    }
    if (!request.orderIds.isEmpty()) {
        QStringList marks;
        for (const QString& orderId : request.orderIds) {
            marks << QStringLiteral("?");
            values << orderId;
        }
        where += QStringLiteral(" AND order_id IN (%1)").arg(marks.join(u','));
    }
    QString sql = QStringLiteral("SELECT %1 FROM experiments WHERE %2 ORDER BY test_date DESC, order_id DESC")
                      .arg(kFactColumns, where);
    if (request.limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(request.limit);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(sql);
    BindAll(query, values);
    if (!query.exec()) {
        Fail(QStringLiteral("cannot search the records database"), query);
        return std::nullopt;
    }
    QVector<ExperimentSummary> found;
    while (query.next())
        found << ReadSummary(query);
    return found;
}

std::optional<QVector<ResultRow>> RecordStore::ResultRows(qint64 id)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT sample_id, wells, average_od, value, judgment, remark FROM result_rows"
                                 " WHERE experiment_id = ? ORDER BY row_index"));
    query.addBindValue(id);
    if (!query.exec()) {
        Fail(QStringLiteral("cannot read the experiment's results"), query);
        return std::nullopt;
    }
    QVector<ResultRow> rows;
    while (query.next()) {
        rows.append(ResultRow::FromTexts(query.value(0).toString(), query.value(1).toString(),
                                         query.value(2).toString(), query.value(3).toString(),
                                         query.value(4).toString(), query.value(5).toString()));
    }
    return rows;
}

std::optional<QVector<StoredExperiment>> RecordStore::ReadRevisions(const QString& where, const QVariantList& values)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1, section_text, blank_od, positive_od, negative_od, cv FROM experiments"
                                 " WHERE %2 ORDER BY revision")
                      .arg(kFactColumns, where));
    BindAll(query, values);
    if (!query.exec()) {
        Fail(QStringLiteral("cannot read the experiment records"), query);
        return std::nullopt;
    }
    QVector<std::pair<qint64, StoredExperiment>> read;
    while (query.next()) {
        const ExperimentSummary summary = ReadSummary(query);
        StoredExperiment experiment;
        experiment.facts = summary.facts;
        experiment.revision = summary.revision;
        experiment.recordedAt = summary.recordedAt;
        experiment.sectionText = query.value(kFactColumnCount).toString();
        StoredCalculation& calc = experiment.calculation;
        calc.validity = summary.validity;
        calc.blank = ReadOptionalDouble(query.value(kFactColumnCount + 1));
        calc.positive = ReadOptionalDouble(query.value(kFactColumnCount + 2));
        calc.negative = ReadOptionalDouble(query.value(kFactColumnCount + 3));
        calc.cv = ReadOptionalDouble(query.value(kFactColumnCount + 4));
        read.append({summary.id, experiment});
    }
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

std::optional<StoredExperiment> RecordStore::Latest(const QString& orderId)
{
    const auto revisions = ReadRevisions(QStringLiteral("order_id = ? AND is_latest = 1"), {orderId});
    if (!revisions || revisions->isEmpty())
        return std::nullopt;
    return revisions->constLast();
}

std::optional<QVector<StoredExperiment>> RecordStore::Revisions(const QString& orderId)
{
    return ReadRevisions(QStringLiteral("order_id = ?"), {orderId});
}

std::optional<QVector<StoredExperiment>> RecordStore::LatestWithRows(const QStringList& orderIds)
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

std::optional<QVector<ControlTrendPoint>> RecordStore::ControlTrend(const ControlTrendQuery& request)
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
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT order_id, test_date, product_code, kit_name, kit_lot, validity,"
                                 " positive_od, negative_od, blank_od FROM experiments WHERE %1"
                                 " ORDER BY test_date, order_id")
                      .arg(where));
    BindAll(query, values);
    if (!query.exec()) {
        Fail(QStringLiteral("cannot read the control trend"), query);
        return std::nullopt;
    }
    QVector<ControlTrendPoint> points;
    while (query.next()) {
        ControlTrendPoint point;
        point.orderId = query.value(0).toString();
        point.testDate = QDateTime::fromString(query.value(1).toString(), kDateFormat);
        point.productCode = query.value(2).toString();
        point.kitName = query.value(3).toString();
        point.kitLot = query.value(4).toString();
        point.validity = ToValidity(query.value(5).toInt());
        point.positive = ReadOptionalDouble(query.value(6));
        point.negative = ReadOptionalDouble(query.value(7));
        point.blank = ReadOptionalDouble(query.value(8));
        points << point;
    }
    return points;
}

std::optional<QVector<RecordedKit>> RecordStore::RecordedKits()
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT product_code, kit_name, kit_lot, COUNT(*) FROM experiments WHERE ") +
                    kListed +
                    QStringLiteral(" AND validity <> 0 GROUP BY product_code, kit_name, kit_lot"
                                   " ORDER BY product_code, kit_name, kit_lot"))) {
        Fail(QStringLiteral("cannot list the recorded kits"), query);
        return std::nullopt;
    }
    QVector<RecordedKit> kits;
    while (query.next()) {
        kits.append(
            {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toInt()});
    }
    return kits;
}
