// Posting stock-in and stock-out lines: journal tables, stock lines, the negative-stock rule,
// costing, and that a failed line leaves journals, stock and counters as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/data/CADOXCatalog.h"
#include "core/stock/LedgerFixture.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Each posting test builds its own LedgerDatabase, takes a StockLedger from it and sends lines
// through PostStockInLine or PostStockOutLine, so no stock, journal or counter carries over
// between tests. A check then compares the PostResult with what the database really holds, read
// back through the catalog, a recordset or the fixture's Stock, Rows and Counter. A posted line
// touches the month's journal table, the stock line and the voucher counter together, so failing
// cases check that these stayed unchanged. The shared date fixes the month, hence the table names
// ending in 202403.
const DateTime kMarch = DateTime::Make(2024, 3, 5);

// The name is a prefix for the direction plus a four-digit year and two-digit month; the day is
// dropped, so 31 March 2012 gives 201203. The text overload reads the 年月日 form, and a date in
// another form gives an empty name.
TEST(LedgerPosting, JournalTableNames) {
    EXPECT_EQ(StockLedger::JournalTableName(StockDirection::In, DateTime::Make(2012, 3, 31)),
              "input201203");
    EXPECT_EQ(StockLedger::JournalTableName(StockDirection::Out, DateTime::Make(2024, 11, 1)),
              "output202411");
    EXPECT_EQ(JournalTableOfDateText(StockDirection::Out, "2024年11月01日"), "output202411");
    EXPECT_EQ(JournalTableOfDateText(StockDirection::In, "2024-11-01"), "");
}

TEST(LedgerPosting, FirstLineOfAMonthCreatesItsJournalWithTheColumnsOfItsDirection) {
    LedgerDatabase d;
    d.AddGoods("饮料", "可乐", 2);
    StockLedger ledger = d.Ledger();
    // Shows that the table found later is made by the posting and not by the fixture.
    ASSERT_FALSE(d.Catalog().HasTable("input202403"));
    PostResult r = ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 10, 2.5));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "入库操作成功！");
    EXPECT_EQ(r.journalTable, "input202403");
    EXPECT_EQ(r.lineNumber, 1);
    PostResult out = ledger.PostStockOutLine(Line(kMarch, "饮料", "可乐", 1, 4));
    ASSERT_TRUE(out.ok) << out.text;

    // Both directions are posted before this loop because each journal exists only after its first
    // line.
    for (bool stockOut : {false, true}) {
        CADOXTable table(d.Catalog());
        ASSERT_TRUE(table.OpenTable(stockOut ? "output202403" : "input202403"));
        std::vector<ColumnDef> expected = JournalColumns(stockOut);
        // The count is compared first, so a surplus column fails too and the index loop stays in
        // range. The loop then also fixes the column order.
        ASSERT_EQ(table.ColumnCount(), static_cast<long>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(table.ColumnNameAt(static_cast<long>(i)), expected[i].name);
    }
    // The second line of the month finds the table.
    long tables = d.Catalog().TableCount();
    // A different day of the same month must land in the same journal. The table count was taken
    // when both March journals existed, so an unchanged count means that no table was added.
    PostResult r2 = ledger.PostStockInLine(Line(DateTime::Make(2024, 3, 28), "饮料", "可乐", 1, 2));
    ASSERT_TRUE(r2.ok) << r2.text;
    EXPECT_EQ(r2.lineNumber, 2);
    EXPECT_EQ(d.Catalog().TableCount(), tables);
    EXPECT_EQ(d.Rows("input202403"), 2);
}

