// The open voucher as a value: row texts and the totals row from the stored values, the partner
// fields on the first line, loading a stored voucher across months, and undo by journal table
// and line number.
#include <gtest/gtest.h>

#include "core/stock/LedgerFixture.h"
#include "core/stock/VoucherValue.h"

namespace kestrel {
namespace {

VoucherLine LineOf(const std::string& table, long no, const std::string& partner, double quantity,
                   double amount) {
    VoucherLine l;
    l.journalTable = table;
    l.lineNumber = no;
    l.values.date = DateTime::Make(2024, 3, 5);
    l.values.goods = "螺丝";
    l.values.partner = partner;
    l.values.quantity = quantity;
    l.values.amount = amount;
    return l;
}

TEST(VoucherValue, TotalsAddTheLinesAsTheyAreShown) {
    // With 0 decimal places 1.5 shows "2": the totals row adds what the rows show.
    VoucherValue v(StockDirection::In, {0, 0});
    EXPECT_EQ(v.TotalsTexts()[voucher_col::Quantity], "0");
    v.Append(LineOf("input202403", 1, "", 1.5, 0.4995));
    v.Append(LineOf("input202403", 2, "", 1.5, 0.4995));
    const VoucherRow totals = v.TotalsTexts();
    ASSERT_EQ(totals.size(), size_t(voucher_col::InCount));
    EXPECT_EQ(totals[voucher_col::Goods], "合计");
    EXPECT_EQ(totals[voucher_col::Quantity], "4");
    EXPECT_EQ(totals[voucher_col::Amount], "1.00");
    EXPECT_EQ(totals[voucher_col::Date], "");
    EXPECT_EQ(v.RowTexts(1)[voucher_col::LineNumber], "2");
    EXPECT_EQ(v.RowTexts(1)[voucher_col::Date], "2024年03月05日");

    // Decimals changed later apply to every text.
    v.SetDecimals({2, 2});
    EXPECT_EQ(v.TotalsTexts()[voucher_col::Quantity], "3.00");
}

TEST(VoucherValue, PartnerFieldsStayWithTheFirstLine) {
    const std::vector<PartnerEntry> partners = {{"乙商店", "广州路2号", "111", "222"}};
    VoucherValue v(StockDirection::Out, {2, 2});
    v.Append(LineOf("output202403", 4, "乙商店", 1, 1), partners);
    v.Append(LineOf("output202403", 5, "乙商店", 2, 2), partners);
    EXPECT_EQ(v.RowTexts(0)[voucher_col::OutAddress], "广州路2号");
    EXPECT_EQ(v.RowTexts(0)[voucher_col::OutPhones], "111  222");
    EXPECT_EQ(v.RowTexts(1)[voucher_col::OutAddress], "");
    v.Remove(0);
    EXPECT_EQ(v.RowTexts(0)[voucher_col::OutAddress], "广州路2号");
    EXPECT_EQ(v.RowTexts(0)[voucher_col::LineNumber], "5");
    v.Clear();
    EXPECT_TRUE(v.Empty());
    EXPECT_EQ(v.PartnerAddress(), "");
    // A partner not in the list leaves the fields empty.
    v.Append(LineOf("output202403", 6, "无名", 1, 1), partners);
    EXPECT_EQ(v.RowTexts(0)[voucher_col::OutAddress], "");
}

TEST(VoucherValue, LoadsAcrossMonthsAndUndoesByJournalTableAndLine) {
    test::LedgerDatabase db;
    db.AddGoods("五金", "螺丝", 2);
    StockLedger ledger = db.Ledger(false, true);
    const PostResult march =
        ledger.PostStockInLine(test::Line(DateTime::Make(2024, 3, 31), "五金", "螺丝", 3, 2, "V1"));
    const PostResult april =
        ledger.PostStockInLine(test::Line(DateTime::Make(2024, 4, 1), "五金", "螺丝", 4, 2, "V1"));
    ASSERT_TRUE(march.ok && april.ok);

    VoucherValue v = LoadVoucher(db.Db(), db.Catalog(), StockDirection::In, "V1", {}, {2, 2});
    ASSERT_EQ(v.LineCount(), 2u);
    EXPECT_EQ(v.Line(0).journalTable, "input202403");
    EXPECT_EQ(v.Line(0).lineNumber, march.lineNumber);
    EXPECT_EQ(v.Line(1).journalTable, "input202404");
    EXPECT_DOUBLE_EQ(v.Line(1).values.quantity, 4);
    EXPECT_EQ(v.TotalsTexts()[voucher_col::Quantity], "7.00");
    EXPECT_TRUE(LoadVoucher(db.Db(), db.Catalog(), StockDirection::In, "V2", {}, {}).Empty());
    EXPECT_TRUE(LoadVoucher(db.Db(), db.Catalog(), StockDirection::Out, "V1", {}, {}).Empty());

    // The undo finds the line by its table and number, whatever its date shows.
    UndoRow undo = v.UndoOf(1);
    EXPECT_EQ(undo.journalTable, "input202404");
    undo.dateText.clear();
    EXPECT_TRUE(ledger.UndoStockInLine(undo).ok);
    EXPECT_EQ(db.Rows("input202404"), 0);
    EXPECT_EQ(db.Rows("input202403"), 1);
    EXPECT_DOUBLE_EQ(db.Stock("五金", "螺丝").amount, 3);
}

}  // namespace
}  // namespace kestrel
