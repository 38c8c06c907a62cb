// kestrel-admin report as a script runs it: the CSV on standard output is the report's table
// (the same as the golden files of the report tests), the decimal places come from the
// database, files are written as asked, and bad options and unreadable data give their exit
// statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/data/CADOXCatalog.h"
#include "core/reports/ReportFixture.h"
#include "fixtures/XlsxReader.h"
#include "tools/AdminReportRun.h"

namespace kestrel {
namespace {

using test::AdminOutcome;
using test::GoldenReport;
using test::ReadWholeFile;
using test::RunAdminReport;

// Drives the report command with complete command lines and checks what a calling script would
// see: exit status, standard output, standard error and written files. Each test works on its own
// shop database and temporary directory, so a test may change the decimals or add a damaged table
// without touching the others. Status 0 comes with a table that matches its stored copy, 2 with a
// refused command line and 1 with data that could not be read. In both failing cases standard
// output must stay empty, so a script never takes half a table for a result.
class AdminReport : public ::testing::Test {
protected:
    test::ReportShop shop;
    test::TempDir dir;
    const std::vector<std::string> period = {"--from", "2024-01-01", "--to", "2024-04-30"};

    // Puts the tail after the head and returns the joined copy; neither argument of the caller
    // changes. For example, a head of 1248, --db and a path, joined with period, ends in --from
    // 2024-01-01 --to 2024-04-30.
    std::vector<std::string> With(std::vector<std::string> head,
                                  const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    }
};

TEST_F(AdminReport, PrintsTheReportsTablesAsCsv) {
    struct Case {
        std::vector<std::string> args;
        const char* golden;
    };
    // A report can be chosen by name or by number: supplier-supply-detail and 1245 must give the
    // same stored table. The 1279 row puts --db after the report's own options, so their order
    // must not matter. The stock rows show that --all, --ignore-zero, --location and --at can be
    // combined, each combination having a stored table of its own.
    const Case cases[] = {
        {With({"supplier-supply-detail", "--db", shop.Path(), "--partner", "甲公司"}, period),
         "supplier-supply-detail"},
        {With({"1245", "--db", shop.Path(), "--partner", "甲公司"}, period),
         "supplier-supply-detail"},
        {With({"1279", "--partner", "丙商店", "--category", "饮料", "--goods", "可乐", "--db",
               shop.Path()},
              period),
         "customer-goods-profit-detail"},
        {{"daily-sales", "--db", shop.Path(), "--year", "2024", "--first-month", "2", "--first-day",
          "14", "--last-day", "15"},
         "daily-sales-some-days"},
        {{"1259", "--db", shop.Path(), "--year", "2024", "--first-month", "1", "--last-month", "5"},
         "monthly-sales"},
        {{"yearly-sales", "--db", shop.Path(), "--first-year", "2023", "--last-year", "2024"},
         "yearly-sales"},
        {{"over-limit", "--db", shop.Path()}, "over-limit"},
        {{"stock", "--db", shop.Path(), "--all", "--ignore-zero", "--location"},
         "stock-all-ignore-zero-location"},
        {{"1228", "--db", shop.Path(), "--category", "饮料", "--goods", "可乐"}, "stock-goods"},
        {{"stock", "--db", shop.Path(), "--all", "--location", "--at", "2024-04-30"},
         "stock-at-2024-04-30"},
        {With({"stocktaking", "--db", shop.Path(), "--at", "2024-04-30"}, period),
         "stocktaking-stock-at-end"},
        {{"flow-goods-month", "--db", shop.Path(), "--category", "饮料", "--goods", "可乐",
          "--from", "2024-01-01", "--to", "2024-07-31"},
         "flow-goods-month"},
    };
    // The checks inside do not stop the test on failure, so the remaining rows still run, and the
    // stored table's name in the message tells them apart.
    for (const auto& c : cases) {
        const AdminOutcome o = RunAdminReport(c.args, dir);
        EXPECT_EQ(o.status, 0) << c.golden << ": " << o.err;
        EXPECT_EQ(o.out, GoldenReport(c.golden)) << c.golden;
        // With a start position of 0, rfind can match only at the very beginning, so npos means
        // that the output does not start with these three bytes.
        EXPECT_EQ(o.out.rfind("\xEF\xBB\xBF", 0), std::string::npos);  // no byte-order mark
    }
}

TEST_F(AdminReport, DecimalPlacesComeFromTheDatabase) {
    // Must come before the run, since the command line carries no option for decimals and the
    // setting can reach the report only through the database.
    shop.SetDecimals(3, 3);
    const AdminOutcome o =
        RunAdminReport(With({"stock-in-journal", "--db", shop.Path()}, period), dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, GoldenReport("stock-in-journal-decimals-3"));
}

TEST_F(AdminReport, WritesFilesAsAsked) {
    // Neither of the two runs that use these paths passes --format, so the file name's extension
    // has to decide what is written.
    const std::string csv = dir.File("r.csv"), xlsx = dir.File("r.xlsx");
    AdminOutcome o = RunAdminReport(
        With({"goods-profit-summary", "--db", shop.Path(), "--output", csv}, period), dir);
    EXPECT_EQ(o.status, 0) << o.err;
    // With --output the table goes to the file alone; nothing of it may be repeated on standard
    // output.
    EXPECT_TRUE(o.out.empty());
    // A file is for a spreadsheet: it starts with the byte-order mark; standard output does not.
    EXPECT_EQ(ReadWholeFile(csv), "\xEF\xBB\xBF" + GoldenReport("goods-profit-summary"));

    o = RunAdminReport(
        With({"goods-profit-summary", "--db", shop.Path(), "--output", xlsx}, period), dir);
    EXPECT_EQ(o.status, 0) << o.err;
    auto sheet = test::ReadXlsx(xlsx);
    // The ASSERT forms end the test here if the workbook or a cell is missing, which keeps the
    // dereferences below from being reached with nothing behind them.
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->At(2, 0));
    EXPECT_EQ(sheet->At(2, 0)->text, "Books");
    ASSERT_TRUE(sheet->At(7, 7));
    // The total must be stored as a number and not as text that looks like one, so that a
    // spreadsheet can calculate with it.
    EXPECT_TRUE(sheet->At(7, 7)->number);  // totals row, 销售毛利
    EXPECT_TRUE(sheet->At(7, 7)->bold);

