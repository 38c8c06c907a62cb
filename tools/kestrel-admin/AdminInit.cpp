// kestrel-admin init PATH | init --db PATH-OR-SERVER: a new, empty database.
#include <iostream>

#include "AdminCommand.h"
#include "core/app/ServerAddress.h"
#include "core/app/ServerUsers.h"
#include "core/data/CADODataBase.h"
#include "core/data/Schema.h"

namespace kestrel::admin {
namespace {

int RunInit(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    std::string db = TakeOption(args, "--db");
    if (db.empty() && args.size() == 1 && !args[0].empty() && args[0][0] != '-') {
        db = args[0];
        args.clear();
    }
    if (!args.empty() || db.empty()) {
        std::cerr << "Usage: kestrel-admin init PATH\n"
                     "       kestrel-admin init --db postgresql://USER@HOST:PORT/DB\n";
        return 2;
    }
    const bool server = IsServerText(db);
    if (server && !CheckServerText(db, "init"))
        return 2;
    std::string error;
    // A server's password comes from libpq's password file, as for every command.
    if (!CreateNewDatabase(server ? MakeConnectionText(db, "") : db, &error)) {
        std::cerr << "kestrel-admin init: " << error << "\n";
        return 1;
    }
    std::cout << (server ? "Created the tables in the server database " : "Created the database ")
              << db << " (every table, no journals; user " << kAdministrator
              << " with an empty password).\n";
    if (!server)
        return 0;
    // On a server the tables belong to the owner role and every user logs in as their own.
    CADODataBase database;
    if (!OpenExistingDatabase(db, "init", database))
        return 1;
    const RoleSetUpResult roles = SetUpServerRoles(database);
    if (!roles.ok) {
        std::cerr << "kestrel-admin init: the server's roles were not set up: " << roles.error
                  << "\n";
        return 1;
    }
    for (const auto& note : roles.notes) std::cout << "roles: " << note << "\n";
    return 0;
}

RegisterCommand init("init",
                     {"init PATH | init --db PATH-OR-SERVER",
                      "Creates a new, empty database file at PATH, or the tables in an empty "
                      "database on a server (a database that has tables is refused).",
                      RunInit});

}  // namespace
}  // namespace kestrel::admin
