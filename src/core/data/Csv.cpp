/*
 * Turns a byte stream into checked CSV records, and holds the text helpers around that: UTF-8
 * checking, quoting text in messages, writing records and parsing decimals. Bytes flow from the
 * stream through a chunk buffer into a record splitter that knows only quotes, commas and line
 * ends; the header's names and limits are then applied to its output. ReadHeader must succeed
 * before Next yields anything, because the field count, the length limits and the column lookup
 * all come from the header. The line counter, the current record and the error text are shared
 * state that each further read overwrites.
 */
#include "core/data/Csv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace kestrel {

namespace {

constexpr size_t kChunk = 64 * 1024;

std::string Quoted(std::string_view text) {
    return "\"" + ShownText(text) + "\"";
}

}  // namespace

// Decodes each sequence instead of only matching bit patterns, since overlong forms and surrogates
// have well-formed bytes and show only in the decoded value. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // n is the number of continuation bytes still to come, and cp starts with the payload bits
        // of the lead byte.
        size_t n = 0;
        unsigned long cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;  // a continuation byte, an overlong lead (C0, C1) or past F4
        }
        // The lead byte and its n followers must all be there: a text ending in E2 82 has 2 bytes
        // left where n is 2, so it is refused before p[2] would be read.
        if (static_cast<size_t>(end - p) <= n)
            return false;
        for (size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Two-byte overlongs are already excluded by the C2 lower bound. This catches the longer
        // ones (E0 80 80 decodes to 0), the surrogates, and F4 90 80 80, which decodes to
        // 0x110000.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

// Counts the bytes that are not continuation bytes, one per character, so the result means
// something only for valid UTF-8; CheckFields validates first for that reason.
size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (char ch : text)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string ShownText(std::string_view text) {
    // In a text that is not UTF-8 as a whole, every byte past ASCII is shown as a byte: pieces
    // of another encoding that happen to look like UTF-8 would only mislead.
    const bool utf8 = IsValidUtf8(text);
    std::string out;
    size_t chars = 0;
    size_t i = 0;
    while (i < text.size() && chars < 40) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // n is the byte length of the character, or 0 for a byte that must be escaped. Reading it
        // off the lead byte alone is enough because the whole text has been validated, so i always
        // stands on a lead byte and substr never cuts a character.
        size_t n = c < 0x80 ? 1 : !utf8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (n == 0 || c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
        // An escape counts as one character of the 40 although it prints as four.
        ++chars;
    }
    if (i < text.size())
        out += "...";
    return out;
}

// The stream is kept by reference, so it must outlive the reader.
CsvReader::CsvReader(std::istream& in, std::vector<CsvColumn> columns)
    : in_(in), columns_(std::move(columns)) {}

// Returns the next byte as 0 to 255, or EOF. The cast to unsigned char keeps a 0xFF byte from
// being taken for EOF.
int CsvReader::Get() {
    if (pos_ >= buffer_.size()) {
        if (eof_)
            return EOF;
        buffer_.resize(kChunk);
        in_.read(buffer_.data(), static_cast<std::streamsize>(kChunk));
        // The last chunk is usually short; cutting the buffer to what was read keeps stale bytes
        // from being returned. A read that yields nothing sets eof_, and the stream is not asked
        // again.
        buffer_.resize(static_cast<size_t>(in_.gcount()));
        pos_ = 0;
        if (buffer_.empty()) {
            eof_ = true;
            return EOF;
        }
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
}

// Stepping back is possible even after a refill, because Get has then just moved pos_ from 0 to 1.
int CsvReader::Peek() {
    const int c = Get();
    if (c != EOF)
        --pos_;
    return c;
}

// Splits one record by a small state machine and leaves the judging of names, counts and contents
// to the callers. A malformed record is still consumed to its end, so that the next call starts at
// a record boundary. End is returned only when no byte was left; a last line without a line break
// is still a record.
CsvReader::Read CsvReader::ReadRecord(std::vector<std::string>& fields, size_t& fieldCount) {
    fields.clear();
    fieldCount = 0;
    malformation_.clear();
    int c = Get();
    if (c == EOF)
        return Read::End;
    // At most one field past the known columns is kept: enough to tell that there are too many.
    const size_t keep = (header_.empty() ? columns_.size() : header_.size()) + 1;
    std::string field;
    bool quoted = false;        // inside a quoted field
    bool closed = false;        // the field's closing quote has been read
    bool fieldStarted = false;  // the field has a character (or its opening quote)
    size_t bytes = 0;
    // Fields are numbered from 1 in messages. While the header itself is being read there are no
    // names to add yet.
    auto fieldName = [&] {
        const size_t i = fieldCount;
        std::string name = "field " + std::to_string(i + 1);
        if (i < header_.size())
            name += " (" + header_[i] + ")";
        return name;
    };
    // Only the first problem of a record is kept.
    auto note = [&](const std::string& what) {
        if (malformation_.empty())
            malformation_ = what;
    };
    // fieldCount goes on counting past the fields that are kept, so a message can give the true
    // number.
    auto endField = [&] {
        if (fields.size() < keep)
            fields.push_back(std::move(field));
        field.clear();
        ++fieldCount;
        quoted = closed = fieldStarted = false;
    };
    while (true) {
        if (c == EOF) {
            if (quoted)
                return Read::Unclosed;
            endField();
            return malformation_.empty() ? Read::Record : Read::Malformed;
        }
        // Checked before the byte is stored, which bounds the memory one record can take when a
        // stray quote swallows the lines after it.
        if (++bytes > kMaxCsvRecordBytes)
            return Read::TooLong;
        if (quoted) {
            if (c == '"') {
                // Inside quotes, a doubled quote is one literal quote and a single one closes the
                // field: "a""b" reads as a"b.
                if (Peek() == '"') {
                    Get();
                    ++bytes;
                    field += '"';
                } else {
                    quoted = false;
                    closed = true;
                }
            } else {
                // CR LF inside quotes counts as one line: the CR is passed over here and the LF
                // counts. Both bytes stay in the field.
                if (c == '\n' || (c == '\r' && Peek() != '\n'))
                    ++line_;
                field += static_cast<char>(c);
            }
        } else if (c == ',') {
            endField();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && Peek() == '\n')
                Get();
            ++line_;
            endField();
            return malformation_.empty() ? Read::Record : Read::Malformed;
        } else if (c == '"' && !fieldStarted) {
            // fieldStarted is set with no character stored yet, so in "" the field is already open
            // and later quotes cannot reopen it.
            quoted = true;
            fieldStarted = true;
        } else {
            // A quote inside a field that does not start with one is taken as it stands.
            if (closed)
                note(fieldName() +
                     " has text after its closing quote (double the quotes inside a quoted "
                     "field)");
            field += static_cast<char>(c);
            fieldStarted = true;
        }
        c = Get();
    }
}

// Returns the reason for the first field that breaks a rule, or an empty text when all pass.
// limits_ runs parallel to header_, so position i serves both.
std::string CsvReader::CheckFields(const std::vector<std::string>& fields) const {
    for (size_t i = 0; i < fields.size() && i < header_.size(); ++i) {
        const std::string& f = fields[i];
        // Named only when a field is refused: most fields pass.
        auto column = [&] { return "column " + header_[i]; };
        if (f.find('\0') != std::string::npos)
            return column() + " holds a NUL byte";
        if (!IsValidUtf8(f))
            return column() + " is not UTF-8 text (" + ShownText(f) +
                   "); save the file as UTF-8, not GBK or another encoding";
        const size_t length = Utf8Length(f);
        if (length > limits_[i])
            return column() + " has " + std::to_string(length) + " characters, more than the " +
                   std::to_string(limits_[i]) + " it can hold";
    }
    return {};
}

bool CsvReader::ReadHeader() {
    recordLine_ = line_;
    // A UTF-8 byte-order mark.
    if (Peek() == 0xEF && buffer_.compare(pos_, 3, "\xEF\xBB\xBF") == 0)
        pos_ += 3;
    size_t count = 0;
    // header_ is both the output and what ReadRecord sizes its limit by; it is cleared first, so
    // the limit becomes the known columns plus one. A header with more names than that is still
    // refused, since the names kept must include an unknown or a repeated one.
    const Read r = ReadRecord(header_, count);
    auto fail = [&](const std::string& why) {
        error_ = why;
        stopped_ = true;
        // An empty header_ makes Next answer End after a failed header.
        header_.clear();
        return false;
    };
    if (r == Read::End)
        return fail(in_.bad() ? "the file cannot be read" : "the file is empty (no header row)");
    if (r == Read::TooLong)
        return fail("the header row is longer than " + std::to_string(kMaxCsvRecordBytes) +
                    " bytes");
    if (r == Read::Unclosed)
        return fail("a quoted name in the header row is not closed by the end of the file");
    if (r == Read::Malformed)
        return fail("the header row: " + malformation_);
    std::set<std::string> seen;
    std::string known;
    for (const CsvColumn& c : columns_) known += (known.empty() ? "" : ",") + c.name;
    for (const std::string& name : header_) {
        const CsvColumn* column = nullptr;
        for (const CsvColumn& c : columns_)
            if (c.name == name)
                column = &c;
        if (!column)
            return fail("unknown column " + Quoted(name) + " in the header row (the columns are " +
                        known + ")");
        if (!seen.insert(name).second)
            return fail("column " + Quoted(name) + " appears twice in the header row");
        limits_.push_back(column->maxChars);
    }
    index_.clear();
    for (size_t i = 0; i < header_.size(); ++i) index_[header_[i]] = i;
    return true;
}

CsvReader::Status CsvReader::Next() {
    if (stopped_ || header_.empty())
        return Status::End;
    while (true) {
        const long start = line_;
        size_t count = 0;
        const Read r = ReadRecord(record_, count);
        recordLine_ = start;
        switch (r) {
            case Read::End:
                // The splitter sees a read error as the end of the data, so the stream is asked
                // which of the two it was.
                if (in_.bad()) {
                    stopped_ = true;
                    error_ = "the file cannot be read from this line on";
                    return Status::Refused;
                }
                return Status::End;
            case Read::TooLong:
                stopped_ = true;
                error_ = "the record is longer than " + std::to_string(kMaxCsvRecordBytes) +
                         " bytes (is a quote left open?); the file is not read past this line";
                return Status::Refused;
            case Read::Unclosed:
                stopped_ = true;
                error_ = "a quote opened in this record is not closed by the end of the file";
                return Status::Refused;
            // stopped_ stays false here: the record's end was found, and the next call can go on
            // after it.
            case Read::Malformed:
                error_ = malformation_;
                return Status::Refused;
            case Read::Record:
                break;
        }
        // Blank lines carry no record.
        if (count == 1 && record_[0].empty())
            continue;
        if (count != header_.size()) {
            error_ = std::to_string(count) + (count == 1 ? " field" : " fields") +
                     " where the header row has " + std::to_string(header_.size()) +
                     (count > header_.size() ? " (a comma in a field that is not quoted?)" : "");
            return Status::Refused;
        }
        error_ = CheckFields(record_);
        return error_.empty() ? Status::Record : Status::Refused;
    }
}

// The position is fixed by the header, so one lookup serves for the whole file.
size_t CsvReader::ColumnIndex(const std::string& column) const {
    auto it = index_.find(column);
    return it == index_.end() ? kNoColumn : it->second;
}

// kNoColumn is the largest size_t and so fails the bounds check like any missing field. The
// reference into the record holds only until the next call of Next.
const std::string& CsvReader::FieldAt(size_t index) const {
    static const std::string kEmpty;
    return index < record_.size() ? record_[index] : kEmpty;
}

std::string CsvReader::Field(const std::string& column) const {
    auto it = index_.find(column);
    if (it == index_.end() || it->second >= record_.size())
        return {};
    return record_[it->second];
}

// Quotes only where the reader needs it: a"b,c is written as "a""b,c". Records end with LF alone.
void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out << ',';
        const std::string& f = fields[i];
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            out << f;
            continue;
        }
        out << '"';
        for (char ch : f) {
            if (ch == '"')
                out << '"';
            out << ch;
        }
        out << '"';
    }
    out << '\n';
}

bool ParseDecimalField(std::string_view text, double& out) {
    out = 0;
    if (text.empty())
        return true;
    size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    // This scan sets the accepted form, because from_chars by itself would also take exponents,
    // "inf" and "nan". ".5" and "5." pass; "." and "-" fail for want of a digit.
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digits)
        return false;
    // from_chars does not accept a leading plus sign, so it is stepped over; a minus is left for
    // it to read.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(begin, end, out);
    // A number too large for a double passes the scan but is refused here through ec.
    return ec == std::errc() && stop == end && std::isfinite(out);
}

}  // namespace kestrel
