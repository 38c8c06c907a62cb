/*
 * Holds the program's commands and the places they appear in: main menu, toolbar and navigation
 * bar. Commands is the master table; the other tables refer to it by command id, and navigation
 * captions are derived from its texts. Each table is a function-local static, built on first call
 * and constant afterwards, so the pointers the lookup functions return stay valid. Whether a
 * command may run is decided separately by CommandAllowed, as the tables list commands regardless
 * of rights.
 */
#include "core/app/CommandTable.h"

#include <algorithm>

#include "core/common/AppState.h"
#include "core/data/Schema.h"

namespace kestrel {

namespace {

// RightInput only fills the field here: CommandAllowed does not look at the right of a command
// open to anyone. The pane is left as it is unless the caller names another.
CommandInfo Free(int id, const char* text, Pane pane = Pane::Keep) {
    return CommandInfo{id, text, Access::Anyone, RightInput, pane, 0, -1};
}
// Needs the given right and leaves the pane alone; the request is 0 and the last number -1, as for
// the other commands without a report or chart.
CommandInfo Form(int id, const char* text, Right right) {
    return CommandInfo{id, text, Access::Right, right, Pane::Keep, 0, -1};
}
// A command that asks for one report: its text, right, request and dialog are the catalogue's.
CommandInfo Report(int id, ReportId report) {
    const ReportInfo& r = ReportOf(report);
    // The query kind wins when the report has one, that is when it is 0 or more; otherwise the
    // period mode takes its place. A queryKind of -1 with a periodMode of 2 gives 2. The command
    // also keeps a pointer to the catalogue entry, so that entry has to outlive the command table.
    const int kind = r.queryKind >= 0 ? r.queryKind : r.periodMode;
    return CommandInfo{id, MenuText(r), Access::Right, r.right, Pane::Report, r.request, kind,
                       {}, &r};
}
// A command whose dialog offers several reports: its text and right are the catalogue's.
CommandInfo ReportDialog(int id, ReportDialogId dialog) {
    // The request stays 0 and no report is attached, because one command here stands for several
    // reports.
    const ReportDialogInfo& d = ReportDialogOf(dialog);
    return CommandInfo{id, d.caption, Access::Right, RightOf(d), Pane::Report, 0, -1};
}
// A command that asks for one chart: its text, label, right and period mode are the
// catalogue's. The chart view is sent the request at once by a chart without a period; the
// period dialog sends the others theirs.
CommandInfo Chart(int id, ChartKind kind) {
    const ChartInfo& c = ChartOf(kind);
    // A negative period mode means the chart needs no period. With periodMode -1 and request 1424
    // the command carries 1424; with periodMode 0 it carries 0 and the request is left to the
    // dialog.
    const int request = c.periodMode < 0 ? c.request : 0;
    // An empty label makes CommandLabel derive one from the menu text. The caption is given only
    // when the catalogue has a separate menu text for the chart.
    const char* label = c.menu ? c.caption : "";
    return CommandInfo{id,      MenuText(c),  Access::Right, c.right, Pane::Chart,
                       request, c.periodMode, label,         nullptr, &c};
}
// The right is a filler here too, since access depends on the login name alone.
CommandInfo Admin(int id, const char* text) {
    return CommandInfo{id, text, Access::Administrator, RightInput, Pane::Keep, 0, -1};
}

}  // namespace

// The ids have to be unique: FindCommand returns the first match, so a second entry with the same
// id would never be found. A command named in a menu or on the toolbar needs its entry here to
// have a text and an access rule.
const std::vector<CommandInfo>& Commands() {
    static const std::vector<CommandInfo> commands = {
        // 文件
        Form(cmd::StockIn, "入库(&I)", RightInput),
        Form(cmd::StockOut, "出库(&O)", RightOutput),
        Free(cmd::ExportExcel, "导出到Excel(&E)"),
        Free(cmd::Print, "打印(&P)..."),
        Free(cmd::PrintPreview, "打印预览(&V)"),
        Free(cmd::ExportPdf, "导出为PDF"),
        Free(cmd::PrintSetup, "打印设置(&R)..."),
        Free(cmd::ChangePassword, "修改密码"),
        Free(cmd::SwitchOperator, "切换操作员"),
        Free(cmd::Exit, "退出(&X)"),
        // 管理
        Form(cmd::Company, "企业名称", RightName),
        Form(cmd::Partners, "往来客户", RightClient),
        Form(cmd::Goods, "货品资料", RightGoods),
        Form(cmd::Staff, "人员资料", RightTaster),
        Form(cmd::Fund, "往来账管理", RightFund),
        Form(cmd::Modes, "出入库方式", RightMode),
        Form(cmd::PrintFormat, "打印格式", RightPrnt),
        Form(cmd::Power, "权限分配", RightPower),
        Form(cmd::Misc, "杂项设置", RightMisc),
        Admin(cmd::History, "历史记录"),
        Admin(cmd::SuperAdmin, "超级管理"),
        Admin(cmd::UpgradeDatabase, "升级数据库"),
        // 报表
        Report(cmd::StockReport, ReportId::Stock),
        Report(cmd::OverLimitReport, ReportId::OverLimit),
        ReportDialog(cmd::Inquire, ReportDialogId::Inquire),
        Report(cmd::Stocktaking, ReportId::Stocktaking),
        ReportDialog(cmd::VoucherQuery, ReportDialogId::VoucherQuery),
        ReportDialog(cmd::FlowCompare, ReportDialogId::FlowCompare),
        Report(cmd::GoodsFlowDetail, ReportId::InOutDetail),
        ReportDialog(cmd::SellerReport, ReportDialogId::SellerReport),
        Report(cmd::SupplierSupplySummary, ReportId::SupplierSupplySummary),
        Report(cmd::SupplierSupplyDetail, ReportId::SupplierSupplyDetail),
        Report(cmd::GoodsPurchaseSummary, ReportId::GoodsPurchaseSummary),
        Report(cmd::GoodsPurchaseDetail, ReportId::GoodsPurchaseDetail),
        Report(cmd::SupplierGoodsSummary, ReportId::SupplierGoodsSummary),
        Report(cmd::SupplierGoodsDetail, ReportId::SupplierGoodsDetail),
        Report(cmd::StockInJournal, ReportId::StockInJournal),
        Report(cmd::CustomerSalesSummary, ReportId::CustomerSalesSummary),
        Report(cmd::CustomerSalesDetail, ReportId::CustomerSalesDetail),
        Report(cmd::GoodsSalesSummary, ReportId::GoodsSalesSummary),
        Report(cmd::GoodsSalesDetail, ReportId::GoodsSalesDetail),
        Report(cmd::CustomerGoodsSummary, ReportId::CustomerGoodsSummary),
        Report(cmd::CustomerGoodsDetail, ReportId::CustomerGoodsDetail),
        Report(cmd::StockOutJournal, ReportId::StockOutJournal),
        Report(cmd::CustomerGainSummary, ReportId::CustomerProfitSummary),
        Report(cmd::CustomerGainDetail, ReportId::CustomerProfitDetail),
        Report(cmd::GoodsGainSummary, ReportId::GoodsProfitSummary),
        Report(cmd::GoodsGainDetail, ReportId::GoodsProfitDetail),
        Report(cmd::CustomerGoodsGainSummary, ReportId::CustomerGoodsProfitSummary),
        Report(cmd::CustomerGoodsGainDetail, ReportId::CustomerGoodsProfitDetail),
        Report(cmd::DaySales, ReportId::DailySales),
        Report(cmd::MonthSales, ReportId::MonthlySales),
        Report(cmd::YearSales, ReportId::YearlySales),
        // 图表
        Chart(cmd::StockQuantityChart, ChartKind::StockQuantity),
        Chart(cmd::StockValueChart, ChartKind::StockValue),
        Chart(cmd::DaySalesChart, ChartKind::DailySales),
        Chart(cmd::MonthSalesChart, ChartKind::MonthlySales),
        Chart(cmd::YearSalesChart, ChartKind::YearlySales),
        // 图表类型: handled by the chart view while it is shown
        Free(cmd::ChartBars2D, "二维条状图"),
        Free(cmd::ChartLines2D, "二维连线图"),
        Free(cmd::ChartPie2D, "二维饼状图"),
        Free(cmd::ChartStacked2D, "二维条状叠加图"),
        Free(cmd::ChartBars3D, "三维条状图"),
        Free(cmd::ChartLines3D, "三维连线图"),
        Free(cmd::ChartPie3D, "三维饼状图"),
        Free(cmd::ChartStacked3D, "三维条状叠加图"),
        // 帮助
        Free(cmd::Help, "帮助"),
        Free(cmd::WebPage, "访问我们的站点"),
        Free(cmd::Mail, "给我来信"),
        Free(cmd::About, "关于 Depot(&A)..."),
        // toolbar only
        Free(cmd::Calculator, "计算器"),
        Free(cmd::Editor, "记事本"),
    };
    return commands;
}

// A linear search, null for an id that is not in the table. Separators (0) and submenus (-1) used
// by the menu tables are not commands and should not be looked up here.
const CommandInfo* FindCommand(int id) {
    const auto& commands = Commands();
    auto it = std::find_if(commands.begin(), commands.end(),
                           [id](const CommandInfo& c) { return c.id == id; });
    return it == commands.end() ? nullptr : &*it;
}

// Gives the command's own label if it has one, otherwise the menu text without its accelerator,
// ellipsis and spaces.
std::string CommandLabel(const CommandInfo& command) {
    if (!command.label.empty())
        return command.label;
    std::string text = command.text;
    // Everything from "(&" to the end goes, so "打印(&P)..." becomes "打印" with its dots removed as
    // well. A text without an accelerator, such as "帮助", passes unchanged.
    if (const size_t accelerator = text.find("(&"); accelerator != std::string::npos)
        text.erase(accelerator);
    // Takes out inner spaces too: "关于 Depot(&A)..." ends up as "关于Depot". Removing single bytes is
    // harmless to the Chinese text, because a space byte never occurs inside a multi-byte UTF-8
    // character.
    std::erase(text, ' ');
    return text;
}

// The switch covers the three access kinds, and a value outside them is refused by the return
// after it. A command bound to a right asks AppState for that right, whereas an administrator
// command compares the login name itself and cannot be granted through a right.
bool CommandAllowed(const CommandInfo& command, const AppState& state) {
    switch (command.access) {
        case Access::Anyone:
            return true;
        case Access::Right:
            return state.HasRight(command.right);
        case Access::Administrator:
            return state.loginName == kAdministrator;
    }
    return false;
}

// Menus in display order. An entry with id 0 is a separator, one with id -1 is a submenu carrying
// its own text and entries, and the rest give only a command id.
const std::vector<MenuDef>& MainMenu() {
    using E = MenuEntry;
    // Only submenus need a text of their own, so they are built here with -1, which keeps them
    // apart from both commands and separators.
    auto sub = [](const char* text, std::vector<MenuEntry> entries) {
        return MenuEntry{-1, text, std::move(entries)};
    };
    static const std::vector<MenuDef> menu = {
        {"文件(&F)",
         {E{cmd::StockIn}, E{cmd::StockOut}, E{0}, E{cmd::ExportExcel}, E{0}, E{cmd::Print},
          E{cmd::PrintPreview}, E{cmd::ExportPdf}, E{cmd::PrintSetup}, E{0}, E{cmd::ChangePassword},
          E{cmd::SwitchOperator}, E{0}, E{cmd::Exit}}},
        {"管理(&M)",
         {E{cmd::Company}, E{cmd::Partners}, E{cmd::Goods}, E{cmd::Staff}, E{cmd::Fund},
          E{cmd::Modes}, E{0}, E{cmd::PrintFormat}, E{cmd::Power}, E{cmd::Misc}, E{0},
          E{cmd::History}, E{cmd::SuperAdmin}, E{0}, E{cmd::UpgradeDatabase}}},
        {"报表(&T)",
         {E{cmd::StockReport}, E{cmd::OverLimitReport}, E{cmd::Inquire}, E{cmd::Stocktaking},
          E{cmd::VoucherQuery}, E{cmd::FlowCompare}, E{cmd::GoodsFlowDetail}, E{cmd::SellerReport},
          E{0},
          sub("入库报表", {E{cmd::SupplierSupplySummary}, E{cmd::SupplierSupplyDetail},
                           E{cmd::GoodsPurchaseSummary}, E{cmd::GoodsPurchaseDetail},
                           E{cmd::SupplierGoodsSummary}, E{cmd::SupplierGoodsDetail}, E{0},
                           E{cmd::StockInJournal}}),
          sub("出库报表",
              {E{cmd::CustomerSalesSummary}, E{cmd::CustomerSalesDetail}, E{cmd::GoodsSalesSummary},
               E{cmd::GoodsSalesDetail}, E{cmd::CustomerGoodsSummary}, E{cmd::CustomerGoodsDetail},
               E{0}, E{cmd::StockOutJournal}}),
          sub("毛利报表", {E{cmd::CustomerGainSummary}, E{cmd::CustomerGainDetail},
                           E{cmd::GoodsGainSummary}, E{cmd::GoodsGainDetail},
                           E{cmd::CustomerGoodsGainSummary}, E{cmd::CustomerGoodsGainDetail}}),
          sub("销售对比表", {E{cmd::DaySales}, E{cmd::MonthSales}, E{cmd::YearSales}})}},
        {"图表(&G)",
         {E{cmd::StockQuantityChart}, E{cmd::StockValueChart}, E{0}, E{cmd::DaySalesChart},
          E{cmd::MonthSalesChart}, E{cmd::YearSalesChart}}},
        {"图表类型(&S)",
         {E{cmd::ChartBars2D}, E{cmd::ChartLines2D}, E{cmd::ChartPie2D}, E{cmd::ChartStacked2D},
          E{0}, E{cmd::ChartBars3D}, E{cmd::ChartLines3D}, E{cmd::ChartPie3D},
          E{cmd::ChartStacked3D}}},
        {"帮助(&H)", {E{cmd::Help}, E{0}, E{cmd::WebPage}, E{cmd::Mail}, E{0}, E{cmd::About}}},
    };
    return menu;
}

// Buttons from left to right, with 0 for a separator. The groups are printing, flat charts, 3D
// charts and tools, so the separators stand at positions 2, 7 and 12, the same places as in
// kToolbar142.
const std::vector<int>& ToolbarCommands() {
    static const std::vector<int> toolbar = {
        cmd::Print,      cmd::PrintPreview,   0, cmd::ChartBars2D, cmd::ChartLines2D,
        cmd::ChartPie2D, cmd::ChartStacked2D, 0, cmd::ChartBars3D, cmd::ChartLines3D,
        cmd::ChartPie3D, cmd::ChartStacked3D, 0, cmd::Calculator,  cmd::Editor,
        cmd::About,
    };
    return toolbar;
}

// Folders and items are addressed by position, as FindNavItem does, so inserting or moving one
// changes the indexes of those after it. The image numbers used lie between 0 and 12, the range
// NavigationIcon accepts.
const std::vector<NavFolder>& NavigationFolders() {
    // An item named as its command, or as given.
    auto Nav = [](int commandId, int image, const char* caption = nullptr) {
        // Without a caption the id has to be in Commands(), since the result of FindCommand is
        // dereferenced at once. The caption replaces the derived label where another wording is
        // wanted: cmd::About shows "关于" instead of "关于Depot".
        return NavItem{caption ? caption : CommandLabel(*FindCommand(commandId)), image, commandId};
    };
    static const std::vector<NavFolder> folders = {
        {"操作",
         {Nav(cmd::StockIn, 0), Nav(cmd::StockOut, 11), Nav(cmd::StockReport, 4),
          Nav(cmd::ExportExcel, 12), Nav(cmd::ChangePassword, 1), Nav(cmd::SwitchOperator, 2)}},
        {"管理",
         {Nav(cmd::Company, 3), Nav(cmd::Partners, 3), Nav(cmd::Goods, 3), Nav(cmd::Staff, 3),
          Nav(cmd::Fund, 3), Nav(cmd::Modes, 3), Nav(cmd::PrintFormat, 3), Nav(cmd::Power, 3),
          Nav(cmd::Misc, 3)}},
        {"入库报表",
         {Nav(cmd::SupplierSupplySummary, 4), Nav(cmd::SupplierSupplyDetail, 4),
          Nav(cmd::GoodsPurchaseSummary, 4), Nav(cmd::GoodsPurchaseDetail, 4),
          Nav(cmd::SupplierGoodsSummary, 4), Nav(cmd::SupplierGoodsDetail, 4),
          Nav(cmd::StockInJournal, 4)}},
        {"出库报表",
         {Nav(cmd::CustomerSalesSummary, 4), Nav(cmd::CustomerSalesDetail, 4),
          Nav(cmd::GoodsSalesSummary, 4), Nav(cmd::GoodsSalesDetail, 4),
          Nav(cmd::CustomerGoodsSummary, 4), Nav(cmd::CustomerGoodsDetail, 4),
          Nav(cmd::StockOutJournal, 4)}},
        {"毛利报表",
         {Nav(cmd::CustomerGainSummary, 4), Nav(cmd::CustomerGainDetail, 4),
          Nav(cmd::GoodsGainSummary, 4), Nav(cmd::GoodsGainDetail, 4),
          Nav(cmd::CustomerGoodsGainSummary, 4), Nav(cmd::CustomerGoodsGainDetail, 4)}},
        {"销售对比表", {Nav(cmd::DaySales, 4), Nav(cmd::MonthSales, 4), Nav(cmd::YearSales, 4)}},
        {"其它报表",
         {Nav(cmd::OverLimitReport, 4), Nav(cmd::Inquire, 4), Nav(cmd::Stocktaking, 4),
          Nav(cmd::VoucherQuery, 4), Nav(cmd::FlowCompare, 4), Nav(cmd::GoodsFlowDetail, 4),
          Nav(cmd::SellerReport, 4)}},
        {"图表",
         {Nav(cmd::StockQuantityChart, 10), Nav(cmd::StockValueChart, 10),
          Nav(cmd::DaySalesChart, 10), Nav(cmd::MonthSalesChart, 10),
          Nav(cmd::YearSalesChart, 10)}},
        {"帮助",
         {Nav(cmd::About, 5, "关于"), Nav(cmd::WebPage, 7, "访问站点"), Nav(cmd::Mail, 8),
          Nav(cmd::Help, 9)}},
    };
    return folders;
}

// Null for any position outside the tables. Folder 0, item 3 is the Excel export; folder 5 has
// three items, so item 3 there gives null.
const NavItem* FindNavItem(int folder, int item) {
    const auto& folders = NavigationFolders();
    // The sizes are cast to int so that both bounds are compared as signed numbers; a negative
    // index is caught before it is used.
    if (folder < 0 || folder >= static_cast<int>(folders.size()))
        return nullptr;
    const auto& items = folders[folder].items;
    if (item < 0 || item >= static_cast<int>(items.size()))
        return nullptr;
    return &items[item];
}

}  // namespace kestrel
