// Numbers that are not numbers: values that are not finite or lie outside the ledger's range are
// refused before anything is written, and the stock check reports such values where it finds
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data/CADOXCatalog.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/LedgerFixture.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Feeds the ledger NaN, infinite and oversized values and then checks stored damage with
// CheckLedger. The first test posts bad lines and looks at the refusal text, the journal tables,
// the stock and the voucher counter; the second posts lines in range whose sum or cost is not. The
// third works the other way round: it posts good lines, spoils the stored rows by SQL and expects
// the check to name the damage. Each case opens its own LedgerDatabase, so nothing posted or
// spoiled in one case reaches the next.
const DateTime kMarch = DateTime::Make(2024, 3, 5);
constexpr double kInf = std::numeric_limits<double>::infinity();
// A comparison with NaN is false whichever side it is on, so a plain "greater than the limit" test
// would let it pass; that is why it has cases of its own beside the infinite ones.
const double kNaN = std::nan("");

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(LedgerValues, ALineWithAValueThatIsNotANumberIsRefusedAndLeavesNoTrace) {
    struct Case {
        const char* name;
        StockDirection direction;
        // One field is bad in most cases, and the field named in the message must be that one. In
        // the first case both quantity and amount are 1e308, finite but far past the range, and
        // the quantity is the one reported.
        double price, quantity, amount, defaultInPrice;
        const char* field;
    } cases[] = {
        {"huge quantity", StockDirection::In, 1, 1e308, 1e308, 0, "数量"},
        {"quantity NaN", StockDirection::Out, 1, kNaN, 1, 1, "数量"},
        {"price infinite", StockDirection::In, kInf, 1, 1, 0, "单价"},
        {"amount -inf", StockDirection::Out, 1, 1, -kInf, 1, "金额"},
        {"amount past the range", StockDirection::In, 1, 1, 2e13, 0, "金额"},
        {"default price NaN", StockDirection::Out, 1, 1, 1, kNaN, "默认进价"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerDatabase d;
        // Negative stock is allowed so that the stock-out cases, which issue from an empty
        // warehouse, can be refused for their value and not for missing stock.
        StockLedger ledger = d.Ledger(/*negativeStock=*/true);
        JournalLine l = Line(kMarch, "A", "g", 1, 1);
        l.price = c.price;
        l.quantity = c.quantity;
        l.amount = c.amount;
        l.defaultInPrice = c.defaultInPrice;
        const bool in = c.direction == StockDirection::In;
        PostResult r = in ? ledger.PostStockInLine(l) : ledger.PostStockOutLine(l);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(Contains(r.text, std::string(c.field) + "不是有效的数值或超出范围")) << r.text;
        EXPECT_TRUE(Contains(r.text, in ? "入库操作失败！" : "出库操作失败！")) << r.text;
        // The month's journal is made by posting, so a table left here would show that the refusal
        // came too late or was not rolled back.
        EXPECT_FALSE(d.Catalog().HasTable(in ? "input202403" : "output202403"));
        EXPECT_EQ(d.Stock("A", "g").rows, 0);
        // The counter is untouched as well: the value is refused before a voucher number is taken,
        // unlike a line refused for negative stock, which keeps its number.
        EXPECT_EQ(d.Counter("input"), -1);
        EXPECT_TRUE(CheckLedger(d.Db(), d.Catalog()).Agrees());
    }
}

TEST(LedgerValues, AWorkedOutValueOutOfRangeRefusesTheLine) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger(/*negativeStock=*/true);
    // 6e12 is accepted, but a second posting would bring the stock quantity to 1.2e13, which is
    // refused. The 1e13 accepted further down puts the limit between these two.
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 6e12, 1)).ok);
    // Each line is in range; the stock line would not be.
    PostResult more = ledger.PostStockInLine(Line(kMarch, "A", "g", 6e12, 1));
    EXPECT_FALSE(more.ok);
    EXPECT_TRUE(Contains(more.text, "库存数量不是有效的数值或超出范围")) << more.text;
    // One unit worth 1e13: issuing two costs 2e13.
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "h", 1, 1e13)).ok);
    // The line's own figures are small and negative stock is allowed, so the cost worked out from
    // the stock is what gets it refused.
    PostResult costly = ledger.PostStockOutLine(Line(kMarch, "A", "h", 2, 1));
    EXPECT_FALSE(costly.ok);
    EXPECT_TRUE(Contains(costly.text, "成本金额不是有效的数值或超出范围")) << costly.text;
    EXPECT_DOUBLE_EQ(d.Stock("A", "g").amount, 6e12);
    EXPECT_DOUBLE_EQ(d.Stock("A", "h").amount, 1);
    // The two rows are the accepted lines for g and h; the refused second line for g left none.
    EXPECT_EQ(d.Rows("input202403"), 2);
    EXPECT_FALSE(d.Catalog().HasTable("output202403"));
    EXPECT_TRUE(CheckLedger(d.Db(), d.Catalog()).Agrees());
}

