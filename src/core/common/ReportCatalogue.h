#pragma once
// Every report the program makes, once: its number (the report view's request, or the number a
// query dialog's own report goes by), its name on the command line, its caption in the menus,
// the navigation bar, the rights dialog and `kestrel-admin report --help`, the title it is
// printed under, its print mode, the period and conditions it reads, the right it needs and the
// dialog that asks for it. The generators, the command table, the rights list, the dialogs, the
// view and the tool read these rows instead of writing the numbers and texts again.
//
// The table is constexpr so that the view's request numbers and the dialogs' choices can be
// named from it at compile time.
#include <array>
#include <string_view>

#include "core/common/Rights.h"

namespace kestrel {

enum class ReportId {
    OverLimit,
    Stock,
    Stocktaking,
    InOutDetail,
    PartnerList,
    SupplierSupplySummary,
    SupplierSupplyDetail,
    GoodsPurchaseSummary,
    GoodsPurchaseDetail,
    CustomerSalesSummary,
    CustomerSalesDetail,
    GoodsSalesSummary,
    GoodsSalesDetail,
    CustomerProfitSummary,
    CustomerProfitDetail,
    GoodsProfitSummary,
    GoodsProfitDetail,
    StockOutJournal,
    StockInJournal,
    DailySales,
    MonthlySales,
    YearlySales,
    CustomerGoodsSummary,
    SupplierGoodsSummary,
    CustomerGoodsDetail,
    SupplierGoodsDetail,
    CustomerGoodsProfitSummary,
    CustomerGoodsProfitDetail,
    FlowCategoryByDay,
    FlowCategoryByMonth,
    FlowGoodsByDay,
    FlowGoodsByMonth,
    FlowAllByDay,
    FlowAllByMonth,
    InquireRange,
    InquireText,
    SellerSummary,
    SellerDetail,
    VoucherLookup,
    BatchLookup,
    Count
};

// The generator family that makes a report.
enum class ReportFamily {
    Stock,        // the over-limit report, the stock report, the stocktaking
    PartnerList,  // the customers' or suppliers' list
    Line,         // journal lines one per row: details and journal listings
    Group,        // journal lines grouped by partner, goods or both: the summaries
    Comparison,   // the daily, monthly and yearly sales comparisons
    Flow,         // the goods in/out detail comparison and the six flow comparisons
    Query,        // the comprehensive query, the purchaser/seller reports, the lookups
};

// The period a report reads.
enum class ReportPeriod {
    Dates,         // from, to
    DaysOfMonth,   // year, firstMonth, firstDay, lastDay
    MonthsOfYear,  // year, firstMonth, lastMonth
    Years,         // firstYear, lastYear
    None,          // no period: the partner list, the stock and over-limit reports
};

// Which partners a report's partner condition is chosen from.
enum class PartnerChoice { None, Suppliers, Customers };

// The conditions a report reads besides its period (and notes with it).
struct ReportConditions {
    PartnerChoice partner = PartnerChoice::None;
    bool category = false;
    bool goods = false;
};

struct ReportInfo {
    ReportId id;
    int request;
    const char* name;     // on the command line: lower case words joined by '-'
    const char* caption;  // the report's name as the shop knows it
    // The menu's and the navigation bar's text, where it is not the caption.
    const char* menu = nullptr;
    // What the title says before the period (%s: the conditions, filled by the generator),
    // where it is not the caption.
    const char* title = nullptr;
    int printMode;
    ReportFamily family;
    ReportPeriod period;
    ReportConditions conditions = {};
    bool stockOnDay = false;  // can give the stock on a day (ReportRequest::stockAt)
    Right right;              // the right its menu command needs
    int queryKind = -1;       // the kind the query dialog (查询条件) asks it with
    int periodMode = -1;      // the mode the period dialog asks it with
};

namespace report_rows {

using R = ReportId;
using F = ReportFamily;
using P = ReportPeriod;
constexpr ReportConditions kCategory{.category = true};
constexpr ReportConditions kGoods{.category = true, .goods = true};
constexpr ReportConditions kSupplier{.partner = PartnerChoice::Suppliers};
constexpr ReportConditions kCustomer{.partner = PartnerChoice::Customers};
constexpr ReportConditions kSupplierGoods{
    .partner = PartnerChoice::Suppliers, .category = true, .goods = true};
constexpr ReportConditions kCustomerGoods{
    .partner = PartnerChoice::Customers, .category = true, .goods = true};

// In ReportId order.
inline constexpr std::array<ReportInfo, static_cast<size_t>(ReportId::Count)> kRows = {{
    {.id = R::OverLimit,
     .request = 1227,
     .name = "over-limit",
     .caption = "库存货品超限报表",
     .menu = "超限报表",
     .printMode = 16,
     .family = F::Stock,
     .period = P::None,
     .right = RightAlarm},
    {.id = R::Stock,
     .request = 1228,
     .name = "stock",
     .caption = "库存报表",
     .printMode = 17,
     .family = F::Stock,
     .period = P::None,
     .conditions = kGoods,
     .stockOnDay = true,
     .right = RightStocks},
    {.id = R::Stocktaking,
     .request = 1229,
     .name = "stocktaking",
     .caption = "库存盘点表",
     .menu = "盘    点",
     .printMode = 22,
     .family = F::Stock,
     .period = P::Dates,
     .stockOnDay = true,
     .right = RightGather,
     .queryKind = 14},
    {.id = R::InOutDetail,
     .request = 1230,
     .name = "in-out-detail",
     .caption = "货品出入库明细对比表",
     .menu = "货品出入库明细表",
     .title = "%s 分类中 %s 出入库明细对比表",
     .printMode = 39,
     .family = F::Flow,
     .period = P::Dates,
     .conditions = kGoods,
     .right = RightGoodsFlowDetail,
     .queryKind = 21},
    {.id = R::PartnerList,
     .request = 1234,
     .name = "partner-list",
     .caption = "客户清单/供应商清单",
     .printMode = 2,
     .family = F::PartnerList,
     .period = P::None,
     .right = RightClient},
    {.id = R::SupplierSupplySummary,
     .request = 1244,
     .name = "supplier-supply-summary",
     .caption = "供应商供货汇总表",
     .printMode = 4,
     .family = F::Group,
     .period = P::Dates,
     .right = RightInclientgather,
     .queryKind = 0},
    {.id = R::SupplierSupplyDetail,
     .request = 1245,
     .name = "supplier-supply-detail",
     .caption = "供应商供货明细表",
     .title = "%s 供货明细表",
     .printMode = 5,
     .family = F::Line,
     .period = P::Dates,
     .conditions = kSupplier,
     .right = RightInclientdetail,
     .queryKind = 1},
    {.id = R::GoodsPurchaseSummary,
     .request = 1246,
     .name = "goods-purchase-summary",
     .caption = "货品采购汇总表",
     .printMode = 6,
     .family = F::Group,
     .period = P::Dates,
     .right = RightIngoodsgather,
     .queryKind = 2},
    {.id = R::GoodsPurchaseDetail,
     .request = 1247,
     .name = "goods-purchase-detail",
     .caption = "货品采购明细表",
     .title = "%s 分类中 %s 采购明细表",
     .printMode = 7,
     .family = F::Line,
     .period = P::Dates,
     .conditions = kGoods,
     .right = RightIngoodsdetail,
     .queryKind = 3},
    {.id = R::CustomerSalesSummary,
     .request = 1248,
     .name = "customer-sales-summary",
     .caption = "客户销售汇总表",
     .printMode = 8,
     .family = F::Group,
     .period = P::Dates,
     .right = RightOutclientgather,
     .queryKind = 4},
    {.id = R::CustomerSalesDetail,
     .request = 1249,
     .name = "customer-sales-detail",
     .caption = "客户销售明细表",
     .title = "%s 销售明细表",
     .printMode = 9,
     .family = F::Line,
     .period = P::Dates,
     .conditions = kCustomer,
     .right = RightOutclientdetail,
     .queryKind = 5},
    {.id = R::GoodsSalesSummary,
     .request = 1250,
     .name = "goods-sales-summary",
     .caption = "货品销售汇总表",
     .printMode = 10,
     .family = F::Group,
     .period = P::Dates,
     .right = RightOutgoodsgather,
     .queryKind = 6},
    {.id = R::GoodsSalesDetail,
     .request = 1251,
     .name = "goods-sales-detail",
     .caption = "货品销售明细表",
     .title = "%s 分类中 %s 销售明细表",
     .printMode = 11,
     .family = F::Line,
     .period = P::Dates,
     .conditions = kGoods,
     .right = RightOutgoodsdetail,
     .queryKind = 7},
    {.id = R::CustomerProfitSummary,
     .request = 1252,
     .name = "customer-profit-summary",
     .caption = "客户销售毛利汇总表",
     .printMode = 12,
     .family = F::Group,
     .period = P::Dates,
     .right = RightGainclientgather,
     .queryKind = 8},
    {.id = R::CustomerProfitDetail,
     .request = 1253,
     .name = "customer-profit-detail",
     .caption = "客户销售毛利明细表",
     .title = "%s 销售毛利明细表",
     .printMode = 19,
     .family = F::Line,
     .period = P::Dates,
     .conditions = kCustomer,
     .right = RightGainclientdetail,
     .queryKind = 12},
    {.id = R::GoodsProfitSummary,
     .request = 1254,
     .name = "goods-profit-summary",
     .caption = "货品销售毛利汇总表",
     .printMode = 13,
     .family = F::Group,
     .period = P::Dates,
     .right = RightGaingoodsgather,
     .queryKind = 9},
    {.id = R::GoodsProfitDetail,
     .request = 1255,
     .name = "goods-profit-detail",
     .caption = "货品销售毛利明细表",
     .title = "%s 分类中 %s 销售毛利明细表",
     .printMode = 20,
     .family = F::Line,
     .period = P::Dates,
     .conditions = kGoods,
     .right = RightGaingoodsdetail,
     .queryKind = 13},
    {.id = R::StockOutJournal,
     .request = 1256,
     .name = "stock-out-journal",
     .caption = "出库流水帐",
     .printMode = 15,
     .family = F::Line,
     .period = P::Dates,
     .right = RightOutdetail,
     .queryKind = 10},
    {.id = R::StockInJournal,
     .request = 1257,
     .name = "stock-in-journal",
     .caption = "入库流水帐",
     .printMode = 14,
     .family = F::Line,
     .period = P::Dates,
     .right = RightIndetail,
     .queryKind = 11},
    {.id = R::DailySales,
     .request = 1258,
     .name = "daily-sales",
     .caption = "日销售对比表",
     .printMode = 18,
     .family = F::Comparison,
     .period = P::DaysOfMonth,
     .right = RightGainday,
     .periodMode = 0},
    {.id = R::MonthlySales,
     .request = 1259,
     .name = "monthly-sales",
     .caption = "月销售对比表",
     .printMode = 18,
     .family = F::Comparison,
     .period = P::MonthsOfYear,
     .right = RightGainmonth,
     .periodMode = 1},
    {.id = R::YearlySales,
     .request = 1260,
     .name = "yearly-sales",
     .caption = "年销售对比表",
     .printMode = 18,
     .family = F::Comparison,
     .period = P::Years,
     .right = RightGainyear,
     .periodMode = 2},
    {.id = R::CustomerGoodsSummary,
     .request = 1274,
     .name = "customer-goods-summary",
     .caption = "客户货品汇总表",
     .printMode = 25,
     .family = F::Group,
     .period = P::Dates,
     .right = RightOutclientgoodsgather,
     .queryKind = 15},
    {.id = R::SupplierGoodsSummary,
     .request = 1275,
     .name = "supplier-goods-summary",
     .caption = "供应商货品汇总表",
     .printMode = 26,
     .family = F::Group,
     .period = P::Dates,
     .right = RightInclientgoodsgather,
     .queryKind = 16},
    {.id = R::CustomerGoodsDetail,
     .request = 1276,
     .name = "customer-goods-detail",
     .caption = "客户货品明细表",
     .title = "%s%s 分类中 %s 客户货品明细表",
     .printMode = 27,
     .family = F::Line,
     .period = P::Dates,
     .conditions = kCustomerGoods,
     .right = RightOutclientgoodsdetail,
     .queryKind = 17},
    {.id = R::SupplierGoodsDetail,
     .request = 1277,
     .name = "supplier-goods-detail",
     .caption = "供应商货品明细表",
     .title = "%s%s 分类中 %s 供应商货品明细表",
     .printMode = 28,
     .family = F::Line,
     .period = P::Dates,
     .conditions = kSupplierGoods,
     .right = RightInclientgoodsdetail,
     .queryKind = 18},
    {.id = R::CustomerGoodsProfitSummary,
     .request = 1278,
     .name = "customer-goods-profit-summary",
     .caption = "客户货品销售毛利汇总表",
     .printMode = 29,
     .family = F::Group,
     .period = P::Dates,
     .right = RightGainclientgoodsgather,
     .queryKind = 19},
    {.id = R::CustomerGoodsProfitDetail,
     .request = 1279,
     .name = "customer-goods-profit-detail",
     .caption = "客户货品销售毛利明细表",
     .title = "%s%s 分类中 %s 客户货品销售毛利明细表",
     .printMode = 30,
     .family = F::Line,
     .period = P::Dates,
     .conditions = kCustomerGoods,
     .right = RightGainclientgoodsdetail,
     .queryKind = 20},
    {.id = R::FlowCategoryByDay,
     .request = 1315,
     .name = "flow-category-day",
     .caption = "分类流水帐（按日期）",
     .title = "分类 %s 流水帐",
     .printMode = 33,
     .family = F::Flow,
     .period = P::Dates,
     .conditions = kCategory,
     .right = RightWasteaccount},
    {.id = R::FlowCategoryByMonth,
     .request = 1316,
     .name = "flow-category-month",
     .caption = "分类流水帐（按月）",
     .title = "分类 %s 流水帐",
     .printMode = 34,
     .family = F::Flow,
     .period = P::Dates,
     .conditions = kCategory,
     .right = RightWasteaccount},
    {.id = R::FlowGoodsByDay,
     .request = 1317,
     .name = "flow-goods-day",
     .caption = "货品流水帐（按日期）",
     .title = "%s 流水帐",
     .printMode = 35,
     .family = F::Flow,
     .period = P::Dates,
     .conditions = kGoods,
     .right = RightWasteaccount},
    {.id = R::FlowGoodsByMonth,
     .request = 1318,
     .name = "flow-goods-month",
     .caption = "货品流水帐（按月）",
     .title = "%s 流水帐",
     .printMode = 36,
     .family = F::Flow,
     .period = P::Dates,
     .conditions = kGoods,
     .right = RightWasteaccount},
    {.id = R::FlowAllByDay,
     .request = 1319,
     .name = "flow-all-day",
     .caption = "流水帐（按日期统计全部记录）",
     .title = "流水帐",
     .printMode = 37,
     .family = F::Flow,
     .period = P::Dates,
     .right = RightWasteaccount},
    {.id = R::FlowAllByMonth,
     .request = 1320,
     .name = "flow-all-month",
     .caption = "流水帐（按月统计全部记录）",
     .title = "流水帐",
     .printMode = 38,
     .family = F::Flow,
     .period = P::Dates,
     .right = RightWasteaccount},
    {.id = R::InquireRange,
     .request = 2001,
     .name = "inquire-range",
     .caption = "综合查询（数值范围）",
     .printMode = 21,
     .family = F::Query,
     .period = P::Dates,
     .right = RightInquire},
    {.id = R::InquireText,
     .request = 2002,
     .name = "inquire-text",
     .caption = "综合查询（含有文字）",
     .printMode = 21,
     .family = F::Query,
     .period = P::Dates,
     .right = RightInquire},
    {.id = R::SellerSummary,
     .request = 2003,
     .name = "seller-summary",
     .caption = "采购员/销售员汇总表",
     .printMode = 31,
     .family = F::Query,
     .period = P::Dates,
     .right = RightSeller},
    {.id = R::SellerDetail,
     .request = 2004,
     .name = "seller-detail",
     .caption = "采购员/销售员明细表",
     .printMode = 32,
     .family = F::Query,
     .period = P::Dates,
     .right = RightSeller},
    {.id = R::VoucherLookup,
     .request = 2005,
     .name = "voucher-lookup",
     .caption = "单据查询",
     .printMode = 23,
     .family = F::Query,
     .period = P::None,
     .right = RightPaper},
    {.id = R::BatchLookup,
     .request = 2006,
     .name = "batch-lookup",
     .caption = "批次号查询",
     .printMode = 23,
     .family = F::Query,
     .period = P::None,
     .right = RightPaper},
}};

constexpr bool InIdOrder() {
    for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].id != static_cast<ReportId>(i))
            return false;
    return true;
}
static_assert(InIdOrder(), "the catalogue's rows are in ReportId order");

}  // namespace report_rows

