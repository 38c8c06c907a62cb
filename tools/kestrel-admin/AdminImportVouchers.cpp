// kestrel-admin import vouchers FILE.csv --db PATH [--rejects FILE] [--server-wait SECONDS]
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "AdminSubcommand.h"
#include "core/app/Settings.h"
#include "core/app/UserFolders.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Csv.h"
#include "core/data/ServerSession.h"
#include "core/stock/VoucherImport.h"

namespace kestrel::admin {
namespace {

// The tables a voucher file posts to: the stock table, the counters and the journal of each
// direction and month its lines name, read ahead from a file (standard input is read once: the
// journals are then all checked, as the whole file is).
std::vector<std::string> TablesWritten(std::istream& in, bool file) {
    if (!file)
        return {};
    std::vector<std::string> tables = {"warehouse", "paper"};
    CsvReader reader(in, VoucherCsvColumns());
    if (reader.ReadHeader()) {
        const size_t direction = reader.ColumnIndex("direction"), date = reader.ColumnIndex("date");
        std::set<std::string> journals;
        for (CsvReader::Status s; (s = reader.Next()) != CsvReader::Status::End;) {
            const std::string& d = reader.FieldAt(date);
            if (s == CsvReader::Status::Record && d.size() >= 7)
                journals.insert((reader.FieldAt(direction) == "out" ? "output" : "input") +
                                d.substr(0, 4) + d.substr(5, 2));
        }
        tables.insert(tables.end(), journals.begin(), journals.end());
    }
    in.clear();
    in.seekg(0);
    return tables;
}

int ImportVouchers(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    const std::string rejectsPath = TakeOption(args, "--rejects");
    const std::string serverWait = TakeOption(args, "--server-wait");
    // The user's server settings (setup.ini [Settings] Server...), as the program has them; a
    // lost server is waited for ServerReconnectWait, or --server-wait for this run.
    ServerSessionSettings session =
        ReadServerSessionSettings(IniFile(ChooseConfigPath({}, UserConfigFolder())));
    if (!serverWait.empty()) {
        char* end = nullptr;
        const long seconds = std::strtol(serverWait.c_str(), &end, 10);
        if (*end != '\0' || seconds < 1 || seconds > 86400) {
            std::cerr << "kestrel-admin import vouchers: --server-wait takes seconds from 1 to "
                         "86400, not \""
                      << serverWait << "\"\n";
            return 2;
        }
        session.reconnectWaitSeconds = static_cast<int>(seconds);
    }
    SetServerSessionSettings(session);
    if (args.size() != 1 || dbPath.empty()) {
        std::cerr << "usage: kestrel-admin import vouchers FILE.csv --db PATH [--rejects FILE] "
                     "[--server-wait SECONDS]\n";
        return 2;
    }
    std::ifstream file;
    std::istream* in = OpenImportFile(args[0], file, "import vouchers");
    if (!in)
        return 2;
    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenDatabaseForWriting(dbPath, "import vouchers", db, &catalog,
                                TablesWritten(*in, in == &file)))
        return 2;
    const StockFormSettings settings = LoadStockFormSettings(db, catalog);
    if (!settings.batchNumbers)
        std::cerr << "note: batch numbers are not in use in this database (setting spec): "
                     "stock-in lines carry no batch number, stock-out lines take the first "
                     "batch in stock, as the forms do\n";
    const VoucherImportSummary summary =
        ImportVouchersCsv(db, catalog, *in, args[0], std::cerr, settings);
    std::cout << "voucher lines posted: " << summary.posted << ", refused: " << summary.refused
              << "\n";
    if (summary.skipped > 0)
        std::cout << "已导入，跳过：" << summary.skipped << "\n";
    if (!rejectsPath.empty()) {
        // The refused lines with their keys: imported again after a fix, they go in once.
        std::ofstream rejects(rejectsPath, std::ios::binary | std::ios::trunc);
        WriteRefusedLines(rejects, summary);
        rejects.flush();
        if (!rejects) {
            std::cerr << "kestrel-admin import vouchers: cannot write \"" << rejectsPath << "\"\n";
            return 2;
        }
    }
    return summary.refused > 0 || summary.malformed || summary.stopped ? 1 : 0;
}

const RegisterSubcommand kImportVouchers(
    "import", "vouchers",
    Command{"import vouchers FILE.csv --db PATH [--rejects FILE] [--server-wait SECONDS]",
            "Posts voucher lines through the stock forms' checks and the stock ledger, in file "
            "order; reports each refused line with its line number. Lines posted before (by "
            "their key) are skipped; --rejects writes the refused lines as a file to import "
            "again after a fix. A lost database server is waited for (setup.ini "
            "ServerReconnectWait, 60 s, or --server-wait) and the import goes on, each voucher "
            "the connection took told saved or posted again by its keys; otherwise it stops "
            "at the line it reached.",
            ImportVouchers});

}  // namespace
}  // namespace kestrel::admin
