// kestrel-admin upgrade --db PATH [--keep N] [--no-backup]
// Brings an older database up to the current schema, in one transaction, after a backup.
#include <charconv>
#include <cstdio>
#include <iostream>

#include "AdminCommand.h"
#include "core/app/ServerAddress.h"
#include "core/app/ServerUsers.h"
#include "core/data/Backup.h"
#include "core/data/CADODataBase.h"
#include "core/data/DatabaseUpgrade.h"
#include "core/data/FreeSpace.h"

namespace kestrel::admin {
namespace {

int Upgrade(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    const std::string keepText = TakeOption(args, "--keep");
    bool backup = true;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--no-backup") {
            backup = false;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    int keep = kDefaultBackupsKept;
    if (!keepText.empty()) {
        // The whole text is the number: "3x" is not 3.
        const auto [end, ec] =
            std::from_chars(keepText.data(), keepText.data() + keepText.size(), keep);
        if (ec != std::errc() || end != keepText.data() + keepText.size() || keep < 1) {
            std::cerr << "kestrel-admin upgrade: --keep takes a number of at least 1\n";
            return 2;
        }
    }
    if (!args.empty() || dbPath.empty()) {
        std::cerr << "usage: kestrel-admin upgrade --db PATH [--keep N] [--no-backup]\n";
        return 2;
    }
    // The backup first is a copy of the database file; a server's database is copied with the
    // server's own tool, which this command does not run for the operator.
    if (backup && IsServerText(dbPath)) {
        std::cerr << "kestrel-admin upgrade: the backup made first is a copy of a database file; "
                     "back a server's database up with pg_dump -Fc -f FILE DBNAME, then run "
                     "upgrade with --no-backup\n";
        return 2;
    }
    CADODataBase db;
    // The same checks as an import's: nothing is written into a damaged file, with or without
    // a backup first.
    if (!OpenDatabaseForWriting(dbPath, "upgrade", db))
        return 2;
    const SchemaUpgradeResult pending = PendingSchemaUpgrade(db);
    if (!pending.ok) {
        std::cerr << "kestrel-admin upgrade: " << pending.error << "\n";
        return 1;
    }
    // A file of an older version also gets the layout that gives its free pages back in small
    // steps: one rewrite of the file, said beforehand with how long it should take.
    const LayoutConversion conversion =
        IsServerText(dbPath) ? LayoutConversion{} : PlanLayoutConversion(dbPath);
    // On a server the tables then go to the owner role and every user gets a login role with
    // the grants of their rights (again after every upgrade: new tables, new grants).
    auto setUpRoles = [&]() {
        if (!IsServerText(dbPath))
            return true;
        const RoleSetUpResult roles = SetUpServerRoles(db);
        if (!roles.ok) {
            std::cerr << "kestrel-admin upgrade: the server's roles were not set up (nothing of "
                         "them changed): "
                      << roles.error << "\n";
            return false;
        }
        for (const auto& note : roles.notes) std::cout << "roles: " << note << "\n";
        return true;
    };
    if (pending.added.empty() && !conversion.needed) {
        for (const auto& note : pending.notes) std::cout << "note: " << note << "\n";
        std::cout << "up to date: nothing to upgrade\n";
        return setUpRoles() ? 0 : 1;
    }
    if (backup) {
        const BackupOutcome copy = MakeRotatingBackup(dbPath, keep);
        if (!copy.ok) {
            std::cerr << "kestrel-admin upgrade: no backup could be made, nothing changed: "
                      << copy.error << "\n";
            return 1;
        }
        std::cout << "backup: " << copy.file << "\n";
    }
    size_t changes = 0;
    if (!pending.added.empty()) {
        const SchemaUpgradeResult done = UpgradeSchema(db);
        if (!done.ok) {
            std::cerr << "kestrel-admin upgrade: nothing changed: " << done.error << "\n";
            return 1;
        }
        for (const auto& what : done.added) std::cout << "added: " << what << "\n";
        for (const auto& note : done.notes) std::cout << "note: " << note << "\n";
        changes = done.added.size();
    }
    if (conversion.needed) {
        std::cout << "rewriting the file so that its free pages are given back in small steps: "
                  << ConversionEstimateText(conversion) << std::endl;
        const ConversionOutcome converted = ConvertToIncrementalLayout(dbPath);
        if (!converted.ok) {
            std::cerr << "kestrel-admin upgrade: the file was not rewritten (it is as it was"
                      << (changes ? ", with the schema changes above" : "")
                      << "): " << converted.reason << "\n";
            return 1;
        }
        char done[96];
        std::snprintf(done, sizeof done, "rewritten in %.1f s: now %.1f MB\n", converted.seconds,
                      static_cast<double>(converted.bytesAfter) / (1024.0 * 1024.0));
        std::cout << done;
        ++changes;
    }
    std::cout << "upgraded: " << changes << " changes\n";
    return setUpRoles() ? 0 : 1;
}

const RegisterCommand kUpgrade(
    "upgrade", Command{"upgrade --db PATH [--keep N] [--no-backup]",
                       "Brings a database of an older version up to the current schema, in one "
                       "transaction, after a backup; a file of an older layout is rewritten once "
                       "so that its free pages are given back in small steps. On a server it "
                       "also hands the tables to the owner role and gives every user a login "
                       "role with the grants of their rights (run it as the server's superuser "
                       "or as the login that owns the tables).",
                       Upgrade});

}  // namespace
}  // namespace kestrel::admin
