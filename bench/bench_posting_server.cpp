// Posting throughput on the database server: stock-in and stock-out lines through the stock
// ledger (one durable transaction per line with its posting key, as the forms post them) on a
// server database holding 1,500 stock lines and 200,000 journal lines, against raw libpq making the
// same insert and update per transaction (under the same write lock) on a copy of the same
// database, on the same server in the same run. A third copy without the audit trail, posted to
// through the ledger in the same blocks, gives what the trail's trigger costs a posted line.
//
// Usage: bench_posting_server [URI-OF-AN-EMPTY-SERVER] [LINES]
// Without a URI a throwaway cluster is made (initdb, a Unix socket in a temporary folder, the
// server's default durable settings) and removed at the end; as root it runs as user postgres.
// With one, the databases kestrel_bench_ledger, kestrel_bench_raw and kestrel_bench_unaudited
// are made on that server (and dropped first if they exist).
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchServer.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Schema.h"
#include "core/stock/PostingKey.h"
#include "core/stock/StockLedger.h"

using namespace kestrel;
using namespace kestrel::bench;
namespace fs = std::filesystem;

namespace {

constexpr int kStockLines = 1500;
constexpr int kJournalLines = 200000;
constexpr int kLinesPerVoucher = 4;
// The lock belongs to the transaction, so COMMIT releases it and no unlock call is needed.
// PostgreSQL keeps advisory locks apart per database, so the raw side pays for taking the lock but
// never waits for one held in the ledger's database.
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(23452068866123116)";

struct Key {
    std::string category, goods, batch;
};

// Populate builds the same keys in SQL, so a change here must be made there too: a raw update
// whose key matches no row succeeds without changing anything. The two agree while i / 3 stays
// below 10,000, because %04d lets a longer number grow and lpad cuts it. Index 20 gives 类别00,
// 货品-0006, B2 in both.
Key KeyOf(int i) {
    char goods[32], batch[16], category[16];
    std::snprintf(category, sizeof category, "类别%02d", i % 20);
    std::snprintf(goods, sizeof goods, "货品-%04d", i / 3);
    std::snprintf(batch, sizeof batch, "B%d", i % 3);
    return {category, goods, batch};
}

// The journals (made by the ledger, as in use) and the bulk of rows (written directly, only
// to set the scene quickly).
void Populate(const std::string& uri) {
    std::string error;
    if (!CreateNewDatabase(uri, &error))
        Die("cannot create the schema: " + error);
    {
        CADODataBase db;
        CADOXCatalog catalog;
        const std::string text = MakeConnectionText(uri, "");
        if (!db.Connect(text) || !catalog.OpenCatalog(text))
            Die("cannot open " + uri);
        StockLedger ledger(db, catalog);
        for (int m = 1; m <= 12; ++m) {
            DateTime d = DateTime::Make(2025, m, 1);
            for (StockDirection dir : {StockDirection::In, StockDirection::Out})
                if (!ledger.EnsureJournalTable(dir, StockLedger::JournalTableName(dir, d)))
                    Die("cannot make the journals");
        }
    }
    PGconn* c = Connect(uri);
    // The scene is history, not changes: the audit trail's triggers are left out while it is set.
    Exec(c, "SET session_replication_role = replica");
    Exec(c, "BEGIN");
    // Keys as KeyOf makes them.
    const std::string key =
        "'类别' || lpad((i % 20)::text, 2, '0'), '货品-' || lpad((i / 3)::text, 4, '0'), "
        "'B' || (i % 3)";
    Exec(c, "INSERT INTO warehouse (\"group\", goods, spec, unit, amount, total) SELECT " + key +
                ", '个', 1000000, 2000000 FROM generate_series(0, " +
                std::to_string(kStockLines - 1) + ") AS i");
    for (int out = 0; out < 2; ++out) {
        for (int m = 1; m <= 12; ++m) {
            char table[32];
            std::snprintf(table, sizeof table, "%s2025%02d", out ? "output" : "input", m);
            // Line j of the whole set (j % 2 == out, month 1 + (j / 2) % 12), as the file
            // benchmark spreads them.
            Exec(c, std::string("INSERT INTO ") + table +
                        " (date, \"group\", goods, number, spec, mode, unit, price, amount, "
                        "total, client, person, paper" +
                        (out ? ", inprice, intotal" : "") + ") SELECT '2025-" +
                        (m < 10 ? "0" : "") + std::to_string(m) +
                        "-' || lpad((1 + (j / 24) % 28)::text, 2, '0') || ' 00:00:00', " +
                        "'类别' || lpad((i % 20)::text, 2, '0'), '货品-' || lpad((i / "
                        "3)::text, 4, '0'), 'C', 'B' || (i % 3), '采购入库', '个', 2, 1, 2, "
                        "'甲公司', '张三', (j / 8 + 1)::text" +
                        (out ? ", 2, 2" : "") + " FROM (SELECT j, j % " +
                        std::to_string(kStockLines) + " AS i FROM generate_series(0, " +
                        std::to_string(kJournalLines - 1) +
                        ") AS j WHERE j % 2 = " + std::to_string(out) +
                        " AND 1 + (j / 2) % 12 = " + std::to_string(m) + ") AS s");
        }
    }
    Exec(c,
         "INSERT INTO paper (input, output, clientin, clientout, goodsid) "
         "VALUES (20000, 20000, 1, 1, 1)");
    Exec(c, "COMMIT");
    Exec(c, "ANALYZE");
    PQfinish(c);
}

using Clock = std::chrono::steady_clock;

// One block of lines through the ledger; returns seconds.
double LedgerBlock(StockLedger& ledger, int first, int count) {
    auto start = Clock::now();
    std::string voucher[2];
    for (int i = first; i < first + count; ++i) {
        const bool out = i % 2 == 1;
        Key k = KeyOf((i * 7) % kStockLines);
        JournalLine l;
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
        if ((i / 2) % kLinesPerVoucher == 0)
            voucher[out].clear();
        l.voucher = voucher[out];
        l.key = NewPostingKey();
        PostResult r = out ? ledger.PostStockOutLine(l) : ledger.PostStockInLine(l);
        if (!r.ok)
            Die("posting failed: " + r.text);
        voucher[out] = r.voucher;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// No parameter types are passed, so the server works them out from the columns each $n is used
// with. The name is known only to this connection.
void Prepare(PGconn* c, const char* name, const std::string& sql) {
    PGresult* r = PQprepare(c, name, sql.c_str(), 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        Die(std::string("prepare ") + name + ": " + PQerrorMessage(c));
    PQclear(r);
}

// With null lengths and formats, every value is sent as zero-terminated text and the server
// converts it. The array may be null when n is 0, as for the counters.
void Run(PGconn* c, const char* name, int n, const char* const* values) {
    PGresult* r = PQexecPrepared(c, name, n, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
        Die(std::string(name) + ": " + PQerrorMessage(c));
    PQclear(r);
}

// Call once per connection, the one RawBlock will use: preparing a name twice in a session is an
// error. The tables must exist by then, because the server looks them up while preparing.
void PrepareRaw(PGconn* c) {
    for (int out = 0; out < 2; ++out) {
        Prepare(c, out ? "insert1" : "insert0",
                std::string("INSERT INTO ") + (out ? "output202512" : "input202512") +
                    " (date, \"group\", goods, number, spec, mode, unit, price, amount, total, "
                    "client, person, paper" +
                    (out ? ", inprice, intotal" : "") +
                    ") VALUES ('2025-12-15 00:00:00', $1, $2, 'C', $3, 'm', '个', 2.5, 3, 7.5, "
                    "'甲公司', '张三', $4" +
                    (out ? ", 2, 6" : "") + ")");
        Prepare(
            c, out ? "counter1" : "counter0",
            std::string("UPDATE paper SET ") + (out ? "output = output + 1" : "input = input + 1"));
    }
    Prepare(c, "update",
            "UPDATE warehouse SET amount = amount + $1, total = total + $2 "
            "WHERE \"group\" = $3 AND goods = $4 AND spec = $5");
}

// A line costs four calls: begin with lock, insert, update, commit. The first line of a voucher
// adds the counter, so the average is 4.25, the figure to hold against the statements the ledger
// sends.
double RawBlock(PGconn* c, int first, int count) {
    auto start = Clock::now();
    for (int i = first; i < first + count; ++i) {
        const int out = i % 2;
        Key k = KeyOf((i * 7) % kStockLines);
        // The lock has to follow BEGIN in the same transaction; taken on its own it would be
        // released as soon as its statement ended. Sending both in one string saves a call.
        Exec(c, std::string("BEGIN; ") + kWriteLock);
        if ((i / 2) % kLinesPerVoucher == 0)
            Run(c, out ? "counter1" : "counter0", 0, nullptr);
        // These arrays hold bare pointers into k, which must outlive both Run calls.
        const char* insert[] = {k.category.c_str(), k.goods.c_str(), k.batch.c_str(), "1"};
        Run(c, out ? "insert1" : "insert0", 4, insert);
        const char* update[] = {out ? "-3" : "3", out ? "-6" : "7.5", k.category.c_str(),
                                k.goods.c_str(), k.batch.c_str()};
        Run(c, "update", 5, update);
        Exec(c, "COMMIT");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Pairs of a stock-out line's insert and its stock line's update run by the server in one
// statement, in a transaction rolled back at the end; seconds.
double ServerPairs(PGconn* c, int pairs) {
    auto start = Clock::now();
    Exec(c, "BEGIN");
    Exec(c, "DO $$ BEGIN FOR i IN 1.." + std::to_string(pairs) +
                " LOOP INSERT INTO output202512 (date, \"group\", goods, number, spec, mode, "
                "unit, price, amount, total, client, person, paper, inprice, intotal) VALUES "
                "('2025-12-15 00:00:00', '类别01', '货品-0001', 'C', 'B1', 'm', '个', 2.5, 3, "
                "7.5, '甲公司', '张三', '1', 2, 6); UPDATE warehouse SET amount = amount - 3, "
                "total = total - 6 WHERE \"__rowid\" = 1 + i % 1500; END LOOP; END $$");
    Exec(c, "ROLLBACK");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int lines = argc > 2 ? std::atoi(argv[2]) : 2000;
    Cluster cluster;
    std::string base = argc > 1 ? argv[1] : "";
    if (base.empty()) {
        cluster.Start();
        base = cluster.Uri();
    }
    const std::string ledgerUri = WithDatabase(base, "kestrel_bench_ledger");
    const std::string rawUri = WithDatabase(base, "kestrel_bench_raw");
    const std::string unauditedUri = WithDatabase(base, "kestrel_bench_unaudited");
    auto t0 = Clock::now();
    {
        PGconn* admin = Connect(WithDatabase(base, "postgres"));
        Exec(admin, "DROP DATABASE IF EXISTS kestrel_bench_ledger");
        Exec(admin, "DROP DATABASE IF EXISTS kestrel_bench_raw");
        Exec(admin, "DROP DATABASE IF EXISTS kestrel_bench_unaudited");
        Exec(admin, "CREATE DATABASE kestrel_bench_ledger");
        PQfinish(admin);
        Populate(ledgerUri);
        admin = Connect(WithDatabase(base, "postgres"));
        Exec(admin, "CREATE DATABASE kestrel_bench_raw TEMPLATE kestrel_bench_ledger");
        Exec(admin, "CREATE DATABASE kestrel_bench_unaudited TEMPLATE kestrel_bench_ledger");
        PQfinish(admin);
        PGconn* unaudited = Connect(unauditedUri);
        Exec(unaudited, "DROP FUNCTION kestrel_audit_row() CASCADE");
        PQfinish(unaudited);
    }
    std::printf(
        "server database: %d stock lines, %d journal lines in 24 monthly journals (set up in "
        "%.1f s)\n",
        kStockLines, kJournalLines, std::chrono::duration<double>(Clock::now() - t0).count());

    CADODataBase db;
    CADOXCatalog catalog;
    const std::string text = MakeConnectionText(ledgerUri, "");
    if (!db.Connect(text) || !catalog.OpenCatalog(text))
        Die("cannot open " + ledgerUri + ": " + db.LastErrorText());
    StockLedger ledger(db, catalog);
    CADODataBase plainDb;
    CADOXCatalog plainCatalog;
    const std::string plainText = MakeConnectionText(unauditedUri, "");
    if (!plainDb.Connect(plainText) || !plainCatalog.OpenCatalog(plainText))
        Die("cannot open " + unauditedUri + ": " + plainDb.LastErrorText());
    StockLedger unaudited(plainDb, plainCatalog);
    PGconn* raw = Connect(rawUri);
    PrepareRaw(raw);

    // Alternating blocks, so that both sides see the same server conditions.
    const int block = 250;
    double ledgerSeconds = 0, rawSeconds = 0, unauditedSeconds = 0;
    int done = 0;
    LedgerBlock(ledger, 0, 20);  // warm-up (not counted)
    LedgerBlock(unaudited, 0, 20);
    RawBlock(raw, 0, 20);
    while (done < lines) {
        int n = std::min(block, lines - done);
        ledgerSeconds += LedgerBlock(ledger, 20 + done, n);
        unauditedSeconds += LedgerBlock(unaudited, 20 + done, n);
        rawSeconds += RawBlock(raw, 20 + done, n);
        done += n;
    }
    PQfinish(raw);
    const double ledgerRate = lines / ledgerSeconds;
    const double rawRate = lines / rawSeconds;
    std::printf(
        "ledger PostStockInLine/PostStockOutLine on the server: %d lines in %.2f s = %.0f "
        "lines/s (%.2f ms a line)\n",
        lines, ledgerSeconds, ledgerRate, 1000 * ledgerSeconds / lines);
    std::printf(
        "raw libpq insert + update per transaction: %d lines in %.2f s = %.0f lines/s (%.2f ms "
        "a line)\n",
        lines, rawSeconds, rawRate, 1000 * rawSeconds / lines);
    std::printf(
        "the same ledger lines without the audit trail: %.2f ms a line; the trail's trigger "
        "costs %.3f ms a posted line (%+.0f%%)\n",
        1000 * unauditedSeconds / lines, 1000 * (ledgerSeconds - unauditedSeconds) / lines,
        100 * (ledgerSeconds / unauditedSeconds - 1));
    // Both sides post the same vouchers of the same lines: the ratio is per voucher and per line.
    std::printf("ledger / raw = %.2f a line and a voucher (goal: at least 0.7) %s\n",
                ledgerRate / rawRate, ledgerRate / rawRate >= 0.7 ? "MET" : "NOT MET");

    // The trigger's own work, without the commits' waits for the disk that dominate a line
    // (and vary from run to run): a line's journal insert and stock update, many in one
    // transaction that is rolled back, with the trail and without, in alternating rounds.
    double withTrail = 0, withoutTrail = 0;
    const int pairs = 5000;
    PGconn* audited = Connect(ledgerUri);
    PGconn* plain = Connect(unauditedUri);
    for (int round = 0; round < 4; ++round) {
        for (PGconn* c : {audited, plain}) {
            const double seconds = ServerPairs(c, pairs);
            (c == audited ? withTrail : withoutTrail) += round ? seconds : 0;  // round 0 warms up
        }
    }
    PQfinish(audited);
    PQfinish(plain);
    const double per = 1000 / (3.0 * pairs);
    std::printf(
        "on the server alone, a line's insert and update: %.3f ms with the trail, %.3f ms "
        "without: the trigger's work is %.3f ms a posted line\n",
        withTrail * per, withoutTrail * per, (withTrail - withoutTrail) * per);
    return 0;
}
