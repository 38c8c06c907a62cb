// Undoing stock-in and stock-out lines: exact reversal from the stored journal line, the
// failure texts, and the negative-stock rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/data/CADOXCatalog.h"
#include "core/stock/LedgerFixture.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

const DateTime kMarch = DateTime::Make(2024, 3, 5);

std::string Fixed(double v, int places) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", places, v);
    return b;
}

// The list row of a posted line as the form shows it, with the given decimal places.
UndoRow RowOf(const JournalLine& l, const PostResult& r, int places) {
    UndoRow row;
    row.dateText = l.date.Format("%Y年%m月%d日");
    row.category = l.category;
    row.goods = l.goods;
    row.batch = l.batch;
    row.priceText = Fixed(l.price, places);
    row.quantityText = Fixed(l.quantity, places);
    row.amountText = Fixed(l.amount, 2);
    row.lineNumberText = std::to_string(r.lineNumber);
    row.unit = l.unit;
    row.costTotalText = Fixed(r.costTotal, 6);
    return row;
}

TEST(LedgerUndo, UndoReversesTheStoredLineNotTheRoundedTexts) {
    // With 0 decimal places a line of 1.5 shows "2"; the undo takes 1.5 back out.
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 3, 1.25)).ok);
    JournalLine in = Line(kMarch, "A", "g", 1.5, 1.25, "1");
    PostResult r = ledger.PostStockInLine(in);
    ASSERT_TRUE(r.ok) << r.text;
    UndoRow row = RowOf(in, r, 0);
    ASSERT_EQ(row.quantityText, "2");
    UndoResult u = ledger.UndoStockInLine(row);
    ASSERT_TRUE(u.ok) << u.text;
    EXPECT_EQ(u.text, "撤消成功！");
    StockValuesRead s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, 3);
    EXPECT_DOUBLE_EQ(s.total, 3.75);
    EXPECT_EQ(d.Rows("input202403"), 1);

    // Stock-out: 1.5 out at cost 1.25 shows "2"; its undo puts 1.5 and the stored cost total
    // back, even when the row's hidden cost text is rounded.
    JournalLine out = Line(kMarch, "A", "g", 1.5, 9);
    PostResult ro = ledger.PostStockOutLine(out);
    ASSERT_TRUE(ro.ok) << ro.text;
    EXPECT_DOUBLE_EQ(d.Stock("A", "g").amount, 1.5);
    UndoRow orow = RowOf(out, ro, 0);
    orow.costTotalText = "2";
    UndoResult uo = ledger.UndoStockOutLine(orow);
    ASSERT_TRUE(uo.ok) << uo.text;
    s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, 3);
    EXPECT_DOUBLE_EQ(s.total, 3.75);
    EXPECT_EQ(d.Rows("output202403"), 0);
}

TEST(LedgerUndo, UndoOfAStockOutThatEmptiedTheLineRecreatesItWithTheCostTotal) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 10, 2.5, "", "B")).ok);
    JournalLine out = Line(kMarch, "A", "g", 10, 4, "", "B");
    PostResult r = ledger.PostStockOutLine(out);
    ASSERT_TRUE(r.ok) << r.text;
    ASSERT_EQ(d.Stock("A", "g", "B").rows, 0);
    UndoResult u = ledger.UndoStockOutLine(RowOf(out, r, 2));
    ASSERT_TRUE(u.ok) << u.text;
    StockValuesRead s = d.Stock("A", "g", "B");
    EXPECT_EQ(s.rows, 1);
    EXPECT_DOUBLE_EQ(s.amount, 10);
    EXPECT_DOUBLE_EQ(s.total, 25);
}

TEST(LedgerUndo, FailureTextsLeaveEverythingAsItWas) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    JournalLine in = Line(kMarch, "A", "g", 5, 2);
    PostResult r = ledger.PostStockInLine(in);
    ASSERT_TRUE(r.ok);
    UndoRow row = RowOf(in, r, 2);

    // No: nothing is done; the question names the line.
    std::string asked;
    UndoResult no = ledger.UndoStockInLine(row, [&](const std::string& q) {
        asked = q;
        return false;
    });
    EXPECT_EQ(no.text, "用户停止撤消！");
    EXPECT_EQ(asked, "您确定要撤消“g  单价：2.00 数量：5.00 合计：10.00”的记录吗？");

    UndoRow otherMonth = row;
    otherMonth.dateText = "2023年01月05日";
    EXPECT_EQ(ledger.UndoStockInLine(otherMonth).text, "未找到此记录所在表！");
    UndoRow noDate = row;
    noDate.dateText = "2024-03-05";
    UndoResult nothing = ledger.UndoStockInLine(noDate);
    EXPECT_FALSE(nothing.ok);
    EXPECT_EQ(nothing.text, "");
    UndoRow missing = row;
    missing.lineNumberText = "99";
    EXPECT_EQ(ledger.UndoStockInLine(missing).text, "没有找到要删除的记录！");

    // Undoing the stock-in after part of it was issued would leave negative stock.
    ASSERT_TRUE(ledger.PostStockOutLine(Line(kMarch, "A", "g", 3, 4)).ok);
    UndoResult negative = ledger.UndoStockInLine(row);
    EXPECT_EQ(negative.text, "该撤消操作将会导致负库存，撤消失败！");
    EXPECT_FALSE(negative.messageBox);
    EXPECT_EQ(d.Rows("input202403"), 1);
    EXPECT_DOUBLE_EQ(d.Stock("A", "g").amount, 2);
    // Allowed, it goes to -3.
    StockLedger lenient = d.Ledger(/*negativeStock=*/true);
    ASSERT_TRUE(lenient.UndoStockInLine(row).ok);
    EXPECT_DOUBLE_EQ(d.Stock("A", "g").amount, -3);
    EXPECT_EQ(d.Rows("input202403"), 0);
}

