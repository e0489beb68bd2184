/*
 * Prepares a PostgreSQL records store for a lab: it creates three group roles, grants them fixed
 * table rights, and makes existing login roles their members. RoleSetup wraps the store's
 * connection, running each statement on a new query. When a statement fails, RoleSetup writes a
 * message into the caller's error string and returns false or nothing, and SetUpLabRoles then
 * stops at once. The steps run in order: the engine check, name validation, reading the database
 * and schema names, creating groups, grants and revokes, the TEMPORARY revoke, and finally
 * memberships. Running it again repeats the same statements, and CREATE ROLE runs only for groups
 * that are missing.
 */
#include "records/LabRoles.h"

#include "records/AuditSchema.h"
#include "records/RecordStore.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Role names reach SQL as identifiers, which cannot be bound: only plain names are taken, and they are quoted.
bool IsPlainRoleName(const QString& name)
{
    // The name must start with a letter or underscore and have at most 63 characters, which is
    // PostgreSQL's default identifier length. For example, lab.tech-1 passes, while 1tech fails,
    // and so does any name containing a quote or a space.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]{0,62}$"));
    return plain.match(name).hasMatch();
}

class RoleSetup
{
public:
    // error must not be null, because every failure writes to it.
    RoleSetup(RecordConnection& connection, QString* error) : m_connection(connection), m_error(error) {}

    QString Quoted(const QString& name) const { return m_connection.QuotedName(name); }

    // The statement runs unprepared, and the error message quotes the statement in full.
    bool Exec(const QString& statement)
    {
        QSqlQuery query = m_connection.NewQuery();
        if (query.exec(statement))
            return true;
        *m_error = QStringLiteral("%1: %2").arg(statement, query.lastError().text());
        return false;
    }

    std::optional<bool> RoleExists(const QString& name)
    {
        QSqlQuery query = m_connection.NewQuery();
        // The role name is bound, and the comparison against it is exact and case-sensitive.
        query.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
        query.addBindValue(name);
        if (!query.exec()) {
            *m_error = QStringLiteral("cannot read the server's roles: ") + query.lastError().text();
            return std::nullopt;
        }
        return query.next();
    }

    // Whether the connected role owns the database (or may act as its owner).
    std::optional<bool> OwnsDatabase()
    {
        QSqlQuery query = m_connection.NewQuery();
        // MEMBER also holds when the current role belongs to the role that owns the database. A
        // query that returns no row counts as a failed read.
        if (!query.exec(QStringLiteral("SELECT pg_catalog.pg_has_role(current_user, d.datdba, 'MEMBER')"
                                       " FROM pg_catalog.pg_database d WHERE d.datname = current_database()")) ||
            !query.next()) {
            *m_error = QStringLiteral("cannot read who owns the database: ") + query.lastError().text();
            return std::nullopt;
        }
        return query.value(0).toBool();
    }

    std::optional<QString> CurrentName(const char* function)
    {
        QSqlQuery query = m_connection.NewQuery();
        // The function name is pasted into the SQL, and here it is only ever passed as a literal.
        if (!query.exec(QStringLiteral("SELECT %1()").arg(QLatin1String(function))) || !query.next()) {
            *m_error = QStringLiteral("cannot ask the server for %1: %2")
                           .arg(QLatin1String(function), query.lastError().text());
            return std::nullopt;
        }
        return query.value(0).toString();
    }

private:
    RecordConnection& m_connection;
    QString* m_error;
};

} // namespace

