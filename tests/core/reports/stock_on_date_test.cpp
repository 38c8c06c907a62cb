// The stock on a day, worked out from the stock table and the journals dated after it: on lines
// posted through the real ledger (batches, a line used up and removed, a receipt onto a negative
// line, stock-out costs, undos, a unit that changes, a goods without a category, goods outside the
// catalogue) it agrees with the stock table when the day is today, in every scope of the stock
// report and in the stocktaking; on earlier days it gives the stock of that day, also after old
// months were removed; it reads only journals named exactly as journals are; bad days are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/CADORecordset.h"
#include "core/reports/ReportFixture.h"
#include "core/reports/ReportRequest.h"
#include "core/stock/Maintenance.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

using Scope = ReportRequest::StockScope;
using Rows = std::vector<std::vector<std::string>>;

DateTime Today() {
    const DateTime now = DateTime::Now();
    return DateTime::Make(now.year, now.month, now.day);
}

DateTime Day(const char* iso) {
    return *DateTime::FromIso(iso);
}

class LedgerShop {
public:
    LedgerShop() : path_(dir_.File("Depot.mdb")) {
        test::MakeDatabase(path_);
        open_ = std::make_unique<test::OpenDatabase>(path_);
        ledger_ = std::make_unique<StockLedger>(open_->db, open_->catalog,
                                                LedgerSettings{.negativeStock = true});
        for (const auto& [category, name] :
             {std::pair{"饮料", "可乐"}, {"饮料", "雪碧"}, {"文具", "铅笔"}, {"", "胶带"}})
            AddGoods(category, name);
    }
    CADODataBase& Db() { return open_->db; }
    CADOXCatalog& Catalog() { return open_->catalog; }
    StockLedger& Ledger() { return *ledger_; }

    PostResult Post(StockDirection direction, const DateTime& date, const char* category,
                    const char* goods, const char* batch, const char* unit, double price,
                    double quantity) {
        JournalLine line;
        line.date = date;
        line.category = category;
        line.goods = goods;
        line.batch = batch;
        line.unit = unit;
        line.price = price;
        line.quantity = quantity;
        line.amount = price * quantity;
        line.partner = "甲公司";
        line.defaultInPrice = 1.5;
        PostResult r = direction == StockDirection::In ? ledger_->PostStockInLine(line)
                                                       : ledger_->PostStockOutLine(line);
        EXPECT_TRUE(r.ok) << date.ToIso() << " " << goods << ": " << r.text;
        return r;
    }
    void In(const char* date, const char* category, const char* goods, const char* batch,
            const char* unit, double price, double quantity) {
        Post(StockDirection::In, Day(date), category, goods, batch, unit, price, quantity);
    }
    void Out(const char* date, const char* category, const char* goods, const char* batch,
             const char* unit, double price, double quantity) {
        Post(StockDirection::Out, Day(date), category, goods, batch, unit, price, quantity);
    }

    ReportResult Run(int request, Scope scope = Scope::All, const char* category = "",
                     const char* goods = "", bool ignoreZero = false,
                     std::optional<DateTime> at = std::nullopt) {
        ReportRequest r;
        r.request = request;
        r.stockScope = scope;
        r.category = category;
        r.goods = goods;
        r.ignoreZeroStock = ignoreZero;
        r.showLocation = true;
        r.from = Day("2024-01-01");
        r.to = Today();
        r.stockAt = at;
        return RunReport(Db(), Catalog(), r);
    }

private:
    void AddGoods(const char* category, const char* name) {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", category);
        rs.WriteField("name", name);
        rs.WriteField("number", std::string("G-") + name);
        rs.WriteField("location", std::string("架-") + name);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }

    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<test::OpenDatabase> open_;
    std::unique_ptr<StockLedger> ledger_;
};