TEST(LedgerPosting, JournalRowHoldsTheLineAndStockTakesIt) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    // The time 14:30 is given on purpose: the journal is expected to keep only the day.
    JournalLine l = Line(DateTime::Make(2024, 3, 5, 14, 30, 0), "饮料", "可乐", 10, 2.5, "", "B1");
    l.mode = "采购入库";
    l.partner = "甲公司";
    l.person1 = "李四";
    l.approver = "周经理";
    l.remark = "首批";
    PostResult r = ledger.PostStockInLine(l);
    ASSERT_TRUE(r.ok) << r.text;
    // The line came without a voucher number, so the ledger supplied the first one. Later lines
    // pass "1" to stay on that voucher.
    EXPECT_EQ(r.voucher, "1");

    CADORecordset rs(d.Db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM input202403"));
    ASSERT_EQ(rs.RowCount(), 1);
    rs.ToFirst();
    DateTime date;
    ASSERT_TRUE(rs.ReadField("date", date));
    EXPECT_EQ(date, DateTime::Make(2024, 3, 5));  // time part 00:00:00
    auto text = [&](const char* c) {
        std::string s;
        rs.ReadField(c, s);
        return s;
    };
    EXPECT_EQ(text("group"), "饮料");
    EXPECT_EQ(text("goods"), "可乐");
    EXPECT_EQ(text("number"), "C-可乐");
    EXPECT_EQ(text("spec"), "B1");
    EXPECT_EQ(text("client"), "甲公司");
    EXPECT_EQ(text("person"), "张三");
    EXPECT_EQ(text("person1"), "李四");
    EXPECT_EQ(text("taster"), "周经理");
    EXPECT_EQ(text("remark"), "首批");
    EXPECT_EQ(text("paper"), "1");
    double total = 0;
    rs.ReadField("total", total);
    EXPECT_DOUBLE_EQ(total, 25);

    StockValuesRead s = d.Stock("饮料", "可乐", "B1");
    EXPECT_EQ(s.rows, 1);
    EXPECT_DOUBLE_EQ(s.amount, 10);
    EXPECT_DOUBLE_EQ(s.total, 25);
    // A second line adds to the same stock line; another batch is another line.
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 2, 3, "1", "B1")).ok);
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 1, 3, "1", "B2")).ok);
    // Batch B1 now holds 10 + 2 = 12 at a value of 25 + 2 × 3 = 31. The single piece of B2 must
    // not show up here.
    s = d.Stock("饮料", "可乐", "B1");
    EXPECT_EQ(s.rows, 1);
    EXPECT_DOUBLE_EQ(s.amount, 12);
    EXPECT_DOUBLE_EQ(s.total, 31);
    EXPECT_DOUBLE_EQ(d.Stock("饮料", "可乐", "B2").amount, 1);
    // Texts are compared byte for byte: another category is another stock line.
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "饮料 ", "可乐", 1, 1, "1", "B1")).ok);
    // The category just posted ends in a space. If it were trimmed before the lookup, this amount
    // would be 13.
    EXPECT_DOUBLE_EQ(d.Stock("饮料", "可乐", "B1").amount, 12);
}

// One row of the table below. The name becomes part of the test name, so it must be unique and
// hold only letters and digits.
struct NegativeCase {
    const char* name;
    double inStock;   // quantity received first (0 = no stock line)
    double quantity;  // the stock-in line under test
    bool allowed;     // negative stock allowed
    bool ok;
    double expectAmount;
    long expectRows;  // stock lines after
};

class LedgerNegativeStock : public ::testing::TestWithParam<NegativeCase> {};

