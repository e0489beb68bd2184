#include "records/RecordConnection.h"

#include "records/AuditTrail.h"
#include "records/PostgresClient.h"
#include "records/RecordColumns.h"
#include "records/RecordSchema.h"
#include "records/RecordSql.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <mutex>

namespace {

// Any fixed number: the key of the lock that keeps two PCs from migrating one PostgreSQL database at once.
constexpr qint64 kMigrationLock = 0x436f7276;
// Runs of a transaction that keeps losing to other writers; each loss means another writer got on.
constexpr int kTransactionAttempts = 5;
// The first problems a check lists; a badly damaged file can have thousands.
constexpr int kListedProblems = 100;

QString NewConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("corvane-records-%1").arg(++counter);
}

QString Quoted(const QString& path)
{
    return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// Qt's SQL drivers warn on the error stream when a connection breaks under them ("Unable to free statement",
// "QSqlQuery::prepare: database not open"). The store reports every failure in its own words, so these would only
// repeat it in Qt's.
QtMessageHandler g_nextHandler = nullptr;

bool IsDriverChatter(const QString& text)
{
    static const QLatin1String kPrefixes[] = {QLatin1String("QSqlQuery::"), QLatin1String("Unable to free statement"),
                                              QLatin1String("QPSQL"), QLatin1String("QSQLite")};
    for (const QLatin1String& prefix : kPrefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

void FilterDriverChatter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg && IsDriverChatter(text))
        return;
    g_nextHandler(type, context, text);
}

void InstallDriverChatterFilter()
{
    static std::once_flag once;
    std::call_once(once, [] { g_nextHandler = qInstallMessageHandler(FilterDriverChatter); });
}

} // namespace

RecordConnection::RecordConnection() : m_connectionName(NewConnectionName())
{
    InstallDriverChatterFilter();
}

RecordConnection::~RecordConnection()
{
    Close();
}

bool RecordConnection::IsOpen() const
{
    return m_db.isOpen();
}

void RecordConnection::Close()
{
    m_statements.clear();
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool RecordConnection::Fail(const QString& message)
{
    m_lastError = message;
    m_mayRetry = false;
    m_damaged = false;
    return false;
}

bool RecordConnection::FailDamaged(const QString& message)
{
    Fail(message);
    m_damaged = true;
    return false;
}

bool RecordConnection::Fail(const QString& what, const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    const QString reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (IsSqlite()) {
        // SQLITE_CORRUPT and SQLITE_NOTADB, whichever statement met them.
        if (code == QLatin1String("11") || code == QLatin1String("26")) {
            const QFileInfo file(m_location.path);
            const QString rescued =
                file.dir().filePath(file.completeBaseName() + QStringLiteral("-recovered.") + file.suffix());
            return FailDamaged(
                QStringLiteral("the records database %1 is damaged (%2); nothing was done with it. Restore the "
                               "file from a backup while no program uses it, or rescue what can still be read "
                               "into a new file (needs the Debian package sqlite3): sqlite3 %3 .recover | "
                               "sqlite3 %4 and then use the new file in its place.")
                    .arg(m_location.path, reason, Quoted(m_location.path), Quoted(rescued)));
        }
        // SQLITE_BUSY and SQLITE_LOCKED: another program held the database past the busy timeout.
        if (code == QLatin1String("5") || code == QLatin1String("6")) {
            return Fail(QStringLiteral("the records database %1 is busy or locked by another program: %2")
                            .arg(m_location.path, reason));
        }
    } else if (code == QLatin1String("XX001") || code == QLatin1String("XX002")) {
        return FailDamaged(
            QStringLiteral("the records database %1 is damaged on its server (%2); nothing was done with it. "
                           "The server's administrator can restore it from a backup.")
                .arg(m_location.ToText(), reason));
    }
    Fail(what + QStringLiteral(": ") + error.text());
    // A lost deadlock or serialisation conflict: the server undid this transaction so that another could go on.
    m_mayRetry = code == QLatin1String("40P01") || code == QLatin1String("40001");
    return false;
}

bool RecordConnection::Open(const RecordLocation& location, RecordAccess access)
{
    Close();
    m_location = location;
    if (!location.unusableReason.isEmpty())
        return Fail(location.unusableReason);
    const QString driver = IsSqlite() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        return Fail(
            QStringLiteral("the Qt SQL driver %1 is not installed (Debian package %2)")
                .arg(driver, IsSqlite() ? QStringLiteral("libqt6sql6-sqlite") : QStringLiteral("libqt6sql6-psql")));
    }
    if (!OpenConnection(access))
        return false;
    // A database that is up to date answers in one statement; a new one, or one that cannot say, is asked step by
    // step.
    std::optional<int> version = CurrentVersion();
    if (!version)
        version = StoredVersion();
    if (!version) {
        Close();
        return false;
    }
    const int latest = RecordSchema::LatestVersion(location.engine);
    if (*version > latest) {
        Close();
        return Fail(QStringLiteral("the records database %1 was made by a newer version of this program (schema %2, "
                                   "this program knows %3)")
                        .arg(location.ToText())
                        .arg(*version)
                        .arg(latest));
    }
    if (*version == latest)
        return true;
    // A new or older database is made ready first, which needs writing.
    if (access == RecordAccess::Read) {
        Close();
        if (!OpenConnection(RecordAccess::Write))
            return false;
    }
    if (!Migrate() || !CurrentVersion()) {
        Close();
        return false;
    }
    return true;
}

