// The chart model and its builders over a real database: tick and range rules, stock figures
// (negative lines, batches), sales figures by day, month and year, and pie shares.
#include <gtest/gtest.h>

#include <cmath>

#include "core/charts/CChart.h"
#include "core/charts/ChartFigures.h"
#include "core/data/CADORecordset.h"
#include "core/stock/LedgerFixture.h"

namespace kestrel {
namespace {

// The count is (maximum - minimum) / step rounded up: 95 / 10 gives 10 ticks and 101 / 10 gives
// 11, so the last tick may lie past the maximum but never short of it.
TEST(ChartModel, TickCountIsTheSpanOverTheStepRoundedUp) {
    struct Case {
        int minimum, maximum, step, ticks;
    } const cases[] = {
        {0, 95, 10, 10}, {0, 100, 10, 10}, {0, 101, 10, 11},
        {0, 1, 1, 1},    {5, 25, 10, 2},   {0, 7, 0, 7},  // a step below 1 counts as 1
        {10, 0, 5, 0},  // a maximum below the minimum is an empty range
    };
    for (const Case& c : cases) {
        CChart chart(CChart::Bars);
        chart.SetRange(c.minimum, c.maximum, c.step);
        EXPECT_EQ(chart.TickCount(), c.ticks) << c.minimum << ".." << c.maximum << "/" << c.step;
    }
    CChart chart(CChart::Bars);
    chart.SetRange(0, 95, 10);
    // The labels start one step above the minimum, and the last one, 100, passes the maximum of 95
    // because the tenth tick is a whole step.
    EXPECT_EQ(chart.TickLabels(), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

// The height is the difference of the two arguments, 300 - 10 = 290, divided by the span of the
// range. Pie shares are taken from the positive values only.
TEST(ChartModel, ScaleAndPieSharesAreRealNumbers) {
    CChart chart(CChart::Pie);
    chart.SetRange(0, 1000, 101);
    // 290 units of height over a range of 1000: an integer division would give 0.
    EXPECT_DOUBLE_EQ(chart.Scale(300, 10), 0.29);
    auto series = std::make_unique<CChartSeries>();
    series->AddValue(0, 50);
    series->AddValue(1, 80);
    series->AddValue(2, -30);  // a loss is no slice
    series->AddValue(3, 0);
    chart.AddSeries(std::move(series));
    const auto slices = chart.PieSlices(0);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].index, 0);
    // The whole is 50 + 80 = 130. Taking the loss into the sum would make it 100 and the slices
    // would no longer fill the circle.
    EXPECT_NEAR(slices[0].fraction, 50.0 / 130, 1e-12);
    // Percentages are cut, not rounded: 38.46 gives 38 and 61.54 gives 61, so the printed figures
    // can add up to less than 100.
    EXPECT_EQ(slices[0].percent, 38);
    EXPECT_EQ(slices[1].percent, 61);

    CChart empty(CChart::Pie3D);
    auto losses = std::make_unique<CChartSeries>();
    losses->AddValue(0, 0);
    losses->AddValue(1, -5);
    empty.AddSeries(std::move(losses));
    // Without a positive value the sum is zero, so there must be no slices rather than a division
    // by zero.
    EXPECT_TRUE(empty.PieSlices(0).empty());
    EXPECT_FALSE(empty.HasPieData());
    // No range was set here: 90 units giving 0.9 shows that a new chart starts with a span of 100.
    EXPECT_DOUBLE_EQ(CChart(CChart::Bars).Scale(100, 10), 0.9);
}

// Lookups by an index that was never set give a neutral answer instead of failing: value 0, black,
// an empty legend text.
TEST(ChartModel, SeriesValuesColoursAndLegendByIndex) {
    CChartSeries s;
    s.AddValue(2, 7);
    s.AddValue(2, 9);  // the first pair of an index counts
    EXPECT_EQ(s.Value(2), 7);
    EXPECT_EQ(s.Value(5), 0);
    CChart chart(CChart::Lines);
    chart.SetColor(0, ChartColor{1, 2, 3});
    EXPECT_EQ(chart.ColorOf(0), (ChartColor{1, 2, 3}));
    EXPECT_EQ(chart.ColorOf(1), (ChartColor{0, 0, 0}));
    EXPECT_FALSE(chart.LegendShown());
    chart.SetLegendText(0, "成本");
    // One legend text is enough to turn the legend on, even though other indexes have none.
    EXPECT_TRUE(chart.LegendShown());
    EXPECT_EQ(chart.LegendText(1), "");
    // Each channel is shifted by itself and held within 0 to 255: 20 - 35 stops at 0 here, and 240
    // + 35 stops at 255 in the next check.
    EXPECT_EQ((ChartColor{20, 240, 100}.Darker(35)), (ChartColor{0, 205, 65}));
    EXPECT_EQ((ChartColor{20, 240, 100}.Lighter(35)), (ChartColor{55, 255, 135}));
}

// GoogleTest builds a new fixture object for each test, so each starts with its own database
// holding just these two goods and no stock or sales from another test.
class ChartFiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_.AddGoods("饮料", "可乐", 2);
        db_.AddGoods("零食", "薯片", 5);
    }
    // Writes the row straight into the warehouse table, past the ledger, so a test can set up
    // negative stock and several batches directly. A failed ASSERT leaves only this helper; the
    // calling test runs on with the failure recorded.
    void StockLine(const std::string& category, const std::string& goods, const std::string& batch,
                   double amount, double total) {
        CADORecordset rs(db_.Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", category);
        rs.WriteField("goods", goods);
        rs.WriteField("spec", batch);
        rs.WriteField("amount", amount);
        rs.WriteField("total", total);
        ASSERT_TRUE(rs.SaveRow());
    }
    // Posts through the ledger, so the lines reach the journals the sales figures are read from.
    // The quantity must not be zero, since the price is worked out as amount / quantity. Goods
    // have to be posted in before they are posted out, which gives the sales their cost.
    void Post(bool out, int y, int m, int d, double quantity, double amount) {
        JournalLine line;
        line.date = DateTime::Make(y, m, d);
        line.category = "饮料";
        line.goods = "可乐";
        line.quantity = quantity;
        line.amount = amount;
        line.price = amount / quantity;
        line.partner = "甲";
        const PostResult r =
            out ? db_.Ledger().PostStockOutLine(line) : db_.Ledger().PostStockInLine(line);
        ASSERT_TRUE(r.ok) << r.text;
    }
    // Stock kinds are called without a period; the sales kinds need the fields of the period that
    // match their unit.
    ChartFigures Gather(ChartKind kind, const ChartPeriod& p = {}) {
        return GatherChartFigures(db_.Db(), db_.Catalog(), kind, p);
    }

    test::LedgerDatabase db_;
};

// An entry is keyed by category and goods together, and the batch is not part of the key: A1 and
// A2 become one entry of 10 + 5.5 = 15.5, while the same goods name under another category stays
// apart.
TEST_F(ChartFiguresTest, StockEntriesSumBatchesAndCountNegativesAsZero) {
    StockLine("饮料", "可乐", "A1", 10, 20.5);
    StockLine("零食", "薯片", "", -4, -20);
    StockLine("饮料", "可乐", "A2", 5.5, 11);
    StockLine("零食", "可乐", "", 3, 6);  // same name in another category: its own entry
    const ChartFigures q = Gather(ChartKind::StockQuantity);
    ASSERT_TRUE(q.ok);
    ASSERT_EQ(q.stock.size(), 3u);
    EXPECT_EQ(q.stock[0].goods, "可乐");
    EXPECT_DOUBLE_EQ(q.stock[0].quantity, 15.5);
    // The gathered entries stand in the order the goods first appear in the table, so the goods
    // with -4 come second here; sorting by size shows only in the built chart.
    EXPECT_DOUBLE_EQ(q.stock[1].quantity, 0);
    EXPECT_EQ(q.title, "库存货品数量");

    const std::unique_ptr<CChart> chart = BuildChart(q, CChart::Bars);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->SeriesCount(), 1);  // one group, one bar per goods
    EXPECT_EQ(chart->ValuesPerSeries(), 3);
    EXPECT_EQ(chart->Series(0).Value(0), 15);  // cut toward zero
    // Largest first.
    EXPECT_EQ(chart->Series(0).Value(1), 3);
    // The goods counted as zero move from second place to last once the chart sorts them.
    EXPECT_EQ(chart->LegendText(2), "薯片");
    EXPECT_EQ(chart->YAxisTitle(), "数量");
    // Round ticks: 0 to 16 in steps of 2.
    EXPECT_EQ(chart->Maximum(), 16);
    // A largest value of 15 takes a step of 2, as a step of 1 would need 15 ticks; the maximum is
    // then the next multiple, 16.
    EXPECT_EQ(chart->TickStep(), 2);

