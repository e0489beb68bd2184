// Importing a folder of experiment files into a new records database, against the floor a server gives: a plain
// COPY of the same rows into the same tables of another new database on the same server. The two alternate run by
// run; the tool prints every figure, the medians and their ratio. On SQLite it times the import alone.
//
//   bench_records_import --db postgresql://localhost:5432/postgres?user=me [--files 10000] [--runs 3]
//   bench_records_import --db sqlite:/tmp/import-bench.sqlite [--files 10000] [--runs 3]
//   (--keep-files FOLDER writes the experiment files there once and reuses them)
//
// On PostgreSQL the role must be allowed to create databases: each run makes two (bench_import_a, bench_import_b)
// and drops them afterwards; --db names the database it connects to for that.
#include "BenchTools.h"
#include "base/QuietUiServices.h"
#include "experiment/ExperimentRecord.h"
#include "files/ExperimentFile.h"
#include "lang/Language.h"
#include "records/AuditTrail.h"
#include "records/RecordImport.h"
#include "records/RecordStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kSamples = 90;

// The tables an import writes, in the order their rows can be copied in.
const char* const kTables[] = {"experiments", "result_rows", "audit_trail"};

// A plate of 90 samples as the editor holds it.
void FillPlate(ExperimentRecord& record, int i)
{
    record.ResetToNew();
    record.SetText(ExperimentRecord::KitName, QStringLiteral("PRRS Antibody"));
    record.SetText(ExperimentRecord::KitLotNo, QStringLiteral("L%1").arg(2300 + i / 3000));
    record.ApplyMethodPreset(JudgmentMethod::FromIndex(0));
    record.SetMethod(JudgmentMethod::FromIndex(0));
    record.SetCount(ExperimentRecord::SampleRepeats, 1);
    record.SetCount(ExperimentRecord::SampleCount, kSamples);
    QStringList codes = {QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("N")};
    for (int k = 1; k <= kSamples; ++k)
        codes << QStringLiteral("S%1").arg(k);
    for (int w = 0; w < codes.size(); ++w) {
        const int row = w % ExperimentRecord::kRows;
        const int col = w / ExperimentRecord::kRows;
        record.SetLayoutCode(row, col, codes[w]);
        const double od = codes[w] == QLatin1String("P")   ? 1.2
                          : codes[w] == QLatin1String("N") ? 0.1
                                                           : 0.05 + (w + i % 7) * 0.01;
        record.SetAbsorbance(row, col, QString::number(od, 'f', 4));
    }
    record.SetOrderId(QStringLiteral("2024%1").arg(i, 13, 10, QLatin1Char('0')));
}

struct PgConnDeleter
{
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using PgConnection = std::unique_ptr<PGconn, PgConnDeleter>;

PgConnection Connect(const RecordLocation& location, const QString& database)
{
    const QByteArray host = location.host.toUtf8();
    const QByteArray port = QByteArray::number(location.port);
    const QByteArray name = database.toUtf8();
    const QByteArray user = location.user.toUtf8();
    // The server's notices ("database ... does not exist, skipping") are not figures.
    const char* keys[] = {"host", "port", "dbname", "user", "options", nullptr};
    const char* values[] = {
        host.constData(), port.constData(), name.constData(), user.constData(), "-c client_min_messages=warning",
        nullptr};
    return PgConnection(PQconnectdbParams(keys, values, 0));
}

bool Command(PGconn* connection, const QString& sql, QString* error)
{
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!ok)
        *error = QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(PQerrorMessage(connection)));
    PQclear(result);
    return ok;
}

// A table's rows in COPY's text form, in the order of their ids.
bool Dump(PGconn* connection, const char* table, QByteArray* rows, QString* error)
{
    const QString order = QLatin1String(table) == QLatin1String("result_rows")
                              ? QStringLiteral("experiment_id, row_index")
                              : QStringLiteral("id");
    const QString sql =
        QStringLiteral("COPY (SELECT * FROM %1 ORDER BY %2) TO STDOUT").arg(QLatin1String(table), order);
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    const bool started = PQresultStatus(result) == PGRES_COPY_OUT;
    PQclear(result);
    if (!started) {
        *error = QString::fromUtf8(PQerrorMessage(connection));
        return false;
    }
    char* buffer = nullptr;
    int length = 0;
    while ((length = PQgetCopyData(connection, &buffer, 0)) > 0) {
        rows->append(buffer, length);
        PQfreemem(buffer);
    }
    result = PQgetResult(connection);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok)
        *error = QString::fromUtf8(PQerrorMessage(connection));
    return ok;
}

