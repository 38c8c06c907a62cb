// kestrel-admin audit --db postgresql://... [--from DATE] [--to DATE] [--table NAME]
// Prints a server database's audit trail: who changed which journal line, stock line, user or
// log row, when, and how.
#include <iostream>

#include "AdminCommand.h"
#include "core/app/ServerAddress.h"
#include "core/data/AuditRows.h"
#include "core/data/AuditTrail.h"
#include "core/data/CADODataBase.h"
#include "core/data/DateTime.h"
#include "core/data/ReadSnapshot.h"

namespace kestrel::admin {
namespace {

// Printed when an argument is left over or --db is missing. The later checks print a message of
// their own instead.
constexpr const char* kUsage =
    "usage: kestrel-admin audit --db postgresql://USER@HOST:PORT/DB [--from YYYY-MM-DD] "
    "[--to YYYY-MM-DD] [--table NAME]\n";

// Works on a copy of the arguments. Each option is taken out of it, so anything still in args
// afterwards is unknown to the command and ends in the usage text. A refused command line returns
// 2, a failed read of the trail returns 1.
int Audit(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    AuditFilter filter;
    filter.fromDay = TakeOption(args, "--from");
    filter.toDay = TakeOption(args, "--to");
    filter.table = TakeOption(args, "--table");
    if (!args.empty() || dbPath.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    // An empty day means the option was not given, so it skips the check and leaves that end of
    // the range unset.
    for (const std::string* day : {&filter.fromDay, &filter.toDay}) {
        if (!day->empty() && !DateTime::FromIsoDay(*day)) {
            std::cerr << "kestrel-admin audit: --from and --to take a day as YYYY-MM-DD\n";
            return 2;
        }
    }
    // Plain text comparison is enough here, because days written YYYY-MM-DD sort as text in date
    // order: "2024-02-10" comes before "2024-03-01". The same day at both ends passes.
    if (!filter.fromDay.empty() && !filter.toDay.empty() && filter.toDay < filter.fromDay) {
        std::cerr << "kestrel-admin audit: --to is before --from\n";
        return 2;
    }
    if (!filter.table.empty() && !IsAuditedTable(filter.table)) {
        std::cerr << "kestrel-admin audit: --table: the trail keeps the changes of the journals "
                     "(inputYYYYMM, outputYYYYMM), warehouse, power, log and goodsmove only\n";
        return 2;
    }
    // Tested before the database is opened, so a file path gets this explanation and is never
    // opened.
    if (!IsServerText(dbPath)) {
        std::cerr << "kestrel-admin audit: a database file keeps no audit trail (whoever can "
                     "write the file can rewrite any record of it); the trail is kept by a "
                     "database server: --db postgresql://...\n";
        return 2;
    }
    CADODataBase db;
    if (!OpenExistingDatabase(dbPath, "audit", db))
        return 2;
    // Declared after db, so it is destroyed before the connection it refers to, and it stays in
    // place while the rows are read.
    ReadSnapshot snapshot(db);
    std::string why;
    const auto rows = ReadAuditRows(db, filter, &why);
    // No value means the read failed, with the reason in why. An empty list is a success: it
    // prints "0 changes" and returns 0.
    if (!rows) {
        std::cerr << "kestrel-admin audit: " << why << "\n";
        return 1;
    }
    for (const AuditRow& row : *rows) std::cout << FormatAuditRow(row) << "\n";
    // The count goes to standard error, so standard output holds nothing but audit rows and can be
    // piped or saved as it is.
    std::cerr << rows->size() << (rows->size() == 1 ? " change\n" : " changes\n");
    return 0;
}

const RegisterCommand kAudit(
    "audit", Command{"audit --db URL [--from DATE] [--to DATE] [--table NAME]",
                     "Prints a server database's audit trail: every change to the journals, the "
                     "stock table, the users and the log, with its time, login role, table, "
                     "operation, the row's key and the changed columns.",
                     Audit});

}  // namespace
}  // namespace kestrel::admin