// Every report, in ReportId order.
constexpr const auto& ReportCatalogue() {
    return report_rows::kRows;
}
constexpr const ReportInfo& ReportOf(ReportId id) {
    return report_rows::kRows[static_cast<size_t>(id)];
}
constexpr int RequestOf(ReportId id) {
    return ReportOf(id).request;
}
// The report of that number or command-line name, or nullptr.
constexpr const ReportInfo* FindReport(int request) {
    for (const ReportInfo& r : report_rows::kRows)
        if (r.request == request)
            return &r;
    return nullptr;
}
constexpr const ReportInfo* FindReport(std::string_view name) {
    for (const ReportInfo& r : report_rows::kRows)
        if (name == r.name)
            return &r;
    return nullptr;
}
// The menu's text of a report, and what its title says before the period.
constexpr const char* MenuText(const ReportInfo& r) {
    return r.menu ? r.menu : r.caption;
}
constexpr const char* TitleText(const ReportInfo& r) {
    return r.title ? r.title : r.caption;
}

// The commands whose dialog offers several reports, and what names them: the caption (the
// menu's, the navigation bar's and the rights dialog's text, and the dialog's where it has no
// title of its own) and the reports it offers, whose right it needs.
enum class ReportDialogId { Inquire, VoucherQuery, FlowCompare, SellerReport, Count };

