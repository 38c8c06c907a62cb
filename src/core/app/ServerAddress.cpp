/*
 * Turns PostgreSQL connection texts into ServerAddress values and back, and checks and explains
 * them. ParseServerText cuts a text apart and decodes the pieces, while MakeServerAddress fills
 * the same struct from separate fields; both end in CheckServerAddress, so an address reaches the
 * caller's out only after passing one set of rules. ServerText writes a valid address in a form
 * that ParseServerText reads back to the same values. Errors travel as codes until one of the two
 * text functions words them. ServerDatabaseProblem alone opens a connection; the rest is string
 * work without shared state.
 */
#include "core/app/ServerAddress.h"

#include <cctype>

#include "core/data/CADODataBase.h"
#include "core/data/DatabaseCheck.h"
#include "core/data/Engine.h"

namespace kestrel {

namespace {

constexpr const char* kPrefixes[] = {"postgresql://", "postgres://"};

// The result is both the answer and the number of characters to cut off: 13 or 11 for the two
// prefixes, 0 for a text that names no server.
size_t PrefixLength(const std::string& text) {
    for (const char* prefix : kPrefixes) {
        const std::string p(prefix);
        if (text.compare(0, p.size(), p) == 0)
            return p.size();
    }
    return 0;
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; false for a broken escape.
bool Decode(const std::string& s, std::string* out) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            r += s[i];
            continue;
        }
        // Both digits must lie inside the text: in "a%4" i is 1 and i + 2 equals the size 3, so
        // the escape is refused before s[i + 2] is read.
        if (i + 2 >= s.size())
            return false;
        const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        r += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    *out = std::move(r);
    return true;
}

// Everything but the unreserved characters of a URI is escaped; keep lists characters that may
// stay as they are besides those (a socket folder's '/').
std::string Encode(const std::string& s, const char* keep = "") {
    static const char* kHex = "0123456789ABCDEF";
    std::string r;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved =
            std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
            (c != 0 && std::string(keep).find(static_cast<char>(c)) != std::string::npos);
        // In some locales isalnum accepts bytes from 0x80 up, so those are escaped whatever it
        // says. UTF-8 text goes out byte by byte, 'ä' as %C3%A4.
        if (unreserved && c < 0x80) {
            r += static_cast<char>(c);
        } else {
            r += '%';
            r += kHex[c >> 4];
            r += kHex[c & 15];
        }
    }
    return r;
}

// A port number as libpq should get it: digits only, 1 to 65535.
bool ParsePort(const std::string& text, int* port) {
    // At most five digits keep value within 99999, so it cannot overflow before the range is
    // checked. Leading zeros pass: "00080" is 80. *port is written only on success, so a default
    // in it survives a refusal.
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    *port = value;
    return true;
}

bool HostIsSound(const std::string& host) {
    if (host.empty())
        return true;  // reported as empty, not as bad
    // libpq reads a ',' as the start of a second server, in a socket folder too.
    if (host.find(',') != std::string::npos)
        return false;
    // A socket folder leaves right after the comma check, so its path may hold spaces and the
    // characters refused below in a host name.
    if (host[0] == '/')
        return true;
    for (char c : host) {
        if (IsSpace(c))
            return false;
    }
    // A name or an address: none of the characters that end a URI's host part. A ':' only in
    // an IPv6 address (a port typed into the host is refused rather than taken for one).
    if (host.find_first_of("/@?#[]%") != std::string::npos)
        return false;
    if (host.find(':') == std::string::npos)
        return true;
    return host.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
}

}  // namespace

bool IsServerText(const std::string& text) {
    return PrefixLength(text) > 0;
}

ServerAddressError CheckServerAddress(const ServerAddress& a) {
    if (a.host.empty())
        return ServerAddressError::EmptyHost;
    if (!HostIsSound(a.host))
        return ServerAddressError::BadHost;
    if (a.port < 1 || a.port > 65535)
        return ServerAddressError::BadPort;
    if (a.database.empty())
        return ServerAddressError::EmptyDatabase;
    if (a.user.empty())
        return ServerAddressError::EmptyUser;
    // MakeServerAddress copies its options from the caller, so the password rule has to hold here
    // too and not just while a text is read.
    for (const auto& [key, value] : a.options) {
        if (key == "password")
            return ServerAddressError::PasswordInText;
    }
    return ServerAddressError::None;
}

