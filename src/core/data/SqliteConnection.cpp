#include "core/data/SqliteConnection.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "core/data/ServerWait.h"

namespace kestrel::sqlite {

std::string QuoteIdentifier(const std::string& name) {
    return QuoteName(SqlDialect::File, name);
}

Statement::Statement(sqlite3* db, const std::string& sql) {
    rc_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(stmt_);
        stmt_ = o.stmt_;
        rc_ = o.rc_;
        o.stmt_ = nullptr;
    }
    return *this;
}

namespace {

// The program's connection waits for another program's lock as a busy timeout of 10 s would (in
// the engine's own growing steps), and tells the program's observer once the wait has lasted a
// moment (ServerWait.h) and when the statement that waited returns, on the waiting thread.
constexpr int kBusyWaitMs = 10000;
thread_local std::chrono::steady_clock::time_point busySince;
thread_local bool busyTold = false;

int BusyWait(void*, int count) {
    using namespace std::chrono;
    const steady_clock::time_point now = steady_clock::now();
    if (count == 0)
        busySince = now;
    const long long waited = duration_cast<milliseconds>(now - busySince).count();
    if (waited >= kBusyWaitMs)
        return 0;
    if (!busyTold && waited >= kServerWaitShownAfterMs) {
        if (ServerWaitObserver* observer = CurrentServerWaitObserver()) {
            busyTold = true;
            observer->WaitBegan(ServerWaitKind::WriteLock);
        }
    }
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const long long step = kSteps[std::min(count, 11)];
    sqlite3_sleep(static_cast<int>(std::min(step, kBusyWaitMs - waited)));
    return 1;
}

void BusyWaitOver() {
    if (!busyTold)
        return;
    busyTold = false;
    if (ServerWaitObserver* observer = CurrentServerWaitObserver())
        observer->WaitEnded();
}

// A prepared statement of the engine behind the interface. The connection is used by one thread
// (kOpenFlags), so values are read without the engine's mutex.
class FileStatement final : public engine::Statement {
public:
    FileStatement(sqlite3_stmt* st, Connection& connection, bool schemaChange)
        : st_(st), connection_(connection), schemaChange_(schemaChange) {}
    ~FileStatement() override { sqlite3_finalize(st_); }

