/*
 * Keeps one shared connection to a database file, nests transactions over it and holds the last
 * recorded engine error. Connect cuts the file path out of a connection text, and error texts
 * repeat that text with its password masked. BeginWork needs an open connection; from then on
 * transactionLevel_ decides whether a begin, commit or rollback acts on the real transaction or on
 * a savepoint. Compacting to a new file stands apart and opens a connection of its own.
 */
#include "data/CADODataBase.h"

#include <cstdio>
#include <filesystem>

#include "data/FileSync.h"
#include "data/SqliteConnection.h"

namespace kestrel {

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

std::string FormatEngineError(const char* who, int code, const std::string& source,
                              const std::string& description) {
    char head[64];
    // The code passes through unsigned first, so a negative one gains no extra leading f digits
    // where long has 64 bits. SQLITE_CANTOPEN, 14, prints as 0000000e.
    std::snprintf(head, sizeof head, "%s Error\n\tCode = %08lx\n", who,
                  static_cast<unsigned long>(static_cast<unsigned>(code)));
    return std::string(head) + "\tCode meaning = " + sqlite3_errstr(code) +
           "\n\tSource = " + source + "\n\tDescription = " + description + "\n";
}

}  // namespace

std::string WithoutPassword(const std::string& text) {
    const std::string key = "database password=";
    // Positions found in the lowered copy are used on the original, which works because Lower
    // changes bytes one for one. With "Database Password=a;b" at the end of the text no further
    // key follows, so the whole of a;b becomes ****.
    const std::string lower = sqlite::Lower(text);
    size_t at = lower.find(key);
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

std::string FormatDataLayerError(const char* who, int code, const std::string& description) {
    return FormatEngineError(who, code, "SQLite", description);
}

std::string DataSourceOf(const std::string& text) {
    // Keys are matched without regard to case; the path runs to the next ";Jet OLEDB:" key (or
    // the next ';' when there is none), so a path may itself hold ';'.
    const std::string lower = sqlite::Lower(text);
    size_t k = lower.find("data source");
    if (k == std::string::npos)
        return {};
    size_t eq = text.find('=', k);
    if (eq == std::string::npos)
        return {};
    size_t end = lower.find(";jet oledb:", eq);
    if (end == std::string::npos)
        end = text.find(';', eq);
    if (end == std::string::npos)
        end = text.size();
    // For "Data source = /d/a;b.mdb;Jet OLEDB:..." eq is the sign before the path and end the ';'
    // before Jet, so /d/a;b.mdb stays whole and Trim drops the blank after '='.
    return Trim(text.substr(eq + 1, end - eq - 1));
}

std::string MakeConnectionText(const std::string& path, const std::string& password) {
    return "Provider=Microsoft.JET.OLEDB.4.0;Data source = " + path +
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
    // The old connection goes first, so a failed Connect leaves none open. The new text is stored
    // before it is checked, so a later call with an empty text tries it again.
    if (IsConnected())
        Disconnect();
    if (!connectionText.empty())
        connectionText_ = connectionText;
    const std::string path = DataSourceOf(connectionText_);
    if (path.empty()) {
        RecordEngineError(SQLITE_CANTOPEN, "the connection text names no data source");
        return false;
    }
    sqlite::Connection* raw = nullptr;
    std::string error;
    int rc = sqlite::Connection::Open(path, &raw, &error);
    if (rc != SQLITE_OK) {
        RecordEngineError(rc, error);
        return false;
    }
    connection_.reset(raw);
    return true;
}

void CADODataBase::Disconnect() {
    // Closing ends an open transaction, which the engine rolls back.
    connection_.reset();
    transactionLevel_ = 0;
}

bool CADODataBase::IsConnected() const {
    return connection_ != nullptr;
}

long CADODataBase::BeginWork() {
    if (!connection_)
        return 0;
    std::string error;
    int rc;
    if (transactionLevel_ == 0) {
        // Take the write lock now: a second machine waits here (busy timeout) rather than
        // failing half-way through a posting.
        rc = connection_->Run("BEGIN IMMEDIATE", &error);
    } else {
        // The savepoint is numbered by the level before the call: the first BeginWork returns 1,
        // the second sets kestrel_1 and returns 2. CommitWork and RollbackWork subtract 1 to find
        // the same name.
        rc = connection_->Run("SAVEPOINT kestrel_" + std::to_string(transactionLevel_), &error);
    }
    if (rc != SQLITE_OK) {
        RecordEngineError(rc, error);
        return 0;
    }
    return ++transactionLevel_;
}

bool CADODataBase::CommitWork() {
    if (!connection_ || transactionLevel_ == 0)
        return false;
    std::string error;
    int rc;
    if (transactionLevel_ == 1) {
        rc = connection_->Run("COMMIT", &error);
        if (rc != SQLITE_OK) {
            // A commit that cannot be made is rolled back, never left open.
            RecordEngineError(rc, error);
            connection_->Run("ROLLBACK");
            transactionLevel_ = 0;
            return false;
        }
    } else {
        rc = connection_->Run("RELEASE kestrel_" + std::to_string(transactionLevel_ - 1), &error);
        // A failed release keeps the level, so the savepoint still awaits another CommitWork or a
        // RollbackWork.
        if (rc != SQLITE_OK) {
            RecordEngineError(rc, error);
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
        connection_->Run("ROLLBACK");
    } else {
        const std::string name = "kestrel_" + std::to_string(transactionLevel_ - 1);
        // ROLLBACK TO undoes the work but leaves the savepoint on the engine's stack; RELEASE then
        // takes it off, in step with the lowered level.
        connection_->Run("ROLLBACK TO " + name);
        connection_->Run("RELEASE " + name);
    }
    --transactionLevel_;
}

void CADODataBase::RecordEngineError(int code, const std::string& description) {
    lastErrorCode_ = code;
    lastErrorDescription_ = description;
    lastErrorText_ = "Connection String = " + WithoutPassword(connectionText_) + "\n" +
                     FormatEngineError("CADODataBase", code, "SQLite", description);
}

bool CompactDatabaseFile(const std::string& sourceText, const std::string& targetText) {
    const std::string source = DataSourceOf(sourceText);
    const std::string target = DataSourceOf(targetText);
    std::error_code ec;
    if (source.empty() || target.empty() || std::filesystem::exists(target, ec) ||
        !std::filesystem::exists(source, ec)) {
        return false;
    }
    sqlite::Connection* raw = nullptr;
    if (sqlite::Connection::Open(source, &raw, nullptr) != SQLITE_OK)
        return false;
    // Declared before the statement, so the statement is finalized while the connection still
    // exists.
    std::unique_ptr<sqlite::Connection> conn(raw);
    sqlite::Statement st(conn->handle(), "VACUUM INTO ?1");
    if (!st.ok())
        return false;
    sqlite3_bind_text(st.get(), 1, target.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        // A failed step may leave an incomplete file, and the check for an existing target above
        // would then refuse a retry.
        std::filesystem::remove(target, ec);
        return false;
    }
    return SyncFile(target);
}

}  // namespace kestrel
