// Row sets: reads and their conversions, edit states, appends, deletes, transactions and the
// optimistic locking between two connections.
#include <gtest/gtest.h>

#include <functional>

#include "core/data/CADORecordset.h"
#include "core/data/Engine.h"
#include "core/data/SchemaInTransaction.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"

using namespace kestrel;

namespace {

class RecordsetTest : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER(GetParam());
        database = std::make_unique<test::TestDatabase>(GetParam());
        ASSERT_TRUE(database->Ready());
        open = std::make_unique<test::OpenDatabase>(database->Source());
    }
    void AddStock(const std::string& goods, double amount, double total) {
        CADORecordset rs(db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", "文具");
        rs.WriteField("goods", goods);
        rs.WriteField("amount", amount);
        rs.WriteField("total", total);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }
    double StockOf(CADODataBase& on, const std::string& goods) {
        CADORecordset rs(on);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM warehouse WHERE [goods] = ?", 0, {goods}));
        double v = -999;
        if (rs.RowCount() == 1)
            rs.ReadField("amount", v);
        return v;
    }
    CADODataBase& db() { return open->db; }
    test::TempDir dir;
    std::unique_ptr<test::TestDatabase> database;
    std::unique_ptr<test::OpenDatabase> open;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothEngines, RecordsetTest, test::BothEngines(), test::EngineName);

TEST_P(RecordsetTest, EmptyResultAndRerun) {
    CADORecordset rs(db());
    ASSERT_TRUE(rs.OpenQuery("  SELECT * FROM goods"));
    EXPECT_TRUE(rs.IsQueryOpen());
    EXPECT_EQ(rs.RowCount(), 0);
    EXPECT_TRUE(rs.AtEnd());
    EXPECT_EQ(rs.QueryText(), "SELECT * FROM goods");
    AddStock("铅笔", 1, 1);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
    ASSERT_TRUE(rs.OpenQuery(""));  // reruns the previous text
    EXPECT_EQ(rs.RowCount(), 1);
    rs.CloseQuery();
    EXPECT_FALSE(rs.IsQueryOpen());
}

