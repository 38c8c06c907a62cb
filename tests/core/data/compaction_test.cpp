// Compaction in place: only when there is space worth reclaiming, never while another connection
// holds a lock, never by replacing the file; stale targets of earlier versions removed.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/data/CADORecordset.h"
#include "core/data/Compaction.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so that a rewrite is noticed even when the size stays the
// same.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The inode number shows whether a path still names the same file. Writing in place keeps it,
// while renaming a new file over the old one changes it and leaves open connections on the old
// file.
ino_t Inode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
}

// Counts through a short-lived read-only connection, closed before returning so that it holds no
// lock during a compaction. A failed query gives -1, which no real count can match.
long long FillerRows(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM filler", -1, &st, nullptr);
    long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// The sizes kept and freed are in bytes and go straight to AddFillerAndFreeSpace.
struct SizeCase {
    const char* what;
    long long kept, freed;
    CompactionAction expected;
};

class CompactionBySize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CompactionBySize, RewritesInPlaceOnlyWhenWorthIt) {
    const SizeCase& c = GetParam();
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    test::AddFillerAndFreeSpace(db, c.kept, c.freed);
    const long long rows = FillerRows(db);
    // The snapshot is taken after the filler is in place and before the compaction, as the checks
    // below compare against it.
    const std::string before = Contents(db);
    const ino_t inode = Inode(db);

    const CompactionResult r = CompactIfWorthIt(db);
    EXPECT_EQ(r.action, c.expected) << c.what << ": " << r.reason;
    EXPECT_EQ(Inode(db), inode) << "the file was replaced";
    EXPECT_EQ(FillerRows(db), rows);
    EXPECT_FALSE(fs::exists(db + "-journal"));
    if (c.expected == CompactionAction::Compacted) {
        // At least nine tenths of the freed bytes must be gone: with 2,000,000 freed, the file
        // must shrink by more than 1,800,000. Adding on the left avoids an unsigned subtraction
        // that would wrap if the file had grown.
        EXPECT_LT(fs::file_size(db) + static_cast<uintmax_t>(c.freed) * 9 / 10, before.size());
        EXPECT_LT(r.pagesAfter, r.pagesBefore);
        EXPECT_EQ(r.pagesAfter * r.pageSize, static_cast<long long>(fs::file_size(db)));
    } else {
        EXPECT_EQ(Contents(db), before) << c.what << ": the file was rewritten";
        EXPECT_NE(r.reason.find("not worth"), std::string::npos) << r.reason;
    }
}

