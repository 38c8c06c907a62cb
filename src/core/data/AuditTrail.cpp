/*
 * Builds the SQL that makes the audit table, its functions and its triggers, and asks the server's
 * catalog which of these a database already has. A change to an audited table fires a trigger
 * there, whose function writes the row before and after into the audit table; the C++ code never
 * writes audit rows itself. The SQL has an order: table, functions, guard, and only then the
 * triggers on the audited tables, which name the row function. An upgrade gets the lacking pieces
 * as steps, while a table just made gets its triggers directly over the open connection.
 */
#include "core/data/AuditTrail.h"

#include "core/data/CADODataBase.h"
#include "core/data/Engine.h"
#include "core/data/JournalTables.h"
#include "core/data/Schema.h"

namespace kestrel {

namespace {

// The table, its functions and its guard. Everything is named with its schema and the functions
// run with a search path of the system catalog only (the temporary schema last), so that no
// table or function that a user makes can stand in for one of these while the definer's rights
// are in force.
constexpr const char* kTrailSql = R"SQL(
CREATE TABLE IF NOT EXISTS public.kestrel_audit (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    at timestamptz NOT NULL DEFAULT clock_timestamp(),
    role text NOT NULL,
    client text NOT NULL,
    tx bigint NOT NULL,
    tablename text NOT NULL,
    operation text NOT NULL,
    oldrow jsonb,
    newrow jsonb);
CREATE INDEX IF NOT EXISTS kestrel_audit_at ON public.kestrel_audit USING brin (at);
)SQL";

// The trigger function alone: an older database's takes a table added since (goodsmove) only
// once it is made again.
constexpr const char* kRowFunctionSql = R"SQL(
CREATE OR REPLACE FUNCTION public.kestrel_audit_row() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    o jsonb;
    n jsonb;
BEGIN
    -- Only the tables of the ledger are written here, whoever attached the trigger elsewhere.
    IF TG_TABLE_SCHEMA <> 'public' OR NOT (lower(TG_TABLE_NAME) IN ('warehouse', 'power', 'log',
                                                                   'goodsmove')
            OR lower(TG_TABLE_NAME) ~ '^(input|output)[0-9]{4}(0[1-9]|1[0-2])$') THEN
        RAISE EXCEPTION 'the audit trail does not take changes of %.%', TG_TABLE_SCHEMA,
            TG_TABLE_NAME;
    END IF;
    IF TG_OP <> 'INSERT' AND TG_LEVEL = 'ROW' THEN
        o := to_jsonb(OLD);
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        n := to_jsonb(NEW);
    END IF;
    -- A password's hash is a secret: the trail keeps only whether it changed.
    IF lower(TG_TABLE_NAME) = 'power' THEN
        IF n IS NOT NULL THEN
            n := n || jsonb_build_object('password', CASE
                WHEN o IS NOT NULL AND o->'password' IS NOT DISTINCT FROM n->'password'
                THEN 'hidden' ELSE 'new' END);
        END IF;
        IF o IS NOT NULL THEN
            o := o || jsonb_build_object('password', 'hidden');
        END IF;
    END IF;
    INSERT INTO public.kestrel_audit (role, client, tx, tablename, operation, oldrow, newrow)
    VALUES (session_user,
            concat_ws(' ', nullif(current_setting('application_name', true), ''),
                      host(inet_client_addr())),
            txid_current(), TG_TABLE_NAME, TG_OP, o, n);
    RETURN NULL;
END
$body$;
REVOKE ALL ON FUNCTION public.kestrel_audit_row() FROM PUBLIC;
)SQL";

// Runs after the audit table exists, since it attaches triggers to it. Both guard triggers fire
// before the operation and raise an error, so nothing is altered. TRUNCATE needs its own one for
// the statement, because PostgreSQL has no row triggers for it. The last REVOKE takes rights from
// the role running these statements, which on a first run is the table's owner.
constexpr const char* kGuardSql = R"SQL(
CREATE OR REPLACE FUNCTION public.kestrel_audit_guard() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    RAISE EXCEPTION 'the audit trail only grows: % of its rows is refused', TG_OP
        USING ERRCODE = 'insufficient_privilege';
END
$body$;
REVOKE ALL ON FUNCTION public.kestrel_audit_guard() FROM PUBLIC;
CREATE OR REPLACE TRIGGER kestrel_audit_only_grows BEFORE UPDATE OR DELETE ON public.kestrel_audit
    FOR EACH ROW EXECUTE FUNCTION public.kestrel_audit_guard();
