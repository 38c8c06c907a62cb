// The main window on a real database: rights check of every command, right-pane switching,
// navigation clicks, switch of operator, and the upgrades of window creation.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "core/app/CommandTable.h"
#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "core/data/FreeSpace.h"
#include "core/data/Schema.h"
#include "fixtures/Databases.h"
#include "fixtures/FormChecks.h"
#include "fixtures/TempDir.h"
#include "gui/app/CAboutDlg.h"
#include "gui/app/CInfoBar.h"
#include "gui/app/CLoginDlg.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/FormRegistry.h"
#include "gui/app/KeyboardLocks.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/charts/CGraphView.h"
#include "gui/reports/CDepotView.h"
#include "gui/stock/CStockOutDlg.h"
#include "gui/ui/CGfxOutBarCtrl.h"
#include "gui/ui/MessageService.h"

using kestrel::ui::FindControl;
using kestrel::ui::MessageService;

namespace kestrel {
namespace {

// Takes a command's form opener out of the registry while it lives (every command is built, so
// this is how a test gets one that is not), and puts it back.
struct WithoutOpener {
    explicit WithoutOpener(int id) : id(id), opener(TakeFormOpener(id)) {}
    ~WithoutOpener() { RegisterFormOpener(id, std::move(opener)); }
    int id;
    FormOpener opener;
};

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override { MessageService::BeginScript(); }
    void TearDown() override {
        frame_.reset();
        MessageService::EndScript();
    }

    // Opens the database file and creates the main window on it for the user.
    void Open(const std::string& user, const Rights& rights) {
        db_ = std::make_unique<test::OpenDatabase>(path_);
        state_.database = &db_->db;
        state_.catalog = &db_->catalog;
        state_.connectionText = db_->connectionText;
        state_.databasePath = path_;
        state_.configPath = dir_.File("setup.ini");
        state_.loginName = user;
        state_.rights = rights;
        ini_ = IniFile(state_.configPath);
        frame_ = std::make_unique<CMainFrame>(state_, ini_);
        frame_->resize(1000, 700);
        frame_->openUrl = [this](const QUrl& url) {
            opened_ << url.toString();
            return true;
        };
        frame_->startProgram = [this](const QString& program, const QStringList&) {
            opened_ << program;
            return true;
        };
    }
    void AddUser(const std::string& user, const std::vector<std::string>& rights) {
        test::OpenDatabase open(path_);
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM power"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("user", user);
        for (const auto& r : rights) rs.WriteField(r, 1);
        ASSERT_TRUE(rs.SaveRow());
    }
    static Rights All() {
        Rights r;
        r.fill(true);
        return r;
    }

