// Printed tables checked on the drawn page (a recording device at printer resolution), not only
// in the text layer: no text of a cell reaches past the cell's lines or is cut by its clip, the
// body of a table has one size on every page of a job, a figure that cannot fit is not printed
// at all. Over synthetic wide tables and over the demo shop's year of listings and reports,
// on A4 and Letter in portrait and landscape.
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdlib>
#include <optional>
#include <set>

#include "core/data/DateTime.h"
#include "core/master/Company.h"
#include "core/reports/ReportRequest.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "gui/print/PrintJob.h"
#include "gui/print/RecordingDevice.h"

namespace kestrel {
namespace {

using test::DrawnText;
using test::RecordingDevice;
using test::RecordingEngine;

struct Paper {
    const char* name;
    double width, height;
    int orientation;
};
constexpr Paper kPapers[] = {{"A4", 8.27, 11.69, 1},
                             {"A4 landscape", 11.69, 8.27, 2},
                             {"Letter", 8.5, 11, 1},
                             {"Letter landscape", 11, 8.5, 2}};

struct Printed {
    std::unique_ptr<RecordingDevice> device;
    RenderResult result;
};

Printed Print(const PrintJob& job, const Paper& paper, int dpi = 300) {
    Printed p;
    p.device = std::make_unique<RecordingDevice>(paper.width, paper.height, dpi);
    QPainter painter(p.device.get());
    RecordingEngine& engine = p.device->Engine();
    p.result = RenderPages(job, painter, paper.orientation, [&engine] {
        ++engine.page;
        return true;
    });
    return p;
}

// The line table of a page as drawn: its outer box, the bottom of its header band, and the
// edges of its columns and rows (its lines).
struct Grid {
    QRectF outer;
    double headerBottom = 0;
    std::vector<double> xs, ys;
};

std::optional<Grid> GridOf(const RecordingDevice& device, int page) {
    const auto& shapes = device.Engine().shapes;
    Grid g;
    double largest = 0;
    for (const auto& s : shapes) {
        if (s.page == page && s.box.width() * s.box.height() > largest) {
            largest = s.box.width() * s.box.height();
            g.outer = s.box;
        }
    }
    if (largest <= 0)
        return std::nullopt;
    g.headerBottom = g.outer.bottom();
    for (const auto& s : shapes) {
        if (s.page == page && s.box != g.outer && std::abs(s.box.top() - g.outer.top()) < 0.5 &&
            s.box.height() > 1)
            g.headerBottom = std::min(g.headerBottom, s.box.bottom());
    }
    g.xs = {g.outer.left(), g.outer.right()};
    g.ys = {g.headerBottom, g.outer.bottom()};
    for (const auto& s : shapes) {
        if (s.page != page || !g.outer.adjusted(-1, -1, 1, 1).contains(s.box.center()))
            continue;
        if (s.box.width() < 0.5 && s.box.height() > 1 && s.box.top() >= g.headerBottom - 0.5)
            g.xs.push_back(s.box.left());
        if (s.box.height() < 0.5 && s.box.width() > 1 && s.box.top() > g.headerBottom + 0.5)
            g.ys.push_back(s.box.top());
    }
    std::sort(g.xs.begin(), g.xs.end());
    std::sort(g.ys.begin(), g.ys.end());
    return g;
}

// The edges around v: the last at or before it and the first after it.
std::pair<double, double> Around(const std::vector<double>& edges, double v) {
    auto it = std::upper_bound(edges.begin(), edges.end(), v);
    if (it == edges.begin() || it == edges.end())
        return {0, -1};
    return {*(it - 1), *it};
}

struct TableCheck {
    std::set<int> bodySizes, headingSizes;
    int texts = 0;
    std::string fault;  // the first text out of its cell or cut, empty when none
};

// Every text inside the table of every page lies within its cell and is whole.
TableCheck CheckTables(const RecordingDevice& device, int pages) {
    TableCheck check;
    constexpr double kTolerance = 0.5;
    for (int page = 1; page <= pages; ++page) {
        const std::optional<Grid> grid = GridOf(device, page);
        if (!grid)
            continue;
        for (const DrawnText& t : device.Texts(page)) {
            const QPointF c = t.full.center();
            if (!grid->outer.contains(c))
                continue;
            ++check.texts;
            const bool heading = c.y() < grid->headerBottom;
            (heading ? check.headingSizes : check.bodySizes).insert(t.pixelSize);
            const auto [left, right] = Around(grid->xs, c.x());
            const auto [top, bottom] = heading ? std::pair{grid->outer.top(), grid->headerBottom}
                                               : Around(grid->ys, c.y());
            const bool inside =
                t.full.left() >= left - kTolerance && t.full.right() <= right + kTolerance &&
                t.full.top() >= top - kTolerance && t.full.bottom() <= bottom + kTolerance;
            const bool whole = std::abs(t.box.width() - t.full.width()) < kTolerance &&
                               std::abs(t.box.height() - t.full.height()) < kTolerance;
            if ((!inside || !whole) && check.fault.empty()) {
                check.fault = QStringLiteral(
                                  "page %1: \"%2\" at %3..%4 x %5..%6 in the cell "
                                  "%7..%8 x %9..%10%11")
                                  .arg(page)
                                  .arg(t.text)
                                  .arg(t.full.left())
                                  .arg(t.full.right())
                                  .arg(t.full.top())
                                  .arg(t.full.bottom())
                                  .arg(left)
                                  .arg(right)
                                  .arg(top)
                                  .arg(bottom)
                                  .arg(whole ? QString() : QStringLiteral(", cut by its clip"))
                                  .toStdString();
            }
        }
    }
    return check;
}

PageHeading Heading() {
    PageHeading h;
    h.company = {"鹭岛商行", "厦门市湖滨南路 1 号", "361004", "0592-1234567"};
    h.today = {2026, 3, 9};
    return h;
}

// A listing whose figures grow wide: `columns` money columns of up to nine digits before the
// point, a date, a partner name that is long on some rows.
PrintJob WideListing(int rows, int moneyColumns, int digits) {
    PrintJob job;
    job.mode = 15;
    job.heading = Heading();
    job.table.title = "出库流水帐";
    job.table.columns = {{"日期", Align::Left, 150, ColumnKind::Date},
                         {"对方单位", Align::Left, 200, ColumnKind::Text}};
    for (int c = 0; c < moneyColumns; ++c)
        job.table.columns.push_back(
            {"金额" + std::to_string(c + 1), Align::Right, 80, ColumnKind::Money, 2});
    std::string big(size_t(digits), '9');
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> row = {
            "2026年01月02日", r % 7 == 0 ? "思明南路黄便利店第十九分店（批发部）" : "中山路何超市"};
        for (int c = 0; c < moneyColumns; ++c)
            row.push_back(std::to_string(30103 + r * 97 + c) + ".68");
        job.table.rows.push_back(row);
    }
    std::vector<std::string> totals = {"合计", ""};
    for (int c = 0; c < moneyColumns; ++c) totals.push_back(big + ".27");
    job.table.AddTotalRow(totals);
    return job;
}

TEST(TableLayoutTest, WideFiguresPrintWholeInOneBodySizeOnEveryPaper) {
    for (const Paper& paper : kPapers) {
        // Fourteen columns of such figures fit landscape only.
        for (const int moneyColumns : {4, 9, paper.orientation == 2 ? 14 : 9}) {
            SCOPED_TRACE(testing::Message() << paper.name << ", " << moneyColumns << " columns");
            const PrintJob job = WideListing(90, moneyColumns, 9);
            const Printed p = Print(job, paper);
            ASSERT_TRUE(p.result.ok) << p.result.error.toStdString();
            const TableCheck check = CheckTables(*p.device, p.result.pages);
            EXPECT_EQ(check.fault, "");
            EXPECT_EQ(check.bodySizes.size(), 1u);
            EXPECT_EQ(check.headingSizes.size(), 1u);
            EXPECT_GT(check.texts, 90 * (moneyColumns + 2));
            // The totals whole, with their leading digits, on the last page.
            EXPECT_TRUE(p.device->HasText(QStringLiteral("999999999.27"), p.result.pages));
            QString what;
            EXPECT_TRUE(p.device->AllWithinPage(&what)) << what.toStdString();
        }
    }
}

// The view and kestrel-admin print hand the job their compact rows: the same pages, the same
// texts in the same places, the totals row kept with the last rows.
TEST(TableLayoutTest, CompactRowsPrintAsTheTableOfTexts) {
    for (const Paper& paper : {kPapers[0], kPapers[1]}) {
        SCOPED_TRACE(paper.name);
        const PrintJob texts = WideListing(130, 9, 9);
        PrintJob compact = texts;
        compact.rows = std::make_shared<CompactReport>(CompactReport::FromTable(texts.table));
        compact.table = LayoutOf(texts.table);
        const Printed a = Print(texts, paper);
        const Printed b = Print(compact, paper);
        ASSERT_TRUE(a.result.ok);
        ASSERT_TRUE(b.result.ok);
        EXPECT_GT(a.result.pages, 1);
        EXPECT_EQ(b.result.pages, a.result.pages);
        EXPECT_EQ(b.result.perPage, a.result.perPage);
        EXPECT_EQ(b.result.layout, a.result.layout);
        const auto at = a.device->Texts(), bt = b.device->Texts();
        ASSERT_EQ(bt.size(), at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_EQ(bt[i].page, at[i].page);
            EXPECT_EQ(bt[i].text, at[i].text);
            EXPECT_EQ(bt[i].box, at[i].box);
        }
    }
}

TEST(TableLayoutTest, ATableThatCannotFitIsNotPrintedAndSaysSo) {
    // Twenty-four columns of twenty-digit figures fit no paper at any readable size.
    const PrintJob job = WideListing(10, 22, 20);
    const Printed p = Print(job, kPapers[0]);
    EXPECT_FALSE(p.result.ok);
    EXPECT_EQ(p.result.error, TableDoesNotFitText());
    EXPECT_TRUE(p.device->Texts().empty());
    EXPECT_EQ(PreferredOrientation(job), 1);
}

TEST(TableLayoutTest, PortraitTooSmallToReadGoesLandscape) {
    EXPECT_EQ(PreferredOrientation(WideListing(20, 4, 9)), 1);
    EXPECT_EQ(PreferredOrientation(WideListing(20, 14, 9)), 2);
    PrintJob start;
    EXPECT_EQ(PreferredOrientation(start), 0);
    EXPECT_EQ(JobPageLayout(WideListing(20, 14, 9), DefaultPageLayout()).orientation(),
              QPageLayout::Landscape);
}

// The demo shop, made once by kestrel-admin demo, and its year's reports.
class DemoReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        const char* bin = std::getenv("KESTREL_BINARY_DIR");
        const std::string command = "'" + std::string(bin ? bin : ".") +
                                    "/tools/kestrel-admin/kestrel-admin' demo '" +
                                    dir_->File("Depot.mdb") + "' > /dev/null";
        made_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // A report of the demo year, as the program prints it.
    static PrintJob Job(int request) {
        test::OpenDatabase db(dir_->File("Depot.mdb"));
        ReportRequest r;
        r.request = request;
        const int year = DateTime::Now().year - 1;  // the demo's business is last year's
        r.from = DateTime{year, 1, 1};
        r.to = DateTime{year, 12, 31};
        r.year = year;
        r.firstMonth = 1;
        r.lastMonth = 12;
        r.firstDay = 1;
        r.lastDay = 31;
        r.firstYear = year - 1;
        r.lastYear = year;
        EXPECT_TRUE(LoadDecimalPlaces(db.db, r));
        const ReportResult result = RunReport(db.db, db.catalog, r);
        EXPECT_TRUE(result.ok) << result.error;
        PrintJob job;
        job.mode = result.table.printMode;
        job.heading.company = LoadCompany(db.db);
        job.heading.today = {2026, 3, 9};
        job.table = result.table;
        return job;
    }