    int ParameterCount() const override { return sqlite3_bind_parameter_count(st_); }
    void BindNull(int at) override { sqlite3_bind_null(st_, at); }
    void BindInt64(int at, int64_t v) override { sqlite3_bind_int64(st_, at, v); }
    void BindDouble(int at, double v) override { sqlite3_bind_double(st_, at, v); }
    void BindText(int at, std::string_view v) override {
        sqlite3_bind_text(st_, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void BindBlob(int at, std::string_view v) override {
        sqlite3_bind_blob(st_, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    int Step() override {
        // Nothing runs once the transaction is lost: it would run, and be durable, on its own.
        if (const int refused = connection_.Refusal())
            return refused;
        if (schemaChange_)
            connection_.ForgetSchemaStamp();
        const int rc = sqlite3_step(st_);
        BusyWaitOver();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            connection_.NoteFailure(rc);
        return rc;
    }
    void Reset() override {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    int ColumnCount() const override { return sqlite3_column_count(st_); }
    const char* ColumnName(int c) const override { return sqlite3_column_name(st_, c); }
    const char* ColumnDeclaredType(int c) const override { return sqlite3_column_decltype(st_, c); }
    const char* ColumnTableName(int c) const override { return sqlite3_column_table_name(st_, c); }
    // Each value is read through the value interface: one call into the engine per column
    // instead of one per property, each of which would take and leave the engine's mutex.
    int ColumnKind(int c) const override {
        return sqlite3_value_type(sqlite3_column_value(st_, c));
    }
    int64_t ColumnInt64(int c) const override {
        return sqlite3_value_int64(sqlite3_column_value(st_, c));
    }
    double ColumnDouble(int c) const override {
        return sqlite3_value_double(sqlite3_column_value(st_, c));
    }
    int ColumnValue(int c, int64_t& integer, double& real, std::string_view& text) const override {
        sqlite3_value* v = sqlite3_column_value(st_, c);
        const int kind = sqlite3_value_type(v);
        switch (kind) {
            case SQLITE_INTEGER:
                integer = sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                real = sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* p = kind == SQLITE_BLOB
                                    ? sqlite3_value_blob(v)
                                    : static_cast<const void*>(sqlite3_value_text(v));
                text = p ? std::string_view(static_cast<const char*>(p),
                                            static_cast<size_t>(sqlite3_value_bytes(v)))
                         : std::string_view();
                break;
            }
            default:
                break;
        }
        return kind;
    }
    std::string_view ColumnText(int c) const override {
        sqlite3_value* v = sqlite3_column_value(st_, c);
        // The text first, then its length (the order the engine documents).
        const void* p = sqlite3_value_type(v) == SQLITE_BLOB
                            ? sqlite3_value_blob(v)
                            : static_cast<const void*>(sqlite3_value_text(v));
        if (!p)
            return {};
        return std::string_view(static_cast<const char*>(p),
                                static_cast<size_t>(sqlite3_value_bytes(v)));
    }

private:
    sqlite3_stmt* st_;
    Connection& connection_;
    bool schemaChange_;
};

// Whether the statement may change the schema's stamp: it makes, drops, alters or analyzes
// something, rolls back (to a savepoint: a table made after it goes), or is a pragma or vacuum
// that writes. A text that starts with a comment is taken as one that may.
bool MayChangeSchema(sqlite3_stmt* st, const std::string& sql) {
    const size_t start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string::npos)
        return false;
    if (sql[start] == '-' || sql[start] == '/')
        return true;
    size_t end = start;
    while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
    const std::string word = Lower(sql.substr(start, end - start));
    for (const char* changes : {"create", "drop", "alter", "rollback", "analyze", "reindex"})
        if (word == changes)
            return true;
    return (word == "pragma" || word == "vacuum") && !sqlite3_stmt_readonly(st);
}

}  // namespace

std::unique_ptr<engine::Statement> Connection::PrepareUncached(const std::string& sql, int* rc) {
    sqlite3_stmt* st = nullptr;
    const int result =
        sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc)
        *rc = result;
    if (result != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return std::make_unique<FileStatement>(st, *this, MayChangeSchema(st, sql));
}

// Durability and sharing. The database file may sit on a path that other machines open (client
// mode), so the write-ahead log is out: it needs shared memory that network file systems do
// not give. A rollback journal (journal_mode=DELETE) works wherever POSIX locks work, and with
// synchronous=FULL every commit is on the disk (journal and database synced) before COMMIT
// returns, so a committed posting survives a killed process and a power loss. A busy timeout
// lets a second machine wait for the first one's short posting instead of failing at once.
int ConfigureConnection(sqlite3* db, std::string* error) {
    sqlite3_busy_timeout(db, 10000);
    // Names are always quoted with double quotes and texts with single ones; without this, a
    // quoted name that matches no column would silently be taken as a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_extended_result_codes(db, 1);
    const char* sql =
        "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;";
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error)
        *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
}

int Connection::Open(const std::string& path, Connection** out, std::string* error) {
    *out = nullptr;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db)
            rc = sqlite3_extended_errcode(db);
        sqlite3_close(db);
        return rc;
    }
    rc = ConfigureConnection(db, error);
    if (rc == SQLITE_OK) {
        // A file that is not a database fails here, at open, rather than at the first query.
        char* msg = nullptr;
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &msg);
        if (rc != SQLITE_OK && error)
            *error = msg ? msg : sqlite3_errstr(rc);
        sqlite3_free(msg);
    }
    if (rc != SQLITE_OK) {
        rc = sqlite3_extended_errcode(db);
        sqlite3_close(db);
        return rc;
    }
    // (The other connections to a file, of backups and copies, keep the plain busy timeout.)
    sqlite3_busy_handler(db, BusyWait, nullptr);
    *out = new Connection(db, path);
    return SQLITE_OK;
}

Connection::~Connection() {
    sqlite3_close_v2(db_);
}

int Connection::Exec(const std::string& sql, std::string* error) {
    if (const int refused = Refusal()) {
        if (error)
            *error = lostMessage_;
        return refused;
    }
    heldStamp_ = -1;  // any text may change the schema
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
    BusyWaitOver();
    if (rc != SQLITE_OK) {
        if (error)
            *error = msg ? msg : sqlite3_errmsg(db_);
        rc = sqlite3_extended_errcode(db_);
        NoteFailure(rc);
    }
    sqlite3_free(msg);
    return rc;
}

// On a full disk, an I/O error, no memory (and a busy lock in some cases) the engine may roll
// the whole transaction back instead of the one statement; it then runs in autocommit mode,
// and the next statement would start a transaction of its own, committed on its own. The
// failure is kept, and everything after it refused with it, until the access layer rolls back.
void Connection::NoteFailure(int rc) {
    if (lost_ || !TransactionLost())
        return;
    lost_ = true;
    lostCode_ = rc;
    lostMessage_ = sqlite3_errmsg(db_);
}

int Connection::Begin(std::string* error) {
    // Take the write lock now: a second machine waits here (busy timeout) rather than failing
    // half-way through a posting.
    heldStamp_ = -1;
    const int rc = Run("BEGIN IMMEDIATE", error);
    inTransaction_ = rc == SQLITE_OK;
    return rc;
}

