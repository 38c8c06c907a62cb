#pragma once
// Every command of the main window: its id, menu text, place in the menus and in the
// navigation bar, the right it needs and the pane it shows. The main window builds its menus,
// toolbar and navigation bar from these tables and routes every command through
// CommandAllowed before it runs. Plain data, no Qt.
#include <string>
#include <vector>

#include "core/common/ChartCatalogue.h"
#include "core/common/ReportCatalogue.h"
#include "core/common/Rights.h"

namespace kestrel {

struct AppState;

// Command ids (menu 130, toolbar 142).
namespace cmd {
inline constexpr int StockIn = 32771;
inline constexpr int StockOut = 32772;
inline constexpr int ChangePassword = 32773;
inline constexpr int SwitchOperator = 32774;
inline constexpr int Company = 32775;
inline constexpr int Partners = 32776;
inline constexpr int Goods = 32777;
inline constexpr int Modes = 32778;
inline constexpr int Power = 32779;
inline constexpr int Misc = 32780;
inline constexpr int StockReport = 32781;
inline constexpr int OverLimitReport = 32782;
inline constexpr int SupplierSupplySummary = 32783;
inline constexpr int SupplierSupplyDetail = 32784;
inline constexpr int GoodsPurchaseSummary = 32785;
inline constexpr int GoodsPurchaseDetail = 32786;
inline constexpr int CustomerSalesSummary = 32787;
inline constexpr int CustomerSalesDetail = 32788;
inline constexpr int GoodsSalesSummary = 32789;
inline constexpr int GoodsSalesDetail = 32790;
inline constexpr int CustomerGainSummary = 32791;
inline constexpr int GoodsGainSummary = 32792;
inline constexpr int StockOutJournal = 32793;
inline constexpr int YearSales = 32794;
inline constexpr int StockInJournal = 32795;
inline constexpr int WebPage = 32797;
inline constexpr int Mail = 32798;
inline constexpr int Help = 32799;
inline constexpr int UpgradeDatabase = 32800;
inline constexpr int CustomerGainDetail = 32801;
inline constexpr int GoodsGainDetail = 32802;
inline constexpr int ChartLines2D = 32805;
inline constexpr int ChartPie2D = 32806;
inline constexpr int ChartBars2D = 32807;
inline constexpr int ChartBars3D = 32811;
inline constexpr int ChartStacked2D = 32813;
inline constexpr int ChartLines3D = 32814;
inline constexpr int ChartPie3D = 32815;
inline constexpr int ChartStacked3D = 32816;
inline constexpr int StockQuantityChart = 32820;
inline constexpr int StockValueChart = 32821;
inline constexpr int DaySales = 32822;
inline constexpr int MonthSales = 32823;
inline constexpr int DaySalesChart = 32824;
inline constexpr int MonthSalesChart = 32825;
inline constexpr int YearSalesChart = 32826;
inline constexpr int History = 32827;
inline constexpr int SuperAdmin = 32828;
inline constexpr int Staff = 32829;
inline constexpr int ExportExcel = 32830;
inline constexpr int PrintFormat = 32831;
inline constexpr int Calculator = 32832;
inline constexpr int Editor = 32833;
inline constexpr int Inquire = 32834;
inline constexpr int Stocktaking = 32835;
inline constexpr int VoucherQuery = 32836;
inline constexpr int CustomerGoodsSummary = 32837;
inline constexpr int SupplierGoodsSummary = 32838;
inline constexpr int SupplierGoodsDetail = 32839;
inline constexpr int CustomerGoodsDetail = 32840;
inline constexpr int CustomerGoodsGainSummary = 32841;
inline constexpr int CustomerGoodsGainDetail = 32842;
inline constexpr int SellerReport = 32843;
inline constexpr int FlowCompare = 32844;
inline constexpr int Fund = 32845;
inline constexpr int GoodsFlowDetail = 32846;
inline constexpr int ExportPdf = 32850;  // 导出为PDF
inline constexpr int PrintSetup = 57606;
inline constexpr int Print = 57607;
inline constexpr int PrintDirect = 57608;
inline constexpr int PrintPreview = 57609;
inline constexpr int About = 57664;
inline constexpr int Exit = 57665;
}  // namespace cmd

// Who may run a command.
enum class Access {
    Anyone,         // no right needed
    Right,          // the login user's right flag
    Administrator,  // only the user "管理员" (history, super administration, upgrade)
};

// What the main window does before the command's own action.
enum class Pane {
    Keep,    // nothing
    Report,  // ShowRightPane(1)
    Chart,   // ShowRightPane(2)
};

struct CommandInfo {
    int id = 0;
    std::string text;  // menu or tool tip text
    Access access = Access::Anyone;
    Right right = RightInput;  // when access is Access::Right
    Pane pane = Pane::Keep;
    int request = 0;  // report or chart request the command sends, 0 for none
    int kind = -1;    // query kind or period mode handed to the query dialog, -1 for none
    // The navigation bar's and the rights dialog's text; empty: the menu text without its
    // accelerator and padding (CommandLabel).
    std::string label;
    const ReportInfo* report = nullptr;  // the one report the command asks for, if any
    const ChartInfo* chart = nullptr;    // the one chart the command asks for, if any
};

// Every command, in menu order.
const std::vector<CommandInfo>& Commands();
const CommandInfo* FindCommand(int id);
// The command's name where no menu shows it: "入库" for "入库(&I)", "盘点" for "盘    点".
std::string CommandLabel(const CommandInfo& command);

// The rights check of every command: false when the login user may not run it.
bool CommandAllowed(const CommandInfo& command, const AppState& state);
inline constexpr const char* kNoRightText = "您还没有这个权限！";
inline constexpr const char* kNoRightCaption = "无权限";

// Menu 130: top-level menus with their entries. An entry is a command id, a separator
// (id 0) or a submenu (id -1 with its own entries).
struct MenuEntry {
    int id = 0;
    std::string text;  // submenus only
    std::vector<MenuEntry> entries;
};
struct MenuDef {
    std::string title;
    std::vector<MenuEntry> entries;
};
const std::vector<MenuDef>& MainMenu();

// Toolbar 142 in order; 0 is a separator.
const std::vector<int>& ToolbarCommands();

// The navigation bar: nine folders of items, each item with its caption (the command's label
// unless it has one of its own), its image index in the bar's image list and the command it
// runs.
struct NavItem {
    std::string caption;
    int image = 0;
    int commandId = 0;
};
struct NavFolder {
    std::string name;
    std::vector<NavItem> items;
};
const std::vector<NavFolder>& NavigationFolders();
// The item at folder/item, or nullptr when that position has no entry.
const NavItem* FindNavItem(int folder, int item);

}  // namespace kestrel
