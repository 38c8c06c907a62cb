// The checks of a voucher line before posting, in the forms' order and with their texts.
#include <gtest/gtest.h>

#include "core/stock/LedgerFixture.h"
#include "core/stock/VoucherChecks.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Feeds voucher lines to CheckStockInLine and CheckStockOutLine and compares the first failure
// text, without a database. A CheckCase starts from one line that passes in both directions, its
// change function spoils the line or alters the settings, and the parameterised test calls the
// check for its direction. Cases that spoil two things at once pin the order of the checks, so
// their second fault matters as much as the first. The question about a future date has its own
// test, since it does not fail the line.
const DateTime kToday = DateTime::Make(2025, 6, 30, 15, 0, 0);

struct CheckCase {
    const char* name;
    bool stockOut;
    // A plain function pointer, so the lambdas in the cases cannot capture anything; they get the
    // line and the settings by reference and change them in place.
    void (*change)(JournalLine&, VoucherCheckSettings&);
    const char* text;  // expected failure ("" = passes)
};

// The line of the fixture (Line()) names these goods, code, unit, mode and partner.
const std::vector<GoodsEntry> kGoods = {{"饮料", "可乐", "C-可乐", "个", 2, 3},
                                        {"饮料", "雪碧", "C-雪碧", "个", 2, 3}};
// The 5 in stock equals the quantity of the base line in the test, so an unchanged stock-out takes
// exactly what is there. 雪碧 and batch B2 have no entry.
const std::vector<StockEntry> kStock = {{"饮料", "可乐", "B1", "个", 5, 10}};
// Serves both directions, which lets one line with one mode and one partner pass as stock-in and
// as stock-out.
const VoucherChoices kChoices = {{"调拨", "采购入库"}, {"乙商店", "甲公司"}};

class VoucherChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(VoucherChecks, FirstFailingCheckGivesItsText) {
    const CheckCase& c = GetParam();
    // The empty argument is the voucher, accepted while voucherRequired is off; B1 is the batch
    // that kStock holds.
    JournalLine l = Line(DateTime::Make(2025, 6, 30), "饮料", "可乐", 5, 2, "", "B1");
    VoucherCheckSettings s;
    c.change(l, s);
    VoucherCheckResult r = c.stockOut ? CheckStockOutLine(l, kGoods, kChoices, kStock, s, kToday)
                                      : CheckStockInLine(l, kGoods, kChoices, s, kToday);
    EXPECT_EQ(r.failureText, c.text);
    // The flag and the text must agree: a success with a text left over, or a failure without one,
    // is caught here.
    EXPECT_EQ(r.ok, std::string(c.text).empty());
    // A passing check also hands back the goods it found, and the 2 comes from the 可乐 entry of
    // kGoods.
    if (r.ok) {
        ASSERT_NE(r.goods, nullptr);
        EXPECT_DOUBLE_EQ(r.defaultInPrice, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoucherChecks,
    ::testing::Values(CheckCase{"InPasses", false, [](JournalLine&, VoucherCheckSettings&) {}, ""},
                      CheckCase{"InNoMode", false,
                                [](JournalLine& l, VoucherCheckSettings&) {
                                    // Mode and partner are both missing; the expected text is the
                                    // mode's, so the mode has to be checked first.
                                    l.mode.clear();
                                    l.partner.clear();
                                },
                                "还未填写入库方式！"},
                      CheckCase{"OutNoMode", true,
                                [](JournalLine& l, VoucherCheckSettings&) { l.mode.clear(); },
                                "还未填写出库方式！"},
                      CheckCase{"NoPartner", false,
                                [](JournalLine& l, VoucherCheckSettings&) {
                                    l.partner.clear();
                                    l.goods.clear();
                                },
                                "还未填写对方单位！"},
                      CheckCase{"NoGoods", true,
                                [](JournalLine& l, VoucherCheckSettings&) {
                                    // The goods name comes before the quantity: with both missing,
                                    // the text about the goods is expected.
                                    l.goods.clear();
                                    l.quantity = 0;
                                },
                                "还未填写货品名称！"},
                      CheckCase{"NoQuantity", false,
                                [](JournalLine& l, VoucherCheckSettings&) { l.quantity = 0; },
                                "还未填写货品数量！"},
                      CheckCase{"NegativeQuantityAccepted", false,
                                [](JournalLine& l, VoucherCheckSettings&) { l.quantity = -1; }, ""},
                      CheckCase{"BlankVoucherRequired", false,
                                [](JournalLine& l, VoucherCheckSettings& s) {
                                    // Both flags are needed for the voucher check; the case after
                                    // this one sets voucherRequired alone and passes with an empty
                                    // voucher.
                                    s.userVoucherNumbers = s.voucherRequired = true;
                                    // Spaces and a tab count as not filled in.
                                    l.voucher = "  \t ";
                                },
                                "还未填写单号！"},
                      CheckCase{"VoucherRequiredButNotManaged", false,
                                [](JournalLine& l, VoucherCheckSettings& s) {
                                    s.voucherRequired = true;
                                    l.voucher = "";
                                },
                                ""},
                      CheckCase{"FilledVoucher", true,
                                [](JournalLine& l, VoucherCheckSettings& s) {
                                    s.userVoucherNumbers = s.voucherRequired = true;
                                    l.voucher = " 7 ";
                                },
                                ""},
                      CheckCase{"GoodsOfAnotherCategoryIn", false,
                                [](JournalLine& l, VoucherCheckSettings&) { l.category = "零食"; },
                                "此货品不在您的货品资料列表中，无法入库！"},
                      CheckCase{"GoodsOfAnotherCategoryOut", true,
                                [](JournalLine& l, VoucherCheckSettings&) { l.category = "零食"; },
                                "此货品不在您的货品资料列表中，无法出库！"},
                      // What the forms' lists allow: mode and partner of the direction's lists,
                      // checked after the filled fields and before the goods; code and unit of the
                      // chosen goods.
                      CheckCase{"ModeNotInListIn", false,
                                [](JournalLine& l, VoucherCheckSettings&) {
                                    l.mode = "销售出库";
                                    l.goods = "没有的货品";
                                },
                                voucher_text::kInModeUnknown},
                      CheckCase{"ModeNotInListOut", true,
                                [](JournalLine& l, VoucherCheckSettings&) { l.mode = "采购入库 "; },
                                voucher_text::kOutModeUnknown},
                      CheckCase{"PartnerNotInListIn", false,
                                [](JournalLine& l, VoucherCheckSettings&) {
                                    l.partner = "丙工厂";
                                    l.category = "零食";
                                },
                                voucher_text::kSupplierUnknown},
                      CheckCase{"PartnerNotInListOut", true,
                                [](JournalLine& l, VoucherCheckSettings&) { l.partner = "甲公"; },
                                voucher_text::kCustomerUnknown},
                      CheckCase{"CodeOfAnotherGoodsIn", false,
                                [](JournalLine& l, VoucherCheckSettings&) { l.code = "C-雪碧"; },
                                voucher_text::kInCodeMismatch},
                      CheckCase{"CodeOfAnotherGoodsOut", true,
                                [](JournalLine& l, VoucherCheckSettings&) {
                                    // C-雪碧 is a real code in kGoods but belongs to other goods, so
                                    // finding the code somewhere in the list is not enough.
                                    l.code = "C-雪碧";
                                    l.quantity = 500;  // the code is checked before the stock
                                },
                                voucher_text::kOutCodeMismatch},
                      CheckCase{"CodeEmptied", false,
                                [](JournalLine& l, VoucherCheckSettings&) { l.code.clear(); },
                                voucher_text::kInCodeMismatch},
                      CheckCase{"UnitNotTheGoods", true,
                                [](JournalLine& l, VoucherCheckSettings&) { l.unit = "箱"; },
                                voucher_text::kOutUnitMismatch},
                      CheckCase{"OutExactStock", true, [](JournalLine&, VoucherCheckSettings&) {},
                                ""},
                      CheckCase{"OutWithinTolerance", true,
                                [](JournalLine& l, VoucherCheckSettings&) {
                                    // Over the 5 in stock by 1e-12, which passes, while 5.01 in
                                    // the next case does not: the tolerance lies between the two
                                    // and absorbs no more than rounding.
                                    l.quantity = 5.000000000001;
                                },
                                ""},
                      CheckCase{"OutOverStock", true,
                                [](JournalLine& l, VoucherCheckSettings&) { l.quantity = 5.01; },
                                "出库量大于当前库存量，出库操作失败！"},
                      CheckCase{"OutOverStockAllowed", true,
                                [](JournalLine& l, VoucherCheckSettings& s) {
                                    // Ten times the stock: with negativeStock set, the amount in
                                    // the stock line no longer limits the issue.
                                    l.quantity = 50;
                                    s.negativeStock = true;
                                },
                                ""},
                      CheckCase{"OutNoStockLine", true,
                                [](JournalLine& l, VoucherCheckSettings&) { l.batch = "B2"; },
                                "该货品还没有库存量，无法出库！"},
                      CheckCase{"OutNoStockLineNegativeQuantity", true,
                                [](JournalLine& l, VoucherCheckSettings&) {
                                    // The same missing batch as in the case before, but with -2
                                    // instead of 5 the lack of a stock line is not an error.
                                    l.batch = "B2";
                                    l.quantity = -2;
                                },
                                ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Has a suite name of its own because GoogleTest does not allow TEST and TEST_P under one suite
// name.
TEST(VoucherChecksDate, TomorrowAsksYesterdayDoesNot) {
    JournalLine l = Line(DateTime::Make(2025, 7, 1), "饮料", "可乐", 5, 2);
    VoucherCheckResult r = CheckStockInLine(l, kGoods, kChoices, {}, kToday);
    // A future date leaves ok true; it only sets askFutureDate and the text of the question.
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.askFutureDate);
    EXPECT_EQ(r.futureDateQuestion,
              "今天是 2025年06月30日，您确定要录入 2025年07月01日 的记录吗？");
    // Later than the 15:00 of kToday but on the same day, so a comparison that included the time
    // of day would wrongly ask.
    l.date = DateTime::Make(2025, 6, 30, 23, 59, 0);
    EXPECT_FALSE(CheckStockInLine(l, kGoods, kChoices, {}, kToday).askFutureDate);
    l.date = DateTime::Make(2025, 6, 29);
    // Brings its own stock list, since the line names no batch and kStock holds only B1.
    EXPECT_FALSE(
        CheckStockOutLine(l, kGoods, kChoices, {{"饮料", "可乐", "", "个", 9, 9}}, {}, kToday)
            .askFutureDate);
    // The stock check comes before the date question.
    l.date = DateTime::Make(2026, 1, 1);
    // The 99 is not what fails: the line still names no batch, so kStock offers no matching entry
    // and the text is the one for missing stock, not the one for too large an issue.
    l.quantity = 99;
    VoucherCheckResult out = CheckStockOutLine(l, kGoods, kChoices, kStock, {}, kToday);
    EXPECT_FALSE(out.askFutureDate);
    EXPECT_EQ(out.failureText, "该货品还没有库存量，无法出库！");
}

}  // namespace
