/*
 * Keeps a list of journal fields and fetches their values from each row of a forward reader. Need
 * fills two parallel lists, SelectList turns the names into the query's columns, Bind looks up
 * where each name sits in the opened result, and Read uses those positions by index. So Bind must
 * have succeeded, with no Need after it, before Read runs.
 */
#include "core/reports/JournalFields.h"

#include <algorithm>

#include "core/data/CADOForwardReader.h"

namespace kestrel {

ColumnKind KindOfField(JournalField field) {
    // Count is the number of fields and no column itself, so it is answered before the definition
    // lookup.
    if (field == JournalField::Count)
        return ColumnKind::Text;
    switch (JournalColumnDefOf(field).value) {
        case JournalValue::Date:
            return ColumnKind::Date;
        case JournalValue::Quantity:
            return ColumnKind::Quantity;
        case JournalValue::Price:
            return ColumnKind::Price;
        case JournalValue::Money:
            return ColumnKind::Money;
        case JournalValue::Text:
        case JournalValue::LineNumber:
            break;
    }
    return ColumnKind::Text;
}

void JournalFieldReader::Need(JournalField field) {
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
        list += "[" + name + "]";
    }
    return list.empty() ? "*" : list;
}

bool JournalFieldReader::Bind(const CADOForwardReader& reader) {
    columns_.clear();
    for (const auto& name : names_) {
        const int c = reader.ColumnIndex(name);
        // After a false result columns_ is shorter than fields_, so Read must not follow.
        if (c < 0)
            return false;
        columns_.push_back(c);
    }
    return true;
}

void JournalFieldReader::Read(const CADOForwardReader& reader, JournalRecord& record) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        const JournalField f = fields_[i];
        const size_t k = static_cast<size_t>(f);
        if (f == JournalField::Date)
            record.date = reader.Date(columns_[i]);
        else if (IsJournalFigure(f))
            record.number[k] = reader.Number(columns_[i]);
        else
            record.text[k] = reader.Text(columns_[i]);
    }
}

}  // namespace kestrel