    static test::TempDir* dir_;
    static bool made_;
};
test::TempDir* DemoReportsTest::dir_ = nullptr;
bool DemoReportsTest::made_ = false;

TEST_F(DemoReportsTest, TheYearsListingsAndReportsPrintEveryFigureWholeInItsCell) {
    ASSERT_TRUE(made_);
    // Every report of the year that needs no partner, category or goods to be chosen: the two
    // journal listings, the summaries, the comparisons and the flows.
    for (const ReportInfo& kind : ReportCatalogue()) {
        if (kind.conditions.partner != PartnerChoice::None || kind.conditions.category ||
            kind.conditions.goods || kind.family == ReportFamily::PartnerList ||
            kind.family == ReportFamily::Query)
            continue;
        const PrintJob job = Job(kind.request);
        if (job.table.rows.empty())
            continue;
        for (const Paper& paper : kPapers) {
            SCOPED_TRACE(testing::Message() << job.table.title << " on " << paper.name);
            const Printed p = Print(job, paper);
            ASSERT_TRUE(p.result.ok) << p.result.error.toStdString();
            const TableCheck check = CheckTables(*p.device, p.result.pages);
            EXPECT_EQ(check.fault, "");
            EXPECT_EQ(check.bodySizes.size(), 1u);
            EXPECT_EQ(check.headingSizes.size(), 1u);
            // Every figure of the totals row whole on the last page.
            const auto& totals = job.table.rows.back();
            for (size_t c = 0; c < totals.size(); ++c) {
                if (!totals[c].empty() && job.table.columns[c].kind != ColumnKind::Text) {
                    EXPECT_TRUE(
                        p.device->HasText(QString::fromStdString(totals[c]), p.result.pages))
                        << totals[c];
                }
            }
            QString what;
            EXPECT_TRUE(p.device->AllWithinPage(&what)) << what.toStdString();
        }
    }
}

}  // namespace
}  // namespace kestrel
