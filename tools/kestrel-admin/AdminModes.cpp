// kestrel-admin import modes FILE.csv --db PATH
#include <fstream>
#include <iostream>

#include "AdminSubcommand.h"
#include "core/data/CADODataBase.h"
#include "core/master/ModeCsv.h"

namespace kestrel::admin {
namespace {

// Adds stock-in and stock-out modes from a CSV file to an existing database. The arguments are
// checked first, then the file is opened, then the database, so a bad file name is reported before
// the database is touched. ImportModesCsv then does the reading and lists its complaints on
// standard error, while the counts go to standard output.
int ImportModes(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    if (args.size() != 1) {
        std::cerr << "usage: kestrel-admin import modes FILE.csv --db PATH\n";
        return 2;
    }
    std::ifstream file;
    std::istream* in = OpenImportFile(args[0], file, "import modes");
    if (!in)
        return 2;
    CADODataBase db;
    if (!OpenDatabaseForWriting(dbPath, "import modes", db, nullptr, {"modein", "modeout"}))
        return 2;
    const ModeImportSummary summary = ImportModesCsv(db, *in, args[0], std::cerr);
    std::cout << "modes added: " << summary.added << ", refused: " << summary.refused << "\n";
    // One refused line is enough for status 1, even when others were added.
    return summary.refused > 0 || summary.malformed ? 1 : 0;
}

const RegisterSubcommand importModes(
    "import", "modes",
    {"import modes FILE.csv --db PATH",
     "Adds the stock-in and stock-out modes of a CSV file (direction,name) through the modes "
     "form's checks; refused lines are listed and the exit status is 1 when any was refused.",
     ImportModes});

}  // namespace
}  // namespace kestrel::admin
