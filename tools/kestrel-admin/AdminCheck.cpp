// kestrel-admin check --db PATH
#include <filesystem>
#include <iostream>

#include "AdminCommand.h"
#include "data/CADODataBase.h"
#include "data/CADOXCatalog.h"
#include "stock/LedgerCheck.h"

namespace kestrel::admin {
namespace {

int Check(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    if (!args.empty() || dbPath.empty()) {
        std::cerr << "usage: kestrel-admin check --db PATH\n";
        return 2;
    }
    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenExistingDatabase(dbPath, "check", db, &catalog))
        return 2;
    const LedgerCheckReport report = CheckLedger(db, catalog);
    for (const std::string& problem : report.problems) std::cout << problem << "\n";
    std::cout << (report.Agrees() ? "ok" : "DISAGREES") << ": " << report.journalTables
              << " journal tables, " << report.journalLines << " journal lines, "
              << report.stockLines << " stock lines\n";
    return report.Agrees() ? 0 : 1;
}

const RegisterCommand kCheck("check", Command{"check --db PATH",
                                              "Checks that the stock table agrees with the "
                                              "journals and that every journal has its columns.",
                                              Check});

}  // namespace
}  // namespace kestrel::admin