bool RecordConnection::OpenConnection(RecordAccess access)
{
    const RecordLocation& location = m_location;
    m_db =
        QSqlDatabase::addDatabase(IsSqlite() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_connectionName);
    if (IsSqlite()) {
        const QFileInfo file(location.path);
        QString name = location.path;
        QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs)};
        if (access == RecordAccess::Read && file.exists()) {
            options << QStringLiteral("QSQLITE_OPEN_READONLY");
            // On a read-only mount SQLite cannot make the shared-memory file a WAL database is read through. Nobody
            // can change the file there, so it is read as it stands, unless its log holds changes not yet in it.
            const QFileInfo log(location.path + QStringLiteral("-wal"));
            if (!QFileInfo(file.absolutePath()).isWritable() && log.size() == 0) {
                options << QStringLiteral("QSQLITE_OPEN_URI");
                name = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?immutable=1");
            }
        } else {
            QDir().mkpath(file.absolutePath());
        }
        m_db.setDatabaseName(name);
        m_db.setConnectOptions(options.join(u';'));
    } else {
        m_db.setHostName(location.host);
        m_db.setPort(location.port);
        m_db.setDatabaseName(location.database);
        m_db.setUserName(location.user);
        // The server's notices ("relation ... already exists, skipping") are not for the user. Compiling a query
        // (JIT) pays only for long analytical ones: where a plan's cost estimate is high, it added tens of
        // milliseconds to a list that reads a few hundred rows.
        m_db.setConnectOptions(QStringLiteral("connect_timeout=5;options='-c client_min_messages=warning -c jit=off'"));
    }
    if (!m_db.open()) {
        const QString reason = m_db.lastError().text();
        Close();
        return Fail(QStringLiteral("cannot open the records database %1: %2").arg(location.ToText(), reason));
    }
    if (IsSqlite()) {
        QStringList pragmas{QStringLiteral("PRAGMA foreign_keys=ON")};
        // WAL lets one program read while another writes; NORMAL sync stays consistent after a crash.
        if (access == RecordAccess::Write)
            pragmas << QStringLiteral("PRAGMA journal_mode=WAL") << QStringLiteral("PRAGMA synchronous=NORMAL");
        QSqlQuery pragma(m_db);
        for (const QString& statement : pragmas) {
            if (!pragma.exec(statement)) {
                Fail(QStringLiteral("cannot prepare the records database %1").arg(location.ToText()),
                     pragma.lastError());
                Close();
                return false;
            }
        }
    }
    return true;
}

