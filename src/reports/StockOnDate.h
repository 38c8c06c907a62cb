#pragma once
// The stock of a past (or any) day, worked out from the monthly journals without touching the
// stock table: the journal lines up to the end of that day are applied to empty stock lines in
// the order the ledger posts them (by date; on one day stock-in lines before stock-out lines;
// each direction by line number), with the ledger's own arithmetic. A stock-in adds its
// quantity and its line amount (a receipt onto a line at or below zero is valued at its own
// price, as the ledger values it); a stock-out removes its quantity and its cost total as the
// ledger posted it, and a stock line it uses up goes. The stock report and the stocktaking use
// it for "stock on date D".
//
// When every goods line was posted in that order, the stock of today is the stock table to the
// last bit. Lines posted out of date order may leave values that differ in their last bits (the
// same sums in another order), and a receipt that was undone leaves its unit on the stock line,
// while here the unit is that of the receipts still in the journals.
#include <string>
#include <vector>

#include "data/DateTime.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

struct DatedStockLine {
    std::string category, goods, batch;
    std::string unit;  // as the ledger leaves it: set by each stock-in, or by the line's making
    double quantity = 0;
    double value = 0;
};

// Reads the journal tables whose names are exactly "input" or "output" followed by six digits,
// of the months up to the day's month (a month with only one of the two tables counts), and in
// them the lines dated up to the day's end. Gives the stock lines that stand at the end of the
// day, in the order of category, goods name and batch number (byte order, an empty text first).
// False with the reason in error when a journal cannot be read.
bool ReadStockOnDate(CADODataBase& db, CADOXCatalog& catalog, const DateTime& day,
                     std::vector<DatedStockLine>& lines, std::string& error);

}  // namespace kestrel
