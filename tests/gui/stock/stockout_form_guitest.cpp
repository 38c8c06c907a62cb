// The stock-out form on a real database offscreen: goods received through the stock-in form are
// issued in part with the shown stock and cost price, the stock checks, the cost of each line,
// undo with its refresh of the shown stock, loading a voucher, and the rights to see stock.
#include <QTest>

#include "fixtures/FormChecks.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/CStockOutDlg.h"
#include "gui/stock/StockFormFixture.h"

namespace kestrel::test {
namespace {

using D = CStockOutDlg;

// Fixture for the stock-out tests. Receive fills the database through a real stock-in form, Open
// makes the form under test, and Issue posts one line by way of its controls and button. All of
// them work on the inherited state_, so a test sets rights and options there before the step that
// should see them. Goods must be received before they are issued, unless negative stock is
// allowed.
class StockOutFormTest : public StockFormTest {
protected:
    // Receives goods through the stock-in form: (category, goods, quantity, price, batch).
    void Receive(
        const std::vector<std::tuple<QString, QString, QString, QString, QString>>& lines) {
        CStockInDlg in(state_, nullptr, nullptr);
        // The dialog lives on the stack. With the attribute left on, closing it would make Qt
        // delete an object that was never allocated with new.
        in.setAttribute(Qt::WA_DeleteOnClose, false);
        for (const auto& [category, goods, quantity, price, batch] : lines) {
            Choose(&in, CStockInDlg::IdCategory, category);
            Choose(&in, CStockInDlg::IdGoodsName, goods);
            SetText(&in, CStockInDlg::IdPrice, price);
            SetText(&in, CStockInDlg::IdQuantity, quantity);
            SetText(&in, CStockInDlg::IdBatch, batch);
            Click(&in, CStockInDlg::IdPost);
            // A failed ASSERT returns from Receive alone, not from the calling test. The failure
            // is recorded, but the test goes on with whatever was received up to that line.
            ASSERT_EQ(Status(&in), QStringLiteral("入库操作成功！"));
        }
    }
    std::unique_ptr<CStockOutDlg> Open() {
        auto form = std::make_unique<CStockOutDlg>(state_, nullptr, nullptr);
        // The unique_ptr is the owner. If the form also deleted itself on close, it would be
        // destroyed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }
    static void Issue(CStockOutDlg* f, const QString& category, const QString& goods,
                      const QString& quantity, const QString& price = {}) {
        Choose(f, D::IdCategory, category);
        Choose(f, D::IdGoodsName, goods);
        // An empty price keeps the default that choosing the goods put into the field, so the
        // price has to be set after the goods. 螺丝 then goes out at 0.8.
        if (!price.isEmpty())
            SetText(f, D::IdPrice, price);
        SetText(f, D::IdQuantity, quantity);
        Click(f, D::IdPost);
    }
};

TEST_F(StockOutFormTest, IssuesPartOfTheStockWithShownStockAndCost) {
    // Two receipts of 螺丝 at different prices end up in one stock line: 20 pieces worth 10×2 + 10×3
    // = 50. 螺纹 is worth 8×0.3 = 2.4.
    Receive({{"五金", "螺丝", "10", "2", ""},
             {"五金", "螺丝", "10", "3", ""},
             {"五金", "螺纹", "8", "0.3", ""}});
    auto f = Open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("出库"));
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdCustomer)->currentText(), QStringLiteral("乙商店"));
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdMode)->currentText(), QStringLiteral("销售出库"));
    auto* seller = Control<QComboBox>(f.get(), D::IdSeller);
    ASSERT_EQ(seller->count(), 2);
    EXPECT_EQ(seller->itemText(1), QStringLiteral("李销售"));

    Choose(f.get(), D::IdGoodsName, QStringLiteral("螺丝"));
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("0.8"));  // default stock-out price
    EXPECT_EQ(TextOf(f.get(), D::IdStock), QStringLiteral("20"));
    // The average over both receipts, 50 / 20, not the price of the latest one.
    EXPECT_EQ(TextOf(f.get(), D::IdCostPrice), QStringLiteral("2.5"));
    // Batch numbers not in use: the combo is disabled but holds the stock line's batch.
    auto* batch = Control<QComboBox>(f.get(), D::IdBatch);
    EXPECT_FALSE(batch->isEnabled());
    EXPECT_EQ(batch->count(), 1);

    Choose(f.get(), D::IdSeller, QStringLiteral("李销售"));
    SetText(f.get(), D::IdQuantity, QStringLiteral("4"));
    // 4 × 0.8. The amount follows the typed quantity before anything is posted.
    EXPECT_EQ(TextOf(f.get(), D::IdAmount), QStringLiteral("3.20"));
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QStringLiteral("出库操作成功！"));
    // Posting rereads the stock: 20 - 4 = 16. Goods leave at the average, so the cost price stays
    // 2.5, and the quantity goes back to 0 for the next line.
    EXPECT_EQ(TextOf(f.get(), D::IdStock), QStringLiteral("16"));
    EXPECT_EQ(TextOf(f.get(), D::IdCostPrice), QStringLiteral("2.5"));
    EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("0"));
    // Takes all 8 pieces, at a typed price of 0.5 that replaces the default.
    Issue(f.get(), QStringLiteral("五金"), QStringLiteral("螺纹"), QStringLiteral("8"),
          QStringLiteral("0.5"));
    EXPECT_EQ(Status(f.get()), QStringLiteral("出库操作成功！"));
    EXPECT_EQ(TextOf(f.get(), D::IdStock), QStringLiteral("0"));  // the stock line is gone

    // Two posted lines plus the total row, which ListRowCount counts as well.
    ASSERT_EQ(f->ListRowCount(), 3);
    auto* list = Control<QTableView>(f.get(), D::IdList);
    ASSERT_EQ(list->model()->columnCount(), 20);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("出库时间"));
    EXPECT_EQ(list->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("出库方式"));
    EXPECT_EQ(list->model()->headerData(12, Qt::Horizontal).toString(), QStringLiteral("销售员"));
    EXPECT_EQ(list->columnWidth(10), 200);
    // The last four columns are data carried by the row but not shown to the user. Cell can still
    // read them, which is how the cost, address and phones are checked below.
    for (int c = 16; c < 20; ++c) EXPECT_TRUE(list->isColumnHidden(c)) << c;
    EXPECT_EQ(Cell(f.get(), 0, 7), QStringLiteral("0.80"));
    EXPECT_EQ(Cell(f.get(), 0, 8), QStringLiteral("4.00"));
    EXPECT_EQ(Cell(f.get(), 0, 9), QStringLiteral("3.20"));
    EXPECT_EQ(Cell(f.get(), 0, 10), QStringLiteral("乙商店"));
    EXPECT_EQ(Cell(f.get(), 0, 12), QStringLiteral("李销售"));
    // The counters row was made by the first stock-in, with both counters at 2.
    EXPECT_EQ(Cell(f.get(), 0, 15), QStringLiteral("2"));
    // 4 pieces at the average cost of 2.5 make 10; the next row has 8 × 0.3 = 2.4. The cost is
    // independent of the selling prices 0.8 and 0.5, and is kept with six decimals where the shown
    // columns have two.
    EXPECT_EQ(Cell(f.get(), 0, 17), QStringLiteral("10.000000"));  // cost total, "%lf"
    EXPECT_EQ(Cell(f.get(), 1, 17), QStringLiteral("2.400000"));
    // Customer's address and phones (two blanks) on the first row only.
    EXPECT_EQ(Cell(f.get(), 0, 18), QStringLiteral("广州路2号"));
    EXPECT_EQ(Cell(f.get(), 0, 19), QStringLiteral("020-5555  020-6666"));
    EXPECT_EQ(Cell(f.get(), 1, 18), QString());
    EXPECT_EQ(Cell(f.get(), 2, 2), QStringLiteral("合计"));
    EXPECT_EQ(Cell(f.get(), 2, 8), QStringLiteral("12.00"));
    // 3.20 for the first line plus 8 × 0.5 = 4.00 for the second.
    EXPECT_EQ(Cell(f.get(), 2, 9), QStringLiteral("7.20"));

    // The journal carries the cost; the stock keeps the average.
    EXPECT_EQ(Rows(Month(StockDirection::Out)), 2);
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝").amount, 16);
    // 50 less the issued cost of 4 × 2.5 leaves 40, which is again 16 × 2.5. Value and amount have
    // to fall together, or the average would drift with each issue.
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝").total, 40);
    // A line that reaches zero is removed from the stock, not kept with amount 0.
    EXPECT_EQ(Stock("五金", "螺纹").rows, 0);
    // The batch combo no longer offers the used-up stock line.
    Choose(f.get(), D::IdGoodsName, QStringLiteral("螺纹"));
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdBatch)->count(), 0);
}

