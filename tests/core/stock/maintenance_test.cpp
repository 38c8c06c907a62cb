// The administrator's maintenance on a real database file: dropping a month, deleting journal
// lines and changing stock lines, each with its log row, the operation log as a report, the
// schema upgrade and the backups.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <thread>

#include "core/data/Backup.h"
#include "core/data/CADORecordset.h"
#include "core/data/DatabaseUpgrade.h"
#include "core/data/SqliteConnection.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/LedgerFixture.h"
#include "core/stock/Maintenance.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

// Runs the maintenance functions against a database filled by real postings and reads back stock,
// journals and log to see what each one changed. The fixture posts three stock-in lines and one
// stock-out line; a test then drops, deletes or changes something, and Log() returns the rows
// written about it. The tests without the fixture build older database shapes that lack tables or
// columns. The last two cover copies of the file: restoring, rotation, and copying while another
// thread posts.
class MaintenanceTest : public ::testing::Test {
protected:
    // Leaves two stock-in lines in January 2025, and one stock-in and one stock-out line in March.
    // The stock is then 100 + 20 - 30 = 90 of 螺丝 and 50 of 螺母. A failed ASSERT here keeps the test
    // body from running on half-filled data.
    void SetUp() override {
        db.AddGoods("五金", "螺丝", 0.5);
        db.AddGoods("五金", "螺母", 0.3);
        auto ledger = db.Ledger();
        ASSERT_TRUE(
            ledger.PostStockInLine(Line(DateTime::Make(2025, 1, 5), "五金", "螺丝", 100, 0.5)).ok);
        ASSERT_TRUE(
            ledger.PostStockInLine(Line(DateTime::Make(2025, 1, 6), "五金", "螺母", 50, 0.3)).ok);
        ASSERT_TRUE(
            ledger.PostStockInLine(Line(DateTime::Make(2025, 3, 2), "五金", "螺丝", 20, 0.6)).ok);
        // The issue has to come after the stock-in lines: this ledger does not allow negative
        // stock, so 30 must already be covered by the 120 received.
        const PostResult out =
            ledger.PostStockOutLine(Line(DateTime::Make(2025, 3, 9), "五金", "螺丝", 30, 1.0));
        ASSERT_TRUE(out.ok) << out.text;
    }

    // For a stock line, amount1 and total1 hold the values before the change, amount and total
    // those after it. A dropped month uses amount1 for its number of lines and total1 for their
    // sum.
    struct LogRow {
        std::string operate, group, goods;
        double amount1 = 0, total1 = 0, amount = 0, total = 0;
    };
    // Rows come back as the query yields them, and the tests index them oldest first. The query is
    // checked with EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns a vector.
    std::vector<LogRow> Log() {
        std::vector<LogRow> rows;
        CADORecordset rs(db.Db());
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM log"));
        const long n = rs.RowCount();
        if (n > 0)
            rs.ToFirst();
        for (long i = 0; i < n; ++i, rs.ToNext()) {
            // Made anew for each row, so a number that cannot be read stays 0 and does not carry
            // over from the row before.
            LogRow r;
            rs.ReadField("operate", r.operate);
            rs.ReadField("group", r.group);
            rs.ReadField("goods", r.goods);
            rs.ReadField("amount1", r.amount1);
            rs.ReadField("total1", r.total1);
            rs.ReadField("amount", r.amount);
            rs.ReadField("total", r.total);
            rows.push_back(r);
        }
        return rows;
    }

    // Googletest builds a new fixture object for each test, so each starts with its own database
    // and the postings of SetUp.
    LedgerDatabase db;
};

