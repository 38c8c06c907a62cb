#include "core/app/CommandTable.h"

#include <algorithm>

#include "core/common/AppState.h"
#include "core/data/Schema.h"

namespace kestrel {

namespace {

CommandInfo Free(int id, const char* text, Pane pane = Pane::Keep) {
    return CommandInfo{id, text, Access::Anyone, RightInput, pane, 0, -1};
}
CommandInfo Form(int id, const char* text, Right right) {
    return CommandInfo{id, text, Access::Right, right, Pane::Keep, 0, -1};
}
CommandInfo Report(int id, const char* text, Right right, int kind = -1, int request = 0) {
    return CommandInfo{id, text, Access::Right, right, Pane::Report, request, kind};
}
CommandInfo Chart(int id, const char* text, Right right, int mode = -1, int request = 0) {
    return CommandInfo{id, text, Access::Right, right, Pane::Chart, request, mode};
}
CommandInfo Admin(int id, const char* text) {
    return CommandInfo{id, text, Access::Administrator, RightInput, Pane::Keep, 0, -1};
}

}  // namespace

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
        Report(cmd::StockReport, "库存报表", RightStocks, -1, 1228),
        Report(cmd::OverLimitReport, "超限报表", RightAlarm, -1, 1227),
        Report(cmd::Inquire, "综合查询", RightInquire),
        Report(cmd::Stocktaking, "盘    点", RightGather, 14),
        Report(cmd::VoucherQuery, "单据查询", RightPaper),
        Report(cmd::FlowCompare, "货品流水帐对比表", RightWasteaccount),
        Report(cmd::GoodsFlowDetail, "货品出入库明细表", RightGoodsFlowDetail, 21),
        Report(cmd::SellerReport, "采购员/销售员业务报表", RightSeller),
        Report(cmd::SupplierSupplySummary, "供应商供货汇总表", RightInclientgather, 0),
        Report(cmd::SupplierSupplyDetail, "供应商供货明细表", RightInclientdetail, 1),
        Report(cmd::GoodsPurchaseSummary, "货品采购汇总表", RightIngoodsgather, 2),
        Report(cmd::GoodsPurchaseDetail, "货品采购明细表", RightIngoodsdetail, 3),
        Report(cmd::SupplierGoodsSummary, "供应商货品汇总表", RightInclientgoodsgather, 16),
        Report(cmd::SupplierGoodsDetail, "供应商货品明细表", RightInclientgoodsdetail, 18),
        Report(cmd::StockInJournal, "入库流水帐", RightIndetail, 11),
        Report(cmd::CustomerSalesSummary, "客户销售汇总表", RightOutclientgather, 4),
        Report(cmd::CustomerSalesDetail, "客户销售明细表", RightOutclientdetail, 5),
        Report(cmd::GoodsSalesSummary, "货品销售汇总表", RightOutgoodsgather, 6),
        Report(cmd::GoodsSalesDetail, "货品销售明细表", RightOutgoodsdetail, 7),
        Report(cmd::CustomerGoodsSummary, "客户货品汇总表", RightOutclientgoodsgather, 15),
        Report(cmd::CustomerGoodsDetail, "客户货品明细表", RightOutclientgoodsdetail, 17),
        Report(cmd::StockOutJournal, "出库流水帐", RightOutdetail, 10),
        Report(cmd::CustomerGainSummary, "客户销售毛利汇总表", RightGainclientgather, 8),
        Report(cmd::CustomerGainDetail, "客户销售毛利明细表", RightGainclientdetail, 12),
        Report(cmd::GoodsGainSummary, "货品销售毛利汇总表", RightGaingoodsgather, 9),
        Report(cmd::GoodsGainDetail, "货品销售毛利明细表", RightGaingoodsdetail, 13),
        Report(cmd::CustomerGoodsGainSummary, "客户货品销售毛利汇总表", RightGainclientgoodsgather,
               19),
        Report(cmd::CustomerGoodsGainDetail, "客户货品销售毛利明细表", RightGainclientgoodsdetail,
               20),
        Report(cmd::DaySales, "日销售对比表", RightGainday, 0),
        Report(cmd::MonthSales, "月销售对比表", RightGainmonth, 1),
        Report(cmd::YearSales, "年销售对比表", RightGainyear, 2),
        // 图表
        Chart(cmd::StockQuantityChart, "库存货品数量", RightStocksnum, -1, 1424),
        Chart(cmd::StockValueChart, "库存货品价值", RightStocksvalue, -1, 1425),
        Chart(cmd::DaySalesChart, "日销售对比图", RightGraphday, 10),
        Chart(cmd::MonthSalesChart, "月销售对比图", RightGraphmonth, 11),
        Chart(cmd::YearSalesChart, "年销售对比图", RightGraphyear, 12),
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

const CommandInfo* FindCommand(int id) {
    const auto& commands = Commands();
    auto it = std::find_if(commands.begin(), commands.end(),
                           [id](const CommandInfo& c) { return c.id == id; });
    return it == commands.end() ? nullptr : &*it;
}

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

const std::vector<MenuDef>& MainMenu() {
    using E = MenuEntry;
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

const std::vector<int>& ToolbarCommands() {
    static const std::vector<int> toolbar = {
        cmd::Print,      cmd::PrintPreview,   0, cmd::ChartBars2D, cmd::ChartLines2D,
        cmd::ChartPie2D, cmd::ChartStacked2D, 0, cmd::ChartBars3D, cmd::ChartLines3D,
        cmd::ChartPie3D, cmd::ChartStacked3D, 0, cmd::Calculator,  cmd::Editor,
        cmd::About,
    };
    return toolbar;
}

const std::vector<NavFolder>& NavigationFolders() {
    static const std::vector<NavFolder> folders = {
        {"操作",
         {{"入库", 0, cmd::StockIn},
          {"出库", 11, cmd::StockOut},
          {"库存报表", 4, cmd::StockReport},
          {"导出到Excel", 12, cmd::ExportExcel},
          {"修改密码", 1, cmd::ChangePassword},
          {"切换操作员", 2, cmd::SwitchOperator}}},
        {"管理",
         {{"企业名称", 3, cmd::Company},
          {"往来客户", 3, cmd::Partners},
          {"货品资料", 3, cmd::Goods},
          {"人员资料", 3, cmd::Staff},
          {"往来账管理", 3, cmd::Fund},
          {"出入库方式", 3, cmd::Modes},
          {"打印格式", 3, cmd::PrintFormat},
          {"权限分配", 3, cmd::Power},
          {"杂项设置", 3, cmd::Misc}}},
        {"入库报表",
         {{"供应商供货汇总表", 4, cmd::SupplierSupplySummary},
          {"供应商供货明细表", 4, cmd::SupplierSupplyDetail},
          {"货品采购汇总表", 4, cmd::GoodsPurchaseSummary},
          {"货品采购明细表", 4, cmd::GoodsPurchaseDetail},
          {"供应商货品汇总表", 4, cmd::SupplierGoodsSummary},
          {"供应商货品明细表", 4, cmd::SupplierGoodsDetail},
          {"入库流水帐", 4, cmd::StockInJournal}}},
        {"出库报表",
         {{"客户销售汇总表", 4, cmd::CustomerSalesSummary},
          {"客户销售明细表", 4, cmd::CustomerSalesDetail},
          {"货品销售汇总表", 4, cmd::GoodsSalesSummary},
          {"货品销售明细表", 4, cmd::GoodsSalesDetail},
          {"客户货品汇总表", 4, cmd::CustomerGoodsSummary},
          {"客户货品明细表", 4, cmd::CustomerGoodsDetail},
          {"出库流水帐", 4, cmd::StockOutJournal}}},
        {"毛利报表",
         {{"客户销售毛利汇总表", 4, cmd::CustomerGainSummary},
          {"客户销售毛利明细表", 4, cmd::CustomerGainDetail},
          {"货品销售毛利汇总表", 4, cmd::GoodsGainSummary},
          {"货品销售毛利明细表", 4, cmd::GoodsGainDetail},
          {"客户货品销售毛利汇总表", 4, cmd::CustomerGoodsGainSummary},
          {"客户货品销售毛利明细表", 4, cmd::CustomerGoodsGainDetail}}},
        {"销售对比表",
         {{"日销售对比表", 4, cmd::DaySales},
          {"月销售对比表", 4, cmd::MonthSales},
          {"年销售对比表", 4, cmd::YearSales}}},
        {"其它报表",
         {{"超限报表", 4, cmd::OverLimitReport},
          {"综合查询", 4, cmd::Inquire},
          {"盘点", 4, cmd::Stocktaking},
          {"单据查询", 4, cmd::VoucherQuery},
          {"货品流水帐对比表", 4, cmd::FlowCompare},
          {"货品出入库明细表", 4, cmd::GoodsFlowDetail},
          {"采购员/销售员业务报表", 4, cmd::SellerReport}}},
        {"图表",
         {{"库存货品数量图", 10, cmd::StockQuantityChart},
          {"库存货品价值图", 10, cmd::StockValueChart},
          {"日销售对比图", 10, cmd::DaySalesChart},
          {"月销售对比图", 10, cmd::MonthSalesChart},
          {"年销售对比图", 10, cmd::YearSalesChart}}},
        {"帮助",
         {{"关于", 5, cmd::About},
          {"访问站点", 7, cmd::WebPage},
          {"给我来信", 8, cmd::Mail},
          {"帮助", 9, cmd::Help}}},
    };
    return folders;
}

const NavItem* FindNavItem(int folder, int item) {
    const auto& folders = NavigationFolders();
    if (folder < 0 || folder >= static_cast<int>(folders.size()))
        return nullptr;
    const auto& items = folders[folder].items;
    if (item < 0 || item >= static_cast<int>(items.size()))
        return nullptr;
    return &items[item];
}

}  // namespace kestrel