bool CopyIn(PGconn* connection, const char* table, const QByteArray& rows, QString* error)
{
    const QString sql = QStringLiteral("COPY %1 FROM STDIN").arg(QLatin1String(table));
    PGresult* result = PQexec(connection, sql.toUtf8().constData());
    const bool started = PQresultStatus(result) == PGRES_COPY_IN;
    PQclear(result);
    if (!started || PQputCopyData(connection, rows.constData(), static_cast<int>(rows.size())) != 1 ||
        PQputCopyEnd(connection, nullptr) != 1) {
        *error = QString::fromUtf8(PQerrorMessage(connection));
        return false;
    }
    result = PQgetResult(connection);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    if (!ok)
        *error = QStringLiteral("COPY %1: %2").arg(QLatin1String(table), QString::fromUtf8(PQerrorMessage(connection)));
    return ok;
}

// The store made on a new database: the program's schema with its triggers and indexes.
bool MakeStore(const RecordLocation& location, QString* error)
{
    RecordStore store;
    if (!store.Open(location)) {
        *error = store.LastError();
        return false;
    }
    return true;
}

class Bench
{
public:
    Bench(const RecordLocation& location, QString folder, int files)
        : m_location(location), m_folder(std::move(folder)), m_files(files)
    {}

    bool IsPostgres() const { return m_location.engine == RecordLocation::Engine::Postgres; }

    // A new, empty database under the name; its location.
    std::optional<RecordLocation> Fresh(const QString& name, QString* error)
    {
        RecordLocation location = m_location;
        if (!IsPostgres()) {
            location.path = QDir(m_scratch.path()).filePath(name + QStringLiteral(".sqlite"));
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(location.path + suffix);
        } else {
            PgConnection admin = Connect(m_location, m_location.database);
            if (PQstatus(admin.get()) != CONNECTION_OK) {
                *error = QString::fromUtf8(PQerrorMessage(admin.get()));
                return std::nullopt;
            }
            if (!Command(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), error) ||
                !Command(admin.get(), QStringLiteral("CREATE DATABASE %1").arg(name), error))
                return std::nullopt;
            location.database = name;
        }
        if (!MakeStore(location, error))
            return std::nullopt;
        return location;
    }

    void Drop(const QString& name)
    {
        if (!IsPostgres())
            return;
        PgConnection admin = Connect(m_location, m_location.database);
        QString ignored;
        Command(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), &ignored);
    }

    // Seconds for importing the folder into a new database; checks the result and, the first time, keeps its rows.
    std::optional<double> Import(QString* error)
    {
        const std::optional<RecordLocation> location = Fresh(QStringLiteral("bench_import_a"), error);
        if (!location)
            return std::nullopt;
        RecordStore store;
        if (!store.Open(*location)) {
            *error = store.LastError();
            return std::nullopt;
        }
        QElapsedTimer timer;
        timer.start();
        const ImportSummary summary = RecordImporter(store).ImportFolder(m_folder);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!summary.storeFailure.isEmpty() || summary.imported != m_files) {
            *error = QStringLiteral("the import recorded %1 of %2 files: %3")
                         .arg(summary.imported)
                         .arg(m_files)
                         .arg(summary.storeFailure);
            return std::nullopt;
        }
        if (!m_verified) {
            AuditTrail trail = store.Trail();
            const std::optional<VerifyReport> report = trail.Verify();
            if (!report || !report->problems.isEmpty() || report->experiments != m_files) {
                *error = QStringLiteral("the imported records do not verify: %1").arg(trail.LastError());
                return std::nullopt;
            }
            m_verified = true;
            std::printf("  imported records verify: %d revisions, %d trail entries\n", report->experiments,
                        report->entries);
        }
        store.Close();
        if (IsPostgres() && m_rows.empty() && !KeepRows(*location, error))
            return std::nullopt;
        return seconds;
    }

    // Seconds for one COPY of the imported rows into a new database's tables, in one transaction.
    std::optional<double> Copy(QString* error)
    {
        const std::optional<RecordLocation> location = Fresh(QStringLiteral("bench_import_b"), error);
        if (!location)
            return std::nullopt;
        PgConnection connection = Connect(*location, location->database);
        // The audit trail's check wants each entry stamped with the server's time of its own transaction: the copied
        // entries take it as the column's default.
        if (!Command(connection.get(),
                     QStringLiteral("ALTER TABLE audit_trail ALTER COLUMN recorded_at SET DEFAULT corvane_audit_now()"),
                     error))
            return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        if (!Command(connection.get(), QStringLiteral("BEGIN"), error))
            return std::nullopt;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (!CopyIn(connection.get(), m_copyTargets[i].constData(), m_rows[i], error))
                return std::nullopt;
        }
        if (!Command(connection.get(), QStringLiteral("COMMIT"), error))
            return std::nullopt;
        return static_cast<double>(timer.nsecsElapsed()) / 1e9;
    }

