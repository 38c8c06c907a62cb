// Report generators over a year of 400,000 journal lines (the workload generator's scale 10,
// bulk-loaded into the journal tables the ledger makes, with weighted-average costs), each
// against the equivalent raw SQL (a plain SELECT or GROUP BY over the same tables, every value
// read) in the same run. Times are the best of five runs.
//
// With KESTREL_BENCH_SERVER set, the database is also copied onto a database server (a
// throwaway cluster for "1", else the server of that postgresql:// URI, in a database
// kestrel_bench_reports made anew) and each report is made there too: its time, and whether its
// table is the file's, cell for cell.
//
// Usage: bench_reports [WORKLOAD_FOLDER [DATABASE_FOLDER]]
//   WORKLOAD_FOLDER holds vouchers.csv; without it the workload is generated (scale 10) with
//   ../shared/bench/gen_workload.py (or the generator KESTREL_WORKLOAD names) into a folder
//   under the system temp folder.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "JournalLoad.h"
#include "Workload.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Csv.h"
#include "core/data/DatabaseCopy.h"
#include "core/data/Schema.h"
#include "core/reports/ReportRequest.h"
#include "core/stock/StockLedger.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {

// Ends the process with status 1, so callers write no return after it: the code below a failed
// check is never reached, and nothing that follows needs to handle a half-open database.
void Die(const std::string& what) {
    std::fprintf(stderr, "bench_reports: %s\n", what.c_str());
    std::exit(1);
}

using bench::Populate;

using Clock = std::chrono::steady_clock;

// Takes the smallest wall time in milliseconds, which leaves out runs slowed by a cold cache or
// other work on the machine. The function is called once for each run and its side effects add up,
// so the callers below that push a result end with five of them after five runs.
double BestOf(int runs, const std::function<void()>& f) {
    // Larger than any real time, so the first run replaces it; with zero runs it would be returned
    // as it stands.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// Runs the query (with %s for the month's table) on every month of 2025 and reads every value
// of every row; returns the rows read.
long RawSql(sqlite3* db, const std::string& format, const std::vector<std::string>& params) {
    long rows = 0;
    for (int m = 1; m <= 12; ++m) {
        char table[32];
        // The @out mark is not SQL. It only selects the table family and is cut out before the
        // statement is prepared. For June, "FROM %s@out WHERE" becomes "FROM output202506 WHERE",
        // while "FROM %s WHERE" becomes "FROM input202506 WHERE".
        const bool out = format.find("@out") != std::string::npos;
        std::snprintf(table, sizeof table, "%s2025%02d", out ? "output" : "input", m);
        std::string sql = format;
        // Only the first %s is replaced, and the text must hold one: without it find returns npos
        // and replace throws. The query never passes through snprintf, so a percent sign elsewhere
        // in it would stay as it is.
        sql.replace(sql.find("%s"), 2, table);
        if (out)
            sql.erase(sql.find("@out"), 4);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            Die(sql + ": " + sqlite3_errmsg(db));
        // SQLite numbers its parameters from 1, hence the shift. The same values are bound again
        // for each month because each month's table has its own statement. All are bound as text,
        // the price limits "20" and "30" included.
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(st, static_cast<int>(i) + 1, params[i].c_str(), -1, SQLITE_TRANSIENT);
        const int columns = sqlite3_column_count(st);
        // Adding to a volatile obliges the compiler to keep the reads, so the raw side pays for
        // fetching each value as a report does. The sum itself is not used.
        volatile size_t sink = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Floats are read as doubles. For the other types sqlite3_column_bytes gives the
            // length as text, which makes SQLite convert an integer to text first; a NULL counts
            // 0.
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_FLOAT)
                    sink = sink + static_cast<size_t>(sqlite3_column_double(st, c));
                else
                    sink = sink + static_cast<size_t>(sqlite3_column_bytes(st, c));
            }
            ++rows;
        }
        sqlite3_finalize(st);
    }
    return rows;
}

