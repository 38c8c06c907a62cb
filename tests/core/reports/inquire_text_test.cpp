// 综合查询 by text on both engines: the text is found as it is, "%" and "_" as plain characters
// (on the server as on the file, where LIKE would take them as wildcards).
#include <gtest/gtest.h>

#include "core/reports/ReportRequest.h"
#include "core/stock/LedgerFixture.h"

namespace kestrel {
namespace {

class InquireText : public ::testing::TestWithParam<test::Engine> {};

TEST_P(InquireText, PercentAndUnderscoreAreFoundAsThemselves) {
    SKIP_WITHOUT_SERVER(GetParam());
    test::LedgerDatabase shop(GetParam());
    shop.AddGoods("文具", "铅笔", 0.5);
    StockLedger ledger = shop.Ledger();
    const DateTime day = DateTime::Make(2024, 2, 13);
    for (const char* remark : {"50%_off", "50x off", "5% off", "a_b", "ab", "A_B"}) {
        JournalLine line = test::Line(day, "文具", "铅笔", 1, 0.5);
        line.remark = remark;
        ASSERT_TRUE(ledger.PostStockInLine(line).ok);
    }
    auto found = [&](const std::string& text) {
        ReportRequest r;
        r.request = kInquireText;
        r.stockOut = false;
        r.textColumn = 7;  // 备注
        r.text = text;
        r.from = DateTime::Make(2024, 1, 1);
        r.to = DateTime::Make(2024, 12, 31);
        const ReportResult result = RunReport(shop.Db(), r);
        EXPECT_TRUE(result.ok) << result.error;
        return static_cast<int>(result.table.rows.size()) - 1;  // less the totals row
    };
    EXPECT_EQ(found("%_"), 1);
    EXPECT_EQ(found("%"), 2);
    EXPECT_EQ(found("_"), 3);
    EXPECT_EQ(found("a_b"), 1);  // letters keep their case
    EXPECT_EQ(found("0x"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, InquireText, test::BothEngines(), test::EngineName);

}  // namespace
}  // namespace kestrel
