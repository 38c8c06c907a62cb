// The audit trail of a server database: the ledger's postings and undos are written to it and
// balance; a direct change through another connection shows in kestrel-admin audit and in
// check, with the rows behind it; no role can change or empty the trail; upgrade gives an older
// server database the trail; a database file is refused.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <fstream>

#include "core/data/AuditTrail.h"
#include "core/data/DateTime.h"
#include "core/master/GoodsCatalog.h"
#include "core/stock/Maintenance.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"
#include "tools/AdminReportRun.h"
#include "tools/VoucherWriters.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// The server's error of one statement run over a connection of its own (empty: it ran).
std::string RunOver(const std::string& uri, const std::string& sql) {
    PGconn* c = PQconnectdb(uri.c_str());
    std::string error;
    if (PQstatus(c) != CONNECTION_OK) {
        error = PQerrorMessage(c);
    } else {
        PGresult* r = PQexec(c, sql.c_str());
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            error = PQresultErrorMessage(r);
        PQclear(r);
    }
    PQfinish(c);
    return error;
}

// The database's name in its URI ("postgresql://kestrel@/NAME?host=...").
std::string DatabaseName(const std::string& uri) {
    const size_t at = uri.find("@/") + 2;
    return uri.substr(at, uri.find('?') - at);
}

// The same database reached as another login role.
std::string UriAs(const std::string& uri, const std::string& role) {
    return "postgresql://" + role + uri.substr(uri.find('@'));
}

class AuditTrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER(Engine::Server);
        shop_ = std::make_unique<TestDatabase>(Engine::Server);
        ASSERT_TRUE(shop_->Ready());
        uri_ = shop_->Source();
        writers::FillShop(uri_, 1);
    }

    // A login role that is not the owner, with the rights a clerk's postings need on the
    // shop's tables (and none on the trail). Each test's name is its own: roles are the
    // cluster's.
    std::string Clerk(const std::string& name) {
        std::string why;
        EXPECT_TRUE(ServerCluster::Get().Run(
            DatabaseName(uri_),
            "CREATE ROLE " + name + " LOGIN; GRANT SELECT ON ALL TABLES IN SCHEMA public TO " +
                name + "; REVOKE ALL ON kestrel_audit FROM " + name +
                "; GRANT INSERT, UPDATE, DELETE ON warehouse, goods, power, log, output202405, "
                "input202405 TO " +
                name + "; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + name,
            &why))
            << why;
        return UriAs(uri_, name);
    }

    JournalLine Line(double quantity, double price) {
        JournalLine line;
        line.date = DateTime(2024, 5, 2);
        line.category = "饮料";
        line.goods = "雪碧";
        line.unit = "个";
        line.partner = "供0";
        line.mode = "采购入库";
        line.quantity = quantity;
        line.price = price;
        line.amount = quantity * price;
        return line;
    }

    // 10 in, 3 out, and 1 more out undone: through the ledger, on the trail and balanced.
    PostResult PostThroughTheLedger() {
        OpenDatabase program(uri_);
        StockLedger ledger(program.db, program.catalog);
        EXPECT_TRUE(ledger.PostStockInLine(Line(10, 2)).ok);
        JournalLine out = Line(3, 4);
        out.date = DateTime(2024, 5, 3);
        out.partner = "客0";
        out.mode = "销售出库";
        const PostResult sale = ledger.PostStockOutLine(out);
        EXPECT_TRUE(sale.ok) << sale.text;
        JournalLine again = out;
        again.quantity = 1;
        again.amount = 4;
        const PostResult second = ledger.PostStockOutLine(again);
        EXPECT_TRUE(second.ok) << second.text;
        UndoRow row;
        row.journalTable = second.journalTable;
        row.lineNumber = second.lineNumber;
        row.dateText = "2024年05月03日";
        row.category = "饮料";
        row.goods = "雪碧";
        row.priceText = "4";
        row.quantityText = "1";
        row.amountText = "4.00";
        row.lineNumberText = std::to_string(second.lineNumber);
        row.unit = "个";
        row.costTotalText = "2";
        const UndoResult undo = ledger.UndoStockOutLine(row);
        EXPECT_TRUE(undo.ok) << undo.text;
        return sale;
    }

    AdminOutcome Admin(std::vector<std::string> args) {
        args.push_back("--db");
        args.push_back(uri_);
        return RunAdmin(args, dir_);
    }

    TempDir dir_;
    std::unique_ptr<TestDatabase> shop_;
    std::string uri_;
};

