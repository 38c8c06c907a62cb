/*
 * Builds the names of a database's server roles and runs role statements over the connection the
 * program already has. The names depend only on their parts, so they can be worked out again at
 * any time. ServerRoleSession borrows the libpq handle, so its statements belong to whatever
 * transaction is open there. Without a usable server connection conn_ stays null and every call
 * fails or returns empty; a statement that fails leaves its message in error_.
 */
#include "core/data/ServerRoles.h"

#include <libpq-fe.h>
#include <sodium.h>

#include "core/data/CADODataBase.h"
#include "core/data/PgConnection.h"

namespace kestrel::roles {

namespace {

// The whole name when it fits, else its first whole characters, '~' and a digest of it.
std::string Shortened(const std::string& name) {
    // PostgreSQL cuts identifiers that are too long by itself, which could make two long names one
    // role. Shortening them here first keeps them apart.
    if (name.size() <= kMaxRoleBytes)
        return name;
    unsigned char digest[crypto_hash_sha256_BYTES];
    // Taken over the whole name, so names that differ only in the part cut off still get different
    // tails.
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(name.data()), name.size());
    static const char* hex = "0123456789abcdef";
    std::string tail = "~";
    // Four bytes give eight digits (0xA7 becomes "a7"), so the tail with its '~' is nine bytes
    // long.
    for (int i = 0; i < 4; ++i) {
        tail += hex[digest[i] >> 4];
        tail += hex[digest[i] & 15];
    }
    // The byte at keep is the first one dropped, and it exists because the name is longer than the
    // limit. If it is the second byte of a three-byte character, the loop steps back once and the
    // character is dropped whole.
    size_t keep = kMaxRoleBytes - tail.size();
    // Not inside a UTF-8 character: back up over its continuation bytes.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + tail;
}

// libpq ends its messages with a line break and returns null for an error field that is absent;
// null becomes an empty text.
std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

std::string OwnerRole(const std::string& database) {
    return Shortened(database + ":owner");
}
std::string EveryUserRole(const std::string& database) {
    return Shortened(database + ":user");
}
std::string RightRole(const std::string& database, const std::string& rightColumn) {
    return Shortened(database + ":" + rightColumn);
}
std::string AuditRole(const std::string& database) {
    return Shortened(database + ":audit");
}
// The '/' keeps people apart from the ':' roles: a user called "owner" does not get the name of
// the owner role.
std::string PersonRole(const std::string& database, const std::string& user) {
    return Shortened(database + "/" + user);
}

// The cast gives null for a file database or no connection, and the session then stays unusable.
ServerRoleSession::ServerRoleSession(CADODataBase& database) {
    auto* server = dynamic_cast<pg::Connection*>(database.EngineConnection().get());
    if (!server || !server->Usable())
        return;
    // Set before the query because Column refuses to run without it.
    conn_ = server->handle();
    // UNION ALL keeps equal rows: a database and a login both called "shop" still give two, where
    // UNION would give one and fail the check below. session_user stays the login even after SET
    // ROLE.
    auto names = Column("SELECT current_database() UNION ALL SELECT session_user::text");
    if (!names || names->size() != 2) {
        conn_ = nullptr;
        return;
    }
    database_ = (*names)[0];
    sessionRole_ = (*names)[1];
}

// The values are sent apart from the SQL as $1, $2 and so on, which allows one statement per call.
// Rows of a query are discarded.
bool ServerRoleSession::Run(const std::string& sql, const std::vector<std::string>& values) {
    if (!conn_)
        return false;
    std::vector<const char*> v;
    for (const auto& s : values) v.push_back(s.c_str());
    PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(),
                               nullptr, nullptr, 0);
    // libpq returns no result at all when, for example, memory runs out; the message then comes
    // from the connection.
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        error_ =
            Trimmed(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : PQerrorMessage(conn_));
    // Only after the message was copied, as the field belongs to the result. PQclear accepts null.
    PQclear(r);
    return ok;
}

