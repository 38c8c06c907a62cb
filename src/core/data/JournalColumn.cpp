/*
 * Keeps a single list of journal column definitions and answers lookups by enum value from it. The
 * list is in table order, which is not the enum's order, so the lookup goes through a second index
 * built from the list on first use. Both are function-local statics, so the references handed out
 * stay valid while the program runs.
 */
#include "core/data/JournalColumn.h"

#include "core/data/Schema.h"

namespace kestrel {

const std::vector<JournalColumnDef>& JournalColumnDefs() {
    using C = JournalColumn;
    using T = ColumnType;
    using V = JournalValue;
    // The order is the table's: a journal made by an older version has its columns so, and a
    // column added by an upgrade goes last (the posting key).
    static const std::vector<JournalColumnDef> defs = {
        {C::Date, "date", T::Date, V::Date, false},
        {C::Group, "group", T::Text, V::Text, false},
        {C::Goods, "goods", T::Text, V::Text, false},
        {C::Number, "number", T::Text, V::Text, false},
        {C::Spec, "spec", T::Text, V::Text, false},
        {C::Mode, "mode", T::Text, V::Text, false},
        {C::Unit, "unit", T::Text, V::Text, false},
        {C::InPrice, "inprice", T::Double, V::Price, true},
        {C::InTotal, "intotal", T::Double, V::Money, true},
        {C::Price, "price", T::Double, V::Price, false},
        {C::Amount, "amount", T::Double, V::Quantity, false},
        {C::Total, "total", T::Double, V::Money, false},
        {C::Client, "client", T::Text, V::Text, false},
        {C::Person, "person", T::Text, V::Text, false},
        {C::Person1, "person1", T::Text, V::Text, false},
        {C::Taster, "taster", T::Text, V::Text, false},
        {C::Remark, "remark", T::Memo, V::Text, false},
        {C::Paper, "paper", T::Text, V::Text, false},
        {C::No, "no", T::AutoNumber, V::LineNumber, false},
        {C::PostKey, kPostingKeyColumn, T::Text, V::Text, false},
    };
    return defs;
}

const JournalColumnDef& JournalColumnDefOf(JournalColumn column) {
    // Paper is enum value 1 but stands at place 17 of the list, so the enum value cannot index the
    // list itself.
    static const std::vector<const JournalColumnDef*> byColumn = [] {
        // Slots start as null: an enum value added without a definition would be dereferenced as
        // null below.
        std::vector<const JournalColumnDef*> out(static_cast<size_t>(JournalColumn::Count));
        for (const JournalColumnDef& d : JournalColumnDefs())
            out[static_cast<size_t>(d.column)] = &d;
        return out;
    }();
    // Count is one past the last slot and must not be passed in.
    return *byColumn[static_cast<size_t>(column)];
}

bool IsJournalFigure(JournalColumn column) {
    // Count has no definition to look up, so it is answered before the lookup.
    if (column == JournalColumn::Count)
        return false;
    const JournalValue v = JournalColumnDefOf(column).value;
    return v == JournalValue::Quantity || v == JournalValue::Price || v == JournalValue::Money;
}

}  // namespace kestrel
