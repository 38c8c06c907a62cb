/*
 * Maps the program's users and rights onto PostgreSQL roles. Table privileges go to group roles,
 * one for every user and one for each right, and a person's login role obtains them through
 * membership. SetUpServerRoles builds this for a whole database in one transaction: group roles,
 * table ownership and grants, the audit trail, the function that makes new journals, then a login
 * for each listed user. The per-user functions change single logins and rely on the group roles
 * being there. SQL is put together as text and run through a ServerRoleSession, whose Error()
 * supplies the reason for a failure.
 */
#include "core/app/ServerUsers.h"

#include <algorithm>

#include "core/common/RightPrivileges.h"
#include "core/data/AuditTrail.h"
#include "core/data/CADODataBase.h"
#include "core/data/JetTranslator.h"
#include "core/data/JournalTables.h"
#include "core/data/Schema.h"
#include "core/data/ServerRoles.h"
#include "core/data/TransactionGuard.h"

namespace kestrel {

using roles::ServerRoleSession;

namespace {

// The result is always false, so callers can write s.Run(...) || Fail(s, error) as their return
// value. error may be null when the reason is not wanted.
bool Fail(ServerRoleSession& s, std::string* error) {
    if (error)
        *error = s.Error();
    return false;
}

// Kestrel's own tables: those of the schema definition, the journals and the schema's stamp.
// Any other table of the database (the audit trail's, a shop's own) is left as it is.
bool IsKestrelTable(const std::string& table) {
    return FindTableDef(table) != nullptr || IsJournalTableName(table, StockDirection::In) ||
           IsJournalTableName(table, StockDirection::Out) || table == "kestrel_schema";
}

// The grants on a table; kind is the name its grants are found by (a journal's placeholder name
// is no month, so it is found as a journal of its direction).
std::string GrantsOnTable(ServerRoleSession& s, const std::string& table,
                          const std::string& kind = "") {
    const std::string& db = s.Database();
    std::string sql;
    auto grant = [&](const TableGrant& g, const std::string& role) {
        if (GrantCovers(g, kind.empty() ? table : kind))
            sql += "GRANT " + std::string(g.privileges) + " ON TABLE " + s.Ident(table) + " TO " +
                   s.Ident(role) + ";\n";
    };
    for (const TableGrant& g : EveryUserGrants()) grant(g, roles::EveryUserRole(db));
    if (table == "power") {
        // The row id too: the program reads every row set with it.
        std::string columns = "\"__rowid\"";
        for (const std::string& c : PowerColumnsEveryUserReads())
            columns += (columns.empty() ? "" : ", ") + s.Ident(c);
        // This grants columns, not the table, so a column left out of the list cannot be read
        // through it. PostgreSQL's REVOKE ALL on a table takes column grants back too, so a
        // shortened list takes effect when SetUpServerRoles runs again.
        sql += "GRANT SELECT (" + columns + ") ON TABLE power TO " +
               s.Ident(roles::EveryUserRole(db)) + ";\n";
    }
    for (const RightGrants& right : RightPrivileges())
        for (const TableGrant& g : right.grants)
            grant(g, roles::RightRole(db, RightColumns()[right.right]));
    return sql;
}

// The cast gives an empty list its type; PostgreSQL cannot tell what a bare ARRAY[] holds.
std::string TextArray(ServerRoleSession& s, const std::vector<std::string>& statements) {
    std::string array = "ARRAY[";
    for (size_t i = 0; i < statements.size(); ++i)
        array += (i ? ",\n    " : "") + s.Literal(statements[i]);
    return array + "]::text[]";
}

// The statements that make a journal of the direction under a placeholder name, with the grants
// of the rights on it, as text literals of an array.
std::string JournalTemplate(ServerRoleSession& s, StockDirection direction,
                            const std::string& placeholder) {
    std::vector<std::string> statements =
        JournalTableStatements(direction, placeholder, SqlDialect::Server);
    const std::string grants = GrantsOnTable(
        s, placeholder, direction == StockDirection::In ? "input200001" : "output200001");
    // GrantsOnTable closes each statement with ";\n", so find succeeds on every turn. A first
    // statement of 58 characters ends at 58, and the next one starts at 60.
    for (size_t from = 0; from < grants.size();) {
        const size_t end = grants.find(";\n", from);
        statements.push_back(grants.substr(from, end - from));
        from = end + 2;
    }
    return TextArray(s, statements);
}

// The statements that attach the audit trail's triggers to a journal under the placeholder.
std::string AuditTemplate(ServerRoleSession& s, const std::string& placeholder) {
    std::vector<std::string> statements;
    const std::string sql = AuditTriggerSql(placeholder);
    for (size_t from = 0; from < sql.size();) {
        size_t end = sql.find(";\n", from);
        // The last statement may lack its ";\n"; from then lands past the end and the loop stops.
        // A ";\n" inside a statement would cut it in two, so it may stand only between statements.
        if (end == std::string::npos)
            end = sql.size();
        if (end > from)
            statements.push_back(sql.substr(from, end - from));
        from = end + 2;
    }
    return TextArray(s, statements);
}

// SECURITY DEFINER runs the function with the rights of the owner role, so users who may not
// create tables can still start a new month. The fixed search_path makes kestrel_schema resolve to
// public whatever the caller has set. The statements are frozen into the body: changed journal
// columns or grants reach new months only after SetUpServerRoles has run again.
std::string JournalFunctionSql(ServerRoleSession& s) {
    const std::string name = std::string("public.") + roles::kCreateJournalFunction;
    // The patterns accept input202403 and refuse input202413. The name enters the statements by
    // plain text replacement, so the patterns are what limits it to a prefix and six digits; the
    // placeholders use month 00, which no accepted name has. An existing journal returns early and
    // leaves the stamp alone. No embedded statement may contain $body$, which would end the
    // function text. PostgreSQL lets PUBLIC execute new functions, hence the REVOKE ahead of the
    // GRANT.
    return "CREATE OR REPLACE FUNCTION " + name +
           "(journal text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER "
           "SET search_path = public, pg_temp AS $body$\n"
           "DECLARE statements text[]; audit text[]; placeholder text; s text;\n"
           "BEGIN\n"
           "  IF journal ~ '^input[0-9]{4}(0[1-9]|1[0-2])$' THEN\n"
           "    placeholder := 'input000000'; statements := " +
           JournalTemplate(s, StockDirection::In, "input000000") +
           ";\n    audit := " + AuditTemplate(s, "input000000") +
           ";\n"
           "  ELSIF journal ~ '^output[0-9]{4}(0[1-9]|1[0-2])$' THEN\n"
           "    placeholder := 'output000000'; statements := " +
           JournalTemplate(s, StockDirection::Out, "output000000") +
           ";\n    audit := " + AuditTemplate(s, "output000000") +
           ";\n"
           "  ELSE\n"
           "    RAISE EXCEPTION 'not a journal table name: %', journal;\n"
           "  END IF;\n"
           "  IF to_regclass('public.' || quote_ident(journal)) IS NOT NULL THEN RETURN; END IF;\n"
           "  FOREACH s IN ARRAY statements LOOP EXECUTE replace(s, placeholder, journal); END "
           "LOOP;\n"
           // A database with the audit trail audits the new month from its first line.
           "  IF to_regprocedure('public.kestrel_audit_row()') IS NOT NULL THEN\n"
           "    FOREACH s IN ARRAY audit LOOP EXECUTE replace(s, placeholder, journal); END LOOP;\n"
           "  END IF;\n"
           "  IF to_regclass('public.kestrel_schema') IS NOT NULL THEN\n"
           "    UPDATE kestrel_schema SET stamp = stamp + 1;\n"
           "  END IF;\n"
           "END\n$body$;\n"
           "ALTER FUNCTION " +
           name + "(text) OWNER TO " + s.Ident(roles::OwnerRole(s.Database())) +
           ";\n"
           "REVOKE ALL ON FUNCTION " +
           name + "(text) FROM PUBLIC;\n" + "GRANT EXECUTE ON FUNCTION " + name + "(text) TO " +
           s.Ident(roles::EveryUserRole(s.Database())) + ";\n";
}

// PostgreSQL has no CREATE ROLE IF NOT EXISTS, and a failed statement would abort the surrounding
// transaction, so the role is looked for first. An existing role counts as success.
bool CreateGroupRole(ServerRoleSession& s, const std::string& role) {
    return s.RoleExists(role) || s.Run("CREATE ROLE " + s.Ident(role) + " NOLOGIN");
}

// The audit trail goes to a role of its own that nobody logs in as or is a member of: the
// owner, and so the administrator, could otherwise switch its guard off. The owner reads it
// (kestrel-admin audit, check) and attaches its trigger to each new month's journal.
bool HandAuditTrailOver(ServerRoleSession& s, const std::string& owner, bool superuser,
                        std::vector<std::string>& notes) {
    // This comes first because the regclass casts below raise an error when the table is missing.
    // Without an audit trail there is nothing to hand over, and the set-up goes on.
    if (!s.Yes("SELECT to_regclass('public.kestrel_audit') IS NOT NULL AND "
               "to_regprocedure('public.kestrel_audit_row()') IS NOT NULL")
             .value_or(false))
        return true;
    const std::string audit = roles::AuditRole(s.Database());
    if (!CreateGroupRole(s, audit))
        return false;
    const bool handed = s.Yes(
                             "SELECT r.rolname = $1 FROM pg_class c JOIN pg_roles r ON r.oid = "
                             "c.relowner WHERE c.oid = 'public.kestrel_audit'::regclass",
                             {audit})
                            .value_or(false);
    const bool mayHand =
        superuser || s.Yes(
                          "SELECT pg_has_role(c.relowner, 'USAGE') FROM pg_class c WHERE c.oid = "
                          "'public.kestrel_audit'::regclass")
                         .value_or(false);
    // This is no failure: the set-up continues without the step, and the note says how to finish
    // it.
    if (!handed && !mayHand) {
        notes.push_back(
            "the audit trail still belongs to its maker: run upgrade as the server's "
            "superuser to hand it to " +
            audit);
        return true;
    }
    // The script depends on who runs it. The superuser changes the owner if needed and repeats the
    // grants each time. Another login that still has to hand the trail over joins the audit role,
    // changes the owner, grants and leaves again; the grants stand before the REVOKE because they
    // need the new owner's rights. For such a login the script stays empty once the trail is
    // handed over.
    std::string sql;
    // A login that is not the superuser hands it over only while a member of the new owner.
    const bool join = !superuser && !handed;
    if (join)
        sql += "GRANT " + s.Ident(audit) + " TO " + s.Ident(s.SessionRole()) + ";\n";
    if (!handed)
        sql += AuditOwnerSql(s.Ident(audit));
    if (!handed || superuser)
        sql += "GRANT SELECT ON TABLE public.kestrel_audit TO " + s.Ident(owner) +
               ";\nGRANT EXECUTE ON FUNCTION public.kestrel_audit_row() TO " + s.Ident(owner) +
               ";\n";
    if (join)
        sql += "REVOKE " + s.Ident(audit) + " FROM " + s.Ident(s.SessionRole()) + ";\n";
    if (!s.RunScript(sql))
        return false;
    if (!handed)
        notes.push_back("the audit trail belongs to " + audit + ", which nobody logs in as; " +
                        owner + " may read it");
    return true;
}

}  // namespace

// A database that is not on a server is answered without opening a session. On a server, the owner
// role is the sign that roles are in use.
bool UsesServerRoles(CADODataBase& database) {
    if (!database.OnServer())
        return false;
    ServerRoleSession session(database);
    return session.Ok() && session.HasOwnerRole();
}

// Memberships are brought in line with flags, not just added to: a right that is not set is
// revoked, and PostgreSQL merely warns if it was never granted. The group roles must exist
// already. For the administrator flags is not read, and every right is granted.
bool SetUserRoleRights(ServerRoleSession& s, const std::string& user, const RightFlags& flags,
                       std::string* error) {
    const std::string& db = s.Database();
    const std::string person = s.Ident(roles::PersonRole(db, user));
    const bool administrator = user == kAdministrator;
    // ADMIN OPTION lets the administrator pass the group roles on to other users, and CREATEROLE
    // below lets the same login make their roles without being a superuser.
    std::string sql = "GRANT " + s.Ident(roles::EveryUserRole(db)) + " TO " + person +
                      (administrator ? " WITH ADMIN OPTION" : "") + ";\n";
    for (const RightGrants& right : RightPrivileges()) {
        const std::string role = s.Ident(roles::RightRole(db, RightColumns()[right.right]));
        if (administrator)
            sql += "GRANT " + role + " TO " + person + " WITH ADMIN OPTION;\n";
        else if (flags[right.right])
            sql += "GRANT " + role + " TO " + person + ";\n";
        else
            sql += "REVOKE " + role + " FROM " + person + ";\n";
    }
    if (administrator)
        sql += "GRANT " + s.Ident(roles::OwnerRole(db)) + " TO " + person + ";\nALTER ROLE " +
               person + " CREATEROLE;\n";
    return s.RunScript(sql) || Fail(s, error);
}

// LOGIN on an existing role leaves its password as it was, while a new role has none until
// SetUserRolePassword gives it one. SetUserRoleRights then takes away rights that a role taken
// over still holds beyond flags.
bool CreateUserRole(ServerRoleSession& s, const std::string& user, const RightFlags& flags,
                    std::string* error) {
    const std::string role = roles::PersonRole(s.Database(), user);
    // A role left by a user row removed outside the program is taken over.
    const std::string sql = s.RoleExists(role) ? "ALTER ROLE " + s.Ident(role) + " LOGIN"
                                               : "CREATE ROLE " + s.Ident(role) + " LOGIN";
    if (!s.Run(sql))
        return Fail(s, error);
    return SetUserRoleRights(s, user, flags, error);
}

bool SetUserRolePassword(ServerRoleSession& s, const std::string& user, const std::string& password,
                         std::string* error) {
    const std::string role = roles::PersonRole(s.Database(), user);
    const std::string verifier = s.Verifier(role, password);
    if (verifier.empty())
        return Fail(s, error);
    // The verifier, never the password, is what the statement (and so any server log) holds.
    return s.Run("ALTER ROLE " + s.Ident(role) + " PASSWORD " + s.Literal(verifier)) ||
           Fail(s, error);
}

// The memberships survive as well, because PostgreSQL ties them to the role itself and not to its
// name, so no grant has to be repeated.
bool RenameUserRole(ServerRoleSession& s, const std::string& from, const std::string& to,
                    std::string* error) {
    // A SCRAM verifier does not depend on the role's name: the password stays valid.
    return s.Run("ALTER ROLE " + s.Ident(roles::PersonRole(s.Database(), from)) + " RENAME TO " +
                 s.Ident(roles::PersonRole(s.Database(), to))) ||
           Fail(s, error);
}

// A role that is already gone counts as success. The person roles get their rights here through
// memberships alone, and PostgreSQL removes those together with the role.
bool DropUserRole(ServerRoleSession& s, const std::string& user, std::string* error) {
    return s.Run("DROP ROLE IF EXISTS " + s.Ident(roles::PersonRole(s.Database(), user))) ||
           Fail(s, error);
}

// The set-up can be repeated: existing roles are kept, table grants are wiped and written anew,
// and the function is replaced. Group roles come first because the grants name them, and users
// last because their logins join those roles.
RoleSetUpResult SetUpServerRoles(CADODataBase& database) {
    RoleSetUpResult result;
    if (!database.OnServer()) {
        result.error = "the database is not on a server";
        return result;
    }
    // PostgreSQL treats role and grant statements as part of the transaction, so a failure halfway
    // need not leave tables with a new owner but without their grants.
    TransactionGuard tx(database);
    if (!tx.Active()) {
        result.error = tx.FailureText();
        return result;
    }
    ServerRoleSession s(database);
    auto fail = [&](const std::string& what) {
        result.error = what + ": " + s.Error();
        return result;
    };
    if (!s.Ok())
        return fail("the server cannot be asked");
    const std::string& db = s.Database();
    const std::string owner = roles::OwnerRole(db);
    const bool superuser =
        s.Yes("SELECT rolsuper FROM pg_roles WHERE rolname = session_user").value_or(false);
    if (!CreateGroupRole(s, owner))
        return fail("the owner role " + owner + " cannot be made");
    // A login that is not the superuser hands its tables over only as a member of the owner.
    const bool administrator = s.SessionRole() == roles::PersonRole(db, kAdministrator);
    // The administrator is left out because SetUserRoleRights already makes that login a member of
    // the owner role.
    if (!superuser && !administrator) {
        if (!s.Run("GRANT " + s.Ident(owner) + " TO " + s.Ident(s.SessionRole())))
            return fail("the login " + s.SessionRole() + " cannot join the owner role");
        result.notes.push_back("the login " + s.SessionRole() +
                               " stays in the owner role, so tills that still log in with its "
                               "password (DatabasePassword) keep working; once every till logs in "
                               "as its user, run: REVOKE \"" +
                               owner + "\" FROM \"" + s.SessionRole() + "\"");
    }
    if (!CreateGroupRole(s, roles::EveryUserRole(db)))
        return fail("a role cannot be made");
    for (const RightGrants& right : RightPrivileges())
        if (!CreateGroupRole(s, roles::RightRole(db, RightColumns()[right.right])))
            return fail("a role cannot be made");

    auto tables = s.Column(
        "SELECT c.relname FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace AND "
        "c.relkind IN ('r', 'p') ORDER BY c.relname");
    if (!tables)
        return fail("the tables cannot be listed");
    std::string sql;
    std::string everyRole = "PUBLIC, " + s.Ident(roles::EveryUserRole(db));
    for (const RightGrants& right : RightPrivileges())
        everyRole += ", " + s.Ident(roles::RightRole(db, RightColumns()[right.right]));
    size_t taken = 0;
    for (const std::string& table : *tables) {
        if (!IsKestrelTable(table))
            continue;
        ++taken;
        // The order counts: revoking after GrantsOnTable would remove the new grants, and not
        // revoking at all would keep privileges that RightPrivileges() no longer lists. Both
        // statements come from this loop for each table, so tables that are not Kestrel's keep
        // their owner and grants.
        sql += "ALTER TABLE " + s.Ident(table) + " OWNER TO " + s.Ident(owner) + ";\n";
        sql += "REVOKE ALL ON TABLE " + s.Ident(table) + " FROM " + everyRole + ";\n";
        sql += GrantsOnTable(s, table);
    }
    // to_regtype gives null for a domain the database lacks, and the block then does nothing. The
    // owner is quoted twice, as an identifier and then as a literal, because it is joined as text
    // to a statement in which it must appear as a quoted name.
    for (const char* domain : {"datetime", "yesno"})
        sql += "DO $d$ BEGIN IF to_regtype('public." + std::string(domain) +
               "') IS NOT NULL THEN EXECUTE 'ALTER DOMAIN public." + domain + " OWNER TO ' || " +
               s.Literal(s.Ident(owner)) + "; END IF; END $d$;\n";
    if (!s.RunScript(sql))
        return fail("the tables cannot be handed to the owner role");
    if (!HandAuditTrailOver(s, owner, superuser, result.notes))
        return fail("the audit trail cannot be handed to its role");
    if (!s.RunScript(JournalFunctionSql(s)))
        return fail("the journal function cannot be made");
    // Nobody makes tables of their own in the schema (where the schema's owner can say so).
    // The owner makes the journals in it.
    if (s.Yes("SELECT pg_has_role(nspowner, 'USAGE') FROM pg_namespace WHERE nspname = 'public'")
            .value_or(false) &&
        !s.RunScript("REVOKE CREATE ON SCHEMA public FROM PUBLIC;\nGRANT USAGE, CREATE ON SCHEMA "
                     "public TO " +
                     s.Ident(owner) + ";\n"))
        return fail("the schema cannot be closed to new tables");
    result.notes.push_back(std::to_string(taken) + " tables belong to " + owner);

    UserAdmin admin(database);
    std::vector<std::string> users;
    if (!admin.ListUsers(users))
        return fail("the users cannot be read");
    // Collects the users to name in the closing note: those whose role is new and, for a
    // superuser, those whose old role has no password. If that question gets no answer, the role
    // is taken to have one. Other logins cannot ask, so they leave old roles out.
    std::vector<std::string> withoutPassword;
    for (const std::string& user : users) {
        RightFlags flags{};
        admin.LoadRights(user, flags);
        const std::string role = roles::PersonRole(db, user);
        // This must be asked before CreateUserRole, after which the role exists either way.
        const bool existed = s.RoleExists(role);
        std::string why;
        if (!CreateUserRole(s, user, flags, &why)) {
            result.error = "the role of " + user + " cannot be made: " + why;
            return result;
        }
        // Only the superuser may look at whether a role has a password.
        if (!existed ||
            (superuser &&
             !s.Yes("SELECT rolpassword IS NOT NULL FROM pg_authid WHERE rolname = $1", {role})
                  .value_or(true)))
            withoutPassword.push_back(user);
    }
    // The closing notes and ok are set only after the commit, so they describe work that has taken
    // effect.
    if (!tx.Commit()) {
        result.error = tx.FailureText();
        return result;
    }
    result.notes.push_back(std::to_string(users.size()) + " users log in as their own roles (" +
                           roles::PersonRole(db, kAdministrator) + ", ...)");
    if (!withoutPassword.empty()) {
        std::string names;
        for (const std::string& u : withoutPassword) names += (names.empty() ? "" : ", ") + u;
        result.notes.push_back(
            "without a server password yet (set one with kestrel-admin user "
            "password NAME): " +
            names);
    }
    result.ok = true;
    return result;
}

// The rows come from the same lists that GrantsOnTable reads, so they follow a change there by
// themselves. The words on power and the journal function and the administrator's row are fixed
// text: a change to the power branch of GrantsOnTable or to the administrator's part of
// SetUserRoleRights must be repeated here by hand.
std::string RightPrivilegesMarkdown() {
    auto cell = [](const std::vector<TableGrant>& grants) {
        if (grants.empty())
            return std::string("nothing more");
        std::string text;
        for (const TableGrant& g : grants)
            text += (text.empty() ? "" : "; ") + std::string("`") + g.tables + "` " + g.privileges;
        return text;
    };
    std::string out =
        "| right | role | tables and privileges | what for |\n|---|---|---|---|\n"
        "| every user | `D:user` | " +
        cell(EveryUserGrants()) +
        "; `power` SELECT of `user` and the right columns, never `password`; EXECUTE on `" +
        roles::kCreateJournalFunction + "` | the main window, the forms' lists, the login |\n";
    for (const RightGrants& row : RightPrivileges())
        out += std::string("| ") + RightLabels()[row.right] + " | `D:" + RightColumns()[row.right] +
               "` | " + cell(row.grants) + " | " + row.why + " |\n";
    out +=
        "| 管理员 (the administrator) | member of `D:owner`, CREATEROLE | every table | "
        "everything, and the users' roles |\n";
    return out;
}

}  // namespace kestrel
