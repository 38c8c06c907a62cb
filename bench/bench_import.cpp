// Imports of generated data (goods, partners, modes, vouchers) through the import code the
// command-line tool runs, against raw SQLite writing the same rows on a database of the same
// shape, in the same run: goods and partners in one batched transaction, voucher lines one
// durable transaction per voucher (a journal insert and a stock update or insert per line).
//
// Usage: bench_import [GOODS] [PARTNERS] [VOUCHER_LINES]   (default 50000 2500 4000)
// The data comes from the workload generator (KESTREL_WORKLOAD, default
// shared/bench/gen_workload.py beside the source tree).
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "core/data/Csv.h"
#include "core/data/ImportBatch.h"
#include "core/data/Schema.h"
#include "core/master/GoodsCsv.h"
#include "core/master/ModeCsv.h"
#include "core/master/PartnerCsv.h"
#include "core/stock/StockLedger.h"
#include "core/stock/VoucherChecks.h"
#include "core/stock/VoucherImport.h"

using namespace kestrel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Wall-clock seconds since t0, so waits for the disk count. The steady clock keeps a change of the
// system time from bending a measurement.
double Since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), err ? err : "?");
        std::exit(1);
    }
}

// The caller owns the returned statement and must finalize it before closing its connection. Bad
// SQL, including a table that doesn't exist, ends the program here.
sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

