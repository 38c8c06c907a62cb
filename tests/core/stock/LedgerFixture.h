#pragma once
// A real database with goods, for the stock ledger tests: a database file, or a database on the
// test process's server when the suite runs on the server engine (KESTREL_TEST_ENGINE=server,
// ServerCluster.h).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "core/data/CADORecordset.h"
#include "core/data/Engine.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"

namespace kestrel::test {

struct StockValuesRead {
    double amount = 0, total = 0;
    long rows = 0;
};

class LedgerDatabase {
public:
    explicit LedgerDatabase(Engine engine = DefaultEngine())
        : database_(engine), path_(database_.Source()) {
        open_ = std::make_unique<OpenDatabase>(path_);
    }
    // The database file's path, or the server database's URI.
    const std::string& Path() const { return path_; }
    bool OnServer() const { return database_.Kind() == Engine::Server; }
    CADODataBase& Db() { return open_->db; }
    CADOXCatalog& Catalog() { return open_->catalog; }
    StockLedger Ledger(bool negativeStock = false, bool userVoucherNumbers = false) {
        LedgerSettings s;
        s.negativeStock = negativeStock;
        s.userVoucherNumbers = userVoucherNumbers;
        return StockLedger(Db(), Catalog(), s);
    }

    void AddGoods(const std::string& category, const std::string& name, double inPrice,
                  double outPrice = 0, const std::string& unit = "个") {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", category);
        rs.WriteField("name", name);
        rs.WriteField("number", "C-" + name);
        rs.WriteField("unit", unit);
        rs.WriteField("inprice", inPrice);
        rs.WriteField("outprice", outPrice);
        ASSERT_TRUE(rs.SaveRow());
    }

    // A row of a list table the stock forms offer (modein, modeout, clientin, clientout).
    void AddListEntry(const std::string& table, const std::string& name) {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + table));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("name", name);
        ASSERT_TRUE(rs.SaveRow());
    }
    // The modes and partners the fixture's lines name: 采购入库 from 甲公司, 销售出库 to 乙商店.
    void AddVoucherChoices() {
        AddListEntry("modein", "采购入库");
        AddListEntry("modeout", "销售出库");
        AddListEntry("clientin", "甲公司");
        AddListEntry("clientout", "乙商店");
    }

    // The stock line (group, goods, spec); rows = how many rows match.
    StockValuesRead Stock(const std::string& category, const std::string& goods,
                          const std::string& batch = "") {
        StockValuesRead v;
        CADORecordset rs(Db());
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        long n = rs.RowCount();
        if (n > 0)
            rs.ToFirst();
        for (long i = 0; i < n; ++i, rs.ToNext()) {
            std::string g, c, b;
            rs.ReadField("goods", g);
            rs.ReadField("group", c);
            rs.ReadField("spec", b);
            if (g == goods && c == category && b == batch) {
                if (v.rows == 0) {
                    rs.ReadField("amount", v.amount);
                    rs.ReadField("total", v.total);
                }
                ++v.rows;
            }
        }
        return v;
    }

    long Rows(const std::string& table) {
        CADORecordset rs(Db());
        if (!rs.OpenQuery("SELECT * FROM " + table))
            return -1;
        return rs.RowCount();
    }

    // Runs SQL on a connection of its own, as another program would; fails the test on error.
    void Sql(const std::string& sql) {
        if (OnServer()) {
            std::shared_ptr<engine::Connection> other;
            std::string error;
            ASSERT_EQ(OpenEngineConnection(open_->connectionText, other, &error), SQLITE_OK)
                << error;
            EXPECT_EQ(other->Exec(sql, &error), SQLITE_OK) << sql << ": " << error;
            return;
        }
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close_v2(raw);
    }

    // Counter of table paper (-1 when it has no row).
    long Counter(const std::string& column) {
        CADORecordset rs(Db());
        if (!rs.OpenQuery("SELECT * FROM paper") || rs.RowCount() == 0)
            return -1;
        rs.ToFirst();
        long n = 0;
        rs.ReadField(column, n);
        return n;
    }

private:
    TestDatabase database_;
    std::string path_;
    std::unique_ptr<OpenDatabase> open_;
};

inline JournalLine Line(const DateTime& date, const std::string& category, const std::string& goods,
                        double quantity, double price, const std::string& voucher = "",
                        const std::string& batch = "") {
    JournalLine l;
    l.date = date;
    l.category = category;
    l.goods = goods;
    l.code = "C-" + goods;
    l.batch = batch;
    l.mode = "采购入库";
    l.unit = "个";
    l.price = price;
    l.quantity = quantity;
    l.amount = price * quantity;
    l.partner = "甲公司";
    l.operatorName = "张三";
    l.voucher = voucher;
    return l;
}

}  // namespace kestrel::test
