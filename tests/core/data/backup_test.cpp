// Backups and restores of a database file: which files a restore accepts, what it keeps, how it
// tells work done after a backup, and how the rotating copies and the temporaries of killed
// backups are kept in order.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/data/Backup.h"
#include "core/data/CADODataBase.h"
#include "core/data/DatabaseUpgrade.h"
#include "core/data/RestoreChecks.h"
#include "core/data/Schema.h"
#include "core/data/Temporaries.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Runs SQL through a connection of its own, past the program's classes, and creates the file if it
// is missing. The message is copied and the connection closed before the result is asserted, so a
// failing statement leaves no handle or lock behind. A failure ends this helper, not the test that
// called it.
void Exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    const std::string why = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why << " in " << sql;
}

// Gives the first column of the first row as text. "(error)" means the statement could not be
// prepared, for example because a table is missing, and "(none)" means no row or a NULL, so a
// failed comparison tells which it was. The file is opened read-only, so looking at it cannot
// create or change it.
std::string One(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    std::string value = "(error)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        value = "(none)";
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    // The statement has to go before the connection: sqlite3_close refuses while a statement is
    // still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

std::string IdentityOf(const std::string& path) {
    return One(path, "SELECT id FROM shop");
}

// A shop database with one recognisable row: the company's name.
std::string MakeShop(const TempDir& dir, const std::string& name, const std::string& company) {
    const std::string path = dir.File(name);
    test::MakeDatabase(path);
    Exec(path, "INSERT INTO name (name) VALUES ('" + company + "')");
    return path;
}

std::string CompanyOf(const std::string& path) {
    return One(path, "SELECT name FROM name");
}

// Returns the file name even when the backup failed, so that calls can be nested. That is also why
// it uses EXPECT: ASSERT needs a function that returns void.
std::string BackupOf(const std::string& database, const std::string& file) {
    const BackupOutcome made = BackupDatabaseTo(database, file);
    EXPECT_TRUE(made.ok) << made.error;
    return file;
}

// Sets the time of path to five seconds after that of than, so path looks like the newer file of
// the two. Stamping the time spares the test from waiting for the clock.
void MakeOlderThan(const std::string& path, const std::string& than) {
    const auto later = fs::last_write_time(than) + std::chrono::seconds(5);
    fs::last_write_time(path, later);
}

// The identity is a value of 32 characters in the shop table. A backup has to carry it along
// unchanged, since a restore uses it to tell this shop's backups from another shop's.
TEST(ShopIdentity, MadeOnceWithTheDatabaseAndKeptByItsBackups) {
    TempDir dir;
    const std::string a = MakeShop(dir, "a.mdb", "A"), b = MakeShop(dir, "b.mdb", "B");
    EXPECT_EQ(IdentityOf(a).size(), 32u);
    EXPECT_NE(IdentityOf(a), IdentityOf(b));
    EXPECT_EQ(One(a, "SELECT count(*) FROM shop"), "1");
    EXPECT_EQ(IdentityOf(BackupOf(a, dir.File("a-copy.mdb"))), IdentityOf(a));
    const BackupOutcome rotating = MakeRotatingBackup(a, 3);
    ASSERT_TRUE(rotating.ok) << rotating.error;
    EXPECT_EQ(IdentityOf(rotating.file), IdentityOf(a));
}

TEST(ShopIdentity, UpgradeGivesAnOlderFileOneAndKeepsAnExistingOne) {
    TempDir dir;
    const std::string older = dir.File("older.mdb");
    test::MakeOlderDatabase(older, test::OlderShape{{"shop"}, {}});
    const std::string emptied = MakeShop(dir, "emptied.mdb", "E");
    // The table stays but its row is gone, so an upgrade that looked only for missing tables would
    // leave this file without an identity.
    Exec(emptied, "DELETE FROM shop");
    const std::string current = MakeShop(dir, "current.mdb", "C");
    // Read before the upgrade, to show afterwards that an existing identity was not replaced; a
    // new one would make the shop's earlier backups look like another shop's.
    const std::string before = IdentityOf(current);
    for (const std::string& path : {older, emptied, current}) {
        SCOPED_TRACE(path);
        {
            // The inner block closes this connection before the file is read again through a
            // separate one.
            test::OpenDatabase open(path);
            const SchemaUpgradeResult r = UpgradeSchema(open.db);
            ASSERT_TRUE(r.ok) << r.error;
            // Once the upgrade has run nothing may be left pending, or each later opening would
            // start it again.
            EXPECT_TRUE(PendingSchemaUpgrade(open.db).added.empty());
        }
        EXPECT_EQ(One(path, "SELECT count(*) FROM shop"), "1");
        EXPECT_EQ(IdentityOf(path).size(), 32u);
    }
    EXPECT_EQ(IdentityOf(current), before);
}

// Each attempt is made with force, so these refusals are ones force does not lift. The shop must
// still hold its own row after each of them.
TEST(Restore, RefusesAFileThatIsNotADatabaseOfThisProgram) {
    TempDir dir;
    const std::string shop = MakeShop(dir, "shop.mdb", "Shop");
    struct Case {
        const char* name;
        std::string sql;  // made into a fresh file, or applied to a copy of the shop
        bool fromShop;
        const char* why;
    };
    const Case cases[] = {
        {"empty.bak", "", false, "holds no tables"},
        {"other.db", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)", false,
         "has no table goods"},
        {"noadmin.bak", "DELETE FROM power", true, "no administrator"},
        {"nogoods.bak", "DROP TABLE goods", true, "has no table goods"},
        {"nocounter.bak",
         "CREATE TABLE w AS SELECT \"group\", goods FROM warehouse; DROP TABLE warehouse;"
         "ALTER TABLE w RENAME TO warehouse",
         true, "no column no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.File(c.name);
        // The good copy is made first and then damaged by the SQL of the case. Without a copy,
        // Exec creates the file itself, and the case with no SQL gets a file of zero bytes.
        if (c.fromShop)
            BackupOf(shop, file);
        if (!c.sql.empty())
            Exec(file, c.sql);
        else if (!c.fromShop)
            std::ofstream(file, std::ios::binary).flush();
        const BackupOutcome r = RestoreDatabase(file, shop, true);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("is not a database of this program"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
        EXPECT_EQ(CompanyOf(shop), "Shop");
    }
    // The refusals come before any copy of the database is kept, so not even the backup folder has
    // been made.
    EXPECT_FALSE(fs::exists(BackupFolderOf(shop)));
}

TEST(Restore, AnotherShopsBackupOnlyWithForceAndTheDatabaseIsKept) {
    TempDir dir;
    const std::string shop = MakeShop(dir, "shop.mdb", "Shop");
    // A separately made database has its own identity, which is what the refusal goes by; the
    // company's name is there only for the test to see which content is in place.
    const std::string other = BackupOf(MakeShop(dir, "other.mdb", "Other"), dir.File("o.bak"));
    const BackupOutcome refused = RestoreDatabase(other, shop, false);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("another shop"), std::string::npos) << refused.error;
    EXPECT_EQ(CompanyOf(shop), "Shop");

    const BackupOutcome forced = RestoreDatabase(other, shop, true);
    ASSERT_TRUE(forced.ok) << forced.error;
    EXPECT_EQ(CompanyOf(shop), "Other");
    // The overwritten database is there to go back to, and not among the rotating copies.
    ASSERT_FALSE(forced.keptCopy.empty());
    // The kept copy lies in the same folder as the rotating backups, yet ListBackups leaves it
    // out, so later rotations do not count it or delete it.
    EXPECT_EQ(fs::path(forced.keptCopy).parent_path(), fs::path(BackupFolderOf(shop)));
    EXPECT_EQ(CompanyOf(forced.keptCopy), "Shop");
    EXPECT_EQ(CheckDatabaseIntegrity(forced.keptCopy, false), "ok");
    EXPECT_TRUE(ListBackups(shop).empty());
    // Force is needed again: the database now carries the other shop's identity, while the kept
    // copy still has the first one.
    const BackupOutcome back = RestoreDatabase(forced.keptCopy, shop, true);
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(CompanyOf(shop), "Shop");
}

// Each case does one kind of work after the backup and expects the refusal to name where it was
// found: more log lines, a changed stock row, a counter that moved on, or a journal table the
// backup does not have.
TEST(Restore, TellsWorkAfterTheBackupByContentNotByFileTimes) {
    struct Case {
        const char* name;
        const char* work;  // done in the database after the backup
        const char* said;
    };
    const Case cases[] = {
        {"a journal line", "INSERT INTO log (operate) VALUES ('入库')", "log"},
        {"a stock line changed", "UPDATE warehouse SET amount = 7", "stock table"},
        {"a counter", "UPDATE paper SET input = input + 1", "paper.input"},
        {"a journal of a new month",
         "CREATE TABLE input202601 (no INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT);"
         "INSERT INTO input202601 (date) VALUES ('2026-01-05 00:00:00')",
         "input202601"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so the work of one cannot be found in the next.
        TempDir dir;
        const std::string shop = MakeShop(dir, "shop.mdb", "Shop");
        // These rows exist before the backup, so that the updates have a row to change and the log
        // case differs by one more line, not by having a log at all.
        Exec(shop,
             "INSERT INTO paper (input, output, clientin, clientout, goodsid) VALUES (1,1,1,1,1);"
             "INSERT INTO warehouse (\"group\", goods, amount, total) VALUES ('g', 'x', 1, 2);"
             "INSERT INTO log (operate) VALUES ('入库')");
        const std::string backup = BackupOf(shop, dir.File("b1.mdb"));
        Exec(shop, c.work);
        // A copy of the backup is newer than the database: the times say nothing.
        const std::string copy = dir.File("b1copy.mdb");
        fs::copy_file(backup, copy);
        // The copy is now dated five seconds after the database. A check by file times would take
        // the backup for the later state and let the restore overwrite the work.
        MakeOlderThan(copy, shop);
        const BackupOutcome refused = RestoreDatabase(copy, shop, false);
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.error.find("changed after this backup"), std::string::npos)
            << refused.error;
        EXPECT_NE(refused.error.find(c.said), std::string::npos) << refused.error;
        // A refused restore has replaced nothing, so it names no kept copy.
        EXPECT_TRUE(refused.keptCopy.empty());
        // The same file restores with force, which shows that only the later work stood in the
        // way.
        ASSERT_TRUE(RestoreDatabase(copy, shop, true).ok);
    }
}

TEST(Restore, ABackupOfTheSameContentRestoresWithoutForceWhateverTheTimes) {
    TempDir dir;
    const std::string shop = MakeShop(dir, "shop.mdb", "Shop");
    const std::string backup = BackupOf(shop, dir.File("b.mdb"));
    // The opposite of the case above: the times alone would suggest work after the backup,
    // although the content is equal.
    MakeOlderThan(shop, backup);  // the database looks newer than the backup
    const BackupOutcome r = RestoreDatabase(backup, shop, false);
    ASSERT_TRUE(r.ok) << r.error;
    // The overwritten database is kept even when nothing in it would be lost.
    EXPECT_TRUE(fs::exists(r.keptCopy));
    // A backup ahead of the database (its later work included) loses nothing either.
    Exec(backup, "INSERT INTO log (operate) VALUES ('出库'); UPDATE warehouse SET amount = 3");
    // The backup has a log line the database lacks. The comparison runs one way only: it asks what
    // the database has beyond the backup, not whether the two differ.
    const BackupOutcome ahead = RestoreDatabase(backup, shop, false);
    EXPECT_TRUE(ahead.ok) << ahead.error;
}

TEST(Restore, TheDatabaseItselfIsRefusedAtOnce) {
    TempDir dir;
    const std::string shop = MakeShop(dir, "shop.mdb", "Shop");
    fs::create_symlink(shop, dir.File("link.mdb"));
    // Another program holds the write lock: a restore that got as far as the lock would wait
    // and blame it.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(shop.c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The same file by its own path, through a symbolic link and with an extra "./", so comparing
    // the paths as text would miss the last two.
    for (const std::string& file : {shop, dir.File("link.mdb"), dir.File("./shop.mdb")}) {
        const BackupOutcome r = RestoreDatabase(file, shop, true);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("is the database file itself"), std::string::npos) << r.error;
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

TEST(Backup, RotatingCopiesSortByTimeAndSequenceAndTheNewOneStays) {
    TempDir dir;
    const std::string shop = MakeShop(dir, "Depot.mdb", "Shop");
    // The folder is filled by hand with names out of order, so the result depends on the names and
    // not on the order of creation.
    const std::string folder = BackupFolderOf(shop);
    fs::create_directories(folder);
    for (const char* name :
         {"Depot-20250101-120000-10.mdb", "Depot-20250101-120000.mdb",
          "Depot-20250101-120000-2.mdb", "Depot-20241231-235959.mdb", "Depot-notes.mdb",
          "Depot-before-restore-20250101-120000.mdb", "Depot-20250101-120000.mdb.part-1-h-abcdef"})
        std::ofstream(folder + "/" + name).flush();
    std::vector<std::string> names;
    for (const std::string& f : ListBackups(shop)) names.push_back(fs::path(f).filename());
    // The sequence is compared as a number: as text, -10 would come before -2. A name without a
    // sequence is the first of its second. The notes, the copy kept by a restore and the
    // unfinished .part file are not rotating copies and are left out.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Depot-20241231-235959.mdb", "Depot-20250101-120000.mdb",
                         "Depot-20250101-120000-2.mdb", "Depot-20250101-120000-10.mdb"}));

    // Copies in one second with one kept: the last made is the one kept, also once the name
    // without a sequence is free again.
    TempDir fresh;
    const std::string db = MakeShop(fresh, "Depot.mdb", "Shop");
    // With one copy kept, making the second deletes the first and frees its name. If the third
    // then took that name within the same second, it would sort before the second and be deleted
    // as the older one, so the file just reported would be gone.
    for (int i = 0; i < 3; ++i) {
        const BackupOutcome made = MakeRotatingBackup(db, 1);
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_TRUE(fs::exists(made.file)) << made.file;
        EXPECT_EQ(ListBackups(db), std::vector<std::string>{made.file});
    }
}