    test::TempDir dir_;
    std::string path_ = dir_.File("Depot.mdb");
    AppState state_;
    IniFile ini_;
    std::unique_ptr<test::OpenDatabase> db_;
    std::unique_ptr<CMainFrame> frame_;
    QStringList opened_;
};

// Every command of the menus and the navigation bar either reaches its handler (the action is
// enabled exactly when the window has something to run for it) or is shown disabled with a tip
// that says it cannot be used yet; a navigation item is enabled exactly when its command is.
// The goods form's opener is taken out for the while, so that there is a command without one.
TEST_F(MainFrameTest, EveryCommandReachesAHandlerOrIsDisabledWithItsTip) {
    WithoutOpener withoutGoodsForm(cmd::Goods);
    ASSERT_TRUE(withoutGoodsForm.opener);
    test::MakeDatabase(path_);
    Open("管理员", All());
    frame_->show();
    test::RunPosted();
    int notBuilt = 0;
    for (const CommandInfo& c : Commands()) {
        SCOPED_TRACE(c.id);
        QAction* action = frame_->Action(c.id);
        ASSERT_NE(action, nullptr) << c.text;
        EXPECT_EQ(action->isEnabled(), frame_->IsCommandAvailable(c.id)) << c.text;
        // The chart types and the export wait for their pane; everything else disabled is not
        // built yet and says so.
        const bool waitsForItsPane =
            c.id == cmd::ExportExcel || (c.id >= cmd::ChartLines2D && c.id <= cmd::ChartStacked3D);
        if (!action->isEnabled() && !waitsForItsPane) {
            ++notBuilt;
            EXPECT_TRUE(action->toolTip().contains(QStringLiteral("还不能使用"))) << c.text;
        }
    }
    EXPECT_FALSE(frame_->Action(cmd::Goods)->isEnabled());
    EXPECT_GE(notBuilt, 1);
    ui::CGfxOutBarCtrl* bar = frame_->NavigationBar();
    int goodsItems = 0;
    for (int folder = 0; folder < bar->FolderCount(); ++folder) {
        for (int item = 0; item < bar->ItemCount(folder); ++item) {
            const NavItem* nav = FindNavItem(folder, item);
            ASSERT_NE(nav, nullptr);
            QAction* action = frame_->Action(nav->commandId);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(bar->IsItemEnabled(folder, item), action->isEnabled())
                << folder << "/" << item;
            if (nav->commandId == cmd::Goods) {
                ++goodsItems;
                EXPECT_EQ(bar->ItemToolTip(folder, item), action->toolTip());
            }
        }
    }
    EXPECT_GE(goodsItems, 1);
    // With its opener back the command is live again.
    RegisterFormOpener(cmd::Goods, withoutGoodsForm.opener);
    frame_->UpdateCommandStates();
    EXPECT_TRUE(frame_->Action(cmd::Goods)->isEnabled());
    EXPECT_FALSE(frame_->Action(cmd::Goods)->toolTip().contains(QStringLiteral("还不能使用")));
}

// The right each command needs, as the rights table lists them.
struct RightCase {
    int command;
    Right right;
};
const RightCase kRightCases[] = {
    {32771, RightInput},
    {32772, RightOutput},
    {32775, RightName},
    {32776, RightClient},
    {32777, RightGoods},
    {32829, RightTaster},
    {32845, RightFund},
    {32778, RightMode},
    {32831, RightPrnt},
    {32779, RightPower},
    {32780, RightMisc},
    {32781, RightStocks},
    {32782, RightAlarm},
    {32834, RightInquire},
    {32835, RightGather},
    {32836, RightPaper},
    {32844, RightWasteaccount},
    {32846, RightGoodsFlowDetail},
    {32843, RightSeller},
    {32795, RightIndetail},
    {32793, RightOutdetail},
    {32783, RightInclientgather},
    {32784, RightInclientdetail},
    {32785, RightIngoodsgather},
    {32786, RightIngoodsdetail},
    {32838, RightInclientgoodsgather},
    {32839, RightInclientgoodsdetail},
    {32787, RightOutclientgather},
    {32788, RightOutclientdetail},
    {32789, RightOutgoodsgather},
    {32790, RightOutgoodsdetail},
    {32837, RightOutclientgoodsgather},
    {32840, RightOutclientgoodsdetail},
    {32791, RightGainclientgather},
    {32801, RightGainclientdetail},
    {32792, RightGaingoodsgather},
    {32802, RightGaingoodsdetail},
    {32841, RightGainclientgoodsgather},
    {32842, RightGainclientgoodsdetail},
    {32822, RightGainday},
    {32823, RightGainmonth},
    {32794, RightGainyear},
    {32820, RightStocksnum},
    {32821, RightStocksvalue},
    {32824, RightGraphday},
    {32825, RightGraphmonth},
    {32826, RightGraphyear},
};

TEST_F(MainFrameTest, EveryCommandWithARightIsRefusedWithoutItAndThePaneStays) {
    test::MakeDatabase(path_);
    Open("clerk", All());
    int checked = 0;
    for (const CommandInfo& command : Commands()) {
        if (command.access != Access::Right)
            continue;
        ++checked;
        state_.rights = All();
        state_.rights[command.right] = false;
        CDepotView* viewBefore = frame_->ReportView();
        MessageService::ClearShown();
        frame_->OnCommand(command.id);
        test::RunPosted();
        ASSERT_FALSE(MessageService::Shown().empty()) << command.id;
        EXPECT_EQ(MessageService::Shown().front().text, "您还没有这个权限！") << command.id;
        EXPECT_EQ(MessageService::Shown().front().caption, "无权限") << command.id;
        EXPECT_EQ(MessageService::Shown().size(), 1u) << command.id;
        EXPECT_EQ(frame_->RightPaneType(), CMainFrame::kReportPane) << command.id;
        EXPECT_EQ(frame_->ReportView(), viewBefore) << command.id;
    }
    EXPECT_EQ(checked, static_cast<int>(std::size(kRightCases)));
    for (const RightCase& c : kRightCases) {
        const CommandInfo* command = FindCommand(c.command);
        ASSERT_NE(command, nullptr) << c.command;
        EXPECT_EQ(command->access, Access::Right) << c.command;
        EXPECT_EQ(command->right, c.right) << c.command;
    }
}

TEST_F(MainFrameTest, AdministratorOnlyCommandsAndFreeCommands) {
    test::MakeDatabase(path_);
    Open("clerk", All());
    for (int id : {cmd::History, cmd::SuperAdmin, cmd::UpgradeDatabase}) {
        MessageService::ClearShown();
        frame_->OnCommand(id);
        EXPECT_EQ(MessageService::LastText(), "您还没有这个权限！") << id;
    }
    // Help, web page and mail need no right; without a configured site the web page is the
    // help page's contact section.
    state_.rights = Rights{};
    MessageService::ClearShown();
    for (int id : {cmd::Help, cmd::WebPage, cmd::Mail}) frame_->OnCommand(id);
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
    ASSERT_EQ(opened_.size(), 3);
    EXPECT_TRUE(opened_[0].endsWith("help/index.html")) << opened_[0].toStdString();
    EXPECT_TRUE(opened_[1].endsWith("help/index.html#contact")) << opened_[1].toStdString();
    EXPECT_TRUE(opened_[2].startsWith("mailto:")) << opened_[2].toStdString();
    // The calculator as configured, with its arguments split off.
    ini_.Set("Settings", "Calculator", "/usr/bin/true --calc");
    frame_->OnCommand(cmd::Calculator);
    EXPECT_EQ(opened_.value(3), "/usr/bin/true");

    // When no program opens them, each says so.
    frame_->openUrl = [](const QUrl&) { return false; };
    struct Case {
        int command;
        const char* start;
    };
    for (const Case& c : {Case{cmd::Help, "没有可以打开帮助文件的程序！"},
                          Case{cmd::WebPage, "没有可以打开网页的程序！"},
                          Case{cmd::Mail, "没有可以发送邮件的程序！"}}) {
        MessageService::ClearShown();
        frame_->OnCommand(c.command);
        ASSERT_EQ(MessageService::Shown().size(), 1u) << c.command;
        EXPECT_TRUE(MessageService::LastText().startsWith(QString::fromUtf8(c.start)))
            << MessageService::LastText().toStdString();
    }
}

TEST_F(MainFrameTest, CommandsWithoutAFormAreDisabledButPresent) {
    WithoutOpener withoutGoodsForm(cmd::Goods);
    ASSERT_TRUE(withoutGoodsForm.opener);
    test::MakeDatabase(path_);
    Open("管理员", All());
    QStringList menuTexts;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator())
                menuTexts << a->text();
        }
    };
    for (QAction* top : frame_->menuBar()->actions()) walk(top->menu());
    for (const CommandInfo& command : Commands()) {
        QAction* action = frame_->Action(command.id);
        ASSERT_NE(action, nullptr) << command.id;
        if (command.id != cmd::Calculator && command.id != cmd::Editor) {
            EXPECT_TRUE(menuTexts.contains(QString::fromStdString(command.text))) << command.id;
        }
        const bool chartRequest = command.pane == Pane::Chart && command.request != 0;
        const bool hasForm = FindFormOpener(command.id) != nullptr || command.id == cmd::Power ||
                             command.id == cmd::Misc || chartRequest;
        if (command.access == Access::Right) {
            EXPECT_EQ(action->isEnabled(), hasForm) << command.id;
        }
    }
    EXPECT_TRUE(frame_->Action(cmd::SwitchOperator)->isEnabled());
    EXPECT_TRUE(frame_->Action(cmd::About)->isEnabled());
    // Chart types only with a chart built in the chart pane.
    EXPECT_FALSE(frame_->Action(cmd::ChartBars2D)->isEnabled());
    EXPECT_EQ(frame_->ToolBar()->actions().size(), 16);

    // A command not built yet says so in its tool tip, and its navigation item is greyed with
    // the same tip; a built one is live.
    auto* bar = frame_->NavigationBar();
    int disabledItems = 0;
    for (int folder = 0; folder < bar->FolderCount(); ++folder) {
        for (int item = 0; item < bar->ItemCount(folder); ++item) {
            const NavItem* entry = FindNavItem(folder, item);
            const int id = entry ? entry->commandId : 0;
            QAction* action = id ? frame_->Action(id) : nullptr;
            if (!action || id == cmd::ExportExcel)
                continue;
            EXPECT_EQ(bar->IsItemEnabled(folder, item), action->isEnabled()) << id;
            if (!action->isEnabled()) {
                ++disabledItems;
                EXPECT_TRUE(action->toolTip().endsWith(QStringLiteral("在这个版本中还不能使用。")))
                    << id;
                EXPECT_EQ(bar->ItemToolTip(folder, item), action->toolTip());
            }
        }
    }
    EXPECT_TRUE(bar->IsItemEnabled(0, 0));  // 入库
    EXPECT_GE(disabledItems, 1);
}

