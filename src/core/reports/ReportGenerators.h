#pragma once
// The report generators behind RunReport, one per family, each driven by a table of its
// members. Internal to the reports folder: callers use RunReport.
#include <string>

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
    UndatedLines* undated;  // the journal lines the report's queries could not place
};

// Journal lines listed one per row: the detail reports, the journal listings and the gross
// profit details. They hand each row to the sink as it is read; the result's table is the
// report without its rows.
bool IsLineReport(int request);
ReportResult RunLineReport(const ReportContext& context, ReportSink& sink);

// Journal lines grouped by partner, goods or both: the purchase and sales summaries and the
// gross profit summaries.
bool IsGroupReport(int request);
ReportResult RunGroupReport(const ReportContext& context);

// The daily, monthly and yearly sales comparisons.
bool IsComparisonReport(int request);
ReportResult RunComparisonReport(const ReportContext& context);

// The stock report, the over-limit report and the stocktaking.
bool IsStockReport(int request);
ReportResult RunStockReport(const ReportContext& context);

// The goods in/out detail comparison and the six flow comparisons.
bool IsFlowReport(int request);
ReportResult RunFlowReport(const ReportContext& context);

// The comprehensive query (range and text), the purchaser and seller summary and detail, and
// the voucher and batch lookups.
bool IsQueryReport(int request);
ReportResult RunQueryReport(const ReportContext& context);

}  // namespace kestrel