bool SetUpLabRoles(RecordStore& store, const LabRoleMembers& members, QString* error)
{
    // An SQLite store is refused before any statement runs.
    if (store.Location().engine != RecordLocation::Engine::Postgres) {
        *error = QStringLiteral("lab roles exist on a PostgreSQL server; an SQLite file belongs to one account");
        return false;
    }
    // Every name is checked before the first statement, so one bad name leaves the server
    // unchanged.
    for (const QStringList* names : {&members.technicians, &members.reviewers, &members.admins}) {
        for (const QString& name : *names) {
            if (!IsPlainRoleName(name)) {
                *error = QStringLiteral("not a role name this tool takes: %1").arg(name);
                return false;
            }
        }
    }
    RoleSetup setup(store.Connection(), error);
    const std::optional<QString> database = setup.CurrentName("current_database");
    // The schema is asked for only after the database name was read. Either failure leaves its
    // message in error.
    const std::optional<QString> schema = database ? setup.CurrentName("current_schema") : std::nullopt;
    if (!schema)
        return false;
    // The order technician, reviewer, admin matters: indexes 0 to 2 pick the groups for the
    // lab_settings grants and for the memberships.
    const QString groups[] = {QLatin1String(AuditSchema::kTechnicianRole), QLatin1String(AuditSchema::kReviewerRole),
                              QLatin1String(AuditSchema::kAdminRole)};
    for (const QString& group : groups) {
        const std::optional<bool> exists = setup.RoleExists(group);
        // If the read fails, the call fails. A missing group is created as NOLOGIN, so no one can
        // sign in as the group itself.
        if (!exists || (!*exists && !setup.Exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(setup.Quoted(group)))))
            return false;
    }
    QStringList quotedGroups;
    for (const QString& group : groups)
        quotedGroups << setup.Quoted(group);
    const QString all = quotedGroups.join(QStringLiteral(", "));
    const QString revisions = QStringLiteral("experiments, result_rows, audit_trail");
    // Each revoke comes before the grant that follows it, so a second run narrows the rights that
    // an earlier, wider setup left behind. The table names are left unquoted and resolve through
    // the session's search path.
    const QStringList grants = {
        QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(setup.Quoted(*database), all),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(setup.Quoted(*schema), all),
        // An earlier, wider grant is taken back: nobody but the owner changes a revision.
        QStringLiteral("REVOKE UPDATE, DELETE, TRUNCATE ON %1, schema_version FROM %2").arg(revisions, all),
        QStringLiteral("GRANT SELECT, INSERT ON %1 TO %2").arg(revisions, all),
        QStringLiteral("GRANT SELECT ON schema_version, lab_settings TO %1").arg(all),
        QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON lab_settings FROM %1, %2")
            .arg(quotedGroups[0], quotedGroups[1]),
        QStringLiteral("GRANT INSERT, UPDATE ON lab_settings TO %1").arg(quotedGroups[2]),
    };
    for (const QString& grant : grants) {
        if (!setup.Exec(grant))
            return false;
    }
    // A session's temporary tables come first in its search path: the lab's roles get none, where the owner of the
    // database sets the roles up (everyone may make them unless the owner takes that back from PUBLIC).
    const std::optional<bool> ownsDatabase = setup.OwnsDatabase();
    // A connection that does not own the database skips this revoke and carries on. Only the owner
    // takes TEMPORARY away, and the revoke covers PUBLIC, which means every role on the server.
    if (!ownsDatabase || (*ownsDatabase && !setup.Exec(QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC, %2")
                                                           .arg(setup.Quoted(*database), all))))
        return false;
    const std::pair<const QStringList*, QString> memberships[] = {
        {&members.technicians, groups[0]}, {&members.reviewers, groups[1]}, {&members.admins, groups[2]}};
    for (const auto& [names, group] : memberships) {
        for (const QString& name : *names) {
            // Login roles are never created here. The first missing one stops the run after the
            // earlier group memberships have already been granted.
            const std::optional<bool> exists = setup.RoleExists(name);
            if (!exists)
                return false;
            if (!*exists) {
                *error = QStringLiteral("there is no role %1 on the server: create it first (createuser --pwprompt %1)")
                             .arg(name);
                return false;
            }
            // Both the group and the member are quoted, since a validated name may still contain a
            // dot or a hyphen.
            if (!setup.Exec(QStringLiteral("GRANT %1 TO %2").arg(setup.Quoted(group), setup.Quoted(name))))
                return false;
        }
    }
    return true;
}