TEST_P(LedgerNegativeStock, StockInOfANegativeQuantity) {
    const NegativeCase& c = GetParam();
    LedgerDatabase d;
    StockLedger ledger = d.Ledger(c.allowed);
    if (c.inStock != 0) {
        ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", c.inStock, 2)).ok);
    }
    // Without an opening line the month's table does not exist yet. The clamp turns a negative row
    // count into 0, so that "one more row" also holds when the tested line creates the table.
    long journal = std::max(0L, d.Rows("input202403"));
    PostResult r = ledger.PostStockInLine(Line(kMarch, "A", "g", c.quantity, 2, "1"));
    EXPECT_EQ(r.ok, c.ok) << r.text;
    if (c.ok) {
        EXPECT_EQ(r.text, "入库操作成功！");
        EXPECT_EQ(d.Rows("input202403"), journal + 1);
    } else {
        EXPECT_EQ(r.text, "入库操作将会导致负库存，入库失败！");
        EXPECT_TRUE(r.refusedForNegativeStock);
        EXPECT_EQ(std::max(0L, d.Rows("input202403")), journal);
    }
    StockValuesRead s = d.Stock("A", "g");
    EXPECT_EQ(s.rows, c.expectRows);
    // 5 - 5.000000000001 is not exactly -1e-12 in binary, and the rounding error is large beside
    // so small a result, so a comparison by EXPECT_DOUBLE_EQ would be too strict.
    EXPECT_NEAR(s.amount, c.expectAmount, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LedgerNegativeStock,
    ::testing::Values(NegativeCase{"ExactlyZeroKeepsTheLine", 5, -5, false, true, 0, 1},
                      NegativeCase{"WithinToleranceCountsAsZero", 5, -5.000000000001, false, true,
                                   -0.000000000001, 1},
                      NegativeCase{"BelowZeroRefused", 5, -5.01, false, false, 5, 1},
                      NegativeCase{"NoStockLineRefused", 0, -1, false, false, 0, 0},
                      NegativeCase{"BelowZeroAllowed", 5, -6, true, true, -1, 1},
                      NegativeCase{"NoStockLineAllowed", 0, -1, true, true, -1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LedgerPosting, StockOutIsCostedAtTheAveragePrice) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    JournalLine in = Line(kMarch, "A", "g", 10, 2.5);
    ASSERT_TRUE(ledger.PostStockInLine(in).ok);
    JournalLine out = Line(kMarch, "A", "g", 4, 3.9);
    out.defaultInPrice = 7;  // not used: the line has an average
    // The preview is taken before posting, while the line still holds 10, and must give the same
    // cost as the posting itself.
    StockCost preview = ledger.StockOutCost("A", "g", "", 4, 7);
    EXPECT_DOUBLE_EQ(preview.costPrice, 2.5);
    EXPECT_DOUBLE_EQ(preview.costTotal, 10);
    PostResult r = ledger.PostStockOutLine(out);
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "出库操作成功！");
    EXPECT_DOUBLE_EQ(r.costPrice, 2.5);
    EXPECT_DOUBLE_EQ(r.costTotal, 10);
    StockValuesRead s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, 6);
    // 25 - 10 = 15 for the remaining 6, so the average stays 2.5 after an issue.
    EXPECT_DOUBLE_EQ(s.total, 15);

    CADORecordset rs(d.Db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM output202403"));
    ASSERT_EQ(rs.RowCount(), 1);
    rs.ToFirst();
    // The journal keeps cost and selling price in separate columns. The stored cost total matters
    // later, because undoing a stock-out puts that value back into stock.
    double inprice = 0, intotal = 0, price = 0;
    rs.ReadField("inprice", inprice);
    rs.ReadField("intotal", intotal);
    rs.ReadField("price", price);
    EXPECT_DOUBLE_EQ(inprice, 2.5);
    EXPECT_DOUBLE_EQ(intotal, 10);
    EXPECT_DOUBLE_EQ(price, 3.9);

    // Issuing the rest removes the stock line.
    ASSERT_TRUE(ledger.PostStockOutLine(Line(kMarch, "A", "g", 6, 3, r.voucher)).ok);
    EXPECT_EQ(d.Stock("A", "g").rows, 0);
}

TEST(LedgerPosting, StockOutWithoutStockIsCostedAtTheDefaultPrice) {
    LedgerDatabase d;
    // Negative stock has to be allowed here, otherwise an issue without a stock line is refused
    // before any costing can be seen.
    StockLedger ledger = d.Ledger(/*negativeStock=*/true);
    JournalLine out = Line(kMarch, "A", "g", 3, 5);
    out.defaultInPrice = 1.5;
    PostResult r = ledger.PostStockOutLine(out);
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_DOUBLE_EQ(r.costPrice, 1.5);
    EXPECT_DOUBLE_EQ(r.costTotal, 4.5);
    StockValuesRead s = d.Stock("A", "g");
    EXPECT_EQ(s.rows, 1);
    EXPECT_DOUBLE_EQ(s.amount, -3);
    // The new line carries the cost as a negative value: -3 × 1.5 = -4.5.
    EXPECT_DOUBLE_EQ(s.total, -4.5);
    // A stock line whose quantity counts as zero has no average: the default price again.
    StockCost zero = StockLedger::StockOutCostOf(true, 1e-12, 5, 2, 1.5);
    // Dividing the value 5 by the quantity 1e-12 would give a price of 5e12. The tolerance sends
    // such a line to the default price, so 2 pieces cost 3.
    EXPECT_DOUBLE_EQ(zero.costPrice, 1.5);
    EXPECT_DOUBLE_EQ(zero.costTotal, 3);
}

TEST(LedgerPosting, StockOutOverTheStockIsRefusedInsideTheTransaction) {
    // The form checks the stock first; the ledger checks again under the write lock, because
    // another machine may have issued the goods in between.
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 5, 2)).ok);
    PostResult over = ledger.PostStockOutLine(Line(kMarch, "A", "g", 5.01, 3));
    EXPECT_FALSE(over.ok);
    EXPECT_EQ(over.text, "出库量大于当前库存量，出库操作失败！");
    // Goods with no stock line at all get their own text, distinct from the one for too little
    // stock.
    PostResult none = ledger.PostStockOutLine(Line(kMarch, "A", "other", 1, 3));
    EXPECT_EQ(none.text, "该货品还没有库存量，无法出库！");
    EXPECT_FALSE(d.Catalog().HasTable("output202403"));  // refused lines make no table
    EXPECT_DOUBLE_EQ(d.Stock("A", "g").amount, 5);
    // Within the zero tolerance is accepted and empties the line.
    PostResult exact = ledger.PostStockOutLine(Line(kMarch, "A", "g", 5.000000000001, 3));
    EXPECT_TRUE(exact.ok) << exact.text;
    // The remainder of about -1e-12 is not kept as a stock line; the row is removed as for an
    // exact zero.
    EXPECT_EQ(d.Stock("A", "g").rows, 0);
}

