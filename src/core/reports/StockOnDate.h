#pragma once
// The stock of a past (or any) day, worked out from the stock table and the monthly journals
// without changing either: the stock lines as they stand now, with the postings dated after
// that day taken back. A stock-in dated later gives back its quantity and the value it added
// (its line amount, or the value change the ledger kept for it where the receipt was valued
// apart from its amount); a stock-out dated later returns its quantity and its cost total as
// the ledger posted it. Stock that a renamed goods took to its new category and name after the
// day (table goodsmove) goes back to the old ones, under which it stood then. The stock report
// and the stocktaking use it for "stock on date D".
//
// Going back from the stock table, rather than forward from the first journal, keeps the
// answer right where the journals do not hold the whole history: months removed by the
// maintenance, stock lines entered without journals (an opening stock), files of older
// versions. Only the journals of the day's month and later are read, so the usual question
// (the end of the last month) reads one or two months. When no line is dated after the day,
// the answer is the stock table itself, to the last bit.
//
// What the journals cannot tell:
// - The unit: each receipt names its stock line's unit, so a line that later receipts touched
//   takes the unit of its last receipt up to the day (looked up in the stock-in journals of the
//   day's month and back, only for such lines); without one, the unit it has today or, for a
//   line gone since, that of its first later journal line.
// - A day before a removed month: the postings of the removed months are not taken back, so
//   the answer is the stock at the start of the oldest kept month that follows the day.
#include <string>
#include <vector>

#include "core/data/DateTime.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

struct DatedStockLine {
    std::string category, goods, batch;
    std::string unit;
    double quantity = 0;
    double value = 0;
};

// Reads the stock table and the journal tables whose names are exactly "input" or "output"
// followed by six digits, of the day's month and later (a month with only one of the two tables
// counts), and in them the lines dated after the day's end. Gives the stock lines that stood at
// the end of the day, in the order of category, goods name and batch number (byte order, an
// empty text first): every stock line of today that no later line touched, as it is, and every
// other whose quantity or value on the day does not count as zero. False with the reason in
// error when the stock table or a journal cannot be read.
bool ReadStockOnDate(CADODataBase& db, CADOXCatalog& catalog, const DateTime& day,
                     std::vector<DatedStockLine>& lines, std::string& error);

}  // namespace kestrel