// The right-hand pane shows one of two views made with the window; the hidden one keeps what
// it showed, and the information bar shows the title of the one shown.
TEST_F(MainFrameTest, ShowRightPaneKeepsBothViews) {
    test::MakeDatabase(path_);
    Open("管理员", All());
    frame_->show();
    CDepotView* report = frame_->ReportView();
    CGraphView* chart = frame_->ChartView();
    ASSERT_NE(report, nullptr);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(frame_->ShowRightPane(1));
    EXPECT_EQ(frame_->ReportView(), report);
    EXPECT_TRUE(report->isVisible());

    report->AddColumn("名称", Align::Left, 100);
    report->AddRow({"螺丝"});
    report->SetReportTitle("库存报表");
    EXPECT_EQ(frame_->InfoBar()->Text(), "库存报表");

    EXPECT_TRUE(frame_->ShowRightPane(2));
    EXPECT_EQ(frame_->RightPaneType(), 2);
    EXPECT_EQ(frame_->ChartView(), chart);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_FALSE(report->isVisible());
    EXPECT_FALSE(chart->ChartBuilt());
    EXPECT_EQ(frame_->InfoBar()->Text(), chart->ChartTitle());
    // A form still reaches the report view, hidden behind the chart.
    EXPECT_EQ(frame_->Context().view, report);
    // A hidden report's new title waits until it is shown.
    report->SetReportTitle("超限报表");
    EXPECT_EQ(frame_->InfoBar()->Text(), chart->ChartTitle());

    EXPECT_TRUE(frame_->ShowRightPane(7));  // any other type is the report view
    EXPECT_EQ(frame_->RightPaneType(), 1);
    EXPECT_EQ(frame_->ReportView(), report);
    EXPECT_EQ(report->RowCountShown(), 1);
    EXPECT_EQ(frame_->InfoBar()->Text(), "超限报表");
    EXPECT_EQ(frame_->Splitter()->sizes().front(), CMainFrame::kPaneIdealWidth);
}