CREATE OR REPLACE TRIGGER kestrel_audit_never_emptied BEFORE TRUNCATE ON public.kestrel_audit
    FOR EACH STATEMENT EXECUTE FUNCTION public.kestrel_audit_guard();

REVOKE ALL ON public.kestrel_audit FROM PUBLIC;
REVOKE UPDATE, DELETE, TRUNCATE ON public.kestrel_audit FROM CURRENT_USER;
)SQL";

// Joins the three parts in the order they depend on each other. They use IF NOT EXISTS or OR
// REPLACE, so running them over an existing trail keeps its rows.
std::string TrailSql() {
    return std::string(kTrailSql) + kRowFunctionSql + kGuardSql;
}

// Keeps two answers apart: the result says whether the query ran, found whether it gave a row. No
// row is a good answer; when the query fails, found keeps the value the caller gave it.
bool Exists(engine::Connection& connection, const std::string& sql, bool& found) {
    int rc = 0;
    auto st = connection.PrepareUncached(sql, &rc);
    if (!st)
        return false;
    rc = st->Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return false;
    found = rc == SQLITE_ROW;
    return true;
}

// Whether the table (its name as the catalog spells it) has the trigger.
bool HasTrigger(engine::Connection& connection, const std::string& table, bool& found) {
    int rc = 0;
    auto st = connection.PrepareUncached(
        "SELECT 1 FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = t.tgrelid "
        "WHERE c.relnamespace = 'public'::regnamespace AND c.relname = ? AND "
        "t.tgname = 'kestrel_audit'",
        &rc);
    if (!st)
        return false;
    // The comparison is exact, so a name in other letter case than the catalog's finds no trigger.
    st->BindText(1, table);
    rc = st->Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return false;
    found = rc == SQLITE_ROW;
    return true;
}

}  // namespace

// Has to agree with the list inside kestrel_audit_row(). A table accepted here but not there would
// get a trigger that raises an error, and every change to its rows would be refused.
bool IsAuditedTable(const std::string& table) {
    return engine::EqualsNoCase(table, "warehouse") || engine::EqualsNoCase(table, "power") ||
           engine::EqualsNoCase(table, "log") || engine::EqualsNoCase(table, kGoodsMoveTable) ||
           IsJournalTableName(table, StockDirection::In) ||
           IsJournalTableName(table, StockDirection::Out);
}

// Gives two triggers with the same function: one for each row changed, and one for the statement
// when the table is emptied, where there is no single row to record. An error in the function
// fails the change itself, so no change goes through without its audit row.
std::string AuditTriggerSql(const std::string& table) {
    const std::string name = "public." + QuoteName(SqlDialect::Server, table);
    return "CREATE OR REPLACE TRIGGER kestrel_audit AFTER INSERT OR UPDATE OR DELETE ON " + name +
           " FOR EACH ROW EXECUTE FUNCTION public.kestrel_audit_row();\n"
           "CREATE OR REPLACE TRIGGER kestrel_audit_emptied AFTER TRUNCATE ON " +
           name + " FOR EACH STATEMENT EXECUTE FUNCTION public.kestrel_audit_row();\n";
}

// Tables that are not audited are passed over, so a caller may hand in its full list of tables.
std::string AuditTrailSql(const std::vector<std::string>& tables) {
    std::string sql = TrailSql();
    for (const std::string& table : tables)
        if (IsAuditedTable(table))
            sql += AuditTriggerSql(table);
    return sql;
}

// False can also mean that the catalog query failed; callers that must tell the difference look at
// TransactionFailed() afterwards. The guard function is not asked for here, while PlanAuditTrail
// does require it.
bool HasAuditTrail(engine::Connection& connection) {
    if (connection.Kind() != engine::EngineKind::Server)
        return false;
    bool found = false;
    return Exists(connection,
                  "SELECT 1 WHERE to_regprocedure('public.kestrel_audit_row()') IS NOT NULL AND "
                  "to_regclass('public.kestrel_audit') IS NOT NULL",
                  found) &&
           found;
}

