// kestrel-admin backup --db PATH [--to FILE] [--keep N]
// kestrel-admin restore FILE --db PATH [--force]
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <iostream>

#include "AdminCommand.h"
#include "core/data/Backup.h"
#include "core/data/OutputFile.h"

namespace kestrel::admin {
namespace {

// Removes only the first occurrence and reports whether there was one. It returns straight after
// erase, which invalidates the iterator. A flag given twice leaves its second copy in args, where
// Restore's count of the remaining arguments refuses it.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it == flag) {
            args.erase(it);
            return true;
        }
    }
    return false;
}

constexpr const char* kServerBackup =
    "a server's database is backed up with the server's own tool: pg_dump -Fc -f FILE DBNAME";
constexpr const char* kServerRestore =
    "a server's database is restored with the server's own tool: pg_restore -d DBNAME FILE";

int Backup(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    const std::string to = TakeOption(args, "--to");
    const std::string keepText = TakeOption(args, "--keep");
    // This default stands when --keep is absent. The number matters only to the rotating backup,
    // which is made when there is no --to.
    int keep = kDefaultBackupsKept;
    if (!keepText.empty()) {
        // The whole text is the number: "3x" is not 3.
        const auto [end, ec] =
            std::from_chars(keepText.data(), keepText.data() + keepText.size(), keep);
        // Three ways to fail: no number or one too large for int (ec is set), text after the
        // number (end stops short), or a value below 1. from_chars skips no spaces and takes no
        // plus sign, so "+3" is refused too.
        if (ec != std::errc() || end != keepText.data() + keepText.size() || keep < 1) {
            std::cerr << "kestrel-admin backup: --keep takes a number of at least 1\n";
            return 2;
        }
    }
    if (!args.empty() || dbPath.empty()) {
        std::cerr << "usage: kestrel-admin backup --db PATH [--to FILE] [--keep N]\n";
        return 2;
    }
    if (RefuseServer(dbPath, "backup", kServerBackup))
        return 2;
    // The overload with an error_code does not throw, so a missing or unreachable path simply
    // counts as not being a regular file and gets the message below.
    if (std::error_code ec; !std::filesystem::is_regular_file(dbPath, ec)) {
        std::cerr << "kestrel-admin backup: no database file \"" << dbPath << "\"\n";
        return 2;
    }
    // Both failures inside this branch, opening the output and making or committing the copy, fall
    // through to the one error message at its end.
    if (to == "-") {
        // The checked copy is made in a temporary file, then written to standard output.
        OutputFile output(to);
        std::string error;
        if (output.Open(&error)) {
            ::unlink(output.WritePath().c_str());  // the copy makes the file itself
            // Replaces the text in error with the copy's own, so that after a good copy only
            // Commit can put a reason there. Commit runs only if the copy succeeded, so a failed
            // copy is not committed to standard output.
            const BackupOutcome copy = BackupDatabaseTo(dbPath, output.WritePath());
            error = copy.error;
            if (copy.ok && output.Commit(&error)) {
                // Standard output carries the database itself here, so even the success message
                // has to go to standard error.
                std::cerr << "backup: written to standard output (integrity check ok)\n";
                return 0;
            }
        }
        std::cerr << "kestrel-admin backup: " << error << "\n";
        return 1;
    }
    // Without --to the copy is a rotating one, limited by keep. With --to it goes to exactly that
    // file. Either way the outcome names the file written, or the reason for failing.
    const BackupOutcome out =
        to.empty() ? MakeRotatingBackup(dbPath, keep) : BackupDatabaseTo(dbPath, to);
    if (!out.ok) {
        std::cerr << "kestrel-admin backup: " << out.error << "\n";
        return 1;
    }
    std::cout << "backup: " << out.file << " (integrity check ok)\n";
    return 0;
}

int Restore(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    const bool force = TakeFlag(args, "--force");
    // Once --db and --force are taken out, exactly one argument must remain: the backup file. A
    // misspelt option makes a second one and is refused before the database is touched.
    if (args.size() != 1 || dbPath.empty()) {
        std::cerr << "usage: kestrel-admin restore FILE --db PATH [--force]\n";
        return 2;
    }
    if (RefuseServer(dbPath, "restore", kServerRestore))
        return 2;
    // force is passed on unchanged. Which backups need it is decided in RestoreDatabase, and a
    // refusal from there returns 1, unlike the 2 for a bad command line.
    const BackupOutcome out = RestoreDatabase(args[0], dbPath, force);
    if (!out.ok) {
        std::cerr << "kestrel-admin restore: " << out.error << "\n";
        return 1;
    }
    // Tells the user where the replaced database was put, which is the way back if the wrong
    // backup was restored.
    std::cout << "restored " << dbPath << " from " << out.file << "\n"
              << "the database as it was before is kept in " << out.keptCopy << "\n";
    return 0;
}

const RegisterCommand kBackup(
    "backup", Command{"backup --db PATH [--to FILE] [--keep N]",
                      "Copies the database, consistently even while others write, and checks "
                      "the copy (default: PATH's .bak folder, the newest N=10 kept).",
                      Backup});
const RegisterCommand kRestore(
    "restore", Command{"restore FILE --db PATH [--force]",
                       "Puts a checked backup of this shop back into the database, keeping the "
                       "database as it was in its backup folder; refuses a file that is not a "
                       "database of this program, and, unless --force, another shop's backup or "
                       "one that lacks work done in the database since.",
                       Restore});

}  // namespace
}  // namespace kestrel::admin