TEST_F(MainFrameTest, FormOpenerRunsAfterTheRightsCheckWithTheReportPaneShown) {
    test::MakeDatabase(path_);
    Open("管理员", All());
    // A report command's opener sees the report view made visible before it runs.
    int calls = 0;
    CDepotView* seen = nullptr;
    RegisterFormOpener(cmd::SupplierSupplySummary, [&](FormContext& context) {
        ++calls;
        seen = context.view;
    });
    frame_->ShowRightPane(2);
    frame_->UpdateCommandStates();
    EXPECT_TRUE(frame_->Action(cmd::SupplierSupplySummary)->isEnabled());
    frame_->OnCommand(cmd::SupplierSupplySummary);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame_->RightPaneType(), 1);
    EXPECT_EQ(seen, frame_->ReportView());

    state_.rights[RightInclientgather] = false;
    frame_->OnCommand(cmd::SupplierSupplySummary);
    EXPECT_EQ(calls, 1);
    RegisterFormOpener(cmd::SupplierSupplySummary, nullptr);
}

TEST_F(MainFrameTest, NavigationClicksRunTheSameCommands) {
    test::MakeDatabase(path_);
    Rights rights = All();
    rights[RightInput] = false;
    Open("clerk", rights);
    frame_->show();
    auto* bar = frame_->NavigationBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->FolderCount(), 9);
    EXPECT_EQ(bar->ItemText(0, 0), "入库");

    // 入库 in folder 0: refused like the menu command, after the click has returned.
    const QRect item = bar->ItemRect(0);
    ASSERT_FALSE(item.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(MessageService::Shown().empty());
    test::RunPosted();
    EXPECT_EQ(MessageService::LastText(), "您还没有这个权限！");
    EXPECT_EQ(frame_->LastNavFolder(), 0);
    EXPECT_EQ(frame_->LastNavItem(), 0);
    EXPECT_EQ(frame_->RightPaneType(), 1);

    // Positions without an entry do nothing.
    MessageService::ClearShown();
    frame_->RunNavigationItem(0, 6);
    frame_->RunNavigationItem(9, 0);
    test::RunPosted();
    EXPECT_TRUE(MessageService::Shown().empty());

    // 导出到Excel while a chart is shown.
    frame_->ShowRightPane(2);
    frame_->RunNavigationItem(0, 3);
    test::RunPosted();
    EXPECT_EQ(MessageService::LastText(), "只有报表才能导出，图表不能导出！");

    // 帮助 folder: 访问站点 opens the configured web page.
    ini_.Set("Settings", "WebPage", "https://example.org/kestrel");
    frame_->RunNavigationItem(8, 1);
    test::RunPosted();
    EXPECT_EQ(opened_.value(0), "https://example.org/kestrel");
}

