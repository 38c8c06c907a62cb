/*
 * Turns the fields a report needs into a query's select list and then reads its rows into a
 * record. Need fills the parallel vectors fields_ and names_, which SelectList and Read walk in
 * the same order. All Need calls belong before SelectList, or Read would ask for a column the
 * query did not select.
 */
#include "reports/JournalFields.h"

#include <algorithm>

#include "data/CADORecordset.h"

namespace kestrel {

const char* JournalColumnName(JournalField field) {
    switch (field) {
        case JournalField::Date:
            return "date";
        case JournalField::Paper:
            return "paper";
        case JournalField::Client:
            return "client";
        case JournalField::Mode:
            return "mode";
        case JournalField::Group:
            return "group";
        case JournalField::Goods:
            return "goods";
        case JournalField::Number:
            return "number";
        case JournalField::Spec:
            return "spec";
        case JournalField::Unit:
            return "unit";
        case JournalField::Price:
            return "price";
        case JournalField::Amount:
            return "amount";
        case JournalField::Total:
            return "total";
        case JournalField::Person:
            return "person";
        case JournalField::Person1:
            return "person1";
        case JournalField::Taster:
            return "taster";
        case JournalField::Remark:
            return "remark";
        case JournalField::InPrice:
            return "inprice";
        case JournalField::InTotal:
            return "intotal";
        case JournalField::Count:
            break;
    }
    return "";
}

// Decides whether Read fills number or text, so a new numeric field must be added here too.
bool IsNumberField(JournalField field) {
    return field == JournalField::Price || field == JournalField::Amount ||
           field == JournalField::Total || field == JournalField::InPrice ||
           field == JournalField::InTotal;
}

void JournalFieldReader::Need(JournalField field) {
    // Count is the end mark of the enum and the size of the record's arrays, not a column.
    if (field == JournalField::Count)
        return;
    if (std::find(fields_.begin(), fields_.end(), field) != fields_.end())
        return;
    fields_.push_back(field);
    names_.emplace_back(JournalColumnName(field));
}

std::string JournalFieldReader::SelectList() const {
    std::string list;
    for (const auto& name : names_) {
        if (!list.empty())
            list += ", ";
        // The brackets let names such as group, a reserved word in SQL, stand as column names.
        list += "[" + name + "]";
    }
    return list.empty() ? "*" : list;
}

// The record is reused from row to row, so a failed read stores a null date, 0 or an empty text
// instead of leaving the previous row's value. Fields not asked for keep what they held.
void JournalFieldReader::Read(CADORecordset& rs, JournalRecord& record) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        const JournalField f = fields_[i];
        const size_t k = static_cast<size_t>(f);
        if (f == JournalField::Date) {
            DateTime d = DateTime::Null();
            if (!rs.ReadField(names_[i], d))
                d = DateTime::Null();
            record.date = d;
        } else if (IsNumberField(f)) {
            double v = 0;
            if (!rs.ReadField(names_[i], v))
                v = 0;
            record.number[k] = v;
        } else if (!rs.ReadField(names_[i], record.text[k])) {
            record.text[k].clear();
        }
    }
}

}  // namespace kestrel
