// kestrel-admin print as a script runs it: a voucher whose lines span two months, the partner
// list as cards, the paper options, and the refusals, checked in the PDF files it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/data/CADORecordset.h"
#include "core/print/PdfText.h"
#include "fixtures/AdminRun.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

using test::AdminOutcome;
using test::RunAdminJoined;
using test::TempDir;

// One shop for all the cases: made once, only read by the printing.
class AdminPrintTest : public testing::Test {
protected:
    // GoogleTest calls this once, before the first case. A failed ASSERT inside MakeShop only
    // returns from MakeShop, so SetUp has to check again that the shop is complete.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        MakeShop();
    }
    // Deleting the TempDir here ties its end to the suite instead of to the destruction of statics
    // at program exit.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Runs before each case. Both the skip and a failed ASSERT here keep the case body from
    // running. The shop has already been made by then, even when the PDF tools are missing.
    void SetUp() override {
        if (!test::HavePdfTools())
            GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
        // number_ is the last thing MakeShop fills in, so an empty value means that some earlier
        // step failed.
        ASSERT_FALSE(number_.empty()) << "the shop could not be made";
    }
    // The order matters: the database is created first, then goods, partners and the mode are
    // stored, and only then come the vouchers that name them. The function returns void because
    // ASSERT_* needs that.
    static void MakeShop() {
        db_ = dir_->File("shop.mdb");
        ASSERT_EQ(RunAdminJoined({"init", db_}, *dir_).status, 0);
        const std::string goods = dir_->File("goods.csv"), partners = dir_->File("partners.csv"),
                          vouchers = dir_->File("vouchers.csv");
        std::ofstream g(goods);
        g << "category,name,code,unit,inprice,outprice\n";
        for (int i = 1; i <= 40; ++i) g << "五金,螺丝" << i << ",G" << i << ",个,1.5,2\n";
        // Closing flushes the rows to disk before the import reads the file. The partners file
        // needs no close, as its temporary stream is destroyed at the end of its statement.
        g.close();
        std::ofstream(partners) << "type,name,contact,phone1,address\n"
                                   "supplier,甲五金厂,张三,0592-1111111,厦门市湖里区一号\n"
                                   "customer,乙商店,李四,0592-2222222,厦门市思明区二号\n"
                                   "customer,丙超市,王五,0592-3333333,厦门市集美区三号\n";
        // Each line is 2 pieces at 1.5, so 3.00. The 40 lines together give the quantity 80.00 and
        // the amount 120.00 that the cases look for in the totals.
        std::ofstream v(vouchers);
        v << "direction,date,voucher,mode,partner,category,goods,quantity,price,operator\n";
        // One voucher: 20 lines in January, 20 in February.
        for (int i = 1; i <= 40; ++i)
            v << "in," << (i <= 20 ? "2025-01-30" : "2025-02-02")
              << ",A,采购入库,甲五金厂,五金,螺丝" << i << ",2,1.5,小刘\n";
        v.close();
        ASSERT_EQ(RunAdminJoined({"import", "goods", goods, "--db", db_}, *dir_).status, 0);
        ASSERT_EQ(RunAdminJoined({"import", "partners", partners, "--db", db_}, *dir_).status, 0);
        {
            // The block ends the lifetime of the recordset, then of the open database, before the
            // next command works on the same file.
            test::OpenDatabase open(db_);
            CADORecordset modes(open.db);
            // The voucher rows name 采购入库 as their mode, so it is written straight into modein
            // before they are imported.
            ASSERT_TRUE(modes.OpenQuery("SELECT * FROM modein"));
            ASSERT_TRUE(modes.BeginAppend());
            modes.WriteField("name", "采购入库");
            ASSERT_TRUE(modes.SaveRow());
        }
        const AdminOutcome posted =
            RunAdminJoined({"import", "vouchers", vouchers, "--db", db_}, *dir_);
        ASSERT_EQ(posted.status, 0) << posted.output;
        test::OpenDatabase open(db_);
        CADORecordset rs(open.db);
        // The cases ask for the voucher by the paper value stored here, not by the A of the CSV
        // file. The January table is enough, since the one voucher has lines in both months and
        // any of its rows will do.
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM input202501"));
        rs.ToFirst();
        rs.ReadField("paper", number_);
        ASSERT_FALSE(number_.empty());
    }

    // Shared by all the cases. db_ is a path inside dir_, so it is of no use once dir_ is deleted.
    static TempDir* dir_;
    static std::string db_;
    static std::string number_;
};