// The command states and the lock indicators follow what they show, with no timer behind them:
// a chart pane's chart types are live as soon as it shows a chart and grey again with the report
// pane; a lock key shows in the status bar as soon as it is let go.
TEST_F(MainFrameTest, StatesFollowTheirCausesWithoutPolling) {
    test::MakeDatabase(path_);
    Open("管理员", All());
    frame_->show();
    QAction* pie = frame_->Action(cmd::ChartPie2D);
    ASSERT_NE(pie, nullptr);
    EXPECT_FALSE(pie->isEnabled());
    frame_->OnCommand(cmd::StockQuantityChart);
    EXPECT_EQ(frame_->RightPaneType(), 2);
    EXPECT_EQ(pie->isEnabled(), frame_->ChartView()->CanChangeChartType());
    frame_->ShowRightPane(1);
    EXPECT_FALSE(pie->isEnabled());

    auto* num = frame_->findChild<QLabel*>(QStringLiteral("NumLockIndicator"));
    ASSERT_NE(num, nullptr);
    ASSERT_NE(frame_->Locks(), nullptr);
    const bool before = frame_->Locks()->IsOn(KeyboardLocks::Num);
    EXPECT_EQ(num->isEnabled(), before);
    QTest::keyRelease(frame_->windowHandle(), Qt::Key_NumLock);
    EXPECT_EQ(num->isEnabled(), frame_->Locks()->IsOn(KeyboardLocks::Num));
    if (!std::filesystem::exists("/sys/class/leds")) {
        EXPECT_NE(num->isEnabled(), before);
    }
}