TEST(LedgerUndo, StockInUndoWithoutAStockLine) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    JournalLine in = Line(kMarch, "A", "g", 5, 2);
    PostResult r = ledger.PostStockInLine(in);
    ASSERT_TRUE(ledger.PostStockOutLine(Line(kMarch, "A", "g", 5, 4)).ok);  // line removed
    UndoResult u = ledger.UndoStockInLine(RowOf(in, r, 2));
    EXPECT_EQ(u.text, "仓库中没有找到要删除的货品，撤消失败！");
    EXPECT_EQ(d.Rows("input202403"), 1);  // the journal line is still there
}

TEST(LedgerUndo, NegativeStockOutUndoAgainstAZeroQuantityLine) {
    // A stock-out of -2 put 2 back at the line's average (3); later the line came to exactly
    // 0 through a stock-in undo (which keeps the line). Undoing the -2 takes the stored cost
    // total (-6) back out: the line's value becomes total + cost total, a finite value, never
    // a division by the zero quantity.
    LedgerDatabase d;
    StockLedger ledger = d.Ledger(/*negativeStock=*/true);
    JournalLine in = Line(kMarch, "A", "g", 4, 3);
    PostResult rin = ledger.PostStockInLine(in);
    ASSERT_TRUE(rin.ok);
    JournalLine back = Line(kMarch, "A", "g", -2, 3);
    PostResult rback = ledger.PostStockOutLine(back);
    ASSERT_TRUE(rback.ok) << rback.text;
    EXPECT_DOUBLE_EQ(rback.costTotal, -6);
    EXPECT_DOUBLE_EQ(d.Stock("A", "g").amount, 6);
    // Take 6 out through a stock-in of -6 so that the line stays at exactly 0 with value 0.
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", -6, 3, rin.voucher)).ok);
    StockValuesRead zero = d.Stock("A", "g");
    ASSERT_EQ(zero.rows, 1);
    ASSERT_DOUBLE_EQ(zero.amount, 0);

    UndoResult u = ledger.UndoStockOutLine(RowOf(back, rback, 2));
    ASSERT_TRUE(u.ok) << u.text;
    StockValuesRead s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, -2);
    EXPECT_TRUE(std::isfinite(s.total));
    EXPECT_DOUBLE_EQ(s.total, -6);

    // Without negative stock the same undo is refused.
    LedgerDatabase strict;
    StockLedger sl = strict.Ledger(true);
    ASSERT_TRUE(sl.PostStockInLine(Line(kMarch, "A", "g", 4, 3)).ok);
    PostResult sb = sl.PostStockOutLine(back);
    ASSERT_TRUE(sb.ok);
    ASSERT_TRUE(sl.PostStockInLine(Line(kMarch, "A", "g", -6, 3, "1")).ok);
    sl.SetSettings({});
    EXPECT_EQ(sl.UndoStockOutLine(RowOf(back, sb, 2)).text, "该撤消操作将会导致负库存，撤消失败！");
    EXPECT_EQ(strict.Rows("output202403"), 1);
}

TEST(LedgerUndo, NegativeStockOutUndoWhenTheLineWasRemoved) {
    // A stock-out of -2 created the line 2; issuing those 2 removed it. Undoing the -2 would
    // re-create the line at -2: refused unless negative stock is allowed.
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    JournalLine back = Line(kMarch, "A", "g", -2, 3);
    back.defaultInPrice = 1;
    PostResult r = ledger.PostStockOutLine(back);
    ASSERT_TRUE(r.ok) << r.text;
    ASSERT_TRUE(ledger.PostStockOutLine(Line(kMarch, "A", "g", 2, 3)).ok);
    ASSERT_EQ(d.Stock("A", "g").rows, 0);
    EXPECT_EQ(ledger.UndoStockOutLine(RowOf(back, r, 2)).text,
              "该撤消操作将会导致负库存，撤消失败！");
    StockLedger lenient = d.Ledger(true);
    ASSERT_TRUE(lenient.UndoStockOutLine(RowOf(back, r, 2)).ok);
    StockValuesRead s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, -2);
    EXPECT_DOUBLE_EQ(s.total, -2);
}

}  // namespace
