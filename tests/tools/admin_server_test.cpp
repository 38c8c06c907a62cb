// kestrel-admin on a database server: --db takes a server's connection text for every command
// (and refuses one it would not write, before connecting); init makes the tables in an empty
// database; copy moves a shop's file onto an empty server database, every table and counter,
// in one transaction; and a program and another process on one server see each other's
// postings.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "core/data/CADORecordset.h"
#include "core/data/EngineValue.h"
#include "core/data/JournalTables.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"
#include "tools/AdminReportRun.h"
#include "tools/VoucherWriters.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// The commands that take --db; each is given a text with a password in it, which is refused
// before anything is opened, with the reason and without the text.
TEST(AdminServerTest, EveryCommandReadsTheServerTextTheSameWay) {
    TempDir dir;
    const std::string csv = dir.File("in.csv");
    std::ofstream(csv) << "name\n";
    const std::string bad = "postgresql://clerk:hunter2@db.shop.lan:5432/kestrel";
    const std::vector<std::vector<std::string>> commands = {
        {"check"},
        {"init"},
        {"demo"},
        {"upgrade", "--no-backup"},
        {"import", "goods", csv},
        {"import", "partners", csv},
        {"import", "modes", csv},
        {"import", "vouchers", csv},
        {"export", "goods", dir.File("out.csv")},
        {"export", "partners", dir.File("out.csv")},
        {"report", "stock", "--all"},
        {"chart", "stock-quantity", "--png", dir.File("c.png")},
        {"print", "partners", "--customers", "--pdf", dir.File("p.pdf")},
    };
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        args.push_back("--db");
        args.push_back(bad);
        const AdminOutcome o = RunAdmin(args, dir);
        EXPECT_NE(o.status, 0) << o.err;
        EXPECT_NE(o.err.find("must not hold a password"), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("hunter2"), std::string::npos) << o.err;
    }
    // Commands that work on a database file only say what to do instead.
    const std::string server = "postgresql://clerk@db.shop.lan:5432/kestrel";
    struct Refusal {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Refusal& r :
         {Refusal{{"backup", "--db", server}, "pg_dump -Fc"},
          Refusal{{"restore", dir.File("x.mdb"), "--db", server}, "pg_restore"},
          Refusal{{"upgrade", "--db", server}, "--no-backup"},
          Refusal{{"copy", "--from", server, "--to", server}, "--from names a database file"},
          Refusal{{"copy", "--from", dir.File("x.mdb"), "--to", dir.File("y.mdb")},
                  "--to names a server"}}) {
        SCOPED_TRACE(r.args[0]);
        const AdminOutcome o = RunAdmin(r.args, dir);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(r.says), std::string::npos) << o.err;
    }
}

// The server's row estimate of a table: -1 until its statistics are gathered.
double RowEstimate(const std::string& uri, const std::string& table) {
    PGconn* c = PQconnectdb(uri.c_str());
    double rows = -2;
    if (PQstatus(c) == CONNECTION_OK) {
        const char* values[] = {table.c_str()};
        PGresult* r = PQexecParams(c, "SELECT reltuples FROM pg_class WHERE relname = $1", 1,
                                   nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            rows = std::atof(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    PQfinish(c);
    return rows;
}

class AdminOnServerTest : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_SERVER(Engine::Server); }
    ServerCluster& Cluster() { return ServerCluster::Get(); }
    TempDir dir_;
};

TEST_F(AdminOnServerTest, InitMakesTheTablesInAnEmptyDatabaseOnly) {
    const std::string uri = Cluster().NewDatabase(false);
    ASSERT_FALSE(uri.empty()) << Cluster().Error();
    AdminOutcome o = RunAdmin({"init", "--db", uri}, dir_);
    ASSERT_EQ(o.status, 0) << o.err;
    // The server plans over statistics of the new tables from the start.
    EXPECT_EQ(RowEstimate(uri, "power"), 1);
    EXPECT_EQ(RowEstimate(uri, "warehouse"), 0);
    o = RunAdmin({"check", "--db", uri}, dir_);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "ok: 0 journal tables, 0 journal lines, 0 stock lines; server database\n");
    {
        OpenDatabase d(uri);
        CADORecordset power(d.db);
        ASSERT_TRUE(power.OpenQuery("SELECT * FROM power"));
        ASSERT_EQ(power.RowCount(), 1);
        std::string user;
        power.ReadField("user", user);
        EXPECT_EQ(user, kAdministrator);
    }
    o = RunAdmin({"init", "--db", uri}, dir_);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("already has tables"), std::string::npos) << o.err;
}

