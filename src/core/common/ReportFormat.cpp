#include "core/common/ReportFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kestrel {

namespace {

// Exact in a double, as are the whole numbers below 2^53.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The text of most report values (money and quantities, a few decimals) read off the value
// scaled to whole units of its last decimal: the scaling rounds once, by at most half a unit in
// the last place of the scaled value, so where that value is further than one such unit from a
// half, it rounds to the same whole number as the exact decimal value does, and the text is the
// correctly rounded one. False where it is not sure (near a half, too large, not finite).
bool AppendFixedQuickly(std::string& out, double value, int decimals) {
    const double scaled = std::fabs(value * kPowersOfTen[decimals]);
    if (!(scaled < 0x1p52))
        return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact below 2^52
    // Half a unit in the last place of the scaled value is at most scaled * 2^-53.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-52)
        return false;
    uint64_t n = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    // Written backwards from the last digit: the decimals, the point, at least one whole digit,
    // and the sign (as printf: "-0.00" for a negative value that rounds to zero).
    char text[40];
    char* at = text + sizeof text;
    for (int i = 0; i < decimals; ++i, n /= 10) *--at = static_cast<char>('0' + n % 10);
    if (decimals > 0)
        *--at = '.';
    do {
        *--at = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (std::signbit(value))
        *--at = '-';
    out.append(at, text + sizeof text);
    return true;
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    if (AppendFixedQuickly(out, value, decimals))
        return;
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

int64_t UnitsOfText(std::string_view text, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Whole digits, then up to `decimals` digits after the point; the next digit rounds.
    constexpr uint64_t kLimit = uint64_t{INT64_MAX} / 10 - 9;
    uint64_t n = 0;
    bool saturated = false;
    const auto push = [&](char c) {
        if (n > kLimit)
            saturated = true;
        else
            n = n * 10 + static_cast<uint64_t>(c - '0');
    };
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) push(text[i]);
    int taken = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            if (taken < decimals) {
                push(text[i]);
                ++taken;
            } else if (taken == decimals) {
                roundUp = text[i] >= '5';
                ++taken;
            }
        }
    }
    for (; taken < decimals; ++taken) push('0');
    if (roundUp)
        ++n;
    const int64_t value = saturated ? INT64_MAX : static_cast<int64_t>(n);
    return negative ? -value : value;
}

int64_t UnitsOf(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    if (!std::isfinite(value))
        return 0;
    const double scaled = std::fabs(value * kPowersOfTen[decimals]);
    if (scaled < 0x1p52) {
        // As AppendFixedQuickly: away from a half, the scaled value rounds as the exact one.
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > scaled * 0x1p-52) {
            const int64_t n = static_cast<int64_t>(whole) + (fraction > 0.5 ? 1 : 0);
            return std::signbit(value) ? -n : n;
        }
    }
    // Near a half, or large: the digits of the correctly rounded text.
    return UnitsOfText(FormatFixed(value, decimals), decimals);
}

void AppendUnits(std::string& out, int64_t units, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    uint64_t n =
        units < 0 ? uint64_t(0) - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    char text[48];
    char* at = text + sizeof text;
    for (int i = 0; i < decimals; ++i, n /= 10) *--at = static_cast<char>('0' + n % 10);
    if (decimals > 0)
        *--at = '.';
    do {
        *--at = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (units < 0)
        *--at = '-';
    out.append(at, text + sizeof text);
}

std::string UnitsText(int64_t units, int decimals) {
    std::string out;
    AppendUnits(out, units, decimals);
    return out;
}

double LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        return 0;
    // A cell as the reports write it (digits, a point, at most 15 digits in all, no exponent) is
    // a whole number over a power of ten, both exact: their quotient is the double nearest the
    // text, as from_chars gives it.
    {
        uint64_t digits = 0;
        int count = 0, decimals = 0;
        size_t k = i;
        for (; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); ++k, ++count)
            digits = digits * 10 + static_cast<uint64_t>(text[k] - '0');
        if (k < text.size() && text[k] == '.')
            for (++k; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]));
                 ++k, ++count, ++decimals)
                digits = digits * 10 + static_cast<uint64_t>(text[k] - '0');
        const bool exponent = k < text.size() && (text[k] == 'e' || text[k] == 'E');
        if (count > 0 && count <= 15 && !exponent) {
            const double value = static_cast<double>(digits) / kPowersOfTen[decimals];
            return negative ? -value : value;
        }
    }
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
    if (date.year < 0 || date.year > 9999 || date.month < 0 || date.month > 99 || date.day < 0 ||
        date.day > 99) {
        char buffer[64];
        int n = std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日", date.year, date.month,
                              date.day);
        out.append(buffer, static_cast<size_t>(n));
        return;
    }
    // "%04d年%02d月%02d日" written digit by digit: a listing writes it on every row.
    char text[] = "0000年00月00日";
    text[0] = static_cast<char>('0' + date.year / 1000);
    text[1] = static_cast<char>('0' + date.year / 100 % 10);
    text[2] = static_cast<char>('0' + date.year / 10 % 10);
    text[3] = static_cast<char>('0' + date.year % 10);
    text[7] = static_cast<char>('0' + date.month / 10);
    text[8] = static_cast<char>('0' + date.month % 10);
    text[12] = static_cast<char>('0' + date.day / 10);
    text[13] = static_cast<char>('0' + date.day % 10);
    out.append(text, sizeof text - 1);
}

std::string DateText(const DateTime& date) {
    std::string out;
    AppendDateText(out, date);
    return out;
}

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
    return -1;
}

ReportColumn MakeColumn(const char* heading, Align align, int width, ColumnKind kind,
                        int quantityDecimals, int priceDecimals) {
    return ReportColumn{heading, align, width, kind,
                        DecimalsOf(kind, quantityDecimals, priceDecimals)};
}

RunningTotals::RunningTotals(const std::vector<ReportColumn>& columns,
                             const std::vector<size_t>& summedColumns, size_t labelColumn,
                             const char* label)
    : width_(columns.size()), labelColumn_(labelColumn), label_(label) {
    for (size_t column : summedColumns) {
        if (column >= width_)
            continue;
        columns_.push_back(column);
        const int d = columns[column].decimals;
        decimals_.push_back(d < 0 ? kMoneyDecimals : d);
    }
    sums_.assign(columns_.size(), 0);
}

void RunningTotals::Add(const std::vector<std::string>& row) {
    // Each summed column of the row in turn, exactly.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i] < row.size())
            sums_[i] += UnitsOfText(row[columns_[i]], decimals_[i]);
}

std::vector<std::string> RunningTotals::Cells() const {
    std::vector<std::string> cells(width_);
    if (labelColumn_ < cells.size())
        cells[labelColumn_] = label_;
    for (size_t i = 0; i < columns_.size(); ++i)
        cells[columns_[i]] = UnitsText(sums_[i], decimals_[i]);
    return cells;
}

void AppendTotalsFromCells(ReportTable& table, const std::vector<size_t>& summedColumns,
                           size_t labelColumn, const char* label) {
    RunningTotals totals(table.columns, summedColumns, labelColumn, label);
    for (const auto& row : table.rows) totals.Add(row);
    table.AddTotalRow(totals.Cells());
}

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