TEST_F(MaintenanceTest, JournalsMadeByTheLedgerNeedNoUpgradeAndLostIndexesComeBack) {
    const SchemaUpgradeResult current = PendingSchemaUpgrade(db.Db());
    ASSERT_TRUE(current.ok) << current.error;
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // element; on an empty list it is not called.
    EXPECT_TRUE(current.added.empty()) << current.added.front();
    // A journal of an older version lacks the index of its voucher numbers, the stock table of
    // an older file the index that finds a goods name's stock lines, its goods their barcodes'.
    {
        CADORecordset probe(db.Db());
        auto connection = db.Db().EngineConnection();
        ASSERT_EQ(connection->Exec("DROP INDEX \"input202501_paper_number\""), 0);
        ASSERT_EQ(connection->Exec("DROP INDEX \"warehouse_goods\""), 0);
        // Files made before barcodes were scanned have no index on them.
        ASSERT_EQ(connection->Exec("DROP INDEX \"goods_entry\""), 0);
        // The indexes were dropped by raw SQL, past the calls that normally change the schema, so
        // the connection has to be told that its schema is different.
        connection->SchemaChanged();
    }
    const SchemaUpgradeResult pending = PendingSchemaUpgrade(db.Db());
    // Whole lists are compared, so the order counts too, and an index reported for a journal that
    // still has its own would fail the test.
    ASSERT_EQ(pending.added,
              (std::vector<std::string>{"index input202501_paper_number", "index warehouse_goods",
                                        "index goods_entry"}));
    ASSERT_TRUE(UpgradeSchema(db.Db()).ok);
    EXPECT_TRUE(PendingSchemaUpgrade(db.Db()).added.empty());
    // Numbering goes on above the journals' highest number.
    const PostResult next =
        db.Ledger().PostStockInLine(Line(DateTime::Make(2025, 1, 7), "五金", "螺丝", 1, 0.5));
    ASSERT_TRUE(next.ok) << next.text;
    // The stock-in lines of SetUp carried no number and so took 1 to 3, the first two of them in
    // the January journal whose index was dropped and rebuilt.
    EXPECT_GT(std::stol(next.voucher), 2);
}

TEST_F(MaintenanceTest, MonthsAreListedNewestFirst) {
    // January has two lines but appears once: the list is of journals, not of their lines.
    EXPECT_EQ(JournalMonths(db.Catalog(), StockDirection::In),
              (std::vector<std::string>{"202503", "202501"}));
    EXPECT_EQ(JournalMonths(db.Catalog(), StockDirection::Out),
              (std::vector<std::string>{"202503"}));
}

TEST_F(MaintenanceTest, DroppingAMonthKeepsTheStockLogsAndBacksUpFirst) {
    const StockValuesRead before = db.Stock("五金", "螺丝");
    const auto summary = SummarizeMonth(db.Db(), StockDirection::In, "202501");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->lines, 2);

    const MaintenanceResult r = DropJournalMonth(db.Db(), StockDirection::In, "202501", 3);
    ASSERT_TRUE(r.ok) << r.message;
    // The fixture gives -1 for a table that does not exist, which tells a dropped journal from an
    // emptied one, where it would be 0.
    EXPECT_EQ(db.Rows("input202501"), -1);
    const StockValuesRead after = db.Stock("五金", "螺丝");
    // The stock must still hold the 100 pieces received in January: dropping a journal discards
    // the record of the movements, not the movements themselves.
    EXPECT_DOUBLE_EQ(after.amount, before.amount);
    EXPECT_DOUBLE_EQ(after.total, before.total);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].operate, maintext::kOpDropInMonth);
    EXPECT_EQ(log[0].amount1, 2);
    // 100 * 0.5 + 50 * 0.3 gives 65, the value of the dropped lines, in the field that holds the
    // old value for a stock change.
    EXPECT_DOUBLE_EQ(log[0].total1, 100 * 0.5 + 50 * 0.3);
    // The copy made before holds the month, and passes the engine's check. A server keeps its
    // own backups: no file copy is made of a database on a server.
    if (db.OnServer()) {
        EXPECT_TRUE(r.backupFile.empty());
    } else {
        ASSERT_FALSE(r.backupFile.empty());
        EXPECT_EQ(CheckDatabaseIntegrity(r.backupFile, false), "ok");
        OpenDatabase copy(r.backupFile);
        CADORecordset rs(copy.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM input202501"));
        EXPECT_EQ(rs.RowCount(), 2);
    }
    // Undoing a line of the dropped month finds no table.
    UndoRow row;
    // A line to undo is found by its journal table and line number, so a row still on display
    // after the drop leads to a table that is gone.
    row.journalTable = "input202501";
    row.lineNumber = 1;
    const UndoResult undo = db.Ledger().UndoStockInLine(row);
    EXPECT_FALSE(undo.ok);
    EXPECT_EQ(undo.text, "未找到此记录所在表！");
}

