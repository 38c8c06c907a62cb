// A goods whose category or name changes takes its stock lines to the new key while its posted
// journal lines keep the old one; the moves it records keep the ledger check exact through
// renames, renames back, new goods under an old name and files made before the moves were kept.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/data/CADORecordset.h"
#include "core/data/DatabaseUpgrade.h"
#include "core/master/GoodsCatalog.h"
#include "core/reports/StockOnDate.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

using test::OpenDatabase;
using test::TempDir;

GoodsFields Goods(std::string group, std::string name) {
    GoodsFields f;
    f.group = std::move(group);
    f.name = std::move(name);
    f.unit = "个";
    f.inprice = 2;
    return f;
}

class GoodsRenameLedgerTest : public ::testing::Test {
protected:
    void Open(const std::string& path) { open_ = std::make_unique<OpenDatabase>(path); }
    CADODataBase& Db() { return open_->db; }

    void Post(bool out, const std::string& group, const std::string& goods,
              const std::string& batch, double quantity, double price) {
        JournalLine line;
        line.date = DateTime(2024, 5, 2);
        line.category = group;
        line.goods = goods;
        line.batch = batch;
        line.unit = "个";
        line.mode = out ? "销售出库" : "采购入库";
        line.partner = out ? "乙商店" : "甲公司";
        line.quantity = quantity;
        line.price = price;
        line.amount = quantity * price;
        StockLedger ledger(Db(), open_->catalog);
        const PostResult r = out ? ledger.PostStockOutLine(line) : ledger.PostStockInLine(line);
        ASSERT_TRUE(r.ok) << r.text;
    }

    // The ledger check's findings, empty when the stock agrees with the journals.
    std::string Findings() {
        const LedgerCheckReport report = CheckLedger(Db(), open_->catalog);
        std::string text = report.readable ? "" : "unreadable\n";
        for (const std::string& p : report.problems) text += p + "\n";
        return text;
    }

    long Moves() {
        CADORecordset rs(Db());
        return rs.OpenQuery("SELECT * FROM goodsmove") ? rs.RowCount() : -1;
    }

    void Rename(const GoodsKey& from, const GoodsFields& to) {
        const GoodsResult r = GoodsCatalog(Db()).Change(to, from);
        ASSERT_TRUE(r.ok) << r.text;
    }

    TempDir dir_;
    std::unique_ptr<OpenDatabase> open_;
};