    const ChartFigures v = Gather(ChartKind::StockValue);
    ASSERT_EQ(v.stock.size(), 3u);
    // The two batches add up to 20.5 + 11, and the -20 of the next entry counts as zero just as
    // negative quantities do.
    EXPECT_DOUBLE_EQ(v.stock[0].value, 31.5);
    EXPECT_DOUBLE_EQ(v.stock[1].value, 0);
    EXPECT_EQ(BuildChart(v, CChart::Pie)->YAxisTitle(), "价值");
}

TEST_F(ChartFiguresTest, ManyGoodsShowTheLargestAndOneEntryForTheRest) {
    // Twenty goods worth 1 to 20: the fifteen largest by value, largest first, and "其他" for
    // the five smallest (1 + 2 + 3 + 4 + 5).
    for (int i = 1; i <= 20; ++i) StockLine("五金", "货品" + std::to_string(i), "", 21 - i, i);
    const std::unique_ptr<CChart> chart = BuildChart(Gather(ChartKind::StockValue), CChart::Pie);
    ASSERT_TRUE(chart);
    // One place more than the goods shown, for the entry that gathers the rest.
    ASSERT_EQ(chart->ValuesPerSeries(), kChartGoodsShown + 1);
    EXPECT_EQ(chart->LegendText(0), "货品20");
    EXPECT_EQ(chart->Series(0).Value(0), 20);
    EXPECT_EQ(chart->LegendText(14), "货品6");
    EXPECT_EQ(chart->LegendText(15), "其他（5种）");
    EXPECT_EQ(chart->Series(0).Value(15), 15);
    // The rest has a fixed colour of its own, not the palette colour of its index.
    EXPECT_EQ(chart->ColorOf(15), OtherGoodsColor());
    // By quantity the order turns round.
    const std::unique_ptr<CChart> byQuantity =
        BuildChart(Gather(ChartKind::StockQuantity), CChart::Bars);
    // Quantity is 21 - i, so the goods worth least are the ones with the largest quantity, 20. The
    // order must follow the figure being charted.
    EXPECT_EQ(byQuantity->LegendText(0), "货品1");
    EXPECT_EQ(byQuantity->LegendText(15), "其他（5种）");
}

