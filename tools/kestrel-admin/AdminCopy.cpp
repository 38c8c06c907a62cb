// kestrel-admin copy --from FILE --to postgresql://...
// Moves a shop's database file onto a database server.
#include <iostream>

#include "AdminCommand.h"
#include "core/app/ServerAddress.h"
#include "core/app/ServerUsers.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/DatabaseCheck.h"
#include "core/data/DatabaseCopy.h"

namespace kestrel::admin {
namespace {

int Copy(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string from = TakeOption(args, "--from");
    const std::string to = TakeOption(args, "--to");
    if (!args.empty() || from.empty() || to.empty()) {
        std::cerr << "usage: kestrel-admin copy --from FILE --to postgresql://USER@HOST:PORT/DB\n";
        return 2;
    }
    if (IsServerText(from)) {
        std::cerr << "kestrel-admin copy: --from names a database file (the copy goes from a "
                     "file to a server)\n";
        return 2;
    }
    if (!IsServerText(to)) {
        std::cerr << "kestrel-admin copy: --to names a server: postgresql://USER@HOST:PORT/DB\n";
        return 2;
    }
    if (!CheckServerText(to, "copy"))
        return 2;
    {
        // The file must be a sound database of ours before anything is written to the server.
        CADODataBase file;
        if (!OpenDatabaseForWriting(from, "copy", file, nullptr, {}, false))
            return 2;
    }
    const DatabaseCopyResult copy =
        CopyDatabaseToServer(MakeConnectionText(from, ""), MakeConnectionText(to, ""));
    if (!copy.ok) {
        std::cerr << "kestrel-admin copy: nothing was copied: " << copy.error << "\n";
        return 1;
    }
    for (const auto& [table, rows] : copy.tables) std::cout << table << ": " << rows << "\n";
    std::cout << "copied " << copy.tables.size() << " tables, " << copy.rows << " rows from "
              << from << " to " << to << "\n";
    // The copied users log in as their own roles; their passwords are hashes the server cannot
    // use, so each is set again (kestrel-admin user password).
    CADODataBase server;
    if (!OpenExistingDatabase(to, "copy", server))
        return 1;
    const RoleSetUpResult roles = SetUpServerRoles(server);
    if (!roles.ok) {
        std::cerr << "kestrel-admin copy: the server's roles were not set up (run kestrel-admin "
                     "upgrade --no-backup on the server): "
                  << roles.error << "\n";
        return 1;
    }
    for (const auto& note : roles.notes) std::cout << "roles: " << note << "\n";
    return 0;
}

const RegisterCommand kCopy(
    "copy",
    Command{"copy --from FILE --to postgresql://USER@HOST:PORT/DB",
            "Copies a database file onto an empty database on a server, in one transaction: "
            "every table, the monthly journals included, with the counters kept.",
            Copy});

}  // namespace
}  // namespace kestrel::admin
