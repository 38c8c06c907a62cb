// Writers when another program holds the database: a failed begin or commit is never reported
// as done, says that the database is busy and what to do, and never shows the connection text.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/app/UserAdmin.h"
#include "core/data/SqliteConnection.h"
#include "core/data/TransactionGuard.h"
#include "core/master/Company.h"
#include "core/master/GoodsCatalog.h"
#include "core/master/Partners.h"
#include "core/stock/LedgerFixture.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Runs stock postings and goods, partner, user and company writes while a second SQLite connection
// holds a lock on the same file. Rows are seeded first, then the wait is shortened, then
// OtherProgram lives in an inner block, so its lock ends at the closing brace and the checks after
// it read an unlocked file. The writes inside the block must fail with a text that ExpectBusyText
// accepts, except SaveCompany, which returns no text here. Row counts and counters read afterwards
// show that nothing was kept.
const DateTime kMarch = DateTime::Make(2024, 3, 5);

// Another program's connection holding a lock: "BEGIN IMMEDIATE" takes the write lock (nobody
// else can begin), "BEGIN; SELECT" a read lock (nobody else can commit).
class OtherProgram {
public:
    // The open transaction keeps the lock after sqlite3_exec returns; without the BEGIN before it,
    // a finished SELECT would drop its read lock at once.
    OtherProgram(const std::string& path, const char* sql) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // ROLLBACK ends the transaction without changing the file, which frees the writers of the
    // other connection from here on.
    ~OtherProgram() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

constexpr const char* kHoldWrite = "BEGIN IMMEDIATE";
// A plain BEGIN takes no lock until the first read, so the SELECT is needed. Under this read lock
// a writer can still begin and make its changes, and fails only when it commits; kHoldWrite stops
// it at the start.
constexpr const char* kHoldRead = "BEGIN; SELECT count(*) FROM warehouse";

// Waiting 10 s for the other program is the point in use; the test waits a moment.
void ShortWait(CADODataBase& db) {
    // The cast is unchecked, so db must be backed by SQLite. The 50 is in milliseconds and holds
    // for this connection only; call it before the failing writes, or they take the full wait.
    sqlite3_busy_timeout(static_cast<sqlite::Connection&>(*db.EngineConnection()).handle(), 50);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void ExpectBusyText(const std::string& text, const std::string& failure, const LedgerDatabase& d) {
    // rfind with start 0 can match only at index 0, so the text must begin with the failure
    // sentence.
    EXPECT_EQ(text.rfind(failure, 0), 0u) << text;
    EXPECT_TRUE(Contains(text, "数据库正被另一个程序使用")) << text;
    EXPECT_TRUE(Contains(text, "请稍后再试")) << text;
    EXPECT_FALSE(Contains(text, d.Path())) << text;
    EXPECT_FALSE(Contains(text, "Password")) << text;
}

TEST(Busy, APostingThatCannotBeginOrCommitSaysTheDatabaseIsBusy) {
    for (const char* hold : {kHoldWrite, kHoldRead}) {
        SCOPED_TRACE(hold);
        LedgerDatabase d;
        StockLedger ledger = d.Ledger();
        // Makes input202403 and moves the input counter to 2, the state that the checks after the
        // lock compare with.
        ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 5, 2)).ok);
        ShortWait(d.Db());
        {
            OtherProgram other(d.Path(), hold);
            PostResult in = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 2, "1"));
            EXPECT_FALSE(in.ok);
            ExpectBusyText(in.text, "入库操作失败！", d);
            PostResult out = ledger.PostStockOutLine(Line(kMarch, "A", "g", 1, 2, "1"));
            EXPECT_FALSE(out.ok);
            ExpectBusyText(out.text, "出库操作失败！", d);
        }
        // Nothing of either reached the file.
        EXPECT_EQ(d.Rows("input202403"), 1);
        // The refused stock-out would have been the month's first, so a table left behind would
        // show that its creation outlived the failure.
        EXPECT_FALSE(d.Catalog().HasTable("output202403"));
        EXPECT_DOUBLE_EQ(d.Stock("A", "g").amount, 5);
        EXPECT_EQ(d.Counter("input"), 2);
        // Once the other program is done, the same line posts.
        EXPECT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 2, "1")).ok);
    }
}

