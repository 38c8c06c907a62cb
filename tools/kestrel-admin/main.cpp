// kestrel-admin: the command-line tool over the Kestrel core.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "AdminCommand.h"
#include "core/app/ServerAddress.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/DatabaseCheck.h"
#include "core/data/EngineErrors.h"

namespace kestrel::admin {

std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}

std::string TakeOption(std::vector<std::string>& args, const std::string& name) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) {
            std::string value = args[i + 1];
            args.erase(args.begin() + i, args.begin() + i + 2);
            return value;
        }
    }
    return {};
}

bool CheckServerText(const std::string& db, const char* command) {
    ServerAddress address;
    const ServerAddressError error = ParseServerText(db, &address);
    if (error == ServerAddressError::None)
        return true;
    // The text is not repeated: it may hold a password.
    std::cerr << "kestrel-admin " << command << ": --db: " << ServerAddressReason(error) << "\n";
    return false;
}

bool RefuseServer(const std::string& db, const char* command, const std::string& instead) {
    if (!IsServerText(db))
        return false;
    std::cerr << "kestrel-admin " << command << ": works on a database file only, not on a "
              << "server (" << db << ")";
    if (!instead.empty())
        std::cerr << "; " << instead;
    std::cerr << "\n";
    return true;
}

bool OpenExistingDatabase(const std::string& path, const char* command, CADODataBase& db,
                          CADOXCatalog* catalog) {
    std::error_code ec;
    if (path.empty()) {
        std::cerr << "kestrel-admin " << command << ": --db PATH is required\n";
        return false;
    }
    const bool server = IsServerText(path);
    if (server && !CheckServerText(path, command))
        return false;
    if (!server && !std::filesystem::is_regular_file(path, ec)) {
        std::cerr << "kestrel-admin " << command << ": no database file \"" << path << "\"\n";
        return false;
    }
    // A server's password comes from libpq's password file (~/.pgpass or PGPASSFILE), never
    // from the command line, where other users could read it.
    const std::string connection = MakeConnectionText(path, "");
    const auto cannotOpen = [&](const std::string& reason) {
        std::cerr << "kestrel-admin " << command << ": cannot open the database \"" << path
                  << "\": " << reason << "\n";
        return false;
    };
    const bool connected = db.Connect(connection);
    const std::string unusable = UnusableDatabaseLogText(db, connected);
    if (!unusable.empty())
        return cannotOpen(unusable);
    if (catalog && !catalog->OpenCatalog(connection))
        return cannotOpen(EngineReasonLogText(catalog->LastErrorCode(),
                                              catalog->LastErrorDescription(), ReasonOriginOf(db)));
    return true;
}

bool OpenDatabaseForWriting(const std::string& path, const char* command, CADODataBase& db,
                            CADOXCatalog* catalog, const std::vector<std::string>& writes,
                            bool writing) {
    if (!OpenExistingDatabase(path, command, db, catalog))
        return false;
    // The engine's quick check reads a database file's pages; a server keeps its own files.
    if (IsServerText(path))
        return true;
    const DatabaseFileCheck check = CheckBeforeWriting(db, writes);
    const std::string unwritable = check.Sound() && writing ? WhyNotWritable(db) : std::string();
    if (check.Sound() && unwritable.empty())
        return true;
    std::cerr << "kestrel-admin " << command << ": ";
    if (!unwritable.empty()) {
        std::cerr << "the database \"" << path << "\" cannot be written: " << unwritable
                  << "; nothing was written\n";
    } else if (!check.ran) {
        std::cerr << "cannot check the database \"" << path
                  << "\" before writing to it: " << check.reason << "; nothing was written\n";
    } else {
        std::cerr << "the database \"" << path
                  << "\" is damaged; nothing was written to it. The engine's quick check found:\n";
        for (const std::string& p : check.problems) std::cerr << "  " << p << "\n";
        std::cerr << "Restore the file from a backup (kestrel-admin check --db PATH --full "
                     "lists the damage).\n";
    }
    db.Disconnect();
    if (catalog)
        catalog->CloseCatalog();
    return false;
}

}  // namespace kestrel::admin

static void PrintHelp(std::ostream& out) {
    out << "Usage: kestrel-admin COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const auto& [name, command] : kestrel::admin::Commands()) {
        out << "  " << command.usage << "\n      " << command.summary << "\n";
    }
    out << "  --help\n      Shows this text.\n";
    out << "  --version\n      Shows the version.\n";
    out << "\n--db PATH names a database file, or a server by its connection text\n"
           "postgresql://USER@HOST:PORT/DBNAME (a Unix socket folder as ?host=/FOLDER). A\n"
           "server's password comes from libpq's password file (~/.pgpass or PGPASSFILE),\n"
           "never from the command line.\n";
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintHelp(std::cerr);
        return 2;
    }
    if (args[0] == "--version") {
        std::cout << "kestrel-admin " KESTREL_VERSION "\n";
        return 0;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(std::cout);
        return 0;
    }
    auto& commands = kestrel::admin::Commands();
    auto it = commands.find(args[0]);
    if (it == commands.end()) {
        std::cerr << "kestrel-admin: unknown command \"" << args[0]
                  << "\" (kestrel-admin --help lists the commands)\n";
        return 2;
    }
    args.erase(args.begin());
    return it->second.run(args);
}
