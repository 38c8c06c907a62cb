#pragma once
// What went wrong with the database server, in words a clerk reads. The server engine records
// the server's own text with its error state appended ("canceling statement due to lock timeout
// [SQLSTATE 55P03]"); a failure of the client library (a refused or lost connection, a timeout,
// the encryption) has no state and is told by its text. EngineReasonText (EngineErrors.h) puts
// these words before the server's text in every message that shows a server error.
#include <string>
#include <string_view>

namespace kestrel {

enum class ServerCondition {
    Unknown,             // nothing more specific than the engine code's words
    NotRunning,          // connection refused, or no server socket on this machine
    HostUnknown,         // the host name cannot be resolved
    Unreachable,         // no route to the host
    ConnectTimeout,      // the server did not answer the connection in time
    ClosedUnexpectedly,  // the server closed the connection (stopped, restarted, crashed)
    Lost,                // the connection is gone (reset, broken, no connection)
    NetworkTimeout,      // the network stopped answering (TCP user timeout, keepalives)
    ShuttingDown,        // the server ends sessions: shut down or restarted by its administrator
    StartingUp,          // the server does not take connections yet (or no longer)
    PasswordWrong,       // password authentication failed
    PasswordMissing,     // the server asks for a password and none was given
    LoginNotAllowed,     // the server's access rules refuse this user from this machine
    Ssl,                 // the encrypted connection failed (certificate, settings)
    NoDatabase,          // the database does not exist on the server
    TooManyClients,      // the server's connections are all taken
    LockTimeout,         // another till held the lock past the wait (ServerLockWait)
    StatementTimeout,    // a statement ran past its time (ServerStatementTimeout)
    IdleTimeout,         // the session sat idle inside a transaction (ServerIdleInTransaction)
    Deadlock,            // two tills waited for each other
    Conflict,            // a serialization failure
    NoPermission,        // the server user lacks the privilege
    ReadOnly,            // a read-only transaction or standby server
    DiskFull,            // the server's disk
    OutOfMemory,         // the server's memory
    Damaged,             // the server reports damaged data
};

// The text the server engine appends to a server error's text, e.g. " [SQLSTATE 55P03]".
std::string ServerStateTag(const char* sqlState);

// The condition of a server error's text: by its state where it has one, else by the client
// library's words.
ServerCondition ServerConditionOf(std::string_view text);
ServerCondition ServerConditionOfState(std::string_view sqlState);

// The condition's words without the server's text (null for Unknown): in Chinese for the program
// and in English for the log and kestrel-admin.
const char* ServerConditionWords(ServerCondition condition);
const char* ServerConditionLogWords(ServerCondition condition);

}  // namespace kestrel
