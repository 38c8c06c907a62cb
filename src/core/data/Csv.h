#pragma once
// CSV files of the command-line tool: UTF-8, a header row, RFC 4180 quoting (fields with commas,
// quotes or line breaks are quoted, quotes doubled). A leading byte-order mark is skipped; lines
// end with LF, CR LF or CR alone. A quote inside a field that does not start with one is read
// as it stands; text after the closing quote of a quoted field makes the record malformed.
//
// The reader is strict, so that an import never writes what the file did not plainly say: the
// header must name known columns, each once; every record must have the header's number of
// fields; a field must be valid UTF-8 without NUL bytes and no longer than its column. A record
// that breaks a rule is refused with the reason, and the reader goes on at the next record. A
// quote left open to the end of the file, or a record longer than kMaxCsvRecordBytes, stops the
// reading there (the reader never holds more than one record in memory).
#include <cstddef>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/ColumnType.h"

namespace kestrel {

// The longest record (a line, or the lines of one record with quoted line breaks), in bytes.
inline constexpr size_t kMaxCsvRecordBytes = size_t{1} << 20;

// A column a file may hold, and the most characters its fields may have.
struct CsvColumn {
    std::string name;
    size_t maxChars = ColumnCharLimit(ColumnType::Text);
};

class CsvReader {
public:
    CsvReader(std::istream& in, std::vector<CsvColumn> columns);

    // Reads and checks the header row. False with Error() when the file is empty or unreadable,
    // or the header names a column that is not one of the columns, or one twice.
    bool ReadHeader();

    enum class Status {
        Record,   // a record that passed every rule: Field() and Record() hold it
        Refused,  // the record starting at LineNumber() is refused for Error()
        End,      // no more records
    };
    // The next record; blank lines carry none.
    Status Next();
    // Reading ended before the end of the file (after the Refused record that says why).
    bool Stopped() const { return stopped_; }

    // The file line on which the current (or refused) record starts.
    long LineNumber() const { return recordLine_; }
    const std::string& Error() const { return error_; }

    // The named column of the current record; empty when the file has no such column.
    std::string Field(const std::string& column) const;
    // The same by the column's place, found once with ColumnIndex (kNoColumn: the file has no
    // such column, and the field is empty), for reading many records quickly.
    static constexpr size_t kNoColumn = static_cast<size_t>(-1);
    size_t ColumnIndex(const std::string& column) const;
    const std::string& FieldAt(size_t index) const;
    bool HasColumn(const std::string& column) const { return index_.count(column) != 0; }
    const std::vector<std::string>& Header() const { return header_; }
    const std::vector<std::string>& Record() const { return record_; }

private:
    enum class Read { Record, Malformed, TooLong, Unclosed, End };
    Read ReadRecord(std::vector<std::string>& fields, size_t& fieldCount);
    int Get();
    int Peek();
    std::string CheckFields(const std::vector<std::string>& fields) const;

    std::istream& in_;
    std::vector<CsvColumn> columns_;
    std::vector<size_t> limits_;  // by header position
    std::vector<std::string> header_;
    std::vector<std::string> record_;
    std::map<std::string, size_t> index_;
    std::string buffer_;
    size_t pos_ = 0;
    bool eof_ = false;
    std::string malformation_;
    long line_ = 1;
    long recordLine_ = 0;
    std::string error_;
    bool stopped_ = false;
};

void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields);

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);

// A number field of an import file, as a clerk writes it: an optional sign, digits and at most one
// decimal point; the empty text is 0. False for anything else (a hexadecimal "0x10", an exponent
// "1e3", "inf", a comma), so a file never gets a number the forms would not take.
bool ParseDecimalField(std::string_view text, double& out);
// Characters (code points) of a valid UTF-8 text.
size_t Utf8Length(std::string_view text);
// The text as a message may quote it: at most 40 characters, with NUL and other control bytes
// written as \xNN, and every byte past ASCII too when the text is not UTF-8.
std::string ShownText(std::string_view text);

}  // namespace kestrel
