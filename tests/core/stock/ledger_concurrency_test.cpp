// Two connections (two machines on one database file) posting against the same stock line:
// no update is lost, a stale write is refused, and the stock check holds afterwards.
#include <gtest/gtest.h>

#include <thread>

#include "core/data/CADOXCatalog.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/LedgerFixture.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

const DateTime kMarch = DateTime::Make(2024, 3, 5);

TEST(LedgerConcurrency, EachConnectionSeesTheOthersPostings) {
    LedgerDatabase d;
    OpenDatabase other(d.Path());
    StockLedger a = d.Ledger();
    StockLedger b(other.db, other.catalog);
    ASSERT_TRUE(a.PostStockInLine(Line(kMarch, "A", "g", 10, 2)).ok);
    PostResult bOut = b.PostStockOutLine(Line(kMarch, "A", "g", 4, 3));
    ASSERT_TRUE(bOut.ok) << bOut.text;
    // A's form still shows 10 in stock; the ledger works from the stock line as it is now.
    PostResult aOut = a.PostStockOutLine(Line(kMarch, "A", "g", 6, 3));
    ASSERT_TRUE(aOut.ok) << aOut.text;
    EXPECT_DOUBLE_EQ(aOut.costTotal, 12);
    EXPECT_EQ(d.Stock("A", "g").rows, 0);
    // The line is gone: B cannot issue more, although its form had seen 6 left.
    PostResult late = b.PostStockOutLine(Line(kMarch, "A", "g", 1, 3, bOut.voucher));
    EXPECT_EQ(late.text, "该货品还没有库存量，无法出库！");
    EXPECT_NE(aOut.voucher, bOut.voucher);
    EXPECT_TRUE(CheckLedger(d.Db(), d.Catalog()).Agrees());
}

TEST(LedgerConcurrency, AStaleStockRowIsNeverWrittenOverANewerPosting) {
    LedgerDatabase d;
    StockLedger a = d.Ledger();
    ASSERT_TRUE(a.PostStockInLine(Line(kMarch, "A", "g", 10, 2)).ok);
    CADORecordset stale(d.Db());
    ASSERT_TRUE(stale.OpenQuery("SELECT * FROM warehouse"));
    ASSERT_EQ(stale.RowCount(), 1);
    stale.ToFirst();

    OpenDatabase other(d.Path());
    StockLedger b(other.db, other.catalog);
    ASSERT_TRUE(b.PostStockInLine(Line(kMarch, "A", "g", 5, 2)).ok);

    stale.BeginEdit();
    ASSERT_TRUE(stale.WriteField("amount", 11.0));
    EXPECT_FALSE(stale.SaveRow());
    EXPECT_DOUBLE_EQ(d.Stock("A", "g").amount, 15);
}

TEST(LedgerConcurrency, ParallelPostingsLoseNoUpdate) {
    LedgerDatabase d;
    StockLedger first = d.Ledger();
    // The month's table exists before the race (it may also be made by either side).
    ASSERT_TRUE(first.PostStockInLine(Line(kMarch, "A", "g", 100, 1)).ok);
    constexpr int kLines = 40;
    int failures[2] = {0, 0};
    auto worker = [&](int index) {
        OpenDatabase own(d.Path());
        StockLedger ledger(own.db, own.catalog);
        for (int i = 0; i < kLines; ++i) {
            JournalLine l = Line(kMarch, "A", "g", 1, 1);
            PostResult r = index == 0 ? ledger.PostStockInLine(l) : ledger.PostStockOutLine(l);
            if (!r.ok)
                ++failures[index];
        }
    };
    std::thread t0(worker, 0), t1(worker, 1);
    t0.join();
    t1.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
    StockValuesRead s = d.Stock("A", "g");
    EXPECT_DOUBLE_EQ(s.amount, 100);
    LedgerCheckReport check = CheckLedger(d.Db(), d.Catalog());
    EXPECT_TRUE(check.Agrees()) << (check.problems.empty() ? "" : check.problems[0]);
    // Every voucher got its own number on each side.
    EXPECT_EQ(d.Counter("input"), 2 + kLines);
    EXPECT_EQ(d.Counter("output"), 2 + kLines);
}

}  // namespace
