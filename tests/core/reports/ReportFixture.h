#pragma once
// A small shop's journals posted through the stock ledger, for the report tests: three months
// of 2024 with lines (January, February, April; no table for March), one line in December
// 2023 and later ones outside the usual period (May and June with stock-in only, July with
// stock-out only), two batches of one goods, a line sold below cost, lines without a partner,
// a goods name in two categories, a later line with another unit, Chinese and Latin
// categories, a goods without a category, and a catalogue with limits and shelf locations.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "core/data/CADORecordset.h"
#include "core/reports/ReportRequest.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel::test {

struct GoodsRow {
    const char* category;
    const char* name;
    const char* unit;
    double upper, lower;
    const char* location;
};

struct ShopLine {
    const char* date;  // YYYY-MM-DD
    const char* partner;
    const char* category;
    const char* goods;
    const char* batch;
    const char* unit;
    double price;
    double quantity;
    const char* voucher;
    const char* remark = "";
};

class ReportShop {
public:
    ReportShop() : path_(dir_.File("Depot.mdb")) {
        MakeDatabase(path_);
        open_ = std::make_unique<OpenDatabase>(path_);
        StockLedger ledger(open_->db, open_->catalog, LedgerSettings{});
        const ShopLine in[] = {
            {"2023-12-28", "甲公司", "饮料", "可乐", "A1", "瓶", 2.0, 10, "R1"},
            {"2024-01-05", "甲公司", "饮料", "可乐", "A1", "瓶", 2.5, 100, "R2"},
            {"2024-01-05", "乙公司", "文具", "铅笔", "", "支", 0.333, 50, "R2", "红色, \"特价\""},
            {"2024-01-20", "甲公司", "饮料", "可乐", "B2", "瓶", 2.4, 40, "R3"},
            {"2024-01-20", "甲公司", "饮料", "雪碧", "", "瓶", 2.2, 0.4, "R3"},
            {"2024-02-10", "乙公司", "Books", "Notebook", "", "本", 4.4, 30, "R4"},
            {"2024-02-10", "乙公司", "Books", "可乐", "", "本", 1.0, 1, "R4"},
            {"2024-02-12", "", "电器", "台灯", "", "台", 88, 10, "R5"},
            {"2024-02-12", "甲公司", "饮料", "雪碧", "", "瓶", 2.2, 0.4, "R5"},
            {"2024-04-02", "甲公司", "饮料", "可乐", "A1", "箱", 30, 2, "R6"},
            {"2024-04-02", "甲公司", "饮料", "雪碧", "", "瓶", 2.2, 0.4, "R6"},
            {"2024-05-01", "乙公司", "文具", "铅笔", "", "支", 0.3, 10, "R7"},
            {"2024-06-03", "甲公司", "", "胶带", "", "卷", 1.0, 5, "R8"},
            {"2024-06-03", "甲公司", "饮料", "矿泉水", "", "瓶", 1.0, 0.1, "R8"},
            {"2024-06-04", "甲公司", "饮料", "矿泉水", "", "瓶", 1.0, 0.2, "R9"},
        };
        const ShopLine out[] = {
            {"2024-01-08", "丙商店", "饮料", "可乐", "A1", "瓶", 3.0, 20, "S1"},
            {"2024-01-09", "丁超市", "文具", "铅笔", "", "支", 0.2, 10, "S2"},
            {"2024-01-09", "丙商店", "文具", "铅笔", "", "支", 0.5, 5, "S2"},
            {"2024-02-13", "丁超市", "饮料", "可乐", "A1", "瓶", 3.0, 3, "S5"},
            {"2024-02-14", "丙商店", "Books", "Notebook", "", "本", 6, 5, "S3"},
            {"2024-02-15", "戊公司", "饮料", "可乐", "B2", "瓶", 3.1, 12, "S4"},
            {"2024-02-15", "", "电器", "台灯", "", "台", 120, 1, "S4"},
            {"2024-04-03", "丙商店", "饮料", "可乐", "A1", "箱", 40, 1, "S6"},
            {"2024-04-30", "丁超市", "饮料", "可乐", "A1", "瓶", 3.2, 7, "S7"},
            {"2024-07-02", "丙商店", "饮料", "可乐", "A1", "瓶", 3.5, 2, "S8"},
            {"2024-07-02", "丙商店", "Books", "可乐", "", "本", 2.0, 1, "S8"},
        };
        // The catalogue: limits, shelf locations, a goods without a category, a goods without
        // stock, an upper limit of 0 (not set).
        const GoodsRow goods[] = {
            {"饮料", "可乐", "瓶", 200, 50, "A-1"},  {"饮料", "雪碧", "瓶", 0, 5, "A-2"},
            {"饮料", "矿泉水", "瓶", 0.3, 0, "A-3"}, {"文具", "铅笔", "支", 30, 0, "B-1"},
            {"文具", "橡皮", "块", 0, 10, "B-2"},    {"Books", "Notebook", "本", 0, 0, ""},
            {"Books", "可乐", "本", 100, 0, "C-1"},  {"电器", "台灯", "台", 20, 9, "D-1"},
            {"", "胶带", "卷", 0, 0, "E-1"},
        };
        for (const auto& g : goods) AddGoods(g);
        // Posted in date order (stock-in before stock-out on the same day), as a shop would, so
        // that each stock-out is costed at the average of the stock it left.
        size_t i = 0, o = 0;
        while (i < std::size(in) || o < std::size(out)) {
            const bool takeIn = o == std::size(out) ||
                                (i < std::size(in) && std::string(in[i].date) <= out[o].date);
            if (takeIn) {
                EXPECT_TRUE(Post(ledger, StockDirection::In, in[i])) << in[i].date;
                ++i;
            } else {
                EXPECT_TRUE(Post(ledger, StockDirection::Out, out[o])) << out[o].date;
                ++o;
            }
        }
        // Stock lines as older files may hold them: a quantity that counts as zero, and a value
        // without quantity.
        AddStockLine("饮料", "雪碧", "Z9", 1e-12, 0);
        AddStockLine("饮料", "雪碧", "Z8", 0, 5);
    }

