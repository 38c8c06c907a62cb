#pragma once
// What each print mode puts on a page: stock-in and stock-out vouchers, a partner card, the
// partner list as cards, a report list and the start page, each over the page engine. The
// report view and kestrel-admin print call them once per page through PrintJob.
#include <QString>
#include <string>

#include "core/common/AppState.h"
#include "core/common/CompactReport.h"
#include "core/common/ReportTable.h"
#include "core/master/Partners.h"
#include "core/print/PrintPaging.h"
#include "core/print/TableFit.h"
#include "gui/print/CPrintPage.h"
#include "gui/print/TableLayout.h"

namespace kestrel {

// Print modes of the report view.
namespace printmode {
inline constexpr int StockIn = 0;
inline constexpr int PartnerCard = 1;
inline constexpr int PartnerList = 2;
inline constexpr int StockOut = 3;
inline constexpr int FirstReport = 4;
inline constexpr int LastReport = 39;
inline constexpr int StartPage = 100;
inline constexpr int Drawing = 101;  // one page its owner draws (the chart)
inline bool IsReport(int mode) {
    return mode >= FirstReport && mode <= LastReport;
}
}  // namespace printmode

// The page's fixed texts: the company profile and the print date.
struct PageHeading {
    CompanyProfile company;
    PrintDate today;
};

// The vouchers' line tables and the report lists print their table as laid out for the whole
// job (LayOutTable); a layout that does not fit prints a message in the table's place.
void PrintVoucherPage(CPrintPage& page, const VoucherPrintValue& voucher,
                      const PageHeading& heading, int pageNumber, int pageCount,
                      const PageSlice& slice, const TableFit& fit);
void PrintPartnerCardPage(CPrintPage& page, const Partner& partner, const PageHeading& heading,
                          int pageNumber, int pageCount);
void PrintPartnerListPage(CPrintPage& page, const std::vector<Partner>& partners,
                          const std::string& title, const PageHeading& heading, int pageNumber,
                          int pageCount, const PageSlice& slice);
// rows: the report's rows kept compact, printed instead of table's (which then gives the
// layout); none: table's rows.
void PrintReportListPage(CPrintPage& page, const ReportTable& table, const PageHeading& heading,
                         int pageNumber, int pageCount, const PageSlice& slice, const TableFit& fit,
                         const CompactReport* rows = nullptr);
void PrintStartPage(CPrintPage& page);

// How many partner cards (partner list) one page holds on this page's printable height: the
// layout's fixed count, fewer when they would not fit; 1 for the one-page modes.
int ItemsPerPage(const CPrintPage& page, int mode);

// The tables of the vouchers and report lists as the layout reads them, and their width.
TableContent VoucherTableContent(const VoucherPrintValue& voucher);
TableContent ReportTableContent(const ReportTable& table, const CompactReport* rows = nullptr);
double TableWidthInches(int orientation);
// The layout of a voucher's or report's table for a whole job on this page's device and
// orientation (fits false, with nothing else set, for more columns than a table holds).
TableFit LayOutTable(const CPrintPage& page, const TableContent& content);

// Rows per page of a voucher or report list with its table laid out as `fit`: the fixed count
// of the orientation at an 11-point body (at a smaller body, as many as the page holds), fewer
// where they would not fit below the titles as they print (a long title wraps and is
// measured so).
int VoucherRowsPerPage(const CPrintPage& page, const VoucherPrintValue& voucher,
                       const PageHeading& heading, const TableFit& fit);
int ReportRowsPerPage(const CPrintPage& page, const ReportTable& table, const PageHeading& heading,
                      const TableFit& fit);

// Printed in a table's place when no size lets its columns fit the paper.
QString TableDoesNotFitText();

// The welcome line of the start page.
extern const char* const kStartPageWelcome;

}  // namespace kestrel
