#pragma once
// Where a database server is: the connection text "postgresql://user@host:port/dbname" (a libpq
// URI; a Unix socket folder is given as "?host=/folder"). setup.ini keeps it as [Settings] Path,
// kestrel-admin takes it as --db. The path dialog builds it from its fields and kestrel-admin
// reads it back, both through this file, so that both accept and refuse the same texts.
//
// The text never holds a password: one in it is refused. The password comes from the
// DatabasePassword setting or from libpq's password file (~/.pgpass, or PGPASSFILE), so the
// text can be written to setup.ini and to error messages as it is. Plain C++, no Qt.
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

inline constexpr int kDefaultServerPort = 5432;

struct ServerAddress {
    // A host name or address, or a Unix socket folder (an absolute path, starting with '/').
    std::string host;
    int port = kDefaultServerPort;
    std::string database;
    std::string user;
    // Further libpq settings of the text ("sslmode", "connect_timeout", ...), kept in order so
    // that a text edited by hand survives the path dialog unchanged.
    std::vector<std::pair<std::string, std::string>> options;

    bool SocketFolder() const { return !host.empty() && host[0] == '/'; }
};

enum class ServerAddressError {
    None,
    NotServerText,   // does not start with postgresql:// or postgres://
    Malformed,       // a bad %-escape, an unclosed [address], an empty setting name
    PasswordInText,  // user:password@ or ?password=
    EmptyHost,
    BadHost,  // white space, or more than one server (h1,h2)
    BadPort,  // not a whole number from 1 to 65535
    EmptyDatabase,
    EmptyUser,
};

// True for a text that names a server rather than a database file: it starts with
// "postgresql://" or "postgres://" (lower case, as libpq reads it).
bool IsServerText(const std::string& text);

// Reads a connection text; on an error, out is left unchanged.
ServerAddressError ParseServerText(const std::string& text, ServerAddress* out);

// The address from the path dialog's fields. White space around the host and the port is
// dropped; the database and user names are kept exactly as typed. An empty port is the default
// port. Options are kept from *out (the text the dialog was opened with).
ServerAddressError MakeServerAddress(const std::string& host, const std::string& port,
                                     const std::string& database, const std::string& user,
                                     ServerAddress* out);

// The first error of a complete address (host, port, database, user, in that order).
ServerAddressError CheckServerAddress(const ServerAddress& address);

// The connection text of an address (names %-escaped where libpq needs it).
std::string ServerText(const ServerAddress& address);

// Why the server's database cannot be used, in the path dialog's words (empty when it can): it
// is connected to once with the password (empty: libpq's password file) and must hold a
// database of ours. A server that wants a password the till does not have is taken: its users
// log in with their own. The reason never holds the password.
std::string ServerDatabaseProblem(const std::string& serverText, const std::string& password);

// The error for the path dialog (Chinese, as the forms show it), and in English for
// kestrel-admin and the log. Empty for None.
std::string ServerAddressMessage(ServerAddressError error);
std::string ServerAddressReason(ServerAddressError error);

}  // namespace kestrel
