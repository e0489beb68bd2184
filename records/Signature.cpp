/*
 * Signs an experiment's current revision in one transaction, and reads or sets the lab's
 * self-release setting through the store's AuditTrail. SQLite signs on the store's own connection,
 * marked local. PostgreSQL opens a separate, uniquely named connection with the retyped password
 * and signs only when the server admitted it by password; that connection is then closed and
 * removed. The request's password is cleared as soon as it has been used or turned down.
 */
#include "records/Signature.h"

#include "records/AuditTrail.h"
#include "records/PostgresClient.h"
#include "records/RecordStore.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace {

void Forget(QString& password)
{
    // The characters are overwritten before the string is cleared and its buffer released.
    password.fill(QChar(u'\0'));
    password.clear();
    password.squeeze();
}

bool Exec(QSqlDatabase& db, const QString& statement, QString* error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    *error = QStringLiteral("%1: %2").arg(statement, query.lastError().text());
    return false;
}

// Runs the signature in one transaction on the connection.
std::optional<AuditEntry> SignOn(QSqlDatabase& db, RecordLocation::Engine engine, const SignRequest& request,
                                 const QString& identityCheck, QString* error)
{
    const bool sqlite = engine == RecordLocation::Engine::Sqlite;
    // BEGIN IMMEDIATE makes SQLite take its write lock at the start, so no other writer can change
    // the chain between reading it and appending to it.
    if (!Exec(db, sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), error))
        return std::nullopt;
    AuditTrail trail(db, engine);
    std::optional<AuditEntry> signature;
    // Signing is tried only after the chain is locked. If either step fails, the transaction is
    // rolled back and the trail's error is reported.
    if (trail.LockChain())
        signature = trail.AppendSignature(request.orderId, request.meaning, identityCheck);
    if (!signature) {
        *error = trail.LastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    }
    // A failed commit is also rolled back, and its error keeps the COMMIT message.
    if (!Exec(db, QStringLiteral("COMMIT"), error)) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return std::nullopt;
    }
    return signature;
}

// kIdentityPassword when the server checked the password to let the connection in; empty when it asked for none
// (trust, peer or a Kerberos ticket), which confirms nothing about the person typing.
QString IdentityCheckOf(const QSqlDatabase& db)
{
    const PostgresClient::Connection client = PostgresClient::Of(db);
    if (client && client.calls->connectionUsedPassword(client.connection))
        return kIdentityPassword;
    return QString();
}

std::optional<AuditEntry> SignOnServer(RecordStore& store, SignRequest& request, QString* error)
{
    // An empty password is refused before any connection is made.
    if (request.password.isEmpty()) {
        *error = QStringLiteral("a signature needs the password of the database role");
        return std::nullopt;
    }
    // The atomic counter gives each signing connection its own name in Qt's connection registry,
    // even across threads.
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("corvane-signature-%1").arg(++counter);
    const RecordLocation& location = store.Location();
    std::optional<AuditEntry> signature;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        // This form of open keeps no copy of the password in the connection's settings.
        const bool opened = db.open(location.user, request.password);
        // The password is forgotten right after the open, whether it was accepted or not.
        Forget(request.password);
        if (!opened) {
            *error = QStringLiteral("the database server did not accept the password of %1: %2")
                         .arg(location.user.isEmpty() ? QStringLiteral("this account") : location.user,
                              db.lastError().text());
        } else {
            const QString identity = IdentityCheckOf(db);
            // A connection admitted without a password is refused, because it would not confirm
            // who signs.
            if (identity.isEmpty()) {
                *error = QStringLiteral("the database server let the signature's connection in without a password, "
                                        "so it cannot confirm who signs; its pg_hba.conf must ask for one "
                                        "(scram-sha-256)");
            } else {
                signature = SignOn(db, RecordLocation::Engine::Postgres, request, identity, error);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return signature;
}

} // namespace

std::optional<AuditEntry> SignExperiment(RecordStore& store, SignRequest& request, QString* error)
{
    // With a closed store, the password is still cleared and nothing is signed.
    if (!store.IsOpen()) {
        Forget(request.password);
        *error = QStringLiteral("the records database is not open");
        return std::nullopt;
    }
    if (store.Location().engine == RecordLocation::Engine::Postgres)
        return SignOnServer(store, request, error);
    Forget(request.password);
    std::optional<AuditEntry> signature;
    RecordConnection& connection = store.Connection();
    // The lambda yields true when a signature was made. Otherwise it hands the trail's error to
    // connection.Fail and returns what Fail gives. When the transaction fails, the connection's
    // last error is reported.
    const bool signedNow = connection.Transaction([&] {
        AuditTrail trail = connection.Trail();
        if (trail.LockChain())
            signature = trail.AppendSignature(request.orderId, request.meaning, kIdentityLocal);
        return signature || connection.Fail(trail.LastError());
    });
    if (!signedNow) {
        *error = connection.LastError();
        return std::nullopt;
    }
    return signature;
}

std::optional<bool> SelfReleaseAllowed(RecordStore& store, QString* error)
{
    AuditTrail trail = store.Trail();
    const std::optional<bool> allowed = trail.SelfReleaseAllowed();
    // When the trail gives no answer, its error is passed to the caller.
    if (!allowed)
        *error = trail.LastError();
    return allowed;
}

bool SetSelfReleaseAllowed(RecordStore& store, bool allowed, QString* error)
{
    AuditTrail trail = store.Trail();
    if (trail.SetSelfReleaseAllowed(allowed))
        return true;
    *error = trail.LastError();
    return false;
}
