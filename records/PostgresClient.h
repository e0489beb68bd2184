#pragma once

#include <libpq-fe.h>

class QSqlDatabase;

// The few libpq calls the store makes on the connection Qt's PostgreSQL driver opened (COPY, how the server checked
// a signer). They are looked up in the libpq that driver loaded rather than linked: a program that keeps its records
// in SQLite then never loads libpq and the twenty-odd libraries behind it, which cost more at start-up than the
// whole of "records list".
namespace PostgresClient {

struct Calls
{
    decltype(&PQexec) exec;
    decltype(&PQresultStatus) resultStatus;
    decltype(&PQresultErrorField) resultErrorField;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQclear) clear;
    decltype(&PQgetResult) getResult;
    decltype(&PQputCopyData) putCopyData;
    decltype(&PQputCopyEnd) putCopyEnd;
    decltype(&PQconnectionUsedPassword) connectionUsedPassword;
};

// The libpq connection behind an open PostgreSQL connection of Qt's driver, with the calls to use on it; nothing
// (nullptr) for any other connection or when libpq cannot be found.
struct Connection
{
    PGconn* connection = nullptr;
    const Calls* calls = nullptr;
    explicit operator bool() const { return connection && calls; }
};
Connection Of(const QSqlDatabase& db);

} // namespace PostgresClient
