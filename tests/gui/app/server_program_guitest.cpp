// The program on a database server beside another process: started with a server in setup.ini,
// logged in, its main window shows in the stock report what a kestrel-admin import posted
// meanwhile; what the program then posts, a second process reads at once.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "core/app/Settings.h"
#include "core/data/Csv.h"
#include "core/reports/ReportRequest.h"
#include "core/stock/StockLedger.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"
#include "gui/app/CDepotApp.h"
#include "gui/app/CLoginDlg.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/CSkin.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/reports/CDepotView.h"
#include "gui/ui/MessageService.h"
#include "tools/AdminReportRun.h"
#include "tools/VoucherWriters.h"

namespace fs = std::filesystem;

namespace kestrel {
namespace {

using ui::FindControl;
using ui::MessageService;

// The stock report's line of the goods as the main window shows it: its cells joined by ','.
std::string StockLineShown(CMainFrame& frame, const std::string& goods) {
    CDepotView* view = frame.ReportView();
    ReportRequest request;
    request.request = 1228;
    request.stockScope = ReportRequest::StockScope::All;
    EXPECT_TRUE(view->RunReportRequest(request)) << MessageService::LastText().toStdString();
    for (const auto& row : view->Report().rows) {
        if (std::find(row.begin(), row.end(), goods) == row.end())
            continue;
        std::string line;
        for (const auto& cell : row) line += (line.empty() ? "" : ",") + cell;
        return line;
    }
    return {};
}

TEST(ServerProgramTest, TheProgramAndAnImportSeeEachOthersPostings) {
    SKIP_WITHOUT_SERVER(test::Engine::Server);
    test::TempDir dir;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path().string())));
    fs::create_directories(dir.Path() / "program");
    fs::create_directories(dir.Path() / "skin");
    std::ofstream(dir.Path() / "skin" / "plain.smf")
        << "[Skin]\nName=Plain\n[Dialog]\n\n[MainFrame]\n";
    MessageService::BeginScript();

    test::TestDatabase shop(test::Engine::Server);
    ASSERT_TRUE(shop.Ready());
    test::writers::FillShop(shop.Source(), 1);
    IniFile((dir.Path() / "program" / "setup.ini").string()).Set("Settings", "Path", shop.Source());
    test::WhenModal<CLoginDlg>([](CLoginDlg* dlg) { test::ClickControl(dlg, CLoginDlg::IdLogin); });
    {
        CDepotApp app(QString::fromStdString((dir.Path() / "program").string()));
        ASSERT_TRUE(app.InitInstance()) << MessageService::LastText().toStdString();
        ASSERT_NE(app.MainFrame(), nullptr);
        test::RunPosted();
        EXPECT_EQ(StockLineShown(*app.MainFrame(), "雪碧"), "");

        // Another machine's import while the program runs.
        const std::string csv = dir.File("in.csv");
        {
            std::ofstream out(csv, std::ios::binary);
            WriteCsvRecord(out, {"direction", "date", "mode", "partner", "category", "goods",
                                 "quantity", "price"});
            WriteCsvRecord(out, {"in", "2024-05-02", "采购入库", "供0", "饮料", "雪碧", "7", "2"});
        }
        test::AdminOutcome o =
            test::RunAdmin({"import", "vouchers", csv, "--db", shop.Source()}, dir);
        ASSERT_EQ(o.status, 0) << o.out << o.err;
        EXPECT_NE(StockLineShown(*app.MainFrame(), "雪碧").find(",个,2.00,7.00,14.00"),
                  std::string::npos)
            << StockLineShown(*app.MainFrame(), "雪碧");
        app.MainFrame()->resize(1280, 800);
        test::RunPosted();
        EXPECT_TRUE(test::SaveScreenshot(app.MainFrame(), "server_stock_report"));

        // The program posts (through the ledger the stock-out form posts with); another process
        // reads it.
        StockLedger ledger(app.State());
        JournalLine line;
        line.date = DateTime(2024, 5, 3);
        line.category = "饮料";
        line.goods = "雪碧";
        line.unit = "个";
        line.partner = "客0";
        line.mode = "销售出库";
        line.quantity = 5;
        line.price = 4;
        line.amount = 20;
        line.defaultInPrice = 2;
        const PostResult posted = ledger.PostStockOutLine(line);
        ASSERT_TRUE(posted.ok) << posted.text;
        o = test::RunAdmin({"report", "stock", "--all", "--db", shop.Source()}, dir);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find("饮料,雪碧,,,个,2.00,2.00,4.00"), std::string::npos) << o.out;
        app.ExitInstance();
    }
    MessageService::EndScript();
    CSkin::Instance().SetSearchFolders({});
    QDir::setCurrent(previous);
}

}  // namespace
}  // namespace kestrel