struct ReportDialogInfo {
    ReportDialogId id;
    const char* caption;
    ReportId first, last;  // the reports it offers, in ReportId order
};

namespace report_rows {

using D = ReportDialogId;

// In ReportDialogId order.
inline constexpr std::array<ReportDialogInfo, static_cast<size_t>(ReportDialogId::Count)> kDialogs =
    {{
        {.id = D::Inquire, .caption = "综合查询", .first = R::InquireRange, .last = R::InquireText},
        // Named as the report it opens on.
        {.id = D::VoucherQuery,
         .caption = kRows[static_cast<size_t>(R::VoucherLookup)].caption,
         .first = R::VoucherLookup,
         .last = R::BatchLookup},
        {.id = D::FlowCompare,
         .caption = "货品流水帐对比表",
         .first = R::FlowCategoryByDay,
         .last = R::FlowAllByMonth},
        {.id = D::SellerReport,
         .caption = "采购员/销售员业务报表",
         .first = R::SellerSummary,
         .last = R::SellerDetail},
    }};

constexpr bool DialogsInOrderWithOneRight() {
    for (size_t i = 0; i < kDialogs.size(); ++i) {
        if (kDialogs[i].id != static_cast<ReportDialogId>(i))
            return false;
        const size_t first = static_cast<size_t>(kDialogs[i].first);
        for (size_t r = first; r <= static_cast<size_t>(kDialogs[i].last); ++r)
            if (kRows[r].right != kRows[first].right)
                return false;
    }
    return true;
}
static_assert(DialogsInOrderWithOneRight(),
              "the dialogs are in ReportDialogId order and their reports need one right");

}  // namespace report_rows

constexpr const ReportDialogInfo& ReportDialogOf(ReportDialogId id) {
    return report_rows::kDialogs[static_cast<size_t>(id)];
}
// The right a dialog's command needs: its reports'.
constexpr Right RightOf(const ReportDialogInfo& d) {
    return ReportOf(d.first).right;
}

}  // namespace kestrel
