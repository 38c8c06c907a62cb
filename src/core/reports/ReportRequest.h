#pragma once
// What a report is asked for: the view's request number and the conditions its dialog (or
// kestrel-admin report) gathered. The query dialogs fill one of these, the generators read it;
// the same value comes from the command line, so both paths run the same generator.
#include <optional>
#include <string>
#include <vector>

#include "core/common/ReportCatalogue.h"
#include "core/common/ReportTable.h"
#include "core/data/DateTime.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;
class ReportSink;

struct ReportRequest {
    int request = 0;  // the number of a report of the catalogue (ReportInfo::request)

    // Period of CQueryDlg requests: calendar dates, the time of day ignored.
    DateTime from;
    DateTime to;

    // Conditions set by the query dialogs (empty: not asked).
    std::string partner;
    std::string category;
    std::string goods;

    // Period fields of the daily and monthly sales comparisons (CPeriodDlg).
    int year = 0, firstMonth = 0, lastMonth = 0, firstDay = 0, lastDay = 0;
    // Yearly sales comparison.
    int firstYear = 0, lastYear = 0;

    bool customers = true;  // partner list: customers, else suppliers

    // Stock report: which stock lines, and its two display options.
    enum class StockScope { Category, Goods, All };
    StockScope stockScope = StockScope::All;
    bool ignoreZeroStock = false;  // leave out the lines whose quantity counts as zero
    bool showLocation = false;     // the column "摆放位置"
    // Stock report and stocktaking: the stock on this day, worked out from the journals (the
    // stock table is not read); none: the stock table, the stock of now.
    std::optional<DateTime> stockAt;

    // The comprehensive query, the purchaser/seller reports and the voucher and batch lookups.
    bool stockOut = false;  // the stock-out journals, else the stock-in journals
    // Range query: the column (0 "单价", 1 "数量", 2 "总金额") and its bounds, both included.
    int rangeColumn = 0;
    double low = 0, high = 0;
    // Text query: the column (0 "对方单位" ... 7 "备注", in the dialog's order) and the text it
    // must contain, compared byte for byte.
    int textColumn = 0;
    std::string text;
    std::string person;   // purchaser or seller of the detail report
    std::string voucher;  // voucher lookup; empty: the lines without a voucher number
    std::string batch;    // batch lookup; empty: the lines without a batch number

    // Number formats: decimal places of quantities and of prices and amounts (table `decimal`).
    int quantityDecimals = 2;
    int priceDecimals = 2;
};

// The reports the query dialogs build themselves, by their numbers.
inline constexpr int kInquireRange = RequestOf(ReportId::InquireRange);
inline constexpr int kInquireText = RequestOf(ReportId::InquireText);
inline constexpr int kSellerSummary = RequestOf(ReportId::SellerSummary);
inline constexpr int kSellerDetail = RequestOf(ReportId::SellerDetail);
inline constexpr int kVoucherLookup = RequestOf(ReportId::VoucherLookup);
inline constexpr int kBatchLookup = RequestOf(ReportId::BatchLookup);

// The column texts of the comprehensive query's two lists, in their order.
inline constexpr const char* kRangeColumns[] = {"单价", "数量", "总金额"};
inline constexpr const char* kTextColumns[] = {"对方单位", "出入库方式",    "所属分类", "货品名称",
                                               "操作员",   "采购员/销售员", "审批人",   "备注"};

struct ReportResult {
    bool ok = false;
    std::string error;  // why the report could not be made (a month whose query failed, ...)
    // What the report left out, also in its conditions ("注意"): journal lines without a date
    // of their month. Empty when it holds every line of its scope.
    std::string warning;
    ReportTable table;
};

// Runs the generator of request.request on the database. Unknown request: ok = false.
// The first form opens a schema catalog of its own on the database's connection text.
ReportResult RunReport(CADODataBase& db, const ReportRequest& request);
ReportResult RunReport(CADODataBase& db, CADOXCatalog& catalog, const ReportRequest& request);
// The same, handing the report to sink as it is made: Begin, the rows, End (a report that fails
// stops where it is, without End; a sink that fails fails the report). The result's table is
// then the report without its rows.
ReportResult RunReport(CADODataBase& db, CADOXCatalog& catalog, const ReportRequest& request,
                       ReportSink& sink);

// The view's start page (ResetToStart): no columns, no rows, title "信息提示栏", print mode 100.
ReportTable StartReport();
inline constexpr const char* kStartReportTitle = "信息提示栏";

// Reads the decimal places of quantities and prices from table `decimal` into the request
// (leaves the defaults when the table has no row). False when the table cannot be read.
bool LoadDecimalPlaces(CADODataBase& db, ReportRequest& request);

// The stock query's three options (stocks_zero, stocks_location, stocks_close) written into the
// row of table `decimal`. False when the table cannot be written; true without a change when
// it has no row (the options then live only for the run).
bool SaveStockQueryOptions(CADODataBase& db, bool ignoreZero, bool showLocation,
                           bool closeAfterQuery);

}  // namespace kestrel
