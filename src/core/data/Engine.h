#pragma once
// The database engine behind the access layer: one open connection and its prepared
// statements. The embedded engine (a database file, SqliteConnection.h) and the database
// server (PgConnection.h) both implement it; the layer above (CADODataBase, CADORecordset,
// CADOForwardReader, CADOXCatalog) runs every query through this interface and never asks
// which engine it has, except where an operation has no meaning on one of them (a file
// compaction or a file backup on a server).
//
// Result and error codes are the embedded engine's (SQLITE_OK, SQLITE_ROW, SQLITE_DONE,
// SQLITE_BUSY, ...): the layer's one vocabulary, which the error texts (EngineErrors.h) and the
// ledger's retry rule read. The server maps its own error states onto them.
//
// Internal to the data layer.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/ColumnType.h"
#include "core/data/JetTranslator.h"

namespace kestrel::engine {

enum class EngineKind { File, Server };

// The kind of one value of a result row: the embedded engine's fundamental type numbers.
enum : int {
    kInteger = SQLITE_INTEGER,
    kFloat = SQLITE_FLOAT,
    kText = SQLITE_TEXT,
    kBlob = SQLITE_BLOB,
    kNull = SQLITE_NULL
};

// One prepared statement. Values are bound by position from 1; Step runs it (the first call)
// and moves to the next row: SQLITE_ROW, SQLITE_DONE or an error code (the connection's
// ErrorMessage tells). Column values are those of the current row.
class Statement {
public:
    virtual ~Statement() = default;
    virtual int ParameterCount() const = 0;
    virtual void BindNull(int at) = 0;
    virtual void BindInt64(int at, int64_t value) = 0;
    virtual void BindDouble(int at, double value) = 0;
    virtual void BindText(int at, std::string_view value) = 0;
    virtual void BindBlob(int at, std::string_view value) = 0;
    virtual int Step() = 0;
    // Ready to run again from the start, its values cleared.
    virtual void Reset() = 0;

    virtual int ColumnCount() const = 0;
    virtual const char* ColumnName(int column) const = 0;
    // The declared type of a result column that is a table's column; null for an expression.
    virtual const char* ColumnDeclaredType(int column) const = 0;
    // The table of a result column that is a table's column (as the schema spells it), or null.
    virtual const char* ColumnTableName(int column) const = 0;
    virtual int ColumnKind(int column) const = 0;  // kInteger ... kNull
    virtual int64_t ColumnInt64(int column) const = 0;
    virtual double ColumnDouble(int column) const = 0;
    // A text's or blob's bytes (a number's digits); empty for a null. Valid until the next Step.
    virtual std::string_view ColumnText(int column) const = 0;
    // A column's kind and value in one call, as a row set stores it: the number in integer or
    // real, a text's or blob's bytes in text (valid until the next Step); the others untouched.
    virtual int ColumnValue(int column, int64_t& integer, double& real,
                            std::string_view& text) const;
    // Whether the columns stand from the prepare on, before the first Step (the server
    // describes a statement as it prepares it; the file engine may prepare it again as it
    // steps, with other columns when the schema changed in between).
    virtual bool ColumnsKnownUnrun() const { return false; }
};

// A statement lent from a connection's cache: reset and cleared of its values when the lease
// ends, ready for the next caller with the same text. A text already lent out (a statement
// used inside the loop of another with the same text) gets a statement of its own.
class CachedStatement {
public:
    struct Entry {
        std::unique_ptr<Statement> statement;
        bool lent = false;
    };
    CachedStatement() = default;
    ~CachedStatement();
    CachedStatement(CachedStatement&& o) noexcept : entry_(std::move(o.entry_)) {}
    CachedStatement& operator=(CachedStatement&& o) noexcept;
    CachedStatement(const CachedStatement&) = delete;

    bool ok() const { return entry_ && entry_->statement; }
    Statement* get() const { return entry_ ? entry_->statement.get() : nullptr; }
    Statement* operator->() const { return get(); }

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
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual EngineKind Kind() const = 0;
    SqlDialect Dialect() const {
        return Kind() == EngineKind::File ? SqlDialect::File : SqlDialect::Server;
    }