TempDir* AdminPrintTest::dir_ = nullptr;
std::string AdminPrintTest::db_;
std::string AdminPrintTest::number_;

// The request gives only the direction and the number, no dates, yet lines from both months must
// appear.
TEST_F(AdminPrintTest, AVoucherPrintsAllItsLinesAcrossMonths) {
    const std::string pdf = dir_->File("in.pdf");
    const AdminOutcome o = RunAdminJoined(
        {"print", "voucher", "--direction", "in", "--voucher", number_, "--pdf", pdf, "--db", db_},
        *dir_);
    ASSERT_EQ(o.status, 0) << o.output;
    EXPECT_NE(o.output.find("pages: 2"), std::string::npos) << o.output;
    EXPECT_EQ(test::PdfPages(pdf), 2);
    const std::string first = test::PdfPageText(pdf, 1), second = test::PdfPageText(pdf, 2);
    EXPECT_NE(first.find("公司名称"), std::string::npos) << first;
    EXPECT_NE(first.find("入库单"), std::string::npos);
    EXPECT_NE(first.find("甲五金厂"), std::string::npos);
    EXPECT_NE(first.find("厦门市湖里区一号"), std::string::npos);
    EXPECT_NE(first.find("1/2"), std::string::npos);
    // The space after the 1 keeps 螺丝10 to 螺丝19 from matching, so this finds the very first line.
    EXPECT_NE(first.find("螺丝1 "), std::string::npos);
    EXPECT_NE(second.find("2/2"), std::string::npos);
    // The last line, dated in February, has to reach the second page.
    EXPECT_NE(second.find("螺丝40"), std::string::npos);
    EXPECT_NE(second.find("80.00"), std::string::npos);   // 40 × 2 in the totals row
    EXPECT_NE(second.find("120.00"), std::string::npos);  // 40 × 3.00

    const std::string landscape = dir_->File("in-l.pdf");
    ASSERT_EQ(RunAdminJoined({"print", "voucher", "--direction", "in", "--voucher", number_,
                              "--pdf", landscape, "--db", db_, "--landscape", "--paper", "Letter"},
                             *dir_)
                  .status,
              0);
    EXPECT_EQ(test::PdfPages(landscape), 2);
    // Letter is 612 by 792 points, so a width near 792 shows that both the paper and the landscape
    // option took effect.
    EXPECT_NEAR(test::PdfPageSize(landscape).first, 792, 1);
}