// Takes several statements separated by semicolons. The server stops at the first that fails, and
// without transaction commands in the script it undoes the earlier ones too.
bool ServerRoleSession::RunScript(const std::string& sql) {
    if (!conn_)
        return false;
    // The server answers an empty text with a status of its own, which the check below would count
    // as a failure.
    if (sql.empty())
        return true;
    PGresult* r = PQexec(conn_, sql.c_str());
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        error_ =
            Trimmed(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : PQerrorMessage(conn_));
    PQclear(r);
    return ok;
}

// Gives the first column of each row. No rows is an empty list, a failure is nullopt, and an SQL
// null reads as an empty text.
std::optional<std::vector<std::string>> ServerRoleSession::Column(
    const std::string& sql, const std::vector<std::string>& values) {
    if (!conn_)
        return std::nullopt;
    std::vector<const char*> v;
    for (const auto& s : values) v.push_back(s.c_str());
    PGresult* r = PQexecParams(conn_, sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(),
                               nullptr, nullptr, 0);
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
        error_ =
            Trimmed(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : PQerrorMessage(conn_));
        PQclear(r);
        return std::nullopt;
    }
    std::vector<std::string> column;
    for (int i = 0; i < PQntuples(r); ++i) column.push_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return column;
}

std::optional<bool> ServerRoleSession::Yes(const std::string& sql,
                                           const std::vector<std::string>& values) {
    auto column = Column(sql, values);
    if (!column)
        return std::nullopt;
    // "t" is the server's text for a true boolean.
    return !column->empty() && (*column)[0] == "t";
}

// A failed query also reads as false here.
bool ServerRoleSession::RoleExists(const std::string& role) {
    return Yes("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1)", {role}).value_or(false);
}

// to_regclass gives null for a missing table, so the answer is then false instead of an error.
bool ServerRoleSession::HasOwnerRole() {
    return Yes("SELECT EXISTS (SELECT 1 FROM pg_class c JOIN pg_roles r ON r.oid = c.relowner "
               "WHERE c.oid = to_regclass('public.power') AND r.rolname = $1)",
               {OwnerRole(database_)})
        .value_or(false);
}

// The result includes the double quotes, which names with ':' or '/' need. It is empty when libpq
// refuses the text, for instance for an invalid encoding.
std::string ServerRoleSession::Ident(const std::string& name) const {
    if (!conn_)
        return {};
    char* quoted = PQescapeIdentifier(conn_, name.c_str(), name.size());
    std::string out = quoted ? quoted : "";
    PQfreemem(quoted);
    return out;
}

// For statements that take no bound values, such as those on roles; "it's" becomes 'it''s'.
std::string ServerRoleSession::Literal(const std::string& text) const {
    if (!conn_)
        return {};
    char* quoted = PQescapeLiteral(conn_, text.c_str(), text.size());
    std::string out = quoted ? quoted : "";
    PQfreemem(quoted);
    return out;
}

// Computed on this side, so the password itself need not appear in a statement. The salt is
// random: two calls for the same password give different texts.
std::string ServerRoleSession::Verifier(const std::string& role, const std::string& password) {
    if (!conn_)
        return {};
    char* verifier = PQencryptPasswordConn(conn_, password.c_str(), role.c_str(), "scram-sha-256");
    if (!verifier) {
        error_ = Trimmed(PQerrorMessage(conn_));
        return {};
    }
    std::string out = verifier;
    PQfreemem(verifier);
    return out;
}

// GRANT takes no bound values, so the names are quoted into the text. The privileges go in as they
// are and must be an SQL list such as "SELECT, INSERT".
bool ServerRoleSession::GrantOnTable(const std::string& table, const std::string& privileges,
                                     const std::string& role) {
    return Run("GRANT " + privileges + " ON TABLE " + Ident(table) + " TO " + Ident(role));
}

}  // namespace kestrel::roles
