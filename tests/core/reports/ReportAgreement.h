#pragma once
// Whether the reports of one shop agree: every report that shows sales, cost and profit of the
// stock-out lines of a year gives the same totals to the cent, every row's profit is its sales
// less its cost, and every totals cell is the sum of the cells above it. Used on the demo shop
// and on a generated one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/ReportFormat.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/reports/ReportRequest.h"

namespace kestrel::test {

struct YearTotals {
    int64_t sales = 0, cost = 0;  // cents
};

inline int ColumnOf(const ReportTable& t, const char* heading) {
    for (size_t c = 0; c < t.columns.size(); ++c)
        if (t.columns[c].heading == heading)
            return static_cast<int>(c);
    return -1;
}

// Checks one report whose columns of sales, cost and profit (any may be null) are named; returns
// its totals row's sales and cost.
inline YearTotals CheckReportAddsUp(const ReportTable& t, const char* sales, const char* cost,
                                    const char* profit) {
    SCOPED_TRACE(t.title);
    YearTotals totals;
    const int s = sales ? ColumnOf(t, sales) : -1, c = cost ? ColumnOf(t, cost) : -1,
              p = profit ? ColumnOf(t, profit) : -1;
    EXPECT_TRUE((!sales || s >= 0) && (!cost || c >= 0) && (!profit || p >= 0));
    EXPECT_FALSE(t.rows.empty());
    if (t.rows.empty() || (sales && s < 0) || (cost && c < 0) || (profit && p < 0))
        return totals;
    const auto units = [&](size_t row, int column) {
        return column < 0 ? 0 : UnitsOfText(t.rows[row][size_t(column)], kMoneyDecimals);
    };
    int64_t sumS = 0, sumC = 0, sumP = 0;
    const size_t last = t.rows.size() - 1;
    EXPECT_TRUE(t.IsTotalRow(last));
    for (size_t r = 0; r < last; ++r) {
        if (s >= 0 && c >= 0 && p >= 0) {
            EXPECT_EQ(units(r, p), units(r, s) - units(r, c)) << "row " << r;
        }
        sumS += units(r, s);
        sumC += units(r, c);
        sumP += units(r, p);
    }
    EXPECT_EQ(units(last, s), sumS);
    EXPECT_EQ(units(last, c), sumC);
    EXPECT_EQ(units(last, p), sumP);
    if (s >= 0 && c >= 0 && p >= 0) {
        EXPECT_EQ(units(last, p), units(last, s) - units(last, c));
    }
    totals.sales = units(last, s);
    totals.cost = units(last, c);
    return totals;
}

// Every report of the year's stock-out lines against the stock-out journal listing's totals.
inline void ExpectReportsOfYearAgree(CADODataBase& db, CADOXCatalog& catalog, int year) {
    ReportRequest base;
    ASSERT_TRUE(LoadDecimalPlaces(db, base));
    base.from = DateTime::Make(year, 1, 1);
    base.to = DateTime::Make(year, 12, 31);
    const auto run = [&](ReportRequest r) {
        const ReportResult result = RunReport(db, catalog, r);
        EXPECT_TRUE(result.ok) << r.request << ": " << result.error;
        return result.table;
    };
    ReportRequest listing = base;
    listing.request = 1256;
    const YearTotals expected = CheckReportAddsUp(run(listing), "销售总额", "成本总额", "销售毛利");
    EXPECT_GT(expected.sales, 0);

    struct Case {
        int request;
        const char *sales, *cost, *profit;
    } cases[] = {
        {1252, "销售金额", "销售成本", "销售毛利"},  // customers
        {1254, "销售金额", "销售成本", "销售毛利"},  // goods
        {1278, "总金额", "总成本", "总毛利"},        // customers and goods
        {1248, "销售金额", nullptr, nullptr},       {1250, "金额", nullptr, nullptr},
        {1274, "总金额", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ReportRequest r = base;
        r.request = c.request;
        const YearTotals got = CheckReportAddsUp(run(r), c.sales, c.cost, c.profit);
        EXPECT_EQ(got.sales, expected.sales) << c.request;
        if (c.cost) {
            EXPECT_EQ(got.cost, expected.cost) << c.request;
        }
    }
    ReportRequest monthly = base;
    monthly.request = 1259;
    monthly.year = year;
    monthly.firstMonth = 1;
    monthly.lastMonth = 12;
    ReportRequest yearly = base;
    yearly.request = 1260;
    yearly.firstYear = yearly.lastYear = year;
    for (const ReportRequest& r : {monthly, yearly}) {
        const YearTotals got = CheckReportAddsUp(run(r), "销售金额", "销售成本", "销售毛利");
        EXPECT_EQ(got.sales, expected.sales) << r.request;
        EXPECT_EQ(got.cost, expected.cost) << r.request;
    }
    // The daily comparison of each month adds up to the year.
    YearTotals days;
    for (int month = 1; month <= 12; ++month) {
        ReportRequest daily = base;
        daily.request = 1258;
        daily.year = year;
        daily.firstMonth = month;
        daily.firstDay = 1;
        daily.lastDay = DateTime::DaysInMonth(year, month);
        const ReportTable t = run(daily);
        if (t.rows.size() < 2)
            continue;  // a month without sales has only its totals row
        const YearTotals m = CheckReportAddsUp(t, "销售金额", "销售成本", "销售毛利");
        days.sales += m.sales;
        days.cost += m.cost;
    }
    EXPECT_EQ(days.sales, expected.sales);
    EXPECT_EQ(days.cost, expected.cost);
}

}  // namespace kestrel::test
