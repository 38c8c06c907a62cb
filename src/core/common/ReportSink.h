#pragma once
// Where a report's rows go as they are made: a file being written, the view's compact rows,
// or a ReportTable. A generator that reads journal lines one by one hands each row over at
// once, so that a listing of a million lines never stands in memory as texts; one that builds
// its table first hands over the whole table.
#include <string>
#include <vector>

#include "core/common/ReportTable.h"

namespace kestrel {

class ReportSink {
public:
    virtual ~ReportSink() = default;

    // Before the first row: the report's columns, title and print mode (its rows empty).
    virtual void Begin(const ReportTable& layout) = 0;
    // One row, in the report's order; total: a totals row. The cells are only read.
    virtual void Row(const std::vector<std::string>& cells, bool total) = 0;
    // After the last row: the report as it was made, without its rows, with its conditions.
    virtual void End(const ReportTable& layout) { (void)layout; }
    // A report whose table was built whole: Begin, each row, End (a sink that keeps tables
    // takes it as it is).
    virtual void Whole(ReportTable&& table);

    // False once the sink could not take a row (a write failed, a file's limit): the rows
    // after it are dropped, and Error says why.
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

protected:
    void Fail(std::string why) {
        if (error_.empty())
            error_ = std::move(why);
    }

private:
    std::string error_;
};

// The report without its rows: what Begin and End are given.
ReportTable LayoutOf(const ReportTable& table);
// Hands a whole table to a sink: Begin, each row, End.
void SendReport(const ReportTable& table, ReportSink& sink);

// Keeps the report as a ReportTable, as every report was kept before it could stream.
class ReportTableSink : public ReportSink {
public:
    void Begin(const ReportTable& layout) override;
    void Row(const std::vector<std::string>& cells, bool total) override;
    void End(const ReportTable& layout) override;
    void Whole(ReportTable&& table) override;

    ReportTable& Table() { return table_; }

private:
    ReportTable table_;
};

}  // namespace kestrel