// Every row of every table of the two databases, as text, in table order.
std::map<std::string, std::vector<std::string>> Contents(const std::string& source) {
    std::map<std::string, std::vector<std::string>> contents;
    OpenDatabase d(source);
    for (const std::string& table : d.catalog.TableNames()) {
        CADORecordset rs(d.db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM [" + table + "]")) << table;
        auto& rows = contents[table];
        for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
            std::string row;
            for (int c = 0; c < rs.ColumnCount(); ++c) {
                EngineValue v;
                rs.ReadValue(rs.ColumnName(c), v);
                row += rs.ColumnName(c) + "=" + std::to_string(int(v.kind)) + ":" +
                       std::to_string(v.integer) + ":" + std::to_string(v.real) + ":" + v.text +
                       ";";
            }
            rows.push_back(row);
        }
    }
    return contents;
}

// A small shop's file: vouchers over three months posted by the import, a journal column that
// the ledger adds when it needs it, and a counter whose last rows were deleted.
std::string MakeShopFile(const TempDir& dir) {
    const std::string file = dir.File("Depot.mdb");
    MakeDatabase(file);
    writers::FillShop(file, 2);
    writers::RunImports(file, dir.Path().string(), 2, 3);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql =
        "ALTER TABLE input202401 ADD COLUMN stockvalue DOUBLE;"
        "UPDATE input202401 SET stockvalue = 12.5 WHERE no = 1;"
        "INSERT INTO goodsimage (id, path) VALUES (1, 'a.jpg'), (2, 'b.jpg'), (3, 'c.jpg');"
        "DELETE FROM goodsimage WHERE id >= 2;";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return file;
}

TEST_F(AdminOnServerTest, CopyMovesEveryTableAndCounterAndCheckAgrees) {
    const std::string file = MakeShopFile(dir_);
    const std::string uri = Cluster().NewDatabase(false);
    ASSERT_FALSE(uri.empty()) << Cluster().Error();

    const AdminOutcome before = RunAdmin({"check", "--db", file}, dir_);
    ASSERT_EQ(before.status, 0) << before.out << before.err;
    const AdminOutcome copy = RunAdmin({"copy", "--from", file, "--to", uri}, dir_);
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_NE(copy.out.find("input202403: "), std::string::npos) << copy.out;
    const AdminOutcome after = RunAdmin({"check", "--db", uri}, dir_);
    ASSERT_EQ(after.status, 0) << after.out << after.err;
    // The same journals, lines and stock lines.
    EXPECT_EQ(after.out.substr(0, after.out.find(';')), before.out.substr(0, before.out.find(';')));

    const auto fileRows = Contents(file), serverRows = Contents(uri);
    ASSERT_EQ(fileRows.size(), serverRows.size());
    for (const auto& [table, rows] : fileRows) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(serverRows.count(table));
        EXPECT_EQ(serverRows.at(table), rows);
    }
    EXPECT_NE(fileRows.at("input202401").front().find("stockvalue="), std::string::npos);
    // The shop's identity goes with it.
    ASSERT_EQ(fileRows.at("shop").size(), 1u);
    EXPECT_EQ(serverRows.at("shop"), fileRows.at("shop"));
    // The copied tables' statistics are gathered with the copy: the first postings are planned
    // over the rows that are there.
    for (const char* table : {"input202401", "warehouse", "goods"})
        EXPECT_EQ(RowEstimate(uri, table), double(fileRows.at(table).size())) << table;

    // Counters continue: after the file's deleted rows, after its journal lines, after its
    // voucher numbers.
    OpenDatabase server(uri);
    CADORecordset images(server.db);
    ASSERT_TRUE(images.OpenQuery("SELECT * FROM goodsimage"));
    ASSERT_TRUE(images.BeginAppend());
    images.WriteField("id", 9L);
    ASSERT_TRUE(images.SaveRow());
    long no = 0;
    images.ReadField("no", no);
    EXPECT_EQ(no, 4);
    const long linesBefore = long(fileRows.at("input202401").size());
    StockLedger ledger(server.db, server.catalog);
    JournalLine line;
    line.date = DateTime(2024, 1, 20);
    line.category = "饮料";
    line.goods = "可乐";
    line.unit = "个";
    line.partner = "供0";
    line.mode = "采购入库";
    line.quantity = 1;
    line.price = 2;
    line.amount = 2;
    const PostResult posted = ledger.PostStockInLine(line);
    ASSERT_TRUE(posted.ok) << posted.text;
    EXPECT_EQ(posted.journalTable, "input202401");
    EXPECT_EQ(posted.lineNumber, linesBefore + 1);
    long highest = 0;
    {
        OpenDatabase f(file);
        for (const std::string& table : JournalTables(f.catalog, StockDirection::In)) {
            CADORecordset rs(f.db);
            ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + table));
            for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
                std::string p;
                rs.ReadField("paper", p);
                highest = std::max(highest, std::atol(p.c_str()));
            }
        }
    }
    ASSERT_GT(highest, 0);
    EXPECT_EQ(std::atol(posted.voucher.c_str()), highest + 1);
}