TEST_F(MaintenanceTest, DropRefusesBadAndUnknownMonths) {
    // The month becomes part of a table name, so its form is judged first: too short, a letter in
    // it or SQL after it is a bad month. 202502 is well formed and fails only because no such
    // journal exists.
    struct Case {
        std::string month;
        const char* message;
    } cases[] = {{"2025", maintext::kBadMonth},
                 {"20250x", maintext::kBadMonth},
                 {"202502", maintext::kMonthNotFound},
                 {"202501'; DROP TABLE warehouse; --", maintext::kBadMonth}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        const MaintenanceResult r = DropJournalMonth(db.Db(), StockDirection::In, c.month, 0);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    // The text of the last case begins with a month that does exist, and even so both January
    // lines stay and nothing is logged.
    EXPECT_EQ(db.Rows("input202501"), 2);
    EXPECT_TRUE(Log().empty());
}

TEST_F(MaintenanceTest, JournalLineDeletedWithItsLogRowAndTheStockLeftAlone) {
    EXPECT_EQ(SearchJournal(db.Db(), StockDirection::In, DateTime::Make(2025, 2, 1), "").message,
              maintext::kNoPeriod);
    const JournalSearch found =
        SearchJournal(db.Db(), StockDirection::In, DateTime::Make(2025, 1, 6), "螺");
    ASSERT_TRUE(found.rows);
    // Both goods contain 螺 and both were received in January; the day decides, since 螺丝 came in on
    // the 5th and 螺母 on the 6th.
    ASSERT_EQ(found.rows->size(), 1u);
    EXPECT_EQ((*found.rows)[0].goods, "螺母");
    // The goods text is plain text, not a pattern.
    const JournalSearch none =
        SearchJournal(db.Db(), StockDirection::In, DateTime::Make(2025, 1, 6), "%");
    ASSERT_TRUE(none.rows);
    // Taken as a LIKE pattern, % would have matched the 螺母 line of that day.
    EXPECT_TRUE(none.rows->empty());

    const StockValuesRead before = db.Stock("五金", "螺母");
    const MaintenanceResult r = DeleteJournalLine(db.Db(), found.table, (*found.rows)[0].no);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(db.Rows("input202501"), 1);
    // The stock stays at 50 although the line that brought it in is gone. Deleting a journal line
    // does not undo it; that is the ledger's undo.
    EXPECT_DOUBLE_EQ(db.Stock("五金", "螺母").amount, before.amount);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].operate, maintext::kOpDeleteIn);
    EXPECT_EQ(log[0].goods, "螺母");
    EXPECT_DOUBLE_EQ(log[0].amount1, 50);
    EXPECT_EQ(DeleteJournalLine(db.Db(), found.table, (*found.rows)[0].no).message,
              maintext::kLineNotFound);
}

TEST_F(MaintenanceTest, StockLineChangedToZeroStaysAndIsLogged) {
    // The group is given by a part of its name, 五 for 五金, and still finds the line.
    const auto rows = SearchStock(db.Db(), "五", "螺丝");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    // A copy of the line as it was before the change, needed below to compare the old values in
    // the log.
    const StockLineRow line = (*rows)[0];
    ASSERT_TRUE(ChangeStockLine(db.Db(), line.no, 0, 0).ok);
    const StockValuesRead v = db.Stock("五金", "螺丝");
    // Zero quantity and zero value do not remove the line; that takes DeleteStockLine, which logs
    // under its own name.
    EXPECT_EQ(v.rows, 1);
    EXPECT_EQ(v.amount, 0);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].operate, maintext::kOpChangeStock);
    EXPECT_DOUBLE_EQ(log[0].amount1, line.quantity);
    EXPECT_DOUBLE_EQ(log[0].total1, line.total);
    EXPECT_EQ(log[0].amount, 0);

    ASSERT_TRUE(DeleteStockLine(db.Db(), line.no).ok);
    EXPECT_EQ(db.Stock("五金", "螺丝").rows, 0);
    log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].operate, maintext::kOpDeleteStock);
    EXPECT_EQ(DeleteStockLine(db.Db(), line.no).message, maintext::kStockNotFoundDelete);

    // The log as a report: newest first.
    const LogReport report = OperationLogReport(db.Db(), DateTime::Null(), DateTime::Null());
    ASSERT_TRUE(report.ok) << report.message;
    EXPECT_EQ(report.table.title, "超级管理操作日志记录");
    ASSERT_EQ(report.table.rows.size(), 2u);
    // The report turns the order of Log() round: the deletion made last stands first. Column 1
    // holds the operation.
    EXPECT_EQ(report.table.rows[0][1], maintext::kOpDeleteStock);
    EXPECT_EQ(report.table.rows[1][1], maintext::kOpChangeStock);
    EXPECT_TRUE(OperationLogReport(db.Db(), DateTime::Make(2000, 1, 1), DateTime::Make(2000, 1, 2))
                    .table.rows.empty());
}