    // Runs statements without results or values (schema changes); the engine's code, its
    // message in error.
    virtual int Exec(const std::string& sql, std::string* error = nullptr) = 0;
    // Runs one statement without results through the statement cache (the transaction
    // statements a posting runs again and again); the engine's code, its message in error.
    int Run(const std::string& sql, std::string* error = nullptr);
    // A prepared statement for the text ('?' placeholders), from the cache when it was prepared
    // before. On failure the result is not ok() and rc (when given) holds the engine's code.
    CachedStatement Prepare(const std::string& sql, int* rc = nullptr);
    // A statement of its own, not cached (a text run once).
    virtual std::unique_ptr<Statement> PrepareUncached(const std::string& sql, int* rc) = 0;
    // Runs bound statements that have not run yet, in order, each to its first row as Step
    // does; after one fails the rest are not run (their codes are then the failed one's, with
    // the connection's error its). rcs has one code for each statement. The server runs them
    // all in one exchange.
    virtual void StepAll(const std::vector<Statement*>& statements, std::vector<int>& rcs);
    // The same one statement after the other, each in its own exchange (what StepAll does
    // where nothing goes out together).
    static void StepInTurn(const std::vector<Statement*>& statements, std::vector<int>& rcs);

    // The code and message of the last failed call.
    virtual int ErrorCode() const = 0;
    virtual std::string ErrorMessage() const = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE run to its end.
    virtual int64_t Changes() const = 0;

    // Transactions. Begin takes the write lock at once, so that two machines never interleave
    // their postings; a second writer waits (up to the engine's timeout) rather than failing
    // half-way. Commit makes the transaction durable before it returns; a commit that did not
    // happen (the transaction had failed, the connection was lost) is an error, never success.
    virtual int Begin(std::string* error) = 0;
    // A transaction that only reads, in one snapshot of the database, and takes no write lock:
    // every read in it sees the database as it was at its first (a check or a report that another
    // program's posting would otherwise cut in half). Ended by Commit or Rollback. The file engine
    // begins a deferred transaction (its snapshot is held from the first read to the end).
    virtual int BeginRead(std::string* error) { return Run("BEGIN", error); }
    virtual int Commit(std::string* error) = 0;
    virtual int Rollback() = 0;
    // Whether the transaction Begin opened is gone although neither Commit nor Rollback ended
    // it: the engine rolled it back by itself after a failed statement (a full disk, an I/O
    // error, no memory: the file engine may do so on any of them) or the connection to the
    // server was lost. Anything run after that would run outside it, each statement durable on
    // its own; the file engine refuses to run anything more until Rollback, with the failure
    // that lost the transaction (ErrorCode, ErrorMessage). The access layer then fails the
    // whole unit of work (CADODataBase).
    virtual bool TransactionLost() { return false; }
    // Whether a statement failed in the open transaction and the engine now takes nothing in it
    // but a rollback, to a savepoint or of the whole (the server, after any failed statement).
    virtual bool TransactionFailed() { return false; }
    // Whether the connection to the server is gone now (lost, and not made again since): what
    // failed last failed for that, not for what was asked. Never so for a database file.
    virtual bool ConnectionLost() const { return false; }

    // The result column that identifies a row of a table for a later change ("SELECT *" row
    // sets select it first), and the condition that finds the row by that value ('?' once).
    virtual std::string RowIdExpression() const = 0;
    virtual std::string RowIdCondition() const = 0;
    // What an insert returns: the row id, then every column.
    virtual std::string ReturnedRow() const = 0;
    // Whether a row keeps that id when it is changed, and the id of the row the last insert
    // added is kept by the engine (LastInsertRowId). Where so, a change learns nothing from a
    // RETURNING clause, which on the file engine fills a temporary table per statement.
    virtual bool StableRowIds() const { return false; }
    virtual int64_t LastInsertRowId() const { return 0; }
    // The column of the table that is its row id under another name (the file engine's
    // autonumber), empty when there is none: an insert learns its value from the row id without
    // reading the row back.
    virtual std::string RowIdAliasColumn(const std::string& table) {
        (void)table;
        return {};
    }