TEST_P(RecordsetTest, ValuesRoundTripWithTheirConversions) {
    CADORecordset rs(db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM [decimal]"));
    EXPECT_FALSE(rs.WriteField("amount", 3));  // no BeginAppend/BeginEdit: nothing written
    ASSERT_TRUE(rs.BeginAppend());
    ASSERT_TRUE(rs.WriteField("amount", 3));
    ASSERT_TRUE(rs.WriteField("spec", -1));
    ASSERT_TRUE(rs.WriteField("paper1", 0));
    ASSERT_TRUE(rs.SaveRow());
    ASSERT_TRUE(rs.OpenQuery(""));
    ASSERT_EQ(rs.RowCount(), 1);
    rs.ToFirst();
    int amount = 0, spec = 0, paper1 = 7, unset = 7;
    std::string specText, paperText, amountText;
    EXPECT_TRUE(rs.ReadField("amount", amount));
    EXPECT_TRUE(rs.ReadField("spec", spec));
    EXPECT_TRUE(rs.ReadField("paper1", paper1));
    EXPECT_TRUE(rs.ReadField("user", unset));
    EXPECT_TRUE(rs.ReadField("SPEC", specText));  // names match without regard to case
    EXPECT_TRUE(rs.ReadField("paper1", paperText));
    EXPECT_TRUE(rs.ReadField("amount", amountText));
    EXPECT_EQ(amount, 3);
    EXPECT_EQ(spec, -1);
    EXPECT_EQ(paper1, 0);
    EXPECT_EQ(unset, 0);
    EXPECT_EQ(specText, "T");
    EXPECT_EQ(paperText, "F");
    EXPECT_EQ(amountText, "3");
    EXPECT_FALSE(rs.ReadField("nosuchcolumn", amount));

    // Empty text is stored as null and reads back as the empty text; dates null and set.
    CADORecordset fund(db());
    ASSERT_TRUE(fund.OpenQuery("SELECT * FROM fundin"));
    ASSERT_TRUE(fund.BeginAppend());
    fund.WriteField("clientid", 7);  // a number into a text column stores its digits
    fund.WriteField("remark", "");
    fund.WriteField("date", DateTime::Make(2026, 3, 4));
    fund.WriteField("total", 12.5);
    ASSERT_TRUE(fund.SaveRow());
    long no = 0;
    EXPECT_TRUE(fund.ReadField("no", no));  // the autonumber is readable at once
    EXPECT_EQ(no, 1);
    CADORecordset back(db());
    ASSERT_TRUE(
        back.OpenQuery("SELECT * FROM fundin WHERE [clientid] = ? AND [remark] IS NULL", 0, {"7"}));
    ASSERT_EQ(back.RowCount(), 1);
    std::string remark = "x", dateText, dzdateText = "x";
    DateTime date, dzdate;
    double total = 0, dateDays = 0;
    EXPECT_TRUE(back.ReadField("remark", remark));
    EXPECT_TRUE(back.ReadField("date", dateText, "%Y年%m月%d日"));
    EXPECT_TRUE(back.ReadField("date", date));
    EXPECT_TRUE(back.ReadField("date", dateDays));
    EXPECT_TRUE(back.ReadField("dzdate", dzdate));
    EXPECT_TRUE(back.ReadField("dzdate", dzdateText));
    EXPECT_TRUE(back.ReadField("total", total));
    EXPECT_EQ(remark, "");
    EXPECT_EQ(dateText, "2026年03月04日");
    EXPECT_EQ(date, DateTime::Make(2026, 3, 4));
    EXPECT_DOUBLE_EQ(dateDays, DateTime::Make(2026, 3, 4).ToDays());
    EXPECT_TRUE(dzdate.isNull);
    EXPECT_EQ(dzdateText, "");
    EXPECT_DOUBLE_EQ(total, 12.5);
    int intOfText = 5;
    EXPECT_FALSE(back.ReadField("clientid", intOfText));  // text has no integer read
    EXPECT_EQ(intOfText, 5);
}

TEST_P(RecordsetTest, WritesThatDoNotFitTheColumnFail) {
    CADORecordset rs(db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
    ASSERT_TRUE(rs.BeginAppend());
    EXPECT_FALSE(rs.WriteField("amount", "many"));
    ASSERT_TRUE(rs.BeginAppend());
    EXPECT_FALSE(rs.WriteField("no", 5L));  // numbered by the database
    ASSERT_TRUE(rs.BeginAppend());
    EXPECT_TRUE(rs.WriteField("amount", "2.5"));
    EXPECT_TRUE(rs.SaveRow());
    CADORecordset taster(db());
    ASSERT_TRUE(taster.OpenQuery("SELECT * FROM taster"));
    ASSERT_TRUE(taster.BeginAppend());
    EXPECT_FALSE(taster.WriteField("person", 70000L));  // a 2-byte column
    taster.CancelRow();
    EXPECT_EQ(taster.RowCount(), 0);
    // Rows of a join cannot be changed.
    CADORecordset join(db());
    ASSERT_TRUE(join.OpenQuery("SELECT * FROM warehouse, goods"));
    EXPECT_FALSE(join.BeginAppend());
}

TEST_P(RecordsetTest, AFailedWriteFailsItsRowsSave) {
    AddStock("铅笔", 10, 20);
    // Each first failure, on a new row and on a row being changed: the writes after it do
    // nothing, and the save fails with it and saves nothing.
    const struct {
        const char* what;
        std::function<bool(CADORecordset&)> write;
        const char* reason;
    } failures[] = {
        {"no such column", [](CADORecordset& r) { return r.WriteField("amuont", 1.0); },
         "no column named amuont"},
        {"not a number", [](CADORecordset& r) { return r.WriteField("amount", "many"); },
         "amount: "},
        {"numbered by the database", [](CADORecordset& r) { return r.WriteField("no", 5L); },
         "numbered by the database"},
        {"not a date",
         [](CADORecordset& r) { return r.WriteField("remark", DateTime::Make(2025, 2, 30)); },
         "not a valid date"},
    };
    for (const auto& f : failures) {
        for (bool append : {true, false}) {
            SCOPED_TRACE(std::string(f.what) + (append ? ", new row" : ", changed row"));
            CADORecordset rs(db());
            ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
            if (append) {
                ASSERT_TRUE(rs.BeginAppend());
                ASSERT_TRUE(rs.WriteField("goods", "橡皮"));
            } else {
                rs.BeginEdit();
            }
            EXPECT_FALSE(f.write(rs));
            EXPECT_FALSE(rs.WriteField("total", 99.0)) << "a write after the failure";
            EXPECT_FALSE(rs.SaveRow());
            EXPECT_NE(rs.LastErrorText().find(f.reason), std::string::npos) << rs.LastErrorText();
            EXPECT_EQ(rs.State(), CADORecordset::EditNone);
            // The next row starts afresh.
            if (append)
                ASSERT_TRUE(rs.BeginAppend());
            else
                rs.BeginEdit();
            EXPECT_FALSE(f.write(rs));
            EXPECT_FALSE(CADORecordset::SaveTogether({&rs}));
            CADORecordset check(db());
            ASSERT_TRUE(check.OpenQuery("SELECT * FROM warehouse"));
            EXPECT_EQ(check.RowCount(), 1);
            EXPECT_DOUBLE_EQ(StockOf(db(), "铅笔"), 10);
            rs.BeginEdit();
            EXPECT_TRUE(rs.WriteField("total", 21.0));
            EXPECT_TRUE(rs.SaveRow()) << rs.LastErrorText();
        }
    }
}

TEST_P(RecordsetTest, EditStatesAndSaving) {
    AddStock("铅笔", 10, 20);
    CADORecordset rs(db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
    EXPECT_TRUE(rs.SaveRow());  // nothing pending
    EXPECT_EQ(rs.State(), CADORecordset::EditNone);
    rs.BeginEdit();
    EXPECT_EQ(rs.State(), CADORecordset::EditEditing);
    ASSERT_TRUE(rs.WriteField("amount", 4.0));
    double pending = 0;
    EXPECT_TRUE(rs.ReadField("amount", pending));
    EXPECT_DOUBLE_EQ(pending, 4.0);
    rs.CancelRow();
    EXPECT_EQ(rs.State(), CADORecordset::EditNone);
    EXPECT_DOUBLE_EQ(StockOf(db(), "铅笔"), 10);
    rs.BeginEdit();
    rs.WriteField("amount", 4.0);
    ASSERT_TRUE(rs.SaveRow());
    EXPECT_DOUBLE_EQ(StockOf(db(), "铅笔"), 4);
    // Other writes on the same connection leave the rows readable and editable.
    AddStock("橡皮", 1, 1);
    rs.BeginEdit();
    rs.WriteField("total", 8.0);
    EXPECT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    // A pending row is dropped by CloseQuery.
    rs.BeginEdit();
    rs.WriteField("amount", 99.0);
    rs.CloseQuery();
    EXPECT_DOUBLE_EQ(StockOf(db(), "铅笔"), 4);
}

TEST_P(RecordsetTest, DeleteKeepsTheRowSetUsable) {
    AddStock("铅笔", 1, 1);
    AddStock("橡皮", 2, 2);
    CADORecordset rs(db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse ORDER BY goods"));
    ASSERT_EQ(rs.RowCount(), 2);
    ASSERT_TRUE(rs.DeleteRow());
    EXPECT_EQ(rs.RowCount(), 1);
    EXPECT_FALSE(rs.DeleteRow());  // the deleted row is gone
    rs.ToNext();
    std::string goods;
    EXPECT_TRUE(rs.ReadField("goods", goods));
    EXPECT_EQ(rs.RowCount(), 1);
    CADORecordset check(db());
    ASSERT_TRUE(check.OpenQuery("SELECT * FROM warehouse"));
    EXPECT_EQ(check.RowCount(), 1);
}

// Large results are kept in blocks that closed row sets hand on to the next ones: each row set
// reads its own rows, after another and beside another, whatever order the columns are read in.
TEST_P(RecordsetTest, LargeResultsOneAfterAnotherAndSideBySide) {
    constexpr int kRows = 5000;
    ASSERT_EQ(db().BeginWork(), 1);
    {
        CADORecordset add(db());
        ASSERT_TRUE(add.OpenQuery("SELECT * FROM warehouse WHERE [no] < 0"));
        for (int i = 0; i < kRows; ++i) {
            ASSERT_TRUE(add.BeginAppend());
            add.WriteField("group", i % 2 ? "文具" : "五金");
            add.WriteField("goods", "货品" + std::to_string(i));
            add.WriteField("amount", static_cast<double>(i));
            ASSERT_TRUE(add.SaveRow()) << add.LastErrorText();
        }
    }
    ASSERT_TRUE(db().CommitWork());
    auto check = [](CADORecordset& rs, int first, int step, bool goodsFirst) {
        int i = first;
        for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext(), i += step) {
            std::string goods, group;
            double amount = -1;
            if (goodsFirst) {
                rs.ReadField("goods", goods);
                rs.ReadField("amount", amount);
            } else {
                rs.ReadField("amount", amount);
                rs.ReadField("goods", goods);
            }
            rs.ReadField("group", group);
            if (goods != "货品" + std::to_string(i) || amount != i ||
                group != (i % 2 ? "文具" : "五金"))
                return ::testing::AssertionFailure()
                       << "row of " << i << ": " << goods << " " << amount << " " << group;
            goodsFirst = i % 7 != 0;  // the order of the reads changes now and then
        }
        return ::testing::AssertionSuccess();
    };
    {
        CADORecordset all(db());
        ASSERT_TRUE(all.OpenQuery("SELECT * FROM warehouse ORDER BY [amount]"));
        ASSERT_EQ(all.RowCount(), kRows);
        EXPECT_TRUE(check(all, 0, 1, true));
    }
    CADORecordset down(db());
    ASSERT_TRUE(down.OpenQuery("SELECT * FROM warehouse ORDER BY [amount] DESC"));
    CADORecordset odd(db());
    ASSERT_TRUE(
        odd.OpenQuery("SELECT * FROM warehouse WHERE [group] = ? ORDER BY [amount]", 0, {"文具"}));
    ASSERT_EQ(down.RowCount(), kRows);
    ASSERT_EQ(odd.RowCount(), kRows / 2);
    EXPECT_TRUE(check(down, kRows - 1, -1, false));
    EXPECT_TRUE(check(odd, 1, 2, true));
}

TEST_P(RecordsetTest, AnotherConnectionsChangeIsNeverOverwritten) {
    AddStock("铅笔", 10, 20);
    AddStock("橡皮", 5, 5);
    CADODataBase other;
    ASSERT_TRUE(other.Connect(open->connectionText));

    CADORecordset mine(db()), theirs(other);
    ASSERT_TRUE(mine.OpenQuery("SELECT * FROM warehouse WHERE [goods] = ?", 0, {"铅笔"}));
    ASSERT_TRUE(theirs.OpenQuery("SELECT * FROM warehouse WHERE [goods] = ?", 0, {"铅笔"}));
    theirs.BeginEdit();
    theirs.WriteField("amount", 7.0);
    ASSERT_TRUE(theirs.SaveRow());

    mine.BeginEdit();
    mine.WriteField("amount", 15.0);
    EXPECT_FALSE(mine.SaveRow());
    EXPECT_NE(mine.LastErrorText().find("CADORecordset Error"), std::string::npos);
    EXPECT_EQ(mine.State(), CADORecordset::EditNone);
    EXPECT_DOUBLE_EQ(StockOf(db(), "铅笔"), 7);  // their change stands

    // A row deleted by another connection cannot be changed or deleted here.
    CADORecordset a(db()), b(other);
    ASSERT_TRUE(a.OpenQuery("SELECT * FROM warehouse WHERE [goods] = ?", 0, {"橡皮"}));
    ASSERT_TRUE(b.OpenQuery("SELECT * FROM warehouse WHERE [goods] = ?", 0, {"橡皮"}));
    ASSERT_TRUE(b.DeleteRow());
    EXPECT_FALSE(a.DeleteRow());
    a.BeginEdit();
    a.WriteField("amount", 1.0);
    EXPECT_FALSE(a.SaveRow());
    EXPECT_DOUBLE_EQ(StockOf(db(), "橡皮"), -999);  // still gone, not re-created
}

// A column another connection adds (a journal's kept stock value, added by the first posting
// that needs it) is in the next row set of a text this connection ran before.
TEST_P(RecordsetTest, AColumnAnotherConnectionAddedIsRead) {
    AddStock("铅笔", 10, 20);
    auto columns = [&](CADODataBase& on) {
        CADORecordset rs(on);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM warehouse")) << rs.LastErrorText();
        return rs.ColumnCount();
    };
    const int before = columns(db());
    CADODataBase other;
    ASSERT_TRUE(other.Connect(open->connectionText));
    ASSERT_TRUE(AddColumnOver(other, "warehouse", "kept", ColumnType::Double));
    {
        CADORecordset rs(other);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        rs.BeginEdit();
        ASSERT_TRUE(rs.WriteField("kept", 2.5));
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }
    EXPECT_EQ(columns(db()), before + 1);
    CADORecordset rs(db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse")) << rs.LastErrorText();
    double kept = 0;
    EXPECT_TRUE(rs.ReadField("kept", kept));
    EXPECT_DOUBLE_EQ(kept, 2.5);
    // Also inside a transaction of this connection.
    ASSERT_TRUE(AddColumnOver(other, "warehouse", "kept2", ColumnType::Double));
    ASSERT_GT(db().BeginWork(), 0);
    EXPECT_EQ(columns(db()), before + 2);
    db().RollbackWork();
}

TEST_P(RecordsetTest, ARowSetOpenedToAppendHasTheColumnsAndNoRows) {
    AddStock("铅笔", 10, 20);
    auto append = [&](CADODataBase& on, const std::string& goods, long& no) {
        CADORecordset rs(on);
        EXPECT_TRUE(rs.OpenToAppend("SELECT * FROM warehouse WHERE [no] < 0"))
            << rs.LastErrorText();
        EXPECT_EQ(rs.RowCount(), 0);
        EXPECT_TRUE(rs.AtEnd());
        EXPECT_TRUE(rs.BeginAppend());
        EXPECT_TRUE(rs.WriteField("goods", goods));
        rs.WriteField("amount", 3.0);
        EXPECT_TRUE(rs.SaveRow()) << rs.LastErrorText();
        no = 0;
        EXPECT_TRUE(rs.ReadField("no", no));
        return rs.ColumnCount();
    };
    long first = 0, second = 0;
    const int before = append(db(), "钢笔", first);
    EXPECT_GT(first, 0);
    EXPECT_DOUBLE_EQ(StockOf(db(), "钢笔"), 3.0);
    // A column another connection added is among the columns, inside a transaction too.
    CADODataBase other;
    ASSERT_TRUE(other.Connect(open->connectionText));
    ASSERT_TRUE(AddColumnOver(other, "warehouse", "kept", ColumnType::Double));
    ASSERT_GT(db().BeginWork(), 0);
    EXPECT_EQ(append(db(), "毛笔", second), before + 1);
    EXPECT_GT(second, first);
    ASSERT_TRUE(db().CommitWork());
    EXPECT_DOUBLE_EQ(StockOf(db(), "毛笔"), 3.0);
    // A table that is not there is an error, as for any text.
    CADORecordset missing(db());
    EXPECT_FALSE(missing.OpenToAppend("SELECT * FROM nosuchtable WHERE [no] < 0"));
}

// A writer that reads back only the autonumber of what it appends gets it without the read-back
// where the engine keeps it as the row id, and never the row id where the column is another.
TEST_P(RecordsetTest, AnAppendedRowsAutonumberWithoutTheReadBack) {
    AddStock("铅笔", 10, 20);
    CADORecordset rs(db());
    ASSERT_TRUE(rs.OpenToAppend("SELECT * FROM warehouse WHERE [no] < 0"));
    rs.SetReadBackAppended(!rs.HoldsRowIdIn("no"));
    ASSERT_TRUE(rs.BeginAppend());
    rs.WriteField("goods", "钢笔");
    ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    long no = 0;
    EXPECT_TRUE(rs.ReadField("no", no));
    CADORecordset stored(db());
    ASSERT_TRUE(stored.OpenQuery("SELECT [no] FROM warehouse WHERE [goods] = ?", 0, {"钢笔"}));
    ASSERT_EQ(stored.RowCount(), 1);
    long storedNo = -1;
    stored.ReadField("no", storedNo);
    EXPECT_EQ(no, storedNo);
    EXPECT_GT(no, 0);
    if (GetParam() != test::Engine::File)
        return;
    // A column named so that is not the row id: its own value, read back.
    ASSERT_EQ(db().EngineConnection()->Exec("CREATE TABLE plain (no INTEGER, name TEXT)"),
              SQLITE_OK);
    db().EngineConnection()->SchemaChanged();
    CADORecordset plain(db());
    ASSERT_TRUE(plain.OpenToAppend("SELECT * FROM plain WHERE [no] < 0"));
    EXPECT_FALSE(plain.HoldsRowIdIn("no"));
    plain.SetReadBackAppended(!plain.HoldsRowIdIn("no"));
    ASSERT_TRUE(plain.BeginAppend());
    plain.WriteField("name", "a");
    ASSERT_TRUE(plain.SaveRow()) << plain.LastErrorText();
    EngineValue v;
    ASSERT_TRUE(plain.ReadValue("no", v));
    EXPECT_EQ(v.kind, ValueKind::Null);  // stored null, not the row id 1
}

TEST_P(RecordsetTest, TwoRowSetsOpenedTogether) {
    AddStock("铅笔", 10, 20);
    AddStock("钢笔", 4, 8);
    const std::string named = "SELECT * FROM warehouse WHERE [goods] = ?";
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        if (inTransaction) {
            ASSERT_GT(db().BeginWork(), 0);
        }
        CADORecordset a(db()), b(db());
        ASSERT_TRUE(
            CADORecordset::OpenTogether({{&a, named, {"钢笔"}}, {&b, "SELECT * FROM paper", {}}}))
            << a.LastErrorText() << b.LastErrorText();
        ASSERT_EQ(a.RowCount(), 1);
        double amount = 0;
        EXPECT_TRUE(a.ReadField("amount", amount));
        EXPECT_DOUBLE_EQ(amount, inTransaction ? 5 : 4);
        EXPECT_EQ(b.RowCount(), 0);
        // The rows stay updatable (the change inside the transaction is rolled back below).
        a.BeginEdit();
        ASSERT_TRUE(a.WriteField("amount", inTransaction ? 6.0 : 5.0));
        ASSERT_TRUE(a.SaveRow()) << a.LastErrorText();
        // The first failing as it runs (the server takes no text for a number; the file
        // engine compares them): neither opens, both tell the first's error.
        CADORecordset c(db()), d(db());
        const bool opened = CADORecordset::OpenTogether(
            {{&c, "SELECT * FROM warehouse WHERE [no] = ?", {"x"}}, {&d, named, {"铅笔"}}});
        if (GetParam() == test::Engine::Server) {
            EXPECT_FALSE(opened);
            EXPECT_FALSE(c.IsQueryOpen());
            EXPECT_FALSE(d.IsQueryOpen());
            EXPECT_EQ(d.LastErrorText(), c.LastErrorText());
            EXPECT_NE(d.LastErrorText().find("invalid input syntax"), std::string::npos)
                << d.LastErrorText();
        } else {
            EXPECT_TRUE(opened);
            EXPECT_EQ(c.RowCount(), 0);
            EXPECT_EQ(d.RowCount(), 1);
        }
        if (inTransaction)
            db().RollbackWork();
        // The connection goes on as before (on the server: out of the pipeline).
        EXPECT_DOUBLE_EQ(StockOf(db(), "钢笔"), 5.0);
        ASSERT_TRUE(CADORecordset::OpenTogether({{&a, named, {"铅笔"}}, {&b, named, {"钢笔"}}}));
        EXPECT_EQ(a.RowCount() + b.RowCount(), 2);
        EXPECT_FALSE(
            CADORecordset::OpenTogether({{&a, named, {"铅笔"}}, {&b, "SELECT * FROM nosuch", {}}}));
    }
}

// Rows saved together (the server takes the changes in one exchange) end as after their own
// SaveRow each; a change that finds its row gone fails the whole and says which, first or not,
// and the transaction around them rolls back with nothing written.
TEST_P(RecordsetTest, RowsSavedTogether) {
    AddStock("铅笔", 10, 20);
    AddStock("橡皮", 5, 5);
    const std::string none = "SELECT * FROM warehouse WHERE [no] < 0";
    const std::string named = "SELECT * FROM warehouse WHERE [goods] = ?";
    // A new stock line on a row set opened to add it, not yet saved.
    auto beginNew = [&](CADORecordset& rs, const char* goods, double amount) {
        ASSERT_TRUE(rs.OpenToAppend(none));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", "文具");
        rs.WriteField("goods", goods);
        rs.WriteField("amount", amount);
    };
    CADORecordset added(db()), changed(db());
    ASSERT_TRUE(changed.OpenQuery(named, 0, {"铅笔"}));
    ASSERT_EQ(db().BeginWork(), 1);
    beginNew(added, "钢笔", 3.0);
    changed.BeginEdit();
    changed.WriteField("amount", 12.0);
    size_t failedAt = 99;
    ASSERT_TRUE(CADORecordset::SaveTogether({&added, &changed}, &failedAt))
        << added.LastErrorText() << changed.LastErrorText();
    EXPECT_EQ(failedAt, 2u);
    long no = 0;
    EXPECT_TRUE(added.ReadField("no", no));
    EXPECT_GT(no, 0);  // the stored row came back
    changed.BeginEdit();
    changed.WriteField("amount", 13.0);
    EXPECT_TRUE(changed.SaveRow()) << changed.LastErrorText();  // and so did the changed row's id
    ASSERT_TRUE(db().CommitWork());
    EXPECT_DOUBLE_EQ(StockOf(db(), "钢笔"), 3);
    EXPECT_DOUBLE_EQ(StockOf(db(), "铅笔"), 13);

    CADODataBase other;
    ASSERT_TRUE(other.Connect(open->connectionText));
    CADORecordset gone(db()), theirs(other);
    ASSERT_TRUE(gone.OpenQuery(named, 0, {"橡皮"}));
    ASSERT_TRUE(theirs.OpenQuery(named, 0, {"橡皮"}));
    ASSERT_TRUE(theirs.DeleteRow());
    for (bool goneFirst : {true, false}) {
        SCOPED_TRACE(goneFirst);
        ASSERT_EQ(db().BeginWork(), 1);
        CADORecordset more(db());
        beginNew(more, "毛笔", 1.0);
        gone.BeginEdit();
        gone.WriteField("amount", 1.0);
        const std::vector<CADORecordset*> rows = goneFirst
                                                     ? std::vector<CADORecordset*>{&gone, &more}
                                                     : std::vector<CADORecordset*>{&more, &gone};
        EXPECT_FALSE(CADORecordset::SaveTogether(rows, &failedAt));
        EXPECT_EQ(failedAt, goneFirst ? 0u : 1u);
        EXPECT_NE(gone.LastErrorText().find("CADORecordset Error"), std::string::npos)
            << gone.LastErrorText();
        EXPECT_EQ(gone.State(), CADORecordset::EditNone);
        EXPECT_EQ(more.State(), CADORecordset::EditNone);
        db().RollbackWork();
        EXPECT_DOUBLE_EQ(StockOf(db(), "毛笔"), -999);
        EXPECT_DOUBLE_EQ(StockOf(db(), "橡皮"), -999);
    }
}

TEST_P(RecordsetTest, RollbackRestoresEveryRowWrittenInside) {
    AddStock("铅笔", 10, 20);
    ASSERT_EQ(db().BeginWork(), 1);
    {
        CADORecordset rs(db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        rs.BeginEdit();
        rs.WriteField("amount", 3.0);
        ASSERT_TRUE(rs.SaveRow());
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("goods", "新货");
        ASSERT_TRUE(rs.SaveRow());
        ASSERT_EQ(db().BeginWork(), 2);  // nested
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("input", 5L);
        ASSERT_TRUE(rs.SaveRow());
        db().RollbackWork();  // inner only
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        EXPECT_EQ(rs.RowCount(), 0);
    }
    db().RollbackWork();
    EXPECT_EQ(db().TransactionLevel(), 0);
    EXPECT_DOUBLE_EQ(StockOf(db(), "铅笔"), 10);
    EXPECT_DOUBLE_EQ(StockOf(db(), "新货"), -999);

    ASSERT_EQ(db().BeginWork(), 1);
    AddStock("橡皮", 1, 1);
    EXPECT_TRUE(db().CommitWork());
    EXPECT_DOUBLE_EQ(StockOf(db(), "橡皮"), 1);
}

TEST_P(RecordsetTest, ConnectFailures) {
    CADODataBase missing;
    EXPECT_FALSE(missing.Connect(MakeConnectionText(dir.File("nothere.mdb"), "file-password")));
    EXPECT_FALSE(missing.IsConnected());
    EXPECT_NE(missing.LastErrorText().find("Connection String = "), std::string::npos);
    EXPECT_NE(missing.LastErrorText().find("CADODataBase Error\n\tCode = "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("nothere.mdb")));  // never created
    {
        FILE* f = fopen(dir.File("junk.mdb").c_str(), "w");
        fputs("this is not a database file, only some text that is long enough to tell", f);
        fclose(f);
    }
    CADODataBase junk;
    EXPECT_FALSE(junk.Connect(MakeConnectionText(dir.File("junk.mdb"), "")));
    EXPECT_EQ(DataSourceOf("Provider=Microsoft.JET.OLEDB.4.0;Data source = /a;b/Depot.mdb;Jet "
                           "OLEDB:Database Password=x"),
              "/a;b/Depot.mdb");
}
