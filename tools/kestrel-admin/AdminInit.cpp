// kestrel-admin init PATH: a new, empty database file.
#include <iostream>

#include "AdminCommand.h"
#include "data/Schema.h"

namespace kestrel::admin {
namespace {

int RunInit(const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        std::cerr << "Usage: kestrel-admin init PATH\n";
        return 2;
    }
    std::string error;
    if (!CreateNewDatabase(args[0], &error)) {
        std::cerr << "kestrel-admin init: " << error << "\n";
        return 1;
    }
    std::cout << "Created the database " << args[0] << " (every table, no journals; user "
              << kAdministrator << " with an empty password).\n";
    return 0;
}

RegisterCommand init("init", {"init PATH", "Creates a new, empty database file at PATH.", RunInit});

}  // namespace
}  // namespace kestrel::admin
