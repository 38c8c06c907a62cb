// PDF files of printed reports: page count, paper and the texts (title, headings, totals) as
// poppler reads them back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/print/PdfText.h"
#include "fixtures/TempDir.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/print/PrintJob.h"

namespace kestrel {
namespace {

// Writes print jobs to PDF files in a temporary folder and reads them back with poppler, so the
// checks look at the finished file as well as at what WritePdf reports. The stock-out listing
// built here, with a chosen number of lines, feeds the paging, paper and failure tests, while the
// partner card test fills its own job. Each test skips itself when the poppler tools are not
// installed. The expected page counts follow from the line count plus one total row, so a change
// to the job or the layout moves them.
PrintJob StockOutListing(int lines) {
    PrintJob job;
    job.mode = 15;
    job.heading.company = {"鹭岛商行", "厦门市湖滨南路 1 号", "361004", "0592-1234567"};
    job.heading.today = {2026, 3, 9};
    job.table.title = "出库流水帐";
    job.table.columns = {{"出库时间", Align::Left, 100},
                         {"货品名称", Align::Left, 200},
                         {"数量", Align::Right, 80},
                         {"合计", Align::Right, 80}};
    for (int i = 1; i <= lines; ++i)
        job.table.rows.push_back({"2025年01月02日", "货品" + std::to_string(i), "1.00", "2.50"});
    // Only the quantity total follows `lines`. The amount is fixed text that fits 100 lines at
    // 2.50 each, so a check of the amount needs a listing of 100 lines.
    job.table.AddTotalRow({"合计", "", std::to_string(lines) + ".00", "250.00"});
    return job;
}

TEST(PdfTest, AReportPdfHoldsItsTitleHeadingsAndTotalsOnEveryPage) {
    if (!test::HavePdfTools())
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    test::TempDir dir;
    const std::string path = dir.File("listing.pdf");
    int pages = 0;
    QString error;
    ASSERT_TRUE(WritePdf(StockOutListing(100), QString::fromStdString(path), DefaultPageLayout(),
                         &error, &pages))
        << error.toStdString();
    EXPECT_EQ(pages, 3);  // 101 rows at 36 a page
    EXPECT_EQ(test::PdfPages(path), 3);
    const auto [w, h] = test::PdfPageSize(path);
    // Sizes are in points, 72 to the inch: 210 mm / 25.4 * 72 gives 595.3.
    EXPECT_NEAR(w, 595.3, 1);  // A4 portrait
    EXPECT_NEAR(h, 841.9, 1);
    for (int page = 1; page <= 3; ++page) {
        const std::string text = test::PdfPageText(path, page);
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("鹭岛商行"), std::string::npos);
        EXPECT_NE(text.find("出库流水帐"), std::string::npos);
        EXPECT_NE(text.find("货品名称"), std::string::npos);
        EXPECT_NE(text.find(std::to_string(page) + "/3"), std::string::npos);
    }
    const std::string last = test::PdfPageText(path, 3);
    EXPECT_NE(last.find("货品100"), std::string::npos);
    EXPECT_NE(last.find("100.00"), std::string::npos);
    EXPECT_NE(last.find("250.00"), std::string::npos);
    // The totals belong after the last line only; a total row repeated at the foot of each page
    // would show up here.
    EXPECT_EQ(test::PdfPageText(path, 2).find("250.00"), std::string::npos);
}

TEST(PdfTest, LandscapeLetterAndAFailedWriteLeaveNoHalfFile) {
    if (!test::HavePdfTools())
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    test::TempDir dir;
    const std::string path = dir.File("letter.pdf");
    QPageLayout layout = DefaultPageLayout();
    layout.setPageSize(QPageSize(QPageSize::Letter));
    layout.setOrientation(QPageLayout::Landscape);
    int pages = 0;
    ASSERT_TRUE(
        WritePdf(StockOutListing(40), QString::fromStdString(path), layout, nullptr, &pages));
    // The split is 22 + 19 rows; turning the paper leaves less height, hence fewer rows a page
    // than in portrait.
    EXPECT_EQ(pages, 2);  // 41 rows at 22 a page
    const auto [w, h] = test::PdfPageSize(path);
    EXPECT_NEAR(w, 792, 1);
    EXPECT_NEAR(h, 612, 1);

    QString error;
    // The folders in this path are never created, so the file cannot be opened for writing.
    const QString missing = QString::fromStdString(dir.File("no/such/folder/x.pdf"));
    EXPECT_FALSE(WritePdf(StockOutListing(1), missing, layout, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

// Keeps a copy of a written PDF in the build folder for a person to look at.
void KeepForLooking(const std::string& path, const char* name) {
    const QString target = test::ScreenshotPath(QString::fromUtf8(name));
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(target);
    QFile::copy(QString::fromStdString(path), target);
}

TEST(PdfTest, APartnerCardHoldsEveryFieldOfThePartner) {
    if (!test::HavePdfTools())
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    PrintJob job;
    job.mode = printmode::PartnerCard;
    job.heading.company = {"鹭岛商行", "厦门市湖滨南路 1 号", "361004", "0592-1234567"};
    job.heading.today = {2026, 3, 9};
    // No value is part of another one or of the heading, so finding a value proves that this very
    // field was printed.
    job.partner.fields = {"厦门甲五金有限公司",
                          "张三",
                          "经理",
                          "0592-1111111",
                          "0592-2222222",
                          "13800000001",
                          "13800000002",
                          "6543210",
                          "0592-3333333",
                          "361000",
                          "厦门市湖里区一号",
                          "工商银行湖里支行",
                          "6222000011112222",
                          "91350200XXXX",
                          "www.example.cn",
                          "a@example.cn",
                          "b@example.cn"};
    test::TempDir dir;
    const std::string path = dir.File("card.pdf");
    int pages = 0;
    ASSERT_TRUE(WritePdf(job, QString::fromStdString(path), DefaultPageLayout(), nullptr, &pages));
    EXPECT_EQ(pages, 1);
    const std::string text = test::PdfText(path);
    for (const std::string& f : job.partner.fields) EXPECT_NE(text.find(f), std::string::npos) << f;
    for (const char* label :
         {"往来客户资料", "联系人", "职务", "小灵通", "开户行", "Email2", "1/1"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    KeepForLooking(path, "partner_card.pdf");
}

}  // namespace
}  // namespace kestrel