// Separators are searched for in the raw text and the pieces decoded afterwards, so an escaped one
// stays part of a name: "shop%2F2" is the database "shop/2". Everything is collected in a local
// address, and *out is assigned last.
ServerAddressError ParseServerText(const std::string& text, ServerAddress* out) {
    const size_t prefix = PrefixLength(text);
    if (prefix == 0)
        return ServerAddressError::NotServerText;
    ServerAddress a;
    std::string rest = text.substr(prefix);
    std::string query;
    // The query is cut off first because its values may hold a '/': in
    // "ann@?host=/tmp&dbname=shop" the only slash belongs to the folder and must not start the
    // path.
    if (size_t q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.erase(q);
    }
    std::string path;
    if (size_t slash = rest.find('/'); slash != std::string::npos) {
        path = rest.substr(slash + 1);
        rest.erase(slash);
    }
    // rest is now [user[:password]@]host[:port]
    if (size_t at = rest.rfind('@'); at != std::string::npos) {
        const std::string userInfo = rest.substr(0, at);
        rest.erase(0, at + 1);
        // A ':' is refused even with nothing after it, as in "ann:@db1". The raw text is tested,
        // so a user name that holds a colon can still be written with %3A.
        if (userInfo.find(':') != std::string::npos)
            return ServerAddressError::PasswordInText;
        if (!Decode(userInfo, &a.user))
            return ServerAddressError::Malformed;
    }
    std::string hostText, portText;
    bool hasPort = false;
    if (!rest.empty() && rest[0] == '[') {
        // Colons inside an IPv6 address do not start the port, so the ']' ends the host:
        // "[::1]:5433" has close at 4, giving "::1" and after as ":5433".
        const size_t close = rest.find(']');
        if (close == std::string::npos)
            return ServerAddressError::Malformed;
        hostText = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return ServerAddressError::Malformed;
            hasPort = true;
            portText = after.substr(1);
        }
    } else if (size_t colon = rest.find(':'); colon != std::string::npos) {
        hostText = rest.substr(0, colon);
        hasPort = true;
        portText = rest.substr(colon + 1);
    } else {
        hostText = rest;
    }
    if (!Decode(hostText, &a.host) || !Decode(path, &a.database))
        return ServerAddressError::Malformed;
    // A colon without a number, as in "db1:/shop", is a bad port; with no colon at all the port
    // keeps its default.
    if (hasPort && !ParsePort(portText, &a.port))
        return ServerAddressError::BadPort;

    // Empty items are skipped, so "a=1&&b=2&" is accepted. After a closing '&' begin equals the
    // size, the item is empty, and begin then moves to size + 1, which ends the loop.
    size_t begin = 0;
    while (!query.empty() && begin <= query.size()) {
        size_t end = query.find('&', begin);
        if (end == std::string::npos)
            end = query.size();
        const std::string item = query.substr(begin, end - begin);
        begin = end + 1;
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        std::string key, value;
        if (eq == std::string::npos || eq == 0 || !Decode(item.substr(0, eq), &key) ||
            !Decode(item.substr(eq + 1), &value))
            return ServerAddressError::Malformed;
        if (key == "password")
            return ServerAddressError::PasswordInText;
        // These four settings replace what the front part of the text gave, and the last one wins
        // when repeated. Left in options, they would be written a second time by ServerText.
        if (key == "host") {
            a.host = value;
        } else if (key == "port") {
            if (!ParsePort(value, &a.port))
                return ServerAddressError::BadPort;
        } else if (key == "dbname") {
            a.database = value;
        } else if (key == "user") {
            a.user = value;
        } else {
            a.options.emplace_back(key, value);
        }
    }
    const ServerAddressError error = CheckServerAddress(a);
    if (error != ServerAddressError::None)
        return error;
    *out = std::move(a);
    return ServerAddressError::None;
}