TEST_F(MainFrameTest, SwitchOperatorReloadsRightsAndTitle) {
    test::MakeDatabase(path_);
    AddUser("clerk", {"input", "gather"});
    Open("管理员", All());
    EXPECT_EQ(frame_->windowTitle(), "Kestrel  当前用户：管理员");

    // Cancel changes nothing.
    test::WhenModal<CLoginDlg>([](CLoginDlg* dlg) { test::ClickControl(dlg, CLoginDlg::IdClose); });
    frame_->OnCommand(cmd::SwitchOperator);
    EXPECT_EQ(state_.loginName, "管理员");
    EXPECT_TRUE(state_.rights[RightPower]);

    // Through the navigation bar (folder 0, item 5) to clerk.
    test::WhenModal<CLoginDlg>([](CLoginDlg* dlg) {
        FindControl<QComboBox>(dlg, CLoginDlg::IdUserName)->setEditText("clerk");
        test::ClickControl(dlg, CLoginDlg::IdLogin);
    });
    frame_->RunNavigationItem(0, 5);
    test::RunPosted();
    EXPECT_EQ(state_.loginName, "clerk");
    EXPECT_EQ(frame_->windowTitle(), "Kestrel  当前用户：clerk");
    EXPECT_TRUE(state_.rights[RightInput]);
    EXPECT_TRUE(state_.rights[RightGoodsFlowDetail]);
    EXPECT_FALSE(state_.rights[RightPower]);
    frame_->OnCommand(cmd::Power);
    EXPECT_EQ(MessageService::LastText(), "您还没有这个权限！");
}

TEST_F(MainFrameTest, SwitchOperatorClosesFormsWithoutTheRightAndFollowsTheOthers) {
    test::MakeDatabase(path_);
    AddUser("clerk", {"output"});
    Open("管理员", All());
    state_.loginIsOperator = true;
    frame_->show();
    frame_->OnCommand(cmd::StockIn);
    frame_->OnCommand(cmd::StockOut);
    frame_->OnCommand(cmd::Partners);
    auto visible = [this](const char* name) {
        int n = 0;
        for (QDialog* d : frame_->findChildren<QDialog*>())
            n += d->isVisible() && d->objectName() == QLatin1String(name);
        return n;
    };
    auto partnersShown = [this] {
        for (QDialog* d : frame_->findChildren<QDialog*>())
            if (d->isVisible() && d->windowTitle() == QStringLiteral("往来客户资料"))
                return true;
        return false;
    };
    ASSERT_EQ(visible("CStockInDlg"), 1);
    ASSERT_EQ(visible("CStockOutDlg"), 1);
    ASSERT_TRUE(partnersShown());
    QDialog* stockOut = frame_->findChild<QDialog*>(QStringLiteral("CStockOutDlg"));
    ASSERT_NE(stockOut, nullptr);
    EXPECT_EQ(FindControl<QLineEdit>(stockOut, CStockOutDlg::IdOperator)->text(),
              QStringLiteral("管理员"));
    CDepotView* view = frame_->ReportView();
    view->AddColumn("名称", Align::Left, 100);
    view->AddRow({"甲公司"});
    view->SetReportTitle("客户清单");

    test::WhenModal<CLoginDlg>([](CLoginDlg* dlg) {
        FindControl<QComboBox>(dlg, CLoginDlg::IdUserName)->setEditText("clerk");
        test::ClickControl(dlg, CLoginDlg::IdLogin);
    });
    frame_->OnCommand(cmd::SwitchOperator);
    ASSERT_EQ(state_.loginName, "clerk");
    // Stock-in and the partners are not the clerk's; stock-out is, under the clerk's name.
    EXPECT_EQ(visible("CStockInDlg"), 0);
    EXPECT_FALSE(partnersShown());
    ASSERT_EQ(visible("CStockOutDlg"), 1);
    EXPECT_EQ(FindControl<QLineEdit>(stockOut, CStockOutDlg::IdOperator)->text(),
              QStringLiteral("clerk"));
    // The partner list shown for the administrator is gone.
    ASSERT_NE(frame_->ReportView(), nullptr);
    EXPECT_EQ(frame_->ReportView()->model()->rowCount(), 0);
    EXPECT_NE(frame_->InfoBar()->Text(), "客户清单");
}