// Accepts a row as well as completion, and doesn't reset the statement. The caller resets it
// before binding the next values, since SQLite refuses to bind to a statement that has been
// stepped and not reset.
void Step(sqlite3* db, sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "step: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Creates a database at path and gives it the twenty-four journal tables of 2025, an input and an
// output one for each month. With program set, StockLedger makes them; otherwise they are built
// column by column through the catalog. Failure to create the file ends the program, so callers go
// on without a check.
void MakeDatabase(const std::string& path, bool program) {
    std::string error;
    if (!CreateNewDatabase(path, &error)) {
        std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    // Journals of the year. The program's are made as the ledger makes every journal (with its
    // indexes, which the schema upgrade also gives the journals of older files); the raw side's
    // have none, so its inserts maintain no index.
    CADOXCatalog catalog;
    catalog.OpenCatalog(MakeConnectionText(path, ""));
    if (program) {
        CADODataBase db;
        if (!db.Connect(MakeConnectionText(path, "")))
            std::exit(1);
        StockLedger ledger(db, catalog);
        for (int m = 1; m <= 12; ++m)
            for (StockDirection d : {StockDirection::In, StockDirection::Out})
                if (!ledger.EnsureJournalTable(
                        d, StockLedger::JournalTableName(d, DateTime::Make(2025, m, 1))))
                    std::exit(1);
        return;
    }
    for (int m = 1; m <= 12; ++m) {
        for (bool out : {false, true}) {
            char name[32];
            // The month is padded to two digits, giving names such as output202503. RawVouchers
            // puts the same name together from a line's date, so the two forms must stay alike.
            std::snprintf(name, sizeof name, "%s2025%02d", out ? "output" : "input", m);
            CADOXTable table(catalog);
            table.DefineTable(name);
            for (const auto& c : JournalColumns(out)) {
                CADOXField f(table);
                f.SetFieldName(c.name);
                f.SetFieldType(c.type);
                table.AppendField(f);
            }
            catalog.AppendTable(table);
        }
    }
}

// Returns the records of a CSV file with just the wanted columns, in the order of the columns
// argument and not that of the file. The callers rely on this, because the values are later bound
// by position to the placeholders of an INSERT. An unaccepted header gives an empty result.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path,
                                              const std::vector<std::string>& columns) {
    std::ifstream in(path, std::ios::binary);
    // Every column of the file's header is known; the wanted ones are kept.
    std::string header;
    {
        // The header is read through a second stream so that the first one still stands at the
        // start of the file when CsvReader reads the header itself.
        std::ifstream first(path, std::ios::binary);
        std::getline(first, header);
    }
    // A UTF-8 byte order mark would otherwise become part of the first column's name, and that
    // name would then match no wanted column.
    if (header.rfind("\xEF\xBB\xBF", 0) == 0)
        header.erase(0, 3);
    std::vector<CsvColumn> cs;
    std::stringstream names(header);
    // The header is split at every comma without regard to quotes, so column names must not
    // contain commas.
    for (std::string c; std::getline(names, c, ',');) {
        // The file is opened in binary mode, so a CRLF line end leaves a carriage return on the
        // last name.
        if (!c.empty() && c.back() == '\r')
            c.pop_back();
        cs.push_back({c, 65535});
    }
    CsvReader reader(in, cs);
    std::vector<std::vector<std::string>> rows;
    if (!reader.ReadHeader())
        return rows;
    while (reader.Next() == CsvReader::Status::Record) {
        std::vector<std::string> row;
        for (const auto& c : columns) row.push_back(reader.Field(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Binds the values to parameters 1, 2, 3 and so on, so their order must be that of the
// placeholders. An empty string becomes NULL, which is why the stock lookup in RawVouchers
// compares spec with IS. Numbers are bound as text too, and the column's affinity decides how they
// are stored. SQLITE_TRANSIENT makes SQLite copy each text; callers pass temporary lists that are
// gone before the statement is stepped.
void BindAll(sqlite3_stmt* st, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].empty())
            sqlite3_bind_null(st, static_cast<int>(i) + 1);
        else
            sqlite3_bind_text(st, static_cast<int>(i) + 1, values[i].c_str(), -1, SQLITE_TRANSIENT);
    }
}

// The rows in one transaction, or (every > 0) in durable commits of that many rows.
double RawBatched(sqlite3* db, const std::string& sql,
                  const std::vector<std::vector<std::string>>& rows, size_t every = 0) {
    // The clock also covers preparing the statement and the last COMMIT, where the synced writing
    // takes place. Reading the CSV is done by the callers beforehand and isn't counted.
    const auto t0 = Clock::now();
    Exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* st = Prepare(db, sql);
    size_t n = 0;
    for (const auto& r : rows) {
        BindAll(st, r);
        Step(db, st);
        sqlite3_reset(st);
        // With every at 1000 and 2,500 rows, commits follow rows 1000 and 2000, and the COMMIT
        // after the loop takes the last 500. When the rows divide evenly, that last COMMIT closes
        // an empty transaction. With every at 0 the counter isn't touched and everything goes into
        // one transaction.
        if (every && ++n % every == 0) {
            Exec(db, "COMMIT");
            Exec(db, "BEGIN IMMEDIATE");
        }
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    return Since(t0);
}

// direction,date,voucher,partner,category,goods,batch,unit,price,quantity,amount
double RawVouchers(sqlite3* db, const std::vector<std::vector<std::string>>& lines) {
    const auto t0 = Clock::now();
    // One INSERT for each journal table, prepared when a line first needs it and reused
    // afterwards, so preparing isn't repeated for every line.
    std::map<std::string, sqlite3_stmt*> inserts;
    sqlite3_stmt* find =
        Prepare(db,
                "SELECT rowid, amount, total FROM warehouse WHERE \"group\" = ? AND goods = ? AND "
                "spec IS ?");
    // The new amounts are worked out in C++ and written by rowid, so the row found by the lookup
    // is the one changed, without a second search by goods.
    sqlite3_stmt* update =
        Prepare(db, "UPDATE warehouse SET amount = ?, total = ? WHERE rowid = ?");
    sqlite3_stmt* add = Prepare(db,
                                "INSERT INTO warehouse (\"group\", goods, spec, unit, amount, "
                                "total) VALUES (?, ?, ?, ?, ?, ?)");
    std::string open;
    for (const auto& l : lines) {
        // Direction and voucher number together mark a voucher, so an in and an out voucher with
        // the same number get separate transactions. Only neighbouring lines are compared: a
        // voucher's lines must stand together in the file, or it is committed in several parts.
        const std::string key = l[0] + l[2];
        if (key != open) {
            if (!open.empty())
                Exec(db, "COMMIT");
            Exec(db, "BEGIN IMMEDIATE");
            open = key;
        }
        const bool out = l[0] == "out";
        // A date of 2025-03-14 on an out line gives output202503: characters 0 to 3 are the year,
        // 5 and 6 the month. MakeDatabase makes journals for 2025 alone, so a line of another year
        // would end the program when its INSERT is prepared.
        const std::string table =
            (out ? "output" : "input") + l[1].substr(0, 4) + l[1].substr(5, 2);
        // This is a reference into the map, null on first use, so the assignment below stores the
        // prepared statement for later lines.
        sqlite3_stmt*& ins = inserts[table];
        if (!ins)
            ins = Prepare(db, "INSERT INTO " + table +
                                  " (date, paper, client, \"group\", goods, spec, unit, price, "
                                  "amount, total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const std::string date = l[1] + " 00:00:00";
        BindAll(ins, {date, l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10]});
        Step(db, ins);
        sqlite3_reset(ins);
        const double quantity = std::atof(l[9].c_str()), amount = std::atof(l[10].c_str());
        BindAll(find, {l[4], l[5], l[6]});
        if (sqlite3_step(find) == SQLITE_ROW) {
            // The columns are read before the reset, because their values are no longer available
            // after it. The reset also ends the read before the same table is written.
            const sqlite3_int64 id = sqlite3_column_int64(find, 0);
            const double have = sqlite3_column_double(find, 1),
                         total = sqlite3_column_double(find, 2);
            sqlite3_reset(find);
            // With 10 in stock worth 50, an out line of 3 for 15 leaves 7 worth 35, and an in line
            // of the same size makes 13 worth 65.
            sqlite3_bind_double(update, 1, out ? have - quantity : have + quantity);
            sqlite3_bind_double(update, 2, out ? total - amount : total + amount);
            sqlite3_bind_int64(update, 3, id);
            Step(db, update);
            sqlite3_reset(update);
        } else {
            sqlite3_reset(find);
            // The four texts fill parameters 1 to 4, and quantity and amount follow as real
            // numbers in 5 and 6.
            BindAll(add, {l[4], l[5], l[6], l[7]});
            sqlite3_bind_double(add, 5, quantity);
            sqlite3_bind_double(add, 6, amount);
            Step(db, add);
            sqlite3_reset(add);
        }
    }
    // The loop commits a voucher only when the next one begins, so the last one is committed here.
    // With no lines at all there is no open transaction to commit.
    if (!open.empty())
        Exec(db, "COMMIT");
    for (auto& [name, st] : inserts) sqlite3_finalize(st);
    sqlite3_finalize(find);
    sqlite3_finalize(update);
    sqlite3_finalize(add);
    return Since(t0);
}

// Both rates are worked out from the same count, so their relation is the inverse of the time
// ratio: 3 s against 1 s prints 3.00, while the program's rate is a third of the raw one.
void Line(const char* what, long count, double program, double raw) {
    std::printf(
        "%-34s %7ld rows: program %8.2f s (%8.0f/s), raw %8.2f s (%8.0f/s), "
        "program/raw time %.2f\n",
        what, count, program, count / program, raw, count / raw, program / raw);
}

// Posting as the catalogue grows: the same voucher lines imported, chunk by chunk in turn, into a
// database whose catalogue holds the file's 500 goods and into one that also holds 49,500 more
// (each with a stock line). Returns false when an import refuses a line.
bool CatalogueGrowth(const fs::path& dir, const std::string& gen, long lines) {
    // This comparison generates its own data in a subfolder, since the files made by main have a
    // different number of goods. The two line counts add up to lines even when it is odd: 4001
    // gives 2000 in and 2001 out.
    const fs::path data = dir / "growth";
    fs::create_directories(data);
    const std::string command = "python3 '" + gen + "' --out '" + data.string() +
                                "' --goods 500 --suppliers 50 --customers 200 --in-lines " +
                                std::to_string(lines / 2) + " --out-lines " +
                                std::to_string(lines - lines / 2) + " > /dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    // The voucher lines in chunks that end where a voucher ends.
    std::ifstream in(data / "vouchers.csv", std::ios::binary);
    std::string header, line;
    std::getline(in, header);
    std::vector<std::string> all;
    while (std::getline(in, line))
        if (!line.empty())
            all.push_back(line);
    // The key is the direction and the voucher number with the date left out: out,2025-03-01,V7
    // followed by more fields gives out,V7. It finds the first three commas by plain search, so
    // these fields must not hold quoted commas.
    auto keyOf = [](const std::string& l) {
        const size_t a = l.find(','), b = l.find(',', a + 1), c = l.find(',', b + 1);
        return l.substr(0, a) + l.substr(b, c - b);
    };
    constexpr size_t kChunks = 4;
    std::vector<std::string> chunks(1, header + "\n");
    for (size_t i = 0; i < all.size(); ++i) {
        if (i > 0 && chunks.size() < kChunks && i >= chunks.size() * all.size() / kChunks &&
            keyOf(all[i]) != keyOf(all[i - 1]))
            chunks.push_back(header + "\n");
        chunks.back() += all[i] + "\n";
    }
    // Everything kept for one of the two databases. Index 0 is the small catalogue and index 1 the
    // large one, which the direct inserts and the final figures rely on. Times and posted lines
    // add up over all chunks.
    struct Side {
        std::string path;
        CADODataBase db;
        CADOXCatalog catalog;
        double seconds = 0;
        double cpu = 0;  // processor time (the wait for the disk left out)
        long posted = 0;
    } sides[2];
    for (int s = 0; s < 2; ++s) {
        Side& side = sides[s];
        side.path = (data / (s ? "large.mdb" : "small.mdb")).string();
        MakeDatabase(side.path, true);
        const std::string text = MakeConnectionText(side.path, "");
        if (!side.db.Connect(text) || !side.catalog.OpenCatalog(text))
            return false;
        std::ostringstream report;
        std::istringstream modes("direction,name\nin,采购入库\nout,销售出库\n");
        ImportModesCsv(side.db, modes, "modes.csv", report);
        std::ifstream goods(data / "goods.csv", std::ios::binary);
        std::ifstream partners(data / "partners.csv", std::ios::binary);
        if (ImportGoodsCsv(side.db, goods, "goods.csv", report).refused ||
            ImportPartnersCsv(side.db, true, partners, "partners.csv", report).refused)
            return false;
    }
    {
        // The larger catalogue's other goods and their stock lines, written directly (only to set
        // the scene quickly).
        sqlite3* db = nullptr;
        // A separate connection writes these rows. It commits and closes before the timed imports
        // start, so its lock can't hold them up and its work isn't in their times.
        sqlite3_open_v2(sides[1].path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        Exec(db, "BEGIN");
        sqlite3_stmt* goods = Prepare(db,
                                      "INSERT INTO goods (\"group\", name, number, unit, inprice, "
                                      "outprice, goodsid) VALUES (?, ?, ?, '个', 1, 2, ?)");
        sqlite3_stmt* stock = Prepare(db,
                                      "INSERT INTO warehouse (\"group\", goods, unit, amount, "
                                      "total) VALUES (?, ?, '个', 10, 10)");
        // Together with the 500 generated goods this makes 50,000. The goods are spread evenly
        // over 20 categories, 2,475 in each: number 21 gets category 类别1, code X21 and goodsid
        // 1021. The stock line repeats the category and name of its goods.
        for (int i = 0; i < 49500; ++i) {
            const std::string category = "类别" + std::to_string(i % 20);
            const std::string name = "其他货品-" + std::to_string(i);
            BindAll(goods, {category, name, "X" + std::to_string(i), std::to_string(1000 + i)});
            Step(db, goods);
            sqlite3_reset(goods);
            BindAll(stock, {category, name});
            Step(db, stock);
            sqlite3_reset(stock);
        }
        sqlite3_finalize(goods);
        sqlite3_finalize(stock);
        Exec(db, "COMMIT");
        sqlite3_close(db);
    }
    // The sides take turns on every chunk instead of running one after the other, so a slow spell
    // of the machine or disk falls on both and disturbs their ratio less.
    for (const std::string& chunk : chunks) {
        for (Side& side : sides) {
            std::ostringstream report;
            std::istringstream file(chunk);
            const auto t0 = Clock::now();
            const std::clock_t c0 = std::clock();
            // The settings are loaded as an argument of the call, so that time is measured too,
            // once for each chunk and side.
            const VoucherImportSummary v = ImportVouchersCsv(
                side.db, side.catalog, file, "vouchers.csv", report,
                LoadStockFormSettings(side.db, side.catalog), DateTime::Make(2026, 1, 1));
            side.seconds += Since(t0);
            side.cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
            side.posted += v.posted;
            if (v.refused) {
                std::fprintf(stderr, "refused lines:\n%s", report.str().substr(0, 2000).c_str());
                return false;
            }
        }
    }
    // Lines per second of wall time. 950 against 1,000 prints 0.95; the goal is only printed, and
    // missing it doesn't change the return value.
    const double small = sides[0].posted / sides[0].seconds,
                 large = sides[1].posted / sides[1].seconds;
    std::printf(
        "voucher import, catalogue of 500 goods: %ld lines, %.0f/s; of 50,000 goods (and their "
        "stock lines): %ld lines, %.0f/s; 50,000 / 500 = %.2f (goal: at least 0.90)\n",
        sides[0].posted, small, sides[1].posted, large, large / small);
    std::printf("  processor time a line: %.3f ms (500 goods), %.3f ms (50,000 goods)\n",
                1000 * sides[0].cpu / sides[0].posted, 1000 * sides[1].cpu / sides[1].posted);
    return true;
}

}  // namespace

// Generates the data, times the program's imports, then times raw SQLite on the same files, prints
// the comparison and ends with the catalogue growth test. A missing generator, a refused line or a
// failed step gives status 1; a missed goal does not.
int main(int argc, char** argv) {
    const long goods = argc > 1 ? std::atol(argv[1]) : 50000;
    const long partners = argc > 2 ? std::atol(argv[2]) : 2500;
    const long lines = argc > 3 ? std::atol(argv[3]) : 4000;
    const fs::path dir = fs::temp_directory_path() / "kestrel-bench-import";
    // A run that stops early leaves its files behind, and this clears them so that old databases
    // don't mix with the new data.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string gen = bench::WorkloadGenerator();
    if (gen.empty())
        return 1;
    // A fifth of the partners are suppliers and the rest customers, so the default 2500 gives 500
    // and 2000. Subtracting instead of dividing twice keeps the totals exact when they don't
    // divide evenly.
    const std::string command =
        "python3 '" + gen + "' --out '" + dir.string() + "' --goods " + std::to_string(goods) +
        " --suppliers " + std::to_string(partners / 5) + " --customers " +
        std::to_string(partners - partners / 5) + " --in-lines " + std::to_string(lines / 2) +
        " --out-lines " + std::to_string(lines - lines / 2) + " > /dev/null";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "the workload generator failed: %s\n", command.c_str());
        return 1;
    }
    const std::string programDb = (dir / "program.mdb").string(),
                      rawDb = (dir / "raw.mdb").string(),
                      rawBatchesDb = (dir / "raw-batches.mdb").string();
    // Each way of writing gets its own file, so all three start from the same state and none is
    // slowed by rows another has added.
    MakeDatabase(programDb, true);
    MakeDatabase(rawDb, false);
    MakeDatabase(rawBatchesDb, false);

    CADODataBase db;
    CADOXCatalog catalog;
    const std::string text = MakeConnectionText(programDb, "");
    if (!db.Connect(text) || !catalog.OpenCatalog(text))
        return 1;
    // The imports all write to this one report, which is shown only when one of them refuses a
    // line.
    std::ostringstream report;
    std::istringstream modes("direction,name\nin,采购入库\nout,销售出库\n");
    ImportModesCsv(db, modes, "modes.csv", report);

    // Each of the three timings includes opening, reading and checking the CSV as well as writing.
    // The raw timings further down cover the database work alone, because ReadCsv has finished
    // before their clocks start.
    auto t0 = Clock::now();
    std::ifstream goodsIn(dir / "goods.csv", std::ios::binary);
    const GoodsImportSummary g = ImportGoodsCsv(db, goodsIn, "goods.csv", report);
    const double goodsSeconds = Since(t0);
    t0 = Clock::now();
    std::ifstream partnersIn(dir / "partners.csv", std::ios::binary);
    const PartnerImportSummary p = ImportPartnersCsv(db, true, partnersIn, "partners.csv", report);
    const double partnerSeconds = Since(t0);
    t0 = Clock::now();
    std::ifstream vouchersIn(dir / "vouchers.csv", std::ios::binary);
    const VoucherImportSummary v =
        ImportVouchersCsv(db, catalog, vouchersIn, "vouchers.csv", report,
                          LoadStockFormSettings(db, catalog), DateTime::Make(2026, 1, 1));
    const double voucherSeconds = Since(t0);
    // A refused line would leave the program with fewer rows than the raw side writes, and the
    // times could not be compared.
    if (g.refused || p.refused || v.refused) {
        std::fprintf(stderr, "refused lines:\n%s", report.str().substr(0, 2000).c_str());
        return 1;
    }

    sqlite3* raw = nullptr;
    sqlite3_open_v2(rawDb.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // These settings belong to the connection, so each timed raw connection sets them itself. With
    // synchronous=FULL every commit waits for the disk, which is what makes the number of commits
    // matter in these figures.
    Exec(raw, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    const auto goodsRows =
        ReadCsv((dir / "goods.csv").string(), {"category", "name", "code", "barcode", "unit",
                                               "location", "remark", "inprice", "outprice"});
    long id = 0;
    std::vector<std::vector<std::string>> goodsWithId;
    // The rows are copied and numbered from 1. The number goes last, to match goodsid as the tenth
    // placeholder; the nine columns read above stand in the order of the other nine.
    for (auto r : goodsRows) {
        r.push_back(std::to_string(++id));
        goodsWithId.push_back(std::move(r));
    }
    const double rawGoods =
        RawBatched(raw,
                   "INSERT INTO goods (\"group\", name, number, entry, unit, location, remark, "
                   "inprice, outprice, goodsid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   goodsWithId);
    auto partnerRows =
        ReadCsv((dir / "partners.csv").string(), {"type", "name", "contact", "phone1", "address"});
    std::vector<std::vector<std::string>> suppliers, customers;
    // The type is read before it is erased, which leaves name, contact, phone1 and address for the
    // first four placeholders. The id comes last and counts separately for each table, so the
    // first supplier and the first customer both get 1. Any type other than customer goes to the
    // suppliers.
    for (auto& r : partnerRows) {
        const bool customer = r[0] == "customer";
        r.erase(r.begin());
        r.push_back(std::to_string((customer ? customers : suppliers).size() + 1));
        (customer ? customers : suppliers).push_back(std::move(r));
    }
    const char* partnerSql = " (name, user, phone1, address, clientid) VALUES (?, ?, ?, ?, ?)";
    // Each table is written by its own call with its own transaction, and the two times are added.
    const double rawPartners =
        RawBatched(raw, std::string("INSERT INTO clientin") + partnerSql, suppliers) +
        RawBatched(raw, std::string("INSERT INTO clientout") + partnerSql, customers);
    // The same rows committed in batches of the program's size: the floor a batched import can
    // reach, since each commit writes (journal, then file, each synced) the pages its rows fell on.
    sqlite3* rawBatches = nullptr;
    sqlite3_open_v2(rawBatchesDb.c_str(), &rawBatches, SQLITE_OPEN_READWRITE, nullptr);
    Exec(rawBatches, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    const double rawGoodsBatches =
        RawBatched(rawBatches,
                   "INSERT INTO goods (\"group\", name, number, entry, unit, location, remark, "
                   "inprice, outprice, goodsid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   goodsWithId, ImportBatch::kDefaultRows);
    const double rawPartnersBatches =
        RawBatched(rawBatches, std::string("INSERT INTO clientin") + partnerSql, suppliers,
                   ImportBatch::kDefaultRows) +
        RawBatched(rawBatches, std::string("INSERT INTO clientout") + partnerSql, customers,
                   ImportBatch::kDefaultRows);
    sqlite3_close(rawBatches);
    // ReadCsv is an argument here, so it has finished before RawVouchers starts its clock. The
    // column order is the one RawVouchers uses by index, from l[0] for direction to l[10] for
    // amount.
    const double rawVouchers =
        RawVouchers(raw, ReadCsv((dir / "vouchers.csv").string(),
                                 {"direction", "date", "voucher", "partner", "category", "goods",
                                  "batch", "unit", "price", "quantity", "amount"}));
    sqlite3_close(raw);

    std::printf(
        "rollback journal, synchronous=FULL; raw SQLite on the same rows in the same run\n");
    Line("goods import (raw: one transaction)", g.added, goodsSeconds, rawGoods);
    // The 1,000 in this label and in the partner one is fixed text, while the batch size comes
    // from ImportBatch::kDefaultRows. If that constant changes, the labels must follow.
    Line("  (raw: commits of 1,000 rows)", g.added, goodsSeconds, rawGoodsBatches);
    Line("partner import (raw: one transaction)", p.added, partnerSeconds, rawPartners);
    Line("  (raw: commits of 1,000 rows)", p.added, partnerSeconds, rawPartnersBatches);
    Line("voucher import (raw: one per voucher)", v.posted, voucherSeconds, rawVouchers);
    std::printf(
        "goals: goods and partners at most 3.00, vouchers at most 1.67 (rate 0.6 of raw)\n");
    if (!CatalogueGrowth(dir, gen, lines))
        return 1;
    fs::remove_all(dir);
    return 0;
}
