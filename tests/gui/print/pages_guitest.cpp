// The page routines through a whole job on a recording device: vouchers split into pages with
// their headers repeated, the company-name texts, and every mode staying inside the paper.
#include <gtest/gtest.h>

#include <QPainter>

#include "gui/print/PrintJob.h"
#include "gui/print/RecordingDevice.h"

namespace kestrel {
namespace {

using test::RecordingDevice;
using test::RecordingEngine;

// Sizes are in inches, as RecordingDevice takes them. The landscape entries already have width and
// height exchanged; `orientation` (1 upright, 2 landscape) is only handed on to RenderPages and
// turns nothing here, so the two must be kept in agreement.
struct Paper {
    const char* name;
    double width, height;
    int orientation;
};
constexpr Paper kA4{"A4", 8.27, 11.69, 1};
constexpr Paper kA4Landscape{"A4 landscape", 11.69, 8.27, 2};
constexpr Paper kLetter{"Letter", 8.5, 11, 1};
constexpr Paper kLetterLandscape{"Letter landscape", 11, 8.5, 2};

// Move-only, since it owns its device. The recorded texts stay readable after the painter is gone,
// because the device's engine clears nothing in `begin` or `end`.
struct Printed {
    std::unique_ptr<RecordingDevice> device;
    RenderResult result;

