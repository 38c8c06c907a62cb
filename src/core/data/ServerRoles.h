#pragma once
// The server's roles of a Kestrel database, by name, and the few statements that manage them.
// Shared by the user management (app/ServerUsers.h), the set-up of a database's roles and the
// audit trail, so that every part names the roles the same way.
//
// Roles are the server's, not one database's: their names carry the database's name, so that
// two shops (or two test databases) on one server never share a role. For database D:
//   "D:owner"   NOLOGIN, owns every table, sequence, domain and function of the database;
//   "D:user"    NOLOGIN, what every user may do (EveryUserGrants in common/RightPrivileges.h);
//   "D:RIGHT"   NOLOGIN, one per right column of power ("D:input"), that right's privileges;
//   "D/NAME"    LOGIN (SCRAM-SHA-256), the person NAME of table power: a member of "D:user"
//               and of the roles of their rights; the administrator's also of "D:owner";
//   "D:audit"   NOLOGIN and without members, owns the audit trail (AuditTrail.h), so that no
//               login role can change or switch it off; "D:owner" may read it.
// ':' and '/' keep the kinds apart whatever a user is called. A name longer than the server's
// 63 bytes keeps its first bytes (whole characters) and ends in '~' and eight hexadecimal digits
// of the SHA-256 of the whole name, so it stays one name per user and database.
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

namespace kestrel {

class CADODataBase;

namespace roles {

inline constexpr size_t kMaxRoleBytes = 63;

std::string OwnerRole(const std::string& database);
std::string EveryUserRole(const std::string& database);
std::string RightRole(const std::string& database, const std::string& rightColumn);
std::string PersonRole(const std::string& database, const std::string& user);
std::string AuditRole(const std::string& database);

// The function through which every journal table is made, as the owner (a user holds no right
// to make tables): it makes only a table named as a journal, of the journal's shape.
inline constexpr const char* kCreateJournalFunction = "kestrel_create_journal";

// Statements on the server connection of an open database, for the administrator's work on
// roles and grants. Every identifier and literal is quoted by libpq; passwords reach the server
// only as SCRAM verifiers made here (PQencryptPasswordConn), never as text in a statement.
class ServerRoleSession {
public:
    explicit ServerRoleSession(CADODataBase& database);
    // Whether the database is open on a server.
    bool Ok() const { return conn_ != nullptr; }
    // The name of the database the connection is in (current_database()).
    const std::string& Database() const { return database_; }
    // The role the session is logged in as (session_user).
    const std::string& SessionRole() const { return sessionRole_; }

    // Runs one statement (values passed apart as $1, $2...); false with the reason in Error.
    bool Run(const std::string& sql, const std::vector<std::string>& values = {});
    // Runs statements without values, several in one exchange; false with the reason.
    bool RunScript(const std::string& sql);
    // The first column of every row of a query; nullopt with the reason in Error.
    std::optional<std::vector<std::string>> Column(const std::string& sql,
                                                   const std::vector<std::string>& values = {});
    // True when the query's first row's first column is "t".
    std::optional<bool> Yes(const std::string& sql, const std::vector<std::string>& values = {});

    bool RoleExists(const std::string& role);
    // Whether the database's tables are set up with its roles: "D:owner" exists and owns power.
    bool HasOwnerRole();

    std::string Ident(const std::string& name) const;
    std::string Literal(const std::string& text) const;
    // The SCRAM-SHA-256 verifier of a password for the role; empty (with the reason) on failure.
    std::string Verifier(const std::string& role, const std::string& password);

    // GRANT privileges ("SELECT, INSERT") ON TABLE table TO role (names quoted here).
    bool GrantOnTable(const std::string& table, const std::string& privileges,
                      const std::string& role);

    const std::string& Error() const { return error_; }

private:
    ::pg_conn* conn_ = nullptr;
    std::string database_;
    std::string sessionRole_;
    std::string error_;
};

}  // namespace roles
}  // namespace kestrel
