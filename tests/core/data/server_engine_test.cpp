// The engines side by side: what must come out the same on a database file and on a server
// (text order, name case, serialized writers, the last units of a stock line), and what only
// the server has (its connection texts, a lost connection, a failed statement inside a
// transaction).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Engine.h"
#include "core/data/SchemaInTransaction.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/LedgerFixture.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"

using namespace kestrel;

namespace {

// Both tests of text and tests of locking run here once per engine, so a body has to hold for a
// file and for a server alike. gtest builds a new fixture for each run, which gives a test its own
// database, and `open` is declared after `database` so that the connections are destroyed before
// the database they stand on.
class BothEnginesTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        // Stands first because everything below it needs the engine to be there.
        SKIP_WITHOUT_SERVER(GetParam());
        database = std::make_unique<test::TestDatabase>(GetParam());
        // A fatal failure in SetUp keeps gtest from running the test body, which is why the tests
        // use `open` without a null check.
        ASSERT_TRUE(database->Ready());
        open = std::make_unique<test::OpenDatabase>(database->Source());
    }
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<test::OpenDatabase> open;
};

// The last argument turns the parameter into the suffix of the test's name, so a failure tells
// which engine it came from.
INSTANTIATE_TEST_SUITE_P(BothEngines, BothEnginesTest, test::BothEngines(), test::EngineName);

// The rows go in unsorted and through differently cased names (ClientIn and NAME here, CLIENTIN
// and name below), so one pass covers both the order and the lookup of names. Eight rows result:
// seven with a name and one without.
TEST_P(BothEnginesTest, TextsSortByTheirBytesAndNamesAreFoundWithoutRegardToCase) {
    {
        CADORecordset rs(open->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM [ClientIn]"));
        for (const char* name : {"b", "中", "B", "a", "Ä", "10", "9"}) {
            ASSERT_TRUE(rs.BeginAppend());
            ASSERT_TRUE(rs.WriteField("NAME", name));
            ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
        }
        ASSERT_TRUE(rs.BeginAppend());
        ASSERT_TRUE(rs.SaveRow());  // no name: sorts first
    }
    CADORecordset rs(open->db);
    ASSERT_TRUE(rs.OpenQuery("SELECT [Name] FROM CLIENTIN ORDER BY name"));
    std::vector<std::string> names;
    for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
        // The start value would show up in the list if a read reported success but left the text
        // alone; the row without a name must give an empty text instead.
        std::string n = "?";
        ASSERT_TRUE(rs.ReadField("name", n));
        names.push_back(n);
    }
    // The UTF-8 bytes decide: '1' is 31 and '9' is 39, so "10" stands before "9"; then come B
    // (42), a (61), b (62), Ä (C3 84) and 中 (E4 B8 AD). A sort by language rules would put a
    // beside B and Ä beside a.
    EXPECT_EQ(names, (std::vector<std::string>{"", "10", "9", "B", "a", "b", "Ä", "中"}));
    // LIKE: Latin letters without regard to case, '\' an ordinary character.
    CADORecordset like(open->db);
    ASSERT_TRUE(like.OpenQuery("SELECT * FROM clientin WHERE [name] LIKE ?", 0, {"B%"}));
    // The pattern begins with a capital, yet "B" and "b" both count.
    EXPECT_EQ(like.RowCount(), 2);
    ASSERT_TRUE(like.OpenQuery("SELECT * FROM clientin WHERE [name] NOT LIKE ?", 0, {"%\\%"}));
    // None of the seven names holds a backslash, so they all pass. The eighth row has a null name,
    // for which NOT LIKE is neither true nor false, and SQL leaves it out.
    EXPECT_EQ(like.RowCount(), 7);
}

