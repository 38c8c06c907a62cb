// Failures carry the engine's reason in plain words, and never the database password.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/data/CADODataBase.h"
#include "core/data/EngineErrors.h"
#include "fixtures/TempDir.h"

using namespace kestrel;

namespace {

TEST(EngineErrors, AFailedConnectionRecordsNoPassword) {
    test::TempDir dir;
    for (const char* password : {"plover815", "s;e=cret"}) {
        CADODataBase db;
        EXPECT_FALSE(db.Connect(MakeConnectionText(dir.File("missing.mdb"), password)));
        const std::string& text = db.LastErrorText();
        EXPECT_NE(text.find("Connection String = "), std::string::npos) << text;
        EXPECT_NE(text.find("missing.mdb"), std::string::npos) << text;
        EXPECT_EQ(text.find("plover815"), std::string::npos) << text;
        EXPECT_EQ(text.find("cret"), std::string::npos) << text;
        EXPECT_EQ(db.LastErrorDescription().find(password), std::string::npos);
    }
    EXPECT_EQ(WithoutPassword(MakeConnectionText("Depot.mdb", "")),
              MakeConnectionText("Depot.mdb", ""));
}

TEST(EngineErrors, ReasonsNameTheCauseAndKeepTheEngineText) {
    struct Case {
        int code;
        const char* engine;
        const char* chinese;
        const char* english;
    };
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
    for (const Case& c : cases) {
        const std::string chinese = EngineReasonText(c.code, c.engine);
        const std::string english = EngineReasonLogText(c.code, c.engine);
        EXPECT_NE(chinese.find(c.chinese), std::string::npos) << chinese;
        EXPECT_NE(english.find(c.english), std::string::npos) << english;
        EXPECT_NE(chinese.find(c.engine), std::string::npos) << chinese;
        EXPECT_NE(english.find(c.engine), std::string::npos) << english;
    }
    // A server's failures name the server and its connection, never a file; busy is the same.
    const Case server[] = {
        {SQLITE_IOERR, "server closed the connection unexpectedly", "与数据库服务器的连接中断",
         "connection to the database server failed"},
        {SQLITE_READONLY, "cannot execute INSERT in a read-only transaction", "只允许读取",
         "allows only reading"},
        {SQLITE_CANTOPEN, "database \"depot\" does not exist", "服务器上的数据库",
         "database on the server"},
        {SQLITE_AUTH, "password authentication failed", "拒绝了访问", "refused access"},
        {SQLITE_FULL, "could not extend file", "服务器的磁盘已满", "server's disk is full"},
        {SQLITE_BUSY, "deadlock detected", "数据库正被另一个程序使用", "the database is busy"},
    };
    for (const Case& c : server) {
        const std::string chinese = EngineReasonText(c.code, c.engine, ReasonOrigin::Server);
        const std::string english = EngineReasonLogText(c.code, c.engine, ReasonOrigin::Server);
        EXPECT_NE(chinese.find(c.chinese), std::string::npos) << chinese;
        EXPECT_NE(english.find(c.english), std::string::npos) << english;
        EXPECT_NE(chinese.find(c.engine), std::string::npos) << chinese;
        EXPECT_EQ(chinese.find("数据库文件"), std::string::npos) << chinese;
        EXPECT_EQ(english.find("database file"), std::string::npos) << english;
    }
    EXPECT_TRUE(IsBusyCode(SQLITE_BUSY_RECOVERY));
    EXPECT_TRUE(IsBusyCode(SQLITE_LOCKED));
    EXPECT_FALSE(IsBusyCode(SQLITE_READONLY));
}

}  // namespace
