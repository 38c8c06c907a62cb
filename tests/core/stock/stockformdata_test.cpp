// The stock forms' texts without a window: display formats, the totals row from the shown
// texts, what a decimal-number field accepts, and the shown stock and cost price.
#include <gtest/gtest.h>

#include "core/stock/StockFormData.h"

namespace kestrel {
namespace {

// Checks how the stock forms turn journal lines, partners and stock entries into shown texts and
// numbers, and how texts are read back. PostedRow makes a row of texts which TotalsRow adds up,
// FillPartnerColumns completes from the partner list and UndoRowOf reads again. The voucher_col
// positions are the contract between them, and the direction decides which of the In or Out
// columns apply.
TEST(StockFormData, TotalsAddTheShownTextsNotTheStoredValues) {
    const DisplayDecimals zero{0, 0};
    JournalLine line;
    line.date = DateTime::Make(2024, 3, 5);
    line.quantity = 1.5;
    line.price = 0.333;
    line.amount = 0.4995;
    // With no decimals, 1.5 shows as 2 and 0.333 as 0, but the amount keeps two decimals whatever
    // the setting: 0.4995 shows as 0.50.
    const VoucherRow row = PostedRow(StockDirection::In, line, 7, 0, zero);
    EXPECT_EQ(row[voucher_col::Date], "2024年03月05日");
    EXPECT_EQ(row[voucher_col::Quantity], "2");
    EXPECT_EQ(row[voucher_col::Price], "0");
    EXPECT_EQ(row[voucher_col::Amount], "0.50");
    EXPECT_EQ(row[voucher_col::LineNumber], "7");
    ASSERT_EQ(row.size(), size_t(voucher_col::InCount));
    // Two lines of 1.5 show "2" each: the totals row says 4 (and 1.00 for the amounts).
    const VoucherRow totals = TotalsRow(StockDirection::In, {row, row}, zero);
    EXPECT_EQ(totals[voucher_col::Goods], "合计");
    EXPECT_EQ(totals[voucher_col::Quantity], "4");
    EXPECT_EQ(totals[voucher_col::Amount], "1.00");
    EXPECT_EQ(totals[voucher_col::Date], "");

    // The first setting is the quantity's decimals, the second the price's, so 0.333 keeps three
    // here. The cost total has six decimals regardless.
    const VoucherRow out = PostedRow(StockDirection::Out, line, 8, 1.25, {2, 3});
    ASSERT_EQ(out.size(), size_t(voucher_col::OutCount));
    EXPECT_EQ(out[voucher_col::OutCostTotal], "1.250000");
    EXPECT_EQ(out[voucher_col::Price], "0.333");
    // Without rows the total is still a formatted zero, not a blank.
    EXPECT_EQ(TotalsRow(StockDirection::Out, {}, {2, 3})[voucher_col::Quantity], "0.00");
}

TEST(StockFormData, PartnerColumnsAndPhones) {
    const std::vector<PartnerEntry> partners = {{"甲", "路1号", "111", "222"}};
    VoucherRow in(size_t(voucher_col::InCount));
    in[voucher_col::Partner] = "甲";
    FillPartnerColumns(StockDirection::In, in, partners);
    EXPECT_EQ(in[voucher_col::InAddress], "路1号");
    // The separator depends on the direction: three spaces between the phones for stock-in, two
    // for stock-out.
    EXPECT_EQ(in[voucher_col::InPhones], "111   222");
    VoucherRow out(size_t(voucher_col::OutCount));
    out[voucher_col::Partner] = "甲";
    FillPartnerColumns(StockDirection::Out, out, partners);
    EXPECT_EQ(out[voucher_col::OutPhones], "111  222");
    VoucherRow unknown(size_t(voucher_col::InCount));
    // A partner missing from the list leaves the address blank.
    unknown[voucher_col::Partner] = "乙";
    FillPartnerColumns(StockDirection::In, unknown, partners);
    EXPECT_EQ(unknown[voucher_col::InAddress], "");
}

TEST(StockFormData, DecimalNumberFields) {
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    const Case cases[] = {
        {"", true, 0},        {"12", true, 12},   {" -1.5 ", true, -1.5}, {"2e3", true, 2000},
        {".5", true, 0.5},    {"-", false, 0},    {".", false, 0},        {"1.2.3", false, 1.2},
        {"abc", false, 0},    {"0x10", false, 0}, {"inf", false, 0},      {"nan", false, 0},
        {"12abc", false, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumberText(c.text), c.number) << c.text;
        // A refused text can still yield its leading number, as 12abc gives 12 and 1.2.3 gives
        // 1.2, so IsNumberText must decide whether a field is acceptable. Refused rows listed with
        // 0 are tested for the refusal alone.
        if (c.number || c.value != 0) {
            EXPECT_DOUBLE_EQ(NumberOfText(c.text), c.value) << c.text;
        }
    }
    EXPECT_EQ(FieldNumberText(0), "0");
    EXPECT_EQ(FieldNumberText(2.5), "2.5");
    EXPECT_EQ(FieldNumberText(-5), "-5");
}

TEST(StockFormData, ShownStockIsRoundedAndFollowsTheRights) {
    // The last two numbers are the quantity and its total cost: 25.0 / 10.006 = 2.4985, shown as
    // 2.50.
    const StockEntry entry{"五金", "螺丝", "", "个", 10.006, 25.0};
    const DisplayDecimals d{2, 2};
    ShownStock s = StockToShow(&entry, d, true, true);
    EXPECT_DOUBLE_EQ(s.quantity, 10.01);
    EXPECT_DOUBLE_EQ(s.costPrice, 2.50);
    // The first flag governs the quantity, the second the cost price; hiding the quantity leaves
    // the price computed from the real stock.
    s = StockToShow(&entry, d, false, true);
    EXPECT_DOUBLE_EQ(s.quantity, 0);
    EXPECT_DOUBLE_EQ(s.costPrice, 2.50);
    s = StockToShow(&entry, d, true, false);
    EXPECT_DOUBLE_EQ(s.costPrice, 0);
    s = StockToShow(nullptr, d, true, true);
    EXPECT_DOUBLE_EQ(s.quantity, 0);
    // A quantity this close to zero counts as none; dividing by it would show a price of 3.0 /
    // 1e-12.
    const StockEntry empty{"五金", "螺丝", "", "个", 1e-12, 3.0};
    EXPECT_DOUBLE_EQ(StockToShow(&empty, d, true, true).costPrice, 0);
}

TEST(StockFormData, UndoRowTakesTheCellsOfTheList) {
    VoucherRow row(size_t(voucher_col::OutCount));
    row[voucher_col::Date] = "2024年03月05日";
    row[voucher_col::Goods] = "螺丝";
    row[voucher_col::Unit] = "个";
    row[voucher_col::Quantity] = "2";
    row[voucher_col::LineNumber] = "9";
    row[voucher_col::OutCostTotal] = "1.500000";
    const UndoRow out = UndoRowOf(StockDirection::Out, row);
    EXPECT_EQ(out.dateText, "2024年03月05日");
    EXPECT_EQ(out.unit, "个");
    EXPECT_EQ(out.lineNumberText, "9");
    EXPECT_EQ(out.costTotalText, "1.500000");
    // The same row read as stock-in gives no cost total, though the cell is filled.
    EXPECT_EQ(UndoRowOf(StockDirection::In, row).costTotalText, "");
}

}  // namespace
}  // namespace kestrel
