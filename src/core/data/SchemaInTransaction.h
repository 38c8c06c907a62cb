#pragma once
// Schema changes made over the data connection rather than the catalog's own, so that they
// belong to the connection's open transaction: a table or column made for a write that is then
// rolled back goes with it, and the connection sees the change at once (no reconnect).
#include <optional>
#include <string>
#include <vector>

#include "core/data/CADOXCatalog.h"
#include "core/data/ColumnType.h"

namespace kestrel {

class CADODataBase;

// Runs one schema statement over the data connection (what the functions below do).
bool RunSchemaStatementOver(CADODataBase& database, const std::string& sql);
// CREATE TABLE from a definition (CADOXTable::Fields of a defined table).
bool CreateTableOver(CADODataBase& database, const std::string& table,
                     const std::vector<FieldDefinition>& fields);
// An index on existing columns; a no-op when an index of that name exists.
// The index that finds the highest plain number of a text column (a voucher number) without
// reading the table: over the column's value as an integer, for the texts of 1 to 10 digits.
// HighestPlainNumber's condition is the index's own, so the engine uses it where it exists.
std::string PlainNumberIndexName(const std::string& table);
std::string PlainNumberIndexSql(const std::string& table, const std::string& column,
                                SqlDialect dialect = SqlDialect::File);
bool CreatePlainNumberIndexOver(CADODataBase& database, const std::string& table,
                                const std::string& column);

// The CREATE INDEX IF NOT EXISTS text of an index over the columns.
std::string CreateIndexSql(const std::string& table, const std::string& index,
                           const std::vector<std::string>& columns,
                           SqlDialect dialect = SqlDialect::File);
bool CreateIndexOver(CADODataBase& database, const std::string& table, const std::string& index,
                     const std::vector<std::string>& columns);
// The same for an index that refuses a second row of the same value (nulls excepted).
std::string CreateUniqueIndexSql(const std::string& table, const std::string& index,
                                 const std::string& column, SqlDialect dialect = SqlDialect::File);
bool CreateUniqueIndexOver(CADODataBase& database, const std::string& table,
                           const std::string& index, const std::string& column);
// Adds a nullable column of the type at the end of the table.
bool AddColumnOver(CADODataBase& database, const std::string& table, const std::string& column,
                   ColumnType type);
// The engine's reason for the last of these that failed (EngineErrors.h), read right after it.
std::string SchemaFailureReason(CADODataBase& database);
// The highest value from 1 to largest of a text column that holds a plain decimal number
// (digits only, at most ten of them) over several tables in one statement, each table's index
// serving its part whatever the server's statistics: the highest of them (0 when there is none,
// and for no tables), nullopt when a table cannot be read.
std::optional<long> HighestPlainNumber(CADODataBase& database,
                                       const std::vector<std::string>& tables,
                                       const std::string& column, long largest);
// Whether an index of the name exists, as the data connection sees it (remembered by the
// connection until the schema changes).
bool IndexKnownOver(CADODataBase& database, const std::string& index);
// Whether the table has the column (compared without regard to case); false for no table.
bool TableHasColumn(CADODataBase& database, const std::string& table, const std::string& column);
// Whether the table has every one of the columns; false for no table.
bool TableHasColumns(CADODataBase& database, const std::string& table,
                     const std::vector<std::string>& columns);
// The tables as the data connection sees them, inside its transaction too (a table made in it is
// listed at once), in catalog order; kept by the connection until the schema changes.
std::vector<std::string> TableNamesOver(CADODataBase& database);
// Whether a table of the name (compared without regard to case) is among them.
bool HasTableOver(CADODataBase& database, const std::string& table);

}  // namespace kestrel
