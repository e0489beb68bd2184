/*
 * Finds the libpq connection under a Qt PostgreSQL database and the libpq functions to call on it,
 * looked up by name at run time instead of linked. LoadedCalls resolves them once into a table
 * kept for the life of the program, and Of checks the driver's handle type and pairs the PGconn it
 * holds with that table.
 */
#include "records/PostgresClient.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>

namespace {

template <typename Function> bool Resolve(void* library, const char* name, Function& function)
{
    // dlsym gives nullptr for an absent name; because the caller chains Resolve with &&, the first
    // missing name stops the remaining lookups.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Looked up once, when a PostgreSQL connection is first used: by then Qt's driver has loaded libpq.
const PostgresClient::Calls* LoadedCalls()
{
    // The lambda runs once, on the first call. Its result, nullptr included, is kept, so a failed
    // lookup is never retried.
    static const PostgresClient::Calls* const calls = []() -> const PostgresClient::Calls* {
        // RTLD_NOLOAD takes the libpq already loaded without loading another. Only when none is
        // loaded does the second call load it.
        void* library = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        if (!library)
            library = dlopen("libpq.so.5", RTLD_LAZY);
        if (!library)
            return nullptr;
        // Static, so the pointer handed out stays valid after the lambda returns.
        static PostgresClient::Calls found{};
        const bool all =
            Resolve(library, "PQexec", found.exec) && Resolve(library, "PQresultStatus", found.resultStatus) &&
            Resolve(library, "PQresultErrorField", found.resultErrorField) &&
            Resolve(library, "PQerrorMessage", found.errorMessage) && Resolve(library, "PQclear", found.clear) &&
            Resolve(library, "PQgetResult", found.getResult) && Resolve(library, "PQputCopyData", found.putCopyData) &&
            Resolve(library, "PQputCopyEnd", found.putCopyEnd) &&
            Resolve(library, "PQconnectionUsedPassword", found.connectionUsedPassword);
        return all ? &found : nullptr;
    }();
    return calls;
}

} // namespace

namespace PostgresClient {

Connection Of(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return {};
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the struct behind libpq's typedef.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return {};
    // The variant holds a PGconn pointer. A null pointer gives an empty Connection.
    PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    if (!connection)
        return {};
    // calls may be nullptr, which makes the Connection false through its operator bool.
    return {connection, LoadedCalls()};
}

} // namespace PostgresClient
