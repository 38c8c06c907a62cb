#pragma once
// What each print mode puts on a page: stock-in and stock-out vouchers, a partner card, the
// partner list as cards, a report list and the start page, each over the page engine. The
// report view and kestrel-admin print call them once per page through PrintJob.
#include <QString>
#include <string>

#include "core/common/AppState.h"
#include "core/common/ReportTable.h"
#include "core/master/Partners.h"
#include "core/print/PrintPaging.h"
#include "gui/print/CPrintPage.h"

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
inline bool IsReport(int mode) {
    return mode >= FirstReport && mode <= LastReport;
}
}  // namespace printmode

// The page's fixed texts: the company profile and the print date.
struct PageHeading {
    CompanyProfile company;
    PrintDate today;
};

void PrintVoucherPage(CPrintPage& page, const VoucherPrintValue& voucher,
                      const PageHeading& heading, int pageNumber, int pageCount,
                      const PageSlice& slice);
void PrintPartnerCardPage(CPrintPage& page, const Partner& partner, const PageHeading& heading,
                          int pageNumber, int pageCount);
void PrintPartnerListPage(CPrintPage& page, const std::vector<Partner>& partners,
                          const std::string& title, const PageHeading& heading, int pageNumber,
                          int pageCount, const PageSlice& slice);
void PrintReportListPage(CPrintPage& page, const ReportTable& table, const PageHeading& heading,
                         int pageNumber, int pageCount, const PageSlice& slice);
void PrintStartPage(CPrintPage& page);

// How many list rows (vouchers, reports) or cards (partner list) one page of the mode holds on
// this page's printable height: the layout's fixed count, fewer when they would not fit.
int ItemsPerPage(const CPrintPage& page, int mode);

// The welcome line of the start page.
extern const char* const kStartPageWelcome;

}  // namespace kestrel