    // The path has no extension here, so --format is what makes the file a workbook; being
    // readable as one is all that is checked.
    o = RunAdminReport({"partner-list", "--db", shop.Path(), "--suppliers", "--format", "xlsx",
                        "--output", dir.File("list")},
                       dir);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(test::ReadXlsx(dir.File("list")));
}

TEST_F(AdminReport, BadOptionsAndUnreadableDataHaveTheirExitStatus) {
    const std::string db = shop.Path();
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // Some rows differ from an accepted command line in one point. 2024-02-30 has the right form
    // but is no real day; --at is tried with an empty value and with none at all. The report 1234
    // refuses both neither and both of --customers and --suppliers, and stock likewise wants
    // either --all or a category with goods, not a mix. Format xlsx without --output is refused,
    // as is a second --db even with the same path. Every row expects 2; status 1 is covered by the
    // next test.
    const Case cases[] = {
        {{}, 2},
        {With({"1299", "--db", db}, period), 2},
        {With({"no-such-report", "--db", db}, period), 2},
        {{"1248", "--db", db, "--from", "2024-01-01"}, 2},
        {{"1248", "--db", db, "--to", "2024-01-01"}, 2},
        {{"1248", "--db", db}, 2},
        {{"1248", "--db", db, "--from", "2024-02-30", "--to", "2024-03-01"}, 2},
        {{"1248", "--db", db, "--from", "1.1.2024", "--to", "2024-03-01"}, 2},
        {With({"1248", "--db", db, "--partner", "甲公司"}, period), 2},
        {With({"1248", "--db", db, "--colour", "red"}, period), 2},
        {With({"1248", "--db", db, "--format", "pdf"}, period), 2},
        {With({"1248", "--db", db, "--format", "xlsx"}, period), 2},
        {With({"1248", "--db", db, "--db", db}, period), 2},
        {With({"1248"}, period), 2},
        {{"1259", "--db", db, "--year", "2024", "--first-month", "13", "--last-month", "1"}, 2},
        {{"1258", "--db", db, "--year", "2024", "--first-month", "2"}, 2},
        {{"1234", "--db", db}, 2},
        {{"1234", "--db", db, "--customers", "--suppliers"}, 2},
        {{"stock", "--db", db}, 2},
        {{"stock", "--db", db, "--all", "--category", "饮料"}, 2},
        {{"stock", "--db", db, "--goods", "可乐"}, 2},
        {{"over-limit", "--db", db, "--all"}, 2},
        {{"stock", "--db", db, "--all", "--at", "2024-02-30"}, 2},
        {{"stock", "--db", db, "--all", "--at", "30.04.2024"}, 2},
        {{"stock", "--db", db, "--all", "--at", ""}, 2},
        {{"stock", "--db", db, "--all", "--at"}, 2},
        {{"over-limit", "--db", db, "--at", "2024-04-30"}, 2},
        {With({"1248", "--db", db, "--at", "2024-04-30"}, period), 2},
        {With({"1248", "--db", db, "--location"}, period), 2},
        {With({"flow-category-day", "--db", db}, period), 2},
        {With({"flow-goods-day", "--db", db, "--category", "饮料"}, period), 2},
        // A partner's or a goods's report names it.
        {With({"supplier-supply-detail", "--db", db}, period), 2},
        {With({"customer-goods-detail", "--db", db, "--partner", "", "--category", "饮料",
               "--goods", "可乐"},
              period),
         2},
        {With({"goods-sales-detail", "--db", db, "--category", "饮料"}, period), 2},
        // A database that cannot be opened is a usage error, as for every command.
        {With({"1248", "--db", dir.File("missing.mdb")}, period), 2},
        // What the query dialogs refuse: an end before the start, a low bound above the high.
        {{"1248", "--db", db, "--from", "2024-03-15", "--to", "2024-01-10"}, 2},
        {{"1259", "--db", db, "--year", "2024", "--first-month", "5", "--last-month", "2"}, 2},
        {{"1258", "--db", db, "--year", "2024", "--first-month", "2", "--first-day", "9",
          "--last-day", "3"},
         2},
        {{"1260", "--db", db, "--first-year", "2025", "--last-year", "2024"}, 2},
        {With({"inquire-range", "--db", db, "--direction", "in", "--column", "price", "--low", "5",
               "--high", "1"},
              period),
         2},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        const AdminOutcome o = RunAdminReport(c.args, dir);
        EXPECT_EQ(o.status, c.status) << joined << "\n" << o.err;
        // A refused command must not have begun its table, not even the title line.
        EXPECT_TRUE(o.out.empty()) << joined;
        // One line that says what is wrong.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << joined << "\n" << o.err;
    }
}

// Plants a table under a March 2024 journal's name that lacks the journal's columns, then asks for
// January to May so that the report has to read it. Skipping the month would give totals that look
// complete but are not, so the whole report has to fail.
TEST_F(AdminReport, AMonthThatCannotBeReadIsAnErrorNotAnEmptyReport) {
    CADOXTable broken(shop.Catalog());
    ASSERT_TRUE(broken.DefineTable("output202403"));
    CADOXField f(broken);
    // This is the table's single column. It is added to the definition before AppendTable puts the
    // table into the shop's database, so the table exists but cannot answer a query for journal
    // columns.
    f.SetFieldName("x");
    ASSERT_TRUE(broken.AppendField(f));
    ASSERT_TRUE(shop.Catalog().AppendTable(broken));
    const AdminOutcome o = RunAdminReport({"monthly-sales", "--db", shop.Path(), "--year", "2024",
                                           "--first-month", "1", "--last-month", "5"},
                                          dir);
    // Status 1 and not 2: the command line itself is valid, and the fault lies in the data.
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.empty());
    // The message has to name the table, so that the user knows which month to look at.
    EXPECT_NE(o.err.find("output202403"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace kestrel
