#pragma once
// What each right lets its holder do on a database server: the least table privileges the
// commands of the right need. The one table of it; the server's roles are granted from it
// (app/ServerUsers.h) and the table in docs/server-engine.md is written from it (a test fails
// when that page is stale). The rights dialog and the menus still decide what a user sees;
// these privileges are what the server itself allows, whatever program the user runs.
#include <string>
#include <vector>

#include "core/common/Rights.h"

namespace kestrel {

// Privileges on a set of tables: a table's name, or "input*" / "output*" for every monthly
// stock-in / stock-out journal (those made later too). privileges is a GRANT list
// ("SELECT, INSERT").
struct TableGrant {
    const char* tables;
    const char* privileges;
};

struct RightGrants {
    Right right;
    std::vector<TableGrant> grants;  // empty: the right needs nothing beyond every user's
    const char* why;                 // what the commands of the right do with them
};

// What every user may do, whatever their rights: read the shop's master data and settings,
// the stock lines, and the user list with its rights (never the password column of power).
const std::vector<TableGrant>& EveryUserGrants();
// The columns of power every user may read: the name and the right columns, not the password.
std::vector<std::string> PowerColumnsEveryUserReads();

// One row for each of the 50 right columns, in the order of the rights dialog (the 51st flag,
// the goods in/out detail report, shares gather's column and so its row).
const std::vector<RightGrants>& RightPrivileges();

// Whether a grant's tables take in the named table (journals matched by their name rule).
bool GrantCovers(const TableGrant& grant, const std::string& table);

}  // namespace kestrel