TEST_F(AdminOnServerTest, CopyRefusesWhatItCannotCopyWholeAndLeavesNothingWhenARowFails) {
    const std::string file = MakeShopFile(dir_);
    // A target that has tables (the template's schema) is refused as it is.
    const std::string full = Cluster().NewDatabase(true);
    AdminOutcome o = RunAdmin({"copy", "--from", file, "--to", full}, dir_);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("not empty"), std::string::npos) << o.err;
    EXPECT_EQ(RunAdmin({"check", "--db", full}, dir_).out,
              "ok: 0 journal tables, 0 journal lines, 0 stock lines; server database\n");

    // Files this program would not copy whole: an older shape (upgrade it first), a table of
    // another program's. Nothing is written to the server.
    struct Case {
        std::string file;
        const char* says;
    };
    const std::string older = dir_.File("Older.mdb"), foreign = dir_.File("Foreign.mdb");
    MakeOlderDatabase(older, OlderShape{{}, {{"decimal", "stocks_zero"}}});
    MakeDatabase(foreign);
    {
        sqlite3* f = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &f), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(f, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(f);
    }
    for (const Case& c : {Case{older, "has no column stocks_zero: upgrade the file first"},
                          Case{foreign, "a table this program does not know (notes)"}}) {
        const std::string target = Cluster().NewDatabase(false);
        o = RunAdmin({"copy", "--from", c.file, "--to", target}, dir_);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        OpenDatabase d(target);
        EXPECT_TRUE(d.catalog.TableNames().empty());
    }

    // A text longer than its column allows (the file engine kept it; the server refuses it)
    // in the last table copied: the whole copy is rolled back, the target stays empty.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string sql = "UPDATE warehouse SET unit = '" + std::string(300, 'x') +
                            "' WHERE no = (SELECT min(no) FROM warehouse);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
    const std::string empty = Cluster().NewDatabase(false);
    o = RunAdmin({"copy", "--from", file, "--to", empty}, dir_);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("of warehouse was refused by the server"), std::string::npos) << o.err;
    OpenDatabase d(empty);
    EXPECT_TRUE(d.catalog.TableNames().empty());
}

// One program keeps its connection open, as the main window does, while kestrel-admin imports
// into the same server database; each sees what the other posted.
TEST_F(AdminOnServerTest, AProgramAndAnImportSeeEachOthersPostings) {
    TestDatabase shop(Engine::Server);
    ASSERT_TRUE(shop.Ready());
    writers::FillShop(shop.Source(), 1);
    OpenDatabase program(shop.Source());
    StockLedger ledger(program.db, program.catalog);
    JournalLine line;
    line.date = DateTime(2024, 5, 2);
    line.category = "饮料";
    line.goods = "雪碧";
    line.unit = "个";
    line.partner = "供0";
    line.mode = "采购入库";
    line.quantity = 7;
    line.price = 2;
    line.amount = 14;
    ASSERT_TRUE(ledger.PostStockInLine(line).ok);

    // The import sees the program's 7 units: it can issue 5 of them.
    const std::string csv = dir_.File("out.csv");
    {
        std::ofstream out(csv, std::ios::binary);
        WriteCsvRecord(out, {"direction", "date", "mode", "partner", "category", "goods",
                             "quantity", "price"});
        WriteCsvRecord(out, {"out", "2024-05-03", "销售出库", "客0", "饮料", "雪碧", "5", "4"});
    }
    AdminOutcome o = RunAdmin({"import", "vouchers", csv, "--db", shop.Source()}, dir_);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    // The program's open connection sees the import's stock-out.
    CADORecordset stock(program.db);
    ASSERT_TRUE(stock.OpenQuery("SELECT * FROM warehouse WHERE [goods] = '雪碧'"));
    ASSERT_EQ(stock.RowCount(), 1);
    double amount = 0;
    stock.ReadField("amount", amount);
    EXPECT_EQ(amount, 2);
    // The same file again posts nothing: its line is there already.
    o = RunAdmin({"import", "vouchers", csv, "--db", shop.Source()}, dir_);
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_NE(o.out.find("已导入，跳过：1"), std::string::npos) << o.out;
    // And another import of 5 more is refused: only 2 are left.
    {
        std::ofstream out(csv, std::ios::binary);
        WriteCsvRecord(out, {"direction", "date", "mode", "partner", "category", "goods",
                             "quantity", "price"});
        WriteCsvRecord(out, {"out", "2024-05-04", "销售出库", "客0", "饮料", "雪碧", "5", "4"});
    }
    o = RunAdmin({"import", "vouchers", csv, "--db", shop.Source()}, dir_);
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    EXPECT_NE(o.err.find("出库量大于当前库存量"), std::string::npos) << o.err;
}

}  // namespace
