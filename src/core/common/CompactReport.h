#pragma once
// A report kept for the view and the printer in little memory: four bytes a cell. A cell that
// is a number as the reports write them ("-12.50", "3") is kept as its whole units and
// decimals, a date "2025年01月05日" as its day, and any other text once in a shared pool,
// each cell holding its number there. Every cell reads back as exactly the text it was given,
// so that what is shown, printed and exported is byte for byte what the report made.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/ReportSink.h"
#include "core/common/ReportTable.h"
#include "core/common/SharedTexts.h"

namespace kestrel {

class CompactReport : public ReportSink {
public:
    CompactReport();
    CompactReport(CompactReport&&) noexcept;
    CompactReport& operator=(CompactReport&&) noexcept;
    ~CompactReport() override;

    // The sink: Begin starts a new report (the rows before are dropped).
    void Begin(const ReportTable& layout) override;
    void Row(const std::vector<std::string>& cells, bool total) override;
    void End(const ReportTable& layout) override;

    // The report without its rows: columns, title, print mode, conditions.
    const ReportTable& Layout() const { return layout_; }
    ReportTable& MutableLayout() { return layout_; }

    size_t RowCount() const { return rowStart_.size(); }
    // The cells the row was given (a row may be shorter or longer than the columns).
    size_t CellCount(size_t row) const;
    bool IsTotalRow(size_t row) const;
    const std::vector<size_t>& TotalRows() const { return totalRows_; }
    // The text of a cell; empty for a cell the row does not have.
    void AppendCell(std::string& out, size_t row, size_t column) const;
    std::string Cell(size_t row, size_t column) const;

    // Appends a row (total: a totals row).
    void AddRow(const std::vector<std::string>& cells, bool total = false);
    // Sets one cell of an existing row; a shorter row grows to it. False for a row not there.
    bool SetCell(size_t row, size_t column, const std::string& text);
    // No rows (the layout stays).
    void ClearRows();

    // The whole report as a ReportTable (for a caller that needs one), and handed to a sink.
    ReportTable ToTable() const;
    void Send(ReportSink& sink) const;
    // A table kept compact.
    static CompactReport FromTable(const ReportTable& table);

private:
    // The cells, in blocks of a fixed size: growing never copies them nor holds twice their
    // room, as one vector would while it moves.
    class Cells {
    public:
        size_t size() const { return size_; }
        uint32_t operator[](uint64_t i) const { return blocks_[i >> kShift][i & kMask]; }
        uint32_t& operator[](uint64_t i) { return blocks_[i >> kShift][i & kMask]; }
        void push_back(uint32_t cell) {
            if ((size_ & kMask) == 0)
                blocks_.push_back(std::make_unique<uint32_t[]>(kMask + 1));
            blocks_.back()[size_ & kMask] = cell;
            ++size_;
        }

    private:
        static constexpr unsigned kShift = 16;
        static constexpr uint64_t kMask = (uint64_t{1} << kShift) - 1;
        std::vector<std::unique_ptr<uint32_t[]>> blocks_;
        uint64_t size_ = 0;
    };

    uint32_t Encode(std::string_view text);
    void Decode(std::string& out, uint32_t cell) const;

    ReportTable layout_;
    std::vector<uint64_t> rowStart_;  // each row's first cell in cells_
    std::vector<uint32_t> rowLength_;
    Cells cells_;
    std::vector<size_t> totalRows_;  // ascending
    std::vector<int64_t> wide_;      // numbers too large for a cell, with their decimals
    std::unique_ptr<SharedTexts> texts_;
    // Each column's last cell: a listing repeats its vouchers and partners from row to row, and
    // a repeated text costs a comparison.
    std::vector<uint32_t> lastCell_;
};

}  // namespace kestrel
