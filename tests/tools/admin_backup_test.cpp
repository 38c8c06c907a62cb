// kestrel-admin backup and restore as a script runs them: what they print, their exit status
// and what is on disk afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/data/Backup.h"
#include "core/data/Schema.h"
#include "fixtures/TempDir.h"
#include "tools/AdminReportRun.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using test::AdminOutcome;
using test::RunAdmin;
using test::TempDir;

// Runs backup, restore and a few neighbouring commands against a database in a temporary folder
// and judges them by exit status, printed text and the files left behind. Every test has its own
// TempDir, and all but the last make their database with NewShop. NewShop reports a failed
// creation but still returns the path, so the test goes on. A refused restore is expected to exit
// with 1, a wrong option value or a database that is not there with 2.
std::string NewShop(const TempDir& dir, const std::string& name) {
    std::string error;
    EXPECT_TRUE(CreateNewDatabase(dir.File(name), &error)) << error;
    return dir.File(name);
}

TEST(AdminRestore, RefusesAnEmptyFileAndKeepsTheShop) {
    TempDir dir;
    const std::string shop = NewShop(dir, "shop.mdb");
    // The temporary stream creates a file of zero bytes and closes it at the end of the statement,
    // before restore looks at it.
    std::ofstream(dir.File("empty.bak")).flush();
    const AdminOutcome r = RunAdmin({"restore", dir.File("empty.bak"), "--db", shop}, dir);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("is not a database of this program"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("restored"), std::string::npos) << r.out;
    EXPECT_EQ(CheckDatabaseIntegrity(shop, false), "ok");
    EXPECT_EQ(RunAdmin({"check", "--db", shop}, dir).status, 0);
}

TEST(AdminRestore, SaysWhereTheDatabaseAsItWasIsKept) {
    TempDir dir;
    const std::string shop = NewShop(dir, "shop.mdb");
    ASSERT_EQ(RunAdmin({"backup", "--db", shop, "--to", dir.File("b1.mdb")}, dir).status, 0);
    const AdminOutcome r = RunAdmin({"restore", dir.File("b1.mdb"), "--db", shop}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string key = "the database as it was before is kept in ";
    const size_t at = r.out.find(key);
    // Must stop the test here: with npos, at + key.size() would wrap round to a small offset and
    // the next line would cut out unrelated text.
    ASSERT_NE(at, std::string::npos) << r.out;
    // The path runs from the end of the key to the end of that line. With at = 20, a key of 41
    // characters and the newline at 80, it starts at 61 and is 80 - 20 - 41 = 19 long.
    const std::string kept = r.out.substr(at + key.size(), r.out.find('\n', at) - at - key.size());
    EXPECT_TRUE(fs::is_regular_file(kept)) << kept;
    EXPECT_EQ(CheckDatabaseIntegrity(kept, false), "ok");
}

TEST(AdminRestore, ACopyOfAnOlderBackupDoesNotPassForTheNewerDatabase) {
    TempDir dir;
    const std::string shop = NewShop(dir, "shop.mdb");
    ASSERT_EQ(RunAdmin({"backup", "--db", shop, "--to", dir.File("b1.mdb")}, dir).status, 0);
    std::ofstream(dir.File("goods.csv")) << "category,name,unit\n饮料,可乐,瓶\n";
    ASSERT_EQ(RunAdmin({"import", "goods", dir.File("goods.csv"), "--db", shop}, dir).status, 0);
    fs::copy_file(dir.File("b1.mdb"), dir.File("b1copy.mdb"));
    // Makes the copy look five seconds newer than the shop although its content is from before the
    // import, so a comparison of file times alone would let it through.
    fs::last_write_time(dir.File("b1copy.mdb"),
                        fs::last_write_time(shop) + std::chrono::seconds(5));
    const AdminOutcome r = RunAdmin({"restore", dir.File("b1copy.mdb"), "--db", shop}, dir);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find("changed after this backup"), std::string::npos) << r.err;
}

TEST(AdminRestore, TheDatabaseItselfIsRefused) {
    TempDir dir;
    const std::string shop = NewShop(dir, "shop.mdb");
    const AdminOutcome r = RunAdmin({"restore", shop, "--db", shop}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is the database file itself"), std::string::npos) << r.err;
}

TEST(AdminBackup, KeepTakesAWholeNumberOnly) {
    TempDir dir;
    const std::string shop = NewShop(dir, "shop.mdb");
    // A lenient parser would read 3 from "3x", "3.0" and " 3". "0" and "-1" are whole numbers but
    // must be refused as well.
    for (const char* keep : {"3x", "x3", "0", "-1", " 3", "3.0"}) {
        SCOPED_TRACE(keep);
        for (const char* command : {"backup", "upgrade"}) {
            const AdminOutcome r = RunAdmin({command, "--db", shop, "--keep", keep}, dir);
            EXPECT_EQ(r.status, 2) << r.out;
            EXPECT_NE(r.err.find("--keep takes a number"), std::string::npos) << r.err;
        }
    }
    // Checked before the good run below, which may make the folder itself; here none of the twelve
    // refused runs may have left one.
    EXPECT_FALSE(fs::exists(BackupFolderOf(shop)));
    EXPECT_EQ(RunAdmin({"backup", "--db", shop, "--keep", "3"}, dir).status, 0);
}

TEST(AdminBackup, TwoCopiesInOneSecondWithOneKeptKeepTheSecond) {
    TempDir dir;
    const std::string shop = NewShop(dir, "shop.mdb");
    for (int i = 0; i < 3; ++i) {
        const AdminOutcome r = RunAdmin({"backup", "--db", shop, "--keep", "1"}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        // The path starts after the first 8 characters and ends before " (integrity". If that text
        // is found at 40, the path is 40 - 8 = 32 characters long.
        const std::string file = r.out.substr(8, r.out.find(" (integrity") - 8);
        // Looked up after each run, so the copy just reported has to survive the pruning to one
        // that the same run does.
        EXPECT_TRUE(fs::is_regular_file(file)) << r.out;
    }
}

TEST(AdminBackup, DashIsStandardOutput) {
    TempDir dir;
    const std::string shop = NewShop(dir, "shop.mdb");
    const AdminOutcome r = RunAdmin({"backup", "--db", shop, "--to", "-"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir.File("-")));
    // Written in binary and by the string's length, so zero bytes inside the database come through
    // unchanged. The stream is closed before the check opens the file.
    std::ofstream(dir.File("copy.mdb"), std::ios::binary) << r.out;
    EXPECT_EQ(CheckDatabaseIntegrity(dir.File("copy.mdb"), false), "ok");
}

TEST(AdminBackup, ADatabaseThatIsNotThereLeavesNoFolder) {
    TempDir dir;
    const AdminOutcome r = RunAdmin({"backup", "--db", dir.File("nosuch.mdb")}, dir);
    EXPECT_EQ(r.status, 2);  // cannot open: as for every command
    // The name is that of the database with .bak in place of .mdb; a failed open must not leave
    // such a folder behind.
    EXPECT_FALSE(fs::exists(dir.File("nosuch.bak")));
}

}  // namespace
}  // namespace kestrel