std::optional<int> RecordConnection::CurrentVersion()
{
    // Fails where there is no version table yet: never inside a transaction, which a failure would end on a server.
    QSqlQuery query(m_db);
    const QString sql =
        QStringLiteral("SELECT MAX(version), %1 FROM schema_version")
            .arg(IsSqlite()
                     ? QStringLiteral("(SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%1')")
                           .arg(QLatin1String(RecordSchema::kSearchTable))
                     : QStringLiteral("CASE WHEN to_regclass('experiments_search') IS NULL THEN 0 ELSE 1 END"));
    if (!Run(query, sql, {}, QStringLiteral("cannot read the version of the records database")) || !query.next())
        return std::nullopt;
    m_searchIndex = query.value(1).toInt() != 0;
    return query.value(0).toInt();
}

std::optional<int> RecordConnection::StoredVersion()
{
    QSqlQuery query(m_db);
    const QString exists =
        IsSqlite()
            ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'")
            : QStringLiteral("SELECT CASE WHEN to_regclass('schema_version') IS NULL THEN 0 ELSE 1 END");
    const QString what = QStringLiteral("cannot read the version of the records database %1").arg(m_location.ToText());
    if (!Run(query, exists, {}, what))
        return std::nullopt;
    if (!query.next())
        return ReadToEnd(query, what) ? std::optional<int>(0) : std::nullopt;
    if (query.value(0).toInt() == 0)
        return 0;
    if (!Run(query, QStringLiteral("SELECT MAX(version) FROM schema_version"), {}, what))
        return std::nullopt;
    if (!query.next())
        return ReadToEnd(query, what) ? std::optional<int>(0) : std::nullopt;
    return query.value(0).toInt();
}

int RecordConnection::SchemaVersion()
{
    return StoredVersion().value_or(0);
}

bool RecordConnection::Migrate()
{
    const QVector<QStringList> migrations = RecordSchema::Migrations(m_location.engine);
    return Transaction([&] {
        QSqlQuery query(m_db);
        if (!IsSqlite() && !Run(query, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kMigrationLock},
                                QStringLiteral("cannot lock the records database")))
            return false;
        // Read again under the lock: another program may have migrated meanwhile.
        const std::optional<int> current = StoredVersion();
        if (!current)
            return false;
        if (*current > migrations.size())
            return Fail(QStringLiteral("the records database %1 was made by a newer version of this program")
                            .arg(m_location.ToText()));
        if (*current == 0 &&
            !Run(query, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"), {},
                 QStringLiteral("cannot create the records database's version table")))
            return false;
        for (int version = *current; version < migrations.size(); ++version) {
            // On a server the lab's roles may not change tables: the owner brings the database up to date.
            const QString upgrading =
                IsSqlite() ? QStringLiteral("cannot bring the records database to version %1").arg(version + 1)
                           : QStringLiteral("cannot bring the records database to version %1 (only its owner can: "
                                            "the owner opens it once with this version of the program)")
                                 .arg(version + 1);
            if (version > 0 && !AddMissingColumns(version + 1, upgrading))
                return false;
            for (const QString& statement : migrations.at(version)) {
                if (!Run(query, statement, {}, upgrading))
                    return false;
            }
            if (version + 1 == RecordSchema::kSearchIndexVersion && !AddSearchIndex(query))
                return false;
            if (version + 1 == RecordSchema::kAuditTrailVersion) {
                AuditTrail trail = Trail();
                if (!trail.AdoptExisting())
                    return Fail(QStringLiteral("cannot bring the records database to version %1: %2")
                                    .arg(version + 1)
                                    .arg(trail.LastError()));
            }
            if (!Run(query, QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {version + 1},
                     QStringLiteral("cannot record the schema version")))
                return false;
        }
        return true;
    });
}

