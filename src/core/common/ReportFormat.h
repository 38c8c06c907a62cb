#pragma once
// The texts every report shows: numbers in the formats built from the decimal places, journal
// dates, the period of a title, and the totals row summed from the shown texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/ReportTable.h"
#include "core/data/DateTime.h"

namespace kestrel {

// Decimal places of the money format ("%.02lf"): amounts, costs and profits.
inline constexpr int kMoneyDecimals = 2;

// The value with a fixed number of decimals, as printf's "%.<decimals>f" writes it (decimals
// is clamped to 0 ... 15).
std::string FormatFixed(double value, int decimals);
void AppendFixed(std::string& out, double value, int decimals);

// ---- whole units of the last shown decimal ------------------------------------------------
// Report arithmetic: a journal line's value is taken as its cell shows it (rounded to the
// column's decimals) and counted in whole units of the last decimal, so that groups, totals and
// comparisons add exactly what the rows show, and every report of the same lines agrees.

// The value rounded as FormatFixed(value, decimals) shows it, in units of 10^-decimals
// (0 for a value that is not finite; saturated at the int64 range).
int64_t UnitsOf(double value, int decimals);
// The text of a count of units: FormatFixed of the value it stands for, but never "-0.00".
void AppendUnits(std::string& out, int64_t units, int decimals);
std::string UnitsText(int64_t units, int decimals);
// The units of the number a cell text starts with, at decimals (a text with more decimals is
// rounded half away from zero); 0 when it starts with none.
int64_t UnitsOfText(std::string_view text, int decimals);

// The number a cell text starts with (leading white space skipped); 0 when it starts with none.
double LeadingNumber(std::string_view text);

// "%04d年%02d月%02d日" of a date's year, month and day, the one date format of every view;
// empty for a null date.
std::string DateText(const DateTime& date);
void AppendDateText(std::string& out, const DateTime& date);

// "（%04d年%02d月%02d日——%04d年%02d月%02d日）" of the start and the end date.
std::string PeriodText(const DateTime& from, const DateTime& to);

// The decimals a column of the kind shows.
int DecimalsOf(ColumnKind kind, int quantityDecimals, int priceDecimals);

// A column of a report, with its kind's decimals.
ReportColumn MakeColumn(const char* heading, Align align, int width, ColumnKind kind,
                        int quantityDecimals, int priceDecimals);

// Appends the totals row: label in column labelColumn, and in each summed column the sum of
// the numbers its cells above start with, in the column's format (its decimals). The totals
// thus add the rounded values that are shown, exactly (in whole units of the last decimal).
void AppendTotalsFromCells(ReportTable& table, const std::vector<size_t>& summedColumns,
                           size_t labelColumn = 0, const char* label = "合计");

// The same totals row summed on the way, for a report whose rows are handed on as they are
// made: Add each row as it goes, then Cells is the totals row AppendTotalsFromCells appends.
class RunningTotals {
public:
    RunningTotals(const std::vector<ReportColumn>& columns,
                  const std::vector<size_t>& summedColumns, size_t labelColumn = 0,
                  const char* label = "合计");
    void Add(const std::vector<std::string>& row);
    std::vector<std::string> Cells() const;

private:
    size_t width_;
    size_t labelColumn_;
    const char* label_;
    std::vector<size_t> columns_;
    std::vector<int> decimals_;
    std::vector<int64_t> sums_;
};

// Replaces each "%s" of format, in order, by the next of args (no other conversions).
std::string FillTitle(std::string_view format, const std::vector<std::string>& args);

}  // namespace kestrel
