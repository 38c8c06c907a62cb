#pragma once
// The database server engine: one connection to a PostgreSQL database through libpq, shared by
// a CADODataBase and the row sets made on it. Internal to the data layer.
//
// Every statement is prepared on the server and run with its values passed apart from the text
// (never spliced into it); results are read whole, so a row set is a static copy. The server
// database is made by CreateServerDatabase (Schema.h): its tables use the domains datetime and
// yesno, and each has the row id column "__rowid" first, which this connection relies on (the
// catalog does not list it).
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/data/Engine.h"
#include "core/data/ServerWait.h"

namespace kestrel::pg {

// What a result column of a table is: the table's name and the column's declared type in the
// file engine's words ("TEXT(255)", "DATETIME", "INTEGER" for the counter).
struct ColumnOrigin {
    std::string table;
    std::string declared;
};

class Connection final : public engine::Connection {
public:
    // Connects to the database the URI names; password (when not empty) is given to the server
    // apart from the URI, else libpq's password file or PGPASSWORD apply.
    static int Open(const std::string& uri, const std::string& password,
                    std::unique_ptr<Connection>& out, std::string* error);
    ~Connection() override;

    PGconn* handle() const { return conn_; }

    engine::EngineKind Kind() const override { return engine::EngineKind::Server; }
    int Exec(const std::string& sql, std::string* error = nullptr) override;
    std::unique_ptr<engine::Statement> PrepareUncached(const std::string& sql, int* rc) override;
    void StepAll(const std::vector<engine::Statement*>& statements, std::vector<int>& rcs) override;
    int ErrorCode() const override { return lastCode_; }
    std::string ErrorMessage() const override { return lastMessage_; }
    int64_t Changes() const override { return changes_; }
    int Begin(std::string* error) override;
    int BeginRead(std::string* error) override;
    int Commit(std::string* error) override;
    int Rollback() override;
    // The server keeps an open transaction until it is ended, unless the connection went.
    bool TransactionLost() override {
        return inTransaction_ &&
               (PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) == PQTRANS_IDLE ||
                PQtransactionStatus(conn_) == PQTRANS_UNKNOWN);
    }
    // After any failed statement the server takes nothing but a rollback in the transaction.
    bool TransactionFailed() override {
        return inTransaction_ && PQtransactionStatus(conn_) == PQTRANS_INERROR;
    }
    bool ConnectionLost() const override { return PQstatus(conn_) != CONNECTION_OK; }
    std::string RowIdExpression() const override { return "\"__rowid\""; }
    std::string RowIdCondition() const override { return "\"__rowid\" = ?"; }
    std::string ReturnedRow() const override { return "*"; }
    std::string TableName(const std::string& table) override;
    bool HasIndex(const std::string& name) override;

    // Used by the statements.
    uint64_t Generation() const { return generation_; }
    std::string NextStatementName() { return "k" + std::to_string(++statementCounter_); }
    // Records the error of a failed call (result may be null: the connection was lost).
    int RecordResult(PGresult* result);
    void SetChanges(int64_t changes) { changes_ = changes; }
    void Forget(const std::string& name, uint64_t generation);
    // Reconnects a connection the server dropped, when no transaction was open on it; false
    // (with the error recorded) when it stays lost.
    bool Usable();
    const ColumnOrigin* Origin(Oid table, int column);

    // The answer to what was just sent (0: it could not be sent): its results as one, the
    // last or the first that failed, waited for as Answer says.
    PGresult* Answered(int sent, ServerWaitKind kind = ServerWaitKind::Answer);

    // The rows of a query run at once (catalog reads); null with the error recorded on failure.
    PGresult* Query(const std::string& sql, const std::vector<std::string>& values);

protected:
    int64_t SchemaVersion() override;
    bool ReadTableNames(std::vector<std::string>& names) override;
    bool ReadColumns(const std::string& table, engine::TableColumns& columns) override;
    void StatementsDropped() override;

private:
    std::string LockHolder();
    bool ClosedMeanwhile();
    // Every exchange sends, then waits here for the whole answer without blocking in the client
    // library, so that a wait longer than a moment is told to the program (ServerWait.h).
    void AwaitInput(ServerWaitKind kind);
    PGresult* Answer(ServerWaitKind kind);
    PGresult* Exchange(const std::string& sql, ServerWaitKind kind = ServerWaitKind::Answer);
    std::string LostText(const std::string& why) const;
    explicit Connection(PGconn* conn) : conn_(conn) {}
    int RunSimple(const std::string& sql, const char* expectedStatus, std::string* error);
    void Record(int code, std::string message);
    PGconn* conn_;
    int lastCode_ = SQLITE_OK;
    std::string lastMessage_;
    std::string goodbye_;  // the server's last words when it ended the session (a FATAL notice)
    int64_t changes_ = 0;
    bool inTransaction_ = false;
    int64_t transactionVersion_ = -1;  // the schema's stamp while the write lock is held
    bool stamped_ = false;             // the database keeps its stamp (table kestrel_schema)
    const char* StampSql() const;
    uint64_t generation_ = 1;
    uint64_t statementCounter_ = 0;
    std::vector<std::string> unused_;  // prepared statements no longer used, to deallocate
    std::unordered_map<Oid, std::vector<ColumnOrigin>> origins_;  // by table, then column
};

// The file engine's code for a server error state (SQLSTATE).
int CodeOfState(const char* sqlState);

// The file engine's declared type for the server's type of a column.
std::string FileStyleType(const std::string& serverType, bool identity);

}  // namespace kestrel::pg
