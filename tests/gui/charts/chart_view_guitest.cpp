// The chart view on real databases: the five requests, the chart-type commands over the kept
// figures, the kind kept across views, printing, export, and the main window's chart
// commands over the demo shop (with screenshots of every chart type).
#include <gtest/gtest.h>

#include <QAction>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTimer>
#include <cstdlib>

#include "core/app/CommandTable.h"
#include "core/app/Settings.h"
#include "core/charts/ChartFigures.h"
#include "core/common/AppState.h"
#include "core/stock/LedgerFixture.h"
#include "fixtures/AdminRun.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "gui/app/CInfoBar.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/FormRegistry.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/charts/CGraphView.h"
#include "gui/master/CClientDlg.h"
#include "gui/print/CPrintPreviewDlg.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/CPeriodDlg.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

using kestrel::ui::MessageService;

namespace kestrel {
namespace {

// Four chart kinds in 2D, then the same four in 3D. The demo shop tests loop over this list for
// enabled states, resulting types and screenshots, so a type command left out of it is not covered
// there.
const int kTypeCommands[] = {cmd::ChartBars2D,    cmd::ChartLines2D,  cmd::ChartPie2D,
                             cmd::ChartStacked2D, cmd::ChartBars3D,   cmd::ChartLines3D,
                             cmd::ChartPie3D,     cmd::ChartStacked3D};

// Fixture with an in-stock ledger database holding a single goods. Tests post movements through
// Post and then make their own CGraphView on state_; as a local, the view is gone before the
// database and the state are destroyed.
class ChartViewTest : public ::testing::Test {
protected:
    // state_ takes plain pointers into db_, so both must be set before a view sends a request. The
    // message script has to be running by then too, since an empty result shows a message.
    void SetUp() override {
        MessageService::BeginScript();
        db_.AddGoods("饮料", "可乐", 2);
        state_.database = &db_.Db();
        state_.catalog = &db_.Catalog();
    }
    void TearDown() override { MessageService::EndScript(); }
    // Posts one movement dated in 2025. The price is derived from the other two numbers, so
    // quantity must not be zero: 10 for 35 gives 3.5. A failed ASSERT leaves this helper but not
    // the calling test.
    void Post(bool out, int m, int d, double quantity, double amount) {
        JournalLine line;
        line.date = DateTime::Make(2025, m, d);
        line.category = "饮料";
        line.goods = "可乐";
        line.quantity = quantity;
        line.amount = amount;
        line.price = amount / quantity;
        const PostResult r =
            out ? db_.Ledger().PostStockOutLine(line) : db_.Ledger().PostStockInLine(line);
        ASSERT_TRUE(r.ok) << r.text;
    }

    test::LedgerDatabase db_;
    AppState state_;
};

TEST_F(ChartViewTest, RequestsBuildChartsAndAnEmptyPeriodKeepsThePreviousOne) {
    // 100 come in and 10 go out for 35. The stock charts below therefore show 90, and the sales
    // charts show 35.
    Post(false, 3, 1, 100, 200);
    Post(true, 3, 5, 10, 35);
    CGraphView view(state_);
    // The spy must exist before the first request, because it counts just the signals sent after
    // it is attached.
    QSignalSpy titles(&view, &CGraphView::chartTitleChanged);
    EXPECT_FALSE(view.ChartBuilt());

    ASSERT_TRUE(view.SendRequest(CGraphView::RequestStockQuantity));
    EXPECT_TRUE(view.ChartBuilt());
    EXPECT_EQ(view.Chart()->Type(), CChart::Bars);
    EXPECT_EQ(view.Chart()->Series(0).Value(0), 90);
    // The kind is read from the class, not from the view. It follows the last request: 0 here, 2
    // after the daily sales and 4 after the yearly sales.
    EXPECT_EQ(CGraphView::LastChartKind(), 0);
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.at(0).at(0).toString(), "库存货品数量");

