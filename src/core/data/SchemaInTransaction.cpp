#include "core/data/SchemaInTransaction.h"

#include "core/data/CADODataBase.h"
#include "core/data/Engine.h"
#include "core/data/EngineErrors.h"

namespace kestrel {

namespace {

bool Run(CADODataBase& database, const std::string& sql) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return false;
    const bool ok = connection->Exec(sql) == SQLITE_OK;
    // The file engine counts every change of the schema in its stamp, this connection's own
    // (uncommitted) ones too: what was learnt is dropped only when the stamp moved. A change
    // that found nothing to do (an index "IF NOT EXISTS" that a posting makes sure of) then
    // keeps the prepared statements, which would otherwise all be prepared again for every line.
    // (After a failure nothing is read: the engine's reason stays for SchemaFailureReason.)
    if (ok && connection->Kind() == engine::EngineKind::File)
        connection->NoteOtherSchemaChanges();
    else
        connection->SchemaChanged();
    return ok;
}

}  // namespace

bool RunSchemaStatementOver(CADODataBase& database, const std::string& sql) {
    return Run(database, sql);
}

namespace {

SqlDialect DialectOf(CADODataBase& database) {
    return database.OnServer() ? SqlDialect::Server : SqlDialect::File;
}

// The condition that a text column holds 1 to 10 digits and nothing else.
std::string PlainNumberCondition(const std::string& column, SqlDialect dialect) {
    const std::string c = QuoteName(dialect, column);
    if (dialect == SqlDialect::Server)
        return c + " ~ '^[0-9]{1,10}$'";
    return "length(" + c + ") BETWEEN 1 AND 10 AND " + c + " NOT GLOB '*[^0-9]*'";
}

// The column's value as an integer (ten digits need more than 32 bits on the server).
std::string AsInteger(const std::string& column, SqlDialect dialect) {
    return "CAST(" + QuoteName(dialect, column) +
           (dialect == SqlDialect::Server ? " AS bigint)" : " AS INTEGER)");
}

}  // namespace

bool CreateTableOver(CADODataBase& database, const std::string& table,
                     const std::vector<FieldDefinition>& fields) {
    if (table.empty() || fields.empty())
        return false;
    return Run(database, CreateTableSql(table, fields, DialectOf(database)));
}

std::string CreateIndexSql(const std::string& table, const std::string& index,
                           const std::vector<std::string>& columns, SqlDialect dialect) {
    std::string sql = "CREATE INDEX IF NOT EXISTS " + QuoteName(dialect, index) + " ON " +
                      QuoteName(dialect, table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            sql += ", ";
        sql += QuoteName(dialect, columns[i]);
    }
    return sql + ")";
}

bool CreateIndexOver(CADODataBase& database, const std::string& table, const std::string& index,
                     const std::vector<std::string>& columns) {
    if (columns.empty())
        return false;
    return Run(database, CreateIndexSql(table, index, columns, DialectOf(database)));
}

std::string CreateUniqueIndexSql(const std::string& table, const std::string& index,
                                 const std::string& column, SqlDialect dialect) {
    return "CREATE UNIQUE INDEX IF NOT EXISTS " + QuoteName(dialect, index) + " ON " +
           QuoteName(dialect, table) + " (" + QuoteName(dialect, column) + ")";
}

bool CreateUniqueIndexOver(CADODataBase& database, const std::string& table,
                           const std::string& index, const std::string& column) {
    return Run(database, CreateUniqueIndexSql(table, index, column, DialectOf(database)));
}

std::string PlainNumberIndexSql(const std::string& table, const std::string& column,
                                SqlDialect dialect) {
    return "CREATE INDEX IF NOT EXISTS " + QuoteName(dialect, PlainNumberIndexName(table)) +
           " ON " + QuoteName(dialect, table) +
           // The server takes an expression in an index only within parentheses of its own.
           (dialect == SqlDialect::Server ? " ((" : " (") + AsInteger(column, dialect) +
           (dialect == SqlDialect::Server ? "))" : ")") + " WHERE " +
           PlainNumberCondition(column, dialect);
}

std::string PlainNumberIndexName(const std::string& table) {
    return table + "_paper_number";
}

bool CreatePlainNumberIndexOver(CADODataBase& database, const std::string& table,
                                const std::string& column) {
    return Run(database, PlainNumberIndexSql(table, column, DialectOf(database)));
}

bool AddColumnOver(CADODataBase& database, const std::string& table, const std::string& column,
                   ColumnType type) {
    FieldDefinition f;
    f.name = column;
    f.type = type;
    return Run(database, AddColumnSql(table, f, DialectOf(database)));
}

std::string SchemaFailureReason(CADODataBase& database) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return {};
    const int code = connection->ErrorCode();
    if (code == SQLITE_OK)
        return {};
    return EngineReasonText(code, connection->ErrorMessage(), ReasonOriginOf(connection.get()));
}

std::optional<long> HighestPlainNumber(CADODataBase& database,
                                       const std::vector<std::string>& tables,
                                       const std::string& column, long largest) {
    if (tables.empty())
        return 0L;
    const auto connection = database.EngineConnection();
    if (!connection)
        return std::nullopt;
    // One part per table, each a read of the last entry of the table's index; the statement is
    // kept by the connection for the next voucher. Each part asks for the first number in
    // descending order rather than for MAX(): the server plans MAX() over its statistics and,
    // while a table has none (right after a copy), reads the whole index for it; the first row
    // of an ordered read is one step of the index however the table's statistics stand.
    const SqlDialect dialect = connection->Dialect();
    const std::string number = AsInteger(column, dialect);
    std::string sql = "SELECT MAX(n) FROM (";
    for (size_t i = 0; i < tables.size(); ++i) {
        if (i)
            sql += " UNION ALL ";
        sql += "SELECT (SELECT " + number + " FROM " + QuoteName(dialect, tables[i]) + " WHERE " +
               PlainNumberCondition(column, dialect) + " AND " + number +
               " BETWEEN 1 AND ? ORDER BY " + number + " DESC LIMIT 1) AS n";
    }
    sql += ") AS highest";
    engine::CachedStatement st = connection->Prepare(sql);
    if (!st.ok())
        return std::nullopt;
    for (size_t i = 0; i < tables.size(); ++i) st->BindInt64(static_cast<int>(i) + 1, largest);
    if (st->Step() != SQLITE_ROW)
        return std::nullopt;
    return static_cast<long>(st->ColumnInt64(0));
}

std::vector<std::string> TableNamesOver(CADODataBase& database) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return {};
    return connection->TableNames();
}

bool HasTableOver(CADODataBase& database, const std::string& table) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return false;
    for (const std::string& name : connection->TableNames())
        if (engine::EqualsNoCase(name, table))
            return true;
    return false;
}

bool TableHasColumns(CADODataBase& database, const std::string& table,
                     const std::vector<std::string>& columns) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return false;
    const engine::TableColumns* have = connection->Columns(table);
    if (!have)
        return false;
    for (const std::string& c : columns)
        if (have->Find(c) < 0)
            return false;
    return true;
}

bool IndexKnownOver(CADODataBase& database, const std::string& index) {
    const auto connection = database.EngineConnection();
    return connection && connection->IndexKnown(index);
}

bool TableHasColumn(CADODataBase& database, const std::string& table, const std::string& column) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return false;
    const engine::TableColumns* columns = connection->Columns(table);
    return columns && columns->Find(column) >= 0;
}

}  // namespace kestrel