private:
    bool KeepRows(const RecordLocation& location, QString* error)
    {
        PgConnection connection = Connect(location, location.database);
        for (const char* table : kTables) {
            QByteArray rows;
            if (!Dump(connection.get(), table, &rows, error))
                return false;
            QByteArray target(table);
            if (target == "audit_trail") {
                // Without recorded_at, which the copy's own transaction stamps (see Copy).
                QByteArray kept;
                for (const QByteArray& line : rows.split('\n')) {
                    if (line.isEmpty())
                        continue;
                    QList<QByteArray> fields = line.split('\t');
                    fields.removeAt(7);
                    kept += fields.join('\t') + '\n';
                }
                rows = kept;
                target = "audit_trail (id, order_id, experiment_id, revision, kind, acting_user, user_name, reason,"
                         " meaning, identity_check, content_hash, previous_hash, hash, store_previous, chain_hash)";
            }
            m_rows.push_back(rows);
            m_copyTargets.push_back(target);
        }
        return true;
    }

    RecordLocation m_location;
    QString m_folder;
    int m_files;
    QTemporaryDir m_scratch;
    bool m_verified = false;
    std::vector<QByteArray> m_rows;
    std::vector<QByteArray> m_copyTargets;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BuildDictionary();
    const QStringList args = QCoreApplication::arguments();
    const auto option = [&args](const char* name, const QString& fallback) {
        return OptionValue(args, name, fallback);
    };
    QString error;
    const auto location = RecordLocation::Parse(option("--db", QString()), &error);
    if (!location)
        return Fail(QStringLiteral("--db: ") + error);
    const int files = option("--files", QStringLiteral("10000")).toInt();
    const int runs = std::max(1, option("--runs", QStringLiteral("3")).toInt());

    QTemporaryDir temporary;
    const QString folder = option("--keep-files", temporary.path());
    if (RecordImporter::ExperimentFiles(folder).size() != files) {
        QuietUiServices quiet;
        ExperimentRecord record(quiet);
        for (int i = 0; i < files; ++i) {
            FillPlate(record, i);
            if (!SaveToFile(record, folder + QStringLiteral("/bench%1/plate%2.ezz").arg(i % 10).arg(i), quiet))
                return Fail(QStringLiteral("cannot write the experiment files to ") + folder);
        }
    }

    Bench bench(*location, folder, files);
    std::vector<double> imports;
    std::vector<double> copies;
    for (int run = 0; run < runs; ++run) {
        // The copy needs the rows of one import; after that the two take turns at going first.
        const bool copyFirst = bench.IsPostgres() && run % 2 == 1;
        for (int step = 0; step < 2; ++step) {
            const bool copy = (step == 0) == copyFirst;
            if (copy && !bench.IsPostgres())
                continue;
            const std::optional<double> seconds = copy ? bench.Copy(&error) : bench.Import(&error);
            if (!seconds)
                return Fail(error);
            (copy ? copies : imports).push_back(*seconds);
            std::printf("run %d: %s %d files: %.2f s\n", run + 1, copy ? "COPY of the rows of" : "import of", files,
                        *seconds);
            std::fflush(stdout);
        }
    }
    bench.Drop(QStringLiteral("bench_import_a"));
    bench.Drop(QStringLiteral("bench_import_b"));
    const double import = Median(imports);
    std::printf("import of %d files: median %.2f s (%.2f ms a file)\n", files, import, import * 1000 / files);
    if (!copies.empty()) {
        const double copy = Median(copies);
        std::printf("plain COPY of the same rows: median %.2f s\nratio import / COPY: %.2f\n", copy, import / copy);
    }
    return 0;
}
