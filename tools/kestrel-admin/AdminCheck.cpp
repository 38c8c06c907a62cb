// kestrel-admin check --db PATH [--full] [--audit-from DATE]
#include <sqlite3.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "AdminCommand.h"
#include "core/app/ServerAddress.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/DatabaseCheck.h"
#include "core/data/DatabaseUpgrade.h"
#include "core/data/DateTime.h"
#include "core/data/ReadSnapshot.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/StockAudit.h"

namespace kestrel::admin {
namespace {

// The changes of the stock that no journal line explains, each with the audit trail's rows
// behind it, and the disagreeing stock lines that the trail has nothing for; how many changes,
// or nullopt when the trail is there but cannot be read (said on standard error).
std::optional<size_t> PrintUnexplainedChanges(CADODataBase& db, const LedgerCheckReport& ledger,
                                              const std::string& from) {
    const StockAuditReport audit = FindUnexplainedStockChanges(db, from);
    if (!audit.available) {
        // A database without the trail says NEEDS UPGRADE; one the role may not read is
        // checked without it, and says so.
        if (audit.denied)
            std::cout << "not checked against the audit trail: " << audit.reason
                      << " (the administrator may)\n";
        if (audit.readFailed) {
            std::cerr << "kestrel-admin check: cannot read the audit trail: " << audit.reason
                      << "\n";
            return std::nullopt;
        }
        return 0;
    }
    for (const UnexplainedChange& change : audit.changes) {
        std::cout << "UNEXPLAINED: " << change.Describe() << "\n";
        for (const AuditRow& row : change.rows) std::cout << "  " << FormatAuditRow(row) << "\n";
    }
    for (const auto& key : ledger.disagreeing) {
        bool traced = false;
        for (const UnexplainedChange& change : audit.changes)
            traced = traced ||
                     (change.group == key[0] && change.goods == key[1] && change.spec == key[2]) ||
                     !change.emptiedTable.empty();
        if (!traced)
            std::cout << "no unexplained change in the audit trail"
                      << (from.empty() ? "" : " since " + from)
                      << " touches the stock of category \"" << key[0] << "\", goods \"" << key[1]
                      << "\", batch \"" << key[2]
                      << "\": it was changed before the trail began, or by the maintenance "
                         "(超级管理), whose log says so\n";
    }
    return audit.changes.size();
}

int Check(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    const std::string auditFrom = TakeOption(args, "--audit-from");
    bool full = false;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--full") {
            full = true;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (!args.empty() || dbPath.empty()) {
        std::cerr << "usage: kestrel-admin check --db PATH [--full] [--audit-from YYYY-MM-DD]\n";
        return 2;
    }
    if (!auditFrom.empty() && !DateTime::FromIsoDay(auditFrom)) {
        std::cerr << "kestrel-admin check: --audit-from takes a day as YYYY-MM-DD\n";
        return 2;
    }
    // A file that is there but is no database of ours is a finding (1), not a failure to run.
    std::error_code ec;
    // (A server that cannot be opened is a failure to run: 2.)
    const bool fileThere = std::filesystem::is_regular_file(dbPath, ec);
    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenExistingDatabase(dbPath, "check", db, &catalog)) {
        const int code = static_cast<int>(db.LastErrorCode()) & 0xff;
        const bool damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        const bool notOurs = db.IsConnected();  // opened, but empty or another kind
        return fileThere && (damaged || notOurs) ? 1 : 2;
    }

    // A database file gets the engine's check of its pages first; a server keeps its own files.
    const bool server = IsServerText(dbPath);
    const char* pragma = full ? "integrity_check" : "quick_check";
    if (!server) {
        const DatabaseFileCheck file = CheckDatabaseFile(db, full);
        if (!file.ran) {
            std::cerr << "kestrel-admin check: cannot run the engine's " << pragma << ": "
                      << file.reason << "\n";
            return 2;
        }
        if (!file.Sound()) {
            std::cout << "DAMAGED: the engine's " << pragma << " of \"" << dbPath << "\" found:\n";
            for (const std::string& problem : file.problems) std::cout << "  " << problem << "\n";
            std::cout << "The file is damaged: kestrel-admin import refuses to write to it; "
                         "restore it from a backup.\n";
            return 1;
        }
    }

    // The ledger, the schema and the audit trail of one moment.
    ReadSnapshot snapshot(db);
    const LedgerCheckReport report = CheckLedger(db, catalog);
    for (const std::string& problem : report.problems) std::cout << problem << "\n";
    // A database of an older shape works only in part until it is upgraded: name what it lacks.
    const SchemaUpgradeResult pending = PendingSchemaUpgrade(db);
    const std::optional<size_t> audited =
        server ? PrintUnexplainedChanges(db, report, auditFrom) : 0;
    if (!audited)
        return 2;
    const size_t unexplained = *audited;
    const bool needsUpgrade = pending.ok && !pending.added.empty();
    if (needsUpgrade) {
        std::cout << "NEEDS UPGRADE: missing ";
        for (size_t i = 0; i < pending.added.size(); ++i)
            std::cout << (i ? ", " : "") << pending.added[i];
        std::cout << "; run kestrel-admin upgrade --db " << dbPath << "\n";
    }
    std::cout << (!report.Agrees() ? "DISAGREES"
                  : unexplained    ? "UNEXPLAINED"
                  : needsUpgrade   ? "NEEDS UPGRADE"
                                   : "ok")
              << ": " << report.journalTables << " journal tables, " << report.journalLines
              << " journal lines, " << report.stockLines << " stock lines; "
              << (server ? std::string("server database") : std::string(pragma) + " ok");
    if (unexplained)
        std::cout << "; " << unexplained << (unexplained == 1 ? " stock change" : " stock changes")
                  << " that no journal line explains";
    std::cout << "\n";
    return report.Agrees() && !unexplained && !needsUpgrade ? 0 : 1;
}

const RegisterCommand kCheck("check",
                             Command{"check --db PATH [--full] [--audit-from DATE]",
                                     "Checks the file with the engine's quick check (--full: "
                                     "the whole integrity check, every index against its "
                                     "table), then that the stock table agrees with the "
                                     "journals, that every journal has its columns and that "
                                     "nothing waits for kestrel-admin upgrade; on a server, "
                                     "also that the audit trail (from DATE on) shows no "
                                     "stock change that no journal line explains.",
                                     Check});

}  // namespace
}  // namespace kestrel::admin