    // A chart-type command rebuilds the same figures, as often as it is given.
    for (int command : {cmd::ChartPie3D, cmd::ChartLines2D}) {
        ASSERT_TRUE(view.OnChartTypeCommand(command));
        EXPECT_EQ(view.Chart()->Type(), ChartTypeOfCommand(command));
        EXPECT_EQ(view.Chart()->Series(0).Value(0), 90);
    }

    // For daily sales the first month names the month and the two days bound the range, so
    // lastMonth is left unset.
    ChartPeriod march;
    march.year = 2025;
    march.firstMonth = 3;
    march.firstDay = 1;
    march.lastDay = 10;
    ASSERT_TRUE(view.RequestSales(CGraphView::RequestDaySales, march));
    EXPECT_EQ(view.ChartTitle(), "2025年03月01日——10日 日销售对比图");
    // There is a series for each day with both ends counted, 10 - 1 + 1 = 10, although goods were
    // sold on 5 March alone.
    EXPECT_EQ(view.Chart()->SeriesCount(), 10);
    // A new request starts with bars again; the line type chosen just before is not carried over.
    EXPECT_EQ(view.Chart()->Type(), CChart::Bars);

    // An empty month: the message, the title follows the request, the chart stays.
    march.firstMonth = 4;
    // Earlier messages are cleared so that the text checked next can come from this request alone.
    MessageService::ClearShown();
    EXPECT_FALSE(view.RequestSales(CGraphView::RequestDaySales, march));
    EXPECT_EQ(MessageService::LastText(), "没有符合的记录！");
    EXPECT_EQ(view.ChartTitle(), "2025年04月01日——10日 日销售对比图");
    EXPECT_TRUE(view.ChartBuilt());
    EXPECT_EQ(view.Chart()->SeriesCount(), 10);
    EXPECT_EQ(CGraphView::LastChartKind(), 2);

    // Yearly sales take their years as parameters.
    ASSERT_TRUE(view.SendRequest(CGraphView::RequestYearSales, 2024, 2025));
    EXPECT_EQ(view.ChartTitle(), "2024年——2025年 年销售对比图");
    EXPECT_EQ(view.Chart()->Series(1).Value(1), 35);
    // A number that is not one of the requests is refused with false.
    EXPECT_FALSE(view.SendRequest(1500));

