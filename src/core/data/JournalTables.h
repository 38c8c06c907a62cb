#pragma once
// The one rule for which tables are monthly journals: a name that is "input" (stock-in) or
// "output" (stock-out) followed by exactly six digits, the year and month (compared without
// regard to case, as the engine compares table names). The ledger, the stock check, the stock
// forms' voucher loading and the reports all find their journals here, in name order, which is
// calendar order.
#include <string>
#include <vector>

namespace kestrel {

class CADOXCatalog;
class CADODataBase;
struct FieldDefinition;
enum class SqlDialect;

enum class StockDirection { In, Out };

// "input" or "output".
const char* JournalPrefix(StockDirection direction);

// True when name is a journal table name of the direction.
bool IsJournalTableName(const std::string& name, StockDirection direction);

// The journal tables of the direction that the catalog holds, in name order.
std::vector<std::string> JournalTables(CADOXCatalog& catalog, StockDirection direction);
inline std::vector<std::string> JournalTables(CADOXCatalog& catalog, bool stockOut) {
    return JournalTables(catalog, stockOut ? StockDirection::Out : StockDirection::In);
}
// The same as the data connection sees them: inside its transaction, a journal made in it is
// listed, and the list is read under the transaction's lock.
std::vector<std::string> JournalTables(CADODataBase& database, StockDirection direction);

// Makes the journal table of the direction with its columns and indexes (on date and voucher
// number) when there is none of that name, over the data connection and inside its current
// transaction, so that a unit of work that is then rolled back leaves no table behind. The
// ledger's postings and the copy onto a server both make their journals here.
//
// On a server whose tables belong to the owner role (ServerRoles.h) the table is made by the
// owner's function, which makes nothing but a journal of this shape.
bool EnsureJournalTableOver(CADODataBase& database, CADOXCatalog& catalog, StockDirection direction,
                            const std::string& name);

// The columns of a new journal of the direction, and the statements that make one under the name
// (the table, its indexes and its posting keys' rule): what EnsureJournalTableOver runs, and
// what the server's journal function is made from.
std::vector<FieldDefinition> JournalFields(StockDirection direction);
std::vector<std::string> JournalTableStatements(StockDirection direction, const std::string& name,
                                                SqlDialect dialect);

}  // namespace kestrel