TEST_F(AuditTrailTest, TheLedgersWorkIsOnTheTrailAndATamperingShowsInAuditAndCheck) {
    const PostResult sale = PostThroughTheLedger();
    ASSERT_EQ(sale.journalTable, "output202405");
    AdminOutcome o = Admin({"check"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out.rfind("ok: 2 journal tables, 2 journal lines, 1 stock lines", 0), 0) << o.out;

    // Every change of the journals made on demand for the month and of the stock, by the role
    // that posted, with the key and the changed columns.
    o = Admin({"audit"});
    ASSERT_EQ(o.status, 0) << o.err;
    for (const char* expected : {"kestrel (kestrel)  input202405  INSERT  line 1, category "
                                 "\"饮料\", goods \"雪碧\", batch \"\": "
                                 "date \"2024-05-02 00:00:00\"",
                                 "kestrel (kestrel)  warehouse  INSERT  category \"饮料\", goods "
                                 "\"雪碧\", batch \"\": unit \"个\", "
                                 "amount 10, total 20",
                                 "warehouse  UPDATE  category \"饮料\", goods \"雪碧\", batch "
                                 "\"\": amount 10 → 7, total 20 "
                                 "→ 14\n",
                                 "output202405  DELETE  line 2, category \"饮料\"",
                                 "warehouse  UPDATE  category "
                                 "\"饮料\", goods \"雪碧\", batch \"\": "
                                 "amount 6 → 7"})
        EXPECT_NE(o.out.find(expected), std::string::npos) << expected << "\n" << o.out;
    EXPECT_EQ(o.err, "8 changes\n");

    // A clerk, through a connection of their own, deletes the sale and puts its units back.
    const std::string clerk = Clerk("tamperer");
    ASSERT_EQ(
        RunOver(clerk, "DELETE FROM output202405 WHERE no = " + std::to_string(sale.lineNumber)),
        "");
    ASSERT_EQ(RunOver(clerk,
                      "UPDATE warehouse SET amount = amount + 3, total = total + 6 "
                      "WHERE goods = '雪碧'"),
              "");
    o = Admin({"audit", "--table", "WAREHOUSE"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("tamperer  warehouse  UPDATE  category \"饮料\", goods \"雪碧\", batch "
                         "\"\": amount 7 → 10, total 14 → 20\n"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.find("output202405"), std::string::npos) << o.out;

    // The quantities agree again, but neither change is explained by the other.
    o = Admin({"check"});
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_NE(o.out.find("UNEXPLAINED: the stock of category \"饮料\", goods \"雪碧\", batch \"\" "
                         "moved by 0 (value 0) in transaction "),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("; its journal lines there account for 3 (value 6)\n  "),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("tamperer  output202405  DELETE  line " + std::to_string(sale.lineNumber) +
                         ", category \"饮料\""),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("moved by 3 (value 6) in transaction "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("account for 0 (value 0)\n  "), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("UNEXPLAINED: 2 journal tables, 1 journal lines, 1 stock lines; server "
                         "database; 2 stock changes that no journal line explains\n"),
              std::string::npos)
        << o.out;
    // Looked at from a later day on, the trail has nothing to say.
    o = Admin({"check", "--audit-from", "9999-12-31"});
    EXPECT_EQ(o.status, 0) << o.out;
}

TEST_F(AuditTrailTest, AStockChangeAloneDisagreesAndNamesItsAuditRow) {
    PostThroughTheLedger();
    const std::string clerk = Clerk("thief");
    ASSERT_EQ(RunOver(clerk, "UPDATE warehouse SET amount = 2 WHERE goods = '雪碧'"), "");
    const AdminOutcome o = Admin({"check"});
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_NE(o.out.find("stock 2, journals 7"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("moved by -5 (value 0) in transaction"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("thief  warehouse  UPDATE"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("no unexplained change"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.rfind("DISAGREES: "), o.out.find("DISAGREES: ")) << o.out;
}

// The value of a stock line is the journals' too: raising it alone is a change no line explains.
TEST_F(AuditTrailTest, AValueChangeAloneIsUnexplained) {
    PostThroughTheLedger();
    ASSERT_EQ(RunOver(Clerk("valuer"), "UPDATE warehouse SET total = total + 100"), "");
    const AdminOutcome o = Admin({"check"});
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_NE(o.out.find("moved by 0 (value 100) in transaction"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("valuer  warehouse  UPDATE  category \"饮料\", goods \"雪碧\", batch "
                         "\"\": total 14 → 114\n"),
              std::string::npos)
        << o.out;
}

// What the ledger does to stock lines in every case balances with its journal lines, to the
// value: a stock-out from no stock (negative stock allowed, at the goods' default price), a
// receipt onto a negative line (valued at its own price), fractional quantities and prices, a
// stock-out that uses a line up (the line goes), undos of both directions, several goods and
// batches.
TEST_F(AuditTrailTest, EveryKindOfPostingAndUndoBalances) {
    OpenDatabase program(uri_);
    LedgerSettings settings;
    settings.negativeStock = true;
    StockLedger ledger(program.db, program.catalog, settings);
    struct Posting {
        bool out;
        const char* goods;
        const char* batch;
        double quantity, price;
        bool undo;
    };
    const Posting postings[] = {
        {true, "雪碧", "", 2, 4, false},         {false, "雪碧", "", 5, 3, false},
        {true, "雪碧", "", 1.5, 4, false},       {false, "可乐", "B1", 0.1, 1.0 / 3, false},
        {false, "可乐", "B1", 0.1, 0.37, false}, {true, "可乐", "B1", 0.2, 2, false},
        {false, "可乐", "B2", 7, 1.15, true},    {true, "雪碧", "", 0.7, 4.4, true},
        {false, "雪碧", "", 3.3, 2.71, false},   {true, "雪碧", "", 1, 4, false},
    };
    int day = 1;
    for (const Posting& p : postings) {
        SCOPED_TRACE(std::string(p.goods) + " " + std::to_string(p.quantity));
        JournalLine line = Line(p.quantity, p.price);
        line.goods = p.goods;
        line.batch = p.batch;
        line.date = DateTime(2024, 6, day++);
        line.defaultInPrice = 1.25;
        if (p.out) {
            line.partner = "客0";
            line.mode = "销售出库";
        }
        const PostResult r = p.out ? ledger.PostStockOutLine(line) : ledger.PostStockInLine(line);
        ASSERT_TRUE(r.ok) << r.text;
        if (!p.undo)
            continue;
        UndoRow row;
        row.journalTable = r.journalTable;
        row.lineNumber = r.lineNumber;
        row.dateText = line.date.Format("%Y年%m月%d日");
        row.category = line.category;
        row.goods = line.goods;
        row.batch = line.batch;
        row.quantityText = std::to_string(p.quantity);
        row.lineNumberText = std::to_string(r.lineNumber);
        row.costTotalText = std::to_string(r.costTotal);
        const UndoResult u = p.out ? ledger.UndoStockOutLine(row) : ledger.UndoStockInLine(row);
        ASSERT_TRUE(u.ok) << u.text;
    }
    const AdminOutcome o = Admin({"check"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out.find("UNEXPLAINED"), std::string::npos) << o.out;
}

// 超级管理 changes the stock or deletes a journal line alone on purpose, with its log row: the
// journals may disagree, but the trail explains the change; an emptying of the stock table is
// never explained.
TEST_F(AuditTrailTest, MaintenanceIsExplainedByItsLogRowAndAnEmptyingIsNot) {
    const PostResult sale = PostThroughTheLedger();
    {
        OpenDatabase program(uri_);
        const MaintenanceResult changed = ChangeStockLine(program.db, 1, 9.0, std::nullopt);
        ASSERT_TRUE(changed.ok) << changed.message;
    }
    AdminOutcome o = Admin({"check"});
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_NE(o.out.find("stock 9, journals 7"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("UNEXPLAINED"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("no unexplained change in the audit trail touches the stock of category "
                         "\"饮料\", goods \"雪碧\", batch \"\""),
              std::string::npos)
        << o.out;

    // The administrator's own way of what the tamperer did (the sale deleted, its units put
    // back) is explained, line by line, by the log.
    {
        OpenDatabase program(uri_);
        const MaintenanceResult deleted =
            DeleteJournalLine(program.db, sale.journalTable, sale.lineNumber);
        ASSERT_TRUE(deleted.ok) << deleted.message;
        const MaintenanceResult changed = ChangeStockLine(program.db, 1, 10.0, 20.0);
        ASSERT_TRUE(changed.ok) << changed.message;
    }
    o = Admin({"check"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out.rfind("ok: ", 0), 0) << o.out;

    ASSERT_EQ(RunOver(uri_, "TRUNCATE warehouse"), "");
    o = Admin({"check"});
    EXPECT_NE(o.out.find("UNEXPLAINED: table warehouse was emptied in transaction "),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("  kestrel  warehouse  TRUNCATE\n"), std::string::npos) << o.out;
}

TEST_F(AuditTrailTest, NoRoleChangesOrEmptiesTheTrail) {
    PostThroughTheLedger();
    const std::string clerk = Clerk("clerk");
    struct Attempt {
        const char* sql;
        const char* refusal;
    };
    const Attempt attempts[] = {
        {"DELETE FROM kestrel_audit", "permission denied"},
        {"UPDATE kestrel_audit SET role = 'nobody'", "permission denied"},
        {"TRUNCATE kestrel_audit", "permission denied"},
        {"INSERT INTO kestrel_audit (role, client, tx, tablename, operation) VALUES "
         "('x', '', 1, 'warehouse', 'UPDATE')",
         "permission denied"},
        {"SELECT * FROM kestrel_audit", "permission denied"},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.sql);
        EXPECT_NE(RunOver(clerk, a.sql).find(a.refusal), std::string::npos);
    }
    // The clerk's check goes without the trail it may not read, and says so.
    const AdminOutcome check = RunAdmin({"check", "--db", clerk}, dir_);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("not checked against the audit trail: this login role may not read "
                             "the audit trail"),
              std::string::npos)
        << check.out;
    // Even a role given every right on it by mistake, and the owner itself, cannot change,
    // delete or empty a row.
    std::string why;
    ASSERT_TRUE(
        ServerCluster::Get().Run(DatabaseName(uri_), "GRANT ALL ON kestrel_audit TO clerk", &why))
        << why;
    for (const std::string& who : {clerk, uri_}) {
        for (const char* sql :
             {"DELETE FROM kestrel_audit", "UPDATE kestrel_audit SET oldrow = NULL",
              "TRUNCATE kestrel_audit"}) {
            SCOPED_TRACE(who + ": " + sql);
            EXPECT_NE(RunOver(who, sql).find("the audit trail only grows"), std::string::npos);
        }
    }
    const AdminOutcome o = Admin({"audit"});
    EXPECT_EQ(o.err, "8 changes\n");
    // A user's password hash never reaches the trail: only that it changed.
    ASSERT_EQ(RunOver(uri_, "UPDATE power SET password = 'secret-hash' WHERE \"user\" = '管理员'"),
              "");
    const AdminOutcome users = Admin({"audit", "--table", "power"});
    EXPECT_NE(users.out.find("power  UPDATE  user \"管理员\": password \"hidden\" → \"new\"\n"),
              std::string::npos)
        << users.out;
    EXPECT_EQ(users.out.find("secret-hash"), std::string::npos) << users.out;
}

// The roles' set-up hands the trail to the role that owns the tables: the trigger then writes
// as that role, which reads the trail but can no more delete from it than before.
TEST_F(AuditTrailTest, TheTrailCanBeHandedToAnotherOwner) {
    PostThroughTheLedger();
    std::string why;
    ASSERT_TRUE(ServerCluster::Get().Run(
        DatabaseName(uri_), "CREATE ROLE keeper LOGIN; " + AuditOwnerSql("keeper"), &why))
        << why;
    ASSERT_EQ(RunOver(uri_, "UPDATE warehouse SET amount = 8 WHERE goods = '雪碧'"), "");
    const std::string keeper = UriAs(uri_, "keeper");
    EXPECT_EQ(RunOver(keeper, "SELECT count(*) FROM kestrel_audit"), "");
    EXPECT_NE(RunOver(keeper, "DELETE FROM kestrel_audit").find("permission denied"),
              std::string::npos);
    const AdminOutcome o = Admin({"audit", "--table", "warehouse"});
    EXPECT_NE(
        o.out.find("warehouse  UPDATE  category \"饮料\", goods \"雪碧\", batch \"\": amount 7 "
                   "→ 8\n"),
        std::string::npos)
        << o.out;
}

TEST_F(AuditTrailTest, UpgradeGivesAnOlderServerDatabaseTheTrail) {
    PostThroughTheLedger();
    std::string why;
    ASSERT_TRUE(ServerCluster::Get().Run(
        DatabaseName(uri_),
        "DROP TABLE kestrel_audit; DROP FUNCTION kestrel_audit_row() CASCADE; "
        "DROP FUNCTION kestrel_audit_guard()",
        &why))
        << why;
    AdminOutcome o = Admin({"audit"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no audit trail yet: kestrel-admin upgrade makes it"), std::string::npos)
        << o.err;
    o = Admin({"check"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("NEEDS UPGRADE: missing audit trail, audit trigger goodsmove, audit "
                         "trigger input202405, audit trigger log, audit trigger output202405, "
                         "audit trigger power, audit trigger warehouse;"),
              std::string::npos)
        << o.out;
    o = Admin({"upgrade", "--no-backup"});
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    o = Admin({"check"});
    EXPECT_EQ(o.status, 0) << o.out;
    // The upgraded trail takes the next change.
    ASSERT_EQ(RunOver(uri_, "UPDATE warehouse SET amount = 8 WHERE goods = '雪碧'"), "");
    o = Admin({"audit"});
    EXPECT_NE(
        o.out.find("warehouse  UPDATE  category \"饮料\", goods \"雪碧\", batch \"\": amount 7 "
                   "→ 8\n"),
        std::string::npos)
        << o.out;
    EXPECT_EQ(o.err, "1 change\n");
}

// A renamed goods takes its stock line to the new key and records the move: on the trail, the
// move accounts for the stock line's change on both keys. A trail made before the moves were
// recorded takes them after the upgrade.
TEST_F(AuditTrailTest, ARenamedGoodsWithStockIsExplainedByItsMove) {
    PostThroughTheLedger();
    auto rename = [&](const char* from, const char* to) {
        OpenDatabase program(uri_);
        GoodsFields f;
        f.group = "饮料";
        f.name = to;
        f.unit = "个";
        const GoodsResult r = GoodsCatalog(program.db).Change(f, GoodsKey{"饮料", from});
        EXPECT_TRUE(r.ok) << r.text;
    };
    rename("雪碧", "雪碧330");
    AdminOutcome o = Admin({"check"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out.find("UNEXPLAINED"), std::string::npos) << o.out;
    o = Admin({"audit", "--table", "goodsmove"});
    EXPECT_NE(o.out.find("goodsmove  INSERT  category \"饮料\", goods \"雪碧\", batch \"\": "),
              std::string::npos)
        << o.out;
    rename("雪碧330", "雪碧");

    // The trail's function as it was before goodsmove, and no goodsmove yet (the two moves
    // dropped with it cancel out).
    std::string why;
    ASSERT_TRUE(ServerCluster::Get().Run(
        DatabaseName(uri_),
        "DROP TABLE goodsmove; DO $d$ BEGIN EXECUTE regexp_replace(pg_get_functiondef("
        "'public.kestrel_audit_row()'::regprocedure), ',\\s*''goodsmove''', ''); END $d$",
        &why))
        << why;
    o = Admin({"check"});
    EXPECT_NE(o.out.find("NEEDS UPGRADE: missing goodsmove, audit of goodsmove, audit trigger "
                         "goodsmove;"),
              std::string::npos)
        << o.out;
    o = Admin({"upgrade", "--no-backup"});
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    rename("雪碧", "雪碧330");
    rename("雪碧330", "雪碧");
    o = Admin({"check"});
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out.find("UNEXPLAINED"), std::string::npos) << o.out;

    // A stock line moved to another key without its move is not.
    ASSERT_EQ(RunOver(uri_, "UPDATE warehouse SET goods = '雪碧500' WHERE goods = '雪碧'"), "");
    o = Admin({"check"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.out.find("UNEXPLAINED: the stock of category \"饮料\", goods \"雪碧500\""),
              std::string::npos)
        << o.out;
}

TEST(AuditCommandTest, ADatabaseFileIsRefused) {
    TempDir dir;
    const std::string file = dir.File("shop.mdb");
    std::ofstream(file) << "";
    const AdminOutcome o = RunAdmin({"audit", "--db", file}, dir);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("a database file keeps no audit trail"), std::string::npos) << o.err;
    const AdminOutcome bad = RunAdmin({"audit", "--db", file, "--from", "2024-13-01"}, dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("YYYY-MM-DD"), std::string::npos) << bad.err;
}

}  // namespace