bool RecordConnection::AddMissingColumns(int version, const QString& what)
{
    // The revisions and their result rows, made at version 1, gain columns in later versions. A column already
    // there (a database taken back to an older version by hand) is kept as it is.
    const auto add = [&](const QString& table, const QStringList& names, const QStringList& statements) {
        QSqlQuery query(m_db);
        if (!Run(query, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table), {}, what))
            return false;
        const QSqlRecord present = query.record();
        query.finish();
        for (int i = 0; i < names.size(); ++i) {
            if (present.indexOf(names.at(i)) < 0 && !Run(query, statements.at(i), {}, what))
                return false;
        }
        return true;
    };
    const auto columnsOf = [version](const auto& table) {
        QStringList names = RecordColumns::Names(table, RecordColumns::Pick::AddedLater, version - 1);
        const QStringList later = RecordColumns::Names(table, RecordColumns::Pick::AddedLater, version);
        for (const QString& name : later)
            names.removeOne(name);
        return names;
    };
    const RecordLocation::Engine engine = m_location.engine;
    return add(QStringLiteral("experiments"), columnsOf(RecordColumns::Experiments()),
               RecordColumns::AddColumns(RecordColumns::Experiments(), engine, version)) &&
           add(QStringLiteral("result_rows"), columnsOf(RecordColumns::ResultRows()),
               RecordColumns::AddColumns(RecordColumns::ResultRows(), engine, version));
}

bool RecordConnection::AddSearchIndex(QSqlQuery& query)
{
    // In a savepoint of its own: where the index cannot be made, the upgrade goes on without it.
    const QString what = QStringLiteral("cannot index the search text of the records database");
    if (!Run(query, QStringLiteral("SAVEPOINT search_index"), {}, what))
        return false;
    for (const QString& statement : RecordSchema::SearchIndex(m_location.engine)) {
        if (query.exec(statement))
            continue;
        Fail(what, query.lastError());
        if (IsDamaged())
            return false;
        const QString reason = m_lastError;
        if (!Run(query, QStringLiteral("ROLLBACK TO SAVEPOINT search_index"), {}, what))
            return false;
        qWarning("%s", qPrintable(QStringLiteral("The records database %1 is searched without an index, more slowly "
                                                 "(%2).")
                                      .arg(m_location.ToText(), reason)));
        break;
    }
    return Run(query, QStringLiteral("RELEASE SAVEPOINT search_index"), {}, what);
}

bool RecordConnection::Prepared()
{
    if (m_db.isOpen())
        return true;
    return Fail(QStringLiteral("the records database %1 is not open").arg(m_location.ToText()));
}

bool RecordConnection::Prepare(QSqlQuery& query, const QString& sql, const QString& what)
{
    if (!Prepared())
        return false;
    if (!query.prepare(sql))
        return Fail(what, query.lastError());
    return true;
}

bool RecordConnection::Exec(QSqlQuery& query, const QString& what)
{
    if (!Prepared())
        return false;
    if (!query.exec())
        return Fail(what, query.lastError());
    return true;
}

QSqlQuery* RecordConnection::Statement(const QString& sql, const QString& what)
{
    const auto kept = m_statements.find(sql);
    if (kept != m_statements.end())
        return kept->second.get();
    auto query = std::make_unique<QSqlQuery>(m_db);
    if (!Prepare(*query, sql, what))
        return nullptr;
    return m_statements.emplace(sql, std::move(query)).first->second.get();
}

bool RecordConnection::Exec(QSqlQuery& query, const QVariantList& values, const QString& what)
{
    RecordSql::BindAt(query, values);
    return Exec(query, what);
}

namespace {

// A value in COPY's text form: \\N for NULL, texts with backslash, tab and line ends escaped, numbers in full.
void AppendCopyValue(QByteArray& line, const QVariant& value)
{
    if (value.isNull() && value.typeId() != QMetaType::QString) {
        line += "\\N";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
        line += QByteArray::number(value.toDouble(), 'g', 17);
        return;
    case QMetaType::QString:
        for (const char c : value.toString().toUtf8()) {
            switch (c) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
            }
        }
        return;
    default:
        line += value.toString().toUtf8();
    }
}

} // namespace