TEST(LedgerPosting, AFailedLineLeavesJournalsStockAndCountersAsTheyWere) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 5, 2)).ok);
    // The counter holds the next number to give out: the first line took 1 and left 2.
    ASSERT_EQ(d.Counter("input"), 2);
    // Refused for negative stock, in a month whose table would be new: no table is left.
    PostResult refused = d.Ledger(false, /*userVoucherNumbers=*/true)
                             .PostStockInLine(Line(DateTime::Make(2024, 4, 1), "A", "g", -9, 2));
    // 5 - 9 = -4 breaks the rule. The checks below show that neither an April table nor a used
    // voucher number remains.
    EXPECT_EQ(refused.text, "入库操作将会导致负库存，入库失败！");
    EXPECT_FALSE(d.Catalog().HasTable("input202404"));
    EXPECT_EQ(d.Counter("input"), 2);

    // Without a stock table the stock cannot be updated: the generic text (not the
    // negative-stock text of the earlier attempt), and nothing is written.
    CADOXCatalog& catalog = d.Catalog();
    // The count is read again on each pass because dropping a table shortens the catalog.
    for (long i = 0; i < catalog.TableCount(); ++i) {
        std::string name;
        catalog.TableNameAt(i, name);
        if (name == "warehouse") {
            ASSERT_TRUE(catalog.DropTableAt(i));
        }
    }
    ASSERT_TRUE(d.Db().Connect(""));
    PostResult broken = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 2, "1"));
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.text, "入库操作失败！");
    // The flag separates a refusal by the stock rule from a database failure, so it must stay
    // false here.
    EXPECT_FALSE(broken.refusedForNegativeStock);
    PostResult brokenOut = ledger.PostStockOutLine(Line(kMarch, "A", "g", 1, 2, "1"));
    EXPECT_EQ(brokenOut.text, "出库操作失败！");
    // The one row is from the first posting. The failed stock-in left no row of its own, and the
    // failed stock-out, the first of its month, left no output table.
    EXPECT_EQ(d.Rows("input202403"), 1);
    EXPECT_FALSE(d.Catalog().HasTable("output202403"));
    EXPECT_EQ(d.Counter("input"), 2);
}

TEST(LedgerPosting, AJournalThatCannotBeOpenedStopsTheLine) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    // A table of the month's name that is not a journal (no column no).
    CADOXTable table(d.Catalog());
    // Because a table of this name already exists, the ledger does not create a journal but has to
    // work with this one, which lacks the line number column.
    ASSERT_TRUE(table.DefineTable("input202403"));
    CADOXField f(table);
    f.SetFieldName("date");
    f.SetFieldType(ColumnType::Date);
    ASSERT_TRUE(table.AppendField(f));
    ASSERT_TRUE(d.Catalog().AppendTable(table));
    ASSERT_TRUE(d.Db().Connect(""));
    PostResult r = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 2));
    EXPECT_EQ(r.text, "入库操作失败！无法保存入库记录。");
    EXPECT_EQ(d.Stock("A", "g").rows, 0);
    // A successful first line would have left 2 here. The value -1 shows that no voucher number
    // was taken.
    EXPECT_EQ(d.Counter("input"), -1);
}

}  // namespace