TEST(Backup, NoFolderForADatabaseThatIsNotThere) {
    TempDir dir;
    const BackupOutcome r = MakeRotatingBackup(dir.File("nosuch.mdb"), 3);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no database file"), std::string::npos) << r.error;
    // The failure must come before the folder is made, or a mistyped path would leave an empty
    // folder behind.
    EXPECT_FALSE(fs::exists(dir.File("nosuch.bak")));
}

// Whether a temporary goes depends on who made it. On this machine the process number tells
// whether its maker still runs; for another machine, or a name without these parts, only the age
// of the file can tell.
TEST(Backup, TemporariesOfKilledBackupsAreRemovedAtTheNextOne) {
    TempDir dir;
    const std::string shop = MakeShop(dir, "Depot.mdb", "Shop");
    const std::string folder = BackupFolderOf(shop);
    fs::create_directories(folder);
    // A process number that is not running: a child that has ended.
    const pid_t gone = fork();
    // The child leaves through _exit, so it does not run the exit handlers or flush the buffered
    // output it inherited from the test program.
    if (gone == 0)
        _exit(0);
    int status = 0;
    // Waiting also clears the ended child from the process table; until then its number would
    // still count as an existing process.
    waitpid(gone, &status, 0);
    // x.part-PID-HOST-UNIQUE: this machine's name as the temporaries carry it.
    const std::string ours = TemporaryNameBeside("x", "part").substr(7);
    const size_t afterPid = ours.find('-') + 1;
    // The host runs from the first hyphen to the last, so a machine name with hyphens of its own
    // is taken whole.
    const std::string host = ours.substr(afterPid, ours.rfind('-') - afterPid);
    const std::string dead =
        "Depot-20250101-120000.mdb.part-" + std::to_string(gone) + "-" + host + "-abcdef";
    // This carries the test's own process number, which is certainly running, so it stands for a
    // backup still being written and must stay.
    const std::string live =
        "Depot-20250101-120001.mdb.part-" + std::to_string(getpid()) + "-" + host + "-abcdef";
    // The process numbers 12 and 13 belong to another host and say nothing here. The two files
    // differ only in age: this one is dated back below, the other keeps its fresh time.
    const std::string elsewhereOld = "Depot-20250101-120002.mdb.part-12-till9-abcdef";
    const std::string elsewhereNew = "Depot-20250101-120003.mdb.part-13-till9-abcdef";
    // There is no host in this name, so the number cannot be taken for a process of this machine
    // and age decides.
    const std::string earlierVersion = "Depot-20250101-120004.mdb.part-123456789";
    for (const std::string& name :
         {dead, dead + "-journal", live, elsewhereOld, elsewhereNew, earlierVersion})
        std::ofstream(folder + "/" + name) << "partial";
    // Twenty-five hours puts the files just over a day back.
    const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(25);
    fs::last_write_time(folder + "/" + elsewhereOld, dayAgo);
    fs::last_write_time(folder + "/" + earlierVersion, dayAgo);
    // The cleaning is part of making a rotating backup, so the files and their times have to be in
    // place before this call.
    ASSERT_TRUE(MakeRotatingBackup(shop, 5).ok);
    // The -journal file is the one SQLite keeps beside a database being written; it goes together
    // with the dead temporary it belongs to.
    for (const auto& [name, stays] :
         std::vector<std::pair<std::string, bool>>{{dead, false},
                                                   {dead + "-journal", false},
                                                   {live, true},
                                                   {elsewhereOld, false},
                                                   {elsewhereNew, true},
                                                   {earlierVersion, false}})
        EXPECT_EQ(fs::exists(folder + "/" + name), stays) << name;
}

}  // namespace
}  // namespace kestrel