TEST_F(StockOutFormTest, StockChecksRefuseWhatIsNotThere) {
    Receive({{"五金", "螺丝", "10", "2", ""}});
    auto f = Open();
    // 0.01 more than the 10 in stock is a real excess and is refused.
    Issue(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("10.01"));
    EXPECT_EQ(Status(f.get()), QStringLiteral("出库量大于当前库存量，出库操作失败！"));
    // An excess of 1e-12 counts as rounding noise, so the line is posted. The tiny negative rest
    // must not survive as a stock line either, hence the zero rows below.
    Issue(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"),
          QStringLiteral("10.000000000001"));
    EXPECT_EQ(Status(f.get()), QStringLiteral("出库操作成功！"));
    EXPECT_EQ(Stock("五金", "螺丝").rows, 0);
    // 垫片 was never received. Having no stock line gives a message of its own, different from the
    // one for too large a quantity.
    Issue(f.get(), QStringLiteral("五金"), QStringLiteral("垫片"), QStringLiteral("1"));
    EXPECT_EQ(Status(f.get()), QStringLiteral("该货品还没有库存量，无法出库！"));
    // Goods of another category typed into the name are refused.
    Choose(f.get(), D::IdCategory, QStringLiteral("五金"));
    Control<QComboBox>(f.get(), D::IdGoodsName)->setEditText(QStringLiteral("电线"));
    SetText(f.get(), D::IdQuantity, QStringLiteral("1"));
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QStringLiteral("此货品不在您的货品资料列表中，无法出库！"));
    // A code of another goods is refused, before the stock is looked at.
    Choose(f.get(), D::IdGoodsName, QStringLiteral("螺丝"));
    auto* code = Control<QComboBox>(f.get(), D::IdGoodsCode);
    // The name stays 螺丝 while the code is typed over. 螺丝 is used up by now, so a stock check
    // running first would have reported missing stock and not the mismatch.
    code->lineEdit()->clear();
    Type(code, QStringLiteral("B001"));
    SetText(f.get(), D::IdQuantity, QStringLiteral("1"));
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QString::fromUtf8(voucher_text::kOutCodeMismatch));
    // The wrong code is still in place, yet the message is about the mode: that check comes before
    // the ones on the goods.
    Control<QComboBox>(f.get(), D::IdMode)->setCurrentIndex(-1);
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QStringLiteral("还未填写出库方式！"));
    // Of the six lines tried so far, five were refused and left no journal row. The one row is the
    // issue of 10.000000000001.
    EXPECT_EQ(Rows(Month(StockDirection::Out)), 1);

    // With negative stock allowed, goods never received are costed at their stock-in price.
    state_.negativeStock = true;
    auto g = Open();
    Issue(g.get(), QStringLiteral("五金"), QStringLiteral("垫片"), QStringLiteral("5"));
    EXPECT_EQ(Status(g.get()), QStringLiteral("出库操作成功！"));
    // 5 pieces at a stock-in price of 0.1. With no stock line there is no average to take the cost
    // from.
    EXPECT_EQ(Cell(g.get(), 0, 17), QStringLiteral("0.500000"));
    EXPECT_DOUBLE_EQ(Stock("五金", "垫片").amount, -5);
    EXPECT_EQ(TextOf(g.get(), D::IdStock), QStringLiteral("-5"));
}