    // A new view keeps the kind but has no figures.
    CGraphView next(state_);
    EXPECT_EQ(CGraphView::LastChartKind(), 4);
    MessageService::ClearShown();
    EXPECT_FALSE(next.OnChartTypeCommand(cmd::ChartBars2D));
    EXPECT_EQ(MessageService::LastText(), "没有符合的记录！");
    EXPECT_FALSE(next.ChartBuilt());
    // Printing without a chart returns false. The temporary writer lives until the end of the full
    // expression, so the reference stays valid during the call.
    EXPECT_FALSE(next.PrintOn(*std::make_unique<QPdfWriter>(QString()).get()));
}

TEST_F(ChartViewTest, TheChartFillsTheViewAtEverySize) {
    Post(false, 1, 2, 30, 90);
    CGraphView view(state_);
    view.resize(400, 300);
    // Taken before the request, as the picture of a view without a chart.
    const QImage empty = view.grab().toImage();
    ASSERT_TRUE(view.SendRequest(CGraphView::RequestStockQuantity));
    // The pixels in the colour of the first goods.
    const ChartColor first = PaletteColor(0);
    // Counts pixels that match the palette colour exactly, each true comparison adding 1. Edge
    // pixels blended with the background do not count.
    auto firstColourPixels = [first](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(first.red, first.green, first.blue);
        return n;
    };
    EXPECT_EQ(firstColourPixels(empty), 0);  // nothing before a chart is built
    const QImage small = view.grab().toImage();
    view.resize(800, 600);
    const QImage large = view.grab().toImage();
    EXPECT_EQ(large.size(), QSize(800, 600));
    EXPECT_GT(firstColourPixels(small), 500);
    // Doubling both sides gives four times the area, 120000 against 480000 pixels. The factor of 3
    // leaves room for parts of the chart that do not grow in step with the view.
    EXPECT_GT(firstColourPixels(large), 3 * firstColourPixels(small));
}

TEST_F(ChartViewTest, ThePrintPreviewIsTheProgramsAndTheChartFillsThePrintableWidth) {
    Post(false, 1, 2, 30, 90);
    CGraphView view(state_);
    view.resize(800, 500);
    ASSERT_TRUE(view.SendRequest(CGraphView::RequestStockValue));
    // Stays -1 if the timer never meets the preview, so the page check after the call fails in
    // that case.
    int pages = -1;
    double across = 0;  // how much of the page's width the chart takes, in the preview
    QTimer timer;
    timer.setInterval(50);
    // OnPrintPreview does not return while the modal dialog is open. The checks therefore run from
    // this timer inside the dialog's own event loop, trying again every 50 ms until the preview is
    // the active modal widget.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CPrintPreviewDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the checks, so that a further timeout cannot run them a second time.
        timer.stop();
        pages = dialog->PageCount();
        EXPECT_NE(dialog->findChild<QAction*>(QStringLiteral("exportPdf")), nullptr);
        const QImage& page = dialog->ShownPage();
        // Finds the outermost columns with a pixel darker than near white. left starts at the far
        // edge and right at 0, so the first such pixel sets both; a blank page would give a
        // negative share and fail below.
        int left = page.width(), right = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 250) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        across = double(right - left) / page.width();
        EXPECT_TRUE(test::SaveScreenshot(dialog, QStringLiteral("chart_print_preview.png")));
        // Closing the dialog is what lets OnPrintPreview return to the test.
        dialog->reject();
    });
    timer.start();
    // Given the timer as context, the stop goes with it when the test ends.
    QTimer::singleShot(10000, &timer, [&] { timer.stop(); });
    view.OnPrintPreview();
    EXPECT_EQ(pages, 1);
    // Within half an inch of margin on either side of the paper, no longer 7 inches of it.
    EXPECT_GT(across, 0.8);
    EXPECT_LT(across, 0.9);
}