TEST_F(AdminPrintTest, AReportPrintsWithItsTitleHeadingsAndTotals) {
    const std::string pdf = dir_->File("listing.pdf");
    const AdminOutcome o = RunAdminJoined({"print", "1257", "--from", "2025-01-01", "--to",
                                           "2025-12-31", "--db", db_, "--pdf", pdf, "--landscape"},
                                          *dir_);
    ASSERT_EQ(o.status, 0) << o.output;
    // 40 lines and the totals row: two pages in landscape, where the listing prints at its
    // largest size, 22 rows a page, the same as the program prints; the tool says the layout.
    EXPECT_NE(o.output.find("pages: 2"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("layout: 正文 11 磅"), std::string::npos) << o.output;
    EXPECT_NE(o.output.find("横向"), std::string::npos) << o.output;
    // 41 rows at 22 a page fill one page and leave 19 for the second.
    ASSERT_EQ(test::PdfPages(pdf), 2);
    // Title, column headings and page number must be repeated on both pages, not just printed on
    // the first.
    for (int page = 1; page <= 2; ++page) {
        const std::string text = test::PdfPageText(pdf, page);
        // Adds the page's text to any failure below, so the checks need not print it themselves.
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("入库流水帐"), std::string::npos);
        EXPECT_NE(text.find("货品名称"), std::string::npos);
        EXPECT_NE(text.find("数量"), std::string::npos);
        EXPECT_NE(text.find(std::to_string(page) + "/2"), std::string::npos);
    }
    const std::string last = test::PdfPageText(pdf, 2);
    EXPECT_NE(last.find("合计"), std::string::npos);
    EXPECT_NE(last.find("80.00"), std::string::npos);
    EXPECT_NE(last.find("120.00"), std::string::npos);
    // The report's own options are checked as kestrel-admin report checks them.
    const AdminOutcome bad =
        RunAdminJoined({"print", "1257", "--from", "2025-01-01", "--db", db_, "--pdf", pdf}, *dir_);
    // A refused option gives status 2, and the message names print, the command that was run, not
    // report.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("kestrel-admin print: --from needs --to"), std::string::npos)
        << bad.output;
    // The date range is complete this time, which leaves --output as the option to refuse.
    const AdminOutcome output =
        RunAdminJoined({"print", "1257", "--from", "2025-01-01", "--to", "2025-12-31", "--db", db_,
                        "--pdf", pdf, "--output", "x.csv"},
                       *dir_);
    EXPECT_EQ(output.status, 2);
}

TEST_F(AdminPrintTest, ThePartnerListPrintsAsCards) {
    const std::string pdf = dir_->File("customers.pdf");
    const AdminOutcome o =
        RunAdminJoined({"print", "partners", "--customers", "--pdf", pdf, "--db", db_}, *dir_);
    ASSERT_EQ(o.status, 0) << o.output;
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("客户清单"), std::string::npos) << text;
    EXPECT_NE(text.find("乙商店"), std::string::npos);
    EXPECT_NE(text.find("丙超市"), std::string::npos);
    // The shop's only supplier must be absent, which proves that --customers filters the list.
    EXPECT_EQ(text.find("甲五金厂"), std::string::npos);
    EXPECT_NE(text.find("联系人"), std::string::npos);
}

TEST_F(AdminPrintTest, BadRequestsSayWhyAndWriteNothing) {
    // No other case writes x.pdf, so finding it would mean that one of these requests had created
    // it.
    const std::string pdf = dir_->File("x.pdf");
    // says is a piece of text expected somewhere in the output; an empty one matches any output.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Status 1 is for a well-formed request whose voucher does not exist; bad options and a
    // missing database file give 2.
    const Case cases[] = {
        {{"print", "voucher", "--direction", "in", "--voucher", "nope", "--pdf", pdf, "--db", db_},
         1,
         "no stock-in voucher"},
        {{"print", "voucher", "--direction", "sideways", "--voucher", "1", "--pdf", pdf, "--db",
          db_},
         2,
         "usage"},
        {{"print", "partners", "--customers", "--db", db_}, 2, "--pdf FILE is required"},
        {{"print", "partners", "--customers", "--pdf", pdf, "--db", db_, "--paper", "A3"},
         2,
         "unknown paper"},
        {{"print", "partners", "--customers", "--pdf", pdf, "--db", dir_->File("none.mdb")}, 2, ""},
    };
    for (const Case& c : cases) {
        const AdminOutcome o = RunAdminJoined(c.args, *dir_);
        EXPECT_EQ(o.status, c.status) << o.output;
        // Searching for an empty string succeeds at position 0, so the missing database case is
        // judged by its status and the absent PDF alone.
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
        // Checked after every request, so the trace of a stray file points to the first one that
        // left it. The stream is good only if the file could be opened.
        EXPECT_FALSE(std::ifstream(pdf).good());
    }
}

}  // namespace
}  // namespace kestrel
