// A database left with the journal of a transaction its program did not finish (killed in the
// middle of a write): a backup lets the engine roll that transaction back first and copies the
// database as it was before it, instead of failing on a file it may only read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/data/Backup.h"
#include "core/data/CADORecordset.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

long Modes(const std::string& path) {
    test::OpenDatabase d(path);
    CADORecordset rs(d.db);
    EXPECT_TRUE(rs.OpenQuery("SELECT * FROM modein"));
    return rs.RowCount();
}

TEST(HotJournal, ABackupRollsTheUnfinishedTransactionBackFirst) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    // A child writes more than its page cache holds inside a transaction (so the database file
    // itself is written to, with the old pages in the journal) and dies without ending it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(
            h,
            "PRAGMA cache_size = 2; BEGIN; "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO modein (name) SELECT printf('%0200d', i) FROM n;",
            nullptr, nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(db + "-journal")) << "the child left no journal";
    ASSERT_GT(fs::file_size(db + "-journal"), 0u);

    const std::string copy = dir.File("copy.mdb");
    const BackupOutcome backup = BackupDatabaseTo(db, copy);
    ASSERT_TRUE(backup.ok) << backup.error;
    EXPECT_EQ(Modes(copy), 0);
    EXPECT_EQ(Modes(db), 0);
}

}  // namespace
}  // namespace kestrel
