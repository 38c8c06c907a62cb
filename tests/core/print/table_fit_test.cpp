// The fit of a printed table to its content: one body size for the job, the largest at which
// every column holds its widest cell, text columns on two lines before the size goes down,
// headings a step above the body, landscape when portrait would be unreadable.
#include <gtest/gtest.h>

#include <numeric>

#include "core/print/TableFit.h"

namespace kestrel {
namespace {

double Sum(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// A number column whose widest cell is `chars` digits of 0.008 inch per point each.
FitColumn Number(int chars) {
    return {0.008 * chars, 0, 0.014 * 2};
}
// A text column of `chars` Chinese characters (0.0139 inch per point each) that may wrap.
FitColumn Text(int chars) {
    return {0.0139 * chars, 0.0139 * ((chars + 1) / 2), 0.0139 * 4};
}

TEST(TableFitTest, TheLargestSizeAtWhichEveryColumnHoldsItsWidestCell) {
    struct Case {
        const char* what;
        std::vector<FitColumn> columns;
        double width;
        bool fits;
        double body;
        bool twoLines;
    };
    const Case cases[] = {
        {"a few narrow columns print at the largest size",
         {Number(6), Number(8)},
         7.2,
         true,
         11,
         false},
        {"ten money columns of eleven digits", std::vector<FitColumn>(10, Number(11)), 7.2, true,
         7.5, false},
        {"the same in landscape", std::vector<FitColumn>(10, Number(11)), 10.5, true, 11, false},
        {"forty columns do not fit at all", std::vector<FitColumn>(40, Number(11)), 7.2, false, 0,
         false},
        // The name and two numbers do not fit 4 inches on one line even at 7 points: on two
        // lines they do at 10.
        {"a long name wraps before the size goes below readable",
         {Text(30), Number(10), Number(10)},
         4.0,
         true,
         10,
         true},
        // At 4.5 inches one line fits at 7 points: no wrapping.
        {"one line at a readable size comes before wrapping",
         {Text(30), Number(10), Number(10)},
         4.5,
         true,
         7,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TableFit fit = FitTable(c.columns, c.width);
        ASSERT_EQ(fit.fits, c.fits);
        if (!c.fits)
            continue;
        EXPECT_DOUBLE_EQ(fit.bodySize, c.body);
        EXPECT_EQ(fit.twoLineRows, c.twoLines);
        EXPECT_NEAR(Sum(fit.widths), c.width, 1e-9);
        ASSERT_EQ(fit.widths.size(), c.columns.size());
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const FitColumn& col = c.columns[i];
            const double body = (fit.wraps[i] ? col.twoLines : col.single) * fit.bodySize;
            EXPECT_GE(fit.widths[i] + 1e-9, body + FitLimits{}.padding) << "column " << i;
            EXPECT_GE(fit.widths[i] + 1e-9, col.heading * fit.headingSize + FitLimits{}.padding);
        }
        // Half a point larger would not have fitted the way it was laid out (on one line, or
        // with the texts on two).
        if (c.body < FitLimits{}.largest) {
            FitLimits larger;
            larger.largest = c.body + 0.5;
            larger.smallest = c.body + 0.5;
            std::vector<FitColumn> same = c.columns;
            if (!c.twoLines) {
                for (FitColumn& col : same) col.twoLines = 0;
            }
            EXPECT_FALSE(FitTable(same, c.width, larger).fits);
        }
    }
}

TEST(TableFitTest, HeadingsAreAStepAboveTheBodyOrSmallerWhenTheyWouldNotFit) {
    // Headings no wider than the cells: 11.5 points over an 11-point body.
    const TableFit roomy = FitTable({Number(12), Number(12)}, 7.2);
    EXPECT_DOUBLE_EQ(roomy.bodySize, 11);
    EXPECT_DOUBLE_EQ(roomy.headingSize, 11.5);
    EXPECT_TRUE(roomy.fits);
    // A heading of twenty characters over single-digit cells: the heading goes down a point
    // before the body does.
    FitColumn wideHeading{0.008, 0, 0.014 * 20};
    const TableFit narrow = FitTable({wideHeading}, 0.014 * 20 * 10 + 0.06);
    ASSERT_TRUE(narrow.fits);
    EXPECT_DOUBLE_EQ(narrow.headingSize, 10);
    EXPECT_DOUBLE_EQ(narrow.bodySize, 11);
}

TEST(TableFitTest, RoomLeftOverKeepsTheShorterTextColumnsOnOneLine) {
    // A name of thirty characters and one of six do not fit on one line beside a number even
    // at 7 points; on two lines at 11 they leave room over, enough to keep the short name on
    // one line.
    const std::vector<FitColumn> columns = {Text(30), Text(6), Number(4)};
    const TableFit fit = FitTable(columns, 3.75);
    ASSERT_TRUE(fit.fits);
    EXPECT_DOUBLE_EQ(fit.bodySize, 11);
    EXPECT_TRUE(fit.twoLineRows);
    EXPECT_EQ(fit.wraps, (std::vector<bool>{true, false, false}));
    EXPECT_GE(fit.widths[1], 0.0139 * 6 * 11 + 0.06);
    EXPECT_NEAR(Sum(fit.widths), 3.75, 1e-9);
}

TEST(TableFitTest, UnreadablePortraitTablesGoLandscape) {
    EXPECT_EQ(PreferredOrientation({Number(6), Number(8)}, 7.2, 10.5), 1);
    // 7.5 points in portrait: readable, stays portrait.
    EXPECT_EQ(PreferredOrientation(std::vector<FitColumn>(10, Number(11)), 7.2, 10.5), 1);
    // Fourteen money columns: 5 points in portrait, 7.5 in landscape.
    EXPECT_EQ(PreferredOrientation(std::vector<FitColumn>(14, Number(11)), 7.2, 10.5), 2);
    // Fitting nowhere: portrait, where the program says it does not fit.
    EXPECT_EQ(PreferredOrientation(std::vector<FitColumn>(60, Number(11)), 7.2, 10.5), 1);
}

}  // namespace
}  // namespace kestrel