// An empty table is a successful read with nothing to draw, so ok stays true and callers have to
// test HasChartFigures or the null pointer from BuildChart.
TEST_F(ChartFiguresTest, AnEmptyStockTableIsNoChart) {
    const ChartFigures q = Gather(ChartKind::StockQuantity);
    EXPECT_TRUE(q.ok);
    EXPECT_FALSE(HasChartFigures(q));
    EXPECT_EQ(BuildChart(q, CChart::Bars), nullptr);
}

TEST_F(ChartFiguresTest, DailySalesRunFromTheFirstToTheLastDay) {
    Post(false, 2025, 3, 1, 100, 200);  // cost 2 each
    Post(true, 2025, 3, 5, 10, 35);     // sales 35, cost 20
    Post(true, 2025, 3, 5, 5, 8);       // sold below cost: cost 10
    Post(true, 2025, 3, 20, 1, 3);      // outside the days asked
    ChartPeriod p;
    p.year = 2025;
    p.firstMonth = 3;
    p.firstDay = 4;
    p.lastDay = 6;
    const ChartFigures f = Gather(ChartKind::DailySales, p);
    EXPECT_EQ(f.title, "2025年03月04日——06日 日销售对比图");
    // Daily figures stay within one month: firstMonth names it and the two days bound it, both
    // included.
    ASSERT_EQ(f.sales.size(), 3u);
    EXPECT_EQ(f.sales[0].period, 4);
    // The 4th has no line but still gets its entry with zeros, so the days keep their places on
    // the axis.
    EXPECT_DOUBLE_EQ(f.sales[0].sales, 0);
    // Both sales of the 5th are summed: cost 10 * 2 + 5 * 2 = 30 and sales 35 + 8 = 43. The sale
    // below cost is netted against the other, leaving a profit of 13.
    EXPECT_DOUBLE_EQ(f.sales[1].cost, 30);
    EXPECT_DOUBLE_EQ(f.sales[1].sales, 43);
    const std::unique_ptr<CChart> chart = BuildChart(f, CChart::Bars);
    ASSERT_TRUE(chart);
    // One series for each day, and within it one value for each kind of figure.
    EXPECT_EQ(chart->SeriesCount(), 3);
    EXPECT_EQ(chart->Series(1).Label(), "5号");
    EXPECT_EQ(chart->Series(1).Value(2), 13);  // gross profit
    EXPECT_EQ(chart->LegendText(2), "毛利");
    EXPECT_EQ(chart->Maximum(), 45);  // 43 in round steps of 5
    EXPECT_EQ(chart->TickStep(), 5);

    // Lines only outside the days, or a month without a journal: no chart.
    p.firstDay = 10;
    p.lastDay = 15;
    // The month's journal does exist, but its lines of the 1st, 5th and 20th all fall outside the
    // 10th to the 15th.
    EXPECT_FALSE(HasChartFigures(Gather(ChartKind::DailySales, p)));
    p.firstMonth = 4;
    EXPECT_FALSE(HasChartFigures(Gather(ChartKind::DailySales, p)));
}

