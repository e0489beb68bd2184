#pragma once

#include "records/RecordLocation.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throw-away PostgreSQL 15 server for tests: initdb and pg_ctl on a temporary folder, reachable only through a
// Unix socket in that folder, stopped and removed with the object. As root, the server runs as the postgres user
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
