// Voucher numbers: the counters of table paper, and numbers taken inside a rolled-back line.
#include <gtest/gtest.h>

#include "core/stock/LedgerFixture.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

const DateTime kMarch = DateTime::Make(2024, 3, 5);

TEST(LedgerVoucher, TheFirstVoucherOfEitherDirectionGetsNumberOne) {
    for (StockDirection first : {StockDirection::In, StockDirection::Out}) {
        LedgerDatabase d;
        StockLedger ledger = d.Ledger(true);
        JournalLine l = Line(kMarch, "A", "g", 1, 1);
        PostResult r =
            first == StockDirection::In ? ledger.PostStockInLine(l) : ledger.PostStockOutLine(l);
        ASSERT_TRUE(r.ok) << r.text;
        EXPECT_EQ(r.voucher, "1");
        EXPECT_EQ(d.Counter("input"), 2);
        EXPECT_EQ(d.Counter("output"), 2);
        // The stock-in side also starts the partner counters; the stock-out side leaves them.
        EXPECT_EQ(d.Counter("clientin"), first == StockDirection::In ? 1 : 0);
    }
}

TEST(LedgerVoucher, LinesOfAVoucherShareItsNumber) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    PostResult a = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1));
    PostResult b = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1, a.voucher));
    PostResult c = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1));
    EXPECT_EQ(a.voucher, "1");
    EXPECT_EQ(b.voucher, "1");
    EXPECT_EQ(c.voucher, "2");
    EXPECT_EQ(d.Counter("input"), 3);
    // Managed by the user: no number is taken; an empty one stays empty.
    StockLedger manual = d.Ledger(false, /*userVoucherNumbers=*/true);
    PostResult m = manual.PostStockInLine(Line(kMarch, "A", "g", 1, 1));
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.voucher, "");
    EXPECT_EQ(manual.PostStockInLine(Line(kMarch, "A", "g", 1, 1, "X-7")).voucher, "X-7");
    EXPECT_EQ(d.Counter("input"), 3);
}

TEST(LedgerVoucher, ANumberTakenInARolledBackLineIsNeverGivenToAnotherVoucher) {
    for (bool firstEver : {true, false}) {
        SCOPED_TRACE(firstEver ? "paper row made by the failing line" : "paper row present");
        LedgerDatabase d;
        StockLedger ledger = d.Ledger();
        if (!firstEver) {
            ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 5, 1)).ok);
        }
        const std::string expected = firstEver ? "1" : "2";
        // The line takes a number, then is refused for negative stock and rolled back.
        PostResult failed = ledger.PostStockInLine(Line(kMarch, "A", "other", -1, 1));
        ASSERT_FALSE(failed.ok);
        EXPECT_EQ(failed.voucher, expected);  // kept for the voucher's next attempt
        EXPECT_EQ(d.Rows("input202403"), firstEver ? -1 : 1);  // -1: no table was left
        // Another voucher, from this or another connection, gets the next number.
        OpenDatabase other(d.Path());
        StockLedger second(other.db, other.catalog);
        PostResult next = second.PostStockInLine(Line(kMarch, "A", "g", 1, 1));
        ASSERT_TRUE(next.ok);
        EXPECT_NE(next.voucher, expected);
        EXPECT_EQ(ledger.AllocateVoucherNumber(StockDirection::In),
                  std::to_string(std::stol(next.voucher) + 1));
        // The failed voucher posts under its number on the next attempt.
        PostResult retry = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1, failed.voucher));
        ASSERT_TRUE(retry.ok);
        EXPECT_EQ(retry.voucher, expected);
    }
}

TEST(LedgerVoucher, AStockOutRefusedAfterTakingItsNumberKeepsItReserved) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1)).ok);
    PostResult refused = ledger.PostStockOutLine(Line(kMarch, "A", "g", 2, 1));
    EXPECT_EQ(refused.text, "出库量大于当前库存量，出库操作失败！");
    // The paper row made by the stock-in holds output = 2.
    EXPECT_EQ(refused.voucher, "2");
    EXPECT_EQ(d.Counter("output"), 3);
    EXPECT_FALSE(d.Catalog().HasTable("output202403"));
}

TEST(LedgerVoucher, ADamagedCounterNeverGivesANumberTheJournalsHold) {
    struct Case {
        const char* name;
        const char* value;  // SQL value stored as the stock-in counter
        const char* expected;
        bool text = false;  // a text, which the server's number column cannot hold
    } cases[] = {
        {"empty text", "''", "5", true},
        {"null", "NULL", "5"},
        {"text", "'abc'", "5", true},
        {"64-bit", "5000000000", "5"},
        {"zero", "0", "5"},
        {"negative", "-1", "5"},
        {"behind the journals", "2", "5"},
        {"real", "7.0", "7"},
        {"ahead of the journals", "9", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerDatabase d;
        if (c.text && d.OnServer())
            continue;
        StockLedger ledger = d.Ledger();
        for (int i = 1; i <= 4; ++i)
            ASSERT_EQ(ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1)).voucher,
                      std::to_string(i));
        d.Sql(std::string("UPDATE paper SET input = ") + c.value);
        PostResult r = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1));
        ASSERT_TRUE(r.ok) << r.text;
        EXPECT_EQ(r.voucher, c.expected);
        EXPECT_EQ(d.Counter("input"), std::stol(c.expected) + 1);
    }
    // A journal line under a number typed by hand in another month counts too.
    LedgerDatabase d;
    StockLedger manual = d.Ledger(false, /*userVoucherNumbers=*/true);
    ASSERT_TRUE(manual.PostStockInLine(Line(DateTime::Make(2023, 1, 2), "A", "g", 1, 1, "41")).ok);
    ASSERT_TRUE(manual.PostStockInLine(Line(kMarch, "A", "g", 1, 1, "X-99")).ok);
    EXPECT_EQ(d.Ledger().PostStockInLine(Line(kMarch, "A", "g", 1, 1)).voucher, "42");
}

