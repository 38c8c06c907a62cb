/*
 * Turns a report request into a finished report or an error text. The request's number picks a
 * catalogue row, whose period kind decides which fields are checked and whose family decides which
 * generator runs inside a read snapshot. The RunReport overloads build on each other: one opens a
 * schema catalog, the next collects the rows in a table sink, and the last does the work and
 * passes the report to the sink it was given. Two further functions read and write the settings
 * row of table `decimal`.
 */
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

// The builder tells of a failure only through the error string, so that string decides the result
// and a table that came with it is dropped.
ReportResult PartnerList(CADODataBase& db, const ReportRequest& request) {
    ReportResult result;
    std::string error;
    const PartnerType type = request.customers ? PartnerType::Customer : PartnerType::Supplier;
    result.table = BuildPartnerListReport(db, type, &error);
    // The build stops here if the catalogue's print mode for this list and the builder's own
    // constant drift apart.
    static_assert(ReportOf(ReportId::PartnerList).printMode == kPartnerListPrintMode);
    if (!error.empty()) {
        result.error = error;
        result.table = ReportTable{};
        return result;
    }
    result.ok = true;
    return result;
}

// Checks only the fields that the report's period kind uses, since the others may still hold their
// defaults of 0. It tests each value by itself; whether the end lies before the start is for
// CheckRequestPeriod. The text in why goes out as the error of RunReport.
bool PeriodIsValid(const ReportInfo& kind, const ReportRequest& r, std::string& why) {
    // A missing stockAt is valid and means the stock of now; only a day that was given must be a
    // real one.
    if (kind.stockOnDay && r.stockAt && (r.stockAt->isNull || !r.stockAt->IsValid())) {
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
            // One month is compared, so lastMonth is not looked at. The days are held to 1 to 31
            // whatever the month: 30 with month 2 passes.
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

// Appends label and value pairs in the order they are to be listed. It formats the period fields
// without testing them, so it relies on PeriodIsValid having passed. A partner, category or goods
// condition is noted when the catalogue row has it, even if its text is empty.
void NoteConditions(const ReportInfo& kind, const ReportRequest& r, ReportTable& table) {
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
    if (kind.stockOnDay && r.stockAt)
        c.emplace_back("库存日期", r.stockAt->Format("%Y-%m-%d"));
    if (kind.conditions.partner != PartnerChoice::None)
        c.emplace_back("往来单位", r.partner);
    if (kind.conditions.category)
        c.emplace_back("所属分类", r.category);
    if (kind.conditions.goods)
        c.emplace_back("货品名称", r.goods);
}

}  // namespace

// The result's ok stays at its default of false, so setting the error is enough to make the report
// fail.
ReportResult NoGenerator(const ReportInfo& report) {
    ReportResult result;
    result.error = "没有编号为 " + std::to_string(report.request) + " 的报表。";
    return result;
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
    const ReportInfo* kind = FindReport(request.request);
    if (!kind) {
        result.error = "没有编号为 " + std::to_string(request.request) + " 的报表。";
        return result;
    }
    // The request is checked before the database, so a wrong period gets its own message even when
    // no database is open.
    if (!PeriodIsValid(*kind, request, result.error))
        return result;
    if (!db.IsConnected()) {
        result.error = "数据库没有打开。";
        return result;
    }
    // Every table the report reads, of one moment: another program's posting meanwhile is in
    // it whole or not at all.
    ReadSnapshot snapshot(db);
    // The snapshot is a local of this function, so it lasts until the return and still covers the
    // calls to the sink at the end.
    if (!snapshot.Active()) {
        result.error =
            "数据库无法读取：" + EngineReasonText(static_cast<int>(db.LastErrorCode()),
                                                  db.LastErrorDescription(), ReasonOriginOf(db));
        return result;
    }
    // Shared with the generators through the context's pointer: they record here the lines they
    // could not place, and the warning below is made from it after they return.
    UndatedLines undated;
    const ReportContext context{db, catalog, request, *kind, &undated};
    // The families that hand on their rows as they are made; the others build their table.
    const bool streams = kind->family == ReportFamily::Line ||
                         kind->family == ReportFamily::Group || kind->family == ReportFamily::Query;
    // The cases that pass on the sink must be the same families that streams names. A family that
    // handed over its rows itself but was missing there would have its table given to the sink a
    // second time through Whole.
    switch (kind->family) {
        case ReportFamily::PartnerList:
            result = PartnerList(db, request);
            break;
        case ReportFamily::Line:
            result = RunLineReport(context, sink);
            break;
        case ReportFamily::Group:
            result = RunGroupReport(context, sink);
            break;
        case ReportFamily::Comparison:
            result = RunComparisonReport(context);
            break;
        case ReportFamily::Stock:
            result = RunStockReport(context);
            break;
        case ReportFamily::Flow:
            result = RunFlowReport(context);
            break;
        case ReportFamily::Query:
            result = RunQueryReport(context, sink);  // these note their own conditions
            break;
    }
    // For the streamed families the rows have already gone to the sink by now, so the conditions
    // added here reach it with End.
    if (result.ok && kind->family != ReportFamily::Query)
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
            // The layout has to be taken before the table is moved into the sink. The caller then
            // gets a table without rows, the same as from a streamed report.
            ReportTable layout = LayoutOf(result.table);
            sink.Whole(std::move(result.table));
            result.table = std::move(layout);
        }
        // A sink's failure is asked for once, after it has been given everything. This sits inside
        // the ok branch, so an error from the generator is never replaced by one from the sink.
        if (!sink.Ok()) {
            result.ok = false;
            result.error = sink.Error();
        }
    }
    // A failed report returns an empty table, so that a caller cannot show half of one.
    if (!result.ok)
        result.table = ReportTable{};
    return result;
}

// The inner call returns its table without rows, so on success the one gathered by the sink takes
// its place; ok, error and warning stay as they were set.
ReportResult RunReport(CADODataBase& db, CADOXCatalog& catalog, const ReportRequest& request) {
    ReportTableSink sink;
    ReportResult result = RunReport(db, catalog, request, sink);
    if (result.ok)
        result.table = std::move(sink.Table());
    return result;
}

// The connection is tested first, so the catalog is opened only with the text of an open database.
// The engine's reason is added only when connected, because otherwise no opening was tried and the
// catalog has no error to tell.
ReportResult RunReport(CADODataBase& db, const ReportRequest& request) {
    CADOXCatalog catalog;
    if (!db.IsConnected() || !catalog.OpenCatalog(db.ConnectionText())) {
        ReportResult result;
        result.error = "无法打开数据库的表目录。";
        if (db.IsConnected())
            result.error += EngineReasonText(catalog.LastErrorCode(),
                                             catalog.LastErrorDescription(), ReasonOriginOf(db));
        return result;
    }
    return RunReport(db, catalog, request);
}

// Only the first row counts. Both reads share one variable, and each value is copied only when its
// own read succeeded; without that test a failed price read could pass on the quantity's places.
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
    // The fields are written between BeginEdit and SaveRow, on the row that ToFirst made current.
    rs.BeginEdit();
    // Yes/No columns hold -1 and 0.
    const bool written = rs.WriteField("stocks_zero", ignoreZero ? -1 : 0) &&
                         rs.WriteField("stocks_location", showLocation ? -1 : 0) &&
                         rs.WriteField("stocks_close", closeAfterQuery ? -1 : 0);
    // The chain of writes stops at the first that fails. Cancelling the edit then keeps the
    // options together: all three are saved or none.
    if (!written) {
        rs.CancelRow();
        return false;
    }
    return rs.SaveRow();
}

}  // namespace kestrel
