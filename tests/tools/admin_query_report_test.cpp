// kestrel-admin report for the comprehensive query, the purchaser and seller reports and the
// voucher and batch lookups: each option reaches its report (the CSV is the golden file of the
// report tests), and a missing or bad option is refused with one line that says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/reports/ReportFixture.h"
#include "tools/AdminReportRun.h"

namespace kestrel {
namespace {

using test::AdminOutcome;
using test::GoldenReport;
using test::RunAdminReport;

// Runs the report command in-process style through RunAdminReport and judges it by exit status,
// standard output and standard error. Each test gets its own shop database and temporary
// directory, because the framework builds a new fixture object per test. One test feeds accepted
// command lines and compares the output with stored tables; the other feeds faulty ones and
// expects status 2, no output and a single line of error text.
class AdminQueryReport : public ::testing::Test {
protected:
    test::ReportShop shop;
    test::TempDir dir;
};

TEST_F(AdminQueryReport, EachOptionReachesItsReport) {
    const std::string db = shop.Path();
    struct Case {
        std::vector<std::string> args;
        const char* golden;
    };
    // Each row gives a full command line and the name of the stored table it must reproduce. The
    // last row selects its report by the number 2006 instead of by a name, so that way of choosing
    // is covered too.
    const Case cases[] = {
        {{"inquire-range", "--db", db, "--direction", "in", "--column", "price", "--low", "2.2",
          "--high", "2.5", "--from", "2024-01-01", "--to", "2024-04-30"},
         "inquire-range-price-in"},
        {{"inquire-text", "--db", db, "--direction", "in", "--column", "goods", "--text", "乐",
          "--from", "2024-01-01", "--to", "2024-04-30"},
         "inquire-text-goods-one-character"},
        {{"seller-summary", "--db", db, "--direction", "in", "--from", "2024-01-01", "--to",
          "2024-04-30"},
         "seller-summary-in"},
        {{"voucher-lookup", "--db", db, "--direction", "in", "--voucher", "R2"},
         "voucher-lookup-in"},
        {{"2006", "--db", db, "--direction", "in", "--batch", "A1"}, "batch-lookup-in"},
    };
    for (const auto& c : cases) {
        const AdminOutcome o = RunAdminReport(c.args, dir);
        EXPECT_EQ(o.status, 0) << c.golden << ": " << o.err;
        // The whole text is compared, so a value that went to the wrong option shows up as
        // different rows even though the status is 0.
        EXPECT_EQ(o.out, GoldenReport(c.golden)) << c.golden;
    }
    // An empty voucher number is a lookup of the lines without one, not a missing option.
    const AdminOutcome empty =
        RunAdminReport({"voucher-lookup", "--db", db, "--direction", "out", "--voucher", ""}, dir);
    EXPECT_EQ(empty.status, 0) << empty.err;
    // Only the title, up to the first CRLF, is checked. It ends right after the colon because the
    // number asked for is empty.
    EXPECT_EQ(empty.out.substr(0, empty.out.find("\r\n")), "出库单据查询，单据号：");
}

TEST_F(AdminQueryReport, MissingOrBadOptionsAreRefused) {
    const std::string db = shop.Path();
    const std::vector<std::string> period = {"--from", "2024-01-01", "--to", "2024-04-30"};
    // Adds the period to a command line that needs one, so that a row is not refused merely for
    // lacking dates. The head is taken by value, so the caller's list stays as it was.
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), period.begin(), period.end());
        return head;
    };
    // The rows cover options that are absent, malformed or foreign to the report. A range wants
    // numbers, so "nan" and text with a number in front are refused, as is the text column
    // partner; a text search in turn refuses price. Unlike the empty voucher number accepted
    // above, an empty --person is refused.
    const std::vector<std::string> cases[] = {
        {"voucher-lookup", "--db", db, "--voucher", "R2"},
        {"voucher-lookup", "--db", db, "--direction", "in"},
        {"voucher-lookup", "--db", db, "--direction", "up", "--voucher", "R2"},
        {"voucher-lookup", "--db", db, "--direction", "in", "--batch", "A1"},
        {"batch-lookup", "--db", db, "--direction", "in", "--batch", "A1", "--from", "2024-01-01",
         "--to", "2024-01-31"},
        with({"inquire-range", "--db", db, "--direction", "in", "--column", "price", "--low", "1"}),
        with({"inquire-range", "--db", db, "--direction", "in", "--column", "price", "--low",
              "1; DROP TABLE goods", "--high", "2"}),
        with({"inquire-range", "--db", db, "--direction", "in", "--column", "price", "--low", "1",
              "--high", "nan"}),
        with({"inquire-range", "--db", db, "--direction", "in", "--column", "partner", "--low", "1",
              "--high", "2"}),
        with({"inquire-text", "--db", db, "--direction", "in", "--column", "price", "--text", "x"}),
        with({"inquire-text", "--db", db, "--direction", "in", "--column", "remark"}),
        with({"seller-detail", "--db", db, "--direction", "out"}),
        with({"seller-detail", "--db", db, "--direction", "out", "--person", ""}),
        with({"seller-summary", "--db", db, "--direction", "out", "--person", "王五"}),
        {"seller-summary", "--db", db, "--direction", "out"},
        with({"1248", "--db", db, "--direction", "out"}),
    };
    for (const auto& args : cases) {
        // Serves only the failure messages, where it shows which command line went wrong.
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        const AdminOutcome o = RunAdminReport(args, dir);
        EXPECT_EQ(o.status, 2) << joined << "\n" << o.err;
        EXPECT_TRUE(o.out.empty()) << joined;
        // Counting line ends pins the message to exactly one terminated line: a silent refusal
        // gives 0, and a longer usage text gives more than 1.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << joined << "\n" << o.err;
    }
}

}  // namespace
}  // namespace kestrel
