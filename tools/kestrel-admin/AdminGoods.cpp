// kestrel-admin import goods FILE.csv --db PATH
// kestrel-admin export goods FILE.csv --db PATH
#include <fstream>
#include <iostream>

#include "AdminSubcommand.h"
#include "core/data/CADODataBase.h"
#include "core/master/GoodsCsv.h"

namespace kestrel::admin {
namespace {

int ImportGoods(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    // Taken out first, so that the one argument left must be the CSV file.
    const std::string dbPath = TakeOption(args, "--db");
    if (args.size() != 1) {
        std::cerr << "usage: kestrel-admin import goods FILE.csv --db PATH\n";
        return 2;
    }
    // The stream in points either to this object or to standard input, so file has to live until
    // the import is done. It is opened before the database, so an unreadable file ends the command
    // before the database is touched.
    std::ifstream file;
    std::istream* in = OpenImportFile(args[0], file, "import goods");
    if (!in)
        return 2;
    CADODataBase db;
    if (!OpenDatabaseForWriting(dbPath, "import goods", db, nullptr, {"goods"}))
        return 2;
    const GoodsImportSummary summary = ImportGoodsCsv(db, *in, args[0], std::cerr);
    std::cout << "goods added: " << summary.added << ", refused: " << summary.refused << "\n";
    // One refused line is enough for status 1, even though the other goods were added.
    return summary.refused > 0 || summary.malformed || summary.stopped ? 1 : 0;
}

int ExportGoods(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    if (args.size() != 1) {
        std::cerr << "usage: kestrel-admin export goods FILE.csv --db PATH\n";
        return 2;
    }
    CADODataBase db;
    // Opened before the output, so a database that cannot be opened leaves an earlier export as it
    // was.
    if (!OpenExistingDatabase(dbPath, "export goods", db))
        return 2;
    // Filled in by the export callback and printed only after the file was written in full.
    long written = 0;
    if (!WriteExportFile(args[0], "export goods",
                         [&](std::ostream& out) { return ExportGoodsCsv(db, out, &written); }))
        return 1;
    // When the CSV goes to standard output the count goes to standard error, so it does not end up
    // among the data.
    NotesStream(args[0]) << "goods exported: " << written << "\n";
    return 0;
}

const RegisterSubcommand importGoods(
    "import", "goods",
    {"import goods FILE.csv --db PATH",
     "Adds the goods of a CSV file through the goods form's checks; refused lines are listed "
     "and the exit status is 1 when any was refused.",
     ImportGoods});

const RegisterSubcommand exportGoods("export", "goods",
                                     {"export goods FILE.csv --db PATH",
                                      "Writes the goods catalogue to a CSV file.", ExportGoods});

}  // namespace
}  // namespace kestrel::admin