// Adds to steps without clearing it, and the steps rely on their order: the trail, then the remade
// function, then the triggers that call it. After a false result some steps may already have been
// added, so the list is not a complete plan.
bool PlanAuditTrail(engine::Connection& connection, const std::vector<std::string>& tables,
                    std::vector<AuditTrailStep>& steps) {
    if (connection.Kind() != engine::EngineKind::Server)
        return true;
    bool trail = false;
    if (!Exists(connection,
                "SELECT 1 WHERE to_regprocedure('public.kestrel_audit_row()') IS NOT NULL AND "
                "to_regprocedure('public.kestrel_audit_guard()') IS NOT NULL AND "
                "to_regclass('public.kestrel_audit') IS NOT NULL",
                trail))
        return false;
    // If any of the three pieces is absent, the whole trail is made again. Its function is then
    // the current one, which is why takesMoves starts as true and the questions about an older
    // function are asked only of an existing trail.
    if (!trail)
        steps.push_back({"audit trail", TrailSql()});
    // A trail made before goodsmove refuses its rows (and so every rename of a goods with stock)
    // until its function is made again; only who may act as the function's owner can.
    bool takesMoves = true, mayRemake = false;
    if (trail && (!Exists(connection,
                          "SELECT 1 FROM pg_catalog.pg_proc WHERE oid = "
                          "to_regprocedure('public.kestrel_audit_row()') AND prosrc LIKE "
                          "'%goodsmove%'",
                          takesMoves) ||
                  !Exists(connection,
                          "SELECT 1 FROM pg_catalog.pg_proc WHERE oid = "
                          "to_regprocedure('public.kestrel_audit_row()') AND "
                          "pg_catalog.pg_has_role(proowner, 'USAGE')",
                          mayRemake)))
        return false;
    if (!takesMoves && mayRemake) {
        // The step stands before the trigger steps, so by the time a trigger is attached to the
        // goodsmove table the function accepts it. That is why takesMoves may be set already here.
        steps.push_back({"audit of " + std::string(kGoodsMoveTable), kRowFunctionSql});
        takesMoves = true;
    }
    for (const std::string& table : tables) {
        if (!IsAuditedTable(table))
            continue;
        // Without the trigger the moves go unrecorded (and a rename reads as unexplained) until
        // the server's superuser upgrades; with it, every rename would be refused.
        if (!takesMoves && engine::EqualsNoCase(table, kGoodsMoveTable))
            continue;
        // Without a trail the catalog is not asked and attached stays false, so every audited
        // table gets a trigger step, including those the upgrade is still to make.
        bool attached = false;
        if (trail && !HasTrigger(connection, table, attached))
            return false;
        if (!attached)
            steps.push_back({"audit trigger " + table, AuditTriggerSql(table)});
    }
    return true;
}

// True means that the caller may go on: the triggers are there, or none are needed. False has to
// stop the making of the table.
bool AuditNewTableOver(CADODataBase& database, const std::string& table) {
    const auto connection = database.EngineConnection();
    if (!connection || connection->Kind() != engine::EngineKind::Server || !IsAuditedTable(table))
        return true;
    // No trail is fine, but a failed query is not: after it HasAuditTrail is false as well, and
    // only the state of the transaction shows which it was.
    if (!HasAuditTrail(*connection))
        return !connection->TransactionFailed();
    bool attached = false;
    // The connection's own spelling of the name is preferred because HasTrigger compares exactly;
    // the given name serves when the connection has none.
    const std::string name = connection->TableName(table);
    if (!HasTrigger(*connection, name.empty() ? table : name, attached))
        return false;
    // Nothing is executed when the trigger is there already, so a role without the right to attach
    // one does not fail here.
    return attached || connection->Exec(AuditTriggerSql(table)) == SQLITE_OK;
}

// The role goes into the SQL as it is, so it must come quoted. Table and row function have to move
// together: the function inserts with its owner's rights, and a former owner would no longer have
// any on the table.
std::string AuditOwnerSql(const std::string& quotedRole) {
    return "ALTER TABLE public.kestrel_audit OWNER TO " + quotedRole +
           ";\nALTER FUNCTION public.kestrel_audit_row() OWNER TO " + quotedRole +
           ";\nALTER FUNCTION public.kestrel_audit_guard() OWNER TO " + quotedRole + ";\n";
}

// Call it only when HasAuditTrail is true: has_table_privilege raises an error for a table that
// does not exist, where to_regclass gives null. Such a failed query also ends as false.
bool MayReadAuditTrail(engine::Connection& connection) {
    bool found = false;
    return Exists(connection,
                  "SELECT 1 WHERE has_table_privilege('public.kestrel_audit', 'SELECT')", found) &&
           found;
}

}  // namespace kestrel
