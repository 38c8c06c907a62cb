// Posting throughput: stock-in and stock-out lines through the stock ledger (one durable
// transaction per line, as the forms post them) on a database holding 1,500 stock lines and
// 200,000 journal lines, against raw SQLite making the same insert and update per transaction
// on a copy of the same file, in the same run.
//
// Usage: bench_posting [FOLDER] [LINES]   (default: a folder under the system temp folder,
// 2000 lines)
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Schema.h"
#include "core/stock/StockLedger.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {

// Builds one SQLite file, copies it, then posts the same run of line numbers to both copies in
// alternating timed blocks. Populate has to finish before the copy is made, and the copy before
// either side posts, so that both start from identical data. Setup and posting both derive their
// stock key from a line number through KeyOf, so a posted line meets a stock row that exists.
// LedgerBlock and RawBlock return seconds, which main sums per side and turns into rates and a
// ratio. A failed statement or posting ends the process before any rates are printed.
constexpr int kStockLines = 1500;
constexpr int kJournalLines = 200000;
// Counted per direction. Stock-in and stock-out lines alternate, so one voucher of each covers
// eight line numbers: 0, 2, 4, 6 for stock-in and 1, 3, 5, 7 for stock-out.
constexpr int kLinesPerVoucher = 4;

struct Key {
    std::string category, goods, batch;
};

// Distinct for every i below kStockLines, because i / 3 and i % 3 together determine i. For i = 7
// the key is 类别07, 货品-0002, B1. The raw update finds its row by all three parts, so a change here
// must keep them unique together.
Key KeyOf(int i) {
    char goods[32], batch[16], category[16];
    std::snprintf(category, sizeof category, "类别%02d", i % 20);
    std::snprintf(goods, sizeof goods, "货品-%04d", i / 3);
    std::snprintf(batch, sizeof batch, "B%d", i % 3);
    return {category, goods, batch};
}

// Accepts DONE and ROW besides OK, so the same check serves sqlite3_step as well as open and
// prepare.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Takes several statements separated by semicolons, which OpenRaw relies on for its two settings.
void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), err ? err : "?");
        std::exit(1);
    }
}

