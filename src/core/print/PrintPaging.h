#pragma once
// How a printed list is cut into pages: one rows-per-page figure for the page count and for
// every page's slice, the printed columns of a voucher's line table, and the values the page
// routines print from. Plain C++, shared by the program's printing and kestrel-admin print.
#include <string>
#include <vector>

#include "core/common/ReportTable.h"
#include "core/master/Partners.h"
#include "core/print/PrintFormat.h"
#include "core/stock/StockFormData.h"
#include "core/stock/VoucherValue.h"

namespace kestrel {

// Fixed counts of the layouts before they are fitted to the printable height.
inline constexpr int kVoucherRowsPortrait = 36;
inline constexpr int kVoucherRowsLandscape = 22;
inline constexpr int kPartnerCardsPerPage = 7;

// Paper orientation as the page engine reports it: 1 portrait, 2 landscape, 0 not a printer.
inline int FixedRowsPerPage(int orientation) {
    return orientation == 2 ? kVoucherRowsLandscape : kVoucherRowsPortrait;
}

// At most `fixed` items, no more than fit into `available` inches when the page's fixed parts
// take `overhead` inches and each item `item` inches plus `gap` inches between two items; at
// least one.
int FitCount(int fixed, double available, double overhead, double item, double gap = 0);

// Pages of a list of rowCount rows at perPage rows a page: enough for every row, at least one.
int PageCount(int rowCount, int perPage);

struct PageSlice {
    int first = 0;  // first row of the page
    int end = 0;    // one past its last row, never beyond the row count
};
// The rows of page `page` (from 1). With keepWithLast, a last page that would hold fewer rows
// than that (its totals row nearly alone) takes them from the page before; the page count
// stays the same.
PageSlice SliceOfPage(int page, int perPage, int rowCount, int keepWithLast = 0);

// The rows a list's totals row keeps with it on the last page: itself and three lines.
inline constexpr int kRowsKeptWithTotals = 4;

// An open voucher as it prints: its list rows (the totals row last), the width of every list
// column, and the chosen optional columns.
struct VoucherPrintValue {
    StockDirection direction = StockDirection::In;
    std::vector<VoucherRow> rows;
    std::vector<int> columnWidths;
    PrintItems items;

    // The text of a row's column; empty beyond the row.
    const std::string& Cell(size_t row, int column) const;
};

// An open voucher as it prints: its rows and totals row as the form's list shows them, the
// list's column widths, and the chosen columns.
VoucherPrintValue VoucherPrintOf(const VoucherValue& voucher, const PrintItems& items);

// One printed column of a voucher's line table.
struct VoucherPrintColumn {
    int listColumn = 0;
    std::string heading;
    double share = 0;  // part of the table width, the shares adding up to 1
    Align align = Align::Center;
};
// The columns of the selected items, in print order, each as wide as its list column in
// proportion. No item selected, or all selected widths 0: all nine at equal widths.
std::vector<VoucherPrintColumn> VoucherPrintColumns(const VoucherPrintValue& voucher);

// The list widths of a stock form's voucher list (the hidden columns 0).
std::vector<int> VoucherListWidths(StockDirection direction);

// A report's printed column shares: each list width over the sum; all widths 0: equal shares.
std::vector<double> ReportColumnShares(const ReportTable& table);

// The partner list value as its page routine prints it: the report view's partner list rows,
// each as the seventeen fields of a card.
std::vector<Partner> PartnersOfList(const ReportTable& table);

struct PrintDate {
    int year = 0, month = 0, day = 0;
    static PrintDate Today();
};

// The printed company name: the profile's, or "公司名称" when it is empty.
std::string CompanyNameOrDefault(const std::string& name);

}  // namespace kestrel