// The first lookup has to run before the change: it makes the data connection read the columns of
// the table, so that the second lookup proves that this knowledge was renewed. The test covers a
// column added to an existing table and a wholly new table.
TEST_P(BothEnginesTest, AConnectionLearnsOfAnothersSchemaChange) {
    // What the data connection knows of a table is read again once the catalog's connection
    // (as another machine would) has changed it.
    ASSERT_FALSE(TableHasColumn(open->db, "name", "fax"));
    CADOXTable name(open->catalog, "name");
    CADOXField fax(name);
    fax.SetFieldName("fax");
    fax.SetFieldType(ColumnType::Text);
    ASSERT_TRUE(name.AppendField(fax));
    EXPECT_TRUE(TableHasColumn(open->db, "name", "fax"));
    // Unlike the table above, this one is not in the database yet. It gets its name and its column
    // first and is handed to the catalog complete.
    CADOXTable journal(open->catalog);
    ASSERT_TRUE(journal.DefineTable("input202604"));
    CADOXField no(journal);
    no.SetFieldName("no");
    no.SetFieldType(ColumnType::AutoNumber);
    ASSERT_TRUE(journal.AppendField(no));
    ASSERT_TRUE(open->catalog.AppendTable(journal));
    // The names are asked for after the catalog's change, and std::find compares them exactly, so
    // the new table must be listed in the lower case it was defined with.
    const auto& tables = open->db.EngineConnection()->TableNames();
    EXPECT_NE(std::find(tables.begin(), tables.end(), "input202604"), tables.end());
}

TEST_P(BothEnginesTest, ASecondWriterWaitsForTheFirstOnesCommit) {
    CADODataBase other;
    ASSERT_TRUE(other.Connect(open->connectionText));
    // The first transaction must be open before the thread starts, otherwise the second writer
    // could win the lock and the test would prove nothing.
    ASSERT_EQ(open->db.BeginWork(), 1);
    // Written by the second thread while this one reads it, hence atomic.
    std::atomic<bool> began{false};
    std::thread second([&] {
        // BeginWork gives the level reached, so 1 means that the outermost transaction has begun.
        // The call blocks until the lock is free, and the flag stays false for that long.
        began = other.BeginWork() == 1;
        if (began)
            other.CommitWork();
    });
    // Gives the second writer time to reach its BeginWork. A thread that starts late also leaves
    // the flag false, so a slow machine cannot make the next check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(began);  // still waiting for the write lock
    // From the start of the thread to its join the checks are EXPECT: an ASSERT would return from
    // the test with the thread still joinable, and its destructor would end the program.
    EXPECT_TRUE(open->db.CommitWork());
    second.join();
    EXPECT_TRUE(began);
}

// The stock is set to exactly one sale of 5 units, so the second seller must find 0 left. A ledger
// that read the stock outside its write transaction could let both read 5 and end at -5.
TEST_P(BothEnginesTest, TwoStockOutsOfTheLastUnitsNeverBothSucceed) {
    test::LedgerDatabase shop(GetParam());
    ASSERT_TRUE(
        shop.Ledger().PostStockInLine(test::Line(DateTime::Make(2026, 3, 2), "A", "g", 5, 1)).ok);
    // Whether the two sellers really overlap depends on timing, so the race is run four times,
    // each round starting from 5 units.
    for (int round = 0; round < 4; ++round) {
        std::atomic<int> posted{0};
        auto seller = [&] {
            // Each seller has its own connections, as two programs would, so that the database
            // alone has to keep them apart.
            test::OpenDatabase own(shop.Path());
            StockLedger ledger(own.db, own.catalog);
            if (ledger.PostStockOutLine(test::Line(DateTime::Make(2026, 3, 3), "A", "g", 5, 2)).ok)
                ++posted;
        };
        std::thread a(seller), b(seller);
        a.join();
        b.join();
        // 2 would mean that the units were sold twice, 0 that the sellers blocked each other and
        // neither sale went through.
        EXPECT_EQ(posted, 1) << "round " << round;
        EXPECT_DOUBLE_EQ(shop.Stock("A", "g").amount, 0);
        ASSERT_TRUE(shop.Ledger()
                        .PostStockInLine(test::Line(DateTime::Make(2026, 3, 4), "A", "g", 5, 1))
                        .ok);
    }
    // By now 5 + 4 × 5 = 25 units came in and 4 × 5 = 20 went out; journals and stock must still
    // agree after the refused sales.
    EXPECT_TRUE(CheckLedger(shop.Db(), shop.Catalog()).Agrees());
}

// The same set-up as above with the engine fixed, for behaviour that a database file does not
// have.
class ServerOnlyTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER(test::Engine::Server);
        database = std::make_unique<test::TestDatabase>(test::Engine::Server);
        ASSERT_TRUE(database->Ready());
        open = std::make_unique<test::OpenDatabase>(database->Source());
    }
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<test::OpenDatabase> open;
};