int Connection::BeginRead(std::string* error) {
    // A deferred transaction takes its snapshot (and the shared lock) at its first read: read
    // once now, so that everything read from here on is of one moment. Writers wait for it only
    // while it lasts.
    heldStamp_ = -1;
    int rc = Run("BEGIN DEFERRED", error);
    if (rc == SQLITE_OK) {
        rc = Run("SELECT count(*) FROM sqlite_master", error);
        if (rc != SQLITE_OK)
            Run("ROLLBACK");
    }
    inTransaction_ = rc == SQLITE_OK;
    return rc;
}

int Connection::Commit(std::string* error) {
    heldStamp_ = -1;
    const int rc = Run("COMMIT", error);
    if (rc != SQLITE_OK)
        ForgetFacts();
    // A failed commit may leave the transaction open (the access layer then rolls it back).
    inTransaction_ = rc != SQLITE_OK && !sqlite3_get_autocommit(db_);
    lost_ = false;
    return rc;
}

int Connection::Rollback() {
    inTransaction_ = false;
    lost_ = false;
    heldStamp_ = -1;
    ForgetFacts();
    // After the engine's own rollback there is nothing left to roll back.
    return sqlite3_get_autocommit(db_) ? SQLITE_OK : Run("ROLLBACK");
}

std::string Connection::TableName(const std::string& table) {
    engine::CachedStatement st =
        Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name = ?1 COLLATE NOCASE");
    if (!st.ok())
        return {};
    st->BindText(1, table);
    if (st->Step() == SQLITE_ROW)
        return std::string(st->ColumnText(0));
    return {};
}

bool Connection::HasIndex(const std::string& name) {
    engine::CachedStatement st =
        Prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE");
    if (!st.ok())
        return false;
    st->BindText(1, name);
    return st->Step() == SQLITE_ROW;
}

int64_t Connection::SchemaVersion() {
    const bool locked = inTransaction_ && !lost_ && !sqlite3_get_autocommit(db_);
    if (locked && heldStamp_ != -1)
        return heldStamp_;
    engine::CachedStatement sv = Prepare("PRAGMA schema_version");
    if (sv.ok() && sv->Step() == SQLITE_ROW) {
        const int64_t stamp = sv->ColumnInt64(0);
        if (locked)
            heldStamp_ = stamp;
        return stamp;
    }
    return -1;
}

// Inside a transaction only (its lock keeps other connections from committing until it ends):
// the count of commits by other connections the engine has seen, the rows this connection has
// changed in all, and the schema's stamp.
std::optional<std::vector<int64_t>> Connection::DataStamp() {
    if (!inTransaction_ || lost_ || sqlite3_get_autocommit(db_))
        return std::nullopt;
    engine::CachedStatement dv = Prepare("PRAGMA data_version");
    if (!dv.ok() || dv->Step() != SQLITE_ROW)
        return std::nullopt;
    const int64_t others = dv->ColumnInt64(0);
    const int64_t schema = SchemaVersion();
    if (schema == -1)
        return std::nullopt;
    return std::vector<int64_t>{others, sqlite3_total_changes64(db_), schema};
}

// The one primary key column declared INTEGER, which the engine keeps as the row id itself.
std::string Connection::RowIdAliasColumn(const std::string& table) {
    engine::CachedStatement st =
        Prepare("SELECT name, type FROM pragma_table_info(?1) WHERE pk > 0");
    if (!st.ok())
        return {};
    st->BindText(1, table);
    std::string name;
    int keys = 0;
    while (st->Step() == SQLITE_ROW) {
        ++keys;
        if (Lower(std::string(st->ColumnText(1))) == "integer")
            name = std::string(st->ColumnText(0));
    }
    return keys == 1 ? name : std::string();
}

bool Connection::ReadTableNames(std::vector<std::string>& names) {
    engine::CachedStatement st = Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
        "'sqlite\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE, name");
    if (!st.ok())
        return false;
    int rc;
    while ((rc = st->Step()) == SQLITE_ROW) names.emplace_back(st->ColumnText(0));
    return rc == SQLITE_DONE;
}

bool Connection::ReadColumns(const std::string& table, TableColumns& cols) {
    engine::CachedStatement st = Prepare("SELECT name, type, pk FROM pragma_table_info(?1)");
    if (!st.ok())
        return false;
    st->BindText(1, table);
    while (st->Step() == SQLITE_ROW) {
        cols.names.emplace_back(st->ColumnText(0));
        cols.types.push_back(
            ColumnTypeFromDeclared(std::string(st->ColumnText(1)), st->ColumnInt64(2) != 0));
    }
    return true;
}

}  // namespace kestrel::sqlite
