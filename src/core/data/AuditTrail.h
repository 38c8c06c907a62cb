#pragma once
// The audit trail of a database on a server. Every row that is added to, changed in or deleted
// from a monthly journal, the stock table `warehouse`, the users table `power`, the operation
// log `log` or the stock moved by renamed goods `goodsmove` (and every emptying of one of them) is
// written by a trigger into table `kestrel_audit`: the login role (the session's, not the
// trigger's), the moment, the transaction, the client (its application name and address), the
// table, the operation and the row before and after as jsonb. A user's password hash never goes
// there: only whether it changed.
//
// The trigger function runs with its owner's rights (SECURITY DEFINER, with a fixed search path)
// and is the only writer: the table grants nothing to PUBLIC, its owner keeps only the right to
// read and add, and a guard trigger refuses every change and deletion of its rows. The table and
// the functions belong to the role that owns the other tables, the one that makes the database
// (init, copy) or upgrades it.
//
// A database file keeps no audit trail: whoever can write the file can rewrite any record of it.
//
// Internal to the data layer and the tools over it.
#include <string>
#include <vector>

namespace kestrel {

namespace engine {
class Connection;
}
class CADODataBase;

inline constexpr const char* kAuditTable = "kestrel_audit";

// Whether changes to the table (a name of the current schema) are written to the audit trail:
// the monthly journals, warehouse, power, log and goodsmove.
bool IsAuditedTable(const std::string& table);

// The statements that make the audit table, its functions and its guard, and attach the trigger
// to each of the tables (those that are audited). Each statement may be run again.
std::string AuditTrailSql(const std::vector<std::string>& tables);
// The statements that attach the trigger to one table.
std::string AuditTriggerSql(const std::string& table);

// What the audit trail of a database on a server lacks for these tables (the existing ones
// and those an upgrade is about to make), as labelled statements for the upgrade: "audit trail"
// for the table and its functions, "audit trigger NAME" for each table without its trigger.
// Nothing for a database file. False when the server's catalog cannot be read.
struct AuditTrailStep {
    std::string label;
    std::string sql;
};
bool PlanAuditTrail(engine::Connection& connection, const std::vector<std::string>& tables,
                    std::vector<AuditTrailStep>& steps);

// Whether the database is on a server and has the audit trail (false for a file).
bool HasAuditTrail(engine::Connection& connection);

// Attaches the trigger to a table just made over the data connection, inside its transaction,
// when the database has the audit trail and the table lacks it (a journal of a new month):
// false when that fails, so that no journal is ever made without it. Nothing to do on a file,
// without the trail, or when whatever made the table attached the trigger already: a journal
// made by a function of the tables' owner (for roles that may not make tables) should run
// AuditTriggerSql(journal) itself when to_regprocedure('public.kestrel_audit_row()') is not
// null, since the role posting may not be allowed to attach it.
bool AuditNewTableOver(CADODataBase& database, const std::string& table);

// The statements that hand the trail's table and functions to another role (the role that owns
// the tables of a database set up with roles; quotedRole as an SQL identifier). The rights
// move with them: the new owner too only reads and adds, and the guard stays.
std::string AuditOwnerSql(const std::string& quotedRole);

// Whether the session's role may read the trail (kestrel-admin audit, check).
bool MayReadAuditTrail(engine::Connection& connection);

}  // namespace kestrel