TEST_F(StockOutFormTest, UndoPutsTheGoodsBackAndRefreshesTheShownStock) {
    Receive({{"五金", "螺丝", "10", "2.5", ""}});
    auto f = Open();
    // 4 and then 6 use up the 10 received, so the undo below has to create the stock line anew and
    // not just add to one.
    Issue(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("4"));
    Issue(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("6"));
    EXPECT_EQ(Stock("五金", "螺丝").rows, 0);
    EXPECT_EQ(TextOf(f.get(), D::IdStock), QStringLiteral("0"));

    Click(f.get(), D::IdUndo);
    EXPECT_EQ(Status(f.get()), QStringLiteral("请先选择一条出库记录，然后再点击撤消按钮！"));
    // Row 0 is the issue of 4, row 1 the issue of 6, row 2 the total.
    SelectRow(f.get(), D::IdList, 1);
    // The answer is queued before the click, because the form asks for confirmation while the
    // click is being handled.
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdUndo);
    EXPECT_EQ(Status(f.get()), QStringLiteral("撤消成功！"));
    ASSERT_EQ(f->ListRowCount(), 2);
    // Row 1 is now the total row, which has dropped from 10.00 to 4.00.
    EXPECT_EQ(Cell(f.get(), 1, 8), QStringLiteral("4.00"));
    // The stock line comes back with the cost total as its value; the form shows it.
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝").amount, 6);
    // 6 × 2.5, the cost total of the undone line.
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝").total, 15);
    EXPECT_EQ(TextOf(f.get(), D::IdStock), QStringLiteral("6"));
    EXPECT_EQ(TextOf(f.get(), D::IdCostPrice), QStringLiteral("2.5"));
    EXPECT_EQ(Rows(Month(StockDirection::Out)), 1);
}

