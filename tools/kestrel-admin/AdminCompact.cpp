// kestrel-admin compact --db PATH [--keep N]
// Rewrites a database file without its free pages, in place, after a backup. Start-up never
// does this (a large file takes seconds); the program gives free pages back in small steps when
// it is idle, and this command is for when the whole file is wanted small at once.
#include <iostream>

#include "AdminCommand.h"
#include "core/data/Backup.h"
#include "core/data/CADODataBase.h"
#include "core/data/Compaction.h"

namespace kestrel::admin {
namespace {

int Compact(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    const std::string keepText = TakeOption(args, "--keep");
    int keep = kDefaultBackupsKept;
    if (!keepText.empty()) {
        try {
            keep = std::stoi(keepText);
        } catch (...) {
            keep = 0;
        }
        if (keep < 1) {
            std::cerr << "kestrel-admin compact: --keep takes a number of at least 1\n";
            return 2;
        }
    }
    if (!args.empty() || dbPath.empty()) {
        std::cerr << "usage: kestrel-admin compact --db PATH [--keep N]\n";
        return 2;
    }
    if (RefuseServer(dbPath, "compact", "the server compacts its own files (VACUUM)"))
        return 2;
    {
        // Refuses what is no database of ours before anything is copied or rewritten.
        CADODataBase db;
        if (!OpenExistingDatabase(dbPath, "compact", db))
            return 2;
    }
    // Any free page is worth giving back when it is asked for.
    CompactionPolicy policy;
    policy.minFreeShare = 0;
    policy.minFreeBytes = 1;
    std::string backupFile;
    const CompactionResult result =
        CompactIfWorthIt(dbPath, policy, [&](const CompactionResult&, std::string* why) {
            const BackupOutcome backup = MakeRotatingBackup(dbPath, keep);
            if (!backup.ok && why)
                *why = "no backup could be made first: " + backup.error;
            backupFile = backup.file;
            return backup.ok;
        });
    if (!backupFile.empty())
        std::cout << "backup: " << backupFile << "\n";
    const std::string line = DescribeCompaction(dbPath, result);
    switch (result.action) {
        case CompactionAction::Compacted:
        case CompactionAction::NotWorthIt:
            std::cout << line << "\n";
            return 0;
        case CompactionAction::Busy:
        case CompactionAction::CalledOff:
        case CompactionAction::Failed:
            break;
    }
    std::cerr << "kestrel-admin compact: " << line << "\n";
    return 1;
}

const RegisterCommand kCompact(
    "compact", Command{"compact --db PATH [--keep N]",
                       "Rewrites a database file without its free pages, in place, after a "
                       "backup (the program otherwise gives them back in small steps when idle).",
                       Compact});

}  // namespace
}  // namespace kestrel::admin