TEST_F(MaintenanceTest, AChangeWritesOnlyTheFieldsGivenAndLogsTheStoredValues) {
    const auto rows = SearchStock(db.Db(), "", "螺丝");
    ASSERT_TRUE(rows && rows->size() == 1u);
    const long no = (*rows)[0].no;
    // Values no display shows: a value with many decimals and a fractional quantity.
    ASSERT_TRUE(ChangeStockLine(db.Db(), no, 88, 390.452173913044).ok);
    // An empty optional means "leave this field alone", so the total set just before must survive
    // the change of quantity.
    ASSERT_TRUE(ChangeStockLine(db.Db(), no, 89, std::nullopt).ok);
    EXPECT_EQ(db.Stock("五金", "螺丝").amount, 89);
    // Compared with EXPECT_EQ and not EXPECT_DOUBLE_EQ: the value must come back bit for bit, so
    // rounding it on the way to the table or back would fail here.
    EXPECT_EQ(db.Stock("五金", "螺丝").total, 390.452173913044);
    ASSERT_TRUE(ChangeStockLine(db.Db(), no, 2.5, std::nullopt).ok);
    ASSERT_TRUE(ChangeStockLine(db.Db(), no, std::nullopt, 7.25).ok);
    EXPECT_EQ(db.Stock("五金", "螺丝").amount, 2.5);
    EXPECT_EQ(db.Stock("五金", "螺丝").total, 7.25);

    const auto log = Log();
    ASSERT_EQ(log.size(), 4u);
    // Old and new stored values, exactly; the field left alone is the same on both sides.
    EXPECT_EQ(log[1].amount1, 88);
    EXPECT_EQ(log[1].amount, 89);
    EXPECT_EQ(log[1].total1, 390.452173913044);
    EXPECT_EQ(log[1].total, 390.452173913044);
    // The fourth change gave only a total, so the quantity is 2.5 on both sides while the total
    // goes from 390.452173913044 to 7.25.
    EXPECT_EQ(log[3].amount1, 2.5);
    EXPECT_EQ(log[3].amount, 2.5);
    EXPECT_EQ(log[3].total1, 390.452173913044);
    EXPECT_EQ(log[3].total, 7.25);
}

TEST_F(MaintenanceTest, AMonthIsNotDroppedNorBackedUpWithoutTheLogTable) {
    ASSERT_EQ(db.Db().EngineConnection()->Exec("DROP TABLE log"), 0);
    db.Db().EngineConnection()->SchemaChanged();
    EXPECT_FALSE(HasOperationLog(db.Db()));
    const MaintenanceResult r = DropJournalMonth(db.Db(), StockDirection::In, "202501", 3);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, maintext::kNoLogTable);
    // The missing log table is noticed before the copy is made, so a refused drop leaves neither a
    // backup file nor, below, the folder for it.
    EXPECT_TRUE(r.backupFile.empty());
    EXPECT_EQ(db.Rows("input202501"), 2);
    if (!db.OnServer()) {
        EXPECT_FALSE(fs::exists(BackupFolderOf(db.Path())));
    }
}