GoodsFields Pencil(const char* name = "铅笔") {
    GoodsFields f;
    f.group = "文具";
    f.name = name;
    f.unit = "支";
    f.limitup = 10;
    return f;
}

TEST(Busy, TheGoodsCatalogueNeverReportsAFailedWriteAsDone) {
    for (const char* hold : {kHoldWrite, kHoldRead}) {
        SCOPED_TRACE(hold);
        LedgerDatabase d;
        GoodsCatalog catalog(d.Db());
        ASSERT_TRUE(catalog.Add(Pencil()).ok);
        // Read after the first Add, so an id used up by the failed Add would show as a difference
        // below.
        const std::optional<long> counter = catalog.PeekGoodsIdCounter();
        ShortWait(d.Db());
        {
            OtherProgram other(d.Path(), hold);
            GoodsResult added = catalog.Add(Pencil("钢笔"));
            EXPECT_FALSE(added.ok);
            EXPECT_NE(added.text, goodstext::kAdded);
            ExpectBusyText(added.text, goodstext::kAddFailed, d);
            EXPECT_EQ(added.goodsId, 0);
            GoodsFields renamed = Pencil("毛笔");
            GoodsResult changed = catalog.Change(renamed, GoodsKey{"文具", "铅笔"});
            EXPECT_FALSE(changed.ok);
            ExpectBusyText(changed.text, goodstext::kChangeFailed, d);
            GoodsResult deleted = catalog.Delete(GoodsKey{"文具", "铅笔"});
            EXPECT_FALSE(deleted.ok);
            ExpectBusyText(deleted.text, goodstext::kDeleteFailed, d);
        }
        std::vector<GoodsRow> rows;
        ASSERT_TRUE(catalog.Find(GoodsCatalog::Search::All, "", rows));
        ASSERT_EQ(rows.size(), 1u);
        // One row still named 铅笔 rules out all three writes: an added 钢笔 would make two rows, the
        // change would leave 毛笔 and the delete would leave none.
        EXPECT_EQ(rows[0].fields.name, "铅笔");
        EXPECT_EQ(catalog.PeekGoodsIdCounter(), counter);  // no id was used
        // The next goods gets the next id.
        GoodsResult next = catalog.Add(Pencil("钢笔"));
        ASSERT_TRUE(next.ok) << next.text;
        EXPECT_EQ(next.goodsId, rows[0].goodsId + 1);
    }
}

TEST(Busy, OtherMasterDataWritersSayWhyAndWriteNothing) {
    for (const char* hold : {kHoldWrite, kHoldRead}) {
        SCOPED_TRACE(hold);
        LedgerDatabase d;
        Partner supplier;
        supplier.Name() = "甲公司";
        ASSERT_TRUE(AddPartner(d.Db(), true, PartnerType::Supplier, supplier, {}).ok);
        // Read after the seeding, as the base for two later checks: unchanged after the failures,
        // one higher after the retry.
        const long clientIn = d.Counter("clientin");
        ShortWait(d.Db());
        {
            OtherProgram other(d.Path(), hold);
            Partner next;
            next.Name() = "乙公司";
            PartnerResult added = AddPartner(d.Db(), true, PartnerType::Supplier, next, {});
            EXPECT_FALSE(added.ok);
            ExpectBusyText(added.text, partner_text::kAddFailed, d);
            PartnerResult changed =
                ChangePartner(d.Db(), PartnerType::Supplier, "甲公司", next, {"甲公司"}, 0);
            EXPECT_FALSE(changed.ok);
            ExpectBusyText(changed.text, partner_text::kChangeFailed, d);
            AdminResult user = UserAdmin(d.Db()).AddUser("clerk", RightFlags{});
            EXPECT_FALSE(user.ok);
            ExpectBusyText(user.text, "添加失败！", d);
            CompanyProfile company;
            company.name = "某某商行";
            EXPECT_FALSE(SaveCompany(d.Db(), company));
        }
        EXPECT_EQ(d.Counter("clientin"), clientIn);
        EXPECT_EQ(d.Rows("clientin"), 1);
        EXPECT_EQ(d.Rows("name"), 0);
        Partner next;
        next.Name() = "乙公司";
        EXPECT_TRUE(AddPartner(d.Db(), true, PartnerType::Supplier, next, {}).ok);
        EXPECT_EQ(d.Counter("clientin"), clientIn + 1);
    }
}

}  // namespace