bool RecordConnection::Copy(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows,
                            const QString& what)
{
    if (!Prepared())
        return false;
    const PostgresClient::Connection client = PostgresClient::Of(m_db);
    if (!client)
        return Fail(QStringLiteral("%1: no PostgreSQL connection").arg(what));
    PGconn* connection = client.connection;
    const PostgresClient::Calls& pq = *client.calls;
    QByteArray data;
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                data += '\t';
            AppendCopyValue(data, row.at(i));
        }
        data += '\n';
    }
    const QByteArray sql =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8();
    PGresult* result = pq.exec(connection, sql.constData());
    const bool started = pq.resultStatus(result) == PGRES_COPY_IN;
    if (started) {
        pq.clear(result);
        // On a failed send the server's answer below says why.
        if (pq.putCopyData(connection, data.constData(), static_cast<int>(data.size())) == 1)
            pq.putCopyEnd(connection, nullptr);
        else
            pq.putCopyEnd(connection, "the rows could not be sent");
        result = pq.getResult(connection);
    }
    const bool done = pq.resultStatus(result) == PGRES_COMMAND_OK;
    const QString code = QString::fromLatin1(pq.resultErrorField(result, PG_DIAG_SQLSTATE));
    const QString message = QString::fromUtf8(pq.errorMessage(connection)).trimmed();
    pq.clear(result);
    // The connection is left as Qt's driver expects it: every result of the COPY read.
    while (PGresult* rest = pq.getResult(connection))
        pq.clear(rest);
    if (done)
        return true;
    return Fail(what, QSqlError(message, message, QSqlError::StatementError, code));
}

QSqlQuery RecordConnection::NewQuery() const
{
    return QSqlQuery(m_db);
}

AuditTrail RecordConnection::Trail()
{
    return AuditTrail(m_db, m_location.engine, this);
}

QString RecordConnection::QuotedName(const QString& name) const
{
    return m_db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

bool RecordConnection::InsertRows(const QString& table, const QStringList& columns, const QStringList& types,
                                  const QVector<QVariantList>& rows, const QString& returning,
                                  const std::function<void(const QSqlQuery&)>& returned, const QString& what)
{
    const QString tail = returning.isEmpty() ? QString() : QStringLiteral(" RETURNING ") + returning;
    const auto readReturned = [&](QSqlQuery& query) {
        if (returning.isEmpty())
            return true;
        while (query.next())
            returned(query);
        const bool ended = ReadToEnd(query, what);
        query.finish();
        return ended;
    };
    if (IsSqlite()) {
        // SQLite runs in this process: one prepared statement per row costs no round trip.
        QSqlQuery* query =
            Statement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)%4")
                          .arg(table, columns.join(QStringLiteral(", ")),
                               QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")), tail),
                      what);
        if (!query)
            return false;
        for (const QVariantList& row : rows) {
            if (!Exec(*query, row, what) || !readReturned(*query))
                return false;
        }
        return true;
    }
    // One parameter per column, holding that column of every row: one statement, whatever the number of rows.
    QStringList arrays;
    for (const QString& type : types)
        arrays << QStringLiteral("CAST(? AS %1[])").arg(type);
    const QString names = columns.join(QStringLiteral(", "));
    QSqlQuery* query = Statement(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM unnest(%3) AS v(%2)%4")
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
        values << RecordSql::ArrayLiteral(cells);
    }
    return Exec(*query, values, what) && readReturned(*query);
}

bool RecordConnection::Run(QSqlQuery& query, const QString& sql, const QVariantList& values, const QString& what)
{
    if (values.isEmpty()) {
        if (!Prepared())
            return false;
        if (!query.exec(sql))
            return Fail(what, query.lastError());
        return true;
    }
    if (!Prepare(query, sql, what))
        return false;
    RecordSql::BindAll(query, values);
    return Exec(query, what);
}

