/*
 * Breaks a finished report into layout, rows and layout again, or gathers such calls back into a
 * table. The base Whole goes through SendReport row by row, while ReportTableSink takes the table
 * by move.
 */
#include "core/common/ReportSink.h"

#include <utility>

namespace kestrel {

ReportTable LayoutOf(const ReportTable& table) {
    ReportTable layout;
    layout.columns = table.columns;
    layout.title = table.title;
    layout.printMode = table.printMode;
    layout.conditions = table.conditions;
    return layout;
}

void ReportSink::Whole(ReportTable&& table) {
    SendReport(table, *this);
}

void SendReport(const ReportTable& table, ReportSink& sink) {
    const ReportTable layout = LayoutOf(table);
    sink.Begin(layout);
    // A failed row ends the loop, yet End is still called, so a sink's End must cope with failure.
    for (size_t r = 0; r < table.rows.size() && sink.Ok(); ++r)
        sink.Row(table.rows[r], table.IsTotalRow(r));
    sink.End(layout);
}

void ReportTableSink::Begin(const ReportTable& layout) {
    table_ = LayoutOf(layout);
}

void ReportTableSink::Row(const std::vector<std::string>& cells, bool total) {
    if (table_.rows.size() == table_.rows.capacity())
        table_.rows.reserve(table_.rows.size() * 2 + 1024);
    // Taken before the push, the size is this row's own index, which keeps totalRows ascending for
    // IsTotalRow's binary search.
    if (total)
        table_.totalRows.push_back(table_.rows.size());
    table_.rows.push_back(cells);
}

void ReportTableSink::End(const ReportTable& layout) {
    table_.columns = layout.columns;
    table_.title = layout.title;
    table_.printMode = layout.printMode;
    table_.conditions = layout.conditions;
}

void ReportTableSink::Whole(ReportTable&& table) {
    table_ = std::move(table);
}

}  // namespace kestrel
