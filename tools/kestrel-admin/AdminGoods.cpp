// kestrel-admin import goods FILE.csv --db PATH
// kestrel-admin export goods FILE.csv --db PATH
#include <filesystem>
#include <fstream>
#include <iostream>

#include "AdminSubcommand.h"
#include "core/data/CADODataBase.h"
#include "core/master/GoodsCsv.h"

namespace kestrel::admin {
namespace {

int ImportGoods(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    if (args.size() != 1) {
        std::cerr << "usage: kestrel-admin import goods FILE.csv --db PATH\n";
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::cerr << "kestrel-admin import goods: cannot read \"" << args[0] << "\"\n";
        return 2;
    }
    CADODataBase db;
    if (!OpenDatabaseForWriting(dbPath, "import goods", db))
        return 2;
    const GoodsImportSummary summary = ImportGoodsCsv(db, in, args[0], std::cerr);
    std::cout << "goods added: " << summary.added << ", refused: " << summary.refused << "\n";
    return summary.refused > 0 || summary.malformed ? 1 : 0;
}

int ExportGoods(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    if (args.size() != 1) {
        std::cerr << "usage: kestrel-admin export goods FILE.csv --db PATH\n";
        return 2;
    }
    CADODataBase db;
    if (!OpenExistingDatabase(dbPath, "export goods", db))
        return 2;
    // Written beside the target and renamed into place, so a failed export leaves no half file.
    const std::string partial = args[0] + ".partial";
    long written = 0;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out || !ExportGoodsCsv(db, out, &written) || !out.flush()) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            std::cerr << "kestrel-admin export goods: cannot read the goods or write \"" << args[0]
                      << "\"\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, args[0], ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        std::cerr << "kestrel-admin export goods: cannot write \"" << args[0] << "\"\n";
        return 1;
    }
    std::cout << "goods exported: " << written << "\n";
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
