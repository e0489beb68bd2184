#pragma once

#include "records/RecordLocation.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throw-away PostgreSQL 15 server for tests: initdb and pg_ctl on a temporary folder, reachable only through a
// Unix socket in that folder, stopped and removed with the object. Its superuser needs no password; other roles log
// in with theirs. As root, the server runs as the postgres user
// (PostgreSQL refuses to run as root).
class PostgresServer final
{
public:
    // Nothing when the server binaries are absent or the server did not start; why receives the reason.
    static std::unique_ptr<PostgresServer> Start(QString* why);
    ~PostgresServer();

    // A new, empty database on this server.
    RecordLocation NewDatabase();
    // The server's address with a database that does not exist.
    RecordLocation Location(const QString& database) const;
    // Stops the server at once, as a crash or a pulled cable would for its clients.
    void Stop();
    // Runs statements as the superuser; false with the reason in error at the first that fails.
    bool Administer(const QStringList& statements, QString* error);
    // A role that logs in with a password (SCRAM), created once per server; the password is set each time.
    bool EnsureLoginRole(const QString& name, const QString& password, QString* error);

private:
    PostgresServer() = default;
    bool Run(const QStringList& command, QString* output);

    QTemporaryDir m_folder;
    QString m_bin;
    int m_port = 0;
    int m_databases = 0;
    bool m_started = false;
};

// One server for a whole test program, started on first use; nothing when PostgreSQL is not installed.
PostgresServer* SharedPostgresServer(QString* why);
