/*
 * Does the arithmetic a printed list needs before anything is drawn: items per page, page count,
 * the rows of each page and the relative widths of the columns. PageCount and SliceOfPage must be
 * given the same rows per page, or pages would skip or repeat rows. VoucherPrintOf copies an open
 * voucher into a plain value, from which VoucherPrintColumns then derives the printed columns and
 * their shares. Apart from PrintDate::Today, which reads the clock, results depend on the
 * arguments alone.
 */
#include "core/print/PrintPaging.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/data/DateTime.h"

namespace kestrel {

int FitCount(int fixed, double available, double overhead, double item, double gap) {
    if (fixed < 1)
        fixed = 1;
    // Items without height would divide by zero below; any number of them fits, so the fixed count
    // stands.
    if (item + gap <= 0)
        return fixed;
    // n items take n * item + (n - 1) * gap; a hair of tolerance for rounding in the inputs.
    const double room = available - overhead + gap + 1e-9;
    // With 9 inches available, 2 of overhead and items of 0.3 without a gap, 7 / 0.3 is 23.3, so
    // 23 items fit; a fixed count of 22 would still win.
    const double fit = std::floor(room / (item + gap));
    // Written as a negated comparison so that a NaN from the inputs also ends up as 1 instead of
    // being cast to int.
    if (!(fit >= 1))
        return 1;
    return fit < fixed ? static_cast<int>(fit) : fixed;
}

int PageCount(int rowCount, int perPage) {
    if (perPage < 1)
        perPage = 1;
    if (rowCount <= 0)
        return 1;
    // Rounds up: 45 rows at 22 a page give (45 + 21) / 22 = 3 pages.
    return (rowCount + perPage - 1) / perPage;
}

PageSlice SliceOfPage(int page, int perPage, int rowCount, int keepWithLast) {
    if (perPage < 1)
        perPage = 1;
    rowCount = std::max(rowCount, 0);
    PageSlice s;
    // A page past the last one gets an empty slice, because both ends are cut to the row count.
    const long first = static_cast<long>(std::max(page, 1) - 1) * perPage;
    long begin = std::min<long>(first, rowCount);
    long end = std::min<long>(first + perPage, rowCount);
    const int pages = PageCount(rowCount, perPage);
    const long onLast = rowCount - static_cast<long>(pages - 1) * perPage;
    // Capped at perPage so that the last page never receives more rows than it can hold. 37 rows
    // at 36 a page with 4 to keep leave 1 on page 2, so 3 move: page 1 is rows 0 to 32 and page 2
    // is rows 33 to 36.
    const long keep = std::min<long>(keepWithLast, perPage);
    if (pages > 1 && onLast < keep) {
        // The page before the last ends early by what the last page lacks.
        const long moved = keep - onLast;
        if (page == pages - 1)
            end -= moved;
        else if (page == pages)
            begin -= moved;
    }
    s.first = static_cast<int>(begin);
    s.end = static_cast<int>(end);
    return s;
}

const std::string& VoucherPrintValue::Cell(size_t row, int column) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string empty;
    if (row >= rows.size() || column < 0 || size_t(column) >= rows[row].size())
        return empty;
    return rows[row][size_t(column)];
}

VoucherPrintValue VoucherPrintOf(const VoucherValue& voucher, const PrintItems& items) {
    VoucherPrintValue v;
    v.direction = voucher.Direction();
    v.rows.reserve(voucher.LineCount() + 1);
    for (size_t i = 0; i < voucher.LineCount(); ++i) v.rows.push_back(voucher.RowTexts(i));
    v.rows.push_back(voucher.TotalsTexts());
    v.columnWidths = VoucherListWidths(v.direction);
    v.items = items;
    return v;
}

std::vector<VoucherPrintColumn> VoucherPrintColumns(const VoucherPrintValue& voucher) {
    auto widthOf = [&](int column) {
        if (column < 0 || size_t(column) >= voucher.columnWidths.size())
            return 0;
        return std::max(voucher.columnWidths[size_t(column)], 0);
    };
    std::vector<int> chosen;
    long sum = 0;
    for (int i = 0; i < kPrintItemCount; ++i) {
        if (voucher.items.on[size_t(i)]) {
            chosen.push_back(i);
            sum += widthOf(PrintItemListColumn(i));
        }
    }
    // Has to be decided before chosen is filled with all items below. A choice that is not empty
    // but whose widths add up to 0 keeps just its own columns, at equal shares.
    const bool equal = chosen.empty() || sum <= 0;
    if (chosen.empty()) {
        for (int i = 0; i < kPrintItemCount; ++i) chosen.push_back(i);
    }
    std::vector<VoucherPrintColumn> out;
    for (int item : chosen) {
        VoucherPrintColumn c;
        c.listColumn = PrintItemListColumn(item);
        c.heading = PrintItemHeading(item);
        c.share = equal ? 1.0 / double(chosen.size()) : double(widthOf(c.listColumn)) / double(sum);
        c.align = (item == ItemPrice || item == ItemQuantity || item == ItemAmount) ? Align::Right
                                                                                    : Align::Center;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<int> VoucherListWidths(StockDirection direction) {
    const bool in = direction == StockDirection::In;
    std::vector<int> w = {100, 100, 200, 100, 100, 100, 50, 80, 80, 80, in ? 100 : 200,
                          80,  80,  80,  100, 60,  0};
    // Cuts or pads the list to the direction's column count; padded columns get width 0.
    w.resize(size_t(VoucherColumnCount(direction)), 0);
    return w;
}

std::vector<double> ReportColumnShares(const ReportTable& table) {
    std::vector<double> shares;
    long sum = 0;
    for (const ReportColumn& c : table.columns) sum += std::max(c.width, 0);
    for (const ReportColumn& c : table.columns) {
        shares.push_back(sum > 0 ? double(std::max(c.width, 0)) / double(sum)
                                 : 1.0 / double(table.columns.size()));
    }
    return shares;
}

std::vector<Partner> PartnersOfList(const ReportTable& table) {
    std::vector<Partner> out;
    out.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        Partner p;
        // Copies as many cells as both sides have: surplus cells are dropped and missing ones
        // leave the field at its default.
        for (size_t i = 0; i < p.fields.size() && i < row.size(); ++i) p.fields[i] = row[i];
        out.push_back(std::move(p));
    }
    return out;
}

PrintDate PrintDate::Today() {
    const DateTime now = DateTime::Now();
    return PrintDate{now.year, now.month, now.day};
}

std::string CompanyNameOrDefault(const std::string& name) {
    return name.empty() ? std::string("公司名称") : name;
}

}  // namespace kestrel
