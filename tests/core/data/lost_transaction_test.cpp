// A transaction the engine rolled back by itself (a full disk, an I/O error) fails the whole
// unit of work: no savepoint, statement or commit after it runs outside a transaction, and the
// unit's levels unwind with the failure that lost it.
#include <gtest/gtest.h>

#include "core/data/CADORecordset.h"
#include "core/data/Engine.h"
#include "core/data/TransactionGuard.h"
#include "fixtures/Databases.h"
#include "fixtures/FaultyVfs.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

using Fault = test::FaultyVfs::Fault;

bool AddMode(CADODataBase& db, const std::string& name) {
    CADORecordset rs(db);
    return rs.OpenQuery("SELECT * FROM modein") && rs.BeginAppend() &&
           rs.WriteField("name", name) && rs.SaveRow();
}

long Modes(const std::string& path) {
    test::OpenDatabase d(path);
    CADORecordset rs(d.db);
    EXPECT_TRUE(rs.OpenQuery("SELECT * FROM modein"));
    return rs.RowCount();
}

// Writes enough in a savepoint that the engine has to spill pages to the file (and so can
// fail a write of the database itself, not only of its journal).
bool AddManyModes(CADODataBase& db, int from, int count) {
    for (int i = from; i < from + count; ++i)
        if (!AddMode(db, "方式" + std::to_string(i) + std::string(200, 'x')))
            return false;
    return true;
}

TEST(LostTransaction, NothingAfterTheEnginesRollbackRunsAndTheUnitFailsWithItsReason) {
    test::TempDir dir;
    const std::string path = dir.File("a.mdb");
    test::MakeDatabase(path);
    test::FaultyVfs vfs;
    {
        test::OpenDatabase d(path);
        // A small page cache, so that a big savepoint writes into the file before its commit.
        ASSERT_EQ(d.db.EngineConnection()->Exec("PRAGMA cache_size = 2"), SQLITE_OK);
        TransactionGuard unit(d.db);
        ASSERT_TRUE(unit.Active());
        ASSERT_TRUE(AddMode(d.db, "before"));
        {
            TransactionGuard row(d.db);
            ASSERT_TRUE(row.Active());
            vfs.Arm(Fault::Full, 1);
            EXPECT_FALSE(AddManyModes(d.db, 0, 400));
            vfs.Disarm();
            EXPECT_TRUE(d.db.WorkLost());
            EXPECT_FALSE(row.Commit());
            EXPECT_EQ(row.FailureReason(), TransactionFailure::Full) << row.FailureText();
        }
        EXPECT_EQ(d.db.TransactionLevel(), 1);
        // The engine runs in autocommit now: a write here would be durable on its own.
        EXPECT_FALSE(AddMode(d.db, "after"));
        TransactionGuard next(d.db);
        EXPECT_FALSE(next.Active()) << "a savepoint outside a transaction begins one of its own";
        EXPECT_EQ(next.FailureReason(), TransactionFailure::Full);
        EXPECT_FALSE(unit.Commit());
        EXPECT_EQ(unit.FailureReason(), TransactionFailure::Full);
        EXPECT_NE(unit.FailureText().find("nothing was saved"), std::string::npos)
            << unit.FailureText();
        EXPECT_EQ(d.db.TransactionLevel(), 0);
        EXPECT_FALSE(d.db.WorkLost());
        // The next unit works as ever.
        TransactionGuard again(d.db);
        ASSERT_TRUE(again.Active());
        ASSERT_TRUE(AddMode(d.db, "again"));
        EXPECT_TRUE(again.Commit()) << again.FailureText();
    }
    EXPECT_EQ(Modes(path), 1);
}

TEST(LostTransaction, ARefusedRowInASavepointLeavesTheUnitSound) {
    // A failure that the engine rolls back alone (here a statement that does not run) costs
    // the row only, as before.
    test::TempDir dir;
    const std::string path = dir.File("a.mdb");
    test::MakeDatabase(path);
    {
        test::OpenDatabase d(path);
        TransactionGuard unit(d.db);
        ASSERT_TRUE(AddMode(d.db, "one"));
        {
            TransactionGuard row(d.db);
            ASSERT_TRUE(AddMode(d.db, "rolled back"));
            CADORecordset rs(d.db);
            EXPECT_FALSE(rs.OpenQuery("SELECT * FROM no_such_table"));
            EXPECT_FALSE(d.db.WorkLost());
        }
        ASSERT_TRUE(AddMode(d.db, "two"));
        EXPECT_TRUE(unit.Commit()) << unit.FailureText();
    }
    EXPECT_EQ(Modes(path), 2);
}

}  // namespace
}  // namespace kestrel
