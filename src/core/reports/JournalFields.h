#pragma once
// The journal columns a report reads, and one reused record that a month's rows are read into:
// a report names the columns it needs, selects only those, and reads them in that order.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/ReportTable.h"
#include "core/data/DateTime.h"
#include "core/data/JournalColumn.h"

namespace kestrel {

class CADOForwardReader;

// A report names the journal's columns as the journal writes them (JournalColumn.h).
using JournalField = JournalColumn;

// The kind of a report column that shows the field: its decimals are those of what it holds.
ColumnKind KindOfField(JournalField field);

// One journal line as read; only the fields of the reader are set. The texts point into the
// engine's row and are valid until the next row is read.
struct JournalRecord {
    DateTime date;
    std::array<std::string_view, static_cast<size_t>(JournalField::Count)> text;
    std::array<double, static_cast<size_t>(JournalField::Count)> number{};

    std::string_view Text(JournalField f) const { return text[static_cast<size_t>(f)]; }
    double Number(JournalField f) const { return number[static_cast<size_t>(f)]; }
};

class JournalFieldReader {
public:
    // Adds a field to read (once; a repeated field is ignored).
    void Need(JournalField field);
    // "[date], [paper], ..." of the fields, for the query's select list.
    std::string SelectList() const;
    // Finds the fields' columns in the reader's result; false when one is missing.
    bool Bind(const CADOForwardReader& reader);
    // Reads the current row of the bound reader into record.
    void Read(const CADOForwardReader& reader, JournalRecord& record) const;

private:
    std::vector<JournalField> fields_;
    std::vector<std::string> names_;
    std::vector<int> columns_;
};

}  // namespace kestrel