// The journals (made by the ledger, as in use) and the bulk of rows (written directly, only
// to set the scene quickly).
void Populate(const std::string& path) {
    std::string error;
    if (!CreateNewDatabase(path, &error)) {
        std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    {
        // The inner block makes the ledger and its connections go out of scope before the raw
        // connection below opens the same file.
        CADODataBase db;
        CADOXCatalog catalog;
        const std::string text = MakeConnectionText(path, "");
        if (!db.Connect(text) || !catalog.OpenCatalog(text))
            std::exit(1);
        StockLedger ledger(db, catalog);
        // Twelve months in two directions give 24 journals. The bulk insert further down builds
        // the table names itself, such as input202503 and output202503, so its year and months
        // must stay within those created here.
        for (int m = 1; m <= 12; ++m) {
            DateTime d = DateTime::Make(2025, m, 1);
            for (StockDirection dir : {StockDirection::In, StockDirection::Out})
                if (!ledger.EnsureJournalTable(dir, StockLedger::JournalTableName(dir, d)))
                    std::exit(1);
        }
    }
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    // One transaction around all the setup rows; otherwise each insert would be a commit of its
    // own with its own wait for the disk.
    Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    // An amount of 1,000,000 leaves ample stock for stock-out lines of 3 each. The total of
    // 2,000,000 makes the average cost 2 a unit, the same cost the journals and the raw stock-out
    // update use.
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO warehouse (\"group\", goods, spec, unit, amount, total) "
                             "VALUES (?, ?, ?, '个', 1000000, 2000000)",
                             -1, &st, nullptr),
          db, "prepare");
    for (int i = 0; i < kStockLines; ++i) {
        Key k = KeyOf(i);
        sqlite3_bind_text(st, 1, k.category.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, k.goods.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, k.batch.c_str(), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(st), db, "insert stock");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Direction alternates by line and the month advances every two lines: i = 0 goes to
    // input202501, i = 1 to output202501, i = 2 to input202502. After 24 lines each journal has
    // one more row and the day moves on by one, staying within 1 to 28 so that the date exists in
    // every month.
    for (int i = 0; i < kJournalLines; ++i) {
        const bool out = i % 2 == 1;
        const int month = 1 + (i / 2) % 12;
        char table[32], date[32];
        std::snprintf(table, sizeof table, "%s2025%02d", out ? "output" : "input", month);
        std::snprintf(date, sizeof date, "2025-%02d-%02d 00:00:00", month, 1 + (i / 24) % 28);
        Key k = KeyOf(i % kStockLines);
        // A table name cannot be a bound parameter, and the target changes from line to line, so
        // the statement is built and prepared anew for each row. Stock-out journals take the two
        // extra cost columns.
        std::string sql =
            std::string("INSERT INTO ") + table +
            " (date, \"group\", goods, number, spec, mode, unit, price, amount, "
            "total, client, person, paper" +
            (out ? ", inprice, intotal" : "") +
            ") VALUES (?, ?, ?, 'C', ?, '采购入库', '个', 2, 1, 2, '甲公司', '张三', ?" +
            (out ? ", 2, 2" : "") + ")";
        Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare journal");
        sqlite3_bind_text(st, 1, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, k.category.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, k.goods.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, k.batch.c_str(), -1, SQLITE_TRANSIENT);
        std::string paper = std::to_string(i / 8 + 1);
        sqlite3_bind_text(st, 5, paper.c_str(), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(st), db, "insert journal");
        sqlite3_finalize(st);
    }
    // RawBlock's counter statements are updates, which would change nothing if the table had no
    // row.
    Exec(db,
         "INSERT INTO paper (input, output, clientin, clientout, goodsid) "
         "VALUES (20000, 20000, 1, 1, 1)");
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

using Clock = std::chrono::steady_clock;

// One block of lines through the ledger; returns seconds.
double LedgerBlock(StockLedger& ledger, int first, int count) {
    auto start = Clock::now();
    // One running voucher number per direction, indexed by out. Both start empty in every block,
    // so a block that begins in the middle of a voucher, as at i = 20, also begins with no number
    // to reuse.
    std::string voucher[2];
    for (int i = first; i < first + count; ++i) {
        const bool out = i % 2 == 1;
        // 7 shares no factor with 1500, so 1500 consecutive lines touch every stock row once
        // before any repeats. RawBlock uses the same formula and so hits the same rows.
        Key k = KeyOf((i * 7) % kStockLines);
        JournalLine l;
        // A fixed December date sends every line to the 202512 journals, the same two tables that
        // OpenRaw prepares its inserts for.
        l.date = DateTime::Make(2025, 12, 15);
        l.category = k.category;
        l.goods = k.goods;
        l.batch = k.batch;
        l.code = "C";
        l.mode = out ? "销售出库" : "采购入库";
        l.unit = "个";
        l.price = 2.5;
        l.quantity = 3;
        l.amount = 7.5;
        l.partner = "甲公司";
        l.operatorName = "张三";
        l.defaultInPrice = 2;
        // The first line of every voucher takes a number; the next lines reuse it.
        if ((i / 2) % kLinesPerVoucher == 0)
            voucher[out].clear();
        l.voucher = voucher[out];
        PostResult r = out ? ledger.PostStockOutLine(l) : ledger.PostStockInLine(l);
        if (!r.ok) {
            std::fprintf(stderr, "posting failed: %s\n", r.text.c_str());
            std::exit(1);
        }
        // Hands the number on to the next line of the same direction, two steps later in the loop.
        voucher[out] = r.voucher;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Connection and prepared statements for the raw side. The arrays are indexed by direction, 0 for
// stock-in and 1 for stock-out. Copies share the same handles.
struct Raw {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert[2] = {nullptr, nullptr};
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* counter[2] = {nullptr, nullptr};
};

// Prepares everything once, outside the timed blocks, so RawBlock pays only for binding and
// running the statements.
Raw OpenRaw(const std::string& path) {
    Raw r;
    Check(sqlite3_open(path.c_str(), &r.db), r.db, "open raw");
    // The settings the data layer runs with: rollback journal, every commit synced.
    Exec(r.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
    sqlite3_busy_timeout(r.db, 10000);
    for (int out = 0; out < 2; ++out) {
        std::string sql = std::string("INSERT INTO ") + (out ? "output202512" : "input202512") +
                          " (date, \"group\", goods, number, spec, mode, unit, price, amount, "
                          "total, client, person, paper" +
                          (out ? ", inprice, intotal" : "") +
                          ") VALUES ('2025-12-15 00:00:00', ?, ?, 'C', ?, 'm', '个', 2.5, 3, 7.5, "
                          "'甲公司', '张三', ?" +
                          (out ? ", 2, 6" : "") + ")";
        Check(sqlite3_prepare_v2(r.db, sql.c_str(), -1, &r.insert[out], nullptr), r.db, "prep");
        std::string c =
            std::string("UPDATE paper SET ") + (out ? "output = output + 1" : "input = input + 1");
        Check(sqlite3_prepare_v2(r.db, c.c_str(), -1, &r.counter[out], nullptr), r.db, "prep");
    }
    Check(sqlite3_prepare_v2(r.db,
                             "UPDATE warehouse SET amount = amount + ?, total = total + ? "
                             "WHERE \"group\" = ? AND goods = ? AND spec = ?",
                             -1, &r.update, nullptr),
          r.db, "prep");
    return r;
}

// Posts the same line numbers as LedgerBlock, each in its own transaction: the counter when a
// voucher starts, then the journal insert, then the stock update.
double RawBlock(Raw& r, int first, int count) {
    auto start = Clock::now();
    for (int i = first; i < first + count; ++i) {
        const int out = i % 2;
        Key k = KeyOf((i * 7) % kStockLines);
        // Takes the write lock at the start instead of at the first write inside the transaction.
        Exec(r.db, "BEGIN IMMEDIATE");
        // True for i = 0 and 1, then again for 8 and 9: once per voucher and direction.
        if ((i / 2) % kLinesPerVoucher == 0) {
            Check(sqlite3_step(r.counter[out]), r.db, "counter");
            sqlite3_reset(r.counter[out]);
        }
        sqlite3_stmt* ins = r.insert[out];
        sqlite3_bind_text(ins, 1, k.category.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, k.goods.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, k.batch.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, "1", -1, SQLITE_STATIC);
        Check(sqlite3_step(ins), r.db, "insert");
        // A statement that has been stepped must be reset before new values can be bound to it on
        // the next round.
        sqlite3_reset(ins);
        // Stock-in adds 3 units worth 7.5 (3 at 2.5); stock-out removes 3 units at their cost of
        // 2, so 6, matching the intotal written by the insert.
        sqlite3_bind_double(r.update, 1, out ? -3 : 3);
        sqlite3_bind_double(r.update, 2, out ? -6 : 7.5);
        sqlite3_bind_text(r.update, 3, k.category.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(r.update, 4, k.goods.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(r.update, 5, k.batch.c_str(), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(r.update), r.db, "update");
        sqlite3_reset(r.update);
        Exec(r.db, "COMMIT");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kestrel-bench-posting";
    const int lines = argc > 2 ? std::atoi(argv[2]) : 2000;
    std::error_code ec;
    // Deletes everything in the folder, including one named on the command line, so it must be a
    // folder given over to this benchmark. An error here is ignored, while create_directories
    // throws if it fails.
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const std::string ledgerPath = (folder / "ledger.db").string();
    const std::string rawPath = (folder / "raw.db").string();

    auto t0 = Clock::now();
    Populate(ledgerPath);
    // Has to come after Populate has closed its connection and before the ledger opens the file,
    // so that the copy is a complete database.
    fs::copy_file(ledgerPath, rawPath);
    std::printf(
        "database: %d stock lines, %d journal lines in 24 monthly journals (set up in "
        "%.1f s)\n",
        kStockLines, kJournalLines, std::chrono::duration<double>(Clock::now() - t0).count());

    CADODataBase db;
    CADOXCatalog catalog;
    const std::string text = MakeConnectionText(ledgerPath, "");
    if (!db.Connect(text) || !catalog.OpenCatalog(text))
        return 1;
    StockLedger ledger(db, catalog);
    Raw raw = OpenRaw(rawPath);

    // Alternating blocks, so that both sides see the same disk conditions.
    const int block = 250;
    double ledgerSeconds = 0, rawSeconds = 0;
    int done = 0;
    // Uses line numbers 0 to 19; the counted lines start at 20, so both sides carry on through the
    // same sequence.
    LedgerBlock(ledger, 0, 20);  // warm-up (not counted)
    RawBlock(raw, 0, 20);
    while (done < lines) {
        // The last block may be shorter: 2100 lines make eight blocks of 250 and one of 100.
        int n = std::min(block, lines - done);
        ledgerSeconds += LedgerBlock(ledger, 20 + done, n);
        rawSeconds += RawBlock(raw, 20 + done, n);
        done += n;
    }
    const double ledgerRate = lines / ledgerSeconds;
    const double rawRate = lines / rawSeconds;
    std::printf(
        "ledger PostStockInLine/PostStockOutLine: %d lines in %.2f s = %.0f lines/s "
        "(%.2f ms a line)\n",
        lines, ledgerSeconds, ledgerRate, 1000 * ledgerSeconds / lines);
    std::printf(
        "raw SQLite insert + update per transaction: %d lines in %.2f s = %.0f lines/s "
        "(%.2f ms a line)\n",
        lines, rawSeconds, rawRate, 1000 * rawSeconds / lines);
    // Both rates cover the same number of lines, so this equals raw seconds over ledger seconds.
    // With 4.0 s raw and 4.5 s through the ledger it is 0.89, which meets the goal. The verdict is
    // only printed; the exit code stays 0 either way.
    std::printf("ledger / raw = %.2f (goal: at least 0.85) %s\n", ledgerRate / rawRate,
                ledgerRate / rawRate >= 0.85 ? "MET" : "NOT MET");
    return 0;
}
