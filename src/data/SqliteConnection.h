#pragma once
// The engine connection: one open SQLite database file, shared by a CADODataBase and the row
// sets made on it. Internal to the data layer.
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/ColumnType.h"
#include "data/JetTranslator.h"

namespace kestrel::sqlite {

// A prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(Statement&& o) noexcept : stmt_(o.stmt_), rc_(o.rc_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    int prepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

// A statement lent from a connection's cache: reset and cleared of its values when the lease
// ends, ready for the next caller with the same text. A text already lent out (a statement
// used inside the loop of another with the same text) gets a statement of its own.
class CachedStatement {
public:
    struct Entry;
    CachedStatement() = default;
    ~CachedStatement();
    CachedStatement(CachedStatement&& o) noexcept : entry_(std::move(o.entry_)) {}
    CachedStatement& operator=(CachedStatement&& o) noexcept;
    CachedStatement(const CachedStatement&) = delete;

    bool ok() const;
    sqlite3_stmt* get() const;

private:
    friend class Connection;
    explicit CachedStatement(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    void Release();
    std::shared_ptr<Entry> entry_;
};

// Declared columns of one table, in order.
struct TableColumns {
    std::vector<std::string> names;
    std::vector<ColumnType> types;
    int Find(const std::string& column) const;  // case-insensitive; -1 when absent
};

class Connection {
public:
    // Opens an existing database file read-write (never creates one).
    static int Open(const std::string& path, Connection** out, std::string* error);
    ~Connection();
    Connection(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    int Exec(const std::string& sql, std::string* error = nullptr);
    // Runs one statement without results through the statement cache (the transaction
    // statements a posting runs again and again); the engine's code, its message in error.
    int Run(const std::string& sql, std::string* error = nullptr);
    // The declared columns of a table (cached; the cache is dropped after a schema change).
    const TableColumns* Columns(const std::string& table);
    // The names of the tables in catalog order (case-insensitive, then exact), the engine's
    // own left out. Kept until the schema changes (by any connection).
    const std::vector<std::string>& TableNames();
    // The real name of a table, matched without regard to case; empty when absent.
    std::string TableName(const std::string& table);
    // Called after this connection changed the schema: drops what was learnt about tables
    // and the statements prepared on the old schema.
    void SchemaChanged();

    // A prepared statement for the text, from the cache when it was prepared before. On
    // failure the result is not ok() and rc (when given) holds the engine's code.
    CachedStatement Prepare(const std::string& sql, int* rc = nullptr);

    // The engine text for a Jet-dialect text, from the cache when it was translated before.
    // Texts whose translation depends on the tables' columns ("SELECT *" over several tables)
    // are translated each time. Nullopt with a message when the text does not translate.
    std::optional<TranslatedQuery> Translate(const std::string& jet, std::string* error);

private:
    explicit Connection(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    std::string path_;
    // Drops what was learnt about the schema when another connection has changed it.
    void CheckSchemaVersion();
    std::map<std::string, TableColumns> columns_;  // key: lower-case table name
    std::vector<std::string> tableNames_;
    bool tableNamesKnown_ = false;
    int schemaVersion_ = -1;
    std::unordered_map<std::string, std::shared_ptr<CachedStatement::Entry>> statements_;
    std::unordered_map<std::string, TranslatedQuery> translations_;
};

// Every connection opens an existing file read-write. A connection is used by one thread at a
// time (the user-interface thread; a test or tool thread has connections of its own), so the
// engine's per-call locking is not needed.
inline constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// The settings every connection runs with. See the comment in the .cpp for why.
int ConfigureConnection(sqlite3* db, std::string* error);

std::string Lower(const std::string& s);
bool EqualsNoCase(const std::string& a, const std::string& b);
std::string QuoteIdentifier(const std::string& name);  // "name" with inner quotes doubled

}  // namespace kestrel::sqlite
