#include "PostgresServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin");
const QString kSuperuser = QStringLiteral("corvane_test");

bool IsRoot()
{
    return geteuid() == 0;
}

} // namespace

std::unique_ptr<PostgresServer> PostgresServer::Start(QString* why)
{
    if (!QFileInfo(kBin + QStringLiteral("/initdb")).isExecutable()) {
        *why = QStringLiteral("PostgreSQL 15 is not installed (%1/initdb missing)").arg(kBin);
        return nullptr;
    }
    std::unique_ptr<PostgresServer> server(new PostgresServer);
    server->m_bin = kBin;
    // The socket's path must stay short (108 bytes), so the folder lives directly in /tmp.
    server->m_folder.setAutoRemove(true);
    const QString folder = server->m_folder.path();
    server->m_port = 20000 + static_cast<int>(getpid() % 20000);
    QString output;
    if (IsRoot() && !server->Run({QStringLiteral("chown"), QStringLiteral("postgres"), folder}, &output)) {
        *why = QStringLiteral("cannot hand the folder to the postgres user: ") + output;
        return nullptr;
    }
    const QString data = folder + QStringLiteral("/data");
    if (!server->Run({kBin + QStringLiteral("/initdb"), QStringLiteral("-D"), data, QStringLiteral("-U"), kSuperuser,
                      QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("--no-sync"), QStringLiteral("-E"),
                      QStringLiteral("UTF8"), QStringLiteral("--locale=C")},
                     &output)) {
        *why = QStringLiteral("initdb failed: ") + output;
        return nullptr;
    }
    // The test program's own superuser comes in without a password; every other role must give its password, checked
    // with SCRAM as a lab's server does.
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write(QStringLiteral("local all %1 trust\nlocal all all scram-sha-256\n").arg(kSuperuser).toUtf8()) < 0) {
        *why = QStringLiteral("cannot write pg_hba.conf: ") + hba.errorString();
        return nullptr;
    }
    hba.close();
    const QString options = QStringLiteral("-c listen_addresses='' -k %1 -p %2 -c fsync=off "
                                           "-c synchronous_commit=off -c full_page_writes=off")
                                .arg(folder)
                                .arg(server->m_port);
    if (!server->Run({kBin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-o"), options,
                      QStringLiteral("-l"), folder + QStringLiteral("/server.log"), QStringLiteral("-w"),
                      QStringLiteral("start")},
                     &output)) {
        *why = QStringLiteral("pg_ctl start failed: ") + output;
        return nullptr;
    }
    server->m_started = true;
    return server;
}

PostgresServer::~PostgresServer()
{
    Stop();
}

void PostgresServer::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    QString output;
    Run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_folder.path() + QStringLiteral("/data"),
         QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
        &output);
}

bool PostgresServer::Run(const QStringList& command, QString* output)
{
    QStringList arguments = command;
    QString program = arguments.takeFirst();
    const bool asPostgres = IsRoot() && program != QLatin1String("chown");
    if (asPostgres) {
        arguments =
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + arguments;
        program = QStringLiteral("runuser");
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // pg_ctl leaves the server running with our output pipe open unless its log goes to a file, which it does.
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

RecordLocation PostgresServer::Location(const QString& database) const
{
    RecordLocation location;
    location.engine = RecordLocation::Engine::Postgres;
    location.host = m_folder.path();
    location.port = m_port;
    location.database = database;
    location.user = kSuperuser;
    return location;
}

bool PostgresServer::Administer(const QStringList& statements, QString* error)
{
    bool done = true;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-admin"));
        const RecordLocation server = Location(QStringLiteral("postgres"));
        admin.setHostName(server.host);
        admin.setPort(server.port);
        admin.setDatabaseName(server.database);
        admin.setUserName(server.user);
        done = admin.open();
        if (!done)
            *error = admin.lastError().text();
        QSqlQuery query(admin);
        for (int i = 0; done && i < statements.size(); ++i) {
            done = query.exec(statements.at(i));
            if (!done)
                *error = statements.at(i) + QStringLiteral(": ") + query.lastError().text();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-admin"));
    return done;
}

bool PostgresServer::EnsureLoginRole(const QString& name, const QString& password, QString* error)
{
    return Administer({QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN"
                                      " CREATE ROLE %1 LOGIN; END IF; END $$")
                           .arg(name),
                       QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(name, password)},
                      error);
}

RecordLocation PostgresServer::NewDatabase()
{
    const QString name = QStringLiteral("records_%1").arg(++m_databases);
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-admin"));
        const RecordLocation server = Location(QStringLiteral("postgres"));
        admin.setHostName(server.host);
        admin.setPort(server.port);
        admin.setDatabaseName(server.database);
        admin.setUserName(server.user);
        if (admin.open()) {
            QSqlQuery query(admin);
            query.exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-admin"));
    return Location(name);
}

namespace {

std::unique_ptr<PostgresServer> g_server;
bool g_tried = false;
QString g_reason;

// Stops the shared server while the application object still exists.
class StopSharedServer final : public ::testing::Environment
{
public:
    void TearDown() override { g_server.reset(); }
};

const auto* const g_stopper = ::testing::AddGlobalTestEnvironment(new StopSharedServer);

} // namespace

PostgresServer* SharedPostgresServer(QString* why)
{
    if (!g_tried) {
        g_tried = true;
        g_server = PostgresServer::Start(&g_reason);
    }
    *why = g_reason;
    return g_server.get();
}
