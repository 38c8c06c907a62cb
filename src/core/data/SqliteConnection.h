#pragma once
// The embedded engine: one open SQLite database file, shared by a CADODataBase and the row sets
// made on it. Internal to the data layer.
#include <sqlite3.h>

#include <memory>
#include <string>

#include "core/data/Engine.h"

namespace kestrel::sqlite {

using engine::EqualsNoCase;
using engine::Lower;
using engine::TableColumns;

// A prepared statement of the engine's own, finalized when it goes out of scope (for the
// file-only work: checks, backups, compaction).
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

class Connection final : public engine::Connection {
public:
    // Opens an existing database file read-write (never creates one).
    static int Open(const std::string& path, Connection** out, std::string* error);
    ~Connection() override;

    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    engine::EngineKind Kind() const override { return engine::EngineKind::File; }
    int Exec(const std::string& sql, std::string* error = nullptr) override;
    std::unique_ptr<engine::Statement> PrepareUncached(const std::string& sql, int* rc) override;
    int ErrorCode() const override { return lost_ ? lostCode_ : sqlite3_extended_errcode(db_); }
    std::string ErrorMessage() const override {
        return lost_ ? lostMessage_ : std::string(sqlite3_errmsg(db_));
    }
    int64_t Changes() const override { return sqlite3_changes64(db_); }
    int Begin(std::string* error) override;
    int BeginRead(std::string* error) override;
    int Commit(std::string* error) override;
    int Rollback() override;
    bool TransactionLost() override { return inTransaction_ && sqlite3_get_autocommit(db_); }

    // For the statements: after a failed step, whether it cost the whole transaction (the
    // engine rolled it back by itself); from then on every statement is refused with that
    // failure until Rollback. SQLITE_OK when the statement may run, else the code to return.
    void NoteFailure(int rc);
    int Refusal() const { return lost_ ? lostCode_ : SQLITE_OK; }
    // For the statements: one that may change the schema ran, so the stamp is read again.
    void ForgetSchemaStamp() { heldStamp_ = -1; }
    std::string RowIdExpression() const override { return "rowid"; }
    std::string RowIdCondition() const override { return "rowid = ?"; }
    std::string ReturnedRow() const override { return "rowid, *"; }
    bool StableRowIds() const override { return true; }
    int64_t LastInsertRowId() const override { return sqlite3_last_insert_rowid(db_); }
    std::string RowIdAliasColumn(const std::string& table) override;
    std::optional<std::vector<int64_t>> DataStamp() override;
    std::string TableName(const std::string& table) override;
    bool HasIndex(const std::string& name) override;

protected:
    int64_t SchemaVersion() override;
    bool ReadTableNames(std::vector<std::string>& names) override;
    bool ReadColumns(const std::string& table, TableColumns& columns) override;

private:
    explicit Connection(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    std::string path_;
    bool inTransaction_ = false;  // Begin succeeded, and neither Commit nor Rollback has ended it
    bool lost_ = false;           // the engine rolled that transaction back by itself
    int lostCode_ = SQLITE_OK;    // the failure that did
    std::string lostMessage_;
    // The schema stamp read inside the transaction Begin or BeginRead opened: while this
    // connection holds its lock (the write lock, or the shared one of a read) no other connection
    // can change the file, so the stamp stands until this connection runs something that may
    // change the schema itself (-1: read it again).
    int64_t heldStamp_ = -1;
};

// Every connection opens an existing file read-write. A connection is used by one thread at a
// time (the user-interface thread; a test or tool thread has connections of its own), so the
// engine's per-call locking is not needed.
inline constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// The settings every connection runs with. See the comment in the .cpp for why.
int ConfigureConnection(sqlite3* db, std::string* error);

// "name" with inner quotes doubled.
std::string QuoteIdentifier(const std::string& name);

}  // namespace kestrel::sqlite
