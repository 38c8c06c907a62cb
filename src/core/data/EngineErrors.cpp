/*
 * Turns an engine result code and the engine's own text into one message, in Chinese or in
 * English, that gives the cause in plain words and then the engine's text in brackets. Both text
 * functions take the same path: ReasonFor picks a pair of wordings by where the failure happened,
 * and WithEngineText joins the wanted one to the engine's text. For a server the text is consulted
 * before the code, and the server's table hands codes it does not list to the file's table. No
 * state is kept between calls.
 */
#include "core/data/EngineErrors.h"

#include <sqlite3.h>

#include "core/data/ServerErrors.h"

namespace kestrel {

namespace {

// Both pointers are null for a code without a wording, which WithEngineText takes as the sign to
// give the engine's text alone.
struct Reason {
    const char* chinese;
    const char* english;
};

Reason ReasonOf(int code) {
    // The low byte of an extended result code is its primary code: SQLITE_IOERR_READ is 266, and
    // 266 & 0xff is 10, SQLITE_IOERR. Without the mask, extended codes would fall to the default
    // and lose their wording.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {
                "数据库正被另一个程序使用（例如另一台机器正在入库、出库或导入），等待超时。"
                "请稍后再试；如果一直如此，请关闭其他正在使用这个数据库的程序",
                "the database is busy: another program (another machine posting or an "
                "import) held its lock past the timeout; try again in a moment, and if it "
                "stays so, close the other programs that use this database"};
        case SQLITE_READONLY:
            return {"数据库文件或它所在的文件夹是只读的，无法写入。请检查文件和文件夹的写权限",
                    "the database file or its folder is read-only; check the write permissions "
                    "of both"};
        case SQLITE_CANTOPEN:
            return {"数据库文件无法打开：文件不存在、没有访问权限，或所在文件夹不可写",
                    "the database file cannot be opened: it does not exist, it may not be "
                    "accessed, or its folder is not writable"};
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return {"没有访问数据库文件的权限", "access to the database file is not permitted"};
        case SQLITE_NOTADB:
            return {"这个文件不是数据库文件，或者文件头已损坏",
                    "the file is not a database, or its header is damaged"};
        case SQLITE_CORRUPT:
            return {"数据库文件已损坏，请用备份恢复",
                    "the database file is damaged; restore it from a backup"};
        case SQLITE_FULL:
            return {"磁盘已满，无法写入", "the disk is full"};
        case SQLITE_IOERR:
            return {"读写数据库文件时出错（磁盘或网络故障）",
                    "reading or writing the database file failed (a disk or network fault)"};
        default:
            return {nullptr, nullptr};
    }
}

// The server's reasons where its failures differ from a file's; busy is the same for both.
Reason ServerReasonOf(int code) {
    switch (code & 0xff) {
        case SQLITE_IOERR:
            return {"与数据库服务器的连接中断（网络故障或服务器已停止）",
                    "the connection to the database server failed (a network fault, or the "
                    "server stopped)"};
        case SQLITE_READONLY:
            return {"数据库服务器只允许读取，无法写入（只读的连接或备用服务器）",
                    "the database server allows only reading (a read-only connection or a "
                    "standby server)"};
        case SQLITE_CANTOPEN:
            return {"无法打开服务器上的数据库：数据库不存在，或服务器无法连接",
                    "the database on the server cannot be opened: it does not exist, or the "
                    "server cannot be reached"};
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return {"数据库服务器拒绝了访问：用户名或密码不对，或这个用户没有权限",
                    "the database server refused access: a wrong user name or password, or "
                    "the user has no permission"};
        case SQLITE_CORRUPT:
            return {"数据库服务器报告数据已损坏，请与服务器的管理员联系",
                    "the database server reports damaged data; tell the server's administrator"};
        case SQLITE_FULL:
            return {"数据库服务器的磁盘已满，无法写入", "the database server's disk is full"};
        default:
            // A code listed in neither table still ends as the null pair here.
            return ReasonOf(code);
    }
}

// A server's text names its condition (its state, or the client library's words), which says
// more than the code: a lock wait, a statement timeout and a deadlock are all "busy".
Reason ReasonFor(int code, const std::string& engineText, ReasonOrigin origin) {
    if (origin == ReasonOrigin::File)
        return ReasonOf(code);
    const ServerCondition condition = ServerConditionOf(engineText);
    if (condition != ServerCondition::Unknown)
        return {ServerConditionWords(condition), ServerConditionLogWords(condition)};
    // The text named no known condition, so only the code is left to go by.
    return ServerReasonOf(code);
}

std::string WithEngineText(const char* words, int code, const std::string& engineText,
                           const char* open, const char* close) {
    // sqlite3_errstr needs no open connection, so a caller without a text still gets one: code 5
    // gives "database is locked".
    std::string engine = engineText.empty() ? sqlite3_errstr(code) : engineText;
    // Without a wording there is nothing to put brackets after: SQLITE_CONSTRAINT from a file
    // comes back as the engine's text unchanged.
    if (!words)
        return engine;
    return std::string(words) + open + engine + close;
}

}  // namespace

bool IsIoFaultCode(int engineCode) {
    return (engineCode & 0xff) == SQLITE_IOERR;
}

// Extended codes count too: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
bool IsBusyCode(int engineCode) {
    const int primary = engineCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string EngineReasonText(int engineCode, const std::string& engineText, ReasonOrigin origin) {
    return WithEngineText(ReasonFor(engineCode, engineText, origin).chinese, engineCode, engineText,
                          "（", "）");
}

// For a file, SQLITE_FULL with the text "database or disk is full" gives "the disk is full
// (database or disk is full)".
std::string EngineReasonLogText(int engineCode, const std::string& engineText,
                                ReasonOrigin origin) {
    return WithEngineText(ReasonFor(engineCode, engineText, origin).english, engineCode, engineText,
                          " (", ")");
}

}  // namespace kestrel
