// The comprehensive query, the purchaser and seller reports and the voucher and batch lookups
// on the small shop of the report tests, with a few lines added straight into the journals: a
// second seller, lines stored without a voucher or batch number (no value, and an empty text),
// remarks holding pattern characters and other letter cases, and copies of a month under
// names that are not journal names. Compared with golden/<name>.csv
// (KESTREL_UPDATE_GOLDEN=1 rewrites them; then read them).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/reports/ReportExport.h"
#include "core/reports/ReportFixture.h"
#include "fixtures/Golden.h"

namespace kestrel {
namespace {

struct QueryCase {
    const char* file;
    int request;
    bool stockOut = false;
    int rangeColumn = 0;
    double low = 0, high = 0;
    int textColumn = 0;
    const char* text = "";
    const char* person = "";
    const char* voucher = "";
    const char* batch = "";
    const char* from = "2024-01-01";
    const char* to = "2024-04-30";
};

std::ostream& operator<<(std::ostream& out, const QueryCase& c) {
    return out << c.file;
}

const QueryCase kCases[] = {
    // Quantity 5 exactly; bounds both included.
    {.file = "inquire-range-quantity",
     .request = kInquireRange,
     .stockOut = true,
     .rangeColumn = 1,
     .low = 5,
     .high = 5},
    {.file = "inquire-range-price-in",
     .request = kInquireRange,
     .rangeColumn = 0,
     .low = 2.2,
     .high = 2.5},
    {.file = "inquire-range-amount-upside-down",
     .request = kInquireRange,
     .rangeColumn = 2,
     .low = 100,
     .high = 1},
    // "%" and "_" are plain characters, letters keep their case.
    {.file = "inquire-text-remark-percent",
     .request = kInquireText,
     .stockOut = true,
     .textColumn = 7,
     .text = "%_"},
    {.file = "inquire-text-remark-case",
     .request = kInquireText,
     .stockOut = true,
     .textColumn = 7,
     .text = "Red"},
    {.file = "inquire-text-goods-one-character",
     .request = kInquireText,
     .textColumn = 3,
     .text = "乐"},
    {.file = "inquire-text-empty-person1",
     .request = kInquireText,
     .stockOut = true,
     .textColumn = 5,
     .text = ""},
    {.file = "seller-summary-out", .request = kSellerSummary, .stockOut = true},
    {.file = "seller-summary-in", .request = kSellerSummary},
    {.file = "seller-detail-out", .request = kSellerDetail, .stockOut = true, .person = "孙七"},
    {.file = "voucher-lookup-in", .request = kVoucherLookup, .voucher = "R2"},
    {.file = "voucher-lookup-out-two-months",
     .request = kVoucherLookup,
     .stockOut = true,
     .voucher = "S4"},
    {.file = "voucher-lookup-unknown", .request = kVoucherLookup, .voucher = "R99"},
    {.file = "voucher-lookup-case", .request = kVoucherLookup, .voucher = "r2"},
    {.file = "voucher-lookup-empty", .request = kVoucherLookup, .stockOut = true, .voucher = ""},
    {.file = "batch-lookup-in", .request = kBatchLookup, .batch = "A1"},
    {.file = "batch-lookup-out", .request = kBatchLookup, .stockOut = true, .batch = "A1"},
    {.file = "batch-lookup-empty", .request = kBatchLookup, .stockOut = true, .batch = ""},
};

void Exec(sqlite3* h, const char* sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
}

class QueryReports : public ::testing::TestWithParam<QueryCase> {
protected:
    static void SetUpTestSuite() {
        shop_ = new test::ReportShop();
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(shop_->Path().c_str(), &h), SQLITE_OK);
        const char* columns =
            "[date], [group], [goods], [number], [spec], [mode], [unit], [inprice], [intotal], "
            "[price], [amount], [total], [client], [person], [person1], [taster], [remark], "
            "[paper]";
        auto copy = [&](const std::string& values) {
            Exec(h, ("INSERT INTO output202402 (" + std::string(columns) + ") SELECT " + values +
                     " FROM output202402 WHERE [paper] = 'S5'")
                        .c_str());
        };
        // A second seller between the first one's lines; no voucher and no batch (no value).
        copy(
            "[date], '文具', '铅笔', 'G-铅笔', NULL, '销售出库', '支', 0.1, 0.5, 0.5, 5, 2.5, "
            "'己店', '张三', '孙七', '赵六', '50%_off Red', NULL");
        // Voucher and batch stored as empty texts, no seller, a remark in lower case.
        copy(
            "[date], '文具', '铅笔', 'G-铅笔', '', '销售出库', '支', 0.1, 0.1, 0.5, 1, 0.5, "
            "'己店', '张三', NULL, '赵六', 'red 50x off', ''");
        copy(
            "[date], '饮料', '可乐', 'G-可乐', 'A1', '销售出库', '瓶', 1.5, 3, 3, 1, 3, "
            "'庚店', '张三', '孙七', '赵六', '', 'S9'");
        // Tables whose names are not journal names are never read.
        Exec(h, "CREATE TABLE output202402_old AS SELECT * FROM output202402");
        Exec(h, "CREATE TABLE outputs AS SELECT * FROM output202402");
        Exec(h, "CREATE TABLE input20240 AS SELECT * FROM input202401");
        sqlite3_close(h);
    }
    static void TearDownTestSuite() {
        delete shop_;
        shop_ = nullptr;
    }
    static test::ReportShop* shop_;
};

test::ReportShop* QueryReports::shop_ = nullptr;

ReportRequest RequestOf(const QueryCase& c) {
    ReportRequest r;
    r.request = c.request;
    r.stockOut = c.stockOut;
    r.rangeColumn = c.rangeColumn;
    r.low = c.low;
    r.high = c.high;
    r.textColumn = c.textColumn;
    r.text = c.text;
    r.person = c.person;
    r.voucher = c.voucher;
    r.batch = c.batch;
    r.from = *DateTime::FromIso(c.from);
    r.to = *DateTime::FromIso(c.to);
    return r;
}

TEST_P(QueryReports, ReportMatchesItsExpectedCsv) {
    const QueryCase& c = GetParam();
    const ReportResult result = RunReport(shop_->Db(), RequestOf(c));
    ASSERT_TRUE(result.ok) << result.error;
    std::ostringstream csv;
    WriteReportCsv(csv, result.table, false);

    test::ExpectGolden(csv.str(), c.file);
}

INSTANTIATE_TEST_SUITE_P(Reports, QueryReports, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.file; *p; ++p) name += *p == '-' ? '_' : *p;
    return name;
});

TEST_F(QueryReports, RefusesWhatCannotBeAnswered) {
    QueryCase noPerson{.file = "", .request = kSellerDetail, .stockOut = true};
    ReportResult r = RunReport(shop_->Db(), RequestOf(noPerson));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "采购员/销售员名称不能为空！");
    QueryCase badColumn{.file = "", .request = kInquireText, .textColumn = 8};
    EXPECT_FALSE(RunReport(shop_->Db(), RequestOf(badColumn)).ok);
    QueryCase badRange{.file = "", .request = kInquireRange, .rangeColumn = -1};
    EXPECT_FALSE(RunReport(shop_->Db(), RequestOf(badRange)).ok);
}

}  // namespace
}  // namespace kestrel