    // The declared columns of a table (cached; the cache is dropped after a schema change).
    const TableColumns* Columns(const std::string& table);
    // The names of the tables in case-insensitive order, then exact; the engine's own left
    // out. Kept until the schema changes (by any connection).
    // whole (when given) tells whether the list could be read whole.
    const std::vector<std::string>& TableNames(bool* whole = nullptr);
    // Whether an index of that name exists (compared without regard to case).
    virtual bool HasIndex(const std::string& name) = 0;
    // The same, remembered until the schema changes (by any connection): a posting makes sure
    // of its journal's key index on every line without asking the engine each time.
    bool IndexKnown(const std::string& name);
    // The real name of a table, matched without regard to case; empty when absent.
    virtual std::string TableName(const std::string& table) = 0;
    // Facts a unit of work learnt about the data (a voucher's partner, the highest voucher
    // number), kept for the next unit while the database holds exactly what it held when they
    // were kept: no other connection has committed since, this one has written nothing more and
    // rolled nothing back, and the schema is the same. Kept only inside a transaction and where
    // the engine tells all that cheaply (the file engine); KeepFacts replaces every fact kept.
    void KeepFacts(std::map<std::string, std::string> facts);
    // A fact kept, when it still holds (inside a transaction only); nullopt otherwise.
    std::optional<std::string> KeptFact(const std::string& key);

    // Called after this connection changed the schema: drops what was learnt about tables
    // and the statements prepared on the old schema.
    void SchemaChanged();
    // Drops the same when another connection has changed the schema since this one last
    // looked: a row set calls it before it prepares, so a statement prepared before another
    // machine added a column is never used with the old column list.
    void NoteOtherSchemaChanges() { CheckSchemaVersion(); }

    // The engine text for a Jet-dialect text, from the cache when it was translated before.
    // Texts whose translation depends on the tables' columns ("SELECT *" over several tables)
    // are translated each time. Nullopt with a message when the text does not translate.
    std::optional<TranslatedQuery> Translate(const std::string& jet, std::string* error);

    // A name quoted for this engine (the server folds names to lower case).
    std::string Quote(const std::string& name) const { return QuoteName(Dialect(), name); }

protected:
    Connection() = default;
    // A stamp that changes whenever any connection changes the schema; -1 when unknown.
    virtual int64_t SchemaVersion() = 0;
    // Reads the table names in catalog order (false when they could not be read whole).
    virtual bool ReadTableNames(std::vector<std::string>& names) = 0;
    // Reads a table's declared columns (false, or no names, when there is no such table).
    virtual bool ReadColumns(const std::string& table, TableColumns& columns) = 0;
    // The cached statements are dropped (the server deallocates them).
    virtual void StatementsDropped() {}
    // Drops the facts kept (a rollback of the engine's own).
    void ForgetFacts() { facts_.clear(); }
    // What tells that the data is as it was: changes committed by other connections, rows
    // this one changed, the schema's stamp; nullopt where it cannot be told cheaply.
    virtual std::optional<std::vector<int64_t>> DataStamp() { return std::nullopt; }

private:
    // Drops what was learnt about the schema when another connection has changed it.
    void CheckSchemaVersion();
    std::map<std::string, TableColumns> columns_;  // key: lower-case table name
    std::vector<std::string> tableNames_;
    bool tableNamesKnown_ = false;
    std::set<std::string> knownIndexes_;  // lower-case names of indexes found to exist
    std::map<std::string, std::string> facts_;
    std::vector<int64_t> factsStamp_;  // the data's stamp when the facts were kept
    int64_t schemaVersion_ = -1;
    std::unordered_map<std::string, std::shared_ptr<CachedStatement::Entry>> statements_;
    std::unordered_map<std::string, TranslatedQuery> translations_;
};

std::string Lower(const std::string& s);
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace kestrel::engine
