#include "data/SqliteConnection.h"

#include <algorithm>
#include <cctype>

namespace kestrel::sqlite {

std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

std::string QuoteIdentifier(const std::string& name) {
    std::string r = "\"";
    for (char c : name) {
        if (c == '"')
            r += '"';
        r += c;
    }
    return r + "\"";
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

struct CachedStatement::Entry {
    sqlite3_stmt* stmt = nullptr;
    bool lent = false;
    ~Entry() { sqlite3_finalize(stmt); }
};

CachedStatement::~CachedStatement() {
    Release();
}

CachedStatement& CachedStatement::operator=(CachedStatement&& o) noexcept {
    if (this != &o) {
        Release();
        entry_ = std::move(o.entry_);
    }
    return *this;
}

bool CachedStatement::ok() const {
    return entry_ && entry_->stmt;
}
sqlite3_stmt* CachedStatement::get() const {
    return entry_ ? entry_->stmt : nullptr;
}

void CachedStatement::Release() {
    if (!entry_)
        return;
    sqlite3_reset(entry_->stmt);
    sqlite3_clear_bindings(entry_->stmt);
    entry_->lent = false;
    entry_.reset();
}

namespace {
// Enough for every text a form, a posting or an import uses; a report that builds many
// distinct texts only empties the cache now and then.
constexpr size_t kCachedStatements = 256;
constexpr size_t kCachedTranslations = 512;
}  // namespace

CachedStatement Connection::Prepare(const std::string& sql, int* rc) {
    auto it = statements_.find(sql);
    if (it != statements_.end() && !it->second->lent) {
        it->second->lent = true;
        if (rc)
            *rc = SQLITE_OK;
        return CachedStatement(it->second);
    }
    auto entry = std::make_shared<CachedStatement::Entry>();
    int result =
        sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &entry->stmt, nullptr);
    if (rc)
        *rc = result;
    if (result != SQLITE_OK) {
        sqlite3_finalize(entry->stmt);
        entry->stmt = nullptr;
        return CachedStatement();
    }
    entry->lent = true;
    if (it == statements_.end()) {
        if (statements_.size() >= kCachedStatements)
            statements_.clear();
        statements_.emplace(sql, entry);
    }
    return CachedStatement(std::move(entry));
}

std::optional<TranslatedQuery> Connection::Translate(const std::string& jet, std::string* error) {
    auto it = translations_.find(jet);
    if (it != translations_.end())
        return it->second;
    bool listed = false;
    auto lister = [this,
                   &listed](const std::string& table) -> std::optional<std::vector<std::string>> {
        listed = true;
        const TableColumns* c = Columns(table);
        if (!c)
            return std::nullopt;
        return c->names;
    };
    auto translated = TranslateJetQuery(jet, lister, error);
    if (translated && !listed) {
        if (translations_.size() >= kCachedTranslations)
            translations_.clear();
        translations_.emplace(jet, *translated);
    }
    return translated;
}

void Connection::SchemaChanged() {
    columns_.clear();
    tableNames_.clear();
    tableNamesKnown_ = false;
    // Statements lent out stay valid until their lease ends; the rest are made anew.
    statements_.clear();
}

int TableColumns::Find(const std::string& column) const {
    for (size_t i = 0; i < names.size(); ++i) {
        if (EqualsNoCase(names[i], column))
            return static_cast<int>(i);
    }
    return -1;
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
    *out = new Connection(db, path);
    return SQLITE_OK;
}

Connection::~Connection() {
    sqlite3_close_v2(db_);
}

int Connection::Exec(const std::string& sql, std::string* error) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (error)
            *error = msg ? msg : sqlite3_errmsg(db_);
        rc = sqlite3_extended_errcode(db_);
    }
    sqlite3_free(msg);
    return rc;
}

int Connection::Run(const std::string& sql, std::string* error) {
    int rc = SQLITE_OK;
    CachedStatement st = Prepare(sql, &rc);
    if (st.ok()) {
        rc = sqlite3_step(st.get());
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return SQLITE_OK;
    }
    if (error)
        *error = sqlite3_errmsg(db_);
    return sqlite3_extended_errcode(db_);
}

std::string Connection::TableName(const std::string& table) {
    CachedStatement st =
        Prepare("SELECT name FROM sqlite_master WHERE type='table' AND name = ?1 COLLATE NOCASE");
    if (!st.ok())
        return {};
    sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) == SQLITE_ROW) {
        return reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    }
    return {};
}

void Connection::CheckSchemaVersion() {
    // Another connection (the catalog, another machine) may have changed the schema.
    CachedStatement sv = Prepare("PRAGMA schema_version");
    if (sv.ok() && sqlite3_step(sv.get()) == SQLITE_ROW) {
        const int version = sqlite3_column_int(sv.get(), 0);
        if (version != schemaVersion_) {
            SchemaChanged();
            schemaVersion_ = version;
        }
    } else {
        SchemaChanged();
        schemaVersion_ = -1;
    }
}

const std::vector<std::string>& Connection::TableNames() {
    CheckSchemaVersion();
    if (tableNamesKnown_)
        return tableNames_;
    tableNames_.clear();
    CachedStatement st = Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
        "'sqlite\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE, name");
    if (!st.ok())
        return tableNames_;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
        tableNames_.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    // A list that could not be read whole is read again next time.
    tableNamesKnown_ = rc == SQLITE_DONE && schemaVersion_ != -1;
    return tableNames_;
}

const TableColumns* Connection::Columns(const std::string& table) {
    CheckSchemaVersion();
    const std::string key = Lower(table);
    auto it = columns_.find(key);
    if (it != columns_.end())
        return &it->second;
    CachedStatement st = Prepare("SELECT name, type, pk FROM pragma_table_info(?1)");
    if (!st.ok())
        return nullptr;
    sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    TableColumns cols;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
        cols.names.push_back(name ? name : "");
        cols.types.push_back(
            ColumnTypeFromDeclared(type ? type : "", sqlite3_column_int(st.get(), 2) != 0));
    }
    if (cols.names.empty())
        return nullptr;
    return &(columns_[key] = std::move(cols));
}

}  // namespace kestrel::sqlite
