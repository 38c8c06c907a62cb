// Posting and imports as the file grows: a shop's file with 40,000 journal lines (by default;
// 400,000 and 2,000,000 with --large) spread over ten years of monthly journals, and on it, in the
// same run against raw SQLite doing the same work with the same durability on a copy of the same
// file (blocks in turn, so both see the same disk):
//   - a voucher import of 1,000 lines (the workload generator's, the check before writing
//     included), one durable transaction per voucher: vouchers a second, program / raw;
//   - per-line posting through the stock ledger (the forms' way: one durable transaction per
//     line, each with its posting key and the check that its goods exist, five lines to a
//     voucher), against the raw insert of the journal line and update of the stock line: lines a
//     second, and processor time a line (the wait for the disk left out), also in user mode
//     alone (the kernel's work on the journal files, the same on both sides, left out too).
// Usage: bench_scale [--large] [LINES...]
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Workload.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/DatabaseCheck.h"
#include "core/data/Schema.h"
#include "core/master/GoodsCsv.h"
#include "core/master/ModeCsv.h"
#include "core/master/PartnerCsv.h"
#include "core/stock/PostingKey.h"
#include "core/stock/StockLedger.h"
#include "core/stock/VoucherChecks.h"
#include "core/stock/VoucherImport.h"

using namespace kestrel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Ends the process without unwinding the stack, so a failed run leaves its work directory behind;
// main clears that directory at the start of the next run.
[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_scale: %s\n", what.c_str());
    std::exit(1);
}

void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
        Die(sql.substr(0, 80) + ": " + (err ? err : "?"));
}

// The caller owns the statement and must finalize it before the connection is closed. The length
// of -1 makes SQLite read the text up to its terminating zero.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        Die(sql.substr(0, 80) + ": " + sqlite3_errmsg(db));
    return st;
}

// Runs a statement whose rows are not wanted and resets it at once, since SQLite refuses new
// bindings on a statement that has been stepped and not reset. The bound values survive the reset,
// so each use must bind every parameter that changes.
void Step(sqlite3* db, sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        Die(std::string("step: ") + sqlite3_errmsg(db));
    sqlite3_reset(st);
}

