#pragma once
// The one open connection to the database file, with its transactions.
//
// The connection text has the form
//   "Provider=...;Data source = PATH;Jet OLEDB:Database Password=SECRET"
// Only the data source is used by the embedded engine: it keeps no file password.
#include <memory>
#include <string>

namespace kestrel {

namespace sqlite {
class Connection;
}

class CADODataBase {
public:
    CADODataBase();
    virtual ~CADODataBase();
    CADODataBase(const CADODataBase&) = delete;
    CADODataBase& operator=(const CADODataBase&) = delete;

    // Opens the database named by the connection text; an empty text reopens with the stored
    // one. User name and password are accepted for form's sake and not used.
    bool Connect(const std::string& connectionText = "", const std::string& user = "",
                 const std::string& password = "");
    void Disconnect();
    bool IsConnected() const;

    // Transactions nest: the outermost level is a real transaction taken with the write lock
    // at once (so two machines never interleave their postings), inner levels are savepoints.
    // BeginWork returns the new nesting level, 0 when no transaction could be begun.
    // CommitWork returns false when the commit failed; the transaction is then rolled back.
    long BeginWork();
    bool CommitWork();
    void RollbackWork();
    int TransactionLevel() const { return transactionLevel_; }

    const std::string& ConnectionText() const { return connectionText_; }
    // The recorded error: "Connection String = " (its password masked), then the engine's.
    const std::string& LastErrorText() const { return lastErrorText_; }
    const std::string& LastErrorDescription() const { return lastErrorDescription_; }
    long LastErrorCode() const { return lastErrorCode_; }

    // The engine connection shared with the row sets (null when not connected).
    std::shared_ptr<sqlite::Connection> EngineConnection() const { return connection_; }

private:
    void RecordEngineError(int code, const std::string& description);

    std::shared_ptr<sqlite::Connection> connection_;
    std::string connectionText_;
    std::string lastErrorText_;
    std::string lastErrorDescription_;
    long lastErrorCode_ = 0;
    int transactionLevel_ = 0;
};

// The database file path named by a connection text ("Data source = PATH;").
std::string DataSourceOf(const std::string& connectionText);
// The connection text with its password setting shown as "****" (for error texts).
std::string WithoutPassword(const std::string& connectionText);
// A connection text for a file path, with the given database password setting.
std::string MakeConnectionText(const std::string& path, const std::string& password);

// Compacts the database named by the source connection text into a new file named by the
// target connection text. Refuses an existing target; the source is never changed. (Start-up
// compacts in place instead: data/Compaction.h.)
bool CompactDatabaseFile(const std::string& sourceConnectionText,
                         const std::string& targetConnectionText);

// The error text format of the data layer ("<who> Error\n\tCode = ...").
std::string FormatDataLayerError(const char* who, int code, const std::string& description);

}  // namespace kestrel