TEST_F(MainFrameTest, WindowCreationUpgradesAnOlderDatabaseAndLoadsSettings) {
    test::MakeOlderDatabase(path_, {{"misc"},
                                    {{"name", "address"},
                                     {"name", "zip"},
                                     {"name", "phone"},
                                     {"decimal", "stocks_zero"},
                                     {"decimal", "havepaper"}}});
    {
        test::OpenDatabase open(path_);
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM [decimal]"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("amount", 3);
        rs.WriteField("price", 4);
        rs.WriteField("spec", 1);
        rs.WriteField("stocks_close", 0);
        ASSERT_TRUE(rs.SaveRow());
        CADORecordset name(open.db);
        ASSERT_TRUE(name.OpenQuery("SELECT * FROM name"));
        ASSERT_TRUE(name.BeginAppend());
        name.WriteField("name", "星光五金");
        ASSERT_TRUE(name.SaveRow());
    }
    IniFile(dir_.File("setup.ini")).Set("Settings", "PicPath", "/srv/Pictures/");
    Open("管理员", All());
    EXPECT_TRUE(frame_->CreationMessages().empty());
    EXPECT_EQ(state_.company.name, "星光五金");
    EXPECT_EQ(state_.company.address, "");
    EXPECT_EQ(state_.quantityDecimals, 3);
    EXPECT_EQ(state_.priceDecimals, 4);
    EXPECT_TRUE(state_.batchNumbers);
    EXPECT_FALSE(state_.stockQueryCloses);
    EXPECT_FALSE(state_.voucherRequired);
    EXPECT_EQ(state_.picturePath, "/srv/Pictures/");
    EXPECT_TRUE(db_->catalog.HasTable("misc"));
    for (auto [table, column] : {std::pair{"name", "phone"}, {"decimal", "havepaper"}}) {
        CADOXTable t(db_->catalog);
        ASSERT_TRUE(t.OpenTable(table));
        bool found = false;
        for (long i = 0; i < t.ColumnCount(); ++i) found = found || t.ColumnNameAt(i) == column;
        EXPECT_TRUE(found) << table << "." << column;
    }
    // The connection sees the new table after the reconnect.
    CADORecordset misc(db_->db);
    EXPECT_TRUE(misc.OpenQuery("SELECT * FROM [misc]"));
}

TEST_F(MainFrameTest, DatabaseWithoutDecimalAsksForAnUpgradeAndKeepsDefaults) {
    test::MakeOlderDatabase(path_, {{"decimal", "misc"}, {}});
    IniFile(dir_.File("setup.ini")).Set("Settings", "PicPath", "/srv/pictures/");
    Open("管理员", All());
    ASSERT_EQ(frame_->CreationMessages().size(), 1u);
    EXPECT_EQ(MessageService::LastText(), "请先升级数据库！");
    EXPECT_EQ(state_.quantityDecimals, 2);
    EXPECT_EQ(state_.priceDecimals, 2);
    EXPECT_TRUE(state_.stockQueryCloses);
    EXPECT_FALSE(db_->catalog.HasTable("misc"));
    EXPECT_EQ(state_.picturePath, "");

    // 升级数据库 brings the file up to date and loads the settings.
    MessageService::ClearShown();
    frame_->OnCommand(cmd::UpgradeDatabase);
    EXPECT_TRUE(MessageService::LastText().startsWith("数据库升级成功！增加了2 个数据表"))
        << MessageService::LastText().toStdString();
    // In a clerk's words: no table names, and where the backup went.
    EXPECT_FALSE(MessageService::LastText().contains("misc"));
    EXPECT_TRUE(MessageService::LastText().contains("升级前的数据库备份在："));
    EXPECT_TRUE(db_->catalog.HasTable("decimal"));
    EXPECT_TRUE(db_->catalog.HasTable("misc"));
    EXPECT_EQ(state_.picturePath, "/srv/pictures/");
    frame_->OnCommand(cmd::UpgradeDatabase);
    EXPECT_EQ(MessageService::LastText(), "数据库已经是最新的结构，不需要升级。");
    // The status bar's key indicators speak Chinese too.
    QStringList labels;
    for (const QLabel* l : frame_->findChildren<QLabel*>()) labels << l->text();
    for (const char* word : {"大写", "数字", "滚动"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(word))) << word;
}