// Binds an empty string as NULL, so a line without a batch is stored and looked up with a NULL
// spec. SQLITE_TRANSIENT makes SQLite take its own copy, so the argument may be a temporary, as
// the voucher number in PostLines is.
void Text(sqlite3_stmt* st, int at, const std::string& v) {
    if (v.empty())
        sqlite3_bind_null(st, at);
    else
        sqlite3_bind_text(st, at, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Elapsed time on a clock that never goes back, with the waits for the disk included.
double Since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Processor time of the whole process, user and kernel together; time spent waiting does not
// count. Only differences between two calls are used.
double Cpu() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Reads the voucher file into rows with a fixed field order, whatever the order in the file.
// RawImport picks fields by these positions: 0 direction, 1 date, 2 voucher, 3 partner, 4
// category, 5 goods, 6 batch, 7 unit, 8 price, 9 quantity, 10 amount. A change to the list must be
// carried over there and to the voucher count in main.
std::vector<std::vector<std::string>> ReadVouchers(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    CsvReader reader(in, VoucherCsvColumns());
    if (!reader.ReadHeader())
        Die("cannot read " + path);
    std::vector<std::vector<std::string>> rows;
    const char* wanted[] = {"direction", "date", "voucher", "partner",  "category", "goods",
                            "batch",     "unit", "price",   "quantity", "amount"};
    while (reader.Next() == CsvReader::Status::Record) {
        std::vector<std::string> r;
        for (const char* c : wanted) r.push_back(reader.Field(c));
        rows.push_back(std::move(r));
    }
    return rows;
}

// The shop: the workload's goods, partners and modes through their imports, ten years of
// journals made by the ledger, and lines journal lines written directly into them (only to set
// the scene quickly).
void MakeShop(const std::string& path, const fs::path& data, long lines) {
    std::string error;
    if (!CreateNewDatabase(path, &error))
        Die(error);
    CADODataBase db;
    CADOXCatalog catalog;
    const std::string text = MakeConnectionText(path, "");
    if (!db.Connect(text) || !catalog.OpenCatalog(text))
        Die("cannot open " + path);
    // Collects what the imports report; the text is not shown.
    std::ostringstream report;
    std::istringstream modes("direction,name\nin,采购入库\nout,销售出库\n");
    ImportModesCsv(db, modes, "modes.csv", report);
    std::ifstream goods(data / "goods.csv", std::ios::binary);
    std::ifstream partners(data / "partners.csv", std::ios::binary);
    ImportGoodsCsv(db, goods, "goods.csv", report);
    ImportPartnersCsv(db, true, partners, "partners.csv", report);
    StockLedger ledger(db, catalog);
    std::vector<std::string> tables;
    // Ten years of twelve months in two directions make 240 journals. Their order in tables also
    // sets the voucher numbers further down.
    for (int y = 2016; y <= 2025; ++y)
        for (int m = 1; m <= 12; ++m)
            for (StockDirection d : {StockDirection::In, StockDirection::Out}) {
                const std::string name = StockLedger::JournalTableName(d, DateTime::Make(y, m, 1));
                if (!ledger.EnsureJournalTable(d, name))
                    Die("cannot make " + name);
                tables.push_back(name);
            }
    // The program's connection is closed before raw SQLite opens the same path for the bulk
    // insert.
    db.Disconnect();
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    // One transaction around all the inserts, so the scene costs a single commit instead of one
    // for each journal.
    Exec(raw, "BEGIN");
    // Each journal's lines: voucher numbers below the workload's, so the next number is theirs.
    const long each = lines / static_cast<long>(tables.size());
    for (size_t t = 0; t < tables.size(); ++t) {
        const std::string& name = tables[t];
        // The first letter tells the direction and so the length of the prefix: "output202512"
        // loses six characters and "input202512" five. Both leave "202512", which becomes the date
        // "2025-12-10 00:00:00".
        const bool out = name[0] == 'o';
        const std::string month = name.substr(out ? 6 : 5);
        const std::string date = month.substr(0, 4) + "-" + month.substr(4, 2) + "-10 00:00:00";
        Exec(raw, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(each) + ") INSERT INTO " + name +
                      " (date, \"group\", goods, number, mode, unit, price, amount, total, "
                      "client, person, paper" +
                      (out ? ", inprice, intotal" : "") + ") SELECT '" + date +
                      "', '饮料', '旧货品' || (i % 500), 'C', '采购入库', '瓶', 2, 1, 2, "
                      "'旧客户', '张三', 'H' || (" +
                      std::to_string(t) + " * 100000 + i / 4)" + (out ? ", 2, 2" : "") + " FROM n");
    }
    Exec(raw, "COMMIT");
    sqlite3_close(raw);
}

// Raw SQLite posting voucher lines one durable transaction per voucher: the journal insert and
// the stock line's update or insert, as the program's import writes them.
double RawImport(sqlite3* db, const std::vector<std::vector<std::string>>& lines, double& cpu) {
    // Both clocks start before the statements are prepared and are read after they are finalized,
    // so that work is charged to the raw side too.
    const auto t0 = Clock::now();
    const double c0 = Cpu();
    // One insert statement for each monthly journal met, prepared on first use and kept to the
    // end.
    std::map<std::string, sqlite3_stmt*> inserts;
    // "spec IS ?" also matches when both sides are NULL; with "=" a line without a batch would
    // never find its stock line.
    sqlite3_stmt* find = Prepare(db,
                                 "SELECT rowid, amount, total FROM warehouse WHERE \"group\" = ? "
                                 "AND goods = ? AND spec IS ?");
    sqlite3_stmt* update =
        Prepare(db, "UPDATE warehouse SET amount = ?, total = ? WHERE rowid = ?");
    sqlite3_stmt* add = Prepare(db,
                                "INSERT INTO warehouse (\"group\", goods, spec, unit, amount, "
                                "total) VALUES (?, ?, ?, ?, ?, ?)");
    // Indexed by the direction flag: 0 counts a stock-in voucher, 1 a stock-out voucher.
    sqlite3_stmt* counter[2] = {Prepare(db, "UPDATE paper SET input = input + 1"),
                                Prepare(db, "UPDATE paper SET output = output + 1")};
    // The key of the voucher whose transaction is open; empty until the first one begins.
    std::string open;
    for (const auto& l : lines) {
        const bool out = l[0] == "out";
        // Direction and number together name a voucher. A change of key commits the old
        // transaction and begins the next, so a voucher's lines must stand next to each other in
        // the file to share one transaction.
        const std::string key = l[0] + l[2];
        if (key != open) {
            if (!open.empty())
                Exec(db, "COMMIT");
            // IMMEDIATE takes the write lock at the start instead of at the first write.
            Exec(db, "BEGIN IMMEDIATE");
            Step(db, counter[out]);
            open = key;
        }
        // Expects dates as YYYY-MM-DD: an "in" line of 2025-03-07 goes to input202503.
        const std::string table =
            (out ? "output" : "input") + l[1].substr(0, 4) + l[1].substr(5, 2);
        // A reference into the map: a new table name starts with a null pointer, and the
        // assignment below stores the prepared statement for later lines.
        sqlite3_stmt*& ins = inserts[table];
        if (!ins)
            ins = Prepare(db, "INSERT INTO " + table +
                                  " (date, paper, client, \"group\", goods, spec, unit, price, "
                                  "amount, total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const std::string date = l[1] + " 00:00:00";
        // The order follows the column list of the insert. The journal's amount column takes the
        // quantity (field 9) and its total column takes the money (field 10).
        const std::string* values[] = {&date, &l[2], &l[3], &l[4], &l[5],
                                       &l[6], &l[7], &l[8], &l[9], &l[10]};
        // SQLite numbers parameters from 1, hence i + 1.
        for (int i = 0; i < 10; ++i) Text(ins, i + 1, *values[i]);
        Step(db, ins);
        const double quantity = std::atof(l[9].c_str()), amount = std::atof(l[10].c_str());
        Text(find, 1, l[4]);
        Text(find, 2, l[5]);
        Text(find, 3, l[6]);
        // Stepped directly and not through Step, because Step would reset the row before its
        // columns could be read. The values are copied out first, and the reset then ends the read
        // before the stock line is written.
        if (sqlite3_step(find) == SQLITE_ROW) {
            const sqlite3_int64 id = sqlite3_column_int64(find, 0);
            const double have = sqlite3_column_double(find, 1),
                         total = sqlite3_column_double(find, 2);
            sqlite3_reset(find);
            // Stock-in adds and stock-out subtracts, in quantity and in money: 10 pieces worth 25
            // less an out line of 3 for 7.5 leave 7 worth 17.5.
            sqlite3_bind_double(update, 1, out ? have - quantity : have + quantity);
            sqlite3_bind_double(update, 2, out ? total - amount : total + amount);
            sqlite3_bind_int64(update, 3, id);
            Step(db, update);
        } else {
            sqlite3_reset(find);
            // Fields 4 to 7 (category, goods, batch, unit) fill the first four parameters in the
            // same order.
            for (int i = 0; i < 4; ++i) Text(add, i + 1, l[4 + i]);
            sqlite3_bind_double(add, 5, quantity);
            sqlite3_bind_double(add, 6, amount);
            Step(db, add);
        }
    }
    // The last voucher has no following key to commit it. With no lines at all nothing was begun,
    // so nothing is committed.
    if (!open.empty())
        Exec(db, "COMMIT");
    // sqlite3_close in main refuses to close a connection that still has statements, so all of
    // them are finalized here.
    for (auto& [name, st] : inserts) sqlite3_finalize(st);
    for (sqlite3_stmt* st : {find, update, add, counter[0], counter[1]}) sqlite3_finalize(st);
    cpu = Cpu() - c0;
    return Since(t0);
}

// Sums over all blocks of a PostLines run, which adds to them and does not clear them, so each run
// needs a fresh object.
struct Rates {
    double programSeconds = 0, rawSeconds = 0, programCpu = 0, rawCpu = 0;
    double programUser = 0, rawUser = 0;  // user-mode processor time (the disk's work left out)
};

// User-mode time of the whole process, put together from whole seconds and microseconds: 2 s and
// 500000 us give 2.5.
double UserCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec) + 1e-6 * static_cast<double>(u.ru_utime.tv_usec);
}

// What PostLines needs to know of an item to post it.
struct BenchGoods {
    std::string category, name, unit;
};

// The leading fields of a workload file's lines (they hold no quotes or commas).
std::vector<std::vector<std::string>> LeadingFields(const fs::path& path, size_t fields) {
    // Splits at most the wanted number of cells and ignores the rest of the line: "a,b,c" with
    // fields = 2 gives a and b. An empty cell between commas is kept, but a line that yields too
    // few cells is dropped.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> row;
        std::istringstream cells(line);
        std::string cell;
        while (row.size() < fields && std::getline(cells, cell, ',')) row.push_back(cell);
        if (row.size() == fields)
            rows.push_back(std::move(row));
    }
    return rows;
}