    // The texts of a page joined in drawing order.
    QString PageText(int page) const {
        // Items are joined with no separator, so a search also finds a phrase that was drawn in
        // several pieces; it says nothing about position. For whole items use CountText or HasText
        // instead.
        QString all;
        for (const auto& t : device->Texts(page)) all += t.text;
        return all;
    }
};

// Runs a job through RenderPages at 100 dots per inch, so Letter becomes 850 by 1100. The device
// lives on the heap so that the painter's pointer and the engine reference stay valid whatever
// happens to `p`; the painter, declared later, is destroyed first and so ends on a living device.
Printed Print(const PrintJob& job, const Paper& paper) {
    Printed p;
    p.device = std::make_unique<RecordingDevice>(paper.width, paper.height, 100);
    QPainter painter(p.device.get());
    RecordingEngine& engine = p.device->Engine();
    // The callback stands for the printer's page feed. The engine starts on page 1 and stamps its
    // current number on each item, so raising the number here is what assigns later drawing to the
    // next page.
    p.result = RenderPages(job, painter, paper.orientation, [&engine] {
        ++engine.page;
        return true;
    });
    return p;
}

PageHeading Heading(const std::string& company = "鹭岛商行") {
    PageHeading h;
    h.company = {company, "厦门市湖滨南路 1 号", "361004", "0592-1234567"};
    // A fixed date, so the printed date line can be compared literally with 打印日期：2026年03月09日.
    h.today = {2026, 3, 9};
    return h;
}

// A voucher of `lines` lines and its totals row; goods names 货品1, 货品2, ...
PrintJob VoucherJob(StockDirection d, int lines, const std::string& company = "鹭岛商行") {
    PrintJob job;
    job.mode = d == StockDirection::In ? printmode::StockIn : printmode::StockOut;
    job.heading = Heading(company);
    job.voucher.direction = d;
    job.voucher.columnWidths = VoucherListWidths(d);
    for (int i = 1; i <= lines; ++i) {
        // Sized for the direction's own column count; cells not set below stay empty.
        VoucherRow row(size_t(VoucherColumnCount(d)));
        row[voucher_col::Date] = "2026年03月09日";
        row[voucher_col::Category] = "五金";
        row[voucher_col::Goods] = "货品" + std::to_string(i);
        row[voucher_col::Price] = "1.50";
        row[voucher_col::Quantity] = "2.00";
        row[voucher_col::Amount] = "3.00";
        row[voucher_col::Partner] = "甲公司";
        row[voucher_col::Voucher] = "88";
        row[voucher_col::Operator] = "小刘";
        job.voucher.rows.push_back(std::move(row));
    }
    // The totals are computed from the goods lines before their row is appended, so they don't
    // include themselves. The row counts towards paging: 40 lines make 41 rows.
    job.voucher.rows.push_back(TotalsRow(d, job.voucher.rows, DisplayDecimals{}));
    return job;
}

TEST(PagesTest, AFortyLineVoucherPrintsOnTwoPagesWithItsHeadersRepeated) {
    struct Case {
        Paper paper;
        StockDirection direction;
        int firstPageRows;
    };
    // The 41 rows split as 36 + 5 or 22 + 19, so two pages are expected in each case although the
    // page capacity differs.
    const Case cases[] = {
        {kA4, StockDirection::In, 36},
        {kA4Landscape, StockDirection::Out, 22},
        {kLetterLandscape, StockDirection::In, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper.name);
        const Printed p = Print(VoucherJob(c.direction, 40), c.paper);
        ASSERT_TRUE(p.result.ok);
        EXPECT_EQ(p.result.pages, 2);
        EXPECT_EQ(p.result.perPage, c.firstPageRows);
        for (int page = 1; page <= 2; ++page) {
            const QString text = p.PageText(page);
            EXPECT_TRUE(text.contains(QStringLiteral("%1/2").arg(page))) << page;
            EXPECT_EQ(p.device->CountText(QStringLiteral("货品名称"), page), 1);
            EXPECT_TRUE(text.contains(QStringLiteral("对方单位")));
            EXPECT_TRUE(text.contains(QStringLiteral("No：88")));
            EXPECT_TRUE(text.contains(QStringLiteral("打印日期：2026年03月09日")));
            EXPECT_TRUE(text.contains(QStringLiteral("操作员：小刘")));
        }
        // Every line once, on its page; the totals row last on the last page.
        for (int i = 1; i <= 40; ++i) {
            // CountText compares whole items, so 货品1 is not also found in 货品10. With `3 - page`
            // the other of the two pages is checked, which catches a row repeated at the break.
            const QString goods = QStringLiteral("货品%1").arg(i);
            const int page = i <= c.firstPageRows ? 1 : 2;
            EXPECT_EQ(p.device->CountText(goods, page), 1) << i;
            EXPECT_EQ(p.device->CountText(goods, 3 - page), 0) << i;
        }
        EXPECT_EQ(p.device->CountText(QStringLiteral("合计"), 1), 1);  // the header 合计
        EXPECT_EQ(p.device->CountText(QStringLiteral("合计"), 2), 2);
        EXPECT_TRUE(p.PageText(2).contains(QStringLiteral("80.00")));  // 40 × 2.00
        // For texts it is the clipped box that has to lie on the page; `what` receives the first
        // item found outside.
        QString what;
        EXPECT_TRUE(p.device->AllWithinPage(&what)) << what.toStdString();
    }
}

TEST(PagesTest, RowsThatWouldNotFitMoveToTheNextPage) {
    // 36 rows under a company name that wraps onto three lines do not fit Letter paper in
    // portrait: fewer rows a page, the same figure for the count and the slices, and the
    // footer stays on the paper.
    std::string company;
    for (int i = 0; i < 4; ++i) company += "厦门鹭岛五金交电化工日用百货批发零售有限公司";
    const Printed p = Print(VoucherJob(StockDirection::In, 40, company), kLetter);
    ASSERT_TRUE(p.result.ok);
    EXPECT_LT(p.result.perPage, 36);
    // 41 is the 40 goods lines plus the totals row. The page count must follow from the same
    // `perPage` that was used to slice the rows.
    EXPECT_EQ(p.result.pages, PageCount(41, p.result.perPage));
    // One `arg` call fills both markers, so a two-page job looks for "2/2" on its last page.
    EXPECT_TRUE(p.PageText(p.result.pages).contains(QStringLiteral("%1/%1").arg(p.result.pages)));
    QString what;
    EXPECT_TRUE(p.device->AllWithinPage(&what)) << what.toStdString();
    // Without a page number all pages are counted, so 1 means the line was neither lost nor
    // repeated where the pages break.
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(p.device->CountText(QStringLiteral("货品%1").arg(i)), 1) << i;
}

TEST(PagesTest, TitlesNameTheCompanyOrSayCompanyName) {
    struct Case {
        int mode;
        std::string company;
        const char* title;
    };
    // The spacing is part of the expectation: the stock-out title without a company has one space,
    // while the other voucher titles have two.
    const Case cases[] = {
        {printmode::StockIn, "", "公司名称  入库单"},
        {printmode::StockOut, "", "公司名称 出库单"},
        {printmode::StockIn, "甲公司", "甲公司  入库单"},
        {printmode::StockOut, "甲公司", "甲公司  出库单"},
        {printmode::PartnerCard, "", "公司名称往来客户资料"},
        {printmode::PartnerCard, "甲公司", "甲公司往来客户资料"},
        {17, "", "公司名称库存报表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Voucher modes need a filled voucher; the others start from an empty job. The table set
        // below gives mode 17 the title expected after the company name.
        PrintJob job = c.mode == printmode::StockIn || c.mode == printmode::StockOut
                           ? VoucherJob(c.mode == printmode::StockIn ? StockDirection::In
                                                                     : StockDirection::Out,
                                        1, c.company)
                           : PrintJob{};
        job.mode = c.mode;
        job.heading = Heading(c.company);
        job.table.title = "库存报表";
        job.table.columns = {{"货品名称", Align::Left, 100}};
        const Printed p = Print(job, kA4);
        // `startsWith` also requires the title to be the first text drawn on the page.
        EXPECT_TRUE(p.PageText(1).startsWith(QString::fromUtf8(c.title)))
            << p.PageText(1).left(40).toStdString();
    }
}

TEST(PagesTest, TheVoucherPrintsTheChosenColumnsOrAllWhenNoneIsChosen) {
    PrintJob job = VoucherJob(StockDirection::In, 2);
    // Only flags 1 and 5 are on. The category must then vanish both as a heading and as the cell
    // value 五金.
    job.voucher.items.on = {false, true, false, false, false, true, false, false, false};
    Printed p = Print(job, kA4);
    EXPECT_TRUE(p.device->HasText(QStringLiteral("数量")));
    EXPECT_FALSE(p.device->HasText(QStringLiteral("所属分类")));
    EXPECT_FALSE(p.device->HasText(QStringLiteral("五金")));
    // No flag set means no choice was made, and the headings listed below must then appear.
    job.voucher.items.on.fill(false);
    p = Print(job, kA4);
    for (const char* h :
         {"所属分类", "货品名称", "货品编号", "批次号", "单价", "数量", "单位", "备注"})
        EXPECT_TRUE(p.device->HasText(QString::fromUtf8(h))) << h;
}

PrintJob ReportJob(int rows, int columns) {
    PrintJob job;
    job.mode = 15;
    job.heading = Heading();
    job.table.title = "出库流水帐";
    // Alignment repeats every three columns and width every four (60, 80, 100, 120), so the
    // combinations vary: the fifth column, c = 4, is right-aligned and 60 wide.
    for (int c = 0; c < columns; ++c)
        job.table.columns.push_back(
            {"列" + std::to_string(c + 1),
             c % 3 == 0 ? Align::Left : (c % 3 == 1 ? Align::Right : Align::Center),
             60 + 20 * (c % 4)});
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells;
        // Each cell reads row-column, such as "12-0", so a row can be found by its first cell.
        for (int c = 0; c < columns; ++c)
            cells.push_back(std::to_string(r) + "-" + std::to_string(c));
        job.table.rows.push_back(std::move(cells));
    }
    // Needs at least one column, since the label goes into the first cell.
    std::vector<std::string> totals(static_cast<size_t>(columns));
    totals[0] = "合计";
    job.table.AddTotalRow(totals);
    return job;
}

PrintJob PartnerListJob(int partners) {
    PrintJob job;
    job.mode = printmode::PartnerList;
    job.heading = Heading();
    job.table.title = "客户清单";
    for (int i = 0; i < partners; ++i) {
        // Only the first of the 17 cells tells partners apart; the rest are filler.
        std::vector<std::string> row(17, "x");
        row[0] = "客户" + std::to_string(i + 1);
        job.table.rows.push_back(row);
    }
    return job;
}

TEST(PagesTest, ReportListsPrintEveryRowUnderRepeatedHeadings) {
    const Printed p = Print(ReportJob(100, 16), kA4);
    ASSERT_TRUE(p.result.ok);
    EXPECT_EQ(p.result.perPage, 36);
    // 36 + 36 + 29, the total row being the last.
    EXPECT_EQ(p.result.pages, 3);  // 101 rows
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(p.device->CountText(QStringLiteral("出库流水帐"), page), 1);
        // 列16 is the last column, so finding it shows that the headings are drawn through to the
        // end on each page.
        EXPECT_EQ(p.device->CountText(QStringLiteral("列16"), page), 1);
        EXPECT_TRUE(p.PageText(page).contains(QStringLiteral("%1/3").arg(page)));
    }
    // Rows count from 0, so `r / 36 + 1` puts 0–35 on page 1, 36–71 on page 2 and 72–99 on page 3.
    // The 36 has to match the `perPage` expected above.
    for (int r = 0; r < 100; ++r)
        EXPECT_EQ(p.device->CountText(QStringLiteral("%1-0").arg(r), r / 36 + 1), 1) << r;
    EXPECT_EQ(p.device->CountText(QStringLiteral("合计"), 3), 1);
}

TEST(PagesTest, PartnerCardsPerPageFitThePaper) {
    const Printed portrait = Print(PartnerListJob(20), kA4);
    EXPECT_EQ(portrait.result.perPage, 7);
    EXPECT_EQ(portrait.result.pages, 3);
    const Printed landscape = Print(PartnerListJob(20), kA4Landscape);
    EXPECT_LT(landscape.result.perPage, 7);
    EXPECT_EQ(landscape.result.pages, PageCount(20, landscape.result.perPage));
    // Partners count from 1, hence `(i - 1) / 7 + 1`: 客户7 is on page 1 and 客户8 on page 2. In
    // landscape only the total over all pages is checked, as its capacity is not fixed here.
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(landscape.device->CountText(QStringLiteral("客户%1").arg(i)), 1) << i;
        EXPECT_EQ(portrait.device->CountText(QStringLiteral("客户%1").arg(i), (i - 1) / 7 + 1), 1);
    }
}