    const std::string& Path() const { return path_; }
    CADODataBase& Db() { return open_->db; }
    CADOXCatalog& Catalog() { return open_->catalog; }

    // Sets the decimal places of quantities and prices in table decimal.
    void SetDecimals(int quantity, int price) {
        SCOPED_TRACE("decimal places");
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM [decimal]"));
        if (rs.RowCount() == 0) {
            ASSERT_TRUE(rs.BeginAppend());
        } else {
            rs.ToFirst();
            rs.BeginEdit();
        }
        rs.WriteField("amount", quantity);
        rs.WriteField("price", price);
        ASSERT_TRUE(rs.SaveRow());
    }

private:
    void AddStockLine(const char* category, const char* goods, const char* batch, double quantity,
                      double amount) {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", category);
        rs.WriteField("goods", goods);
        rs.WriteField("spec", batch);
        rs.WriteField("unit", "瓶");
        rs.WriteField("amount", quantity);
        rs.WriteField("total", amount);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }

    void AddGoods(const GoodsRow& g) {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", g.category);
        rs.WriteField("name", g.name);
        rs.WriteField("number", std::string("G-") + g.name);
        rs.WriteField("unit", g.unit);
        rs.WriteField("limitup", g.upper);
        rs.WriteField("limitdown", g.lower);
        rs.WriteField("location", g.location);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }

    bool Post(StockLedger& ledger, StockDirection direction, const ShopLine& l) {
        JournalLine line;
        line.date = *DateTime::FromIso(l.date);
        line.partner = l.partner;
        line.category = l.category;
        line.goods = l.goods;
        line.code = std::string("G-") + l.goods;
        line.batch = l.batch;
        line.unit = l.unit;
        line.price = l.price;
        line.quantity = l.quantity;
        line.amount = l.price * l.quantity;
        line.voucher = l.voucher;
        line.remark = l.remark;
        line.mode = direction == StockDirection::In ? "采购入库" : "销售出库";
        line.operatorName = "张三";
        line.person1 = direction == StockDirection::In ? "李四" : "王五";
        line.approver = "赵六";
        line.defaultInPrice = 1.5;
        PostResult r = direction == StockDirection::In ? ledger.PostStockInLine(line)
                                                       : ledger.PostStockOutLine(line);
        if (!r.ok)
            ADD_FAILURE() << r.text;
        return r.ok;
    }

    TempDir dir_;
    std::string path_;
    std::unique_ptr<OpenDatabase> open_;
};

}  // namespace kestrel::test