// The first goods of the workload's goods file, to post onto.
std::vector<BenchGoods> ReadGoods(const fs::path& path, size_t count) {
    // Keeps the file's order and gives fewer than count if the file is shorter.
    std::vector<BenchGoods> goods;
    for (const auto& row : LeadingFields(path, 5))  // category,name,code,barcode,unit
        if (goods.size() < count)
            goods.push_back({row[0], row[1], row[4]});
    return goods;
}

// Per-line posting the forms' way: lines of stock-in through the ledger, one transaction each,
// each with its posting key and the check that its goods still exist, five lines to a voucher
// (the first takes a number, the others go on under it); the raw side inserts the journal line,
// updates (or adds) the stock line and the counter in a transaction of its own.
void PostLines(StockLedger& ledger, sqlite3* raw, const std::vector<BenchGoods>& goods,
               const std::string& partner, int lines, Rates& r) {
    // The constants in this SQL repeat the JournalLine built below (date, code, mode, price 2.5,
    // quantity 3, amount 7.5, operator). Both sides must change together, or they no longer do the
    // same work.
    sqlite3_stmt* ins = Prepare(raw,
                                "INSERT INTO input202512 (date, \"group\", goods, number, spec, "
                                "mode, unit, price, amount, total, client, person, paper) VALUES "
                                "('2025-12-20 00:00:00', ?, ?, 'C', NULL, '采购入库', ?, 2.5, "
                                "3, 7.5, ?, '张三', ?)");
    // The posted lines carry no batch, so the stock line sought is the one with a NULL spec.
    sqlite3_stmt* find = Prepare(raw,
                                 "SELECT rowid FROM warehouse WHERE \"group\" = ? AND goods = ? "
                                 "AND spec IS NULL");
    sqlite3_stmt* update = Prepare(
        raw, "UPDATE warehouse SET amount = amount + 3, total = total + 7.5 WHERE rowid = ?");
    sqlite3_stmt* add = Prepare(raw,
                                "INSERT INTO warehouse (\"group\", goods, unit, amount, total) "
                                "VALUES (?, ?, ?, 3, 7.5)");
    sqlite3_stmt* counter = Prepare(raw, "UPDATE paper SET input = input + 1");
    // Lines a side posts before the other takes its turn. The inner loops always run a full block,
    // so lines must be a multiple of 100 for main's division by the number of posts to hold.
    const int block = 100;
    std::string voucher;
    for (int done = 0; done < lines; done += block) {
        auto t0 = Clock::now();
        double c0 = Cpu(), u0 = UserCpu();
        for (int i = done; i < done + block; ++i) {
            const BenchGoods& g = goods[static_cast<size_t>(i) % goods.size()];
            JournalLine l;
            l.date = DateTime::Make(2025, 12, 20);
            l.category = g.category;
            l.goods = g.name;
            l.code = "C";
            l.mode = "采购入库";
            l.unit = g.unit;
            l.price = 2.5;
            l.quantity = 3;
            l.amount = 7.5;
            l.partner = partner;
            l.operatorName = "张三";
            // Each line gets a key of its own. A result marked alreadyPosted ends the run, because
            // such a line would not count as a posting to be timed.
            l.key = NewPostingKey();
            l.goodsMustExist = true;
            if (i % 5 != 0)
                l.voucher = voucher;
            const PostResult p = ledger.PostStockInLine(l);
            if (!p.ok || p.alreadyPosted)
                Die("posting failed: " + p.text);
            voucher = p.voucher;
        }
        r.programSeconds += Since(t0);
        r.programCpu += Cpu() - c0;
        r.programUser += UserCpu() - u0;
        // All three clocks are read afresh, so the raw block does not carry the program's time.
        t0 = Clock::now();
        c0 = Cpu();
        u0 = UserCpu();
        for (int i = done; i < done + block; ++i) {
            const BenchGoods& g = goods[static_cast<size_t>(i) % goods.size()];
            Exec(raw, "BEGIN IMMEDIATE");
            Step(raw, counter);
            Text(ins, 1, g.category);
            Text(ins, 2, g.name);
            Text(ins, 3, g.unit);
            Text(ins, 4, partner);
            Text(ins, 5, std::to_string(900000 + i / 5));
            Step(raw, ins);
            Text(find, 1, g.category);
            Text(find, 2, g.name);
            // The row id is read before the reset, as in RawImport; the update then finds the
            // stock line by it directly.
            if (sqlite3_step(find) == SQLITE_ROW) {
                const sqlite3_int64 id = sqlite3_column_int64(find, 0);
                sqlite3_reset(find);
                sqlite3_bind_int64(update, 1, id);
                Step(raw, update);
            } else {
                sqlite3_reset(find);
                Text(add, 1, g.category);
                Text(add, 2, g.name);
                Text(add, 3, g.unit);
                Step(raw, add);
            }
            Exec(raw, "COMMIT");
        }
        r.rawSeconds += Since(t0);
        r.rawCpu += Cpu() - c0;
        r.rawUser += UserCpu() - u0;
    }
    for (sqlite3_stmt* st : {ins, find, update, add, counter}) sqlite3_finalize(st);
}

}  // namespace

