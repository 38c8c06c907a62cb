// The forward-only reader: the same Jet texts and parameter values as the row set, each row's
// values read in place (nulls as empty, 0 and null dates), and failures with their reason.
#include <gtest/gtest.h>

#include "core/data/CADOForwardReader.h"
#include "core/data/CADORecordset.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"

using namespace kestrel;

namespace {

// Runs each test once for every engine, on a database of its own with a connection already open.
class ForwardReaderOnEngine : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER(GetParam());
        database = std::make_unique<test::TestDatabase>(GetParam());
        // The connection below is opened from this database's Source(), so setting up stops here
        // if it is not ready.
        ASSERT_TRUE(database->Ready());
        open = std::make_unique<test::OpenDatabase>(database->Source());
    }
    bool OnServer() const { return GetParam() == test::Engine::Server; }
    // Declared before open on purpose of order: members are destroyed in reverse, so the
    // connection goes before the database it uses.
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<test::OpenDatabase> open;
};

INSTANTIATE_TEST_SUITE_P(BothEngines, ForwardReaderOnEngine, test::BothEngines(), test::EngineName);

TEST_P(ForwardReaderOnEngine, ReadsWhatTheRowSetReads) {
    {
        // The row set lives only in this block, so it is gone before the reader opens its query.
        CADORecordset rs(open->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM log"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("operate", "修改");
        rs.WriteField("date", DateTime::Make(2026, 1, 5, 7, 8, 9));
        rs.WriteField("group", "饮料");
        rs.WriteField("amount", 2.5);
        ASSERT_TRUE(rs.SaveRow());
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("operate", "删除");  // group, date and amount left empty
        ASSERT_TRUE(rs.SaveRow());
    }
    CADOForwardReader reader(open->db);
    // The value "x" matches neither row, so both come back. The column group is written with
    // brackets and without, and both forms must work although GROUP is an SQL keyword. The
    // descending order puts the row with a group first.
    ASSERT_TRUE(
        reader.Open("SELECT [operate], [date], [group], amount FROM log WHERE "
                    "[operate] <> ? ORDER BY group DESC",
                    {"x"}))
        << reader.LastErrorText();
    // "DATE" is asked for in capitals while the query says [date]: names are matched without
    // regard to case.
    const int operate = reader.ColumnIndex("operate"), date = reader.ColumnIndex("DATE"),
              group = reader.ColumnIndex("group"), amount = reader.ColumnIndex("amount");
    // These are ASSERTs because an index of -1 would otherwise be passed to the reads below.
    ASSERT_GE(operate, 0);
    ASSERT_GE(date, 0);
    ASSERT_GE(group, 0);
    ASSERT_GE(amount, 0);
    EXPECT_EQ(reader.ColumnIndex("no such column"), -1);

    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Text(operate), "修改");
    EXPECT_EQ(reader.Text(group), "饮料");
    EXPECT_EQ(reader.Date(date), DateTime::Make(2026, 1, 5, 7, 8, 9));
    EXPECT_DOUBLE_EQ(reader.Number(amount), 2.5);
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Text(operate), "删除");
    EXPECT_EQ(reader.Text(group), "");
    EXPECT_TRUE(reader.Date(date).isNull);
    EXPECT_EQ(reader.Number(amount), 0);
    EXPECT_EQ(reader.Number(operate), 0);  // a text is no number
    EXPECT_FALSE(reader.Next());
    // Next() returns false both at the end and after a failure; Failed() tells the two apart.
    EXPECT_FALSE(reader.Failed());

    // SELECT * skips the row id the translation adds.
    ASSERT_TRUE(reader.Open("SELECT * FROM log ORDER BY operate"));
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.Text(reader.ColumnIndex("operate")), "修改");
    EXPECT_EQ(reader.ColumnIndex("__rowid"), -1);

    // A missing table, a date that does not exist, a statement that is no SELECT, and a parameter
    // without a value.
    const std::pair<std::string, std::vector<std::string>> bad[] = {
        {"SELECT * FROM nosuchtable", {}},
        {"SELECT * FROM log WHERE [date] = #2026-02-30#", {}},
        {"DELETE FROM log", {}},
        {"SELECT * FROM log WHERE [operate] = ?", {}},
    };
    for (const auto& [query, params] : bad) {
        EXPECT_FALSE(reader.Open(query, params)) << query;
        EXPECT_TRUE(reader.Failed()) << query;
        EXPECT_NE(reader.LastErrorText().find("Description = "), std::string::npos) << query;
        // The SELECT * above still had a row unread, so a failed Open() must not leave the earlier
        // result readable.
        EXPECT_FALSE(reader.Next());
    }
    // This connection was never opened, so the reader has nothing to query.
    CADODataBase closed;
    CADOForwardReader none(closed);
    EXPECT_FALSE(none.Open("SELECT * FROM log"));
}

}  // namespace
