#pragma once
// The users of a database on a server as the server's own roles (data/ServerRoles.h names
// them): each user of table power logs in to the server as a role of their own, with a SCRAM
// password, and holds the privileges of their rights (common/RightPrivileges.h) through
// membership in the roles of those rights. The user management (UserAdmin) calls these in its
// transactions; only a session of the administrator (or of the server's superuser) can.
#include <string>
#include <vector>

#include "core/app/UserAdmin.h"

namespace kestrel {

namespace roles {
class ServerRoleSession;
}

struct RoleSetUpResult {
    bool ok = false;
    std::string error;
    std::vector<std::string> notes;  // what was done, and what the shop still has to do
};

// Sets up the roles of a database on a server, or brings them up to date, in one transaction:
// the owner role takes every table, domain and function of the database over; nobody else keeps
// a privilege on them; the every-user and right roles get their privileges; the journal
// function is made; every user of power gets a login role (without a password until one is
// set) in the roles of their rights; the administrator's role is in the owner role and may
// manage roles. Run by the server's superuser, or by the login that owned the tables until now
// (it stays in the owner role, so old tills with its password keep working: see the notes).
RoleSetUpResult SetUpServerRoles(CADODataBase& database);

// Whether the open database is on a server and set up with its roles.
bool UsesServerRoles(CADODataBase& database);

// The work on one user's role, inside the caller's transaction. error gets the server's reason.
bool CreateUserRole(roles::ServerRoleSession& session, const std::string& user,
                    const RightFlags& flags, std::string* error);
bool SetUserRoleRights(roles::ServerRoleSession& session, const std::string& user,
                       const RightFlags& flags, std::string* error);
bool SetUserRolePassword(roles::ServerRoleSession& session, const std::string& user,
                         const std::string& password, std::string* error);
bool RenameUserRole(roles::ServerRoleSession& session, const std::string& from,
                    const std::string& to, std::string* error);
bool DropUserRole(roles::ServerRoleSession& session, const std::string& user, std::string* error);

// The table of every right's privileges on a server, in markdown (docs/server-engine.md).
std::string RightPrivilegesMarkdown();

}  // namespace kestrel
