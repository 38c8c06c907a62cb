#pragma once
// The journal columns a report reads, and one reused record that a month's rows are read into:
// a report names the columns it needs, selects only those, and reads them in that order.
#include <array>
#include <string>
#include <vector>

#include "data/DateTime.h"

namespace kestrel {

class CADORecordset;

enum class JournalField {
    Date,
    Paper,
    Client,
    Mode,
    Group,
    Goods,
    Number,
    Spec,
    Unit,
    Price,
    Amount,
    Total,
    Person,
    Person1,
    Taster,
    Remark,
    InPrice,
    InTotal,
    Count
};

// The journal column name of a field ("date", "paper", ...).
const char* JournalColumnName(JournalField field);
bool IsNumberField(JournalField field);

// One journal line as read; only the fields of the reader are set.
struct JournalRecord {
    DateTime date;
    std::array<std::string, static_cast<size_t>(JournalField::Count)> text;
    std::array<double, static_cast<size_t>(JournalField::Count)> number{};

    const std::string& Text(JournalField f) const { return text[static_cast<size_t>(f)]; }
    double Number(JournalField f) const { return number[static_cast<size_t>(f)]; }
};

class JournalFieldReader {
public:
    // Adds a field to read (once; a repeated field is ignored).
    void Need(JournalField field);
    // "[date], [paper], ..." of the fields, for the query's select list.
    std::string SelectList() const;
    // Reads the current row of rs into record (the texts reuse their storage).
    void Read(CADORecordset& rs, JournalRecord& record) const;

private:
    std::vector<JournalField> fields_;
    std::vector<std::string> names_;
};

}  // namespace kestrel
