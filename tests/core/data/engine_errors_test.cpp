// Failures carry the engine's reason in plain words, and never the database password.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/data/CADODataBase.h"
#include "core/data/EngineErrors.h"
#include "fixtures/TempDir.h"

using namespace kestrel;

namespace {

// The second password holds ';' and '=', which are separators in a connection text. Cutting it at
// the first ';' would leave "e=cret" behind, so the test looks for the tail "cret" and not only
// for the whole password.
TEST(EngineErrors, AFailedConnectionRecordsNoPassword) {
    test::TempDir dir;
    for (const char* password : {"plover815", "s;e=cret"}) {
        CADODataBase db;
        // Nothing was created under this name in the fresh directory, so the connection must fail
        // and leave an error text to look at.
        EXPECT_FALSE(db.Connect(MakeConnectionText(dir.File("missing.mdb"), password)));
        const std::string& text = db.LastErrorText();
        // These two checks show that the text does quote the connection; without them an empty
        // text would pass the password checks below.
        EXPECT_NE(text.find("Connection String = "), std::string::npos) << text;
        EXPECT_NE(text.find("missing.mdb"), std::string::npos) << text;
        EXPECT_EQ(text.find("plover815"), std::string::npos) << text;
        EXPECT_EQ(text.find("cret"), std::string::npos) << text;
        // The description is a separate text from the full error text, so it is searched for the
        // password on its own.
        EXPECT_EQ(db.LastErrorDescription().find(password), std::string::npos);
    }
    // With no password there is nothing to take out, and the text must come back unchanged.
    EXPECT_EQ(WithoutPassword(MakeConnectionText("Depot.mdb", "")),
              MakeConnectionText("Depot.mdb", ""));
}

// Each failure is worded twice from the same code and engine text: EngineReasonText gives the
// Chinese wording and EngineReasonLogText the English one. The three tables cover a database file,
// a server judged by its code, and a server judged by its own message.
TEST(EngineErrors, ReasonsNameTheCauseAndKeepTheEngineText) {
    // The chinese and english members are parts to look for, not whole texts. An empty part is
    // found in any string, so for such a row only the checks on the engine's text can fail.
    struct Case {
        int code;
        const char* engine;
        const char* chinese;
        const char* english;
    };
    // SQLITE_BUSY_SNAPSHOT is an extended code, 517, whose low byte is 5, the value of
    // SQLITE_BUSY. Both rows expect the same words, so a choice made on the full number alone
    // would miss the second.
    const Case cases[] = {
        {SQLITE_BUSY, "database is locked", "数据库正被另一个程序使用", "the database is busy"},
        {SQLITE_BUSY_SNAPSHOT, "database is locked", "数据库正被另一个程序使用",
         "the database is busy"},
        {SQLITE_READONLY, "attempt to write a readonly database", "只读", "read-only"},
        {SQLITE_NOTADB, "file is not a database", "不是数据库文件", "not a database"},
        {SQLITE_CORRUPT, "database disk image is malformed", "已损坏", "damaged"},
        {SQLITE_FULL, "database or disk is full", "磁盘已满", "disk is full"},
        {SQLITE_ERROR, "no such table: x", "", ""},
    };
    // No origin is passed here, and the words expected are those for a file.
    for (const Case& c : cases) {
        const std::string chinese = EngineReasonText(c.code, c.engine);
        const std::string english = EngineReasonLogText(c.code, c.engine);
        EXPECT_NE(chinese.find(c.chinese), std::string::npos) << chinese;
        EXPECT_NE(english.find(c.english), std::string::npos) << english;
        // The engine's own text must stay in both wordings, since it holds details the general
        // words lack, such as the table's name in "no such table: x".
        EXPECT_NE(chinese.find(c.engine), std::string::npos) << chinese;
        EXPECT_NE(english.find(c.engine), std::string::npos) << english;
    }
    // A server's failures name the server and its connection, never a file; busy is the same.
    const Case server[] = {
        {SQLITE_IOERR, "server closed the connection unexpectedly", "与数据库服务器的连接中断",
         "connection to the database server failed"},
        {SQLITE_READONLY, "cannot execute INSERT in a read-only transaction", "只允许读取",
         "allows only reading"},
        {SQLITE_CANTOPEN, "cannot connect", "服务器上的数据库", "database on the server"},
        {SQLITE_AUTH, "role \"clerk\" is not permitted to log in", "拒绝了访问", "refused access"},
        {SQLITE_FULL, "could not extend file", "服务器的磁盘已满", "server's disk is full"},
        {SQLITE_BUSY, "database is locked", "数据库正被另一个程序使用", "the database is busy"},
    };
    for (const Case& c : server) {
        // The same codes as above now need other words: SQLITE_FULL, for example, must speak of
        // the server's disk and not just of a full disk.
        const std::string chinese = EngineReasonText(c.code, c.engine, ReasonOrigin::Server);
        const std::string english = EngineReasonLogText(c.code, c.engine, ReasonOrigin::Server);
        EXPECT_NE(chinese.find(c.chinese), std::string::npos) << chinese;
        EXPECT_NE(english.find(c.english), std::string::npos) << english;
        EXPECT_NE(chinese.find(c.engine), std::string::npos) << chinese;
        // A mention of a database file would send the reader looking for a file on this machine,
        // so neither wording may contain one.
        EXPECT_EQ(chinese.find("数据库文件"), std::string::npos) << chinese;
        EXPECT_EQ(english.find("database file"), std::string::npos) << english;
    }
    // The server's own condition says more than the code: by its state where the server gave
    // one, else by the client library's words (which come first in the cases where both are).
    const Case conditions[] = {
        {SQLITE_BUSY, "canceling statement due to lock timeout [SQLSTATE 55P03]", "等待写锁超时",
         "ServerLockWait"},
        {SQLITE_BUSY, "canceling statement due to statement timeout [SQLSTATE 57014]",
         "超过了时限（ServerStatementTimeout）", "ServerStatementTimeout"},
        {SQLITE_BUSY, "deadlock detected (Process 1 waits for ShareLock) [SQLSTATE 40P01]", "死锁",
         "deadlock"},
        {SQLITE_IOERR,
         "the connection to the database server was lost: terminating connection due to "
         "idle-in-transaction timeout [SQLSTATE 25P03]",
         "在事务中停顿太久", "ServerIdleInTransaction"},
        {SQLITE_IOERR,
         "the connection to the database server was lost: terminating connection due to "
         "administrator command server closed the connection unexpectedly",
         "服务器正在停止或重新启动", "stopping or restarting"},
        {SQLITE_IOERR,
         "the connection to the database server was lost: server closed the connection "
         "unexpectedly This probably means the server terminated abnormally",
         "服务器意外地断开了连接", "closed it unexpectedly"},
        {SQLITE_CANTOPEN,
         "cannot connect to the database server: connection to server at \"10.0.0.9\", port "
         "5432 failed: Connection refused Is the server running on that host?",
         "数据库服务器没有在运行", "not running"},
        {SQLITE_CANTOPEN,
         "cannot connect to the database server: connection to server on socket "
         "\"/run/x/.s.PGSQL.5432\" failed: No such file or directory",
         "数据库服务器没有在运行", "not running"},
        {SQLITE_CANTOPEN, "cannot connect to the database server: timeout expired",
         "连接数据库服务器超时", "timed out"},
        {SQLITE_IOERR, "the connection to the database server was lost: Connection timed out",
         "ServerNetworkTimeout", "ServerNetworkTimeout"},
        {SQLITE_CANTOPEN,
         "cannot connect to the database server: could not translate host name \"tills\" to "
         "address: Name or service not known",
         "找不到数据库服务器的主机名", "host name"},
        {SQLITE_AUTH,
         "cannot connect to the database server: FATAL:  password authentication failed for "
         "user \"clerk\"",
         "用户名或密码不对", "wrong user name or password"},
        {SQLITE_CANTOPEN,
         "cannot connect to the database server: server does not support SSL, but SSL was "
         "required",
         "加密连接（SSL）失败", "SSL"},
        {SQLITE_CANTOPEN,
         "cannot connect to the database server: FATAL:  database \"depot\" does not exist",
         "服务器上没有这个数据库", "does not exist on the server"},
        {SQLITE_CANTOPEN,
         "cannot connect to the database server: FATAL:  sorry, too many clients already",
         "连接数已满", "no connection left"},
        {SQLITE_PERM, "permission denied for table power [SQLSTATE 42501]", "没有相应的权限",
         "lacks the privilege"},
        {SQLITE_CONSTRAINT, "duplicate key value violates unique constraint [SQLSTATE 23505]", "",
         ""},
    };
    // One code stands for several conditions here: the three SQLITE_BUSY rows differ only in their
    // message and SQLSTATE and need three different reasons. Where a message fits two conditions
    // the more telling one must win: the row with "administrator command" also says that the
    // server closed the connection unexpectedly, yet it must be reported as a server stopping or
    // restarting.
    for (const Case& c : conditions) {
        const std::string chinese = EngineReasonText(c.code, c.engine, ReasonOrigin::Server);
        const std::string english = EngineReasonLogText(c.code, c.engine, ReasonOrigin::Server);
        EXPECT_NE(chinese.find(c.chinese), std::string::npos) << chinese;
        EXPECT_NE(english.find(c.english), std::string::npos) << english;
        // Where there are words for the condition, the server's message must follow unshortened
        // inside full-width brackets. Where there are none, the result must be the message alone,
        // with no brackets and nothing added, as for the duplicate key.
        if (*c.chinese)
            EXPECT_NE(chinese.find("（" + std::string(c.engine) + "）"), std::string::npos)
                << chinese;
        else
            EXPECT_EQ(chinese, c.engine);  // no words of its own: the server's text as it is
    }
    // SQLITE_BUSY_RECOVERY is 261, that is 5 + 256, so it counts as busy only if the extended part
    // is ignored.
    EXPECT_TRUE(IsBusyCode(SQLITE_BUSY_RECOVERY));
    // SQLITE_LOCKED is a primary code of its own, 6 and not 5, so it has to be accepted
    // separately.
    EXPECT_TRUE(IsBusyCode(SQLITE_LOCKED));
    EXPECT_FALSE(IsBusyCode(SQLITE_READONLY));
}

}  // namespace
