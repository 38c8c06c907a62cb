#pragma once
// Schema changes made over the data connection rather than the catalog's own, so that they
// belong to the connection's open transaction: a table or column made for a write that is then
// rolled back goes with it, and the connection sees the change at once (no reconnect).
#include <string>
#include <vector>

#include "data/CADOXCatalog.h"
#include "data/ColumnType.h"

namespace kestrel {

class CADODataBase;

// CREATE TABLE from a definition (CADOXTable::Fields of a defined table).
bool CreateTableOver(CADODataBase& database, const std::string& table,
                     const std::vector<FieldDefinition>& fields);
// An index on existing columns; a no-op when an index of that name exists.
bool CreateIndexOver(CADODataBase& database, const std::string& table, const std::string& index,
                     const std::vector<std::string>& columns);
// Adds a nullable column of the type at the end of the table.
bool AddColumnOver(CADODataBase& database, const std::string& table, const std::string& column,
                   ColumnType type);
// The engine's reason for the last of these that failed (EngineErrors.h), read right after it.
std::string SchemaFailureReason(CADODataBase& database);
// Whether the table has the column (compared without regard to case); false for no table.
bool TableHasColumn(CADODataBase& database, const std::string& table, const std::string& column);

}  // namespace kestrel