// Works on texts alone and opens nothing, so it needs no fixture and runs without a server.
TEST(ServerConnectionText, TheUriIsTheSourceAndItsPasswordIsNeverShown) {
    EXPECT_TRUE(IsServerSource("postgresql://kestrel@db.shop.lan:5433/depot"));
    // The scheme may be written in capitals and in its short form, and is also recognised inside a
    // full connection text.
    EXPECT_TRUE(IsServerSource(MakeConnectionText("POSTGRES://u@h/d", "x")));
    EXPECT_FALSE(IsServerSource("/srv/shop/Depot.mdb"));
    // The scheme counts at the start of the source only; inside a path it is part of a file name.
    EXPECT_FALSE(IsServerSource(MakeConnectionText("/srv/postgresql://x/Depot.mdb", "")));
    EXPECT_EQ(DataSourceOf(" postgresql://u@/d?host=/run/pg "), "postgresql://u@/d?host=/run/pg");
    EXPECT_EQ(DataSourceOf(MakeConnectionText("postgresql://u@h/d", "pw")), "postgresql://u@h/d");
    // A semicolon separates the parts of a connection text, so a password that holds one must come
    // back whole and not end at "a".
    EXPECT_EQ(DatabasePasswordOf(MakeConnectionText("postgresql://u@h/d", "a;b")), "a;b");
    EXPECT_EQ(WithoutPassword("postgresql://clerk:s3cret@h:5432/depot?sslmode=require"),
              "postgresql://clerk:****@h:5432/depot?sslmode=require");
    EXPECT_EQ(WithoutPassword("postgresql://clerk@h/depot?sslmode=disable&password=s3cret"),
              "postgresql://clerk@h/depot?sslmode=disable&password=****");
    // A password can stand in the URI and in the connection text at once, and both are masked.
    EXPECT_EQ(WithoutPassword(MakeConnectionText("postgresql://c:pw1@h/d", "pw2")),
              "Provider=Microsoft.JET.OLEDB.4.0;Data source = postgresql://c:****@h/d;Jet "
              "OLEDB:Database Password=****");
}

TEST_F(ServerOnlyTest, AFailedConnectNamesTheServerNeverThePassword) {
    // The server itself is running; the connect fails because of the database name, which the
    // error must therefore mention.
    const std::string uri = test::ServerCluster::Get().Uri("no_such_database");
    CADODataBase db;
    EXPECT_FALSE(db.Connect(MakeConnectionText(uri, "topsecret")));
    EXPECT_NE(db.LastErrorText().find("no_such_database"), std::string::npos) << db.LastErrorText();
    EXPECT_NE(db.LastErrorText().find("PostgreSQL"), std::string::npos);
    EXPECT_EQ(db.LastErrorText().find("topsecret"), std::string::npos) << db.LastErrorText();
    // Callers see the same SQLite code for a database that cannot be opened, whichever engine
    // refused.
    EXPECT_EQ(db.LastErrorCode(), SQLITE_CANTOPEN);
}

