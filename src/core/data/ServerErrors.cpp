/*
 * Turns the text of a database server failure into a condition, and a condition into words for the
 * program or the log. ServerStateTag writes the state into a text, and ServerConditionOf later
 * finds it there and hands its five characters to ServerConditionOfState. Where that gives
 * Unknown, or no state is found, the phrase table is searched instead. The condition then picks
 * its row of kWords, from which ServerConditionWords and ServerConditionLogWords each take one
 * language. Only constant tables are shared, so the functions can be called in any order.
 */
#include "core/data/ServerErrors.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kestrel {

namespace {

// Shared by the writer (ServerStateTag) and the reader (ServerConditionOf), so both change
// together. The closing space belongs to it: the state begins right after these ten characters.
constexpr std::string_view kTag = "[SQLSTATE ";

// Both texts are string literals, so the pointers handed out stay valid for the whole run and
// nobody frees them.
struct Words {
    ServerCondition condition;
    const char* chinese;
    const char* english;
};

// One row per condition: what happened and, where there is one, what to do.
constexpr Words kWords[] = {
    {ServerCondition::NotRunning,
     "数据库服务器没有在运行，或者地址、端口不对，连接不上。请确认服务器已经启动",
     "the database server is not running, or its address or port is wrong (the connection was "
     "refused)"},
    {ServerCondition::HostUnknown, "找不到数据库服务器的主机名，请检查服务器地址和网络",
     "the database server's host name cannot be found; check the address and the network"},
    {ServerCondition::Unreachable, "网络不通，无法到达数据库服务器，请检查网络",
     "the network cannot reach the database server"},
    {ServerCondition::ConnectTimeout,
     "连接数据库服务器超时：服务器没有应答（网络故障，或服务器太忙）",
     "connecting to the database server timed out: it did not answer (a network fault, or the "
     "server is overloaded)"},
    {ServerCondition::ClosedUnexpectedly,
     "与数据库服务器的连接中断：服务器意外地断开了连接（服务器停止或重新启动了，或网络断了）",
     "the connection to the database server failed: the server closed it unexpectedly (it "
     "stopped or restarted, or the network failed)"},
    {ServerCondition::Lost, "与数据库服务器的连接中断（网络故障或服务器已停止）",
     "the connection to the database server failed (a network fault, or the server stopped)"},
    {ServerCondition::NetworkTimeout,
     "与数据库服务器的连接中断：网络长时间没有应答（超过 ServerNetworkTimeout 的时限）",
     "the connection to the database server failed: the network did not answer within "
     "ServerNetworkTimeout"},
    {ServerCondition::ShuttingDown,
     "与数据库服务器的连接中断：服务器正在停止或重新启动，断开了连接。请稍后再试",
     "the connection to the database server failed: the server is stopping or restarting"},
    {ServerCondition::StartingUp, "数据库服务器正在启动或停止，暂时不接受连接。请稍后再试",
     "the database server is starting up or shutting down and takes no connections yet"},
    {ServerCondition::PasswordWrong, "数据库服务器拒绝了登录：用户名或密码不对",
     "the database server refused the login: a wrong user name or password"},
    {ServerCondition::PasswordMissing, "数据库服务器要求输入密码，但没有提供密码",
     "the database server asks for a password and none was given"},
    {ServerCondition::LoginNotAllowed,
     "数据库服务器的访问规则不允许这个用户从本机登录，请与服务器的管理员联系",
     "the database server's access rules do not let this user log in from this machine"},
    {ServerCondition::Ssl, "与数据库服务器的加密连接（SSL）失败：证书或加密设置不对",
     "the encrypted connection (SSL) to the database server failed: a certificate or the "
     "encryption settings"},
    {ServerCondition::NoDatabase, "服务器上没有这个数据库，请检查数据库名称",
     "the database does not exist on the server; check its name"},
    {ServerCondition::TooManyClients,
     "数据库服务器的连接数已满，请稍后再试，或请服务器的管理员调高连接数",
     "the database server has no connection left; try again later, or have its limit raised"},
    {ServerCondition::LockTimeout,
     "数据库正被另一个程序使用（例如另一台机器正在入库、出库或导入），等待写锁超时。"
     "请稍后再试",
     "the database is busy: another program held the write lock past the wait (ServerLockWait); "
     "try again in a moment"},
    {ServerCondition::StatementTimeout,
     "服务器上的这项操作超过了时限（ServerStatementTimeout），已被取消，没有保存",
     "the operation ran past its time on the server (ServerStatementTimeout) and was canceled"},
    {ServerCondition::IdleTimeout,
     "本机在事务中停顿太久（超过 ServerIdleInTransaction 的时限），服务器断开了连接，"
     "这次操作没有保存",
     "this program sat idle inside a transaction past ServerIdleInTransaction and the server "
     "ended the session; nothing of it was saved"},
    {ServerCondition::Deadlock,
     "与另一台机器的操作互相等待（死锁），服务器取消了这一项，没有保存。请再试一次",
     "a deadlock with another program: the server canceled this one, nothing was saved; try "
     "again"},
    {ServerCondition::Conflict, "与另一台机器同时进行的操作冲突，没有保存。请再试一次",
     "a conflict with another program's work at the same time: nothing was saved; try again"},
    {ServerCondition::NoPermission, "数据库服务器拒绝了这项操作：这个用户没有相应的权限",
     "the database server refused the operation: the user lacks the privilege"},
    {ServerCondition::ReadOnly, "数据库服务器只允许读取，无法写入（只读的连接或备用服务器）",
     "the database server allows only reading (a read-only connection or a standby server)"},
    {ServerCondition::DiskFull, "数据库服务器的磁盘已满，无法写入",
     "the database server's disk is full"},
    {ServerCondition::OutOfMemory, "数据库服务器的内存不足，请稍后再试",
     "the database server is out of memory"},
    {ServerCondition::Damaged, "数据库服务器报告数据已损坏，请与服务器的管理员联系",
     "the database server reports damaged data; tell the server's administrator"},
};

// Unknown has no row on purpose and ends at the null below. A condition added to the enum without
// a row here would be without words in the same way.
const Words* WordsOf(ServerCondition condition) {
    for (const Words& w : kWords)
        if (w.condition == condition)
            return &w;
    return nullptr;
}

// Finds the phrase anywhere in the text without regard to the case of ASCII letters, so "SSL
// SYSCALL error" is found by "ssl syscall error". An empty phrase would match every text that is
// not empty, so the table must hold none.
bool Has(std::string_view text, std::string_view phrase) {
    return std::search(text.begin(), text.end(), phrase.begin(), phrase.end(), [](char a, char b) {
               // The cast is needed because tolower is undefined for negative values other than
               // EOF, and bytes of non-ASCII text are negative where char is signed.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// The client library's and the server's words at connecting, which come without a state. The
// more specific first: a session the server ended also reads "server closed the connection".
struct Phrase {
    const char* words;
    ServerCondition condition;
};
// The first row that matches wins, so a phrase contained in another must stand after it. "SSL
// connection has been closed unexpectedly" also contains "ssl": with the plain "ssl" row first, a
// dropped connection would be reported as a fault of the certificate or the encryption settings.
// Put a new row above every more general one.
constexpr Phrase kPhrases[] = {
    {"idle-in-transaction timeout", ServerCondition::IdleTimeout},
    {"due to administrator command", ServerCondition::ShuttingDown},
    {"the database system is starting up", ServerCondition::StartingUp},
    {"the database system is shutting down", ServerCondition::StartingUp},
    {"the database system is in recovery mode", ServerCondition::StartingUp},
    {"the database system is not yet accepting connections", ServerCondition::StartingUp},
    {"too many clients", ServerCondition::TooManyClients},
    {"remaining connection slots are reserved", ServerCondition::TooManyClients},
    {"password authentication failed", ServerCondition::PasswordWrong},
    {"no password supplied", ServerCondition::PasswordMissing},
    {"no pg_hba.conf entry", ServerCondition::LoginNotAllowed},
    {"pg_hba.conf rejects", ServerCondition::LoginNotAllowed},
    {"ssl connection has been closed unexpectedly", ServerCondition::ClosedUnexpectedly},
    {"ssl syscall error", ServerCondition::Lost},
    {"ssl", ServerCondition::Ssl},
    {"certificate", ServerCondition::Ssl},
    {"\" does not exist", ServerCondition::NoDatabase},
    {"connection refused", ServerCondition::NotRunning},
    {"no such file or directory", ServerCondition::NotRunning},
    {"could not translate host name", ServerCondition::HostUnknown},
    {"name or service not known", ServerCondition::HostUnknown},
    {"no route to host", ServerCondition::Unreachable},
    {"network is unreachable", ServerCondition::Unreachable},
    {"timeout expired", ServerCondition::ConnectTimeout},
    {"connection timed out", ServerCondition::NetworkTimeout},
    {"server closed the connection unexpectedly", ServerCondition::ClosedUnexpectedly},
    {"connection reset by peer", ServerCondition::Lost},
    {"broken pipe", ServerCondition::Lost},
    {"no connection to the server", ServerCondition::Lost},
    {"could not send data to server", ServerCondition::Lost},
    {"could not receive data from server", ServerCondition::Lost},
    {"connection to the database server was lost", ServerCondition::Lost},
};

}  // namespace

// For "55P03" the result is " [SQLSTATE 55P03]", with the leading space, ready to be appended to
// the server's text.
std::string ServerStateTag(const char* sqlState) {
    // A state that is null or not five characters long gives no tag at all. The text then stays as
    // it was and is told by its phrases, while a tag of another length would break the reader,
    // which cuts out exactly five characters.
    if (!sqlState || std::strlen(sqlState) != 5)
        return {};
    return " " + std::string(kTag) + sqlState + "]";
}

// Compares whole states first and falls back to the class, the first two characters, for just two
// classes. The comparison is exact, so letters must be upper case as the server sends them.
ServerCondition ServerConditionOfState(std::string_view s) {
    if (s.size() != 5)
        return ServerCondition::Unknown;
    // The length check above guarantees that these two characters exist.
    const std::string_view cls = s.substr(0, 2);
    if (s == "55P03")
        return ServerCondition::LockTimeout;
    if (s == "57014")
        return ServerCondition::StatementTimeout;  // the program never cancels a statement
    if (s == "25P03")
        return ServerCondition::IdleTimeout;
    if (s == "40P01")
        return ServerCondition::Deadlock;
    if (s == "40001")
        return ServerCondition::Conflict;
    // These two end a session that was already open, while 57P03 below refuses a new one. They
    // lead to different words: a broken connection here, a server not yet ready there.
    if (s == "57P01" || s == "57P02")
        return ServerCondition::ShuttingDown;
    if (s == "57P03")
        return ServerCondition::StartingUp;
    if (s == "53300")
        return ServerCondition::TooManyClients;
    if (s == "28P01")
        return ServerCondition::PasswordWrong;
    // Must stay below the test for 28P01, which belongs to the same class. A wrong password would
    // otherwise read as a login the access rules forbid; 28000, for example, ends here.
    if (cls == "28")
        return ServerCondition::LoginNotAllowed;
    if (s == "3D000")
        return ServerCondition::NoDatabase;
    if (s == "42501")
        return ServerCondition::NoPermission;
    if (s == "25006")
        return ServerCondition::ReadOnly;
    if (s == "53100")
        return ServerCondition::DiskFull;
    if (s == "53200")
        return ServerCondition::OutOfMemory;
    if (s == "XX001" || s == "XX002")
        return ServerCondition::Damaged;
    // The whole class of connection exceptions is taken together: 08006 and 08001 both give Lost.
    if (cls == "08")
        return ServerCondition::Lost;
    // Not a final answer for ServerConditionOf, which goes on to the phrases when it gets this.
    return ServerCondition::Unknown;
}

// The state is tried before the phrases because it does not depend on the wording, which can
// change with the server's language. In "canceling statement due to lock timeout [SQLSTATE 55P03]"
// the tag starts at 40, the state is read from 50 to 54, and the result is LockTimeout without a
// look at the phrases.
ServerCondition ServerConditionOf(std::string_view text) {
    // Searched from the end because the tag is appended: should the server's text itself quote
    // such a tag, the last one still counts.
    const size_t tag = text.rfind(kTag);
    // The second test makes sure that five characters follow the tag. A text cut short, such as
    // one ending in "[SQLSTATE 55", goes to the phrases instead of giving half a state.
    if (tag != std::string_view::npos && tag + kTag.size() + 5 <= text.size()) {
        const ServerCondition byState = ServerConditionOfState(text.substr(tag + kTag.size(), 5));
        // A state that is not listed does not end the search, since the words beside it may still
        // tell the condition.
        if (byState != ServerCondition::Unknown)
            return byState;
    }
    // Goes through the table in its order, so the place of a row decides between several that
    // match.
    for (const Phrase& p : kPhrases)
        if (Has(text, p.words))
            return p.condition;
    // The caller gets no words for this one, as kWords has no row for it.
    return ServerCondition::Unknown;
}

// Callers must check for null before building a string from the result.
const char* ServerConditionWords(ServerCondition condition) {
    const Words* w = WordsOf(condition);
    return w ? w->chinese : nullptr;
}

// Takes the English text of the same row, so the log and the program always speak of the same
// condition; null under the same circumstances.
const char* ServerConditionLogWords(ServerCondition condition) {
    const Words* w = WordsOf(condition);
    return w ? w->english : nullptr;
}

}  // namespace kestrel
