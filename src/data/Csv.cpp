/*
 * Reads comma-separated records from a stream one character at a time and writes them back with
 * the same quoting. ReadHeader must come before Next, because it fills the index through which
 * Field turns a column name into a position in the current record.
 */
#include "data/Csv.h"

namespace kestrel {

CsvReader::CsvReader(std::istream& in) : in_(in) {}

bool CsvReader::ReadRecord(std::vector<std::string>& fields) {
    fields.clear();
    // Kept as an int so that EOF stays distinct from every byte value.
    int c = in_.get();
    if (c == EOF) return false;
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    while (true) {
        // A last record without a line break still counts.
        if (c == EOF) {
            if (quoted) malformed_ = true;
            fields.push_back(field);
            return true;
        }
        if (quoted) {
            if (c == '"') {
                // A doubled quote stands for one: "b,""c""" gives b,"c" as a single field.
                if (in_.peek() == '"') {
                    in_.get();
                    field += '"';
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line_;
                field += static_cast<char>(c);
            }
        } else if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
            fieldStarted = false;
        } else if (c == '\r' && in_.peek() == '\n') {
            // CR LF ends the record like LF.
        } else if (c == '\n') {
            ++line_;
            fields.push_back(field);
            return true;
        } else {
            field += static_cast<char>(c);
            fieldStarted = true;
        }
        c = in_.get();
    }
}

bool CsvReader::ReadHeader() {
    // Skip a UTF-8 byte-order mark.
    if (in_.peek() == 0xEF) {
        char bom[3];
        in_.read(bom, 3);
        if (!(static_cast<unsigned char>(bom[1]) == 0xBB &&
              static_cast<unsigned char>(bom[2]) == 0xBF)) {
            in_.seekg(0);
        }
    }
    if (!ReadRecord(header_)) return false;
    index_.clear();
    // When a name occurs twice the later column wins: for a,b,a the name a leads to 2.
    for (size_t i = 0; i < header_.size(); ++i) index_[header_[i]] = i;
    return true;
}

bool CsvReader::Next() {
    while (true) {
        long start = line_;
        if (!ReadRecord(record_)) return false;
        recordLine_ = start;
        // Blank lines carry no record.
        if (record_.size() == 1 && record_[0].empty()) continue;
        return true;
    }
}

std::string CsvReader::Field(const std::string& column) const {
    auto it = index_.find(column);
    // A record shorter than the header reads as empty in its absent columns.
    if (it == index_.end() || it->second >= record_.size()) return {};
    return record_[it->second];
}

void WriteCsvRecord(std::ostream& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out << ',';
        const std::string& f = fields[i];
        // Plain fields go out bare; a"b becomes "a""b", which ReadRecord turns back.
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            out << f;
            continue;
        }
        out << '"';
        for (char ch : f) {
            if (ch == '"') out << '"';
            out << ch;
        }
        out << '"';
    }
    out << '\n';
}

}  // namespace kestrel
