#pragma once
// Writing a report value to a file or a stream: CSV (UTF-8, RFC 4180: fields with commas,
// quotes or line breaks quoted, quotes doubled, CRLF line ends) and XLSX. Both lay the report
// out the same way: the title, the headings, then every row as the view shows it, totals rows
// included. The GUI's export and kestrel-admin report use these.
#include <ostream>
#include <string>

#include "core/common/ReportTable.h"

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

// The format a file name asks for by its extension (".xlsx", any case, is XLSX; else CSV).
ExportFormat ExportFormatOfPath(const std::string& path);

}  // namespace kestrel