// A file of an older layout: 升级数据库 says how long the rewrite takes and rewrites the file
// only when the user says yes (after its backup); afterwards there is nothing left to do.
TEST_F(MainFrameTest, UpgradeRewritesAnOlderLayoutOnlyWhenTheUserSaysYes) {
    test::MakeDatabase(path_);
    test::MakeOlderLayout(path_);
    test::AddFillerAndFreeSpace(path_, 100'000, 1'000'000);
    Open("管理员", All());
    for (const bool yes : {false, true}) {
        MessageService::ClearShown();
        MessageService::QueueAnswer(yes);
        frame_->OnCommand(cmd::UpgradeDatabase);
        ASSERT_GE(MessageService::Shown().size(), 2u);
        const QString question = MessageService::Shown().front().text;
        EXPECT_TRUE(question.startsWith("升级还要重写数据库文件（")) << question.toStdString();
        EXPECT_TRUE(question.contains("秒")) << question.toStdString();
        EXPECT_EQ(ReadFreeSpace(path_).layout,
                  yes ? FreePageLayout::Incremental : FreePageLayout::None);
        if (yes)
            EXPECT_TRUE(MessageService::LastText().startsWith("数据库文件已重写，用时 "))
                << MessageService::LastText().toStdString();
        else
            EXPECT_EQ(MessageService::LastText(), "数据库已经是最新的结构，不需要升级。");
    }
    EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "Depot.bak"));
    // The connection works on the rewritten file.
    CADORecordset goods(*state_.database);
    EXPECT_TRUE(goods.OpenQuery("SELECT * FROM goods"));
    MessageService::ClearShown();
    frame_->OnCommand(cmd::UpgradeDatabase);
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::LastText(), "数据库已经是最新的结构，不需要升级。");
}

TEST_F(MainFrameTest, AboutShowsProductAndVersion) {
    test::MakeDatabase(path_);
    Rights none{};
    Open("clerk", none);
    QString product, version;
    test::WhenModal<CAboutDlg>([&](CAboutDlg* dlg) {
        product = FindControl<QLabel>(dlg, CAboutDlg::IdProduct)->text();
        version = FindControl<QLabel>(dlg, CAboutDlg::IdVersion)->text();
        EXPECT_TRUE(test::SaveScreenshot(dlg, "about_dialog"));
        test::ClickControl(dlg, CAboutDlg::IdOk);
    });
    frame_->RunNavigationItem(8, 0);
    test::RunPosted();
    EXPECT_EQ(product, "Kestrel");
    EXPECT_EQ(version, "版本 6.00");
}

TEST_F(MainFrameTest, MaximisedMainWindowScreenshot) {
    test::MakeDatabase(path_);
    Open("管理员", All());
    frame_->showMaximized();
    test::RunPosted();
    EXPECT_EQ(frame_->windowTitle(), "Kestrel  当前用户：管理员");
    EXPECT_EQ(frame_->InfoBar()->Text(), "信息提示栏");
    EXPECT_EQ(frame_->InfoBar()->BackgroundColor(), QColor(169, 169, 196));
    EXPECT_TRUE(test::SaveScreenshot(frame_.get(), "main_window"));
    frame_->NavigationBar()->SelectFolder(2);
    CDepotView* view = frame_->ReportView();
    view->AddColumn("类别", Align::Left, 100);
    view->AddColumn("货品名称", Align::Left, 160);
    view->AddColumn("数量", Align::Right, 90);
    view->AddColumn("金额", Align::Right, 100);
    view->AddRow({"五金", "螺丝 M6", "1200.00", "360.00"});
    view->AddRow({"五金", "扳手", "35.00", "875.00"});
    view->AddRow({"电器", "插线板", "48.00", "1440.00"});
    view->AddRow({"合计", "", "1283.00", "2675.00"});
    view->SetReportTitle("库存报表");
    test::RunPosted();
    EXPECT_EQ(frame_->InfoBar()->Text(), "库存报表");
    EXPECT_TRUE(test::SaveScreenshot(frame_.get(), "main_window_reports"));
    EXPECT_EQ(view->model()->rowCount(), 4);
    EXPECT_TRUE(view->isVisible());
    test::ExpectNoCutTexts(frame_.get());
}

}  // namespace
}  // namespace kestrel
