#pragma once
// The columns of a month's journal, each written once: its name, its place in the table, its
// engine type, and what its values are (so which decimals a figure of it takes). The table's
// creation, the ledger's posting and undo, the stock check and the report readers all take
// their columns from here.
#include <vector>

#include "core/data/ColumnType.h"

namespace kestrel {

enum class JournalColumn {
    Date,
    Paper,   // voucher number
    Client,  // supplier / customer
    Mode,
    Group,  // category
    Goods,
    Number,  // goods code
    Spec,    // batch number
    Unit,
    Price,
    Amount,  // quantity
    Total,   // line amount
    Person,  // operator
    Person1,
    Taster,  // approver
    Remark,
    InPrice,  // stock-out: cost price and cost total
    InTotal,
    No,       // the line's number, given by the engine
    PostKey,  // the posting key (PostingKey.h)
    Count
};

// What a column holds: texts, the date, or a figure of quantity, unit price or money.
enum class JournalValue { Text, Date, Quantity, Price, Money, LineNumber };

struct JournalColumnDef {
    JournalColumn column;
    const char* name;
    ColumnType type;
    JournalValue value;
    bool stockOutOnly;  // only in stock-out journals
};

// Every column, in the table's order.
const std::vector<JournalColumnDef>& JournalColumnDefs();
const JournalColumnDef& JournalColumnDefOf(JournalColumn column);

// The column's name in the table ("date", "paper", ...).
inline const char* JournalColumnName(JournalColumn column) {
    return JournalColumnDefOf(column).name;
}
// Whether the column holds a figure (a double: quantity, price, money).
bool IsJournalFigure(JournalColumn column);

}  // namespace kestrel
