// Free pages given back in small steps on a file of this version, never on an older file's
// layout until it is converted; the conversion keeps every row and is done once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/data/FreeSpace.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {

// Reads the file's raw bytes, so that two calls can show that nothing in it changed, not even
// outside the rows.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The filler rows, and the engine's check of the file.
struct Scan {
    // Stays -1 when the count could not be read, which tells that apart from an empty table.
    long long rows = -1;
    std::string integrity;
};

// Uses a read-only connection of its own, so looking at the file cannot change it. If a statement
// cannot be prepared, st is null, the step returns no row and the default stays.
Scan ScanFile(const std::string& path) {
    Scan s;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM filler", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW)
        s.rows = sqlite3_column_int64(st, 0);
    // Each statement is finalized before st is used again; sqlite3_close() refuses to close while
    // one is still open.
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    // The check returns the single row "ok" for a sound file, otherwise rows of problems, of which
    // the first is kept.
    if (sqlite3_step(st) == SQLITE_ROW)
        s.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

// Calls the step until nothing is free, then checks the sum of the steps against the free pages,
// the file's size and the rows counted beforehand.
TEST(FreeSpace, ANewFileGivesItsFreePagesBackInStepsOfTheGivenSize) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    test::AddFillerAndFreeSpace(db, 200'000, 2'000'000);
    const FreeSpace before = ReadFreeSpace(db);
    ASSERT_TRUE(before.read) << before.reason;
    EXPECT_EQ(before.layout, FreePageLayout::Incremental);
    ASSERT_GE(before.freePages * before.pageSize, 2'000'000);
    const long long rows = ScanFile(db).rows;
    const auto size = fs::file_size(db);

    int steps = 0;
    int64_t freed = 0;
    FreeStep step;
    // The last step outlives the loop, so the reason for stopping can be checked below.
    while ((step = GiveBackFreePages(db, 100)).outcome == FreeStepOutcome::Freed) {
        EXPECT_LE(step.freed, 100);
        // A step that reported Freed with no pages would keep the loop going without progress.
        EXPECT_GT(step.freed, 0);
        freed += step.freed;
        ASSERT_LT(++steps, 1000);
    }
    EXPECT_EQ(step.outcome, FreeStepOutcome::NothingFree) << step.reason;
    EXPECT_EQ(freed, before.freePages);
    // Rounded down, as the last step may be short: 489 free pages would give 4 here and take at
    // least 5 steps.
    EXPECT_GE(steps, static_cast<int>(before.freePages / 100));
    // The pages must leave the file itself and not just the free list, so it shrinks by exactly
    // their bytes.
    EXPECT_EQ(fs::file_size(db), size - static_cast<uintmax_t>(freed * before.pageSize));
    EXPECT_EQ(ReadFreeSpace(db).freePages, 0);
    const Scan after = ScanFile(db);
    EXPECT_EQ(after.rows, rows);
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_FALSE(fs::exists(db + "-journal"));
}

// Another connection's lock: the step gives up at once (no wait: it runs on the user-interface
// thread) and the file is as it was; the other connection's work goes on.
TEST(FreeSpace, AStepNeverWaitsForAnotherConnection) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    test::AddFillerAndFreeSpace(db, 100'000, 1'000'000);
    // A plain BEGIN takes no lock; the SELECT after it takes the shared one and holds it until
    // COMMIT. BEGIN IMMEDIATE takes the write lock at once.
    for (const char* lock : {"BEGIN; SELECT count(*) FROM goods;",  // a reader
                             "BEGIN IMMEDIATE; INSERT INTO filler VALUES (2, x'00');"}) {
        SCOPED_TRACE(lock);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, lock, nullptr, nullptr, nullptr), SQLITE_OK);
        // Read after the other connection has done its work, so that any difference can only come
        // from the step.
        const std::string before = Contents(db);
        const FreeStep step = GiveBackFreePages(db);
        EXPECT_EQ(step.outcome, FreeStepOutcome::Busy) << step.reason;
        EXPECT_EQ(Contents(db), before);
        // The commit must still succeed, which shows that the step left no lock behind.
        EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }
    // With the locks gone the same call frees pages, so they alone were the reason for Busy.
    EXPECT_EQ(GiveBackFreePages(db).outcome, FreeStepOutcome::Freed);
}

