#pragma once
// Which journal column holds which part of a JournalLine, written once for the ledger's
// posting and undo, the voucher loading and the stock check (the columns themselves, their
// order and types, are JournalColumn.h's).
#include "core/data/JournalColumn.h"

namespace kestrel {

class CADORecordset;
struct JournalLine;

// Writes the line's columns into the row being added: its date (year, month and day) first,
// then the goods, the figures, the people and the remark. The voucher number, the posting key
// and a stock-out's cost are the posting's own. False when the row refused the date, its first
// column (nothing of the line is in it); a later column's failure is kept by the row, whose
// save then fails with it.
bool WriteJournalLine(CADORecordset& row, const JournalLine& line);

// Reads the same columns of the current row into line (a column the row lacks is left as it
// was); false when one of them could not be read.
bool ReadJournalLine(CADORecordset& row, JournalLine& line);

}  // namespace kestrel
