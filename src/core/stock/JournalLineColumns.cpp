/*
 * Copies a JournalLine to and from the current row of a journal recordset. One table, kMembers,
 * pairs each column after the date with a member of the struct, and both functions walk it, so a
 * column added there is written and read alike. The date is handled apart from the table, ahead of
 * the loop.
 */
#include "core/stock/JournalLineColumns.h"

#include <string>

#include "core/data/CADORecordset.h"
#include "core/stock/StockLedger.h"

namespace kestrel {

namespace {

// The line's columns after its date, in the table's order.
struct Member {
    JournalColumn column;
    // One of the two pointers is set in every entry of kMembers. The loops test text and otherwise
    // follow figure, so an entry with neither would dereference null.
    std::string JournalLine::*text = nullptr;
    double JournalLine::*figure = nullptr;
};

constexpr Member kMembers[] = {
    {JournalColumn::Group, &JournalLine::category},
    {JournalColumn::Goods, &JournalLine::goods},
    {JournalColumn::Number, &JournalLine::code},
    {JournalColumn::Spec, &JournalLine::batch},
    {JournalColumn::Mode, &JournalLine::mode},
    {JournalColumn::Unit, &JournalLine::unit},
    {JournalColumn::Price, nullptr, &JournalLine::price},
    {JournalColumn::Amount, nullptr, &JournalLine::quantity},
    {JournalColumn::Total, nullptr, &JournalLine::amount},
    {JournalColumn::Client, &JournalLine::partner},
    {JournalColumn::Person, &JournalLine::operatorName},
    {JournalColumn::Person1, &JournalLine::person1},
    {JournalColumn::Taster, &JournalLine::approver},
    {JournalColumn::Remark, &JournalLine::remark},
};

}  // namespace

bool WriteJournalLine(CADORecordset& row, const JournalLine& line) {
    if (!row.WriteField(JournalColumnName(JournalColumn::Date),
                        DateTime::Make(line.date.year, line.date.month, line.date.day)))
        return false;
    for (const Member& m : kMembers) {
        const char* name = JournalColumnName(m.column);
        if (m.text)
            row.WriteField(name, line.*m.text);
        else
            row.WriteField(name, line.*m.figure);
    }
    return true;
}

bool ReadJournalLine(CADORecordset& row, JournalLine& line) {
    bool ok = row.ReadField(JournalColumnName(JournalColumn::Date), line.date);
    for (const Member& m : kMembers) {
        const char* name = JournalColumnName(m.column);
        // The read stands before && ok so that it still runs after an earlier column failed; the
        // other order would skip the remaining columns.
        ok = (m.text ? row.ReadField(name, line.*m.text) : row.ReadField(name, line.*m.figure)) &&
             ok;
    }
    return ok;
}

}  // namespace kestrel
