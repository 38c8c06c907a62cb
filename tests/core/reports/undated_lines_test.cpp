// Journal lines without a date of their month (empty, not a date, another month's), as a damaged
// file or another program leaves them: the reports over their months say they left them out and
// where, instead of a total that looks whole, and the stock on a day that could not place them
// is refused rather than given wrong.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/data/CADORecordset.h"
#include "core/reports/ReportRequest.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

DateTime Day(const char* iso) {
    return *DateTime::FromIso(iso);
}

class Shop {
public:
    Shop() : path_(dir_.File("Depot.mdb")) {
        test::MakeDatabase(path_);
        open_ = std::make_unique<test::OpenDatabase>(path_);
        ledger_ = std::make_unique<StockLedger>(open_->db, open_->catalog, LedgerSettings{});
        CADORecordset rs(open_->db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
        EXPECT_TRUE(rs.BeginAppend());
        rs.WriteField("group", std::string("饮料"));
        rs.WriteField("name", std::string("可乐"));
        rs.WriteField("number", std::string("G-1"));
        EXPECT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }

    long Post(StockDirection direction, const char* date, double price, double quantity) {
        JournalLine line;
        line.date = Day(date);
        line.category = "饮料";
        line.goods = "可乐";
        line.unit = "瓶";
        line.price = price;
        line.quantity = quantity;
        line.amount = price * quantity;
        line.partner = "甲公司";
        const PostResult r = direction == StockDirection::In ? ledger_->PostStockInLine(line)
                                                             : ledger_->PostStockOutLine(line);
        EXPECT_TRUE(r.ok) << date << ": " << r.text;
        return r.lineNumber;
    }

    // Runs SQL on a connection of its own, as another program would.
    void Sql(const std::string& sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close_v2(raw);
    }

    ReportResult Run(int request, const char* from, const char* to,
                     std::optional<DateTime> at = std::nullopt) {
        ReportRequest r;
        r.request = request;
        r.from = Day(from);
        r.to = Day(to);
        r.stockAt = at;
        return RunReport(open_->db, open_->catalog, r);
    }

private:
    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<test::OpenDatabase> open_;
    std::unique_ptr<StockLedger> ledger_;
};

TEST(UndatedLines, ReportsOverTheirMonthSayTheyLeftThemOut) {
    struct Case {
        const char* name;
        const char* damage;  // %ld: the line's number
    };
    const Case cases[] = {
        {"no date", "UPDATE input202401 SET date = NULL WHERE no = %ld"},
        {"not a day", "UPDATE input202401 SET date = '2024-01-32 00:00:00' WHERE no = %ld"},
        {"not a date", "UPDATE input202401 SET date = 'soon' WHERE no = %ld"},
        {"another month's", "UPDATE input202401 SET date = '2024-02-03 00:00:00' WHERE no = %ld"},
    };
    // Journal listings, summaries, the flows and the stocktaking: one reader for them all.
    const int requests[] = {1257, 1244, 1246, 1319, 1230, 1229};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shop s;
        s.Post(StockDirection::In, "2024-01-05", 2.0, 10);
        const long damaged = s.Post(StockDirection::In, "2024-01-20", 3.0, 12);
        s.Post(StockDirection::Out, "2024-02-03", 5.0, 4);
        s.Post(StockDirection::In, "2024-03-02", 2.0, 1);
        for (int request : requests)
            EXPECT_EQ(s.Run(request, "2024-01-01", "2024-03-31").warning, "") << request;

        char sql[160];
        std::snprintf(sql, sizeof sql, c.damage, damaged);
        s.Sql(sql);
        const std::string expected = "1 行记录的日期无效（input202401 第 " +
                                     std::to_string(damaged) +
                                     " 行），报表未能按日期计入，请先运行 check";
        for (int request : requests) {
            SCOPED_TRACE(request);
            const ReportResult r = s.Run(request, "2024-01-01", "2024-03-31");
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.warning, expected);
            ASSERT_FALSE(r.table.conditions.empty());
            EXPECT_EQ(r.table.conditions.back(),
                      (std::pair<std::string, std::string>{"注意", expected}));
            // A period that does not read the damaged month is whole.
            EXPECT_EQ(s.Run(request, "2024-03-01", "2024-03-31").warning, "");
        }

        // The stock on a day of that month or earlier cannot tell whether the line came before
        // the day: refused, not -12 on hand. A later day does not read that month.
        for (int request : {1228, 1229}) {
            SCOPED_TRACE(request);
            const ReportResult before =
                s.Run(request, "2024-01-01", "2024-01-31", Day("2024-01-31"));
            EXPECT_FALSE(before.ok);
            EXPECT_EQ(before.error, "无法算出该日的库存：1 行记录的日期无效（input202401 第 " +
                                        std::to_string(damaged) + " 行），请先运行 check");
            const ReportResult after =
                s.Run(request, "2024-03-01", "2024-03-31", Day("2024-03-31"));
            EXPECT_TRUE(after.ok) << after.error;
        }
    }
}

}  // namespace
}  // namespace kestrel