// A shop's months, posted through the ledger (not always in date order).
void PostTheShop(LedgerShop& s) {
    s.In("2024-01-05", "饮料", "可乐", "A", "瓶", 2.0, 10);
    s.In("2024-01-20", "饮料", "可乐", "A", "瓶", 3.0, 5);
    s.In("2024-01-20", "饮料", "可乐", "B", "瓶", 2.5, 3);
    s.In("2024-01-10", "文具", "铅笔", "", "支", 1.0, 5);
    s.Out("2024-02-03", "饮料", "可乐", "A", "瓶", 5.0, 4);  // costed 35 / 15 each
    s.Out("2024-02-10", "饮料", "可乐", "B", "瓶", 5.0, 3);  // used up: the line goes
    s.Out("2024-02-01", "文具", "铅笔", "", "支", 2.0, 8);   // below zero
    s.In("2024-02-15", "", "胶带", "", "卷", 1.0, 2);
    // No stock line: made by the stock-out, at the default stock-in price, in its unit.
    s.Out("2024-02-20", "饮料", "雪碧", "", "听", 3.0, 2);
    // A receipt onto a negative line: valued at its own price, the change kept in the journal.
    s.In("2024-03-05", "文具", "铅笔", "", "支", 1.2, 10);
    s.In("2024-03-01", "饮料", "可乐", "A", "箱", 24, 1);  // the unit changes
    s.In("2024-03-10", "杂货", "无名", "", "个", 1, 5);    // not in the catalogue
    // Received and sold out on one day: the line goes again.
    s.In("2024-03-20", "饮料", "雪碧", "C", "瓶", 2.0, 5);
    s.Out("2024-03-20", "饮料", "雪碧", "C", "瓶", 3.0, 5);
    // Posted and undone again.
    PostResult in = s.Post(StockDirection::In, Day("2024-03-12"), "饮料", "可乐", "A", "箱", 9, 2);
    UndoRow undoIn;
    undoIn.journalTable = in.journalTable;
    undoIn.lineNumber = in.lineNumber;
    EXPECT_TRUE(s.Ledger().UndoStockInLine(undoIn).ok);
    PostResult out =
        s.Post(StockDirection::Out, Day("2024-03-13"), "饮料", "可乐", "A", "瓶", 5, 1);
    UndoRow undoOut;
    undoOut.journalTable = out.journalTable;
    undoOut.lineNumber = out.lineNumber;
    EXPECT_TRUE(s.Ledger().UndoStockOutLine(undoOut).ok);
    s.Post(StockDirection::In, Today(), "饮料", "雪碧", "", "听", 3.0, 4);
}

// The report of the day must be the stock table's, but for the title (and the stocktaking's
// heading of the stock column).
void ExpectSameTable(const ReportResult& now, const ReportResult& atDate, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(now.ok) << now.error;
    ASSERT_TRUE(atDate.ok) << atDate.error;
    ASSERT_EQ(now.table.columns.size(), atDate.table.columns.size());
    for (size_t i = 0; i + 1 < now.table.columns.size(); ++i)
        EXPECT_EQ(now.table.columns[i].heading, atDate.table.columns[i].heading);
    EXPECT_EQ(now.table.rows, atDate.table.rows);
    EXPECT_EQ(now.table.totalRows, atDate.table.totalRows);
    EXPECT_EQ(now.table.printMode, atDate.table.printMode);
    EXPECT_EQ(atDate.table.title.rfind(now.table.title, 0), 0u) << atDate.table.title;
}

TEST(StockOnDate, TodayAgreesWithTheStockTableOnLedgerPostings) {
    LedgerShop s;
    PostTheShop(s);
    const DateTime today = Today();
    struct Case {
        const char* what;
        Scope scope;
        const char* category;
        const char* goods;
        bool ignoreZero;
    };
    const Case cases[] = {
        {"all", Scope::All, "", "", false},
        {"all, ignore zero", Scope::All, "", "", true},
        {"category", Scope::Category, "饮料", "", false},
        {"goods", Scope::Goods, "饮料", "可乐", false},
        {"goods below zero before a receipt, ignore zero", Scope::Goods, "文具", "铅笔", true},
    };
    for (const Case& c : cases)
        ExpectSameTable(s.Run(1228, c.scope, c.category, c.goods, c.ignoreZero),
                        s.Run(1228, c.scope, c.category, c.goods, c.ignoreZero, today), c.what);
    ExpectSameTable(s.Run(1229), s.Run(1229, Scope::All, "", "", false, today), "stocktaking");

    const ReportResult r = s.Run(1228, Scope::All, "", "", false, today);
    EXPECT_EQ(r.table.title, "库存报表（截至" + today.Format("%Y年%m月%d日") + "）");
    // What the postings left: the receipt onto the negative line, the line made by a stock-out.
    const Rows expected = {
        {"1", "", "胶带", "G-胶带", "", "卷", "1.00", "2.00", "2.00", "架-胶带"},
        {"2", "文具", "铅笔", "G-铅笔", "", "支", "1.20", "7.00", "8.40", "架-铅笔"},
        {"3", "饮料", "可乐", "G-可乐", "A", "箱", "4.14", "12.00", "49.67", "架-可乐"},
        {"4", "饮料", "雪碧", "G-雪碧", "", "听", "3.00", "2.00", "6.00", "架-雪碧"},
        {"", "", "合计", "", "", "", "", "23.00", "66.07", ""},
    };
    EXPECT_EQ(r.table.rows, expected);
    EXPECT_TRUE(s.Run(1229, Scope::All, "", "", false, today)
                    .table.title.ends_with("（库存截至" + today.Format("%Y年%m月%d日") + "）"));
}

