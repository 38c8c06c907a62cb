#pragma once
// Writing a report value to a file or a stream: CSV (UTF-8, RFC 4180: fields with commas,
// quotes or line breaks quoted, quotes doubled, CRLF line ends) and XLSX. Both lay the report
// out the same way: the title, the headings, then every row as the view shows it, totals rows
// included. The GUI's export and kestrel-admin report use these.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/common/ReportSink.h"
#include "core/common/ReportTable.h"

struct lxw_workbook;
struct lxw_worksheet;

namespace kestrel {

enum class ExportFormat { Csv, Xlsx };

// Line 1 the title (one field), line 2 the headings, then the rows. byteOrderMark: start with
// the UTF-8 byte-order mark, so that spreadsheet programs read the Chinese texts. A text cell
// beginning with = + - @, a tab or a carriage return is written with a leading ' so that a
// spreadsheet does not take it for a formula (plain numbers such as "-0.50" stay as they are).
void WriteReportCsv(std::ostream& out, const ReportTable& table, bool byteOrderMark);

// Writes the report to path: into a temporary file beside it, which is flushed to disk and
// renamed over path only when it is complete. On failure returns false with the reason in
// error, and neither a partial file nor the temporary file is left (an existing file at path
// stays as it was).
// CSV files carry the byte-order mark when byteOrderMark is set.
bool ExportReportCsv(const ReportTable& table, const std::string& path, bool byteOrderMark,
                     std::string* error);
// XLSX: the title in the first row, bold headings in the second, then the rows; column widths
// from the report's, number columns as numbers with the report's decimals, totals rows bold.
// Dates go as dates (format yyyy-mm-dd), a 单号 that is a whole number as a number. A text is
// written as UTF-8 (bytes that are not become U+FFFD) and cut at the worksheet's 32,767
// characters; notice then says, once, how many cells were cut.
bool ExportReportXlsx(const ReportTable& table, const std::string& path, std::string* error,
                      std::string* notice = nullptr);

// The CSV above written row by row, as the report is made.
class CsvReportWriter : public ReportSink {
public:
    CsvReportWriter(std::ostream& out, bool byteOrderMark);
    void Begin(const ReportTable& layout) override;
    void Row(const std::vector<std::string>& cells, bool total) override;

private:
    std::ostream& out_;
    bool byteOrderMark_;
    size_t width_ = 1;
};

// The XLSX workbook above written row by row into file, as the report is made: the sheet's rows
// go to a temporary file as they come, so that memory stays flat whatever the number of rows.
// A report of more rows than a sheet holds fails at the first row too many.
class XlsxReportWriter : public ReportSink {
public:
    explicit XlsxReportWriter(std::string file);
    ~XlsxReportWriter() override;
    XlsxReportWriter(const XlsxReportWriter&) = delete;
    XlsxReportWriter& operator=(const XlsxReportWriter&) = delete;
    void Begin(const ReportTable& layout) override;
    void Row(const std::vector<std::string>& cells, bool total) override;
    // Completes the workbook; false with the reason (the writer's first failure, or the
    // workbook's). notice: how many texts were cut, as ExportReportXlsx says it.
    bool Close(std::string* error, std::string* notice);

private:
    struct Formats;
    std::string Text(const std::string& text);
    void Check(int rc);
    std::string file_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::vector<Formats> formats_;
    size_t rows_ = 0;
    size_t cutCells_ = 0;
};

// Writes a report to path as it is made, in the format, through the same temporary file and
// renaming as the two exports above: produce hands the report to the sink it is given and
// returns false, with the reason in its string, when the report could not be made (nothing is
// then left at path).
bool ExportReportStream(const std::string& path, ExportFormat format, bool byteOrderMark,
                        const std::function<bool(ReportSink&, std::string*)>& produce,
                        std::string* error, std::string* notice);

// The format a file name asks for by its extension (".xlsx", any case, is XLSX; else CSV).
ExportFormat ExportFormatOfPath(const std::string& path);

}  // namespace kestrel