ServerAddressError MakeServerAddress(const std::string& host, const std::string& port,
                                     const std::string& database, const std::string& user,
                                     ServerAddress* out) {
    ServerAddress a;
    a.options = out->options;
    a.host = Trim(host);
    a.database = database;
    a.user = user;
    const std::string portText = Trim(port);
    // The host is checked here although CheckServerAddress does it again: otherwise a bad port
    // text would be reported ahead of a missing or bad host.
    if (a.host.empty())
        return ServerAddressError::EmptyHost;
    if (!HostIsSound(a.host))
        return ServerAddressError::BadHost;
    if (!portText.empty() && !ParsePort(portText, &a.port))
        return ServerAddressError::BadPort;
    const ServerAddressError error = CheckServerAddress(a);
    if (error != ServerAddressError::None)
        return error;
    *out = std::move(a);
    return ServerAddressError::None;
}

std::string ServerText(const ServerAddress& a) {
    std::string text = "postgresql://" + Encode(a.user) + "@";
    if (!a.SocketFolder()) {
        if (a.host.find(':') != std::string::npos)
            text += "[" + a.host + "]";  // an IPv6 address
        else
            text += Encode(a.host);
    }
    text += ":" + std::to_string(a.port) + "/" + Encode(a.database);
    std::string query;
    const auto add = [&query](const std::string& key, const std::string& value) {
        query += (query.empty() ? "?" : "&") + Encode(key) + "=" + Encode(value, "/");
    };
    if (a.SocketFolder())
        add("host", a.host);
    for (const auto& [key, value] : a.options) add(key, value);
    return text + query;
}

std::string ServerDatabaseProblem(const std::string& serverText, const std::string& password) {
    CADODataBase probe;
    const bool connected = probe.Connect(MakeConnectionText(serverText, password));
    // A server that asks for a password the till does not hold asks each user for their own at
    // the login, which then finds out whether the database is ours.
    if (!connected && password.empty() && probe.LastErrorCode() == SQLITE_AUTH)
        return {};
    // A password that was given and refused is reported here, since only an empty one is excused
    // above.
    return UnusableDatabaseText(probe, connected);
}

std::string ServerAddressMessage(ServerAddressError error) {
    switch (error) {
        case ServerAddressError::None:
            return {};
        case ServerAddressError::NotServerText:
            return "连接文本应以 postgresql:// 开头！";
        case ServerAddressError::Malformed:
            return "连接文本的格式有误！";
        case ServerAddressError::PasswordInText:
            return "连接文本中不能写密码！密码请写在 DatabasePassword 设置或密码文件 ~/.pgpass "
                   "中。";
        case ServerAddressError::EmptyHost:
            return "请输入服务器的主机名或地址！";
        case ServerAddressError::BadHost:
            return "服务器的主机名有误：只能写一台服务器的名称或地址，不能含空格和逗号，"
                   "端口号请写在“端口”一栏！";
        case ServerAddressError::BadPort:
            return "端口号有误，应为 1 到 65535 之间的整数！";
        case ServerAddressError::EmptyDatabase:
            return "请输入数据库名！";
        case ServerAddressError::EmptyUser:
            return "请输入数据库用户名！";
    }
    return {};
}

// A new error code needs a text both here and in ServerAddressMessage. A code missing from either
// switch falls through to the empty text, which reads as no error.
std::string ServerAddressReason(ServerAddressError error) {
    switch (error) {
        case ServerAddressError::None:
            return {};
        case ServerAddressError::NotServerText:
            return "a server's connection text starts with postgresql://";
        case ServerAddressError::Malformed:
            return "the connection text is malformed (a bad %-escape, an unclosed [address] or "
                   "a setting without a name)";
        case ServerAddressError::PasswordInText:
            return "the connection text must not hold a password; put it in the password file "
                   "(~/.pgpass or PGPASSFILE)";
        case ServerAddressError::EmptyHost:
            return "the connection text names no server host";
        case ServerAddressError::BadHost:
            return "the host must be one server's name or address, without white space or "
                   "commas (the port goes after it: host:port)";
        case ServerAddressError::BadPort:
            return "the port must be a whole number from 1 to 65535";
        case ServerAddressError::EmptyDatabase:
            return "the connection text names no database (postgresql://user@host:port/DBNAME)";
        case ServerAddressError::EmptyUser:
            return "the connection text names no user (postgresql://USER@host:port/dbname)";
    }
    return {};
}

}  // namespace kestrel