TEST(StockOnDate, AnEarlierDayGivesTheStockOfThatDay) {
    LedgerShop s;
    PostTheShop(s);
    struct Case {
        const char* day;
        Rows rows;  // 批次号, 单位, 均价, 数量, 金额 of each line, then the totals
    };
    const Case cases[] = {
        {"2023-12-31", {{"", "", "", "0.00", "0.00"}}},
        // Lines of the 20th are not in the stock of the 10th.
        {"2024-01-10",
         {{"", "支", "1.00", "5.00", "5.00"},
          {"A", "瓶", "2.00", "10.00", "20.00"},
          {"", "", "", "15.00", "25.00"}}},
        {"2024-01-31",
         {{"", "支", "1.00", "5.00", "5.00"},
          {"A", "瓶", "2.33", "15.00", "35.00"},
          {"B", "瓶", "2.50", "3.00", "7.50"},
          {"", "", "", "23.00", "47.50"}}},
        // Batch B used up; stock below zero is shown as it stood.
        {"2024-02-29",
         {{"", "卷", "1.00", "2.00", "2.00"},
          {"", "支", "1.00", "-3.00", "-3.00"},
          {"A", "瓶", "2.33", "11.00", "25.67"},
          {"", "听", "1.50", "-2.00", "-3.00"},
          {"", "", "", "8.00", "21.67"}}},
    };
    for (const Case& c : cases) {
        const ReportResult r = s.Run(1228, Scope::All, "", "", false, Day(c.day));
        ASSERT_TRUE(r.ok) << r.error;
        Rows got;
        for (const auto& row : r.table.rows)
            got.push_back({row[4], row[5], row[6], row[7], row[8]});
        EXPECT_EQ(got, c.rows) << c.day;
    }
    // The stocktaking's stock column follows the day too.
    const ReportResult taking = s.Run(1229, Scope::All, "", "", false, Day("2024-01-31"));
    ASSERT_TRUE(taking.ok) << taking.error;
    EXPECT_EQ(taking.table.columns[7].heading, "截至日库存");
    EXPECT_EQ(taking.table.rows.back()[7], "23.00");
}

// A goods of several batches: the stocktaking counts each stock line as the stock report shows
// it (0.005 is shown 0.01), so three lines of 0.005 are 0.03, not their sum 0.015 rounded; the
// stock on a day counts its lines in the same way.
TEST(StockOnDate, TheStocktakingAddsTheStockLinesAsShown) {
    LedgerShop s;
    for (const char* batch : {"A", "B", "C"})
        s.In("2024-01-05", "饮料", "可乐", batch, "瓶", 2.0, 0.005);
    const std::optional<DateTime> days[] = {std::nullopt, Today()};
    for (const std::optional<DateTime>& day : days) {
        SCOPED_TRACE(day ? "on a day" : "now");
        const ReportResult stock = s.Run(1228, Scope::All, "", "", false, day);
        ASSERT_TRUE(stock.ok) << stock.error;
        ASSERT_EQ(stock.table.rows.size(), 4u);
        EXPECT_EQ(stock.table.rows.back()[7], "0.03");
        const ReportResult taking = s.Run(1229, Scope::All, "", "", false, day);
        ASSERT_TRUE(taking.ok) << taking.error;
        const Rows expected = {
            {"", "胶带", "0.00", "0.00", "0.00"},     {"文具", "铅笔", "0.00", "0.00", "0.00"},
            {"饮料", "可乐", "0.03", "0.00", "0.03"}, {"饮料", "雪碧", "0.00", "0.00", "0.00"},
            {"", "合计", "0.03", "0.00", "0.03"},
        };
        Rows got;
        for (const auto& row : taking.table.rows)
            got.push_back({row[1], row[2], row[5], row[6], row[7]});
        EXPECT_EQ(got, expected);
    }
}

TEST(StockOnDate, ReadsOnlyJournalsNamedSo) {
    LedgerShop s;
    s.In("2024-01-05", "饮料", "可乐", "A", "瓶", 2.0, 10);
    s.Out("2024-02-03", "饮料", "可乐", "A", "瓶", 5.0, 4);  // February has no stock-in table
    // Tables of journal shape whose names are not journal names, and a journal of a later month.
    for (const char* table : {"input2024011", "input_202401", "xinput202401", "input20240a"}) {
        ASSERT_TRUE(s.Ledger().EnsureJournalTable(StockDirection::In, table)) << table;
        CADORecordset rs(s.Db());
        ASSERT_TRUE(rs.OpenQuery(std::string("SELECT * FROM ") + table));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("date", Day("2024-01-06"));
        rs.WriteField("group", "饮料");
        rs.WriteField("goods", "可乐");
        rs.WriteField("spec", "A");
        rs.WriteField("amount", 1000.0);
        rs.WriteField("total", 1000.0);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }
    s.In("2099-12-01", "饮料", "可乐", "A", "瓶", 2.0, 50);
    auto quantity = [&](const char* day) {
        const ReportResult r = s.Run(1228, Scope::All, "", "", false, Day(day));
        EXPECT_TRUE(r.ok) << r.error;
        return r.table.rows.empty() ? std::string("?") : r.table.rows.back()[7];
    };
    EXPECT_EQ(quantity("2024-01-31"), "10.00");
    EXPECT_EQ(quantity("2024-02-29"), "6.00");
    EXPECT_EQ(quantity("2099-11-30"), "6.00");
    EXPECT_EQ(quantity("2099-12-31"), "56.00");
}