TEST_F(ChartFiguresTest, MonthlyAndYearlySalesCountMissingJournalsAsZero) {
    Post(false, 2025, 1, 2, 100, 100);
    // Stock came in at 100 / 100 = 1 each, so ten pieces cost 10 and selling them for 5 gives the
    // profit of -5 checked below.
    Post(true, 2025, 2, 3, 10, 5);  // a loss: sales 5, cost 10
    Post(true, 2025, 4, 3, 2, 3);
    ChartPeriod p;
    p.year = 2025;
    p.firstMonth = 1;
    p.lastMonth = 5;
    const ChartFigures f = Gather(ChartKind::MonthlySales, p);
    EXPECT_EQ(f.title, "2025年01月——05月 月销售对比图");
    ASSERT_EQ(f.sales.size(), 5u);
    EXPECT_DOUBLE_EQ(f.sales[2].sales, 0);  // March has no journal
    const std::unique_ptr<CChart> chart = BuildChart(f, CChart::StackedBars);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Series(1).Label(), "2月");
    EXPECT_EQ(chart->Series(1).Value(2), -5);
    // January has only goods coming in; a purchase is not yet a sale, so it adds nothing to the
    // month's figures.
    EXPECT_EQ(chart->Series(0).Value(1), 0);
    // The loss is taken in below the zero line, in the same round steps: -6 to 10 by 2.
    EXPECT_EQ(chart->Minimum(), -6);
    EXPECT_EQ(chart->Maximum(), 10);
    // The span from -5 to 10 is 15, which gives a step of 2; both ends then move outward to a
    // multiple of it.
    EXPECT_EQ(chart->TickStep(), 2);

    p.firstYear = 2024;
    p.lastYear = 2026;
    const ChartFigures y = Gather(ChartKind::YearlySales, p);
    EXPECT_EQ(y.title, "2024年——2026年 年销售对比图");
    ASSERT_EQ(y.sales.size(), 3u);
    // The year adds up February and April: sales 5 + 3 = 8, and cost 10 + 2 = 12. 2024 and 2026
    // have no journals and still get entries.
    EXPECT_DOUBLE_EQ(y.sales[1].sales, 8);
    EXPECT_DOUBLE_EQ(y.sales[1].cost, 12);
    EXPECT_EQ(BuildChart(y, CChart::Lines)->Series(2).Label(), "2026年");
}

