// A stock line's average price stays within the prices that made it, also when negative stock
// is allowed and a receipt meets a line at or below zero; undoing such a receipt is exact, and
// journals of older files (without the kept value change) undo as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/data/CADOXCatalog.h"
#include "core/data/SchemaInTransaction.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/LedgerFixture.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

const DateTime kMarch = DateTime::Make(2024, 3, 5);

UndoRow RowOf(const JournalLine& l, const PostResult& r) {
    UndoRow row;
    row.journalTable = r.journalTable;
    row.lineNumber = r.lineNumber;
    row.dateText = l.date.Format("%Y年%m月%d日");
    row.goods = l.goods;
    return row;
}

TEST(LedgerAverage, AReceiptOntoANegativeLineIsValuedAtItsOwnPrice) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger(/*negativeStock=*/true);
    // 15 issued without stock at the default price 9.24: the line stands at -15 worth -138.6.
    JournalLine out = Line(kMarch, "A", "g", 15, 12);
    out.defaultInPrice = 9.24;
    ASSERT_TRUE(ledger.PostStockOutLine(out).ok);
    StockValuesRead s = d.Stock("A", "g");
    ASSERT_DOUBLE_EQ(s.amount, -15);
    ASSERT_NEAR(s.total, -138.6, 1e-9);

    // 26.675 received at 9.7: 11.675 remain, at 9.7 (adding the values across the sign change
    // would give 10.29, above every price involved).
    JournalLine in = Line(kMarch, "A", "g", 26.675, 9.7);
    PostResult r = ledger.PostStockInLine(in);
    ASSERT_TRUE(r.ok) << r.text;
    s = d.Stock("A", "g");
    EXPECT_NEAR(s.amount, 11.675, 1e-9);
    EXPECT_NEAR(s.total / s.amount, 9.7, 1e-9);
    // Issued from there, the cost price is the receipt's.
    PostResult next = ledger.PostStockOutLine(Line(kMarch, "A", "g", 1, 12));
    ASSERT_TRUE(next.ok) << next.text;
    EXPECT_NEAR(next.costPrice, 9.7, 1e-9);
    ASSERT_TRUE(ledger.UndoStockOutLine(RowOf(Line(kMarch, "A", "g", 1, 12), next)).ok);

    // The undo puts back exactly what the receipt changed.
    UndoResult u = ledger.UndoStockInLine(RowOf(in, r));
    ASSERT_TRUE(u.ok) << u.text;
    s = d.Stock("A", "g");
    EXPECT_NEAR(s.amount, -15, 1e-9);
    EXPECT_NEAR(s.total, -138.6, 1e-9);
    EXPECT_TRUE(CheckLedger(d.Db(), d.Catalog()).Agrees());
}

TEST(LedgerAverage, OlderJournalsUndoAsBeforeNextToLinesThatKeepTheirValueChange) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger(/*negativeStock=*/true);
    // An ordinary receipt: the month's journal has exactly the journal columns.
    JournalLine first = Line(kMarch, "A", "g", 4, 2.5);
    PostResult r1 = ledger.PostStockInLine(first);
    ASSERT_TRUE(r1.ok);
    EXPECT_FALSE(TableHasColumn(d.Db(), "input202403", "stockvalue"));
    // The line goes negative, then a receipt meets it: its value change is kept in the journal.
    JournalLine out = Line(kMarch, "A", "g", 6, 3);
    ASSERT_TRUE(ledger.PostStockOutLine(out).ok);  // -2 worth -5
    JournalLine second = Line(kMarch, "A", "g", 5, 4);
    PostResult r2 = ledger.PostStockInLine(second);
    ASSERT_TRUE(r2.ok);
    StockValuesRead s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, 3);
    EXPECT_DOUBLE_EQ(s.total, 12);  // 3 at 4
    EXPECT_TRUE(CheckLedger(d.Db(), d.Catalog()).Agrees());

    // The older line takes its amount out, as always; the newer one its kept change (17).
    ASSERT_TRUE(ledger.UndoStockInLine(RowOf(first, r1)).ok);
    s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, -1);
    EXPECT_DOUBLE_EQ(s.total, 2);
    ASSERT_TRUE(ledger.UndoStockInLine(RowOf(second, r2)).ok);
    s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, -6);
    EXPECT_DOUBLE_EQ(s.total, -15);
}

TEST(LedgerAverage, AReceiptThatAddsItsAmountLeavesTheJournalsColumnsAlone) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger(/*negativeStock=*/false);
    // 0.1 + 0.2 - 0.1 is not 0.2 in binary: the sum's rounding is not a value change to keep
    // (keeping it added a column to the month's journal, a schema change, for an ordinary line).
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 0.1)).ok);
    JournalLine second = Line(kMarch, "A", "g", 1, 0.2);
    PostResult r = ledger.PostStockInLine(second);
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_FALSE(TableHasColumn(d.Db(), "input202403", "stockvalue"));
    ASSERT_TRUE(ledger.UndoStockInLine(RowOf(second, r)).ok);
    StockValuesRead s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, 1);
    EXPECT_NEAR(s.total, 0.1, 1e-12);
    EXPECT_TRUE(CheckLedger(d.Db(), d.Catalog()).Agrees());
}

TEST(LedgerAverage, RandomPostingsKeepTheAverageWithinThePrices) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger(/*negativeStock=*/true);
    std::mt19937 random(20240305);
    std::uniform_int_distribution<int> quantity(1, 20), cents(500, 1000), side(0, 1);
    double lowest = 1e9, highest = 0;
    for (int i = 0; i < 300; ++i) {
        const double price = cents(random) / 100.0;
        const double q = quantity(random);
        JournalLine l = Line(kMarch, "A", "g", q, price);
        l.defaultInPrice = 7.5;
        const bool in = side(random) == 0;
        if (in) {
            lowest = std::min(lowest, price);
            highest = std::max(highest, price);
        } else {
            lowest = std::min(lowest, 7.5);
            highest = std::max(highest, 7.5);
        }
        PostResult r = in ? ledger.PostStockInLine(l) : ledger.PostStockOutLine(l);
        ASSERT_TRUE(r.ok) << r.text;
        const StockValuesRead s = d.Stock("A", "g");
        if (s.rows == 0 || CountsAsZero(s.amount))
            continue;
        const double average = s.total / s.amount;
        ASSERT_GE(average, lowest - 1e-9) << "posting " << i;
        ASSERT_LE(average, highest + 1e-9) << "posting " << i;
    }
    EXPECT_TRUE(CheckLedger(d.Db(), d.Catalog()).Agrees());
}

}  // namespace
