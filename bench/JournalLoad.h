/*
 * Builds a benchmark shop in two stages. Populate first has the schema and the monthly journal
 * tables made through the ledger, then reopens the file as a plain SQLite connection and fills it
 * in one transaction. The voucher rows go straight into the journals while a map in memory keeps
 * the running quantity and value of each stock line. That map prices the stock-outs and, once the
 * vouchers are read, becomes the warehouse rows, so the result depends on the order of the voucher
 * file. The goods catalogue comes last, just before the commit.
 */
#pragma once
// A year of the workload generator's vouchers bulk-loaded into the journal tables the ledger
// makes (plain SQL, one transaction), each stock-out line costed at the average of its stock
// line as the ledger does, with the stock lines they leave and the goods catalogue: the shop the
// report benchmarks read. A failure is said on standard
// error and ends the program.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Csv.h"
#include "core/data/Schema.h"
#include "core/stock/StockLedger.h"

namespace kestrel::bench {

// Does not return, so callers need no clean-up path: a load that fails part-way ends the process
// before the COMMIT.
[[noreturn]] inline void LoadFailed(const std::string& what) {
    std::fprintf(stderr, "loading the journals: %s\n", what.c_str());
    std::exit(1);
}

// For statements whose rows nobody needs, as no callback is passed. SQLite's message is not freed
// because LoadFailed ends the process.
inline void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
        LoadFailed(sql + ": " + (err ? err : "?"));
}