// Sales of 0.5 and a cost of 0.1 are both cut to 0 as chart values. The range must still not
// collapse to 0 to 0, which would leave no span to scale by.
TEST_F(ChartFiguresTest, FiguresBelowOneGiveTheRangeZeroToOne) {
    Post(false, 2025, 6, 1, 10, 1);
    Post(true, 2025, 6, 2, 1, 0.5);
    ChartPeriod p;
    p.year = 2025;
    p.firstMonth = 6;
    p.lastMonth = 6;
    const std::unique_ptr<CChart> chart =
        BuildChart(Gather(ChartKind::MonthlySales, p), CChart::Bars);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Minimum(), 0);
    EXPECT_EQ(chart->Maximum(), 1);
    EXPECT_EQ(chart->TickStep(), 1);
    EXPECT_EQ(chart->TickCount(), 1);
}

// A command that stands for no chart type gives -1, which cannot be mistaken for a type because 0
// is a real one.
TEST(ChartCommands, EachCommandHasItsType) {
    const std::pair<int, int> cases[] = {{32807, 0},  {32805, 1},   {32806, 2},
                                         {32813, 20}, {32811, 30},  {32814, 31},
                                         {32815, 32}, {32816, 320}, {32830, -1}};
    for (const auto& [command, type] : cases) EXPECT_EQ(ChartTypeOfCommand(command), type);
}

TEST(ChartModel, TheColoursOfOneChartAreFarApart) {
    // The straight-line distance between two colours, taking red, green and blue as coordinates.
    auto distance = [](ChartColor a, ChartColor b) {
        const int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
        return std::sqrt(double(r * r + g * g + bl * bl));
    };
    std::vector<ChartColor> colours;
    for (int k = 0; k < kChartGoodsShown; ++k) colours.push_back(PaletteColor(k));
    colours.push_back(OtherGoodsColor());
    // Each pair is compared once: fifteen palette colours and the one for the rest make 120 pairs.
    for (size_t a = 0; a < colours.size(); ++a)
        for (size_t b = a + 1; b < colours.size(); ++b)
            EXPECT_GT(distance(colours[a], colours[b]), 60) << a << " and " << b;
    // Further indexes still get colours of their own, not the table again.
    EXPECT_NE(PaletteColor(16), PaletteColor(0));
    EXPECT_NE(PaletteColor(17), PaletteColor(16));
}

// The step is the smallest of 1, 2 or 5 times a power of ten that needs at most ten ticks. For
// 4220 a step of 200 would need 22 ticks, so it is 500 with 9; 100 fits ten steps of 10 exactly,
// while 101 goes up to 20. An empty span still gives 1, so nothing divides by zero.
TEST(ChartModel, TicksAreRoundNumbers) {
    const std::pair<double, int> cases[] = {{4220, 500}, {15, 2},   {43, 5}, {1, 1},
                                            {100, 10},   {101, 20}, {0, 1},  {999999, 100000},
                                            {1390, 200}, {7, 1}};
    for (const auto& [span, step] : cases) EXPECT_EQ(CChart::RoundStep(span), step) << span;
}

}  // namespace
}  // namespace kestrel
