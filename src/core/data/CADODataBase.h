#pragma once
// The one open connection to the database, with its transactions.
//
// The connection text has the form
//   "Provider=...;Data source = SOURCE;Jet OLEDB:Database Password=SECRET"
// The source is a database file's path, or a database server's connection URI
//   postgresql://user@host:port/dbname   (or ?host=/socket/folder for a local socket)
// which picks the server engine. The file engine keeps no file password; the server is given
// the password (the DatabasePassword setting) when it is not empty, else it uses its own
// password file or PGPASSWORD. A password is never part of an error text.
#include <memory>
#include <string>

#include "core/data/EngineErrors.h"

namespace kestrel {

namespace engine {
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
    // CommitWork returns false when the commit failed; the level is then rolled back.
    //
    // The whole unit of work (everything since the outermost BeginWork) fails when the engine
    // lost its transaction: it rolled it back by itself after a failed statement (a full disk,
    // an I/O error), the connection to the server went, or a statement failed on the server
    // outside any savepoint. From then on BeginWork and CommitWork fail at every level with the
    // failure that lost it (LastErrorCode), nothing more is run in the unit, and the levels
    // only unwind until the outermost one ends it.
    long BeginWork();
    // A transaction that only reads, in one snapshot, without the write lock (Engine.h); inside
    // a transaction it is one more level of that one. Ended by CommitWork or RollbackWork.
    long BeginRead();
    bool CommitWork();
    void RollbackWork();
    int TransactionLevel() const { return transactionLevel_; }
    // Whether the open unit of work has failed as a whole (see above); its failure is then the
    // recorded error. False when no transaction is open.
    bool WorkLost();

    const std::string& ConnectionText() const { return connectionText_; }
    // The recorded error: "Connection String = " (its password masked), then the engine's.
    const std::string& LastErrorText() const { return lastErrorText_; }
    const std::string& LastErrorDescription() const { return lastErrorDescription_; }
    long LastErrorCode() const { return lastErrorCode_; }

    // The engine connection shared with the row sets (null when not connected).
    std::shared_ptr<engine::Connection> EngineConnection() const { return connection_; }
    // Whether the open database is on a server (false: a database file, or not connected).
    bool OnServer() const;

private:
    void RecordEngineError(int code, const std::string& description);
    // Ends the innermost level of a lost unit of work without running anything.
    void UnwindLostLevel();

    std::shared_ptr<engine::Connection> connection_;
    std::string connectionText_;
    std::string lastErrorText_;
    std::string lastErrorDescription_;
    long lastErrorCode_ = 0;
    int transactionLevel_ = 0;
    bool workLost_ = false;  // the open unit of work failed as a whole (kept until it ends)
};

// The database file path or server URI named by a connection text ("Data source = PATH;"). A
// bare server URI is its own source.
std::string DataSourceOf(const std::string& connectionText);
// Whether a source (or a connection text) names a database server: a "postgresql://" or
// "postgres://" URI. Anything else is a database file's path.
bool IsServerSource(const std::string& sourceOrConnectionText);
// The database password setting of a connection text (empty when it has none).
std::string DatabasePasswordOf(const std::string& connectionText);
// The connection text with its password setting, and the password of a server URI in it
// ("postgresql://user:SECRET@host", "?password=SECRET"), shown as "****" (for error texts).
std::string WithoutPassword(const std::string& connectionText);
// Where the failures of a database (or of a connection) happen, for their reasons' words.
ReasonOrigin ReasonOriginOf(const CADODataBase& database);
ReasonOrigin ReasonOriginOf(const engine::Connection* connection);
// A connection text for a file path, with the given database password setting.
std::string MakeConnectionText(const std::string& path, const std::string& password);

// Opens the engine connection for a connection text (a server when its source is a server
// URI, else the database file); the engine's code, its message in error.
int OpenEngineConnection(const std::string& connectionText,
                         std::shared_ptr<engine::Connection>& out, std::string* error);

// Compacts the database named by the source connection text into a new file named by the
// target connection text. Refuses an existing target; the source is never changed. (Start-up
// compacts in place instead: core/data/Compaction.h.)
bool CompactDatabaseFile(const std::string& sourceConnectionText,
                         const std::string& targetConnectionText);

// The error text format of the data layer ("<who> Error\n\tCode = ..."), naming the engine.
std::string FormatDataLayerError(const char* who, int code, const std::string& description,
                                 bool server = false);
// The engine's description in an error text of that format, on one line (the whole text's
// first line when it has none).
std::string ErrorReason(const std::string& errorText);
// The same reason as the user is shown it: in plain words (EngineErrors.h, the server's words on
// a server) with the engine's description after them.
std::string ErrorReasonText(const std::string& errorText);

}  // namespace kestrel