TEST(LedgerVoucher, AVoucherWhoseNumberWasTakenGoesOnUnderANewOne) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    ASSERT_EQ(ledger.PostStockInLine(Line(kMarch, "A", "g", 5, 1)).voucher, "1");
    // Voucher A's first line takes 2 and fails; the number stays A's.
    PostResult failed = ledger.PostStockInLine(Line(kMarch, "A", "other", -1, 1));
    ASSERT_FALSE(failed.ok);
    ASSERT_EQ(failed.voucher, "2");
    // The counter is set back (by hand, by another program) and voucher B of another partner
    // is given 2 and posts.
    d.Sql("UPDATE paper SET input = 2");
    OpenDatabase other(d.Path());
    StockLedger second(other.db, other.catalog);
    JournalLine b = Line(kMarch, "A", "g", 1, 1);
    b.partner = "乙公司";
    ASSERT_EQ(second.PostStockInLine(b).voucher, "2");
    // A's next attempt finds 2 taken: it posts under a new number and says so.
    PostResult retry = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1, failed.voucher));
    ASSERT_TRUE(retry.ok) << retry.text;
    EXPECT_EQ(retry.lostVoucher, "2");
    EXPECT_EQ(retry.voucher, "3");
    EXPECT_NE(retry.text.find("入库操作成功！"), std::string::npos);
    EXPECT_NE(retry.text.find("3"), std::string::npos) << retry.text;
    // Its next line goes on under 3 without a word.
    PostResult more = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1, retry.voucher));
    ASSERT_TRUE(more.ok);
    EXPECT_EQ(more.voucher, "3");
    EXPECT_EQ(more.lostVoucher, "");
    EXPECT_EQ(more.text, "入库操作成功！");
    // A voucher may run over several days; a line of another partner is another voucher's.
    PostResult later =
        ledger.PostStockInLine(Line(DateTime::Make(2024, 4, 6), "A", "g", 1, 1, "3"));
    EXPECT_EQ(later.voucher, "3");
    JournalLine otherPartner = Line(kMarch, "A", "g", 1, 1, "3");
    otherPartner.partner = "丙公司";
    PostResult moved = ledger.PostStockInLine(otherPartner);
    EXPECT_EQ(moved.lostVoucher, "3");
    EXPECT_EQ(moved.voucher, "4");
    // The lines under a number in every month count, not only those of the month posted to
    // (here a month whose journal the posting itself makes).
    JournalLine nextMonth = Line(DateTime::Make(2024, 5, 7), "A", "g", 1, 1, "4");
    nextMonth.partner = "丁公司";
    PostResult elsewhere = ledger.PostStockInLine(nextMonth);
    ASSERT_TRUE(elsewhere.ok) << elsewhere.text;
    EXPECT_EQ(elsewhere.lostVoucher, "4");
    EXPECT_EQ(elsewhere.voucher, "5");
}

// A posting spares the reads over every journal where the last one on the connection left the
// answer and nothing has changed since; whatever changed the journals in between, by another
// program or over the same connection, is seen.
TEST(LedgerVoucher, WhatChangedSinceTheLastPostingIsSeen) {
    struct Case {
        const char* name;
        bool sameConnection;  // the change is made over the posting's own connection
        bool highNumber;      // the change makes voucher 500 (else a line of 乙公司 under 1)
    };
    for (const Case c : {Case{"another program's line of another partner", false, false},
                         Case{"this connection's line of another partner", true, false},
                         Case{"another program's higher number", false, true},
                         Case{"this connection's higher number", true, true}}) {
        SCOPED_TRACE(c.name);
        LedgerDatabase d;
        StockLedger ledger = d.Ledger();
        ASSERT_EQ(ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1)).voucher, "1");
        ASSERT_EQ(ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1, "1")).voucher, "1");
        if (c.sameConnection) {
            // A row of the journal changed over the posting's own connection.
            CADORecordset rs(d.Db());
            ASSERT_TRUE(rs.OpenQuery("SELECT * FROM input202403 ORDER BY [no]"));
            ASSERT_EQ(rs.RowCount(), 2);
            rs.ToFirst();
            rs.BeginEdit();
            rs.WriteField(c.highNumber ? "paper" : "client", c.highNumber ? "500" : "乙公司");
            ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
        } else {
            OpenDatabase other(d.Path());
            StockLedger manual(other.db, other.catalog, {false, /*userVoucherNumbers=*/true});
            JournalLine change = Line(kMarch, "A", "g", 1, 1, c.highNumber ? "500" : "1");
            change.partner = "乙公司";
            ASSERT_TRUE(manual.PostStockInLine(change).ok);
        }
        if (c.highNumber) {
            EXPECT_EQ(ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1)).voucher, "501");
        } else {
            const PostResult next = ledger.PostStockInLine(Line(kMarch, "A", "g", 1, 1, "1"));
            ASSERT_TRUE(next.ok) << next.text;
            EXPECT_EQ(next.lostVoucher, "1");
            EXPECT_EQ(next.voucher, "2");
        }
    }
}

}  // namespace
