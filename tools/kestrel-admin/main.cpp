// kestrel-admin: the command-line tool over the Kestrel core.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <stdlib.h>

#include "AdminCommand.h"
#include "AdminCommandLine.h"
#include "core/app/ServerAddress.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/DatabaseCheck.h"
#include "core/data/EngineErrors.h"

namespace kestrel::admin {

// Holds the table of commands, the helpers that commands share for reading options and opening a
// database, and the entry point. main looks the first word up in the table, passes the remaining
// words to that command and returns its result as the exit status. The helpers print their own
// message and return a bool, leaving the exit code to the command. The table is a local static,
// built on first call, because registering objects in other source files may fill it before main
// starts, in no fixed order between files.
std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> commands;
    return commands;
}

// Removes the first NAME VALUE pair from args and returns the value. The next word is taken
// whatever it is: "--db --keep 3" gives "--keep" for --db and leaves "3". An empty result means
// absent, without a value, or given as empty text.
std::string TakeOption(std::vector<std::string>& args, const std::string& name) {
    // Written as i + 1 < size() because size() - 1 would wrap round on an empty list; it also
    // leaves an option without a value in args for the caller to find.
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

// True means refused and already reported, so the caller must stop; this is the reverse of
// CheckServerText, where true means go on.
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

namespace {

// Qt's drawing (print, chart) warns on standard error when XDG_RUNTIME_DIR is not set, as under
// cron or ssh: such a run gets a private one of its own, removed at exit.
std::string g_runtimeDir;

void RemoveRuntimeDir() {
    std::error_code ec;
    if (!g_runtimeDir.empty())
        std::filesystem::remove_all(g_runtimeDir, ec);
}

void GiveQtARuntimeDir() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set && *set)
        return;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrel-admin-run-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;  // mkdtemp makes it readable by its owner only, as Qt wants
    g_runtimeDir = pattern;
    ::setenv("XDG_RUNTIME_DIR", g_runtimeDir.c_str(), 1);
    std::atexit(RemoveRuntimeDir);
}

}  // namespace

int main(int argc, char** argv) {
    GiveQtARuntimeDir();
    return kestrel::admin::RunCommandLine(argc, argv);
}