TEST(FreeSpace, AnOlderFileIsLeftAloneUntilConvertedOnce) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    test::AddFillerAndFreeSpace(db, 300'000, 0);
    test::MakeOlderLayout(db);
    // The free space is made after the layout is changed, so the older file does have free pages
    // for the step to leave alone.
    test::AddFillerAndFreeSpace(db, 0, 1'500'000);
    const long long rows = ScanFile(db).rows;
    ASSERT_EQ(ReadFreeSpace(db).layout, FreePageLayout::None);

    const std::string before = Contents(db);
    // The refusal has its own outcome, which a caller can tell from NothingFree and Busy.
    EXPECT_EQ(GiveBackFreePages(db).outcome, FreeStepOutcome::NotIncremental);
    EXPECT_EQ(Contents(db), before);

    const LayoutConversion plan = PlanLayoutConversion(db);
    ASSERT_TRUE(plan.read) << plan.reason;
    EXPECT_TRUE(plan.needed);
    EXPECT_EQ(plan.bytes, static_cast<int64_t>(before.size()));
    EXPECT_GT(plan.estimatedSeconds, 0);
    EXPECT_NE(ConversionEstimateText(plan).find(" MB"), std::string::npos);

    const ConversionOutcome done = ConvertToIncrementalLayout(db);
    ASSERT_TRUE(done.ok) << done.reason;
    EXPECT_EQ(ReadFreeSpace(db).layout, FreePageLayout::Incremental);
    // The rewrite leaves the free pages out.
    EXPECT_LT(done.bytesAfter + 1'000'000, static_cast<int64_t>(before.size()));
    EXPECT_EQ(done.bytesAfter, static_cast<int64_t>(fs::file_size(db)));
    const Scan after = ScanFile(db);
    EXPECT_EQ(after.rows, rows);
    EXPECT_EQ(after.integrity, "ok");

    // Done once: a second time finds nothing to do and leaves the file as it is.
    EXPECT_FALSE(PlanLayoutConversion(db).needed);
    const std::string converted = Contents(db);
    // Having nothing to convert counts as success, not as a failure.
    EXPECT_TRUE(ConvertToIncrementalLayout(db).ok);
    EXPECT_EQ(Contents(db), converted);
    // From now on rows deleted give their pages back in steps.
    test::AddFillerAndFreeSpace(db, 0, 500'000);
    EXPECT_EQ(GiveBackFreePages(db).outcome, FreeStepOutcome::Freed);
}

// SQLite takes a file of no bytes for a new, empty database, so the empty case would be written to
// if the code did not refuse it first.
TEST(FreeSpace, FilesThatAreNoDatabaseAreNotTouched) {
    test::TempDir dir;
    for (const std::string& contents : {std::string(), std::string(8192, 'x')}) {
        const std::string path = dir.File("other.mdb");
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the calls below. The second round uses the same path, hence trunc.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
        EXPECT_NE(GiveBackFreePages(path).outcome, FreeStepOutcome::Freed);
        EXPECT_FALSE(ConvertToIncrementalLayout(path).ok);
        EXPECT_EQ(Contents(path), contents);
    }
    EXPECT_EQ(GiveBackFreePages(dir.File("missing.mdb")).outcome, FreeStepOutcome::Failed);
    EXPECT_FALSE(PlanLayoutConversion(dir.File("missing.mdb")).read);
    // SQLite can create a file when it opens one, so a mere look at a missing path must not leave
    // a database there.
    EXPECT_FALSE(fs::exists(dir.File("missing.mdb")));
}

}  // namespace