// An empty field is stored as NULL, not as an empty string. SQLITE_TRANSIENT makes SQLite copy the
// text at once, so callers may pass temporaries such as key.substr(...) that are gone before
// sqlite3_step runs.
inline void BindText(sqlite3_stmt* st, int at, const std::string& v) {
    if (v.empty())
        sqlite3_bind_null(st, at);
    else
        sqlite3_bind_text(st, at, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Loads vouchers.csv into the monthly journals, costing each stock-out line at the average of
// its stock line as the ledger does.
inline long Populate(const std::string& path, const std::string& vouchers,
                     const std::string& goodsCsv) {
    std::string error;
    if (!CreateNewDatabase(path, &error))
        LoadFailed("cannot create " + path + ": " + error);
    {
        // These objects live only inside this block, so they are destroyed before sqlite3_open
        // opens the same file below.
        CADODataBase db;
        CADOXCatalog catalog;
        const std::string text = MakeConnectionText(path, "");
        if (!db.Connect(text) || !catalog.OpenCatalog(text))
            LoadFailed("cannot open " + path);
        StockLedger ledger(db, catalog);
        // Makes the tables of both directions for the twelve months of 2025; the inserts below
        // rely on them, as this function makes no table for another year.
        for (int m = 1; m <= 12; ++m) {
            const DateTime d = DateTime::Make(2025, m, 1);
            for (StockDirection dir : {StockDirection::In, StockDirection::Out})
                if (!ledger.EnsureJournalTable(dir, StockLedger::JournalTableName(dir, d)))
                    LoadFailed("cannot create the journals");
        }
    }
    std::ifstream in(vouchers);
    std::vector<CsvColumn> columns;
    for (const char* c :
         {"direction", "date", "voucher", "mode", "partner", "category", "goods", "code", "batch",
          "unit", "price", "quantity", "amount", "operator", "person1", "approver", "remark"})
        columns.push_back({c, 1000});
    CsvReader csv(in, columns);
    if (!in || !csv.ReadHeader())
        LoadFailed("cannot read " + vouchers);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        LoadFailed("open");
    Exec(db, "BEGIN");
    // One prepared statement per journal table, made when its first line turns up and kept until
    // all vouchers are read, so the SQL is not parsed again for every line.
    std::map<std::string, sqlite3_stmt*> inserts;
    struct Stock {
        double quantity = 0, value = 0;
    };
    // Keyed by category, goods and batch joined with the character 0x1f; code and unit play no
    // part in telling stock lines apart.
    std::map<std::string, Stock> stock;
    long lines = 0;
    for (CsvReader::Status status; (status = csv.Next()) != CsvReader::Status::End;) {
        if (status != CsvReader::Status::Record)
            LoadFailed("vouchers.csv line " + std::to_string(csv.LineNumber()) + ": " +
                       csv.Error());
        // Only the exact word "out" makes a stock-out; any other direction is posted as a
        // stock-in.
        const bool out = csv.Field("direction") == "out";
        const std::string date = csv.Field("date");
        // Takes year and month by position from a YYYY-MM-DD date: "out" with 2025-03-01 gives
        // output202503.
        const std::string table =
            std::string(out ? "output" : "input") + date.substr(0, 4) + date.substr(5, 2);
        // A reference into the map: a table seen for the first time yields a null entry, which the
        // prepare below fills in place.
        sqlite3_stmt*& st = inserts[table];
        if (!st) {
            // The names shift between file and table: the file's quantity goes into column amount
            // and its amount into total. Placeholders 17 and 18 exist only in the stock-out
            // tables.
            const std::string sql =
                "INSERT INTO " + table +
                " (date, \"group\", goods, number, spec, mode, unit, price, amount, total, client,"
                " person, person1, taster, remark, paper" +
                (out ? ", inprice, intotal" : "") +
                ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?" + (out ? ", ?, ?" : "") +
                ")";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
                LoadFailed(sqlite3_errmsg(db));
        }
        const double price = std::atof(csv.Field("price").c_str());
        const double quantity = std::atof(csv.Field("quantity").c_str());
        const double amount = std::atof(csv.Field("amount").c_str());
        const std::string dateText = date + " 00:00:00";
        sqlite3_bind_text(st, 1, dateText.c_str(), -1, SQLITE_TRANSIENT);
        // The order must follow the column list of the INSERT, here placeholders 2 to 7; the
        // second list below fills 11 to 16.
        const char* texts[] = {"category", "goods", "code", "batch", "mode", "unit"};
        for (int i = 0; i < 6; ++i) BindText(st, 2 + i, csv.Field(texts[i]));
        sqlite3_bind_double(st, 8, price);
        sqlite3_bind_double(st, 9, quantity);
        sqlite3_bind_double(st, 10, amount);
        const char* more[] = {"partner", "operator", "person1", "approver", "remark", "voucher"};
        for (int i = 0; i < 6; ++i) BindText(st, 11 + i, csv.Field(more[i]));
        Stock& s = stock[csv.Field("category") + '\x1f' + csv.Field("goods") + '\x1f' +
                         csv.Field("batch")];
        if (out) {
            // Moving average: 10 in for 25.00 and 10 in for 35.00 leave 20 worth 60.00, so 5 out
            // cost 3.00 each and leave 15 worth 45.00, still 3.00 each. With no stock to average,
            // the cost is taken as 80% of the selling price, 2.00 for a price of 2.50; the small
            // threshold keeps a rounding remainder from being divided by.
            const double costPrice = s.quantity > 1e-11 ? s.value / s.quantity : price * 0.8;
            const double cost = costPrice * quantity;
            sqlite3_bind_double(st, 17, costPrice);
            sqlite3_bind_double(st, 18, cost);
            s.quantity -= quantity;
            s.value -= cost;
        } else {
            s.quantity += quantity;
            s.value += amount;
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            LoadFailed(sqlite3_errmsg(db));
        // Resetting keeps the old bindings, which is harmless because every placeholder is bound
        // again for each line.
        sqlite3_reset(st);
        ++lines;
    }
    for (auto& [table, st] : inserts) sqlite3_finalize(st);
    // The stock lines the postings leave, and the goods catalogue.
    sqlite3_stmt* put = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO warehouse (\"group\", goods, spec, unit, amount, total) "
                           "VALUES (?, ?, ?, '个', ?, ?)",
                           -1, &put, nullptr) != SQLITE_OK)
        LoadFailed(sqlite3_errmsg(db));
    for (const auto& [key, line] : stock) {
        // Splits the key at its two separators; an empty batch leaves nothing after the second one
        // and is stored as NULL.
        const size_t a = key.find('\x1f'), b = key.find('\x1f', a + 1);
        BindText(put, 1, key.substr(0, a));
        BindText(put, 2, key.substr(a + 1, b - a - 1));
        BindText(put, 3, key.substr(b + 1));
        sqlite3_bind_double(put, 4, line.quantity);
        sqlite3_bind_double(put, 5, line.value);
        if (sqlite3_step(put) != SQLITE_DONE)
            LoadFailed(sqlite3_errmsg(db));
        sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    std::ifstream goodsFile(goodsCsv);
    std::vector<CsvColumn> goodsColumns;
    // The barcode and remark columns are declared here, but the INSERT below does not store them.
    for (const char* c : {"category", "name", "code", "barcode", "unit", "limitup", "limitdown",
                          "location", "remark", "inprice", "outprice"})
        goodsColumns.push_back({c, 1000});
    CsvReader goods(goodsFile, goodsColumns);
    if (!goodsFile || !goods.ReadHeader())
        LoadFailed("cannot read " + goodsCsv);
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO goods (goodsid, \"group\", name, number, unit, limitup, "
                           "limitdown, location, inprice, outprice) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?)",
                           -1, &put, nullptr) != SQLITE_OK)
        LoadFailed(sqlite3_errmsg(db));
    int id = 0;
    for (CsvReader::Status status; (status = goods.Next()) != CsvReader::Status::End;) {
        if (status != CsvReader::Status::Record)
            LoadFailed("goods.csv: " + goods.Error());
        // Numbers the goods from 1 in the order of the file.
        sqlite3_bind_int(put, 1, ++id);
        BindText(put, 2, goods.Field("category"));
        BindText(put, 3, goods.Field("name"));
        BindText(put, 4, goods.Field("code"));
        BindText(put, 5, goods.Field("unit"));
        sqlite3_bind_double(put, 6, std::atof(goods.Field("limitup").c_str()));
        sqlite3_bind_double(put, 7, std::atof(goods.Field("limitdown").c_str()));
        BindText(put, 8, goods.Field("location"));
        sqlite3_bind_double(put, 9, std::atof(goods.Field("inprice").c_str()));
        sqlite3_bind_double(put, 10, std::atof(goods.Field("outprice").c_str()));
        if (sqlite3_step(put) != SQLITE_DONE)
            LoadFailed(sqlite3_errmsg(db));
        sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    // Must come before the close, which would roll back a transaction still open.
    Exec(db, "COMMIT");
    sqlite3_close(db);
    // Counts voucher lines only, not the warehouse or goods rows.
    return lines;
}

}  // namespace kestrel::bench