TEST_F(StockOutFormTest, RightsDecideWhatStockIsShownButNotTheCost) {
    Receive({{"五金", "螺丝", "3", "1.25", ""}});
    state_.rights[RightStockamount] = false;
    auto f = Open();
    Choose(f.get(), D::IdGoodsName, QStringLiteral("螺丝"));
    // Without the right, the amount reads 0 and not the real 3, while the cost price is still
    // shown.
    EXPECT_EQ(TextOf(f.get(), D::IdStock), QStringLiteral("0"));
    EXPECT_EQ(TextOf(f.get(), D::IdCostPrice), QStringLiteral("1.25"));

    state_.rights[RightStockamount] = true;
    state_.rights[RightStockprice] = false;
    auto g = Open();
    Choose(g.get(), D::IdGoodsName, QStringLiteral("螺丝"));
    EXPECT_EQ(TextOf(g.get(), D::IdStock), QStringLiteral("3"));
    EXPECT_EQ(TextOf(g.get(), D::IdCostPrice), QStringLiteral("0"));
    // The stock check and the line's cost do not depend on these rights.
    state_.rights[RightStockamount] = false;
    // 2 of the 3 pieces go out at 1.25 each, a cost of 2.50. A check or cost calculation based on
    // a figure hidden as 0 would fail here.
    Issue(g.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("2"));
    EXPECT_EQ(Status(g.get()), QStringLiteral("出库操作成功！"));
    EXPECT_EQ(Cell(g.get(), 0, 17), QStringLiteral("2.500000"));
    // One piece is left, so the same quantity is now too much. The refusal shows that the check
    // works on the real stock.
    Issue(g.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("2"));
    EXPECT_EQ(Status(g.get()), QStringLiteral("出库量大于当前库存量，出库操作失败！"));
}

