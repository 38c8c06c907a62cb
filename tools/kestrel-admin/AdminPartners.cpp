// kestrel-admin import partners FILE.csv --db PATH
// kestrel-admin export partners FILE.csv --db PATH
#include <filesystem>
#include <fstream>
#include <iostream>

#include "AdminSubcommand.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/master/PartnerCsv.h"
#include "core/master/Partners.h"

namespace kestrel::admin {
namespace {

int ImportPartners(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    if (args.size() != 1) {
        std::cerr << "usage: kestrel-admin import partners FILE.csv --db PATH\n";
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::cerr << "kestrel-admin import partners: cannot read \"" << args[0] << "\"\n";
        return 2;
    }
    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenDatabaseForWriting(dbPath, "import partners", db, &catalog))
        return 2;
    const bool fund = HasFundTables(catalog);
    catalog.CloseCatalog();
    const PartnerImportSummary summary = ImportPartnersCsv(db, fund, in, args[0], std::cerr);
    std::cout << "partners added: " << summary.added << ", refused: " << summary.refused << "\n";
    return summary.refused > 0 || summary.malformed ? 1 : 0;
}

int ExportPartners(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    if (args.size() != 1) {
        std::cerr << "usage: kestrel-admin export partners FILE.csv --db PATH\n";
        return 2;
    }
    CADODataBase db;
    if (!OpenExistingDatabase(dbPath, "export partners", db))
        return 2;
    // Written beside the target and renamed into place, so a failed export leaves no half file.
    const std::string partial = args[0] + ".partial";
    long written = 0;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out || !ExportPartnersCsv(db, out, &written) || !out.flush()) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            std::cerr << "kestrel-admin export partners: cannot write \"" << args[0] << "\"\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, args[0], ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        std::cerr << "kestrel-admin export partners: cannot write \"" << args[0] << "\"\n";
        return 1;
    }
    std::cout << "partners exported: " << written << "\n";
    return 0;
}

const RegisterSubcommand importPartners(
    "import", "partners",
    {"import partners FILE.csv --db PATH",
     "Adds the suppliers and customers of a CSV file through the partner form's checks; "
     "refused lines are listed and the exit status is 1 when any was refused.",
     ImportPartners});

const RegisterSubcommand exportPartners("export", "partners",
                                        {"export partners FILE.csv --db PATH",
                                         "Writes every supplier and customer to a CSV file.",
                                         ExportPartners});

}  // namespace
}  // namespace kestrel::admin