TEST(StockOnDate, ABadDayIsRefused) {
    LedgerShop s;
    for (int request : {1228, 1229}) {
        ReportRequest r;
        r.request = request;
        r.from = r.to = Day("2024-01-01");
        r.stockAt = DateTime::Make(2024, 2, 30);
        ReportResult result = RunReport(s.Db(), s.Catalog(), r);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "库存日期无效。");
        r.stockAt = DateTime::Null();
        EXPECT_EQ(RunReport(s.Db(), s.Catalog(), r).error, "库存日期无效。");
    }
}

// The stock table is where the answer starts: what no journal line stands behind (a unit left
// by an undone receipt, stock lines entered without journals as older files hold them) is
// there on every day that no later posting touched.
TEST(StockOnDate, TodayIsTheStockTableWhateverTheJournalsHold) {
    LedgerShop s;
    s.In("2024-01-05", "饮料", "可乐", "A", "瓶", 2.0, 10);
    s.In("2024-01-06", "饮料", "可乐", "A", "瓶", 2.0, -10);  // a zero line, kept
    s.In("2024-01-05", "文具", "铅笔", "", "支", 1.0, 4);
    // The undo restores quantity and value, not the unit the receipt gave the line.
    PostResult in = s.Post(StockDirection::In, Day("2024-01-07"), "文具", "铅笔", "", "盒", 5, 1);
    UndoRow undo;
    undo.journalTable = in.journalTable;
    undo.lineNumber = in.lineNumber;
    ASSERT_TRUE(s.Ledger().UndoStockInLine(undo).ok);
    ExpectSameTable(s.Run(1228), s.Run(1228, Scope::All, "", "", false, Today()), "undone unit");
    EXPECT_EQ(s.Run(1228).table.rows[0][5], "盒");

    // The report fixture's batches Z8 (quantity 0, value 5) and Z9 (quantity 1e-12) have no
    // journal lines.
    test::ReportShop shop;
    for (bool ignoreZero : {false, true}) {
        ReportRequest r;
        r.request = 1228;
        r.ignoreZeroStock = ignoreZero;
        const ReportResult now = RunReport(shop.Db(), r);
        r.stockAt = Today();
        ExpectSameTable(now, RunReport(shop.Db(), r), ignoreZero ? "ignore zero" : "all lines");
        if (!ignoreZero) {
            ASSERT_EQ(now.table.rows.size(), 11u);
            EXPECT_EQ(now.table.rows[8][4], "Z8");
            EXPECT_EQ(now.table.rows[9][4], "Z9");
        }
    }
}

// A shop that removes its old months keeps the stock of every later day: only the postings
// after the day are taken back from the stock table.
TEST(StockOnDate, RemovedMonthsLeaveTheStockOfLaterDays) {
    LedgerShop s;
    PostTheShop(s);
    const char* days[] = {"2024-02-29", "2024-03-15", "2024-03-31"};
    std::vector<ReportResult> before;
    for (const char* day : days) before.push_back(s.Run(1228, Scope::All, "", "", false, Day(day)));
    const ReportResult todayBefore = s.Run(1228, Scope::All, "", "", false, Today());
    ASSERT_TRUE(DropJournalMonth(s.Db(), StockDirection::In, "202401", 0).ok);
    ASSERT_FALSE(s.Catalog().HasTable("input202401"));
    // Quantities and values stay; a unit named only by a receipt of the removed month is gone
    // with it (可乐 A shows its unit of today on the 29th of February).
    auto withoutUnits = [](Rows rows) {
        for (auto& row : rows) row[5].clear();
        return rows;
    };
    for (size_t i = 0; i < std::size(days); ++i) {
        const ReportResult after = s.Run(1228, Scope::All, "", "", false, Day(days[i]));
        ASSERT_TRUE(after.ok) << after.error;
        EXPECT_EQ(withoutUnits(after.table.rows), withoutUnits(before[i].table.rows)) << days[i];
    }
    EXPECT_EQ(s.Run(1228, Scope::All, "", "", false, Today()).table.rows, todayBefore.table.rows);
    ExpectSameTable(s.Run(1228), s.Run(1228, Scope::All, "", "", false, Today()), "after removal");
}

}  // namespace
}  // namespace kestrel
