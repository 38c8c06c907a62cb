// Page counts and row slices of printed lists, the fit of a layout to the printable height, and
// the printed columns of a voucher's line table.
#include <gtest/gtest.h>

#include "core/print/PrintPaging.h"

namespace kestrel {
namespace {

TEST(PagingTest, PagesHoldEveryRowAndNoEmptyLastPage) {
    struct Case {
        int rows, perPage, pages;
        std::vector<std::pair<int, int>> slices;
    };
    const Case cases[] = {
        {41, 36, 2, {{0, 36}, {36, 41}}},  // a 40-line voucher with its totals row, portrait
        {41, 22, 2, {{0, 22}, {22, 41}}},  // landscape
        {36, 36, 1, {{0, 36}}},            // a multiple of the page: no empty page after it
        {72, 36, 2, {{0, 36}, {36, 72}}},
        {1, 36, 1, {{0, 1}}},
        {0, 7, 1, {{0, 0}}},  // an empty list still prints its one page
        {20, 7, 3, {{0, 7}, {7, 14}, {14, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows at " << c.perPage);
        ASSERT_EQ(PageCount(c.rows, c.perPage), c.pages);
        for (int p = 1; p <= c.pages; ++p) {
            const PageSlice s = SliceOfPage(p, c.perPage, c.rows);
            EXPECT_EQ(s.first, c.slices[size_t(p - 1)].first);
            EXPECT_EQ(s.end, c.slices[size_t(p - 1)].second);
        }
    }
    // A page past the end is empty rather than beyond the rows.
    const PageSlice past = SliceOfPage(3, 36, 41);
    EXPECT_EQ(past.first, 41);
    EXPECT_EQ(past.end, 41);
}

TEST(PagingTest, TheTotalsRowNeverStandsAloneOnTheLastPage) {
    struct Case {
        int rows, perPage;
        std::vector<std::pair<int, int>> slices;
    };
    const Case cases[] = {
        {37, 36, {{0, 33}, {33, 37}}},  // the totals row alone: three lines come with it
        {39, 36, {{0, 35}, {35, 39}}},
        {40, 36, {{0, 36}, {36, 40}}},  // four on the last page: nothing moves
        {73, 36, {{0, 36}, {36, 69}, {69, 73}}},
        {36, 36, {{0, 36}}},
        {3, 2, {{0, 1}, {1, 3}}},  // a page of two keeps two on the last page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows at " << c.perPage);
        ASSERT_EQ(PageCount(c.rows, c.perPage), int(c.slices.size()));
        for (int p = 1; p <= int(c.slices.size()); ++p) {
            const PageSlice s = SliceOfPage(p, c.perPage, c.rows, kRowsKeptWithTotals);
            EXPECT_EQ(s.first, c.slices[size_t(p - 1)].first) << "page " << p;
            EXPECT_EQ(s.end, c.slices[size_t(p - 1)].second) << "page " << p;
        }
    }
}

TEST(PagingTest, FixedCountsShrinkToThePrintableHeight) {
    // 36 rows of a quarter inch and 2.5 inches of title, tables and footer: 11.69 inches hold
    // them all, 11 inches only 34.
    EXPECT_EQ(FitCount(36, 11.69, 2.5, 0.25), 36);
    EXPECT_EQ(FitCount(36, 11.0, 2.5, 0.25), 34);
    // Cards with gaps between them (no gap after the last).
    EXPECT_EQ(FitCount(7, 8.27, 1.8, 1.0417, 0.4), 4);
    EXPECT_EQ(FitCount(7, 11.69, 1.8, 1.0417, 0.4), 7);
    // Never less than one, whatever the page.
    EXPECT_EQ(FitCount(36, 1.0, 2.5, 0.25), 1);
}

VoucherPrintValue Voucher() {
    VoucherPrintValue v;
    v.direction = StockDirection::In;
    v.columnWidths = VoucherListWidths(StockDirection::In);
    return v;
}

TEST(PagingTest, VoucherColumnsFollowTheChosenItemsAndTheirWidths) {
    VoucherPrintValue v = Voucher();
    const auto all = VoucherPrintColumns(v);
    ASSERT_EQ(all.size(), 9u);
    const char* headings[] = {"所属分类", "货品名称", "货品编号", "批次号", "单价",
                              "数量",     "单位",     "合计",     "备注"};
    const int listColumns[] = {1, 2, 3, 4, 7, 8, 6, 9, 14};
    double sum = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].heading, headings[i]);
        EXPECT_EQ(all[i].listColumn, listColumns[i]);
        sum += all[i].share;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // 货品名称 is 200 of the 890 pixels of the nine list columns.
    EXPECT_NEAR(all[1].share, 200.0 / 890.0, 1e-12);
    EXPECT_EQ(all[4].align, Align::Right);
    EXPECT_EQ(all[0].align, Align::Center);

    v.items.on = {false, true, false, false, false, true, false, false, false};
    const auto two = VoucherPrintColumns(v);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].heading, "货品名称");
    EXPECT_EQ(two[1].heading, "数量");
    EXPECT_NEAR(two[0].share, 200.0 / 280.0, 1e-12);
}

TEST(PagingTest, NoChosenColumnOrNoWidthPrintsAllColumnsEqually) {
    VoucherPrintValue none = Voucher();
    none.items.on.fill(false);
    VoucherPrintValue zero = Voucher();
    zero.columnWidths.assign(zero.columnWidths.size(), 0);
    VoucherPrintValue missing = Voucher();
    missing.columnWidths.clear();
    for (const VoucherPrintValue* v : {&none, &zero, &missing}) {
        const auto columns = VoucherPrintColumns(*v);
        ASSERT_EQ(columns.size(), 9u);
        for (const auto& c : columns) EXPECT_NEAR(c.share, 1.0 / 9, 1e-12);
    }
}

TEST(PagingTest, ReportSharesAndPartnerCardsComeFromTheReportValue) {
    ReportTable t;
    t.columns = {{"a", Align::Left, 100}, {"b", Align::Right, 300}};
    const auto shares = ReportColumnShares(t);
    EXPECT_NEAR(shares[0], 0.25, 1e-12);
    EXPECT_NEAR(shares[1], 0.75, 1e-12);
    t.columns[0].width = 0;
    t.columns[1].width = 0;
    EXPECT_NEAR(ReportColumnShares(t)[0], 0.5, 1e-12);

    t.rows = {{"甲", "张三", "经理"}, {}};
    const auto partners = PartnersOfList(t);
    ASSERT_EQ(partners.size(), 2u);
    EXPECT_EQ(partners[0].Name(), "甲");
    EXPECT_EQ(partners[0].fields[2], "经理");
    EXPECT_EQ(partners[1].fields[16], "");
    EXPECT_EQ(CompanyNameOrDefault(""), "公司名称");
    EXPECT_EQ(CompanyNameOrDefault("甲公司"), "甲公司");
}

}  // namespace
}  // namespace kestrel