TEST_F(MaintenanceTest, TheLogNamesItsPeriodAndAMonthDropInItsOwnWords) {
    ASSERT_TRUE(DropJournalMonth(db.Db(), StockDirection::In, "202501", 0).ok);
    // A null date leaves that end of the period open; with both null the title names no period.
    const LogReport all = OperationLogReport(db.Db(), DateTime::Null(), DateTime::Null());
    ASSERT_TRUE(all.ok) << all.message;
    EXPECT_EQ(all.table.title, "超级管理操作日志记录");
    ASSERT_EQ(all.table.rows.size(), 1u);
    const auto& row = all.table.rows[0];
    EXPECT_EQ(row[1], maintext::kOpDropInMonth);
    // The time of the change in the dates of every view, the time after it.
    EXPECT_TRUE(
        std::regex_match(row[0], std::regex("\\d{4}年\\d{2}月\\d{2}日 \\d{2}:\\d{2}:\\d{2}")))
        << row[0];
    // A dropped month has no goods or quantity, so these columns carry the table name and the
    // number of lines, each with a label in front.
    EXPECT_EQ(row[3], "月份表：input202501");
    EXPECT_EQ(row[6], "行数：2");
    EXPECT_EQ(row[7], "65.00");

    const DateTime today = DateTime::Now();
    const DateTime from = DateTime::Make(2024, 12, 1);
    struct Case {
        DateTime from, to;
        std::string title;
    } cases[] = {
        {from, today,
         "超级管理操作日志记录（2024年12月01日——" + today.Format("%Y年%m月%d日") + "）"},
        {from, DateTime::Null(), "超级管理操作日志记录（2024年12月01日起）"},
        {DateTime::Null(), today, "超级管理操作日志记录（至" + today.Format("%Y年%m月%d日") + "）"},
    };
    for (const Case& c : cases) {
        const LogReport report = OperationLogReport(db.Db(), c.from, c.to);
        ASSERT_TRUE(report.ok) << report.message;
        EXPECT_EQ(report.table.title, c.title);
        // The row was logged a moment ago, so it must fall within each of the three periods,
        // whether closed or open at one end.
        EXPECT_EQ(report.table.rows.size(), 1u);
    }
}

TEST(MaintenanceWithoutLog, NothingChangesWithoutTheLogTable) {
    OlderShape shape;
    shape.missingTables = {"log"};
    TestDatabase database(DefaultEngine(), shape);
    ASSERT_TRUE(database.Ready());
    OpenDatabase open(database.Source());
    {
        // The stock line is written through a recordset, without a ledger posting, and the inner
        // block closes the recordset before the line is changed.
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", "五金");
        rs.WriteField("goods", "螺丝");
        rs.WriteField("amount", 5.0);
        rs.WriteField("total", 2.5);
        ASSERT_TRUE(rs.SaveRow());
    }
    const auto rows = SearchStock(open.db, "", "");
    ASSERT_TRUE(rows && rows->size() == 1);
    // Both calls run, in this order, before the loop body does. The refused change must leave the
    // line in place, so that the deletion is tried on a line that exists.
    for (const MaintenanceResult& r :
         {ChangeStockLine(open.db, (*rows)[0].no, 1, 1), DeleteStockLine(open.db, (*rows)[0].no)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, maintext::kNoLogTable);
    }
    const auto after = SearchStock(open.db, "", "");
    ASSERT_TRUE(after && after->size() == 1);
    EXPECT_EQ((*after)[0].quantity, 5.0);
}

TEST(SchemaUpgrade, BringsAnOlderFileToTheCurrentSchemaOnceAndKeepsItsRows) {
    OlderShape shape;
    // Two whole tables and two single columns are left out, so that both kinds of addition are
    // tested; the upgrade reports them as "log" and as "name.address".
    shape.missingTables = {"log", "misc"};
    shape.missingColumns = {{"name", "address"}, {"decimal", "stocks_zero"}};
    TestDatabase database(DefaultEngine(), shape);
    ASSERT_TRUE(database.Ready());
    OpenDatabase open(database.Source());
    {
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM name"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("name", "老店");
        ASSERT_TRUE(rs.SaveRow());
    }
    const SchemaUpgradeResult pending = PendingSchemaUpgrade(open.db);
    ASSERT_TRUE(pending.ok) << pending.error;
    for (const char* what : {"log", "misc", "name.address", "decimal.stocks_zero"})
        EXPECT_NE(std::find(pending.added.begin(), pending.added.end(), what), pending.added.end())
            << what;

    const SchemaUpgradeResult done = UpgradeSchema(open.db);
    ASSERT_TRUE(done.ok) << done.error;
    // What was announced as pending must be exactly what was done, in the same order, so the list
    // can be shown before an upgrade.
    EXPECT_EQ(done.added, pending.added);
    CADORecordset rs(open.db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM name"));
    ASSERT_EQ(rs.RowCount(), 1);
    rs.ToFirst();
    std::string name, address = "x";
    rs.ReadField("name", name);
    // Reading the column from a row written before it existed shows that the upgrade extended the
    // table and kept its rows.
    EXPECT_TRUE(rs.ReadField("address", address));
    EXPECT_EQ(name, "老店");
    EXPECT_TRUE(rs.OpenQuery("SELECT * FROM log"));
    // A second upgrade finds nothing to do.
    const SchemaUpgradeResult again = UpgradeSchema(open.db);
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.added.empty());
    EXPECT_TRUE(PendingSchemaUpgrade(open.db).added.empty());
}

