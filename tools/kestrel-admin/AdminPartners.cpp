// kestrel-admin import partners FILE.csv --db PATH
// kestrel-admin export partners FILE.csv --db PATH
#include <fstream>
#include <iostream>

#include "AdminSubcommand.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/master/PartnerCsv.h"
#include "core/master/Partners.h"

namespace kestrel::admin {
namespace {

// Moves suppliers and customers between a CSV file and the database, one function for each
// direction. Both take --db out of the arguments, insist on exactly one file name after that, and
// leave the CSV work to the core functions. A wrong call, or a file or database that does not open
// for the import, ends with status 2; trouble during the work itself ends with 1.
int ImportPartners(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    if (args.size() != 1) {
        std::cerr << "usage: kestrel-admin import partners FILE.csv --db PATH\n";
        return 2;
    }
    std::ifstream file;
    std::istream* in = OpenImportFile(args[0], file, "import partners");
    if (!in)
        return 2;
    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenDatabaseForWriting(dbPath, "import partners", db, &catalog, {"clientin", "clientout"}))
        return 2;
    // The catalogue is asked while it is still open and is closed before the import starts
    // writing; only the answer is carried on.
    const bool fund = HasFundTables(catalog);
    catalog.CloseCatalog();
    const PartnerImportSummary summary = ImportPartnersCsv(db, fund, *in, args[0], std::cerr);
    std::cout << "partners added: " << summary.added << ", refused: " << summary.refused << "\n";
    return summary.refused > 0 || summary.malformed || summary.stopped ? 1 : 0;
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
    // The lambda below fills this count by reference, so it holds the number only after
    // WriteExportFile has returned.
    long written = 0;
    if (!WriteExportFile(args[0], "export partners",
                         [&](std::ostream& out) { return ExportPartnersCsv(db, out, &written); }))
        return 1;
    // The note's stream is chosen from the file name, so that it does not mix with a CSV sent to
    // standard output.
    NotesStream(args[0]) << "partners exported: " << written << "\n";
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
