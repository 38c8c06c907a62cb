#pragma once
// How long a connection to the database server waits, per session, so that a till that dies or
// freezes inside a transaction cannot hold the shop's write lock for hours: the server ends a
// session that sits idle inside a transaction, a statement that runs too long, and a lock wait;
// the client's TCP keepalives and user timeout find a dead network long before the system's two
// hours. Settings of the program (setup.ini, ReadServerSessionSettings in app/Settings.h); the
// user's own connection options in the URI (options=, application_name=, keepalives...) are kept
// and win over these.
#include <string>

namespace kestrel {

struct ServerSessionSettings {
    int lockWaitSeconds = 10;           // lock_timeout: a second writer waits this long
    int idleInTransactionSeconds = 30;  // idle_in_transaction_session_timeout
    int statementSeconds = 300;         // statement_timeout (a long report still finishes)
    int networkTimeoutSeconds = 60;     // tcp_user_timeout; keepalives probe after a third of it
    // How long an import waits for a server it lost before it stops (ServerReconnectWait).
    int reconnectWaitSeconds = 60;
};

// The settings the next connections are made with (the process's, set once at start-up).
void SetServerSessionSettings(const ServerSessionSettings& settings);
const ServerSessionSettings& CurrentServerSessionSettings();

// The server's session options ("-c name=value ...") of the settings, followed by the user's
// own options from the connection URI, which therefore win where they name the same setting.
std::string SessionOptions(const ServerSessionSettings& settings, const std::string& userOptions);

}  // namespace kestrel