TEST_F(MaintenanceTest, BackupRestoreRoundTripAndRotation) {
    if (db.OnServer()) {
        // A file copy does not apply to a database on a server, and says so.
        for (const BackupOutcome& out :
             {BackupDatabaseTo(db.Path(), "/tmp/never.mdb"), MakeRotatingBackup(db.Path(), 2),
              RestoreDatabase("/tmp/never.mdb", db.Path(), true)}) {
            EXPECT_FALSE(out.ok);
            EXPECT_EQ(out.error, kServerBackupText);
        }
        // The rest works on files, which a database on a server does not have.
        return;
    }
    const std::string copy = fs::path(db.Path()).parent_path() / "copy.mdb";
    ASSERT_TRUE(BackupDatabaseTo(db.Path(), copy).ok);
    EXPECT_FALSE(BackupDatabaseTo(db.Path(), copy).ok);  // never overwrites
    // Makes the database differ from the copy, so the restore has something to bring back and a
    // reason to be refused without force.
    ASSERT_TRUE(DeleteStockLine(db.Db(), (*SearchStock(db.Db(), "", "螺母"))[0].no).ok);
    // The database changed after the copy: restoring needs --force.
    const BackupOutcome refused = RestoreDatabase(copy, db.Path(), false);
    EXPECT_FALSE(refused.ok);
    // The line is still missing, so the refused restore changed nothing.
    EXPECT_EQ(db.Stock("五金", "螺母").rows, 0);
    ASSERT_TRUE(RestoreDatabase(copy, db.Path(), true).ok);
    // The open connection sees the restored content.
    EXPECT_EQ(db.Stock("五金", "螺母").rows, 1);
    // Stock and journals have to come back together; a restore of only part of the file would
    // leave them at odds.
    EXPECT_TRUE(CheckLedger(db.Db(), db.Catalog()).Agrees());

    // Four copies in quick succession with a limit of 2: the two left over must be removed, and
    // those kept must each pass the integrity check.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(MakeRotatingBackup(db.Path(), 2).ok);
    const auto kept = ListBackups(db.Path());
    EXPECT_EQ(kept.size(), 2u);
    for (const auto& f : kept) EXPECT_EQ(CheckDatabaseIntegrity(f, true), "ok");
}

TEST_F(MaintenanceTest, BackupWhileAnotherConnectionWritesIsConsistent) {
    // Set by the test and read by the writer thread, hence atomic.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // The writer has its own connection, as another program would, so the copies are taken
        // from a file that someone else is changing.
        OpenDatabase other(db.Path());
        StockLedger ledger(other.db, other.catalog);
        // The days run from 1 to 28 and start over, so every date is valid in April. At most 200
        // lines are posted, which ends the thread even without the stop flag.
        for (int i = 0; i < 200 && !stop; ++i)
            ledger.PostStockInLine(
                Line(DateTime::Make(2025, 4, 1 + i % 28), "五金", "螺母", 1, 0.3));
    });
    std::vector<std::string> copies;
    for (int i = 0; i < 5; ++i) {
        const std::string file =
            (fs::path(db.Path()).parent_path() / ("snap" + std::to_string(i) + ".mdb")).string();
        const BackupOutcome out = BackupDatabaseTo(db.Path(), file);
        ASSERT_TRUE(out.ok) << out.error;
        copies.push_back(file);
    }
    // The flag goes up before join, so the writer stops after the posting in hand and does not run
    // through all 200.
    stop = true;
    writer.join();
    for (const auto& file : copies) {
        SCOPED_TRACE(file);
        OpenDatabase snap(file);
        // A posting writes a journal line and changes the stock. A copy taken between the two
        // would hold one without the other, and the check would not agree.
        EXPECT_TRUE(CheckLedger(snap.db, snap.catalog).Agrees());
    }
}

}  // namespace
}  // namespace kestrel::test
