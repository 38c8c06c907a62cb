// kestrel-admin upgrade rewrites a file of an older layout once, after its backup and saying how
// long it takes; kestrel-admin compact gives every free page back at once, after a backup.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/data/FreeSpace.h"
#include "fixtures/Databases.h"
#include "tools/AdminReportRun.h"

using namespace kestrel;
using namespace kestrel::test;
namespace fs = std::filesystem;

namespace {

// Runs upgrade and compact on databases holding many free pages and judges them by exit status,
// printed text, file size and the number of backups. Both tests run their command twice: the first
// run must shrink the file and leave one backup, the second must find nothing to do and leave that
// count alone. Backups counts the entries of the Depot.bak folder beside the database, and a
// folder not yet made counts as 0.
size_t Backups(const TempDir& dir) {
    const fs::path folder = dir.Path() / "Depot.bak";
    if (!fs::exists(folder))
        return 0;
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(AdminUpgrade, AnOlderLayoutIsRewrittenOnceAfterABackupSayingHowLong) {
    TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    MakeDatabase(db);
    MakeOlderLayout(db);
    AddFillerAndFreeSpace(db, 100'000, 1'000'000);
    // Taken after the free space is added and before the upgrade, so it is the size the rewrite
    // has to beat.
    const auto size = fs::file_size(db);

    const AdminOutcome first = RunAdmin({"upgrade", "--db", db}, dir);
    EXPECT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("backup: "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("free pages are given back in small steps: about"), std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("rewritten in "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("upgraded: 1 changes"), std::string::npos) << first.out;
    EXPECT_EQ(Backups(dir), 1u);
    EXPECT_EQ(ReadFreeSpace(db).layout, FreePageLayout::Incremental);
    // The file must lose more than 800,000 of the 1,000,000 bytes asked for as free space. The
    // margin is added on the left because the sizes are unsigned: a subtraction would wrap round
    // if the file had grown.
    EXPECT_LT(fs::file_size(db) + 800'000, size);

    const AdminOutcome second = RunAdmin({"upgrade", "--db", db}, dir);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("up to date: nothing to upgrade"), std::string::npos) << second.out;
    EXPECT_EQ(Backups(dir), 1u);
}

TEST(AdminCompact, GivesEveryFreePageBackAfterABackup) {
    TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    MakeDatabase(db);
    AddFillerAndFreeSpace(db, 100'000, 600'000);
    const auto size = fs::file_size(db);
    const AdminOutcome done = RunAdmin({"compact", "--db", db}, dir);
    EXPECT_EQ(done.status, 0) << done.out << done.err;
    EXPECT_NE(done.out.find("compacted Depot.mdb"), std::string::npos) << done.out;
    EXPECT_EQ(Backups(dir), 1u);
    EXPECT_LT(fs::file_size(db) + 500'000, size);
    EXPECT_EQ(ReadFreeSpace(db).freePages, 0);

    // Nothing free: nothing rewritten, no backup; what is no database is refused.
    const AdminOutcome again = RunAdmin({"compact", "--db", db}, dir);
    // Having nothing to give back is no failure, so the status stays 0 and only the text tells the
    // two runs apart.
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("did not compact"), std::string::npos) << again.out;
    EXPECT_EQ(Backups(dir), 1u);
    EXPECT_EQ(RunAdmin({"compact", "--db", dir.File("missing.mdb")}, dir).status, 2);
    EXPECT_EQ(RunAdmin({"compact"}, dir).status, 2);
}

}  // namespace
