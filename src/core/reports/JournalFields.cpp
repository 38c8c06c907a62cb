#include "core/reports/JournalFields.h"

#include <algorithm>

#include "core/data/CADOForwardReader.h"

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

bool IsNumberField(JournalField field) {
    return field == JournalField::Price || field == JournalField::Amount ||
           field == JournalField::Total || field == JournalField::InPrice ||
           field == JournalField::InTotal;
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
        else if (IsNumberField(f))
            record.number[k] = reader.Number(columns_[i]);
        else
            record.text[k] = reader.Text(columns_[i]);
    }
}

}  // namespace kestrel