TEST_F(ChartViewTest, ExportAndPrintTheChartShown) {
    Post(false, 1, 2, 30, 90);
    test::TempDir dir;
    CGraphView view(state_);
    view.resize(640, 400);
    // Before a request there is no chart, and the export returns false.
    EXPECT_FALSE(view.ExportImage(QString::fromStdString(dir.File("none.png"))));
    ASSERT_TRUE(view.SendRequest(CGraphView::RequestStockValue));

    // The suffix chooses the format. The picture takes the size of the view, 640 x 400, and the
    // Chinese file name has to reach the disk unchanged.
    const QString png = QString::fromStdString(dir.File("库存.png"));
    ASSERT_TRUE(view.ExportImage(png));
    QImage image(png);
    EXPECT_EQ(image.size(), QSize(640, 400));
    const QString svg = QString::fromStdString(dir.File("库存.svg"));
    ASSERT_TRUE(view.ExportImage(svg));
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    // The title must be in the SVG as readable text, not as drawn outlines.
    EXPECT_TRUE(QString::fromUtf8(svgFile.readAll()).contains(QStringLiteral("库存货品价值")));
    QString error;
    // The error pointer is optional, as the calls above show; when it is given, a refused suffix
    // explains itself there.
    EXPECT_FALSE(view.ExportImage(QString::fromStdString(dir.File("x.bmp")), &error));
    EXPECT_EQ(error, "只能导出为 PNG 或 SVG 文件！");
    EXPECT_FALSE(view.ExportImage(QString::fromStdString(dir.File("no/such/x.png")), &error));

    // The export command asks for the file; a name without suffix becomes a PNG.
    MessageService::QueuePath(QString::fromStdString(dir.File("chosen")));
    view.OnExport();
    EXPECT_TRUE(QImage(QString::fromStdString(dir.File("chosen.png"))).width() > 0);

    // 导出为PDF: the printed page as a file; a folder that does not exist leaves nothing.
    const QString pdf = QString::fromStdString(dir.File("chart.pdf"));
    MessageService::QueuePath(pdf);
    view.OnExportPdf();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    // A PDF file begins with these four characters; the size check then rules out a file holding
    // little more than its header.
    EXPECT_TRUE(pdfFile.read(5).startsWith("%PDF"));
    EXPECT_GT(pdfFile.size(), 1000);
    EXPECT_FALSE(view.WritePdf(QString::fromStdString(dir.File("no/such/chart.pdf")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("不能写入文件")));
}

// The main window over the demo shop, made once by kestrel-admin demo.
class DemoShopTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share one demo database and would see each
    // other's changes to it. The outcome of the admin program is kept in demoMade_, and SetUp
    // fails the test if the demo was not made.
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        demoMade_ = test::RunAdmin({"demo", dir_->File("Depot.mdb")}, *dir_).status == 0;
    }
    // The demo's business is the year before the current one.
    static int DemoYear() { return DateTime::Now().year - 1; }
    // Years as text, counted from the demo year: Y(-1) is the year before it.
    static QString Y(int offset = 0) { return QString::number(DemoYear() + offset); }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(demoMade_);
        MessageService::BeginScript();
        db_ = std::make_unique<test::OpenDatabase>(dir_->File("Depot.mdb"));
        state_.database = &db_->db;
        state_.catalog = &db_->catalog;
        state_.configPath = dir_->File("setup.ini");
        state_.loginName = "管理员";
        // With all rights given, no command is refused for want of a right.
        state_.rights.fill(true);
        ini_ = IniFile(state_.configPath);
        frame_ = std::make_unique<CMainFrame>(state_, ini_);
        frame_->resize(1280, 800);
        frame_->show();
        // Lets the work posted while the frame was being shown finish before a test looks at it.
        test::RunPosted();
    }
    void TearDown() override {
        // The frame goes first, while the message script is still running and the database it
        // works on is still open.
        frame_.reset();
        MessageService::EndScript();
    }

    static test::TempDir* dir_;
    static bool demoMade_;
    // Declared ahead of frame_, the state, the settings and the database are destroyed after it.
    AppState state_;
    IniFile ini_;
    std::unique_ptr<test::OpenDatabase> db_;
    std::unique_ptr<CMainFrame> frame_;
};
test::TempDir* DemoShopTest::dir_ = nullptr;
bool DemoShopTest::demoMade_ = false;

