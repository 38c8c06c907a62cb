// The conventions every report shares: number texts, parsing of shown cells for the totals,
// the month walk and its date literals, and a month that cannot be read failing the report
// instead of reading as a month without sales.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/common/ReportFormat.h"
#include "core/data/CADOXCatalog.h"
#include "core/reports/JournalWalk.h"
#include "core/reports/ReportFixture.h"

namespace kestrel {
namespace {

TEST(ReportNumbers, FixedTextsAreThoseOfPrintf) {
    const double values[] = {
        0,      0.125, 0.375, 2.5, -0.004, -2.675, 1.005, 0.4, 1e15, -1e-12, 123456789.987654321,
        3.0 / 7};
    for (double v : values) {
        for (int decimals : {0, 2, 3, 6}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            EXPECT_EQ(FormatFixed(v, decimals), expected) << v << " " << decimals;
        }
    }
}

// The same over many values of the shapes reports show (cents, halves and eighths that are
// ties, quotients, large and tiny values, both signs) in every number of decimals.
TEST(ReportNumbers, FixedTextsAreThoseOfPrintfOverManyValues) {
    std::mt19937_64 random(20270103);
    std::uniform_int_distribution<int64_t> cents(-100000000000, 100000000000);
    std::uniform_int_distribution<int> eighths(-80000, 80000), decimalsOf(0, 15);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    int differ = 0;
    for (int i = 0; i < 100000 && differ < 10; ++i) {
        double v = 0;
        switch (i % 5) {
            case 0:
                v = static_cast<double>(cents(random)) / 100;
                break;
            case 1:
                v = eighths(random) / 8.0;
                break;
            case 2:
                v = any(random);
                break;
            case 3:
                v = any(random) / 3.0 * 1e-9;
                break;
            case 4:
                v = static_cast<double>(cents(random)) * 1e5;
                break;
        }
        const int decimals = i % 2 ? decimalsOf(random) : 2;
        char expected[512];
        std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
        if (FormatFixed(v, decimals) != expected) {
            ++differ;
            ADD_FAILURE() << v << " " << decimals << ": " << FormatFixed(v, decimals) << " not "
                          << expected;
        }
    }
    EXPECT_EQ(FormatFixed(-0.0, 2), "-0.00");
    EXPECT_EQ(FormatFixed(-0.004, 2), "-0.00");
    EXPECT_EQ(FormatFixed(7, 0), "7");
}

TEST(ReportNumbers, CellsCountByTheNumberTheyStartWith) {
    const std::pair<const char*, double> cases[] = {
        {"12.50", 12.5}, {"-0.40", -0.4}, {"  7", 7}, {"3元", 3}, {".5", 0.5},
        {"", 0},         {"合计", 0},     {"abc", 0}, {"-", 0},   {"+2", 2},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(LeadingNumber(text), value) << text;
    // The number of every text the reports write is the nearest double to it, exactly, as the
    // C library reads it; so are longer texts and exponents.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> whole(-999999999999, 999999999999);
    std::uniform_int_distribution<int> decimalsOf(0, 8);
    for (int i = 0; i < 50000; ++i) {
        const double v = static_cast<double>(whole(random)) / 1000.0;
        const std::string text = FormatFixed(v, decimalsOf(random));
        EXPECT_EQ(LeadingNumber(text), std::strtod(text.c_str(), nullptr)) << text;
    }
    for (const char* text : {"1234567890.12345", "12345678901234567", "0.1234567890123456789",
                             "1e5", "2.5E-3", "-0.000", "5.", "000000000000000012.5"})
        EXPECT_EQ(LeadingNumber(text), std::strtod(text, nullptr)) << text;
}

TEST(ReportNumbers, TotalsAddTheShownTexts) {
    ReportTable t;
    t.columns = {{"名称"}, {"数量", Align::Right, 80, ColumnKind::Quantity, 0}};
    t.rows = {{"a", "0"}, {"b", "0"}, {"c", "0"}, {"d", ""}, {"e", "2"}};
    AppendTotalsFromCells(t, {1});
    ASSERT_EQ(t.rows.size(), 6u);
    EXPECT_EQ(t.rows.back(), (std::vector<std::string>{"合计", "2"}));
    EXPECT_TRUE(t.IsTotalRow(5));
}

TEST(ReportNumbers, UnitsAreTheShownValueExactly) {
    // A value's units are the number its text shows, over the values of the printf test.
    std::mt19937_64 random(20270104);
    std::uniform_int_distribution<int64_t> cents(-100000000000, 100000000000);
    std::uniform_int_distribution<int> eighths(-80000, 80000), decimalsOf(0, 6);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    int differ = 0;
    for (int i = 0; i < 100000 && differ < 10; ++i) {
        const double v = i % 3 == 0   ? static_cast<double>(cents(random)) / 100
                         : i % 3 == 1 ? eighths(random) / 8.0
                                      : any(random);
        const int decimals = i % 2 ? decimalsOf(random) : 2;
        std::string shown = FormatFixed(v, decimals);
        if (shown.find_first_not_of("-0.") == std::string::npos)
            shown.erase(0, shown[0] == '-' ? 1 : 0);  // units write zero without a sign
        const int64_t units = UnitsOf(v, decimals);
        if (UnitsText(units, decimals) != shown || UnitsOfText(shown, decimals) != units) {
            ++differ;
            ADD_FAILURE() << v << " " << decimals << ": " << units << " not " << shown;
        }
    }
    // Sums of shown cents are exact where sums of doubles are not: 0.1 + 0.2.
    EXPECT_EQ(UnitsText(UnitsOf(0.1, 2) + UnitsOf(0.2, 2), 2), "0.30");
    EXPECT_EQ(UnitsText(UnitsOf(-0.004, 2), 2), "0.00");
    EXPECT_EQ(UnitsOf(2.675, 2), 267);  // the double below 2.675, as printf shows it
    const std::pair<const char*, int64_t> texts[] = {
        {"12.5", 1250}, {"-0.40", -40}, {"3元", 300}, {"", 0},
        {"合计", 0},    {"1.005", 101}, {"7", 700},
    };
    for (const auto& [text, units] : texts) EXPECT_EQ(UnitsOfText(text, 2), units) << text;
}

std::vector<std::string> Tables(const std::vector<JournalMonth>& months) {
    std::vector<std::string> out;
    for (const auto& m : months) out.push_back(m.table);
    return out;
}

TEST(MonthWalk, VisitsEveryMonthOfThePeriodInOrder) {
    const auto from = DateTime::Make(2011, 11, 5), to = DateTime::Make(2012, 2, 10);
    EXPECT_EQ(
        Tables(MonthsOfPeriod(StockDirection::In, from, to)),
        (std::vector<std::string>{"input201111", "input201112", "input201201", "input201202"}));
    EXPECT_EQ(StartDateLiteral(from), "#2011-11-5 0:0:0#");
    EXPECT_EQ(EndDateLiteral(to), "#2012-2-10 23:59:59#");
    // Start after end: no month, or the one month of both dates.
    EXPECT_TRUE(MonthsOfPeriod(StockDirection::Out, DateTime::Make(2012, 3, 15),
                               DateTime::Make(2012, 1, 10))
                    .empty());
    EXPECT_TRUE(MonthsOfPeriod(StockDirection::Out, DateTime::Make(2013, 1, 1),
                               DateTime::Make(2012, 12, 31))
                    .empty());
    EXPECT_EQ(Tables(MonthsOfPeriod(StockDirection::Out, DateTime::Make(2012, 3, 15),
                                    DateTime::Make(2012, 3, 10))),
              (std::vector<std::string>{"output201203"}));
}

ReportRequest Request(int request) {
    ReportRequest r;
    r.request = request;
    r.from = DateTime::Make(2024, 1, 1);
    r.to = DateTime::Make(2024, 4, 30);
    r.year = 2024;
    r.firstMonth = 1;
    r.lastMonth = 4;
    r.firstDay = 1;
    r.lastDay = 31;
    r.firstYear = 2024;
    r.lastYear = 2024;
    return r;
}

TEST(ReportFailures, AMonthThatCannotBeReadFailsTheReport) {
    test::ReportShop shop;
    // March's stock-out table exists but is not a journal: its query fails.
    CADOXTable broken(shop.Catalog());
    ASSERT_TRUE(broken.DefineTable("output202403"));
    CADOXField only(broken);
    only.SetFieldName("something");
    ASSERT_TRUE(broken.AppendField(only));
    ASSERT_TRUE(shop.Catalog().AppendTable(broken));
    ASSERT_TRUE(shop.Db().Connect());

    for (int request : {1248, 1252, 1256, 1279, 1259, 1260}) {
        const ReportResult r = RunReport(shop.Db(), Request(request));
        EXPECT_FALSE(r.ok) << request;
        EXPECT_NE(r.error.find("output202403"), std::string::npos) << request << ": " << r.error;
        EXPECT_TRUE(r.table.rows.empty()) << request;
    }
    // Reports that do not read that month are made as before.
    for (int request : {1244, 1257}) EXPECT_TRUE(RunReport(shop.Db(), Request(request)).ok);
    ReportRequest february = Request(1258);
    february.firstMonth = 2;
    EXPECT_TRUE(RunReport(shop.Db(), february).ok);
}

TEST(ReportFailures, BadRequestsAreRefused) {
    test::ReportShop shop;
    ReportRequest unknown = Request(1299);
    EXPECT_FALSE(RunReport(shop.Db(), unknown).ok);
    ReportRequest noDates = Request(1245);
    noDates.from = DateTime::Null();
    EXPECT_FALSE(RunReport(shop.Db(), noDates).ok);
    ReportRequest badMonth = Request(1259);
    badMonth.lastMonth = 13;
    EXPECT_FALSE(RunReport(shop.Db(), badMonth).ok);
    CADODataBase closed;
    const ReportResult r = RunReport(closed, Request(1245));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST(StockQueryOptions, AreKeptInTheDecimalRow) {
    test::ReportShop shop;
    auto flags = [&] {
        CADORecordset rs(shop.Db());
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM [decimal]"));
        std::string zero, location, close;
        if (rs.RowCount() > 0) {
            rs.ToFirst();
            rs.ReadField("stocks_zero", zero);
            rs.ReadField("stocks_location", location);
            rs.ReadField("stocks_close", close);
        }
        return zero + location + close;
    };
    // Without a row nothing is written, and that is no failure.
    EXPECT_TRUE(SaveStockQueryOptions(shop.Db(), true, false, true));
    EXPECT_EQ(flags(), "");
    shop.SetDecimals(2, 2);
    EXPECT_TRUE(SaveStockQueryOptions(shop.Db(), true, false, true));
    EXPECT_EQ(flags(), "TFT");
    EXPECT_TRUE(SaveStockQueryOptions(shop.Db(), false, true, false));
    EXPECT_EQ(flags(), "FTF");
}

// Every report of the catalogue is made by its family, under the catalogue's print mode; a
// row without a member in its family's table, or a member that kept a print mode of its own,
// fails here.
TEST(ReportCatalogueTest, EveryReportIsMadeByItsFamilyWithItsPrintMode) {
    test::ReportShop shop;
    for (const ReportInfo& report : ReportCatalogue()) {
        SCOPED_TRACE(report.name);
        ReportRequest r = Request(report.request);
        r.partner = "甲公司";
        r.category = "饮料";
        r.goods = "可乐";
        r.person = "张三";
        r.voucher = "R2";
        r.batch = "A1";
        r.high = 100;
        r.text = "可乐";
        const ReportResult made = RunReport(shop.Db(), r);
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_FALSE(made.table.columns.empty());
        EXPECT_EQ(made.table.printMode, report.printMode);
        if (report.family != ReportFamily::Query && report.family != ReportFamily::PartnerList &&
            !report.title) {
            EXPECT_NE(made.table.title.find(report.caption), std::string::npos) << made.table.title;
        }
    }
}

TEST(ReportTitles, StartPageAndKindsAreConsistent) {
    const ReportTable start = StartReport();
    EXPECT_EQ(start.title, "信息提示栏");
    EXPECT_EQ(start.printMode, 100);
    EXPECT_TRUE(start.columns.empty());
    for (const auto& kind : ReportCatalogue()) {
        EXPECT_EQ(FindReport(kind.name), &kind);
        EXPECT_EQ(FindReport(kind.request), &kind);
    }
}

}  // namespace
}  // namespace kestrel