// Free space must be large both in itself and as a share of the file. The third case has 1.5 MB
// free, but in a file of about 31.5 MB; the fourth has more than half free, but only 0.6 MB.
// Neither is compacted.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CompactionBySize,
    ::testing::Values(
        SizeCase{"2 MB free of 3 MB", 1'000'000, 2'000'000, CompactionAction::Compacted},
        SizeCase{"a large file with 1 % free", 12'000'000, 120'000, CompactionAction::NotWorthIt},
        SizeCase{"1.5 MB free but only 5 % of a large file", 30'000'000, 1'500'000,
                 CompactionAction::NotWorthIt},
        SizeCase{"half free but under 1 MB", 400'000, 600'000, CompactionAction::NotWorthIt},
        SizeCase{"nothing free", 200'000, 0, CompactionAction::NotWorthIt}));

// Another connection's lock makes the compaction give up at once, leaving the file as it was.
TEST(Compaction, ABusyDatabaseIsSkippedWithALogLine) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    test::AddFillerAndFreeSpace(db, 100'000, 2'000'000);
    // A plain BEGIN takes no lock in SQLite. The SELECT after it takes a read lock that lasts
    // until the COMMIT below, while BEGIN IMMEDIATE claims the write lock at once. The last entry
    // also leaves a row waiting to be committed.
    for (const char* lock : {"BEGIN; SELECT count(*) FROM goods;",  // a reader
                             "BEGIN IMMEDIATE;",                    // a writer
                             "BEGIN IMMEDIATE; INSERT INTO filler VALUES (2, x'00');"}) {
        SCOPED_TRACE(lock);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, lock, nullptr, nullptr, nullptr), SQLITE_OK);
        const std::string before = Contents(db);

        std::ostringstream log;
        CompactionPolicy quick;
        // Keeps the wait for the lock short in each of the three rounds.
        quick.busyTimeoutMs = 50;
        const CompactionResult r = CompactAndLog(db, dir.File("Depot.tmp"), log, quick);
        EXPECT_EQ(r.action, CompactionAction::Busy) << r.reason;
        EXPECT_NE(log.str().find("compaction of Depot.mdb skipped: another program is using "
                                 "the database"),
                  std::string::npos)
            << log.str();
        EXPECT_EQ(Contents(db), before);
        // The other connection's work goes on undisturbed.
        EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
    // With the locks gone it is compacted, and what the writer committed is there.
    EXPECT_EQ(CompactIfWorthIt(db).action, CompactionAction::Compacted);
    // The filler makes 100,000 / 4000 + 1 = 26 rows, and the third round's writer committed one
    // more, so 27 are expected.
    EXPECT_EQ(FillerRows(db), 100'000 / 4000 + 1 + 1);
}

// A connection opened before the compaction and idle during it (a second copy of the program, a
// client machine) goes on writing to the same file afterwards, and its rows stay there.
TEST(Compaction, AnIdleConnectionKeepsWritingToTheCompactedFile) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    test::AddFillerAndFreeSpace(db, 100'000, 2'000'000);
    test::OpenDatabase idle(db);
    // The recordset lives only inside the lambda and the transaction is committed before it
    // returns true, so between calls the connection is open but holds no lock that would make the
    // compaction report Busy.
    auto addMode = [&](const std::string& name) {
        CADORecordset rs(idle.db);
        if (!idle.db.BeginWork() || !rs.OpenQuery("SELECT * FROM modein") || !rs.BeginAppend())
            return false;
        rs.WriteField("name", name);
        return rs.SaveRow() && idle.db.CommitWork();
    };
    // This first write makes the connection work with the file before its pages are rearranged, so
    // the second write shows that it copes with the change.
    ASSERT_TRUE(addMode("采购入库"));

    std::ostringstream log;
    ASSERT_EQ(CompactAndLog(db, dir.File("Depot.tmp"), log).action, CompactionAction::Compacted)
        << log.str();
    EXPECT_TRUE(addMode("退货入库")) << idle.db.LastErrorDescription();

    // A new connection looks the file up by its path. Had the compaction put another file there,
    // the idle connection would have written its second row to the old one and only 1 row would be
    // found here.
    test::OpenDatabase fresh(db);
    CADORecordset rs(fresh.db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM modein"));
    EXPECT_EQ(rs.RowCount(), 2);
    EXPECT_EQ(FillerRows(db), 100'000 / 4000 + 1);
}

TEST(Compaction, TheHookBeforeTheRewriteSeesTheFiguresAndMayCallItOff) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    test::AddFillerAndFreeSpace(db, 100'000, 2'000'000);
    const std::string before = Contents(db);
    CompactionResult seen;
    // The figures are copied out because they are checked after the call has returned. Returning
    // false calls the compaction off, and the text put into why ends up in the result's reason.
    auto refuse = [&](const CompactionResult& assessed, std::string* why) {
        seen = assessed;
        *why = "no backup could be made";
        return false;
    };
    CompactionResult r = CompactIfWorthIt(db, {}, refuse);
    EXPECT_EQ(r.action, CompactionAction::CalledOff);
    EXPECT_NE(r.reason.find("no backup could be made"), std::string::npos) << r.reason;
    // Free pages times page size must cover the 2,000,000 bytes that were freed, so the hook gets
    // real figures before anything is rewritten.
    EXPECT_GE(seen.freePagesBefore * seen.pageSize, 2'000'000);
    EXPECT_EQ(Contents(db), before);

    // The same file is tried again with a hook that agrees, which shows that the refusal left it
    // fit for compaction.
    r = CompactIfWorthIt(db, {}, [](const CompactionResult&, std::string*) { return true; });
    EXPECT_EQ(r.action, CompactionAction::Compacted) << r.reason;
}

TEST(Compaction, FilesThatAreNoDatabaseAreNotTouched) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::string contents;
    };
    for (const Case& c : {Case{"empty.mdb", ""}, Case{"text.mdb", std::string(8192, 'x')}}) {
        const std::string path = dir.File(c.name);
        std::ofstream(path, std::ios::binary) << c.contents;
        const CompactionResult r = CompactIfWorthIt(path);
        // SQLite takes an empty file for an empty database but rejects the text file, so the
        // outcomes may differ. The test only demands that neither is compacted and that the bytes
        // stay the same.
        EXPECT_NE(r.action, CompactionAction::Compacted) << c.name;
        EXPECT_EQ(Contents(path), c.contents) << c.name;
    }
    const CompactionResult missing = CompactIfWorthIt(dir.File("missing.mdb"));
    EXPECT_EQ(missing.action, CompactionAction::Failed);
    // Opening a missing path must not create a file there as a side effect.
    EXPECT_FALSE(fs::exists(dir.File("missing.mdb")));
}

TEST(Compaction, StaleTargetsOfEarlierVersionsAreRemovedOthersKept) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb"), tmp = dir.File("Depot.tmp");
    test::MakeDatabase(db);
    const std::string journalHead("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    struct Case {
        const char* what;
        const char* target;   // nullptr: no target file
        std::string journal;  // "-": no journal
        bool targetRemoved, journalRemoved;
    };
    // A target goes if it is a database copy, even a damaged one, or empty; other contents stay. A
    // journal is judged by its own first bytes, so it may stay although its target goes, as in the
    // last case.
    const Case cases[] = {
        {"a half-made copy with its journal", "copy", journalHead + std::string(600, '\1'), true,
         true},
        {"an empty copy", "", "-", true, true},
        {"a journal alone", nullptr, journalHead, true, true},
        {"someone's own file", "my notes", "-", false, true},
        {"a copy with a journal that is not one", "copy", "my notes", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case was meant to keep. CompactDatabaseFile refuses an existing
        // target, so a leftover would also break the next case that makes a copy.
        fs::remove(tmp);
        fs::remove(tmp + "-journal");
        // Here "copy" is a marker and not file contents: it asks for a real compacted copy. Other
        // strings are written as they are, and an empty one makes an empty file.
        if (c.target && std::string(c.target) == "copy") {
            ASSERT_TRUE(
                CompactDatabaseFile(MakeConnectionText(db, ""), MakeConnectionText(tmp, "")));
            fs::resize_file(tmp, fs::file_size(tmp) / 2);  // cut short, as a kill would
        } else if (c.target) {
            std::ofstream(tmp, std::ios::binary) << c.target;
        }
        if (c.journal != "-")
            std::ofstream(tmp + "-journal", std::ios::binary) << c.journal;

        std::ostringstream log;
        CompactAndLog(db, tmp, log);
        EXPECT_EQ(fs::exists(tmp), c.target && !c.targetRemoved) << log.str();
        // Without a journal the first half is false, so journalRemoved has no effect in the cases
        // marked "-".
        EXPECT_EQ(fs::exists(tmp + "-journal"), c.journal != "-" && !c.journalRemoved) << log.str();
        if (c.target && !c.targetRemoved) {
            EXPECT_NE(log.str().find("left Depot.tmp alone"), std::string::npos) << log.str();
        }
    }
    // After all the clearing up, the database itself must still open and have its tables.
    test::OpenDatabase open(db);
    EXPECT_TRUE(open.catalog.HasTable("goods"));
}

}  // namespace