TEST_F(DemoShopTest, ChartCommandsShowTheChartPaneInEveryType) {
    // While the report view is shown there are no chart types.
    EXPECT_FALSE(frame_->Action(cmd::ChartPie2D)->isEnabled());
    frame_->OnCommand(cmd::StockQuantityChart);
    ASSERT_EQ(frame_->RightPaneType(), CMainFrame::kChartPane);
    CGraphView* view = frame_->ChartView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->ChartBuilt());
    EXPECT_EQ(frame_->InfoBar()->Text(), "库存货品数量");
    // The 40 goods in stock: the fifteen largest and "其他" for the other 25.
    EXPECT_EQ(view->Figures().stock.size(), 40u);
    // The legend index kChartGoodsShown is the entry after the last single goods. It gathers the
    // rest, 40 - 15 = 25.
    EXPECT_EQ(view->Chart()->ValuesPerSeries(), kChartGoodsShown + 1);
    EXPECT_EQ(view->Chart()->LegendText(kChartGoodsShown), OtherGoodsText(25));
    // The action states are refreshed by hand, so the checks do not depend on when the frame would
    // do it itself.
    frame_->UpdateCommandStates();
    for (int command : kTypeCommands) EXPECT_TRUE(frame_->Action(command)->isEnabled());
    EXPECT_TRUE(frame_->Action(cmd::Print)->isEnabled());
    EXPECT_TRUE(frame_->Action(cmd::ExportExcel)->isEnabled());

    for (int command : kTypeCommands) {
        frame_->OnCommand(command);
        ASSERT_EQ(view->Chart()->Type(), ChartTypeOfCommand(command));
    }

    // Back to the report view: no chart types; back to the chart view: the same chart, which
    // a type command still changes, and its title in the information bar again.
    frame_->ShowRightPane(CMainFrame::kReportPane);
    EXPECT_FALSE(frame_->Action(cmd::ChartBars3D)->isEnabled());
    frame_->ShowRightPane(CMainFrame::kChartPane);
    // The same pointer shows that switching panes keeps the chart view and does not build a new
    // one.
    EXPECT_EQ(frame_->ChartView(), view);
    EXPECT_EQ(frame_->InfoBar()->Text(), "库存货品数量");
    MessageService::ClearShown();
    frame_->OnCommand(cmd::ChartBars3D);
    // No message means that the type command still found the kept figures.
    EXPECT_TRUE(MessageService::Shown().empty());
    ASSERT_TRUE(view->ChartBuilt());
    EXPECT_EQ(view->Chart()->Type(), ChartTypeOfCommand(cmd::ChartBars3D));
}

TEST_F(DemoShopTest, SalesChartCommandsAskForThePeriod) {
    // lists pairs the id of a combo box in the period dialog with the text to choose there; groups
    // is the expected number of series, one for each day, month or year of the period.
    struct Case {
        int command;
        std::vector<std::pair<int, QString>> lists;
        QString title;
        int groups;
    } const cases[] = {
        {cmd::DaySalesChart,
         {{CPeriodDlg::IdStartYear, Y()},
          {CPeriodDlg::IdStartMonth, "3"},
          {CPeriodDlg::IdStartDay, "1"},
          {CPeriodDlg::IdEndDay, "31"}},
         Y() + "年03月01日——31日 日销售对比图",
         31},
        {cmd::MonthSalesChart,
         {{CPeriodDlg::IdStartYear, Y()},
          {CPeriodDlg::IdStartMonth, "1"},
          {CPeriodDlg::IdEndMonth, "12"}},
         Y() + "年01月——12月 月销售对比图",
         12},
        {cmd::YearSalesChart,
         {{CPeriodDlg::IdStartYear, Y(-1)}, {CPeriodDlg::IdEndYear, Y()}},
         Y(-1) + "年——" + Y() + "年 年销售对比图",
         2},
    };
    for (const Case& c : cases) {
        // Arranged before the command, because OnCommand does not return until the period dialog
        // is closed. The reference to c stays valid, as the dialog is answered within this round
        // of the loop.
        test::WhenModal<CPeriodDlg>([&c](CPeriodDlg* d) {
            for (const auto& [id, text] : c.lists)
                ui::FindControl<QComboBox>(d, id)->setCurrentText(text);
            test::ClickControl(d, CPeriodDlg::IdOk);
        });
        frame_->OnCommand(c.command);
        ASSERT_EQ(frame_->RightPaneType(), CMainFrame::kChartPane);
        CGraphView* view = frame_->ChartView();
        ASSERT_TRUE(view && view->ChartBuilt()) << c.command;
        EXPECT_EQ(frame_->InfoBar()->Text(), c.title);
        EXPECT_EQ(view->Chart()->SeriesCount(), c.groups);
    }
}