// Runs a query once and reads every value of every row.
long RawOnce(sqlite3* db, const std::string& sql) {
    // Unlike RawSql this takes finished SQL: no month's table is filled in and nothing is bound,
    // so it suits the goods and warehouse tables, which are not split by month. Floats are also
    // measured by their text length here.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        Die(sql + ": " + sqlite3_errmsg(db));
    long rows = 0;
    volatile size_t sink = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            sink = sink + static_cast<size_t>(sqlite3_column_bytes(st, c));
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// Returns the first column of the first row as text, or an empty string when the query cannot be
// prepared, finds no row or finds NULL. It does not end the program on failure, and finalizing a
// null statement does nothing, so all these paths share one exit.
std::string First(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    // The generated workload is kept under this folder, and so is the database unless the second
    // argument names another place. Nothing here deletes the folder at the end, which lets a later
    // run find both.
    const fs::path work = fs::temp_directory_path() / "kestrel-bench-reports";
    fs::create_directories(work);
    std::string workload = argc > 1 ? argv[1] : "";
    if (workload.empty()) {
        workload = (work / "workload").string();
        // Only vouchers.csv is looked for. Once it exists the generator is not run again, so a
        // change of the scale in the command below has no effect until the old workload is
        // removed.
        if (!fs::exists(fs::path(workload) / "vouchers.csv")) {
            const std::string gen = bench::WorkloadGenerator();
            if (gen.empty())
                return 1;
            const std::string command =
                "python3 '" + gen + "' --scale 10 --out '" + workload + "' > /dev/null";
            if (std::system(command.c_str()) != 0)
                Die("cannot generate the workload");
        }
    }
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : work;
    const std::string path = (folder / "reports.mdb").string();
    // KESTREL_BENCH_REUSE=1 keeps a database loaded by an earlier run.
    if (!std::getenv("KESTREL_BENCH_REUSE") || !fs::exists(path)) {
        // Reached when the variable is absent or there is no database yet. Only the variable's
        // presence is tested, so even the value 0 keeps an existing file. The old file goes first
        // so that Populate does not load the year on top of an earlier one.
        fs::remove(path);
        const auto loadStart = Clock::now();
        const long lines = Populate(path, (fs::path(workload) / "vouchers.csv").string(),
                                    (fs::path(workload) / "goods.csv").string());
        std::printf("loaded %ld journal lines in %.1f s\n", lines,
                    std::chrono::duration<double>(Clock::now() - loadStart).count());
    }

    // The reports work through this pair, both opened on the same connection text, while the raw
    // queries below have their own SQLite handle on the same file. Neither side's timing includes
    // opening the database.
    CADODataBase db;
    CADOXCatalog catalog;
    const std::string text = MakeConnectionText(path, "");
    if (!db.Connect(text) || !catalog.OpenCatalog(text))
        Die("cannot open " + path);
    sqlite3* raw = nullptr;
    // Read-only, so the comparison queries cannot alter the tables the reports are checked on.
    // SQLite's own mutex on the handle is left out, which holds as long as one thread at a time
    // uses it; here that is the main thread.
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        Die("open raw");

    // The detail reports need filter values that occur in the data. June's tables supply them,
    // separately for each direction, because a client taken from the stock-out lines need not
    // appear among the stock-in lines. The same strings go into the report request and into the
    // raw query's parameters, so both sides select the same lines.
    const std::string customer = First(raw, "SELECT client FROM output202506 LIMIT 1");
    const std::string supplier = First(raw, "SELECT client FROM input202506 LIMIT 1");
    const std::string outCategory = First(raw, "SELECT \"group\" FROM output202506 LIMIT 1");
    const std::string outGoods = First(raw, "SELECT goods FROM output202506 LIMIT 1");
    const std::string inCategory = First(raw, "SELECT \"group\" FROM input202506 LIMIT 1");
    const std::string inGoods = First(raw, "SELECT goods FROM input202506 LIMIT 1");

    // Dates are compared as text, which gives the right order because they are written from year
    // to second with fixed widths. The upper limit carries 23:59:59 so that lines of the last day
    // are kept. The leading space matters: this is joined directly after %s or @out.
    const std::string period =
        " WHERE date >= '2025-01-01 00:00:00' AND date <= '2025-12-31 23:59:59'";
    const std::string detailColumns =
        "date, paper, mode, \"group\", goods, number, spec, unit, price, amount, total, person, "
        "person1, taster, remark";
    const std::string allColumns = detailColumns + ", client";
    const std::string full = " ORDER BY date, paper, \"group\", number, goods, spec";
    // Differs from the order above by having client as the third key, which matters only where the
    // lines of several clients are read together.
    const std::string listing = " ORDER BY date, paper, client, \"group\", number, goods, spec";

    const std::string goodsList =
        "SELECT \"group\", name, number, unit, limitdown, limitup, location FROM goods ORDER BY "
        "\"group\", number, name";
    const std::string stockSums =
        "SELECT \"group\", goods, SUM(amount) FROM warehouse GROUP BY \"group\", goods";
    // Deliberately left open at the end: the cases add their category or goods condition first and
    // then GROUP BY 1, the day. Without that grouping the sums would fold into one row for each
    // month's table.
    const std::string flowDay =
        "SELECT substr(date, 1, 10), SUM(amount), SUM(total) FROM %s" + period;
    const std::string flowDayOut =
        "SELECT substr(date, 1, 10), SUM(amount), SUM(total) FROM %s@out" + period;
    // Needs no GROUP BY, since RawSql runs it on one month's table at a time: twelve tables give
    // twelve rows, one for each month.
    const std::string flowMonth = "SELECT SUM(amount), SUM(total) FROM %s" + period;
    const std::string flowMonthOut = "SELECT SUM(amount), SUM(total) FROM %s@out" + period;
    const std::string inquireColumns =
        "date, paper, \"group\", goods, spec, mode, client, unit, price, amount, total, person, "
        "person1, taster, remark";
    const std::string inquireOrder = " ORDER BY date, paper, client, \"group\", goods, spec";
    const std::string lookupColumns =
        "date, \"group\", goods, number, mode, unit, price, amount, total, client, person, taster, "
        "remark";
    const std::string lookupOrder = " ORDER BY date, client, \"group\", goods";
    // The year's journals summed per stock line, up to its last day.
    const std::string until = " WHERE date <= '2025-12-31 23:59:59'";
    const std::string journalSums =
        "SELECT \"group\", goods, spec, SUM(amount), SUM(total) FROM %s" + until +
        " GROUP BY \"group\", goods, spec";
    // The stock-out side sums intotal where the stock-in side sums total. It is also the column
    // that the profit queries below subtract from total.
    const std::string journalSumsOut =
        "SELECT \"group\", goods, spec, SUM(amount), SUM(intotal) FROM %s@out" + until +
        " GROUP BY \"group\", goods, spec";
    // Matched with instr, so it may stand anywhere in the client's text and not just at its start.
    const std::string partnerPart = "南京";
    const std::string inPerson = First(raw, "SELECT person1 FROM input202506 LIMIT 1");
    const std::string inVoucher = First(raw, "SELECT paper FROM input202506 LIMIT 1");
    const std::string outBatch = First(raw, "SELECT spec FROM output202506 LIMIT 1");
    struct Case {
        // Both picks the report and steers the loop below, where 1228 and 1258 get special
        // handling. Most cases are initialized by position and the later ones by field name in
        // declaration order, so a new field belongs at the end: one put in the middle would shift
        // the values of the positional cases.
        int request;
        std::string partner, category, goods;
        // May be empty, and then no monthly walk is made for it. Its parameters are shared: raw2
        // and the further walks are bound with the same list, so their question marks must stand
        // for the same values in the same order. The queries run once get no parameters.
        std::string raw;  // %s: table; @out: the stock-out journals
        std::vector<std::string> params;
        std::string raw2 = {};               // a second walk (the other direction)
        std::vector<std::string> once = {};  // queries run once (goods, stock lines)
        // The loop copies ignoreZero and location into the request only for 1228; on another
        // report they have no effect.
        bool all = false, ignoreZero = false, location = false;  // stock report options
        const char* label = nullptr;                    // the name shown, if not the kind's
        std::vector<std::string> walks = {};            // further walks, as raw
        // Called after the common fields are filled, so it can override them. Some of these
        // functions capture by reference the sample strings above, which live in main and so
        // outlast the cases.
        std::function<void(ReportRequest&)> tune = {};  // the request's other conditions
    };
    // Each entry pairs a request with SQL that reads the same lines or makes the same sums. When a
    // condition changes on one side it must change on the other, or the ratio compares different
    // work.
    const std::vector<Case> cases = {
        {1244, "", "", "", "SELECT client, SUM(total) FROM %s" + period + " GROUP BY client", {}},
        {1245,
         supplier,
         "",
         "",
         "SELECT " + detailColumns + " FROM %s" + period + " AND client = ?" + full,
         {supplier}},
        {1246,
         "",
         "",
         "",
         "SELECT \"group\", goods, spec, MIN(unit), SUM(amount), SUM(total) FROM %s" + period +
             " GROUP BY \"group\", goods, spec",
         {}},
        {1247,
         "",
         inCategory,
         inGoods,
         "SELECT " + allColumns + " FROM %s" + period +
             " AND \"group\" = ? AND goods = ? ORDER BY date, paper, client",
         {inCategory, inGoods}},
        {1248,
         "",
         "",
         "",
         "SELECT client, SUM(total) FROM %s@out" + period + " GROUP BY client",
         {}},
        {1249,
         customer,
         "",
         "",
         "SELECT " + detailColumns + " FROM %s@out" + period + " AND client = ?" + full,
         {customer}},
        {1250,
         "",
         "",
         "",
         "SELECT \"group\", goods, spec, MIN(unit), SUM(amount), SUM(total) FROM %s@out" + period +
             " GROUP BY \"group\", goods, spec",
         {}},
        {1251,
         "",
         outCategory,
         outGoods,
         "SELECT " + allColumns + " FROM %s@out" + period + " AND \"group\" = ? AND goods = ?" +
             full,
         {outCategory, outGoods}},
        {1252,
         "",
         "",
         "",
         "SELECT client, SUM(total), SUM(intotal) FROM %s@out" + period + " GROUP BY client",
         {}},
        {1253,
         customer,
         "",
         "",
         "SELECT date, paper, \"group\", goods, spec, total, intotal FROM %s@out" + period +
             " AND client = ?" + full,
         {customer}},
        {1254,
         "",
         "",
         "",
         "SELECT \"group\", goods, spec, MIN(unit), SUM(amount), SUM(total), SUM(intotal) FROM "
         "%s@out" +
             period + " GROUP BY \"group\", goods, spec",
         {}},
        {1255,
         "",
         outCategory,
         outGoods,
         "SELECT date, paper, spec, client, unit, amount, total, intotal FROM %s@out" + period +
             " AND \"group\" = ? AND goods = ? ORDER BY date, paper, client",
         {outCategory, outGoods}},
        {1256,
         "",
         "",
         "",
         "SELECT " + allColumns + ", inprice, intotal FROM %s@out" + period + listing,
         {}},
        {1257, "", "", "", "SELECT " + allColumns + " FROM %s" + period + listing, {}},
        {1258, "", "", "", "", {}},
        {1259, "", "", "", "SELECT SUM(intotal), SUM(total) FROM %s@out", {}},
        {1260, "", "", "", "SELECT SUM(intotal), SUM(total) FROM %s@out", {}},
        {1274,
         "",
         "",
         "",
         "SELECT client, \"group\", goods, spec, SUM(amount), SUM(total) FROM %s@out" + period +
             " GROUP BY client, \"group\", goods, spec",
         {}},
        {1275,
         "",
         "",
         "",
         "SELECT client, \"group\", goods, spec, SUM(amount), SUM(total) FROM %s" + period +
             " GROUP BY client, \"group\", goods, spec",
         {}},
        {1276,
         customer,
         outCategory,
         outGoods,
         "SELECT " + allColumns + " FROM %s@out" + period +
             " AND client = ? AND \"group\" = ? AND goods = ?" + listing,
         {customer, outCategory, outGoods}},
        {1277,
         supplier,
         inCategory,
         inGoods,
         "SELECT " + detailColumns + " FROM %s" + period +
             " AND client = ? AND \"group\" = ? AND goods = ?" + full,
         {supplier, inCategory, inGoods}},
        {1278,
         "",
         "",
         "",
         "SELECT client, \"group\", goods, spec, SUM(amount), SUM(intotal), SUM(total), SUM(total "
         "- intotal) FROM %s@out" +
             period + " GROUP BY client, \"group\", goods, spec",
         {}},
        {1279,
         customer,
         outCategory,
         outGoods,
         "SELECT " + allColumns + ", inprice, intotal FROM %s@out" + period +
             " AND client = ? AND \"group\" = ? AND goods = ?" + listing,
         {customer, outCategory, outGoods}},
        {1227, "", "", "", "", {}, "", {goodsList, stockSums}},
        {1228,
         "",
         "",
         "",
         "",
         {},
         "",
         {"SELECT warehouse.\"group\", goods.name, warehouse.spec, warehouse.unit, "
          "warehouse.amount, warehouse.total, goods.number, goods.location FROM warehouse, goods "
          "WHERE warehouse.\"group\" = goods.\"group\" AND warehouse.goods = goods.name ORDER BY "
          "warehouse.\"group\", warehouse.goods"},
         true,
         true,
         true},
        {1229,
         "",
         "",
         "",
         "SELECT \"group\", goods, SUM(amount) FROM %s" + period + " GROUP BY \"group\", goods",
         {},
         "SELECT \"group\", goods, SUM(amount) FROM %s@out" + period + " GROUP BY \"group\", goods",
         {goodsList, stockSums}},
        {1230,
         "",
         outCategory,
         outGoods,
         "SELECT " + allColumns + " FROM %s" + period +
             " AND \"group\" = ? AND goods = ? ORDER BY date, paper, client",
         {outCategory, outGoods},
         "SELECT " + allColumns + " FROM %s@out" + period +
             " AND \"group\" = ? AND goods = ? ORDER BY date, paper, client"},
        {1315,
         "",
         outCategory,
         "",
         flowDay + " AND \"group\" = ? GROUP BY 1",
         {outCategory},
         flowDayOut + " AND \"group\" = ? GROUP BY 1"},
        {1316,
         "",
         outCategory,
         "",
         flowMonth + " AND \"group\" = ?",
         {outCategory},
         flowMonthOut + " AND \"group\" = ?"},
        {1317,
         "",
         outCategory,
         outGoods,
         flowDay + " AND \"group\" = ? AND goods = ? GROUP BY 1",
         {outCategory, outGoods},
         flowDayOut + " AND \"group\" = ? AND goods = ? GROUP BY 1"},
        {1318,
         "",
         outCategory,
         outGoods,
         flowMonth + " AND \"group\" = ? AND goods = ?",
         {outCategory, outGoods},
         flowMonthOut + " AND \"group\" = ? AND goods = ?"},
        {1319, "", "", "", flowDay + " GROUP BY 1", {}, flowDayOut + " GROUP BY 1"},
        {1320, "", "", "", flowMonth, {}, flowMonthOut},
        // The reports the query dialogs build themselves.
        {.request = kInquireRange,
         .raw = "SELECT " + inquireColumns + " FROM %s@out" + period +
                " AND price >= ? AND price <= ?" + inquireOrder,
         .params = {"20", "30"},
         .tune =
             [](ReportRequest& r) {
                 // These repeat by hand what the raw query says: stock-out for @out, column 0 for
                 // price, and 20 to 30 for the two parameters. The limits are numbers here and
                 // text there, so both places need the same edit.
                 r.stockOut = true;
                 r.rangeColumn = 0;
                 r.low = 20;
                 r.high = 30;
             }},
        {.request = kInquireText,
         .raw = "SELECT " + inquireColumns + " FROM %s" + period + " AND instr(client, ?) > 0" +
                inquireOrder,
         .params = {partnerPart},
         .tune =
             [&](ReportRequest& r) {
                 // Column 0 stands for the client here, to agree with the instr condition in the
                 // raw query.
                 r.textColumn = 0;
                 r.text = partnerPart;
             }},
        {.request = kSellerSummary,
         .raw = "SELECT person1, SUM(total) FROM %s@out" + period + " GROUP BY person1",
         .tune = [](ReportRequest& r) { r.stockOut = true; }},
        {.request = kSellerDetail,
         .raw =
             "SELECT " + detailColumns + ", client FROM %s" + period + " AND person1 = ?" + listing,
         .params = {inPerson},
         .tune = [&](ReportRequest& r) { r.person = inPerson; }},
        {.request = kVoucherLookup,
         .raw = "SELECT " + lookupColumns + ", spec FROM %s WHERE paper = ?" + lookupOrder,
         .params = {inVoucher},
         .tune = [&](ReportRequest& r) { r.voucher = inVoucher; }},
        {.request = kBatchLookup,
         .raw = "SELECT " + lookupColumns + ", paper FROM %s@out WHERE spec = ?" + lookupOrder,
         .params = {outBatch},
         .tune =
             [&](ReportRequest& r) {
                 // Needed because the batch was taken from a stock-out table and the raw query
                 // walks the stock-out journals.
                 r.stockOut = true;
                 r.batch = outBatch;
             }},
        // The stock at the end of January: the stock table with eleven months of postings taken
        // back.
        {.request = 1228,
         .raw = journalSums,
         .raw2 = journalSumsOut,
         .once = {goodsList},
         .all = true,
         .label = "stock --at 2025-01-31",
         .tune = [](ReportRequest& r) { r.stockAt = DateTime::Make(2025, 1, 31); }},
        {.request = 1229,
         .raw =
             "SELECT \"group\", goods, SUM(amount) FROM %s" + period + " GROUP BY \"group\", goods",
         .raw2 = "SELECT \"group\", goods, SUM(amount) FROM %s@out" + period +
                 " GROUP BY \"group\", goods",
         .once = {goodsList},
         .label = "stocktaking --at 2025-12-31",
         .walks = {journalSums, journalSumsOut},
         .tune = [](ReportRequest& r) { r.stockAt = DateTime::Make(2025, 12, 31); }},
    };

    // The same database on a server, when asked for.
    bench::Cluster cluster;
    // Stays unconnected unless a server is asked for. Being declared after the cluster, these two
    // are destroyed before it when main returns.
    CADODataBase serverDb;
    CADOXCatalog serverCatalog;
    const char* server = std::getenv("KESTREL_BENCH_SERVER");
    if (server && *server) {
        std::string base = server;
        if (base == "1") {
            cluster.Start();
            base = cluster.Uri();
        }
        // The reports read from this new database and not from the one the URI names, so the URI
        // returned here is used for the copy, for ANALYZE and for the connection.
        const std::string uri = bench::FreshDatabase(base, "kestrel_bench_reports");
        const auto copyStart = Clock::now();
        const DatabaseCopyResult copy = CopyDatabaseToServer(text, MakeConnectionText(uri, ""));
        if (!copy.ok)
            Die("cannot copy the database onto the server: " + copy.error);
        std::printf("copied %ld rows onto the server in %.1f s\n", copy.rows,
                    std::chrono::duration<double>(Clock::now() - copyStart).count());
        PGconn* c = bench::Connect(uri);
        // PostgreSQL plans queries from gathered statistics, and tables that were just filled may
        // have none yet. Gathering them before the timing keeps the server's figures from
        // depending on when its background job gets to them. A separate connection does this and
        // is closed at once.
        bench::Exec(c, "ANALYZE");
        PQfinish(c);
        const std::string serverText = MakeConnectionText(uri, "");
        if (!serverDb.Connect(serverText) || !serverCatalog.OpenCatalog(serverText))
            Die("cannot open " + uri + ": " + serverDb.LastErrorText());
    }
    // Decides for the rest of the run whether the server columns are printed and the tables
    // compared.
    const bool onServer = serverDb.IsConnected();

    std::printf("%-32s %9s %11s %11s %7s%s\n", "report", "rows", "report ms", "raw SQL ms", "ratio",
                onServer ? "   server ms  same" : "");
    double worstServer = 0;
    int differing = 0;
    double worst = 0;
    // KESTREL_BENCH_ONLY=REQUEST runs one report (for profiling).
    const char* only = std::getenv("KESTREL_BENCH_ONLY");
    for (const Case& c : cases) {
        // Compares the request number and not the label, so 1228 or 1229 runs two cases each: the
        // plain report and the one with a date.
        if (only && std::atoi(only) != c.request)
            continue;
        // One request is filled with every kind of period, by date, month, day and year, so the
        // cases need to state only what is particular to them.
        ReportRequest r;
        r.request = c.request;
        r.from = DateTime::Make(2025, 1, 1);
        r.to = DateTime::Make(2025, 12, 31);
        r.partner = c.partner;
        r.category = c.category;
        r.goods = c.goods;
        r.year = 2025;
        // Starts at June for 1258 because the raw side of that case sums June's table alone.
        r.firstMonth = c.request == 1258 ? 6 : 1;
        r.lastMonth = 12;
        r.firstDay = 1;
        r.lastDay = 31;
        r.firstYear = 2025;
        r.lastYear = 2025;
        if (c.request == 1228) {
            r.stockScope = ReportRequest::StockScope::All;
            r.ignoreZeroStock = c.ignoreZero;
            r.showLocation = c.location;
        }
        // Must come after the fields above, or they would overwrite what the case sets.
        if (c.tune)
            c.tune(r);
        size_t rows = 0;
        // The report value outlives the timing (as the view keeps it until the next report).
        std::vector<ReportResult> made;
        // Each result is kept in the vector, so freeing the previous table is not counted in the
        // next run's time. A failed report ends the program at once, which keeps the time of an
        // error out of the table.
        const double ours = BestOf(5, [&] {
            made.push_back(RunReport(db, catalog, r));
            if (!made.back().ok)
                Die(std::to_string(c.request) + ": " + made.back().error);
            rows = made.back().table.rows.size();
        });
        // Copied before the vector is cleared, since the server's table is compared with it.
        // Clearing then frees the five file results before five more are made on the server.
        const ReportTable fileTable = made.back().table;
        made.clear();
        double serverMs = 0;
        bool same = true;
        if (onServer) {
            serverMs = BestOf(5, [&] {
                made.push_back(RunReport(serverDb, serverCatalog, r));
                if (!made.back().ok)
                    Die(std::to_string(c.request) + " on the server: " + made.back().error);
            });
            // Only the last of the server's five runs is compared, by its rows and total rows and
            // in order, so equal lines in a different order count as a difference.
            same = made.back().table.rows == fileTable.rows &&
                   made.back().table.totalRows == fileTable.totalRows;
            differing += !same;
            worstServer = std::max(worstServer, ours > 0 ? serverMs / ours : 0);
            made.clear();
        }
        double sql = 0;
        // This case has no raw text, because RawSql would walk all twelve months. The query is
        // written out here for June only.
        if (c.request == 1258) {
            // One month, every line read and summed by day.
            sql = BestOf(5, [&] {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(raw,
                                   "SELECT CAST(substr(date, 9, 2) AS INTEGER), SUM(intotal), "
                                   "SUM(total) FROM output202506 GROUP BY 1",
                                   -1, &st, nullptr);
                // The body is empty because the work is in the first step, where SQLite reads and
                // groups the month's lines; the few daily sums are not fetched.
                while (sqlite3_step(st) == SQLITE_ROW) {
                }
                sqlite3_finalize(st);
            });
        } else {
            // All parts of a case are timed together as one figure. The stocktaking with a date
            // has four walks of twelve months and one goods query, so 49 statements make up its
            // raw time.
            sql = BestOf(5, [&] {
                if (!c.raw.empty())
                    RawSql(raw, c.raw, c.params);
                if (!c.raw2.empty())
                    RawSql(raw, c.raw2, c.params);
                for (const auto& w : c.walks) RawSql(raw, w, c.params);
                for (const auto& q : c.once) RawOnce(raw, q);
            });
        }
        // A report of 30 ms against 20 ms of raw SQL gives 1.50. A raw time of zero gives 0
        // instead of a division by zero, and so cannot raise the worst ratio.
        const double ratio = sql > 0 ? ours / sql : 0;
        worst = std::max(worst, ratio);
        // The label tells apart cases that share a request number; without one the report's own
        // name is shown.
        std::printf("%-32s %9zu %11.1f %11.1f %7.2f",
                    c.label ? c.label : FindReport(c.request)->name, rows, ours, sql, ratio);
        if (onServer)
            std::printf(" %11.1f  %s", serverMs, same ? "yes" : "NO");
        std::printf("\n");
    }
    // The goal is only printed. Neither a ratio above 2 nor a differing server table changes the
    // exit status, so a script has to read the output.
    std::printf("worst ratio %.2f (goal: within 2)\n", worst);
    if (onServer)
        std::printf(
            "on the server: %d reports differ from the file's; slowest server / file %.2f\n",
            differing, worstServer);
    // Only the handle is closed. The database file stays on disk, which is what a later run with
    // KESTREL_BENCH_REUSE depends on.
    sqlite3_close(raw);
    return 0;
}