// Builds the workload once, then for each size makes a shop, copies it for both sides and times
// the import before the per-line posting, which therefore runs on files that already hold the
// imported vouchers.
int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0) {
            sizes.push_back(400000);
            sizes.push_back(2000000);
        } else {
            sizes.push_back(std::atol(argv[i]));
        }
    }
    // The default size always comes first: "100000" measures 40000 and then 100000, and --large
    // measures 40000, 400000 and 2000000.
    if (sizes.empty() || sizes.front() != 40000)
        sizes.insert(sizes.begin(), 40000);
    // The directory has one fixed name and is emptied here, which clears what a stopped run left.
    const fs::path dir = fs::temp_directory_path() / "kestrel-bench-scale";
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const std::string gen = bench::WorkloadGenerator();
    if (gen.empty())
        return 1;
    // The paths stand in single quotes so that spaces in them survive the shell. 500 lines in and
    // 500 out make up the import of 1,000.
    const std::string command = "python3 '" + gen + "' --out '" + (dir / "data").string() +
                                "' --goods 500 --suppliers 50 --customers 200 --in-lines 500 "
                                "--out-lines 500 > /dev/null";
    if (std::system(command.c_str()) != 0)
        Die("the workload generator failed");
    // Parsed once, outside any timing. The raw side thus starts from ready fields, while the
    // program's time includes reading and parsing the CSV.
    const auto lines = ReadVouchers((dir / "data" / "vouchers.csv").string());
    const std::vector<BenchGoods> goods = ReadGoods(dir / "data" / "goods.csv", 50);
    // The first supplier in the partners file serves for all the posted lines.
    std::string partner;
    for (const auto& row : LeadingFields(dir / "data" / "partners.csv", 2))
        if (partner.empty() && row[0] == "supplier")
            partner = row[1];
    if (goods.empty() || partner.empty())
        Die("the workload has no goods or no supplier");
    // A voucher starts wherever direction or number differs from the line before, the same rule by
    // which RawImport opens a transaction. Both rates divide this one count.
    long vouchers = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        vouchers += i == 0 || lines[i][0] + lines[i][2] != lines[i - 1][0] + lines[i - 1][2];

    std::printf("rollback journal, synchronous=FULL; raw SQLite on a copy of the same file\n");
    std::printf("%9s  %-32s %10s %10s %7s %6s  %s\n", "journal", "", "program", "raw", "ratio",
                "goal", "");
    for (long size : sizes) {
        const std::string base = (dir / "base.mdb").string();
        fs::remove(base);
        MakeShop(base, dir / "data", size);
        const std::string program = (dir / "program.mdb").string(),
                          rawPath = (dir / "raw.mdb").string();
        // copy_file fails if its target exists, and the copies of the size before are still there.
        fs::remove(program);
        fs::remove(rawPath);
        fs::copy_file(base, program);
        fs::copy_file(base, rawPath);

        CADODataBase db;
        CADOXCatalog catalog;
        const std::string text = MakeConnectionText(program, "");
        if (!db.Connect(text) || !catalog.OpenCatalog(text))
            Die("cannot open " + program);
        sqlite3* raw = nullptr;
        // Without the CREATE flag a wrong path is not turned into a new empty database.
        sqlite3_open_v2(rawPath.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // The synchronous setting belongs to the connection, not to the file, so it has to be set
        // on each one opened.
        Exec(raw, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");

        // The import, with the check kestrel-admin import makes before it writes.
        auto t0 = Clock::now();
        double c0 = Cpu();
        // The tables named to the check: two fixed ones and the 24 journals of 2025.
        std::vector<std::string> writes = {"warehouse", "paper"};
        for (int m = 1; m <= 12; ++m)
            for (StockDirection d : {StockDirection::In, StockDirection::Out})
                writes.push_back(StockLedger::JournalTableName(d, DateTime::Make(2025, m, 1)));
        const DatabaseFileCheck check = CheckBeforeWriting(db, writes);
        // A reading on the way: t0 is not restarted, so importSeconds and importCpu below include
        // the check.
        const double checkSeconds = Since(t0);
        if (!check.Sound())
            Die("the check found the file damaged");
        std::ifstream in(dir / "data" / "vouchers.csv", std::ios::binary);
        std::ostringstream report;
        const VoucherImportSummary v =
            ImportVouchersCsv(db, catalog, in, "vouchers.csv", report,
                              LoadStockFormSettings(db, catalog), DateTime::Make(2026, 1, 1));
        const double importSeconds = Since(t0), importCpu = Cpu() - c0;
        // A refused line would leave the program with less work than the raw side, and the ratio
        // would mean nothing.
        if (v.refused)
            Die("refused lines:\n" + report.str().substr(0, 2000));
        double rawCpu = 0;
        const double rawSeconds = RawImport(raw, lines, rawCpu);
        // Raw seconds over program seconds equals the program's rate over the raw rate, as the
        // voucher count cancels out. Raw 3 s against program 4 s gives 0.75, which just meets the
        // goal.
        const double ratio = rawSeconds / importSeconds;
        std::printf("%9ld  %-32s %10.0f %10.0f %7.2f %6s  %s\n", size, "import: vouchers/s",
                    vouchers / importSeconds, vouchers / rawSeconds, ratio, ">=0.75",
                    ratio >= 0.75 ? "MET" : "NOT MET");
        // The processor ratio is the other way round, program over raw, so here a smaller number
        // is better.
        std::printf("%9s  %-32s %10.1f %10.1f %7.2f %6s  (check before writing: %.3f s)\n", "",
                    "import: CPU us a line", 1e6 * importCpu / lines.size(),
                    1e6 * rawCpu / lines.size(), importCpu / rawCpu, "", checkSeconds);

        StockLedger ledger(db, catalog);
        Rates r;
        // A multiple of the block size in PostLines: ten blocks for each side.
        const int posts = 1000;
        PostLines(ledger, raw, goods, partner, posts, r);
        const double postRatio = r.rawSeconds / r.programSeconds;
        std::printf("%9s  %-32s %10.0f %10.0f %7.2f %6s  %s\n", "", "posting: lines/s",
                    posts / r.programSeconds, posts / r.rawSeconds, postRatio, ">=0.9",
                    postRatio >= 0.9 ? "MET" : "NOT MET");
        // Program over raw again, so the goal is an upper limit.
        const double cpuRatio = r.programCpu / r.rawCpu;
        std::printf("%9s  %-32s %10.1f %10.1f %7.2f %6s  %s\n", "", "posting: CPU us a line",
                    1e6 * r.programCpu / posts, 1e6 * r.rawCpu / posts, cpuRatio, "<=1.5",
                    cpuRatio <= 1.5 ? "MET" : "NOT MET");
        std::printf("%9s  %-32s %10.1f %10.1f %7.2f\n", "", "posting: user CPU us a line",
                    1e6 * r.programUser / posts, 1e6 * r.rawUser / posts,
                    r.programUser / r.rawUser);
        // Shows a size's results before the next and perhaps much longer one starts, even when the
        // output goes to a pipe or a file.
        std::fflush(stdout);
        sqlite3_close(raw);
    }
    fs::remove_all(dir);
    // A goal that is not met shows up only in the printed table; the exit status is still 0.
    return 0;
}
