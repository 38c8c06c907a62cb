// The reports of a generated shop agree to the cent: prices with three decimals, fractional
// quantities and stock-outs costed at running averages make line values whose rounded cells
// differ from their unrounded sums, which is where reports used to disagree.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/charts/ChartFigures.h"
#include "core/data/TransactionGuard.h"
#include "core/reports/ReportAgreement.h"
#include "core/reports/ReportFixture.h"
#include "core/stock/LedgerFixture.h"

namespace kestrel::test {
namespace {

// A small deterministic generator (a linear congruential one): the same shop on every run.
class Dice {
public:
    uint32_t Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state_ >> 33);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

private:
    uint64_t state_ = 20260101;
};

TEST(ReportAgreement, EveryReportOfAGeneratedShopGivesTheSameTotals) {
    LedgerDatabase db;
    struct Goods {
        std::string category, name;
        double price;
        double stock = 0;
    };
    std::vector<Goods> goods;
    const char* categories[] = {"饮料", "零食", "文具", "日用品"};
    Dice dice;
    for (int i = 0; i < 12; ++i) {
        Goods g{categories[i % 4], "货品" + std::to_string(i), 1 + dice.Below(40000) / 1000.0};
        db.AddGoods(g.category, g.name, g.price);
        goods.push_back(g);
    }
    auto ledger = db.Ledger();
    const int year = 2025;
    int posted = 0;
    for (int month = 1; month <= 12; ++month) {
        // A month's postings in one transaction: the test waits for one sync, not hundreds.
        TransactionGuard tx(db.Db());
        ASSERT_TRUE(tx.Active());
        for (int day = 1; day <= DateTime::DaysInMonth(year, month); day += 1 + dice.Below(3)) {
            const DateTime date = DateTime::Make(year, month, day);
            for (int k = 0; k < 4; ++k) {
                Goods& g = goods[size_t(dice.Below(int(goods.size())))];
                // Stock in at a price of three decimals, quantities with a tenth.
                const double in = (10 + dice.Below(300)) / 10.0;
                const double price = g.price * (900 + dice.Below(200)) / 1000.0;
                JournalLine line = Line(date, g.category, g.name, in, price);
                line.price = static_cast<double>(static_cast<int64_t>(price * 1000)) / 1000;
                line.amount = line.price * in;
                ASSERT_TRUE(ledger.PostStockInLine(line).ok);
                g.stock += in;
                // Stock out part of what is there, at a sales price, to one of the customers.
                const double out = static_cast<double>(static_cast<int64_t>(g.stock * 3)) / 10;
                if (out <= 0)
                    continue;
                JournalLine sale = Line(date, g.category, g.name, out, g.price * 1.3);
                sale.partner = "客户" + std::to_string(dice.Below(7));
                const PostResult r = ledger.PostStockOutLine(sale);
                ASSERT_TRUE(r.ok) << r.text;
                g.stock -= out;
                ++posted;
            }
        }
        ASSERT_TRUE(tx.Commit());
    }
    ASSERT_GT(posted, 300);
    ExpectReportsOfYearAgree(db.Db(), db.Catalog(), year);
}

TEST(ReportAgreement, TheMonthlyChartShowsTheFiguresOfItsReport) {
    test::ReportShop shop;
    ChartPeriod period;
    period.year = 2024;
    period.firstMonth = 1;
    period.lastMonth = 5;
    const ChartFigures figures =
        GatherChartFigures(shop.Db(), shop.Catalog(), ChartKind::MonthlySales, period);
    ASSERT_TRUE(figures.ok) << figures.error;
    ReportRequest r;
    r.request = 1259;
    r.year = 2024;
    r.firstMonth = 1;
    r.lastMonth = 5;
    const ReportResult report = RunReport(shop.Db(), shop.Catalog(), r);
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(figures.sales.size() + 1, report.table.rows.size());
    for (size_t m = 0; m < figures.sales.size(); ++m) {
        EXPECT_EQ(UnitsOf(figures.sales[m].sales, 2), UnitsOfText(report.table.rows[m][1], 2)) << m;
        EXPECT_EQ(UnitsOf(figures.sales[m].cost, 2), UnitsOfText(report.table.rows[m][2], 2)) << m;
    }
}

TEST(ReportTitles, TheDailyComparisonNamesTheRealLastDay) {
    LedgerDatabase db;
    ReportRequest r;
    r.request = 1258;
    r.year = 2026;
    r.firstMonth = 2;
    r.firstDay = 1;
    r.lastDay = 31;
    const ReportResult result = RunReport(db.Db(), db.Catalog(), r);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.table.title, "2026年02月01日——28日 日销售对比表");
}

}  // namespace
}  // namespace kestrel::test