TEST_F(GoodsRenameLedgerTest, RenamesBackAndForthAndANewGoodsUnderAnOldNameCheckExactly) {
    test::MakeDatabase(dir_.File("Depot.mdb"));
    Open(dir_.File("Depot.mdb"));
    GoodsCatalog catalog(Db());
    ASSERT_TRUE(catalog.Add(Goods("文具", "铅笔")).ok);
    ASSERT_TRUE(catalog.Add(Goods("文具", "橡皮")).ok);
    Post(false, "文具", "铅笔", "B1", 10, 2);
    Post(false, "文具", "铅笔", "B2", 4, 3);
    Post(true, "文具", "铅笔", "B1", 3, 5);
    Post(false, "文具", "橡皮", "", 6, 1);
    ASSERT_EQ(Findings(), "");

    // Two batches move; the goods without stock and the refused rename record nothing.
    Rename({"文具", "铅笔"}, Goods("书写", "铅笔HB"));
    EXPECT_EQ(Moves(), 2);
    EXPECT_EQ(Findings(), "");
    EXPECT_EQ(catalog.Change(Goods("文具", "橡皮"), GoodsKey{"书写", "铅笔HB"}).text,
              goodstext::kDuplicate);
    ASSERT_TRUE(catalog.Add(Goods("文具", "尺子")).ok);
    Rename({"文具", "尺子"}, Goods("文具", "直尺"));
    EXPECT_EQ(Moves(), 2);

    // Postings under the new name, then back to the old name, then a new goods under the name
    // given up, with a stock line of a batch the first goods also had.
    Post(false, "书写", "铅笔HB", "B1", 5, 2.5);
    Post(true, "书写", "铅笔HB", "B2", 1, 4);
    EXPECT_EQ(Findings(), "");
    Rename({"书写", "铅笔HB"}, Goods("文具", "铅笔"));
    EXPECT_EQ(Moves(), 4);
    EXPECT_EQ(Findings(), "");
    ASSERT_TRUE(catalog.Add(Goods("书写", "铅笔HB")).ok);
    Post(false, "书写", "铅笔HB", "B1", 7, 1);
    Post(true, "文具", "铅笔", "B1", 2, 5);
    EXPECT_EQ(Findings(), "");

    // The moves are counted, not taken on trust: a changed move shows on both of its keys.
    CADORecordset rs(Db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goodsmove WHERE [spec] = 'B2'"));
    ASSERT_EQ(rs.RowCount(), 2);
    rs.ToFirst();
    rs.BeginEdit();
    ASSERT_TRUE(rs.WriteField("amount", 9.0));
    ASSERT_TRUE(rs.SaveRow());
    const LedgerCheckReport report = CheckLedger(Db(), open_->catalog);
    ASSERT_EQ(report.disagreeing.size(), 2u) << Findings();
    EXPECT_NE(Findings().find("moved by renames"), std::string::npos) << Findings();
}

// The stock of a day before a rename stood under the old category and name: the stock on that
// day takes the moves made since back, and today's is the stock table.
TEST_F(GoodsRenameLedgerTest, TheStockOfADayBeforeARenameStandsUnderTheOldName) {
    test::MakeDatabase(dir_.File("Depot.mdb"));
    Open(dir_.File("Depot.mdb"));
    GoodsCatalog catalog(Db());
    ASSERT_TRUE(catalog.Add(Goods("文具", "铅笔")).ok);
    Post(false, "文具", "铅笔", "B1", 10, 2);
    Post(true, "文具", "铅笔", "B1", 3, 5);
    Rename({"文具", "铅笔"}, Goods("书写", "铅笔HB"));
    const auto stockOn = [&](const DateTime& day) {
        std::vector<DatedStockLine> lines;
        std::string error;
        EXPECT_TRUE(ReadStockOnDate(Db(), open_->catalog, day, lines, error)) << error;
        std::string text;
        for (const DatedStockLine& l : lines)
            text += l.category + "/" + l.goods + "/" + l.batch + " " + l.unit + " " +
                    std::to_string(l.quantity) + " " + std::to_string(l.value) + "\n";
        return text;
    };
    EXPECT_EQ(stockOn(DateTime(2024, 12, 31)), "文具/铅笔/B1 个 7.000000 14.000000\n");
    EXPECT_EQ(stockOn(DateTime(2024, 5, 1)), "");
    EXPECT_EQ(stockOn(DateTime::Now()), "书写/铅笔HB/B1 个 7.000000 14.000000\n");
}

// A database made before the moves were kept: the check asks for the upgrade, a rename of a
// goods with stock on a file makes the table in its own transaction, and on a server waits for
// the upgrade (no user of a server makes tables).
TEST_F(GoodsRenameLedgerTest, AnOlderDatabaseIsUpgradedBeforeOrByTheRename) {
    test::MakeOlderDatabase(dir_.File("Old.mdb"), {{"goodsmove"}, {}});
    Open(dir_.File("Old.mdb"));
    GoodsCatalog catalog(Db());
    ASSERT_TRUE(catalog.Add(Goods("文具", "铅笔")).ok);
    ASSERT_TRUE(catalog.Add(Goods("文具", "橡皮")).ok);
    Post(false, "文具", "铅笔", "B1", 10, 2);
    Post(false, "文具", "橡皮", "", 6, 1);
    SchemaUpgradeResult pending = PendingSchemaUpgrade(Db());
    ASSERT_TRUE(pending.ok) << pending.error;
    EXPECT_NE(std::find(pending.added.begin(), pending.added.end(), "goodsmove"),
              pending.added.end());

    if (Db().OnServer()) {
        const GoodsResult refused = catalog.Change(Goods("书写", "铅笔"), GoodsKey{"文具", "铅笔"});
        EXPECT_EQ(refused.text, goodstext::kMovesNeedUpgrade);
        std::vector<GoodsRow> rows;
        ASSERT_TRUE(catalog.Find(GoodsCatalog::Search::ByName, "铅笔", rows));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].fields.group, "文具");
        EXPECT_EQ(Findings(), "");
    } else {
        Rename({"文具", "橡皮"}, Goods("书写", "橡皮"));
        EXPECT_EQ(Moves(), 1);
        EXPECT_EQ(Findings(), "");
    }
    const SchemaUpgradeResult done = UpgradeSchema(Db());
    ASSERT_TRUE(done.ok) << done.error;
    Rename({"文具", "铅笔"}, Goods("书写", "铅笔"));
    Post(true, "书写", "铅笔", "B1", 4, 3);
    EXPECT_EQ(Findings(), "");
    pending = PendingSchemaUpgrade(Db());
    EXPECT_TRUE(pending.ok && pending.added.empty());
}

}  // namespace
}  // namespace kestrel