bool RecordConnection::ReadToEnd(const QSqlQuery& query, const QString& what)
{
    if (query.lastError().isValid())
        return Fail(what, query.lastError());
    return true;
}

bool RecordConnection::Transaction(const std::function<bool()>& work)
{
    for (int attempt = 1;; ++attempt) {
        QSqlQuery begin(m_db);
        // IMMEDIATE takes SQLite's write lock at once (waiting up to the busy timeout), so a transaction that has
        // read cannot fail later when it starts to write.
        if (!Run(begin, IsSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {},
                 QStringLiteral("cannot start writing to the records database")))
            return false;
        m_mayRetry = false;
        if (work()) {
            QSqlQuery commit(m_db);
            if (Run(commit, QStringLiteral("COMMIT"), {}, QStringLiteral("cannot commit to the records database")))
                return true;
        }
        const bool retry = m_mayRetry && attempt < kTransactionAttempts;
        Rollback();
        if (!retry)
            return false;
    }
}

void RecordConnection::Rollback()
{
    if (!m_db.isOpen())
        return;
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("ROLLBACK"));
    // Freed outside the failed transaction, where the server takes the statements' release again.
    m_statements.clear();
}

bool RecordConnection::QuickCheck()
{
    if (!IsSqlite())
        return true;
    QSqlQuery query(m_db);
    const QString what = QStringLiteral("cannot check the records database %1").arg(m_location.path);
    if (!Run(query, QStringLiteral("PRAGMA quick_check"), {}, what))
        return false;
    if (!query.next())
        return ReadToEnd(query, what);
    const QString verdict = query.value(0).toString();
    if (verdict == QLatin1String("ok"))
        return true;
    // Reported as SQLite reports damage, so the message says how to restore.
    return Fail(what, QSqlError(QString(), verdict, QSqlError::StatementError, QStringLiteral("11")));
}

std::optional<QStringList> RecordConnection::DamageFound() const
{
    // A check that runs into damage has found it.
    if (m_damaged)
        return QStringList{m_lastError};
    return std::nullopt;
}

std::optional<QStringList> RecordConnection::CheckIntegrity()
{
    QStringList problems;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    const QString what = QStringLiteral("cannot check the records database %1").arg(m_location.ToText());
    // Adds a problem for every row the query gives.
    const auto collect = [&](const QString& sql, const std::function<QString(const QSqlQuery&)>& describe) {
        if (!Run(query, sql, {}, what))
            return false;
        while (query.next()) {
            if (problems.size() < kListedProblems)
                problems << describe(query);
        }
        return ReadToEnd(query, what);
    };
    if (IsSqlite()) {
        if (!collect(QStringLiteral("PRAGMA integrity_check"),
                     [](const QSqlQuery& row) { return row.value(0).toString(); }))
            return DamageFound();
        if (problems == QStringList{QStringLiteral("ok")})
            problems.clear();
        if (!problems.isEmpty())
            return problems;
    }
    const bool ran = collect(QStringLiteral("SELECT order_id, SUM(is_latest) FROM experiments GROUP BY order_id"
                                            " HAVING SUM(is_latest) <> 1"),
                             [](const QSqlQuery& row) {
                                 return QStringLiteral("order ID %1 has %2 latest revisions instead of one")
                                     .arg(row.value(0).toString(), row.value(1).toString());
                             }) &&
                     collect(QStringLiteral("SELECT experiment_id, COUNT(*) FROM result_rows WHERE experiment_id NOT IN"
                                            " (SELECT id FROM experiments) GROUP BY experiment_id"),
                             [](const QSqlQuery& row) {
                                 return QStringLiteral("%1 result rows belong to the missing experiment row %2")
                                     .arg(row.value(1).toString(), row.value(0).toString());
                             });
    if (!ran)
        return DamageFound();
    return problems;
}