// Every chart type over the demo shop in a 1280 x 800 main window: the stock quantity chart
// and the monthly sales of the demo year.
TEST_F(DemoShopTest, EveryChartTypeScreenshot) {
    frame_->OnCommand(cmd::StockQuantityChart);
    CGraphView* view = frame_->ChartView();
    ASSERT_TRUE(view && view->ChartBuilt());
    for (int command : kTypeCommands) {
        frame_->OnCommand(command);
        // Posted events run first, so that the window shows the new type when it is grabbed. The
        // type number in the file name keeps the pictures apart.
        test::RunPosted();
        ASSERT_EQ(view->Chart()->Type(), ChartTypeOfCommand(command));
        EXPECT_TRUE(test::SaveScreenshot(
            frame_.get(), QStringLiteral("chart_stock_quantity_%1").arg(view->Chart()->Type())));
    }
    ChartPeriod year;
    year.year = DemoYear();
    year.firstMonth = 1;
    year.lastMonth = 12;
    // The request goes straight to the view, so no period dialog appears. The information bar must
    // follow the view's title all the same.
    ASSERT_TRUE(view->RequestSales(CGraphView::RequestMonthSales, year));
    EXPECT_EQ(frame_->InfoBar()->Text(), Y() + "年01月——12月 月销售对比图");
    for (int command : kTypeCommands) {
        frame_->OnCommand(command);
        test::RunPosted();
        EXPECT_TRUE(test::SaveScreenshot(
            frame_.get(), QStringLiteral("chart_monthly_sales_%1").arg(view->Chart()->Type())));
    }
}

TEST_F(DemoShopTest, AFormOpenedBeforeAPaneSwitchReachesTheReportView) {
    frame_->OnCommand(cmd::Partners);
    auto* form = frame_->findChild<CClientDlg*>();
    ASSERT_NE(form, nullptr);
    // Remembered to prove that the pane switch does not replace the report view which the open
    // form was given.
    CDepotView* before = frame_->ReportView();
    frame_->OnCommand(cmd::StockQuantityChart);
    test::RunPosted();
    ASSERT_EQ(frame_->RightPaneType(), CMainFrame::kChartPane);
    // The report view is kept behind the chart view, and the form's browse brings it back.
    CDepotView* now = frame_->ReportView();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now, before);
    EXPECT_FALSE(now->isVisible());
    // Forms get their report view from this context, so it must still point to the kept view while
    // the chart is in front.
    EXPECT_EQ(frame_->Context().view, now);

    test::ClickControl(form, CClientDlg::IdCustomer);
    // Browse fills the report view from the form's list, here the customers chosen just before.
    test::ClickControl(form, CClientDlg::IdBrowse);
    test::RunPosted();
    ASSERT_EQ(frame_->ReportView(), now);
    EXPECT_GE(now->RowCountShown(), 20);  // the demo's customers
}

TEST_F(DemoShopTest, KestrelAdminWritesTheSamePictureAsTheView) {
    test::TempDir out;
    const std::string file = out.File("monthly.png");
    // The period and the size must match those given to the view below, or the two pictures could
    // not be equal.
    const test::AdminOutcome chart = test::RunAdminJoined(
        {"chart", "monthly", "--db", dir_->File("Depot.mdb"), "--type", "30", "--year",
         std::to_string(DemoYear()), "--first-month", "1", "--last-month", "12", "--width", "900",
         "--height", "560", "--png", file},
        out);
    ASSERT_EQ(chart.status, 0) << chart.output;

    CGraphView view(state_);
    view.resize(900, 560);
    ChartPeriod year;
    year.year = DemoYear();
    year.firstMonth = 1;
    year.lastMonth = 12;
    ASSERT_TRUE(view.RequestSales(CGraphView::RequestMonthSales, year));
    // The type command comes after the request, since it needs figures and a request starts with
    // bars.
    ASSERT_TRUE(view.OnChartTypeCommand(cmd::ChartBars3D));
    const std::string mine = out.File("view.png");
    ASSERT_TRUE(view.ExportImage(QString::fromStdString(mine)));
    const QImage a(QString::fromStdString(file)), b(QString::fromStdString(mine));
    ASSERT_EQ(a.size(), QSize(900, 560));
    // Both pictures are brought to one pixel format, so that the comparison is about colours and
    // not about how each file stored them.
    EXPECT_TRUE(a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace kestrel
