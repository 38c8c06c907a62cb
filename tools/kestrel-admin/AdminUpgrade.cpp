// kestrel-admin upgrade --db PATH [--keep N] [--no-backup]
// Brings an older database up to the current schema, in one transaction, after a backup.
#include <iostream>

#include "AdminCommand.h"
#include "core/app/ServerAddress.h"
#include "core/data/Backup.h"
#include "core/data/CADODataBase.h"
#include "core/data/DatabaseUpgrade.h"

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
        try {
            keep = std::stoi(keepText);
        } catch (...) {
            keep = 0;
        }
        if (keep < 1) {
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
    if (!OpenExistingDatabase(dbPath, "upgrade", db))
        return 2;
    const SchemaUpgradeResult pending = PendingSchemaUpgrade(db);
    if (!pending.ok) {
        std::cerr << "kestrel-admin upgrade: " << pending.error << "\n";
        return 1;
    }
    if (pending.added.empty()) {
        for (const auto& note : pending.notes) std::cout << "note: " << note << "\n";
        std::cout << "up to date: nothing to upgrade\n";
        return 0;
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
    const SchemaUpgradeResult done = UpgradeSchema(db);
    if (!done.ok) {
        std::cerr << "kestrel-admin upgrade: nothing changed: " << done.error << "\n";
        return 1;
    }
    for (const auto& what : done.added) std::cout << "added: " << what << "\n";
    for (const auto& note : done.notes) std::cout << "note: " << note << "\n";
    std::cout << "upgraded: " << done.added.size() << " changes\n";
    return 0;
}

const RegisterCommand kUpgrade(
    "upgrade", Command{"upgrade --db PATH [--keep N] [--no-backup]",
                       "Brings a database of an older version up to the current schema, in one "
                       "transaction, after a backup.",
                       Upgrade});

}  // namespace
}  // namespace kestrel::admin
