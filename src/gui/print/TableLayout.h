#pragma once
// The layout of a printed table for a whole job: every cell of the job measured once (by the
// widths of its characters in the print font, the widest checked exactly), then one body and
// one heading size and the column widths fitted to the table's width (core/print/TableFit).
// The report lists and the vouchers' line tables print through it, so that a figure is never
// cut and the body has one size on every page.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/print/TableFit.h"

namespace kestrel {

class CPrintPage;

// A table as the layout reads it.
struct TableContent {
    std::vector<std::string> headings;
    std::vector<bool> mayWrap;  // text columns (names, remarks) may take two lines
    size_t rows = 0;
    std::function<const std::string&(size_t row, size_t column)> cell;
};

struct MeasuredTable {
    std::vector<FitColumn> columns;
    // Per column, the cells that are widest on one line and over two lines, checked exactly
    // at the size chosen.
    std::vector<std::vector<QString>> widest, widestTwoLines;
    std::vector<QString> headings;
    double padding = 0.06;  // inches a cell needs beside its text on this page's device
};

// Measures every cell on the page's device in the print font.
MeasuredTable MeasureTable(const TableContent& content, const CPrintPage& page);

// The fit at `width` inches, checked against the page's own measurement of the widest cells at
// the size chosen (a size whose exact widths do not fit gives way to the next one down).
TableFit FitMeasuredTable(const MeasuredTable& table, const CPrintPage& page, double width,
                          double largest = 11);

// Whether a text is a figure or a date (digits, signs, separators, 年月日): it never wraps.
bool IsFigureText(const std::string& text);

}  // namespace kestrel
