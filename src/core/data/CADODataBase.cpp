#include "core/data/CADODataBase.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/data/FileSync.h"
#include "core/data/PgConnection.h"
#include "core/data/SqliteConnection.h"

namespace kestrel {

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The source of a connection text: its value, and where in the text it ends (npos: none).
struct Source {
    std::string value;
    size_t end = std::string::npos;
};

Source FindSource(const std::string& text) {
    // Keys are matched without regard to case. A quoted value runs to its closing quote (a
    // doubled quote is one quote in it) and is taken as it is; a plain one runs to the next
    // ";Jet OLEDB:" key (or the next ';' when there is none), so a path may itself hold ';',
    // and loses the spaces at its ends.
    const std::string lower = engine::Lower(text);
    const std::string trimmed = Trim(lower);
    if (trimmed.rfind("postgresql://", 0) == 0 || trimmed.rfind("postgres://", 0) == 0)
        return {Trim(text), text.size()};
    size_t k = lower.find("data source");
    if (k == std::string::npos)
        return {};
    size_t eq = text.find('=', k);
    if (eq == std::string::npos)
        return {};
    size_t at = text.find_first_not_of(" \t", eq + 1);
    if (at != std::string::npos && text[at] == '"') {
        Source quoted;
        for (size_t i = at + 1; i < text.size(); ++i) {
            if (text[i] != '"') {
                quoted.value += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                quoted.value += '"';
                ++i;
            } else {
                quoted.end = i + 1;
                return quoted;
            }
        }
        return {};  // no closing quote: no source
    }
    size_t end = lower.find(";jet oledb:", eq);
    if (end == std::string::npos)
        end = text.find(';', eq);
    if (end == std::string::npos)
        end = text.size();
    return {Trim(text.substr(eq + 1, end - eq - 1)), end};
}

// Where the database password setting's key is, after the source (npos: none).
size_t PasswordKey(const std::string& text) {
    const size_t from = FindSource(text).end;
    const size_t at =
        engine::Lower(text).find("database password=", from == std::string::npos ? 0 : from);
    return at;
}

// A server URI's password ("scheme://user:SECRET@host", "password=SECRET" among its settings)
// shown as "****".
std::string WithoutUriPassword(const std::string& text) {
    std::string r = text;
    for (size_t scheme = r.find("://"); scheme != std::string::npos;
         scheme = r.find("://", scheme + 3)) {
        const size_t start = scheme + 3;
        const size_t at = r.find('@', start);
        const size_t end = r.find_first_of("/?;", start);
        if (at == std::string::npos || (end != std::string::npos && at > end))
            continue;
        const size_t colon = r.find(':', start);
        if (colon != std::string::npos && colon < at && colon + 1 < at)
            r = r.substr(0, colon + 1) + "****" + r.substr(at);
    }
    const std::string key = "password=";
    for (size_t k = engine::Lower(r).find(key); k != std::string::npos;
         k = engine::Lower(r).find(key, k + 1)) {
        // The setting of a URI's query ("?password=" or "&password="); the connection text's
        // own "Database Password=" is masked by WithoutPassword.
        if (k == 0 || (r[k - 1] != '?' && r[k - 1] != '&'))
            continue;
        const size_t from = k + key.size();
        size_t to = r.find_first_of("&;", from);
        if (to == std::string::npos)
            to = r.size();
        if (to > from)
            r = r.substr(0, from) + "****" + r.substr(to);
    }
    return r;
}

std::string FormatEngineError(const char* who, int code, const std::string& source,
                              const std::string& description) {
    char head[64];
    std::snprintf(head, sizeof head, "%s Error\n\tCode = %08lx\n", who,
                  static_cast<unsigned long>(static_cast<unsigned>(code)));
    return std::string(head) + "\tCode meaning = " + sqlite3_errstr(code) +
           "\n\tSource = " + source + "\n\tDescription = " + description + "\n";
}

}  // namespace

std::string WithoutPassword(const std::string& original) {
    const std::string text = WithoutUriPassword(original);
    const std::string key = "database password=";
    const std::string lower = engine::Lower(text);
    size_t at = PasswordKey(text);
    if (at == std::string::npos)
        return text;
    at += key.size();
    // The password runs to the next key (a password may itself hold ';').
    size_t end = lower.find(";jet oledb:", at);
    if (end == std::string::npos)
        end = text.size();
    if (end == at)
        return text;
    return text.substr(0, at) + "****" + text.substr(end);
}

std::string FormatDataLayerError(const char* who, int code, const std::string& description,
                                 bool server) {
    return FormatEngineError(who, code, server ? "PostgreSQL" : "SQLite", description);
}

std::string ErrorReason(const std::string& errorText) {
    const std::string key = "Description = ";
    size_t at = errorText.find(key);
    std::string reason = at == std::string::npos ? errorText : errorText.substr(at + key.size());
    size_t end = reason.find('\n');
    if (end != std::string::npos)
        reason.resize(end);
    return reason;
}