TEST(LedgerValues, CheckReportsValuesThatAreNotFinite) {
    struct Case {
        const char* name;
        // 1e999 is past the largest double, so the engine reads it as infinity. The typed columns
        // of a server take the quoted words instead.
        const char* sql;
        const char* serverSql;  // null: the server's typed column cannot hold the value
        // A part of the expected report. Day 32 of March is reported as 2024-04-01 because the
        // surplus day runs over into the next month.
        const char* problem;
    } cases[] = {
        // The engine keeps a NaN written to it as null.
        {"stock value lost", "UPDATE warehouse SET total = NULL",
         "UPDATE warehouse SET total = NULL", "total is empty"},
        {"stock quantity text", "UPDATE warehouse SET amount = 'x'", nullptr,
         "amount is not a number"},
        // Infinite in and out quantities: the balance is NaN, which compares false.
        {"infinite journals",
         "UPDATE input202403 SET amount = 1e999; UPDATE output202403 SET amount = 1e999",
         "UPDATE input202403 SET amount = 'Infinity'; UPDATE output202403 SET amount = "
         "'Infinity'",
         "amount is not finite"},
        {"infinite cost", "UPDATE output202403 SET intotal = -1e999",
         "UPDATE output202403 SET intotal = '-Infinity'", "intotal is not finite"},
        // Journal lines the listings and the stock on a day cannot place.
        {"journal date lost", "UPDATE input202403 SET date = NULL",
         "UPDATE input202403 SET date = NULL", "journal input202403 line 1: the date is empty"},
        {"impossible date", "UPDATE output202403 SET date = '2024-03-32 00:00:00'", nullptr,
         "journal output202403 line 1: the date 2024-04-01 is not in the month of its journal"},
        {"not a date", "UPDATE output202403 SET date = 'soon'", nullptr,
         "journal output202403 line 1: the date"},
        {"date of another month", "UPDATE input202403 SET date = '2024-05-01 00:00:00'",
         "UPDATE input202403 SET date = '2024-05-01'",
         "journal input202403 line 1: the date 2024-05-01 is not in the month of its journal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerDatabase d;
        const char* sql = d.OnServer() ? c.serverSql : c.sql;
        if (!sql)
            continue;
        StockLedger ledger = d.Ledger();
        ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "A", "g", 5, 2)).ok);
        ASSERT_TRUE(ledger.PostStockOutLine(Line(kMarch, "A", "g", 2, 3)).ok);
        // The books must agree before the damage, so that whatever is reported afterwards comes
        // from the SQL of the case.
        ASSERT_TRUE(CheckLedger(d.Db(), d.Catalog()).Agrees());
        d.Sql(sql);
        const LedgerCheckReport report = CheckLedger(d.Db(), d.Catalog());
        EXPECT_FALSE(report.Agrees());
        // One damaged value may upset several checks, so the problems are joined and the expected
        // text may stand in any of them.
        std::string all;
        for (const std::string& p : report.problems) all += p + "\n";
        EXPECT_TRUE(Contains(all, c.problem)) << all;
    }
}

}  // namespace