TEST_F(ServerOnlyTest, ALostConnectionFailsTheWriteAndTheNextOneReconnects) {
    test::LedgerDatabase shop(test::Engine::Server);
    // One ledger is used before and after both losses, so the reconnect has to happen beneath it,
    // without the caller opening anything again.
    StockLedger ledger = shop.Ledger();
    ASSERT_TRUE(ledger.PostStockInLine(test::Line(DateTime::Make(2026, 3, 2), "A", "g", 5, 1)).ok);
    auto dropConnections = [&] {
        const std::string& uri = shop.Path();  // postgresql://kestrel@/NAME?host=...
        const size_t from = uri.find("@/") + 2;
        const std::string name = uri.substr(from, uri.find('?') - from);
        // Ends the sessions on this database from the server's side, sparing the one that runs the
        // statement. The ASSERT leaves the lambda only, not the test.
        ASSERT_TRUE(test::ServerCluster::Get().Run(
            "postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                            name + "' AND pid <> pg_backend_pid()"));
    };
    // Lost inside a transaction: every later statement of it fails, and so does the commit.
    ASSERT_EQ(shop.Db().BeginWork(), 1);
    dropConnections();
    {
        CADORecordset rs(shop.Db());
        EXPECT_FALSE(rs.OpenQuery("SELECT * FROM warehouse"));
        EXPECT_NE(rs.LastErrorText().find("connection"), std::string::npos) << rs.LastErrorText();
    }
    // A posting in it fails and says that the server's connection failed, not a file.
    const PostResult lost =
        ledger.PostStockInLine(test::Line(DateTime::Make(2026, 3, 2), "A", "g", 1, 1));
    EXPECT_FALSE(lost.ok);
    // rfind with position 0 matches at the start or not at all, so this tests how the message
    // begins.
    EXPECT_EQ(lost.text.rfind("入库操作失败！与数据库服务器的连接中断", 0), 0u) << lost.text;
    EXPECT_EQ(lost.text.find("数据库文件"), std::string::npos) << lost.text;
    EXPECT_FALSE(shop.Db().CommitWork());
    // The failed commit still closes the transaction. Were the level left at 1, the next posting
    // would count as part of the lost one and could not connect again.
    EXPECT_EQ(shop.Db().TransactionLevel(), 0);
    // Lost between postings: the next posting connects again and is saved.
    dropConnections();
    const PostResult again =
        ledger.PostStockInLine(test::Line(DateTime::Make(2026, 3, 3), "A", "g", 2, 1));
    EXPECT_TRUE(again.ok) << again.text;
    // 5 from the first posting and 2 from the last; the 1 posted on the lost connection is not
    // there.
    EXPECT_DOUBLE_EQ(shop.Stock("A", "g").amount, 7);
}

TEST_F(ServerOnlyTest, AFailedStatementInASavepointFailsOnlyThatLevelAndItsCommit) {
    // A row that goes on after its failed statement cannot commit its savepoint: the level is
    // rolled back, and the unit around it goes on and commits the rest.
    auto addMode = [&](const char* name) {
        // Each call opens its own recordset, and the && chain stops at the first step that fails,
        // so true means the row was saved.
        CADORecordset rs(open->db);
        return rs.OpenQuery("SELECT * FROM modein") && rs.BeginAppend() &&
               rs.WriteField("name", name) && rs.SaveRow();
    };
    ASSERT_EQ(open->db.BeginWork(), 1);
    ASSERT_TRUE(addMode("一"));
    // Level 2 is a savepoint inside the outer transaction.
    ASSERT_EQ(open->db.BeginWork(), 2);
    ASSERT_TRUE(addMode("rolled back"));
    CADORecordset missing(open->db);
    EXPECT_FALSE(missing.OpenQuery("SELECT * FROM no_such_table"));
    EXPECT_FALSE(open->db.WorkLost()) << "the savepoint can still be rolled back";
    // 0 is the refusal; a success here would have been level 3.
    EXPECT_EQ(open->db.BeginWork(), 0) << "nothing more runs in the failed level";
    EXPECT_FALSE(open->db.CommitWork());
    // A commit that fails has still ended its level by rolling it back, so the caller must not
    // roll back again: that would hit the outer level.
    EXPECT_EQ(open->db.TransactionLevel(), 1);
    ASSERT_TRUE(addMode("二"));
    EXPECT_TRUE(open->db.CommitWork()) << open->db.LastErrorText();
    CADORecordset rs(open->db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM modein"));
    // "一" from before the savepoint and "二" from after it; the row written inside is gone although
    // its own save had succeeded.
    EXPECT_EQ(rs.RowCount(), 2);
}

TEST_F(ServerOnlyTest, AFailedStatementInsideATransactionFailsItsCommit) {
    // The server ends a transaction at its first failed statement: what was written before it
    // is rolled back with it, and the commit says so instead of reporting success.
    ASSERT_EQ(open->db.BeginWork(), 1);
    {
        CADORecordset rs(open->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM modein"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("name", "调拨");
        ASSERT_TRUE(rs.SaveRow());
        // Fails after the row was saved, so the commit has something to lose.
        EXPECT_FALSE(rs.OpenQuery("SELECT * FROM no_such_table"));
    }
    EXPECT_FALSE(open->db.CommitWork());
    EXPECT_NE(open->db.LastErrorDescription().find("nothing was saved"), std::string::npos)
        << open->db.LastErrorText();
    CADORecordset rs(open->db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM modein"));
    // The query runs at all because the failed commit ended the broken transaction, and it finds
    // the saved row undone.
    EXPECT_EQ(rs.RowCount(), 0);
}

}  // namespace
