#include "core/reports/ReportRequest.h"

#include "core/common/ReportSink.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/QueryTexts.h"
#include "core/data/ReadSnapshot.h"
#include "core/master/Partners.h"
#include "core/reports/ReportGenerators.h"
#include "core/reports/UndatedLines.h"

namespace kestrel {

namespace {

using P = ReportPeriod;

ReportResult PartnerList(CADODataBase& db, const ReportRequest& request) {
    ReportResult result;
    std::string error;
    const PartnerType type = request.customers ? PartnerType::Customer : PartnerType::Supplier;
    result.table = BuildPartnerListReport(db, type, &error);
    if (!error.empty()) {
        result.error = error;
        result.table = ReportTable{};
        return result;
    }
    result.ok = true;
    return result;
}

bool PeriodIsValid(const ReportKind& kind, const ReportRequest& r, std::string& why) {
    if (ReadsStockAt(kind.request) && r.stockAt && (r.stockAt->isNull || !r.stockAt->IsValid())) {
        why = "库存日期无效。";
        return false;
    }
    switch (kind.period) {
        case P::Dates:
            if (r.from.isNull || !r.from.IsValid() || r.to.isNull || !r.to.IsValid()) {
                why = "报表的起止日期无效。";
                return false;
            }
            return true;
        case P::DaysOfMonth:
            if (r.year < 1 || r.year > 9999 || r.firstMonth < 1 || r.firstMonth > 12 ||
                r.firstDay < 1 || r.firstDay > 31 || r.lastDay < 1 || r.lastDay > 31) {
                why = "报表的年、月或日无效。";
                return false;
            }
            return true;
        case P::MonthsOfYear:
            if (r.year < 1 || r.year > 9999 || r.firstMonth < 1 || r.firstMonth > 12 ||
                r.lastMonth < 1 || r.lastMonth > 12) {
                why = "报表的年或月无效。";
                return false;
            }
            return true;
        case P::Years:
            if (r.firstYear < 1 || r.firstYear > 9999 || r.lastYear < 1 || r.lastYear > 9999) {
                why = "报表的年份无效。";
                return false;
            }
            return true;
        case P::None:
            return true;
    }
    return false;
}

void NoteConditions(const ReportKind& kind, const ReportRequest& r, ReportTable& table) {
    auto& c = table.conditions;
    switch (kind.period) {
        case P::Dates:
            c.emplace_back("起始日期", r.from.Format("%Y-%m-%d"));
            c.emplace_back("终止日期", r.to.Format("%Y-%m-%d"));
            break;
        case P::DaysOfMonth:
            c.emplace_back("年份", std::to_string(r.year));
            c.emplace_back("月份", std::to_string(r.firstMonth));
            c.emplace_back("起始日", std::to_string(r.firstDay));
            c.emplace_back("终止日", std::to_string(r.lastDay));
            break;
        case P::MonthsOfYear:
            c.emplace_back("年份", std::to_string(r.year));
            c.emplace_back("起始月", std::to_string(r.firstMonth));
            c.emplace_back("终止月", std::to_string(r.lastMonth));
            break;
        case P::Years:
            c.emplace_back("起始年", std::to_string(r.firstYear));
            c.emplace_back("终止年", std::to_string(r.lastYear));
            break;
        case P::None:
            c.emplace_back("类别", r.customers ? "客户" : "供应商");
            break;
    }
    if (ReadsStockAt(kind.request) && r.stockAt)
        c.emplace_back("库存日期", r.stockAt->Format("%Y-%m-%d"));
    if (kind.partner)
        c.emplace_back("往来单位", r.partner);
    if (kind.category)
        c.emplace_back("所属分类", r.category);
    if (kind.goods)
        c.emplace_back("货品名称", r.goods);
}

}  // namespace

const std::vector<ReportKind>& ReportKinds() {
    static const std::vector<ReportKind> kinds = {
        {1227, "over-limit", "库存货品超限报表", P::None, false, false, false},
        {1228, "stock", "库存报表", P::None, false, true, true},
        {1229, "stocktaking", "库存盘点表", P::Dates, false, false, false},
        {1230, "in-out-detail", "货品出入库明细对比表", P::Dates, false, true, true},
        {1234, "partner-list", "客户清单/供应商清单", P::None, false, false, false},
        {1244, "supplier-supply-summary", "供应商供货汇总表", P::Dates, false, false, false},
        {1245, "supplier-supply-detail", "供应商供货明细表", P::Dates, true, false, false},
        {1246, "goods-purchase-summary", "货品采购汇总表", P::Dates, false, false, false},
        {1247, "goods-purchase-detail", "货品采购明细表", P::Dates, false, true, true},
        {1248, "customer-sales-summary", "客户销售汇总表", P::Dates, false, false, false},
        {1249, "customer-sales-detail", "客户销售明细表", P::Dates, true, false, false},
        {1250, "goods-sales-summary", "货品销售汇总表", P::Dates, false, false, false},
        {1251, "goods-sales-detail", "货品销售明细表", P::Dates, false, true, true},
        {1252, "customer-profit-summary", "客户销售毛利汇总表", P::Dates, false, false, false},
        {1253, "customer-profit-detail", "客户销售毛利明细表", P::Dates, true, false, false},
        {1254, "goods-profit-summary", "货品销售毛利汇总表", P::Dates, false, false, false},
        {1255, "goods-profit-detail", "货品销售毛利明细表", P::Dates, false, true, true},
        {1256, "stock-out-journal", "出库流水帐", P::Dates, false, false, false},
        {1257, "stock-in-journal", "入库流水帐", P::Dates, false, false, false},
        {1258, "daily-sales", "日销售对比表", P::DaysOfMonth, false, false, false},
        {1259, "monthly-sales", "月销售对比表", P::MonthsOfYear, false, false, false},
        {1260, "yearly-sales", "年销售对比表", P::Years, false, false, false},
        {1274, "customer-goods-summary", "客户货品汇总表", P::Dates, false, false, false},
        {1275, "supplier-goods-summary", "供应商货品汇总表", P::Dates, false, false, false},
        {1276, "customer-goods-detail", "客户货品明细表", P::Dates, true, true, true},
        {1277, "supplier-goods-detail", "供应商货品明细表", P::Dates, true, true, true},
        {1278, "customer-goods-profit-summary", "客户货品销售毛利汇总表", P::Dates, false, false,
         false},
        {1279, "customer-goods-profit-detail", "客户货品销售毛利明细表", P::Dates, true, true,
         true},
        {1315, "flow-category-day", "分类流水帐（按日期）", P::Dates, false, true, false},
        {1316, "flow-category-month", "分类流水帐（按月）", P::Dates, false, true, false},
        {1317, "flow-goods-day", "货品流水帐（按日期）", P::Dates, false, true, true},
        {1318, "flow-goods-month", "货品流水帐（按月）", P::Dates, false, true, true},
        {1319, "flow-all-day", "流水帐（按日期统计全部记录）", P::Dates, false, false, false},
        {1320, "flow-all-month", "流水帐（按月统计全部记录）", P::Dates, false, false, false},
        {kInquireRange, "inquire-range", "综合查询（数值范围）", P::Dates, false, false, false},
        {kInquireText, "inquire-text", "综合查询（含有文字）", P::Dates, false, false, false},
        {kSellerSummary, "seller-summary", "采购员/销售员汇总表", P::Dates, false, false, false},
        {kSellerDetail, "seller-detail", "采购员/销售员明细表", P::Dates, false, false, false},
        {kVoucherLookup, "voucher-lookup", "单据查询", P::None, false, false, false},
        {kBatchLookup, "batch-lookup", "批次号查询", P::None, false, false, false},
    };
    return kinds;
}

bool ReadsStockAt(int request) {
    return request == 1228 || request == 1229;
}

const ReportKind* FindReportKind(int request) {
    for (const auto& k : ReportKinds())
        if (k.request == request)
            return &k;
    return nullptr;
}

const ReportKind* FindReportKind(const std::string& name) {
    for (const auto& k : ReportKinds())
        if (name == k.name)
            return &k;
    return nullptr;
}

ReportTable StartReport() {
    ReportTable table;
    table.title = kStartReportTitle;
    table.printMode = 100;
    return table;
}

ReportResult RunReport(CADODataBase& db, CADOXCatalog& catalog, const ReportRequest& request,
                       ReportSink& sink) {
    ReportResult result;
    const ReportKind* kind = FindReportKind(request.request);
    if (!kind) {
        result.error = "没有编号为 " + std::to_string(request.request) + " 的报表。";
        return result;
    }
    if (!PeriodIsValid(*kind, request, result.error))
        return result;
    if (!db.IsConnected()) {
        result.error = "数据库没有打开。";
        return result;
    }
    // Every table the report reads, of one moment: another program's posting meanwhile is in
    // it whole or not at all.
    ReadSnapshot snapshot(db);
    if (!snapshot.Active()) {
        result.error = "数据库无法读取：" + db.LastErrorDescription();
        return result;
    }
    UndatedLines undated;
    const ReportContext context{db, catalog, request, &undated};
    // The families that hand on their rows as they are made; the others build their table.
    const bool streams = IsLineReport(kind->request);
    if (kind->request == 1234) {
        result = PartnerList(db, request);
    } else if (IsLineReport(kind->request)) {
        result = RunLineReport(context, sink);
    } else if (IsGroupReport(kind->request)) {
        result = RunGroupReport(context);
    } else if (IsComparisonReport(kind->request)) {
        result = RunComparisonReport(context);
    } else if (IsStockReport(kind->request)) {
        result = RunStockReport(context);
    } else if (IsFlowReport(kind->request)) {
        result = RunFlowReport(context);
    } else if (IsQueryReport(kind->request)) {
        result = RunQueryReport(context);  // these note their own conditions
    } else {
        result.error = "没有编号为 " + std::to_string(request.request) + " 的报表。";
        return result;
    }
    if (result.ok && !IsQueryReport(kind->request))
        NoteConditions(*kind, request, result.table);
    if (result.ok && undated.Any()) {
        // Said with the conditions, so that the view, the print and the export show it too.
        result.warning = undated.SkippedText();
        result.table.conditions.emplace_back("注意", result.warning);
    }
    if (result.ok) {
        if (streams) {
            sink.End(result.table);
        } else {
            ReportTable layout = LayoutOf(result.table);
            sink.Whole(std::move(result.table));
            result.table = std::move(layout);
        }
        if (!sink.Ok()) {
            result.ok = false;
            result.error = sink.Error();
        }
    }
    if (!result.ok)
        result.table = ReportTable{};
    return result;
}

ReportResult RunReport(CADODataBase& db, CADOXCatalog& catalog, const ReportRequest& request) {
    ReportTableSink sink;
    ReportResult result = RunReport(db, catalog, request, sink);
    if (result.ok)
        result.table = std::move(sink.Table());
    return result;
}

ReportResult RunReport(CADODataBase& db, const ReportRequest& request) {
    CADOXCatalog catalog;
    if (!db.IsConnected() || !catalog.OpenCatalog(db.ConnectionText())) {
        ReportResult result;
        result.error = "无法打开数据库的表目录。";
        return result;
    }
    return RunReport(db, catalog, request);
}

bool LoadDecimalPlaces(CADODataBase& db, ReportRequest& request) {
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kDecimal))
        return false;
    if (rs.RowCount() > 0) {
        rs.ToFirst();
        int places = 0;
        if (rs.ReadField("amount", places))
            request.quantityDecimals = places;
        if (rs.ReadField("price", places))
            request.priceDecimals = places;
    }
    return true;
}

bool SaveStockQueryOptions(CADODataBase& db, bool ignoreZero, bool showLocation,
                           bool closeAfterQuery) {
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kDecimal))
        return false;
    if (rs.RowCount() == 0)
        return true;
    rs.ToFirst();
    rs.BeginEdit();
    // Yes/No columns hold -1 and 0.
    const bool written = rs.WriteField("stocks_zero", ignoreZero ? -1 : 0) &&
                         rs.WriteField("stocks_location", showLocation ? -1 : 0) &&
                         rs.WriteField("stocks_close", closeAfterQuery ? -1 : 0);
    if (!written) {
        rs.CancelRow();
        return false;
    }
    return rs.SaveRow();
}

}  // namespace kestrel
