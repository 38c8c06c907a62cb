#pragma once
// Whether the stock table agrees with the journals: for every (category, goods, batch) the stock
// quantity equals the stock-in quantity minus the stock-out quantity over all monthly journals
// (a missing stock line counts as 0), plus what renamed goods moved to it less what they moved
// away (table goodsmove), and every journal table has the columns of its direction.
#include <array>
#include <string>
#include <vector>

#include "core/data/JournalTables.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

struct LedgerCheckReport {
    bool readable = true;  // every table could be read
    long journalTables = 0;
    long journalLines = 0;
    long stockLines = 0;
    std::vector<std::string> problems;  // one line each, ready to print
    // The stock lines (category, goods, batch) whose quantity disagrees with the journals'.
    std::vector<std::array<std::string, 3>> disagreeing;
    bool Agrees() const { return readable && problems.empty(); }
};

LedgerCheckReport CheckLedger(CADODataBase& database, CADOXCatalog& catalog);

}  // namespace kestrel
