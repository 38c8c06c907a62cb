/*
 * Turns numbers, dates and titles into report texts and adds up columns from those texts.
 * FormatFixed writes a number and LeadingNumber reads it back, which is how AppendTotalsFromCells
 * gets its sums. The Append functions add to the end of the caller's string and keep what it
 * holds.
 */
#include "reports/ReportFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestrel {

void AppendFixed(std::string& out, double value, int decimals) {
    // The precision is held to 0 to 15, so a request for 20 decimals writes 15.
    decimals = std::clamp(decimals, 0, 15);
    char buffer[400];
    // to_chars gives the exactly rounded text printf gives, without the locale.
    auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) {
        out.append(buffer, r.ptr);
        return;
    }
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    std::string text(512, '\0');
    int n = std::snprintf(text.data(), text.size(), format, value);
    text.resize(n > 0 ? std::min<size_t>(static_cast<size_t>(n), text.size() - 1) : 0);
    out += text;
}

std::string FormatFixed(double value, int decimals) {
    std::string out;
    AppendFixed(out, value, decimals);
    return out;
}

// Reads the number a text starts with and ignores the rest: " 12.50kg" gives 12.5, and an empty
// text or "abc" gives 0.
double LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The sign is taken here because from_chars does not accept a plus.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Keeps out a second sign and the words inf and nan, which from_chars would read as values.
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        return 0;
    double value = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), value,
                             std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        value = HUGE_VAL;
    } else if (r.ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}

void AppendDateText(std::string& out, const DateTime& date) {
    if (date.isNull)
        return;
    char buffer[48];
    int n =
        std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日", date.year, date.month, date.day);
    out.append(buffer, static_cast<size_t>(n));
}

std::string DateText(const DateTime& date) {
    std::string out;
    AppendDateText(out, date);
    return out;
}

std::string ShortDateText(const DateTime& date) {
    if (date.isNull)
        return {};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d年%d月%d日", date.year, date.month, date.day);
    return buffer;
}

// Neither date is tested for null, so the caller must pass two real dates.
std::string PeriodText(const DateTime& from, const DateTime& to) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "（%04d年%02d月%02d日——%04d年%02d月%02d日）", from.year,
                  from.month, from.day, to.year, to.month, to.day);
    return buffer;
}

int DecimalsOf(ColumnKind kind, int quantityDecimals, int priceDecimals) {
    switch (kind) {
        case ColumnKind::Quantity:
            return std::clamp(quantityDecimals, 0, 15);
        case ColumnKind::Price:
            return std::clamp(priceDecimals, 0, 15);
        case ColumnKind::Money:
            return kMoneyDecimals;
        case ColumnKind::Text:
        case ColumnKind::Date:
            break;
    }
    // Marks a column without a number format; AppendTotalsFromCells then falls back to
    // kMoneyDecimals.
    return -1;
}

ReportColumn MakeColumn(const char* heading, Align align, int width, ColumnKind kind,
                        int quantityDecimals, int priceDecimals) {
    return ReportColumn{heading, align, width, kind,
                        DecimalsOf(kind, quantityDecimals, priceDecimals)};
}

// Sums the cells as written, so the total agrees with the rounded figures shown: three cells of
// "0.33" give 0.99, not 1.00. Rows too short for the column are skipped, and a total row already
// in the table would be counted again. A summed column that is also the label column shows the
// sum.
void AppendTotalsFromCells(ReportTable& table, const std::vector<size_t>& summedColumns,
                           size_t labelColumn, const char* label) {
    std::vector<std::string> cells(table.columns.size());
    if (labelColumn < cells.size())
        cells[labelColumn] = label;
    for (size_t column : summedColumns) {
        if (column >= cells.size())
            continue;
        double sum = 0;
        for (const auto& row : table.rows)
            if (column < row.size())
                sum += LeadingNumber(row[column]);
        const int decimals = table.columns[column].decimals;
        cells[column] = FormatFixed(sum, decimals < 0 ? kMoneyDecimals : decimals);
    }
    table.AddTotalRow(std::move(cells));
}

// Replaces each %s with the next argument and copies any other percent sign. With one argument
// "A", "%s-%s" becomes "A-"; surplus arguments are ignored, and a %s inside an argument is not
// replaced.
std::string FillTitle(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < args.size())
                out += args[next];
            ++next;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace kestrel
