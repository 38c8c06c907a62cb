// Every report of the purchase, sales and gross profit menus on one small shop, compared with
// its expected CSV (title, headings, every row, totals row) under tests/core/reports/golden.
// KESTREL_UPDATE_GOLDEN=1 rewrites the expected files from the reports (then read them!).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/master/Partners.h"
#include "core/reports/ReportExport.h"
#include "core/reports/ReportFixture.h"
#include "fixtures/Golden.h"

namespace kestrel {
namespace {

// One report request and the name of its expected file. The first cases below fill the fields by
// position and the later ones by name, and C++ wants even named ones in the order declared here,
// so a new field belongs at the end. The defaults are a request over January to April with two
// decimals and no partner or goods.
struct GoldenCase {
    // Also becomes the test's name, so each case needs its own.
    const char* file;  // golden/<file>.csv
    int request;
    const char* partner = "";
    const char* category = "";
    const char* goods = "";
    const char* from = "2024-01-01";
    const char* to = "2024-04-30";
    int quantityDecimals = 2;
    int priceDecimals = 2;
    // Used by the daily, monthly and yearly cases, which set just the parts they need; the others
    // leave them 0.
    int year = 0, firstMonth = 0, lastMonth = 0, firstDay = 0, lastDay = 0;
    int firstYear = 0, lastYear = 0;
    bool customers = true;
    ReportRequest::StockScope scope = ReportRequest::StockScope::All;
    bool ignoreZero = false;
    bool location = false;
    // Null leaves the request's stockAt as it was made.
    const char* at = nullptr;  // the stock on this day (YYYY-MM-DD)
};

// GoogleTest prints a parameter through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const GoldenCase& c) {
    return out << c.file;
}

// Every case must run without an error, also those that look wrong: a start after the end, a month
// without a table and an empty partner each have an expected file of their own. A case that needs
// other data than the shop holds means extending the shop, which can change the expected files of
// many others.
const GoldenCase kCases[] = {
    {"supplier-supply-summary", 1244},
    {"supplier-supply-detail", 1245, "甲公司"},
    {"supplier-supply-detail-empty-partner", 1245, ""},
    {"goods-purchase-summary", 1246},
    {"goods-purchase-detail", 1247, "", "饮料", "可乐"},
    {"customer-sales-summary", 1248},
    {"customer-sales-detail", 1249, "丙商店"},
    {"goods-sales-summary", 1250},
    {"goods-sales-detail", 1251, "", "饮料", "可乐"},
    {"customer-profit-summary", 1252},
    {"customer-profit-detail", 1253, "丙商店"},
    {"goods-profit-summary", 1254},
    {"goods-profit-detail", 1255, "", "文具", "铅笔"},
    {"stock-out-journal", 1256},
    {"stock-in-journal", 1257},
    {"stock-in-journal-decimals-0", 1257, "", "", "", "2024-01-01", "2024-04-30", 0, 0},
    {"stock-in-journal-decimals-3", 1257, "", "", "", "2024-01-01", "2024-04-30", 3, 3},
    {"goods-purchase-summary-decimals-3", 1246, "", "", "", "2024-01-01", "2024-04-30", 3, 3},
    {"customer-goods-summary", 1274},
    {"supplier-goods-summary", 1275},
    {"customer-goods-detail", 1276, "丙商店", "饮料", "可乐"},
    {"supplier-goods-detail", 1277, "甲公司", "饮料", "可乐"},
    {"supplier-goods-detail-empty-partner", 1277, "", "电器", "台灯"},
    {"customer-goods-profit-summary", 1278},
    {"customer-goods-profit-detail", 1279, "丙商店", "饮料", "可乐"},
    {"start-after-end", 1248, "", "", "", "2024-03-15", "2024-01-10"},
    {.file = "daily-sales",
     .request = 1258,
     .year = 2024,
     .firstMonth = 1,
     .firstDay = 1,
     .lastDay = 31},
    {.file = "daily-sales-some-days",
     .request = 1258,
     .year = 2024,
     .firstMonth = 2,
     .firstDay = 14,
     .lastDay = 15},
    {.file = "daily-sales-no-table",
     .request = 1258,
     .year = 2024,
     .firstMonth = 3,
     .firstDay = 1,
     .lastDay = 31},
    {.file = "monthly-sales", .request = 1259, .year = 2024, .firstMonth = 1, .lastMonth = 5},
    {.file = "yearly-sales", .request = 1260, .firstYear = 2023, .lastYear = 2024},
    {.file = "customer-list", .request = 1234, .customers = true},
    {.file = "supplier-list", .request = 1234, .customers = false},
    {.file = "over-limit", .request = 1227},
    {.file = "stock-all", .request = 1228},
    {.file = "stock-all-ignore-zero-location",
     .request = 1228,
     .ignoreZero = true,
     .location = true},
    {.file = "stock-category",
     .request = 1228,
     .category = "饮料",
     .scope = ReportRequest::StockScope::Category},
    {.file = "stock-goods",
     .request = 1228,
     .category = "饮料",
     .goods = "可乐",
     .scope = ReportRequest::StockScope::Goods},
    {.file = "stocktaking", .request = 1229},
    // The stock of a day: May and June bring stock-ins, July only a stock-out, all later.
    {.file = "stock-at-2024-04-30", .request = 1228, .location = true, .at = "2024-04-30"},
    {.file = "stocktaking-stock-at-end", .request = 1229, .at = "2024-04-30"},
    {.file = "in-out-detail",
     .request = 1230,
     .category = "饮料",
     .goods = "可乐",
     .to = "2024-07-31"},
    {.file = "flow-category-day", .request = 1315, .category = "饮料", .to = "2024-07-31"},
    {.file = "flow-category-month", .request = 1316, .category = "饮料", .to = "2024-07-31"},
    {.file = "flow-goods-day",
     .request = 1317,
     .category = "饮料",
     .goods = "可乐",
     .to = "2024-07-31"},
    {.file = "flow-goods-month",
     .request = 1318,
     .category = "饮料",
     .goods = "可乐",
     .to = "2024-07-31"},
    {.file = "flow-all-day", .request = 1319},
    {.file = "flow-all-month", .request = 1320, .to = "2024-07-31"},
};

// The shop is built once and shared by every case, so a test body may only read from it; a write
// would show up in the reports of the cases that run after it.
class Golden : public ::testing::TestWithParam<GoldenCase> {
protected:
    // Runs before the first case. The shop has to exist before the partners are added, because the
    // helper writes to its database.
    static void SetUpTestSuite() {
        shop_ = new test::ReportShop();
        AddPartner("甲公司", "王经理", PartnerType::Supplier);
        AddPartner("乙公司", "", PartnerType::Supplier);
        // The comma in the contact makes the CSV quote it wherever a report shows this field.
        AddPartner("丙商店", "陈,老板", PartnerType::Customer);
        AddPartner("Alpha", "Ann", PartnerType::Customer);
    }
    static void TearDownTestSuite() {
        delete shop_;
        // Leaves no dangling pointer if the suite is set up again, for example when the tests are
        // repeated.
        shop_ = nullptr;
    }
    // Static because the suite's setup is, and void because ASSERT_TRUE returns from the function
    // it stands in. It hides the function of the same name in the namespace, hence the kestrel::
    // in the call.
    static void AddPartner(const char* name, const char* contact, PartnerType type) {
        Partner p;
        p.fields[0] = name;
        p.fields[1] = contact;
        p.fields[10] = "中山路1号";
        ASSERT_TRUE(kestrel::AddPartner(shop_->Db(), true, type, p, {}).ok);
    }
    static test::ReportShop* shop_;
};

test::ReportShop* Golden::shop_ = nullptr;

TEST_P(Golden, ReportMatchesItsExpectedCsv) {
    const GoldenCase& c = GetParam();
    ReportRequest r;
    r.request = c.request;
    r.partner = c.partner;
    r.category = c.category;
    r.goods = c.goods;
    // The dates in the table must be valid YYYY-MM-DD texts, since the parsed value is
    // dereferenced directly.
    r.from = *DateTime::FromIso(c.from);
    r.to = *DateTime::FromIso(c.to);
    r.quantityDecimals = c.quantityDecimals;
    r.priceDecimals = c.priceDecimals;
    r.year = c.year;
    r.firstMonth = c.firstMonth;
    r.lastMonth = c.lastMonth;
    r.firstDay = c.firstDay;
    r.lastDay = c.lastDay;
    r.firstYear = c.firstYear;
    r.lastYear = c.lastYear;
    r.customers = c.customers;
    r.stockScope = c.scope;
    r.ignoreZeroStock = c.ignoreZero;
    r.showLocation = c.location;
    if (c.at)
        r.stockAt = *DateTime::FromIso(c.at);
    const ReportResult result = RunReport(shop_->Db(), r);
    ASSERT_TRUE(result.ok) << result.error;
    std::ostringstream csv;
    // Without the byte order mark, so an expected file begins with the title itself.
    WriteReportCsv(csv, result.table, false);

    test::ExpectGolden(csv.str(), c.file);

    // Written row by row as the report is made (as kestrel-admin report writes it), the same
    // bytes, the same conditions.
    std::ostringstream streamed;
    // Takes the same false for the mark as the call above; with true the two outputs would differ
    // in their first three bytes.
    CsvReportWriter writer(streamed, false);
    // Same request, but the rows go to the writer while the report runs and are not collected.
    const ReportResult direct = RunReport(shop_->Db(), shop_->Catalog(), r, writer);
    ASSERT_TRUE(direct.ok) << direct.error;
    EXPECT_EQ(streamed.str(), csv.str());
    // Rows must not be kept a second time in the result, yet the conditions must still be filled
    // in as in the collected report.
    EXPECT_TRUE(direct.table.rows.empty());
    EXPECT_EQ(direct.table.conditions, result.table.conditions);
}

// GoogleTest allows only letters, digits and underscores in these names, so "stock-at-2024-04-30"
// becomes "stock_at_2024_04_30". Two file names that differ only in - and _ would clash.
INSTANTIATE_TEST_SUITE_P(Reports, Golden, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.file; *p; ++p) name += *p == '-' ? '_' : *p;
    return name;
});

}  // namespace
}  // namespace kestrel
