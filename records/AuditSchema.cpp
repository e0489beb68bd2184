/*
 * Produces the SQL that creates and hardens the audit trail for SQLite and PostgreSQL. Statements
 * gives the creation set for a new store: the trail table with its indexes and the lab settings
 * table, then per-engine triggers that refuse deletes and updates, retire older revisions when a
 * newer one is inserted and mark an experiment deleted when a deletion entry arrives. On
 * PostgreSQL a check trigger also vets each new entry against the connected role, the server
 * clock, the hash chain and the signing rules. Hardening returns statements that can be run again
 * on an existing store: the SQLite list-flag guard, or the PostgreSQL functions recreated inside
 * the records schema with a fixed search path.
 */
#include "records/AuditSchema.h"

#include "records/RecordColumns.h"
#include "records/RecordSchema.h"

namespace {

using RecordSchema::kAuditTrailVersion;

// The trail table comes from RecordColumns at the current trail version; the partial index holds
// only signature rows, which the signing checks look up by order.
QStringList CommonStatements(RecordLocation::Engine engine)
{
    return {
        RecordColumns::CreateTable(RecordColumns::Trail(), engine, kAuditTrailVersion),
        QStringLiteral("CREATE INDEX audit_trail_order ON audit_trail (order_id, id)"),
        QStringLiteral("CREATE INDEX audit_trail_experiment ON audit_trail (experiment_id)"),
        QStringLiteral("CREATE INDEX audit_trail_signatures ON audit_trail (order_id) WHERE kind = 'signed'"),
        // Settings the lab shares, such as whether the person who ran a calculation may release it.
        QStringLiteral("CREATE TABLE lab_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)"),
    };
}

QStringList SqliteStatements()
{
    // RAISE(ABORT) backs out the whole statement, so any guarded delete or update fails as a unit.
    const QString refuse = QStringLiteral("SELECT RAISE(ABORT, 'experiment records are append-only');");
    QStringList statements = CommonStatements(RecordLocation::Engine::Sqlite);
    // Inserting a revision clears is_latest on every other current revision of the same order,
    // leaving the new row the only current one; this update succeeds only while is_latest stays
    // outside the columns the frozen-revision trigger guards.
    statements << QStringLiteral("CREATE TRIGGER experiments_latest AFTER INSERT ON experiments BEGIN"
                                 " UPDATE experiments SET is_latest = 0"
                                 " WHERE order_id = NEW.order_id AND id <> NEW.id AND is_latest = 1; END")
               << AuditSchema::FrozenRevisionTrigger(kAuditTrailVersion);
    // experiments refuses deletes but keeps updates for its list flags; result_rows and
    // audit_trail refuse both.
    for (const char* table : {"experiments", "result_rows", "audit_trail"}) {
        statements << QStringLiteral("CREATE TRIGGER %1_no_delete BEFORE DELETE ON %1 BEGIN %2 END")
                          .arg(QLatin1String(table), refuse);
    }
    for (const char* table : {"result_rows", "audit_trail"}) {
        statements << QStringLiteral("CREATE TRIGGER %1_no_update BEFORE UPDATE ON %1 BEGIN %2 END")
                          .arg(QLatin1String(table), refuse);
    }
    // A 'deleted' entry flags every revision of its order at once; deleted = 0 restricts the
    // update to rows not yet flagged.
    statements << QStringLiteral("CREATE TRIGGER audit_trail_deleted AFTER INSERT ON audit_trail"
                                 " WHEN NEW.kind = 'deleted' BEGIN"
                                 " UPDATE experiments SET deleted = 1 WHERE order_id = NEW.order_id AND deleted = 0;"
                                 " END");
    return statements;
}

QStringList PostgresStatements()
{
    using namespace AuditSchema;
    // These functions are created unqualified, in the session's current schema and under its
    // search path; Hardening replaces each with a schema-qualified version that has a fixed path.
    QStringList statements = CommonStatements(RecordLocation::Engine::Postgres);
    // now() is the transaction's start time, so every call within one transaction yields the same
    // text and an entry filled from it passes the check's equality test; the user name is the
    // role's comment when set and not empty, else the role name. The refusal function lets members
    // of the table owner's role through, returning OLD so an allowed delete goes ahead; everyone
    // else gets insufficient_privilege.
    statements
        // The time and the name an entry must carry: the server's clock and the role the server authenticated.
        << QStringLiteral("CREATE FUNCTION corvane_audit_now() RETURNS text LANGUAGE sql STABLE AS $$"
                          " SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') $$")
        << QStringLiteral("CREATE FUNCTION corvane_user_name() RETURNS text LANGUAGE sql STABLE AS $$"
                          " SELECT COALESCE(NULLIF(shobj_description(r.oid, 'pg_authid'), ''), r.rolname::text)"
                          " FROM pg_roles r WHERE r.rolname = session_user $$")
        << QStringLiteral(
               "CREATE FUNCTION corvane_refuse_change() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
               " IF NOT pg_has_role(current_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), 'MEMBER')"
               " THEN RAISE EXCEPTION 'experiment records are append-only: % on % refused', TG_OP, TG_TABLE_NAME"
               " USING ERRCODE = 'insufficient_privilege'; END IF;"
               " IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$");
    // Each of the three tables refuses row updates and deletes from roles outside the owner's; the
    // SECURITY DEFINER functions below pass because they run as the owner.
    for (const char* table : {"experiments", "result_rows", "audit_trail"}) {
        statements << QStringLiteral("CREATE TRIGGER %1_append_only BEFORE UPDATE OR DELETE ON %1"
                                     " FOR EACH ROW EXECUTE FUNCTION corvane_refuse_change()")
                          .arg(QLatin1String(table));
    }
    // The list flags are kept as the owner, so the lab's roles need no UPDATE at all.
    statements
        << QStringLiteral("CREATE FUNCTION corvane_retire_revisions() RETURNS trigger LANGUAGE plpgsql"
                          " SECURITY DEFINER SET search_path FROM CURRENT AS $$ BEGIN"
                          " UPDATE experiments SET is_latest = 0"
                          " WHERE order_id = NEW.order_id AND id <> NEW.id AND is_latest = 1;"
                          " RETURN NULL; END $$")
        << QStringLiteral("CREATE TRIGGER experiments_latest AFTER INSERT ON experiments"
                          " FOR EACH ROW EXECUTE FUNCTION corvane_retire_revisions()")
        << QStringLiteral("CREATE FUNCTION corvane_mark_deleted() RETURNS trigger LANGUAGE plpgsql"
                          " SECURITY DEFINER SET search_path FROM CURRENT AS $$ BEGIN"
                          " UPDATE experiments SET deleted = 1 WHERE order_id = NEW.order_id AND deleted = 0;"
                          " RETURN NULL; END $$")
        << QStringLiteral("CREATE TRIGGER audit_trail_deleted AFTER INSERT ON audit_trail"
                          " FOR EACH ROW WHEN (NEW.kind = 'deleted') EXECUTE FUNCTION corvane_mark_deleted()")
        << QStringLiteral(
               "CREATE FUNCTION corvane_check_entry() RETURNS trigger LANGUAGE plpgsql"
               " SECURITY DEFINER SET search_path FROM CURRENT AS $$ DECLARE target experiments%ROWTYPE; BEGIN"
               " PERFORM pg_advisory_xact_lock(%1);"
               " IF NEW.acting_user IS DISTINCT FROM session_user::text"
               "  OR NEW.user_name IS DISTINCT FROM corvane_user_name() THEN"
               "  RAISE EXCEPTION 'an audit entry names the role that is connected (%)', session_user; END IF;"
               " IF NEW.recorded_at IS DISTINCT FROM corvane_audit_now() THEN"
               "  RAISE EXCEPTION 'an audit entry carries the time of the database server'; END IF;"
               " IF NEW.previous_hash IS DISTINCT FROM COALESCE((SELECT hash FROM audit_trail"
               "   WHERE order_id = NEW.order_id ORDER BY id DESC LIMIT 1), '')"
               "  OR NEW.store_previous IS DISTINCT FROM COALESCE((SELECT chain_hash FROM audit_trail"
               "   ORDER BY id DESC LIMIT 1), '') THEN"
               "  RAISE EXCEPTION 'an audit entry follows the last entry of the trail'; END IF;"
               " SELECT * INTO target FROM experiments WHERE id = NEW.experiment_id;"
               " IF NOT FOUND OR target.order_id <> NEW.order_id OR target.revision <> NEW.revision THEN"
               "  RAISE EXCEPTION 'an audit entry names a recorded revision of its experiment'; END IF;"
               " IF NEW.kind NOT IN ('created', 'calculated', 'saved', 'signed', 'amended', 'deleted', 'restored',"
               "  'adopted') THEN RAISE EXCEPTION 'unknown kind of audit entry: %', NEW.kind; END IF;"
               " IF NEW.kind = 'amended' AND btrim(NEW.reason) = '' THEN"
               "  RAISE EXCEPTION 'an amendment needs a reason'; END IF;"
               " IF NEW.kind = 'signed' THEN"
               "  IF NEW.meaning NOT IN ('reviewed', 'released') THEN"
               "   RAISE EXCEPTION 'a signature means reviewed or released'; END IF;"
               "  IF target.is_latest <> 1 OR target.deleted <> 0 OR target.validity <> 1 THEN"
               "   RAISE EXCEPTION 'only the latest revision of a calculated, valid experiment can be signed';"
               "  END IF;"
               "  IF EXISTS (SELECT 1 FROM audit_trail WHERE experiment_id = NEW.experiment_id AND kind = 'signed'"
               "   AND (meaning = 'released' OR meaning = NEW.meaning)) THEN"
               "   RAISE EXCEPTION 'revision % of experiment % is signed already', NEW.revision, NEW.order_id;"
               "  END IF;"
               "  IF NEW.meaning = 'released' AND COALESCE((SELECT value FROM lab_settings"
               "    WHERE name = 'self_release'), 'no') <> 'yes'"
               "   AND EXISTS (SELECT 1 FROM audit_trail a JOIN experiments e ON e.id = a.experiment_id"
               "    WHERE a.order_id = NEW.order_id AND a.acting_user = NEW.acting_user AND e.validity <> 0"
               "    AND a.kind IN ('created', 'calculated', 'saved', 'amended', 'restored', 'adopted')) THEN"
               "   RAISE EXCEPTION '% ran the calculation of experiment % and cannot release it',"
               "    NEW.acting_user, NEW.order_id USING ERRCODE = 'insufficient_privilege'; END IF;"
               "  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%2')"
               "   AND NOT pg_has_role(session_user, '%2', 'MEMBER')"
               "   AND NOT (EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%3')"
               "    AND pg_has_role(session_user, '%3', 'MEMBER')) THEN"
               "   RAISE EXCEPTION 'only a member of %2 or %3 signs experiments'"
               "    USING ERRCODE = 'insufficient_privilege'; END IF;"
               " END IF;"
               " RETURN NEW; END $$")
               .arg(kChainLock)
               .arg(QLatin1String(kReviewerRole), QLatin1String(kAdminRole))
        << QStringLiteral("CREATE TRIGGER audit_trail_check BEFORE INSERT ON audit_trail"
                          " FOR EACH ROW EXECUTE FUNCTION corvane_check_entry()");
    // Before each entry is inserted, the check takes a transaction-level advisory lock so
    // concurrent inserts compare against the chain tail one at a time. It demands the connected
    // role and its name, the server time, previous hashes equal to the last entry of the order and
    // of the whole store, and an existing revision. A signature needs a known meaning and the
    // latest valid undeleted revision; a second one of the same meaning, or any after a release,
    // is refused, as is self-release unless the setting is 'yes' (absent counts as 'no'); when the
    // reviewer role exists, the signer must belong to it or to an existing admin role.
    return statements;
}

// Runs a statement with every "@S" replaced by the quoted name of the schema the records live in: functions that
// run as the owner name their tables with it, so a session's own objects (a temporary table of the same name) are
// never taken for them.
QString InRecordsSchema(const QString& statement)
{
    // Distinct dollar-quote tags let the statement pass with its own $f$ bodies and quotes
    // unescaped; current_schema() is read when the DO block runs, so @S becomes the first existing
    // schema on the session's search path.
    return QStringLiteral("DO $in_schema$ BEGIN EXECUTE replace($statement$%1$statement$, '@S',"
                          " quote_ident(current_schema())); END $in_schema$")
        .arg(statement);
}

// The search path of every function of the trail: the catalog first, the temporary schema last.
const QString kFixedPath = QStringLiteral(" SET search_path = pg_catalog, @S, pg_temp ");

// Every function uses CREATE OR REPLACE and the constraint trigger is dropped before it is
// recreated, so this list can run again on a store that already has them.
QStringList PostgresFunctionsInSchema()
{
    using namespace AuditSchema;
    // The content kinds, which leave out 'signed' and 'deleted' just as IsContentKind does; the
    // self-release test searches only these.
    const QString contentKinds = QStringLiteral("('created', 'calculated', 'saved', 'amended', 'restored', 'adopted')");
    // system_user reads as method:identity, so the part before the first colon names how the
    // session logged in; a method outside the password list, such as peer or trust, gives '', and
    // a server older than the version test gives NULL, which disables the signature's identity
    // comparison.
    const QStringList functions = {
        QStringLiteral("CREATE OR REPLACE FUNCTION @S.corvane_audit_now() RETURNS text LANGUAGE sql STABLE") +
            kFixedPath +
            QStringLiteral("AS $f$ SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') $f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION @S.corvane_user_name() RETURNS text LANGUAGE sql STABLE") +
            kFixedPath +
            QStringLiteral("AS $f$ SELECT COALESCE(NULLIF(shobj_description(r.oid, 'pg_authid'), ''), r.rolname::text)"
                           " FROM pg_catalog.pg_roles r WHERE r.rolname = session_user $f$"),
        // How the server let this session in, where it can tell (PostgreSQL 16 and later): 'password' for the
        // methods that check a password, '' for the others; NULL where it cannot tell.
        QStringLiteral("CREATE OR REPLACE FUNCTION @S.corvane_identity_check() RETURNS text LANGUAGE plpgsql STABLE") +
            kFixedPath +
            QStringLiteral("AS $f$ DECLARE method text; BEGIN"
                           " IF current_setting('server_version_num')::int < 160000 THEN RETURN NULL; END IF;"
                           " EXECUTE 'SELECT split_part(system_user, '':'', 1)' INTO method;"
                           " RETURN CASE WHEN method IN ('password', 'md5', 'scram-sha-256', 'ldap', 'radius', 'pam',"
                           "  'bsd') THEN 'password' ELSE '' END; END $f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION @S.corvane_refuse_change() RETURNS trigger LANGUAGE plpgsql") +
            kFixedPath +
            QStringLiteral(
                "AS $f$ BEGIN"
                " IF NOT pg_has_role(current_user, (SELECT relowner FROM pg_catalog.pg_class WHERE oid = TG_RELID),"
                "  'MEMBER') THEN RAISE EXCEPTION 'experiment records are append-only: % on % refused', TG_OP,"
                "  TG_TABLE_NAME USING ERRCODE = 'insufficient_privilege'; END IF;"
                " IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION @S.corvane_retire_revisions() RETURNS trigger LANGUAGE plpgsql"
                       " SECURITY DEFINER") +
            kFixedPath +
            QStringLiteral("AS $f$ BEGIN UPDATE @S.experiments SET is_latest = 0"
                           " WHERE order_id = NEW.order_id AND id <> NEW.id AND is_latest = 1; RETURN NULL; END $f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION @S.corvane_mark_deleted() RETURNS trigger LANGUAGE plpgsql"
                       " SECURITY DEFINER") +
            kFixedPath +
            QStringLiteral("AS $f$ BEGIN UPDATE @S.experiments SET deleted = 1"
                           " WHERE order_id = NEW.order_id AND deleted = 0; RETURN NULL; END $f$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION @S.corvane_check_entry() RETURNS trigger LANGUAGE plpgsql"
                       " SECURITY DEFINER") +
            kFixedPath +
            QStringLiteral(
                "AS $f$ DECLARE target @S.experiments%ROWTYPE; server_check text; BEGIN"
                " PERFORM pg_advisory_xact_lock(%1);"
                " IF NEW.acting_user IS DISTINCT FROM session_user::text"
                "  OR NEW.user_name IS DISTINCT FROM @S.corvane_user_name() THEN"
                "  RAISE EXCEPTION 'an audit entry names the role that is connected (%)', session_user; END IF;"
                " IF NEW.recorded_at IS DISTINCT FROM @S.corvane_audit_now() THEN"
                "  RAISE EXCEPTION 'an audit entry carries the time of the database server'; END IF;"
                " IF NEW.previous_hash IS DISTINCT FROM COALESCE((SELECT hash FROM @S.audit_trail"
                "   WHERE order_id = NEW.order_id ORDER BY id DESC LIMIT 1), '')"
                "  OR NEW.store_previous IS DISTINCT FROM COALESCE((SELECT chain_hash FROM @S.audit_trail"
                "   ORDER BY id DESC LIMIT 1), '') THEN"
                "  RAISE EXCEPTION 'an audit entry follows the last entry of the trail'; END IF;"
                " SELECT * INTO target FROM @S.experiments WHERE id = NEW.experiment_id;"
                " IF NOT FOUND OR target.order_id <> NEW.order_id OR target.revision <> NEW.revision THEN"
                "  RAISE EXCEPTION 'an audit entry names a recorded revision of its experiment'; END IF;"
                " IF NEW.kind NOT IN ('created', 'calculated', 'saved', 'signed', 'amended', 'deleted', 'restored',"
                "  'adopted') THEN RAISE EXCEPTION 'unknown kind of audit entry: %', NEW.kind; END IF;"
                // Only the upgrade that brings older revisions into the trail adopts them, as the owner.
                " IF NEW.kind = 'adopted' AND NOT pg_has_role(session_user, (SELECT relowner FROM pg_catalog.pg_class"
                "  WHERE oid = '@S.audit_trail'::regclass), 'MEMBER') THEN"
                "  RAISE EXCEPTION 'only the owner of the records adopts revisions'"
                "  USING ERRCODE = 'insufficient_privilege'; END IF;"
                " IF NEW.kind = 'amended' AND btrim(NEW.reason, E' \\t\\r\\n') = '' THEN"
                "  RAISE EXCEPTION 'an amendment needs a reason'; END IF;"
                // A signed experiment changes only through an amendment.
                " IF NEW.kind IN ('created', 'calculated', 'saved', 'restored') AND EXISTS (SELECT 1 FROM"
                "  @S.audit_trail a WHERE a.kind = 'signed' AND a.experiment_id = (SELECT p.id FROM @S.experiments p"
                "  WHERE p.order_id = NEW.order_id AND p.revision < NEW.revision ORDER BY p.revision DESC LIMIT 1))"
                " THEN RAISE EXCEPTION 'experiment % was signed: a change needs an amendment with a reason',"
                "  NEW.order_id USING ERRCODE = 'insufficient_privilege'; END IF;"
                " IF NEW.kind = 'signed' THEN"
                "  IF NEW.meaning NOT IN ('reviewed', 'released') THEN"
                "   RAISE EXCEPTION 'a signature means reviewed or released'; END IF;"
                "  server_check := @S.corvane_identity_check();"
                "  IF server_check IS NOT NULL AND NEW.identity_check IS DISTINCT FROM server_check THEN"
                "   RAISE EXCEPTION 'a signature states how the server let its signer in (%)', server_check; END IF;"
                "  IF target.is_latest <> 1 OR target.deleted <> 0 OR target.validity <> 1 THEN"
                "   RAISE EXCEPTION 'only the latest revision of a calculated, valid experiment can be signed';"
                "  END IF;"
                "  IF EXISTS (SELECT 1 FROM @S.audit_trail WHERE experiment_id = NEW.experiment_id AND kind = 'signed'"
                "   AND (meaning = 'released' OR meaning = NEW.meaning)) THEN"
                "   RAISE EXCEPTION 'revision % of experiment % is signed already', NEW.revision, NEW.order_id;"
                "  END IF;"
                "  IF NEW.meaning = 'released' AND COALESCE((SELECT value FROM @S.lab_settings"
                "    WHERE name = 'self_release'), 'no') <> 'yes'"
                "   AND EXISTS (SELECT 1 FROM @S.audit_trail a JOIN @S.experiments e ON e.id = a.experiment_id"
                "    WHERE a.order_id = NEW.order_id AND a.acting_user = NEW.acting_user AND e.validity <> 0"
                "    AND a.kind IN %4) THEN"
                "   RAISE EXCEPTION '% ran the calculation of experiment % and cannot release it',"
                "    NEW.acting_user, NEW.order_id USING ERRCODE = 'insufficient_privilege'; END IF;"
                "  IF EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = '%2')"
                "   AND NOT pg_has_role(session_user, '%2', 'MEMBER')"
                "   AND NOT (EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = '%3')"
                "    AND pg_has_role(session_user, '%3', 'MEMBER')) THEN"
                "   RAISE EXCEPTION 'only a member of %2 or %3 signs experiments'"
                "    USING ERRCODE = 'insufficient_privilege'; END IF;"
                " END IF;"
                " RETURN NEW; END $f$")
                .arg(kChainLock)
                .arg(QLatin1String(kReviewerRole), QLatin1String(kAdminRole), contentKinds),
    };
    // This entry check adds to the one Statements installs: only members of the owner's role write
    // 'adopted' entries, tabs and line breaks count as blank in an amendment reason, a created,
    // calculated, saved or restored entry is refused when the revision just before it carries a
    // signature, and a signature's identity_check must equal the server's answer where the server
    // gives one.
    QStringList statements;
    // Each function is wrapped so that its @S markers name the records schema.
    for (const QString& function : functions)
        statements << InRecordsSchema(function);
    // A revision is written with its entry, in one transaction: checked when the transaction commits (the owner,
    // who fills or repairs tables by hand, excepted as everywhere).
    statements << InRecordsSchema(
                      QStringLiteral("CREATE OR REPLACE FUNCTION @S.corvane_require_entry() RETURNS trigger"
                                     " LANGUAGE plpgsql SECURITY DEFINER") +
                      kFixedPath +
                      QStringLiteral("AS $f$ BEGIN IF NOT EXISTS (SELECT 1 FROM @S.audit_trail"
                                     " WHERE experiment_id = NEW.id) AND NOT pg_has_role(session_user,"
                                     " (SELECT relowner FROM pg_catalog.pg_class WHERE oid = TG_RELID), 'MEMBER')"
                                     " THEN RAISE EXCEPTION"
                                     " 'revision % of experiment % has no audit entry', NEW.revision, NEW.order_id"
                                     " USING ERRCODE = 'insufficient_privilege'; END IF; RETURN NULL; END $f$"))
               << QStringLiteral("DROP TRIGGER IF EXISTS experiments_have_entries ON experiments")
               << QStringLiteral(
                      "CREATE CONSTRAINT TRIGGER experiments_have_entries AFTER INSERT ON experiments"
                      " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION corvane_require_entry()");
    // The constraint trigger is deferred, so inserting a revision before its entry in the same
    // transaction passes as long as the entry exists when the transaction commits.
    return statements;
}

// SQLite: the list flags change only as the trail says: a revision stops being current when a newer one is
// recorded, an experiment becomes deleted through a deletion entry, and neither is ever undone in place.
QString SqliteListFlagsTrigger()
{
    // The trigger fires, and aborts, only for a forbidden flag change: is_latest may change only
    // to 0 and only when a later revision of the order exists, and deleted only to 1 when the
    // order's newest trail entry is a deletion. For an order with revisions 2 and 3, setting
    // is_latest back to 1 on revision 2 aborts, and setting it to 0 on revision 3 aborts because
    // nothing is newer; IS NOT keeps NULLs from slipping through.
    return QStringLiteral(
        "CREATE TRIGGER IF NOT EXISTS experiments_list_flags BEFORE UPDATE OF is_latest, deleted ON experiments"
        " WHEN (NEW.is_latest IS NOT OLD.is_latest AND (NEW.is_latest IS NOT 0 OR NOT EXISTS (SELECT 1 FROM experiments"
        "  WHERE order_id = OLD.order_id AND revision > OLD.revision)))"
        " OR (NEW.deleted IS NOT OLD.deleted AND (NEW.deleted IS NOT 1 OR (SELECT kind FROM audit_trail"
        "  WHERE order_id = OLD.order_id ORDER BY id DESC LIMIT 1) IS NOT 'deleted'))"
        " BEGIN SELECT RAISE(ABORT, 'experiment records are append-only: the list flags follow the audit trail');"
        " END");
}

} // namespace

namespace AuditSchema {

// SQLite gets only the list-flag guard, created only if absent; any other engine gets the
// PostgreSQL functions, which replace the unqualified ones.
QStringList Hardening(RecordLocation::Engine engine)
{
    if (engine == RecordLocation::Engine::Sqlite)
        return {SqliteListFlagsTrigger()};
    return PostgresFunctionsInSchema();
}

// Only the columns RecordColumns marks Frozen for the given trail version are guarded, so columns
// left out of that set stay updatable; frozen columns a and b would give "BEFORE UPDATE OF a, b".
QString FrozenRevisionTrigger(int version)
{
    return QStringLiteral("CREATE TRIGGER experiments_no_update BEFORE UPDATE OF %1 ON experiments BEGIN"
                          " SELECT RAISE(ABORT, 'experiment records are append-only'); END")
        .arg(RecordColumns::Names(RecordColumns::Experiments(), RecordColumns::Pick::Frozen, version)
                 .join(QStringLiteral(", ")));
}

QStringList Statements(RecordLocation::Engine engine)
{
    // Any engine other than SQLite gets the PostgreSQL set.
    return engine == RecordLocation::Engine::Sqlite ? SqliteStatements() : PostgresStatements();
}

} // namespace AuditSchema