std::string ErrorReasonText(const std::string& errorText) {
    const std::string codeKey = "Code = ";
    const size_t at = errorText.find(codeKey);
    const int code =
        at == std::string::npos
            ? SQLITE_ERROR
            : static_cast<int>(std::strtoul(errorText.c_str() + at + codeKey.size(), nullptr, 16));
    const bool server = errorText.find("\tSource = PostgreSQL\n") != std::string::npos;
    return EngineReasonText(code, ErrorReason(errorText),
                            server ? ReasonOrigin::Server : ReasonOrigin::File);
}

bool IsServerSource(const std::string& text) {
    const std::string source = engine::Lower(DataSourceOf(text));
    return source.rfind("postgresql://", 0) == 0 || source.rfind("postgres://", 0) == 0;
}

std::string DatabasePasswordOf(const std::string& text) {
    const std::string key = "database password=";
    const std::string lower = engine::Lower(text);
    const size_t at = PasswordKey(text);
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size();
    size_t end = lower.find(";jet oledb:", from);
    if (end == std::string::npos)
        end = text.size();
    return text.substr(from, end - from);
}

int OpenEngineConnection(const std::string& connectionText,
                         std::shared_ptr<engine::Connection>& out, std::string* error) {
    out.reset();
    const std::string source = DataSourceOf(connectionText);
    if (source.empty()) {
        if (error)
            *error = "the connection text names no data source";
        return SQLITE_CANTOPEN;
    }
    if (IsServerSource(source)) {
        std::unique_ptr<pg::Connection> server;
        const int rc =
            pg::Connection::Open(source, DatabasePasswordOf(connectionText), server, error);
        if (rc == SQLITE_OK)
            out = std::move(server);
        return rc;
    }
    sqlite::Connection* raw = nullptr;
    const int rc = sqlite::Connection::Open(source, &raw, error);
    if (rc == SQLITE_OK)
        out.reset(raw);
    return rc;
}

std::string DataSourceOf(const std::string& text) {
    return FindSource(text).value;
}

std::string MakeConnectionText(const std::string& path, const std::string& password) {
    // A path that the plain form would not give back as it is (spaces at its ends, a ';' that
    // could start the next key, a quote) is written in quotes, quotes in it doubled.
    std::string source = path;
    const bool plain = !path.empty() && path.find_first_of(";\"") == std::string::npos &&
                       path.front() != ' ' && path.front() != '\t' && path.back() != ' ' &&
                       path.back() != '\t';
    if (!plain && !path.empty()) {
        source = "\"";
        for (char c : path) source += c == '"' ? std::string("\"\"") : std::string(1, c);
        source += "\"";
    }
    return "Provider=Microsoft.JET.OLEDB.4.0;Data source = " + source +
           ";Jet OLEDB:Database Password=" + password;
}

CADODataBase::CADODataBase() = default;

CADODataBase::~CADODataBase() {
    Disconnect();
    connectionText_.clear();
    lastErrorText_.clear();
    lastErrorDescription_.clear();
    lastErrorCode_ = 0;
}

bool CADODataBase::Connect(const std::string& connectionText, const std::string&,
                           const std::string&) {
    if (IsConnected())
        Disconnect();
    if (!connectionText.empty())
        connectionText_ = connectionText;
    std::string error;
    const int rc = OpenEngineConnection(connectionText_, connection_, &error);
    if (rc != SQLITE_OK) {
        RecordEngineError(rc, error);
        return false;
    }
    return true;
}

void CADODataBase::Disconnect() {
    // Closing ends an open transaction, which the engine rolls back.
    connection_.reset();
    transactionLevel_ = 0;
    workLost_ = false;
}

bool CADODataBase::IsConnected() const {
    return connection_ != nullptr;
}

bool CADODataBase::OnServer() const {
    return connection_ && connection_->Kind() == engine::EngineKind::Server;
}

ReasonOrigin ReasonOriginOf(const CADODataBase& database) {
    return database.OnServer() || IsServerSource(database.ConnectionText()) ? ReasonOrigin::Server
                                                                            : ReasonOrigin::File;
}

ReasonOrigin ReasonOriginOf(const engine::Connection* connection) {
    return connection && connection->Kind() == engine::EngineKind::Server ? ReasonOrigin::Server
                                                                          : ReasonOrigin::File;
}

