#pragma once
// Stock changes that no journal line explains, found in a server database's audit trail.
//
// The ledger changes a stock line only in the transaction that adds or deletes the journal
// lines of that change: a posting adds its line and moves the stock by its quantity, an undo
// deletes its line and moves the stock back. So, within every transaction of the trail and for
// every stock line (category, goods, batch), the quantities the stock table gained must equal those
// the journal lines added (stock-in lines counting up, stock-out lines down, deletions reversed),
// and so must its value (a stock-in's value change, a stock-out's cost total). A renamed goods's
// stock lines move to its new key while its journal lines keep the old one; the rows of goodsmove
// written with the move account for it (out of the old key, into the new). Where they do not,
// something changed the stock, or a journal line, outside the ledger: a direct change through
// another connection. The administrator's maintenance (超级管理) changes one side alone on purpose
// and writes a row of table log for the same line in the same transaction; such a change is
// explained by that row. Emptying the stock table or a journal is never explained.
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/AuditRows.h"

namespace kestrel {

class CADODataBase;

struct UnexplainedChange {
    int64_t transaction = 0;
    std::string group, goods, spec;  // the stock line
    std::string emptiedTable;        // or the table that was emptied
    double stockChange = 0;          // what the stock table's quantity moved by
    double journalChange = 0;        // what the journal lines account for
    double stockValueChange = 0;     // the same for the stock's value
    double journalValueChange = 0;
    std::vector<AuditRow> rows;  // the trail's rows of that transaction for that line
    // One line for people: "the stock of category "x", goods "y", batch "" moved by 5 (value
    // 10) in transaction 1234; its journal lines there account for 0 (value 0)", or the emptied
    // table.
    std::string Describe() const;
};

struct StockAuditReport {
    bool available = false;   // the database has an audit trail that could be read
    std::string reason;       // why not: a file, no trail yet, or the server's failure
    bool readFailed = false;  // there is a trail, but it could not be read
    bool denied = false;      // there is a trail, but the session's role may not read it
    std::vector<UnexplainedChange> changes;
};

// The unexplained changes written from the day on ("YYYY-MM-DD"; empty: the whole trail),
// read in the caller's snapshot when one is open.
StockAuditReport FindUnexplainedStockChanges(CADODataBase& database,
                                             const std::string& fromDay = "");

}  // namespace kestrel