TEST_F(StockOutFormTest, BatchesComeFromTheStockLines) {
    // Set before any form opens. The two receipts then stay separate lines, B1 with 5 pieces at 1
    // and B2 with 7 at 2, and are not averaged together.
    state_.batchNumbers = true;
    Receive({{"五金", "螺丝", "5", "1", "B1"}, {"五金", "螺丝", "7", "2", "B2"}});
    auto f = Open();
    Choose(f.get(), D::IdGoodsName, QStringLiteral("螺丝"));
    auto* batch = Control<QComboBox>(f.get(), D::IdBatch);
    EXPECT_TRUE(batch->isEnabled());
    ASSERT_EQ(batch->count(), 2);
    EXPECT_EQ(batch->currentText(), QStringLiteral("B1"));
    EXPECT_EQ(TextOf(f.get(), D::IdStock), QStringLiteral("5"));
    // Changing the batch alone must refresh both the shown stock and the cost price.
    batch->setCurrentIndex(1);
    EXPECT_EQ(TextOf(f.get(), D::IdStock), QStringLiteral("7"));
    EXPECT_EQ(TextOf(f.get(), D::IdCostPrice), QStringLiteral("2"));
    // 6 is more than B1 holds but fits into B2, so the post succeeds only if it is checked against
    // the chosen batch. B2 keeps 7 - 6 = 1.
    SetText(f.get(), D::IdQuantity, QStringLiteral("6"));
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QStringLiteral("出库操作成功！"));
    EXPECT_EQ(Cell(f.get(), 0, 4), QStringLiteral("B2"));
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝", "B2").amount, 1);
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝", "B1").amount, 5);
}

TEST_F(StockOutFormTest, LoadsAStockOutVoucherWithItsCost) {
    Receive({{"五金", "螺丝", "10", "2", ""}, {"五金", "螺纹", "10", "1", ""}});
    {
        // This form is destroyed at the end of the block, so the lines seen later must come from
        // the database.
        auto f = Open();
        Issue(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("3"));
        Issue(f.get(), QStringLiteral("五金"), QStringLiteral("螺纹"), QStringLiteral("2"));
    }
    state_.rights[RightOutputundo] = false;
    auto f = Open();
    // The first voucher gets number 2, because both counters start there.
    SetText(f.get(), D::IdLoadNumber, QStringLiteral("2"));
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdLoad);
    ASSERT_EQ(f->ListRowCount(), 3);
    // 3 × 2 and 2 × 1: the cost totals are restored along with the lines.
    EXPECT_EQ(Cell(f.get(), 0, 17), QStringLiteral("6.000000"));
    EXPECT_EQ(Cell(f.get(), 1, 17), QStringLiteral("2.000000"));
    EXPECT_EQ(Cell(f.get(), 0, 19), QStringLiteral("020-5555  020-6666"));
    // 3 × 0.8 = 2.40 plus 2 × 0.45 = 0.90, both at the default prices.
    EXPECT_EQ(Cell(f.get(), 2, 9), QStringLiteral("3.30"));
    // With a row selected, the missing right is what stops the undo, and the stock stays at 10 - 3
    // = 7.
    SelectRow(f.get(), D::IdList, 0);
    Click(f.get(), D::IdUndo);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("您还没有这个权限！"));
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝").amount, 7);
}

TEST_F(StockOutFormTest, Screenshot) {
    state_.batchNumbers = true;
    Receive({{"五金", "螺丝", "1000", "0.5", "2024-03"},
             {"五金", "螺纹", "800", "0.3", "2024-03"},
             {"线材", "电线", "150", "2.2", "A"}});
    auto f = Open();
    Choose(f.get(), D::IdSeller, QStringLiteral("李销售"));
    SetText(f.get(), D::IdOperator, QStringLiteral("小刘"));
    // Issue does not check the status, so these quantities have to stay below what was received:
    // 120 of 1000, 60 of 800 and 25.5 of 150. A refused line would just be missing from the
    // picture.
    Issue(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("120"));
    Issue(f.get(), QStringLiteral("五金"), QStringLiteral("螺纹"), QStringLiteral("60"));
    Issue(f.get(), QStringLiteral("线材"), QStringLiteral("电线"), QStringLiteral("25.5"));
    Choose(f.get(), D::IdCategory, QStringLiteral("五金"));
    EXPECT_TRUE(test::SaveScreenshot(f.get(), QStringLiteral("stock_out_form.png")));
    ExpectNoCutTexts(f.get());
    ExpectShownAndEnabled(f.get(), {D::IdDate, D::IdMode, D::IdCustomer, D::IdCategory,
                                    D::IdGoodsName, D::IdBatch, D::IdPrice, D::IdQuantity,
                                    D::IdList, D::IdPost, D::IdUndo, D::IdNewVoucher, D::IdLoad});
}

}  // namespace
}  // namespace kestrel::test
