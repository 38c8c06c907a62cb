#include "data/SchemaInTransaction.h"

#include "data/CADODataBase.h"
#include "data/EngineErrors.h"
#include "data/SqliteConnection.h"

namespace kestrel {

namespace {

bool Run(CADODataBase& database, const std::string& sql) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return false;
    const bool ok = connection->Exec(sql) == SQLITE_OK;
    connection->SchemaChanged();
    return ok;
}

}  // namespace

bool CreateTableOver(CADODataBase& database, const std::string& table,
                     const std::vector<FieldDefinition>& fields) {
    if (table.empty() || fields.empty())
        return false;
    return Run(database, CreateTableSql(table, fields));
}

bool CreateIndexOver(CADODataBase& database, const std::string& table, const std::string& index,
                     const std::vector<std::string>& columns) {
    if (columns.empty())
        return false;
    std::string sql = "CREATE INDEX IF NOT EXISTS " + sqlite::QuoteIdentifier(index) + " ON " +
                      sqlite::QuoteIdentifier(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            sql += ", ";
        sql += sqlite::QuoteIdentifier(columns[i]);
    }
    return Run(database, sql + ")");
}

bool AddColumnOver(CADODataBase& database, const std::string& table, const std::string& column,
                   ColumnType type) {
    return Run(database, "ALTER TABLE " + sqlite::QuoteIdentifier(table) + " ADD COLUMN " +
                             sqlite::QuoteIdentifier(column) + " " + DeclaredType(type));
}

std::string SchemaFailureReason(CADODataBase& database) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return {};
    const int code = sqlite3_extended_errcode(connection->handle());
    if (code == SQLITE_OK)
        return {};
    return EngineReasonText(code, sqlite3_errmsg(connection->handle()));
}

bool TableHasColumn(CADODataBase& database, const std::string& table, const std::string& column) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return false;
    const sqlite::TableColumns* columns = connection->Columns(table);
    return columns && columns->Find(column) >= 0;
}

}  // namespace kestrel
