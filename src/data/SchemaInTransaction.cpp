/*
 * Builds schema statements and runs them on the connection that carries the data, so that they
 * take part in its open transaction. The functions that change the schema go through Run, which
 * also drops what the connection remembers of tables and columns, so a following TableHasColumn
 * reads the new state. The plain-number functions share one condition and one cast, used both for
 * an index and for finding the highest number.
 */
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
    // Done after a failure too, which costs only a fresh read of the schema.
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

std::string CreateIndexSql(const std::string& table, const std::string& index,
                           const std::vector<std::string>& columns) {
    std::string sql = "CREATE INDEX IF NOT EXISTS " + sqlite::QuoteIdentifier(index) + " ON " +
                      sqlite::QuoteIdentifier(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            sql += ", ";
        sql += sqlite::QuoteIdentifier(columns[i]);
    }
    return sql + ")";
}

bool CreateIndexOver(CADODataBase& database, const std::string& table, const std::string& index,
                     const std::vector<std::string>& columns) {
    // An empty list would give "()", which SQLite does not accept.
    if (columns.empty())
        return false;
    return Run(database, CreateIndexSql(table, index, columns));
}

std::string PlainNumberCondition(const std::string& column) {
    const std::string c = sqlite::QuoteIdentifier(column);
    // '0042' passes and counts as 42; '', '-5' and '12a' do not, nor does a null. Ten digits stay
    // well inside a 64-bit integer, so the cast cannot overflow.
    return "length(" + c + ") BETWEEN 1 AND 10 AND " + c + " NOT GLOB '*[^0-9]*'";
}

std::string PlainNumberIndexSql(const std::string& table, const std::string& column) {
    // SQLite uses a partial index only when the query's own condition implies the index's.
    // HighestPlainNumber therefore repeats this condition and cast, and the two must change
    // together.
    return "CREATE INDEX IF NOT EXISTS " + sqlite::QuoteIdentifier(PlainNumberIndexName(table)) +
           " ON " + sqlite::QuoteIdentifier(table) + " (CAST(" + sqlite::QuoteIdentifier(column) +
           " AS INTEGER)) WHERE " + PlainNumberCondition(column);
}

std::string PlainNumberIndexName(const std::string& table) {
    return table + "_paper_number";
}

bool CreatePlainNumberIndexOver(CADODataBase& database, const std::string& table,
                                const std::string& column) {
    return Run(database, PlainNumberIndexSql(table, column));
}

bool AddColumnOver(CADODataBase& database, const std::string& table, const std::string& column,
                   ColumnType type) {
    // There is no "if not exists" form here: a column already present makes the statement fail, so
    // ask TableHasColumn first.
    return Run(database, "ALTER TABLE " + sqlite::QuoteIdentifier(table) + " ADD COLUMN " +
                             sqlite::QuoteIdentifier(column) + " " + DeclaredType(type));
}

std::string SchemaFailureReason(CADODataBase& database) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return {};
    // This is the state of the connection's latest call, so other work on it in between would
    // replace the reason.
    const int code = sqlite3_extended_errcode(connection->handle());
    if (code == SQLITE_OK)
        return {};
    return EngineReasonText(code, sqlite3_errmsg(connection->handle()));
}

std::optional<long> HighestPlainNumber(CADODataBase& database, const std::string& table,
                                       const std::string& column, long largest) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return std::nullopt;
    const std::string c = sqlite::QuoteIdentifier(column);
    sqlite::Statement st(connection->handle(), "SELECT MAX(CAST(" + c + " AS INTEGER)) FROM " +
                                                   sqlite::QuoteIdentifier(table) + " WHERE " +
                                                   PlainNumberCondition(column) + " AND CAST(" + c +
                                                   " AS INTEGER) BETWEEN 1 AND ?1");
    if (!st.ok())
        return std::nullopt;
    sqlite3_bind_int64(st.get(), 1, largest);
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW)
        return std::nullopt;
    // MAX over no rows still yields one row, holding null, which reads as 0. As the range starts
    // at 1, 0 means no number was found, while nullopt means the query failed. With '7', '0012',
    // 'A9' and '500' and a largest of 100 the result is 12.
    return static_cast<long>(sqlite3_column_int64(st.get(), 0));
}

bool TableHasColumn(CADODataBase& database, const std::string& table, const std::string& column) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return false;
    const sqlite::TableColumns* columns = connection->Columns(table);
    // Columns gives null for an unknown table, hence the test before Find.
    return columns && columns->Find(column) >= 0;
}

}  // namespace kestrel
