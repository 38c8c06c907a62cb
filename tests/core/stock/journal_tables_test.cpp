// Which tables are monthly journals: one rule for the ledger, the check and the voucher loading.
#include <gtest/gtest.h>

#include "core/data/JournalTables.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/LedgerFixture.h"
#include "core/stock/VoucherValue.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// The whole name has to match: the prefix in either letter case, then exactly six ASCII digits
// whose last two form a month from 01 to 12. So 202612 passes, while 202613 and 202400 fail on the
// month alone.
TEST(JournalTables, NameRule) {
    struct Case {
        const char* name;
        // Expected answer for each direction; no name is a journal of both.
        bool in, out;
    } cases[] = {
        {"input202403", true, false},
        {"output202403", false, true},
        {"INPUT202403", true, false},
        {"Output199912", false, true},
        {"input20240", false, false},
        {"input2024031", false, false},
        {"input_202403", false, false},
        {"input2024o3", false, false},
        {"inputs", false, false},
        {"input", false, false},
        {"xinput202403", false, false},
        {"output202403_old", false, false},
        {"", false, false},
        {"input２02403", false, false},
        {"input202613", false, false},  // months 01 to 12 only
        {"output202400", false, false},
        {"input202601", true, false},
        {"output202612", false, true},
    };
    // Asking both directions for each name also catches a prefix accepted for the wrong side.
    for (const Case& c : cases) {
        EXPECT_EQ(IsJournalTableName(c.name, StockDirection::In), c.in) << c.name;
        EXPECT_EQ(IsJournalTableName(c.name, StockDirection::Out), c.out) << c.name;
    }
}

TEST(JournalTables, LookalikeTablesAreNotJournals) {
    LedgerDatabase d;
    StockLedger ledger = d.Ledger();
    // Posted newest month first, so the order expected of the table list below cannot come from
    // posting order.
    ASSERT_TRUE(ledger.PostStockInLine(Line(DateTime::Make(2024, 3, 5), "A", "g", 2, 1)).ok);
    ASSERT_TRUE(ledger.PostStockInLine(Line(DateTime::Make(2023, 12, 5), "A", "g", 3, 1)).ok);
    // A user's copy of a journal, kept in the same file: same columns, same voucher number.
    d.Sql("CREATE TABLE input202403_copy AS SELECT * FROM input202403");
    d.Sql("CREATE TABLE inputs AS SELECT * FROM input202403");
    // Six digits like a real journal, so only the month range keeps this copy out.
    d.Sql("CREATE TABLE input202413 AS SELECT * FROM input202403");

    EXPECT_EQ(JournalTables(d.Catalog(), StockDirection::In),
              (std::vector<std::string>{"input202312", "input202403"}));
    EXPECT_TRUE(JournalTables(d.Catalog(), StockDirection::Out).empty());

    // The copies repeat this voucher's line, so reading any of them would raise the line count
    // above 1.
    const VoucherValue voucher =
        LoadVoucher(d.Db(), d.Catalog(), StockDirection::In, "1", {}, DisplayDecimals{2, 2});
    ASSERT_EQ(voucher.LineCount(), 1u);
    EXPECT_EQ(voucher.Line(0).journalTable, "input202403");

    // The journals hold 2 + 3 = 5 of the goods, matching the stock; each copy counted would add 2
    // more and break the agreement.
    const LedgerCheckReport report = CheckLedger(d.Db(), d.Catalog());
    EXPECT_TRUE(report.Agrees());
    EXPECT_EQ(report.journalTables, 2);
}

}  // namespace