TEST(PagesTest, NothingFallsOffAnyPaper) {
    PrintJob card;
    card.mode = printmode::PartnerCard;
    card.heading = Heading();
    // The same long text in every field, to strain each one's space on the card.
    card.partner.fields.fill("一个相当长的字段内容用来看看会不会超出边界");
    // Left at its defaults, which print the start page.
    PrintJob start;
    const std::vector<std::pair<const char*, PrintJob>> jobs = {
        {"stock-in", VoucherJob(StockDirection::In, 60)},
        {"stock-out", VoucherJob(StockDirection::Out, 60)},
        {"card", card},
        {"partner list", PartnerListJob(15)},
        {"report", ReportJob(80, 25)},
        {"start", start},
    };
    for (const Paper& paper : {kA4, kA4Landscape, kLetter, kLetterLandscape}) {
        for (const auto& [name, job] : jobs) {
            SCOPED_TRACE(testing::Message() << name << " on " << paper.name);
            const Printed p = Print(job, paper);
            ASSERT_TRUE(p.result.ok);
            // AllWithinPage is true for a device on which nothing was drawn, so without this a
            // blank print would pass.
            EXPECT_FALSE(p.device->Texts().empty());
            QString what;
            EXPECT_TRUE(p.device->AllWithinPage(&what)) << what.toStdString();
        }
    }
}

TEST(PagesTest, TheStartPageNamesTheProduct) {
    const Printed p = Print(PrintJob{}, kA4);
    EXPECT_EQ(p.result.pages, 1);
    EXPECT_TRUE(p.PageText(1).contains(QStringLiteral("K e s t r e l")));
    // Only the first four characters are compared, so a line break later in the welcome text does
    // not matter.
    EXPECT_TRUE(p.PageText(1).contains(QString::fromUtf8(kStartPageWelcome).left(4)));
}

}  // namespace
}  // namespace kestrel
