#pragma once
// The report generators behind RunReport, one per family, each driven by a table of its
// members. Internal to the reports folder: callers use RunReport.
#include <algorithm>
#include <string>
#include <vector>

#include "core/reports/ReportRequest.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;
struct UndatedLines;
class ReportSink;

struct ReportContext {
    CADODataBase& db;
    CADOXCatalog& catalog;
    const ReportRequest& request;
    const ReportInfo& report;  // the catalogue's row of request.request
    UndatedLines* undated;     // the journal lines the report's queries could not place
};

// The member of a family's table that makes the report, or nullptr when the table has none
// (a catalogue row its family does not make: the report then fails with NoGenerator).
template <class Member>
const Member* MemberOf(const std::vector<Member>& members, ReportId report) {
    auto it = std::find_if(members.begin(), members.end(),
                           [report](const Member& m) { return m.report == report; });
    return it == members.end() ? nullptr : &*it;
}
ReportResult NoGenerator(const ReportInfo& report);

// Journal lines listed one per row: the detail reports, the journal listings and the gross
// profit details. They hand each row to the sink as it is read; the result's table is the
// report without its rows.
ReportResult RunLineReport(const ReportContext& context, ReportSink& sink);

// Journal lines grouped by partner, goods or both: the purchase and sales summaries and the
// gross profit summaries. Only the groups are kept while the lines are read; each group's row
// goes to the sink when all are summed.
ReportResult RunGroupReport(const ReportContext& context, ReportSink& sink);

// The daily, monthly and yearly sales comparisons.
ReportResult RunComparisonReport(const ReportContext& context);

// The stock report, the over-limit report and the stocktaking.
ReportResult RunStockReport(const ReportContext& context);

// The goods in/out detail comparison and the six flow comparisons.
ReportResult RunFlowReport(const ReportContext& context);

// The comprehensive query (range and text), the purchaser and seller summary and detail, and
// the voucher and batch lookups.
ReportResult RunQueryReport(const ReportContext& context, ReportSink& sink);

}  // namespace kestrel
