#include "core/common/CompactReport.h"

#include <algorithm>

#include "core/common/ReportFormat.h"

namespace kestrel {

namespace {

// A cell: its kind in the top two bits, the rest its value.
constexpr uint32_t kKindShift = 30;
constexpr uint32_t kText = 0;    // the text's number in the pool
constexpr uint32_t kNumber = 1;  // decimals in bits 26-29, whole units in bits 0-25 (signed)
constexpr uint32_t kDate = 2;    // year * 10000 + month * 100 + day
constexpr uint32_t kWide = 3;    // a number kept in wide_ (units, decimals) at 2 * value
constexpr uint32_t kValueMask = (1u << kKindShift) - 1;
constexpr int64_t kSmallLimit = int64_t{1} << 25;  // |units| below this fit in a cell
constexpr uint32_t kNoCell = ~0u;                  // no cell yet in the column

uint32_t Make(uint32_t kind, uint32_t value) {
    return (kind << kKindShift) | (value & kValueMask);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "2025年01月05日": four digits, 年, two digits, 月, two digits, 日.
bool ReadDate(std::string_view t, uint32_t& day) {
    if (t.size() != 17 || t.compare(4, 3, "年") != 0 || t.compare(9, 3, "月") != 0 ||
        t.compare(14, 3, "日") != 0)
        return false;
    const int at[] = {0, 1, 2, 3, 7, 8, 12, 13};
    uint32_t n = 0;
    for (int i : at) {
        if (!IsDigit(t[static_cast<size_t>(i)]))
            return false;
        n = n * 10 + static_cast<uint32_t>(t[static_cast<size_t>(i)] - '0');
    }
    day = n;
    return true;
}

void WriteDate(std::string& out, uint32_t n) {
    char text[] = "0000年00月00日";
    const int at[] = {13, 12, 8, 7, 3, 2, 1, 0};
    for (int i : at) {
        text[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    out.append(text, sizeof text - 1);
}

// A number as the reports write it: an optional minus, digits, and a point with digits, read
// as whole units of its decimals. Only the form AppendUnits writes back the same is taken (no
// leading zero before another digit, no minus before zero), so that "007", "-0.00" or "1e5"
// stay texts.
bool ReadNumber(std::string_view t, int64_t& units, int& decimals) {
    const size_t start = !t.empty() && t[0] == '-' ? 1 : 0;
    size_t i = start;
    uint64_t n = 0;
    int digits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i, ++digits)
        n = n * 10 + static_cast<uint64_t>(t[i] - '0');
    if (digits == 0 || digits > 18 || (digits > 1 && t[start] == '0'))
        return false;
    decimals = 0;
    if (i < t.size()) {
        if (t[i] != '.')
            return false;
        for (++i; i < t.size() && IsDigit(t[i]); ++i, ++decimals, ++digits)
            n = n * 10 + static_cast<uint64_t>(t[i] - '0');
        if (i != t.size() || decimals == 0 || decimals > 15 || digits > 18)
            return false;
    }
    if (start && n == 0)
        return false;
    units = start ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
    return true;
}

}  // namespace

CompactReport::CompactReport() : texts_(std::make_unique<SharedTexts>()) {}
CompactReport::CompactReport(CompactReport&&) noexcept = default;
CompactReport& CompactReport::operator=(CompactReport&&) noexcept = default;
CompactReport::~CompactReport() = default;

uint32_t CompactReport::Encode(std::string_view text) {
    uint32_t day = 0;
    if (ReadDate(text, day))
        return Make(kDate, day);
    int64_t units = 0;
    int decimals = 0;
    if (!text.empty() && (IsDigit(text[0]) || text[0] == '-') &&
        ReadNumber(text, units, decimals)) {
        if (units > -kSmallLimit && units < kSmallLimit)
            return Make(kNumber, (static_cast<uint32_t>(decimals) << 26) |
                                     (static_cast<uint32_t>(units) & ((1u << 26) - 1)));
        const auto at = static_cast<uint32_t>(wide_.size() / 2);
        if (at <= kValueMask) {
            wide_.push_back(units);
            wide_.push_back(decimals);
            return Make(kWide, at);
        }
    }
    const uint32_t number = texts_->Find(text);
    if (number > kValueMask)
        return Make(kText, 0);  // never reached: a report of a billion distinct texts
    return Make(kText, number);
}

void CompactReport::Decode(std::string& out, uint32_t cell) const {
    const uint32_t value = cell & kValueMask;
    switch (cell >> kKindShift) {
        case kText: {
            const std::string_view t = texts_->Text(value);
            out.append(t.data(), t.size());
            return;
        }
        case kNumber: {
            // Sign-extend the 26 bits of units.
            const int32_t raw = static_cast<int32_t>((value & ((1u << 26) - 1)) << 6) >> 6;
            AppendUnits(out, raw, static_cast<int>(value >> 26));
            return;
        }
        case kDate:
            WriteDate(out, value);
            return;
        case kWide:
            AppendUnits(out, wide_[2 * size_t{value}],
                        static_cast<int>(wide_[2 * size_t{value} + 1]));
            return;
    }
}

void CompactReport::Begin(const ReportTable& layout) {
    *this = CompactReport();
    layout_ = LayoutOf(layout);
}

void CompactReport::Row(const std::vector<std::string>& cells, bool total) {
    AddRow(cells, total);
}

void CompactReport::End(const ReportTable& layout) {
    layout_ = LayoutOf(layout);
}

size_t CompactReport::CellCount(size_t row) const {
    return row < rowLength_.size() ? rowLength_[row] : 0;
}

bool CompactReport::IsTotalRow(size_t row) const {
    return std::binary_search(totalRows_.begin(), totalRows_.end(), row);
}

void CompactReport::AppendCell(std::string& out, size_t row, size_t column) const {
    if (row >= rowStart_.size() || column >= rowLength_[row])
        return;
    Decode(out, cells_[rowStart_[row] + column]);
}

std::string CompactReport::Cell(size_t row, size_t column) const {
    std::string out;
    AppendCell(out, row, column);
    return out;
}

void CompactReport::AddRow(const std::vector<std::string>& cells, bool total) {
    if (total)
        totalRows_.push_back(rowStart_.size());
    rowStart_.push_back(cells_.size());
    rowLength_.push_back(static_cast<uint32_t>(cells.size()));
    if (lastCell_.size() < cells.size())
        lastCell_.resize(cells.size(), kNoCell);
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string& text = cells[i];
        // A text cell equal to the column's last one is that cell again, compared with the text
        // in the pool (no copy is kept); a number or a date is cheaper to read than to compare.
        const uint32_t last = lastCell_[i];
        if (last == kNoCell || last >> kKindShift != kText ||
            texts_->Text(last & kValueMask) != std::string_view(text))
            lastCell_[i] = Encode(text);
        cells_.push_back(lastCell_[i]);
    }
}

bool CompactReport::SetCell(size_t row, size_t column, const std::string& text) {
    if (row >= rowStart_.size())
        return false;
    if (column >= rowLength_[row]) {
        // The row grows: it moves to the end of the cells, with empty cells up to the new one.
        const uint64_t start = cells_.size();
        for (uint32_t i = 0; i < rowLength_[row]; ++i) cells_.push_back(cells_[rowStart_[row] + i]);
        while (cells_.size() < start + column + 1) cells_.push_back(Make(kText, 0));
        rowStart_[row] = start;
        rowLength_[row] = static_cast<uint32_t>(column + 1);
    }
    cells_[rowStart_[row] + column] = Encode(text);
    return true;
}

void CompactReport::ClearRows() {
    ReportTable layout = std::move(layout_);
    *this = CompactReport();
    layout_ = std::move(layout);
}

ReportTable CompactReport::ToTable() const {
    ReportTable table = layout_;
    table.rows.resize(RowCount());
    for (size_t r = 0; r < RowCount(); ++r) {
        auto& row = table.rows[r];
        row.resize(rowLength_[r]);
        for (size_t c = 0; c < row.size(); ++c) Decode(row[c], cells_[rowStart_[r] + c]);
    }
    table.totalRows = totalRows_;
    return table;
}

void CompactReport::Send(ReportSink& sink) const {
    sink.Begin(layout_);
    std::vector<std::string> cells;
    for (size_t r = 0; r < RowCount() && sink.Ok(); ++r) {
        cells.resize(rowLength_[r]);
        for (size_t c = 0; c < cells.size(); ++c) {
            cells[c].clear();
            Decode(cells[c], cells_[rowStart_[r] + c]);
        }
        sink.Row(cells, IsTotalRow(r));
    }
    sink.End(layout_);
}

CompactReport CompactReport::FromTable(const ReportTable& table) {
    CompactReport report;
    report.layout_ = LayoutOf(table);
    for (size_t r = 0; r < table.rows.size(); ++r)
        report.AddRow(table.rows[r], table.IsTotalRow(r));
    return report;
}

}  // namespace kestrel