bool CADODataBase::WorkLost() {
    if (workLost_)
        return true;
    if (!connection_ || transactionLevel_ == 0)
        return false;
    // Asked after every failed step of the unit's own and before each of its boundaries, so
    // that nothing goes on outside the transaction: a savepoint begun outside one would begin
    // a transaction of its own and commit what follows on its own.
    const bool lost = connection_->TransactionLost() ||
                      (transactionLevel_ == 1 && connection_->TransactionFailed());
    if (!lost)
        return false;
    workLost_ = true;
    int code = connection_->ErrorCode();
    std::string why = connection_->ErrorMessage();
    if (code == SQLITE_OK)
        code = SQLITE_ABORT;
    RecordEngineError(code, (why.empty() ? std::string() : why + "; ") +
                                "the transaction was rolled back: nothing was saved");
    return true;
}

void CADODataBase::UnwindLostLevel() {
    if (--transactionLevel_ == 0) {
        connection_->Rollback();
        workLost_ = false;
    }
}

long CADODataBase::BeginWork() {
    if (!connection_)
        return 0;
    std::string error;
    int rc;
    if (transactionLevel_ == 0) {
        // The engine takes the write lock now: a second machine waits here rather than failing
        // half-way through a posting.
        workLost_ = false;
        rc = connection_->Begin(&error);
    } else {
        if (WorkLost())
            return 0;
        rc = connection_->Run("SAVEPOINT kestrel_" + std::to_string(transactionLevel_), &error);
    }
    if (rc != SQLITE_OK) {
        RecordEngineError(rc, error);
        WorkLost();
        return 0;
    }
    return ++transactionLevel_;
}

long CADODataBase::BeginRead() {
    if (!connection_)
        return 0;
    if (transactionLevel_ > 0)
        return BeginWork();
    std::string error;
    workLost_ = false;
    const int rc = connection_->BeginRead(&error);
    if (rc != SQLITE_OK) {
        RecordEngineError(rc, error);
        return 0;
    }
    return ++transactionLevel_;
}

bool CADODataBase::CommitWork() {
    if (!connection_ || transactionLevel_ == 0)
        return false;
    if (WorkLost()) {
        // Nothing of the unit is in the database; its levels end as rollbacks would.
        connection_->SchemaChanged();
        UnwindLostLevel();
        return false;
    }
    std::string error;
    int rc;
    if (transactionLevel_ == 1) {
        rc = connection_->Commit(&error);
        if (rc != SQLITE_OK) {
            // A commit that cannot be made is rolled back, never left open.
            RecordEngineError(rc, error);
            connection_->SchemaChanged();
            connection_->Rollback();
            transactionLevel_ = 0;
            return false;
        }
    } else {
        rc = connection_->Run("RELEASE kestrel_" + std::to_string(transactionLevel_ - 1), &error);
        if (rc != SQLITE_OK) {
            // The level is rolled back, as a failed commit is: the unit goes on without it.
            RecordEngineError(rc, error);
            RollbackWork();
            return false;
        }
    }
    --transactionLevel_;
    return true;
}

void CADODataBase::RollbackWork() {
    if (!connection_ || transactionLevel_ == 0)
        return;
    // A table or column made inside the transaction goes with it: forget what was read of it.
    connection_->SchemaChanged();
    if (transactionLevel_ == 1) {
        connection_->Rollback();
        workLost_ = false;
    } else if (WorkLost()) {
        UnwindLostLevel();
        return;
    } else {
        const std::string name = "kestrel_" + std::to_string(transactionLevel_ - 1);
        connection_->Run("ROLLBACK TO " + name);
        connection_->Run("RELEASE " + name);
        // A rollback that failed may have cost the engine the whole transaction.
        WorkLost();
    }
    --transactionLevel_;
}

void CADODataBase::RecordEngineError(int code, const std::string& description) {
    lastErrorCode_ = code;
    lastErrorDescription_ = description;
    lastErrorText_ =
        "Connection String = " + WithoutPassword(connectionText_) + "\n" +
        FormatEngineError("CADODataBase", code,
                          OnServer() || IsServerSource(connectionText_) ? "PostgreSQL" : "SQLite",
                          description);
}

bool CompactDatabaseFile(const std::string& sourceText, const std::string& targetText) {
    const std::string source = DataSourceOf(sourceText);
    const std::string target = DataSourceOf(targetText);
    // A file operation: a server keeps its own storage.
    if (IsServerSource(source) || IsServerSource(target))
        return false;
    std::error_code ec;
    if (source.empty() || target.empty() || std::filesystem::exists(target, ec) ||
        !std::filesystem::exists(source, ec)) {
        return false;
    }
    sqlite::Connection* raw = nullptr;
    if (sqlite::Connection::Open(source, &raw, nullptr) != SQLITE_OK)
        return false;
    std::unique_ptr<sqlite::Connection> conn(raw);
    sqlite::Statement st(conn->handle(), "VACUUM INTO ?1");
    if (!st.ok())
        return false;
    sqlite3_bind_text(st.get(), 1, target.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        std::filesystem::remove(target, ec);
        return false;
    }
    return SyncFile(target);
}

}  // namespace kestrel
