#pragma once
// CSV files of the command-line tool: UTF-8, a header row, RFC 4180 quoting (fields with commas,
// quotes or line breaks are quoted, quotes doubled). A leading byte-order mark is skipped.
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kestrel {

class CsvReader {
public:
    explicit CsvReader(std::istream& in);
    // Reads the header row; false on an empty file.
    bool ReadHeader();
    // Next record; false at end. lineNumber() is the file line on which the record started.
    bool Next();
    long LineNumber() const { return recordLine_; }
    // The named column of the current record (matched to the header); empty when the file has
    // no such column.
    std::string Field(const std::string& column) const;
    bool HasColumn(const std::string& column) const { return index_.count(column) != 0; }
    const std::vector<std::string>& Header() const { return header_; }
    const std::vector<std::string>& Record() const { return record_; }
    // A quote left open at the end of the file.
    bool Malformed() const { return malformed_; }

private:
    bool ReadRecord(std::vector<std::string>& fields);
    std::istream& in_;
    std::vector<std::string> header_;
    std::vector<std::string> record_;
    std::map<std::string, size_t> index_;
    long line_ = 1;
    long recordLine_ = 0;
    bool malformed_ = false;
};

void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields);

}  // namespace kestrel
