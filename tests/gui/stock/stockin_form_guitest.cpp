// The stock-in form on a real database offscreen: opening, several lines of one voucher, the
// list with its hidden columns and totals row, the checks in their order, the future-date
// question, loading a voucher by number across months, undo with its right, new voucher, the
// keyboard, the commands and closing.
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include "fixtures/FormChecks.h"
#include "gui/app/FormRegistry.h"
#include "gui/reports/CDepotView.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/StockFormFixture.h"
#include "gui/ui/CAutoComboList.h"

namespace kestrel::test {
namespace {

using D = CStockInDlg;

// Drives stock-in forms through their controls, found by id, and compares the list and the status
// text with what the database holds. Open builds a form on the fixture's state_, so a setting
// needed at opening goes into state_ first, while one changed later shows whether an open form
// follows it. PostLine does the usual entry and leaves the outcome to the caller, who reads Status
// or the list. An answer to a question is queued before the click that raises it.
class StockInFormTest : public StockFormTest {
protected:
    std::unique_ptr<CStockInDlg> Open() {
        auto form = std::make_unique<CStockInDlg>(state_, nullptr, nullptr);
        // If the attribute were set, closing the form would have Qt delete it too, and the
        // unique_ptr would then delete it a second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
        return form;
    }
    // Fills the goods line and presses 入库.
    static void PostLine(CStockInDlg* f, const QString& category, const QString& goods,
                         const QString& quantity, const QString& price = {}) {
        // The order matters. The category decides which goods the name combo holds, and choosing
        // goods writes their own price into the price field, so a typed price has to come after
        // both. Without a price argument the goods' own price stands.
        Choose(f, D::IdCategory, category);
        Choose(f, D::IdGoodsName, goods);
        if (!price.isEmpty())
            SetText(f, D::IdPrice, price);
        SetText(f, D::IdQuantity, quantity);
        Click(f, D::IdPost);
    }
};

TEST_F(StockInFormTest, OpensWithItsListsAndSettings) {
    // Set before the form is built, because the operator field is checked straight after opening:
    // with this setting it holds the login user and cannot be edited.
    state_.loginIsOperator = true;
    auto f = Open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("入库"));
    // Controls are named by their ids, the form by its class.
    EXPECT_EQ(f->objectName(), QStringLiteral("CStockInDlg"));
    // The object name is "id" followed by the control's number, so this also pins IdPost to 1005.
    EXPECT_EQ(f->findChild<QPushButton*>(QStringLiteral("id1005")),
              Control<QPushButton>(f.get(), D::IdPost));
    // 全部 (every category's goods), then the categories once each, the first selected with
    // its goods; supplier, mode, staff.
    auto* category = Control<QComboBox>(f.get(), D::IdCategory);
    ASSERT_EQ(category->count(), 3);
    EXPECT_EQ(category->itemText(0), QStringLiteral("全部"));
    EXPECT_EQ(category->currentText(), QStringLiteral("五金"));
    auto* names = Control<QComboBox>(f.get(), D::IdGoodsName);
    // The three goods of 五金 are 螺丝, 螺纹 and 垫片; 电线 belongs to 线材 and must not be among them.
    EXPECT_EQ(names->count(), 3);
    // The name combo is sorted; the code combo keeps the goods-list order.
    auto* codes = Control<QComboBox>(f.get(), D::IdGoodsCode);
    EXPECT_EQ(codes->itemText(0), QStringLiteral("A001"));
    EXPECT_EQ(names->currentText(), names->itemText(0));
    EXPECT_EQ(TextOf(f.get(), D::IdUnit).isEmpty(), false);
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdSupplier)->currentText(), QStringLiteral("丙工厂"));
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdMode)->currentText(), QStringLiteral("采购入库"));
    auto* purchaser = Control<QComboBox>(f.get(), D::IdPurchaser);
    // One blank entry and one person. The blank one is selected at first, so a line can be posted
    // without naming a purchaser.
    ASSERT_EQ(purchaser->count(), 2);
    EXPECT_EQ(purchaser->currentText(), QString());
    EXPECT_EQ(purchaser->itemText(1), QStringLiteral("赵采购"));
    auto* approver = Control<QComboBox>(f.get(), D::IdApprover);
    ASSERT_EQ(approver->count(), 2);
    EXPECT_EQ(approver->itemText(1), QStringLiteral("王审批"));
    // Operator is the login user; batch number disabled; voucher number read-only.
    EXPECT_EQ(TextOf(f.get(), D::IdOperator), QStringLiteral("张三"));
    EXPECT_TRUE(Control<QLineEdit>(f.get(), D::IdOperator)->isReadOnly());
    EXPECT_FALSE(Control<QLineEdit>(f.get(), D::IdBatch)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(f.get(), D::IdVoucher)->isReadOnly());
    EXPECT_TRUE(Control<QWidget>(f.get(), D::IdHint) != nullptr);
    // Print and preview are ready; export waits for the export part.
    EXPECT_TRUE(Control<QPushButton>(f.get(), D::IdPrint)->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(f.get(), D::IdPreview)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(f.get(), D::IdExport)->isEnabled());
    // As the default button it is also pressed by Enter in the entry fields, which the type-ahead
    // test relies on.
    EXPECT_TRUE(Control<QPushButton>(f.get(), D::IdPost)->isDefault());

    // The list: 16 shown columns, 3 hidden, and the empty totals row.
    auto* list = Control<QTableView>(f.get(), D::IdList);
    // Columns 0 to 15 are shown. The hidden ones are 16, the line number within the voucher, 17,
    // the supplier's address, and 18, the supplier's phones; the posting test reads all three.
    ASSERT_EQ(list->model()->columnCount(), 19);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("入库时间"));
    EXPECT_EQ(list->model()->headerData(12, Qt::Horizontal).toString(), QStringLiteral("采购员"));
    EXPECT_EQ(list->model()->headerData(15, Qt::Horizontal).toString(), QStringLiteral("单号"));
    EXPECT_EQ(list->columnWidth(2), 200);
    for (int c = 16; c < 19; ++c) EXPECT_TRUE(list->isColumnHidden(c)) << c;
    EXPECT_FALSE(list->isColumnHidden(15));
    EXPECT_TRUE(list->horizontalHeader()->sectionsMovable());
    // The totals row is part of the model, so an empty voucher has one row, and wherever a test
    // checks ListRowCount it expects the number of lines plus one.
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(Cell(f.get(), 0, 2), QStringLiteral("合计"));
    EXPECT_EQ(Cell(f.get(), 0, 8), QStringLiteral("0.00"));
    EXPECT_EQ(Cell(f.get(), 0, 9), QStringLiteral("0.00"));
}

TEST_F(StockInFormTest, ChangingGoodsFillsUnitCodePriceAndAmount) {
    auto f = Open();
    Choose(f.get(), D::IdCategory, QStringLiteral("线材"));
    // Choosing the category is enough: its first goods are selected at once, and the code, unit
    // and price follow from them.
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdGoodsName)->currentText(), QStringLiteral("电线"));
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdGoodsCode)->currentText(), QStringLiteral("B001"));
    EXPECT_EQ(TextOf(f.get(), D::IdUnit), QStringLiteral("米"));
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("2"));
    SetText(f.get(), D::IdQuantity, QStringLiteral("2.5"));
    // The amount is worked out as the quantity changes, before anything is posted: 2.5 at a price
    // of 2 gives 5.00.
    EXPECT_EQ(TextOf(f.get(), D::IdAmount), QStringLiteral("5.00"));
    // Choosing by code takes the goods of that code; a typed price is replaced.
    Choose(f.get(), D::IdCategory, QStringLiteral("五金"));
    SetText(f.get(), D::IdPrice, QStringLiteral("9"));
    Choose(f.get(), D::IdGoodsCode, QStringLiteral("A002"));
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdGoodsName)->currentText(), QStringLiteral("螺纹"));
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("0.3"));
    // Goods of another category typed into the name: nothing changes.
    auto* name = Control<QComboBox>(f.get(), D::IdGoodsName);
    // Emptied first, so that the field holds only what is typed next and not the previous name
    // with more text added.
    name->lineEdit()->clear();
    Type(name, QStringLiteral("电线"));
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("0.3"));
}

// Leaving a goods field must not count as choosing goods. If it did, merely tabbing through would
// put the goods' own price of 0.3 back over the typed 0.42.
TEST_F(StockInFormTest, PassingThroughTheGoodsFieldsKeepsATypedPrice) {
    auto f = Open();
    f->show();
    f->activateWindow();
    // The test moves the keyboard focus and asks the application for the focused widget, which is
    // only meaningful once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    // Goods taken by typing; the focus then leaves the name field for the price.
    auto* name = Control<QComboBox>(f.get(), D::IdGoodsName);
    name->setFocus();
    name->lineEdit()->clear();
    Type(name, QStringLiteral("螺"));
    // The matches for 螺 are 螺丝 and then 螺纹, so the second Down lands on 螺纹. Return then closes the
    // list and keeps that name.
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(name->currentText(), QStringLiteral("螺纹"));
    Control(f.get(), D::IdPrice)->setFocus();
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("0.3"));
    SetText(f.get(), D::IdPrice, QStringLiteral("0.42"));
    // Back through the name and code fields with Shift+Tab and Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("0.42"));
    EXPECT_EQ(name->currentText(), QStringLiteral("螺纹"));
    // Choosing other goods replaces it.
    Choose(f.get(), D::IdGoodsName, QStringLiteral("螺丝"));
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("0.5"));
}

TEST_F(StockInFormTest, TypeAheadCompletesTheGoodsName) {
    auto f = Open();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    auto* name = Control<QComboBox>(f.get(), D::IdGoodsName);
    name->setFocus();
    name->lineEdit()->clear();
    Type(name, QStringLiteral("螺"));
    auto* list = f->findChild<ui::CAutoComboList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // 垫片 is in the same category but does not begin with the typed character, so it is left out.
    EXPECT_EQ(list->Matches(), (QStringList{QStringLiteral("螺丝"), QStringLiteral("螺纹")}));
    // Moving to a match already writes it into the name field, and the form fills code and price
    // from it without waiting for Enter.
    QTest::keyClick(name, Qt::Key_Down);
    EXPECT_EQ(name->currentText(), QStringLiteral("螺丝"));
    // The form took the goods through message 2024.
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdGoodsCode)->currentText(), QStringLiteral("A001"));
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("0.5"));
    QTest::keyClick(name, Qt::Key_Down);
    EXPECT_EQ(Control<QComboBox>(f.get(), D::IdGoodsCode)->currentText(), QStringLiteral("A002"));
    // Enter closes only the list; the next Enter posts the line.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    // Nothing has been posted: the Enter that closed the list did not go on to press the default
    // button. Before the month's first line the count is -1, not 0.
    EXPECT_EQ(Rows(Month(StockDirection::In)), -1);
    SetText(f.get(), D::IdQuantity, QStringLiteral("3"));
    // With the list closed, Enter in the quantity field reaches the default button and posts the
    // line, just as a click would.
    QTest::keyClick(Control<QLineEdit>(f.get(), D::IdQuantity), Qt::Key_Return);
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    EXPECT_EQ(Cell(f.get(), 0, 2), QStringLiteral("螺纹"));
}

TEST_F(StockInFormTest, PostsSeveralLinesOfOneVoucher) {
    auto f = Open();
    Choose(f.get(), D::IdSupplier, QStringLiteral("甲公司"));
    Choose(f.get(), D::IdApprover, QStringLiteral("王审批"));
    SetText(f.get(), D::IdOperator, QStringLiteral("小刘"));
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("10"));
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    // The first line of a voucher draws its number, here 1, and the field keeps it for the lines
    // that follow.
    EXPECT_EQ(TextOf(f.get(), D::IdVoucher), QStringLiteral("1"));
    // The quantity returns to zero after a successful post. As a zero quantity is refused, a
    // second press of the button cannot enter the same line twice.
    EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("0"));
    EXPECT_EQ(TextOf(f.get(), D::IdAmount), QStringLiteral("0.00"));
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺纹"), QStringLiteral("20"),
             QStringLiteral("0.35"));
    // The remark is typed only before the third line, so it is looked for in row 2.
    SetText(f.get(), D::IdRemark, QStringLiteral("加急"));
    PostLine(f.get(), QStringLiteral("线材"), QStringLiteral("电线"), QStringLiteral("5.5"));
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));

    ASSERT_EQ(f->ListRowCount(), 4);
    const QDate today = QDate::currentDate();
    // The form opens with the current date, so the expected text is built from today, with month
    // and day padded to two digits.
    const QString dateText = QStringLiteral("%1年%2月%3日")
                                 .arg(today.year(), 4, 10, QLatin1Char('0'))
                                 .arg(today.month(), 2, 10, QLatin1Char('0'))
                                 .arg(today.day(), 2, 10, QLatin1Char('0'));
    // The row in column order. The price 0.5 is shown with two decimals, and 10 times 0.50 gives
    // the amount 5.00. Purchaser and remark were left blank, so their cells are empty.
    const QStringList first = {dateText, "五金", "螺丝",   "A001", "", "采购入库", "个", "0.50",
                               "10.00",  "5.00", "甲公司", "小刘", "", "王审批",   "",   "1"};
    for (int c = 0; c < first.size(); ++c) EXPECT_EQ(Cell(f.get(), 0, c), first[c]) << c;
    EXPECT_EQ(Cell(f.get(), 1, 7), QStringLiteral("0.35"));
    // The typed price counts here, not the goods' own 0.3: 20 times 0.35 is 7.00.
    EXPECT_EQ(Cell(f.get(), 1, 9), QStringLiteral("7.00"));
    EXPECT_EQ(Cell(f.get(), 2, 8), QStringLiteral("5.50"));
    EXPECT_EQ(Cell(f.get(), 2, 14), QStringLiteral("加急"));
    // Every line carries the voucher's number and its own line number.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Cell(f.get(), r, 15), QStringLiteral("1"));
    EXPECT_EQ(Cell(f.get(), 0, 16), QStringLiteral("1"));
    EXPECT_EQ(Cell(f.get(), 2, 16), QStringLiteral("3"));
    // Supplier's address and phones (three blanks) on the first row only.
    EXPECT_EQ(Cell(f.get(), 0, 17), QStringLiteral("北京路1号"));
    EXPECT_EQ(Cell(f.get(), 0, 18), QStringLiteral("010-1111   010-2222"));
    EXPECT_EQ(Cell(f.get(), 1, 17), QString());
    // Totals row.
    EXPECT_EQ(Cell(f.get(), 3, 2), QStringLiteral("合计"));
    // Quantities 10 + 20 + 5.5 give 35.50. Amounts 5.00 + 7.00 + 11.00 give 23.00, the last being
    // 5.5 at the goods' price of 2.
    EXPECT_EQ(Cell(f.get(), 3, 8), QStringLiteral("35.50"));
    EXPECT_EQ(Cell(f.get(), 3, 9), QStringLiteral("23.00"));

    // The database holds the lines and the stock.
    EXPECT_EQ(Rows(Month(StockDirection::In)), 3);
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝").amount, 10);
    EXPECT_DOUBLE_EQ(Stock("五金", "螺纹").total, 7);
    EXPECT_DOUBLE_EQ(Stock("线材", "电线").amount, 5.5);

    // A new voucher empties the list and the number; the next line gets the next number.
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdNewVoucher);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("您要开新单据吗？"));
    // Only the totals row is left. The number field stays empty until a line is posted, as the
    // number is drawn then and not when the voucher is opened.
    EXPECT_EQ(f->ListRowCount(), 1);
    EXPECT_EQ(TextOf(f.get(), D::IdVoucher), QString());
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("垫片"), QStringLiteral("100"));
    EXPECT_EQ(Cell(f.get(), 0, 15), QStringLiteral("2"));
    // New voucher answered No keeps everything.
    MessageService::QueueAnswer(false);
    Click(f.get(), D::IdNewVoucher);
    // The 垫片 line and the totals row are still there.
    EXPECT_EQ(f->ListRowCount(), 2);
}

TEST_F(StockInFormTest, ChecksRunInOrderAndPostNothing) {
    // With both settings on, the user types the number and may not leave it out. Without them a
    // line with no number simply gets the next one, so the number check below could not be
    // reached.
    state_.userVoucherNumbers = true;
    state_.voucherRequired = true;
    auto f = Open();
    auto* mode = Control<QComboBox>(f.get(), D::IdMode);
    auto* supplier = Control<QComboBox>(f.get(), D::IdSupplier);
    auto* name = Control<QComboBox>(f.get(), D::IdGoodsName);
    // Every field is made wrong at once. Which message appears then shows which check runs first,
    // and this is how the test proves the order and not just the checks.
    mode->setCurrentIndex(-1);
    supplier->setCurrentIndex(-1);
    name->setEditText(QString());
    SetText(f.get(), D::IdQuantity, QStringLiteral("0"));
    // A number made only of blanks counts as missing.
    SetText(f.get(), D::IdVoucher, QStringLiteral("   "));

    struct Step {
        // The status text that posting must give while this fault is still in the form.
        const char* expected;
        // Removes this one fault, so that the next press gets as far as the following check.
        std::function<void()> fix;
    };
    // Quantity -1 passes the quantity check, because only 0 counts as not filled in. It is refused
    // at the very end instead: with no stock, 0 - 1 would leave -1. That last step has nothing to
    // fix.
    const std::vector<Step> steps = {
        {"还未填写入库方式！", [&] { mode->setCurrentIndex(0); }},
        {"还未填写对方单位！", [&] { supplier->setCurrentIndex(0); }},
        {"还未填写货品名称！", [&] { name->setEditText(QStringLiteral("电线")); }},
        {"还未填写货品数量！", [&] { SetText(f.get(), D::IdQuantity, QStringLiteral("-1")); }},
        {"还未填写单号！", [&] { SetText(f.get(), D::IdVoucher, QStringLiteral(" R-1 ")); }},
        // 电线 is not goods of the category 五金.
        {"此货品不在您的货品资料列表中，无法入库！",
         [&] { Choose(f.get(), D::IdGoodsName, QStringLiteral("螺丝")); }},
        // A negative quantity without stock.
        {"入库操作将会导致负库存，入库失败！", [] {}},
    };
    // Each press is compared before its own fix is applied, so step n runs with the faults before
    // it removed and the later ones still in place.
    for (const Step& s : steps) {
        Click(f.get(), D::IdPost);
        EXPECT_EQ(Status(f.get()), QString::fromUtf8(s.expected));
        s.fix();
    }
    EXPECT_EQ(f->ListRowCount(), 1);
    // A refused line leaves no stock row behind, not even an empty one.
    EXPECT_EQ(Stock("五金", "螺丝").rows, 0);
    // A decimal-number field that holds no number is refused with the data-exchange message.
    SetText(f.get(), D::IdQuantity, QStringLiteral("-"));
    Click(f.get(), D::IdPost);
    // This refusal comes in a message box and not in the status line, and the unreadable text
    // stays in the field for the user to correct.
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("请输入一个数字。"));
    EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("-"));
    // Corrected, the same line goes in with the typed number.
    SetText(f.get(), D::IdQuantity, QStringLiteral("4"));
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    // The number is stored as typed, with its leading and trailing blank, although blanks alone
    // would not have counted as a number.
    EXPECT_EQ(Cell(f.get(), 0, 15), QStringLiteral(" R-1 "));
}

TEST_F(StockInFormTest, ACodeOfAnotherGoodsIsNotPostedUnderTheChosenName) {
    // Goods with an empty code, added before the form opens so that its lists include them. They
    // are needed for the last part of the test.
    AddGoods("五金", "铁钉", "", "个", 0.1, 0.2);
    auto f = Open();
    Choose(f.get(), D::IdCategory, QStringLiteral("五金"));
    Choose(f.get(), D::IdGoodsName, QStringLiteral("螺丝"));
    // 电线's code belongs to another category, so typing it leaves the name as it is.
    auto* code = Control<QComboBox>(f.get(), D::IdGoodsCode);
    code->lineEdit()->clear();
    Type(code, QStringLiteral("B001"));
    // The form now shows the name 螺丝 beside the code B001 of 电线. This mixed pair is what posting
    // has to refuse, so the test stops here if typing the code moved the name after all.
    ASSERT_EQ(Control<QComboBox>(f.get(), D::IdGoodsName)->currentText(), QStringLiteral("螺丝"));
    SetText(f.get(), D::IdQuantity, QStringLiteral("3"));
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QString::fromUtf8(voucher_text::kInCodeMismatch));
    EXPECT_TRUE(test::SaveScreenshot(f.get(), QStringLiteral("stock_in_code_mismatch.png")));
    EXPECT_EQ(f->ListRowCount(), 1);
    EXPECT_EQ(Stock("五金", "螺丝").rows, 0);
    // The goods' own code goes in.
    Choose(f.get(), D::IdGoodsCode, QStringLiteral("A001"));
    // The quantity 3 is still in its field, because a refused line does not reset it; only the
    // code had to be put right.
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    EXPECT_EQ(Cell(f.get(), 0, 3), QStringLiteral("A001"));
    // Goods without a code go in without one.
    Choose(f.get(), D::IdGoodsName, QStringLiteral("铁钉"));
    SetText(f.get(), D::IdQuantity, QStringLiteral("5"));
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    // The A001 of the line before must not be carried over to goods that have no code.
    EXPECT_EQ(Cell(f.get(), 1, 3), QString());
}

TEST_F(StockInFormTest, FutureDateAsksFirst) {
    auto f = Open();
    auto* date = Control<QDateEdit>(f.get(), D::IdDate);
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
    date->setDate(tomorrow);
    MessageService::QueueAnswer(false);
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("1"));
    // Exactly one message, the question itself; declining it brings up no second one.
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    const ui::ShownMessage asked = MessageService::Shown().back();
    EXPECT_EQ(asked.caption, QStringLiteral("录入日期超过当前日期"));
    EXPECT_EQ(asked.text,
              QStringLiteral("今天是 %1年%2月%3日，您确定要录入 %4年%5月%6日 的记录吗？")
                  .arg(today.year())
                  .arg(today.month(), 2, 10, QLatin1Char('0'))
                  .arg(today.day(), 2, 10, QLatin1Char('0'))
                  .arg(tomorrow.year())
                  .arg(tomorrow.month(), 2, 10, QLatin1Char('0'))
                  .arg(tomorrow.day(), 2, 10, QLatin1Char('0')));
    EXPECT_EQ(f->ListRowCount(), 1);
    EXPECT_EQ(Stock("五金", "螺丝").rows, 0);
    // Declining is the user's choice and not a failure, so the status line stays empty.
    EXPECT_EQ(Status(f.get()), QString());

    MessageService::QueueAnswer(true);
    // Pressing the button again is enough, since the declined line is still in the fields. The
    // question is asked anew each time, hence the second queued answer.
    Click(f.get(), D::IdPost);
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    EXPECT_EQ(f->ListRowCount(), 2);

    // Yesterday asks nothing.
    MessageService::ClearShown();
    date->setDate(today.addDays(-1));
    // The line posted before set the quantity back to 0, which would be refused.
    SetText(f.get(), D::IdQuantity, QStringLiteral("1"));
    Click(f.get(), D::IdPost);
    EXPECT_TRUE(MessageService::Shown().empty());
    EXPECT_EQ(f->ListRowCount(), 3);
}

TEST_F(StockInFormTest, UndoRemovesTheLineAndItsStock) {
    auto f = Open();
    Choose(f.get(), D::IdSupplier, QStringLiteral("甲公司"));
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("10"));
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺纹"), QStringLiteral("4"));
    ASSERT_EQ(f->ListRowCount(), 3);

    Click(f.get(), D::IdUndo);
    EXPECT_EQ(Status(f.get()), QStringLiteral("请先选择一个入库记录，然后再点击撤消按钮！"));
    // With two lines in the list, row 2 is the totals row.
    SelectRow(f.get(), D::IdList, 2);
    Click(f.get(), D::IdUndo);
    EXPECT_EQ(Status(f.get()), QStringLiteral("合计行不能删除！"));

    // Answered No: nothing changes.
    SelectRow(f.get(), D::IdList, 0);
    MessageService::QueueAnswer(false);
    Click(f.get(), D::IdUndo);
    EXPECT_EQ(Status(f.get()), QStringLiteral("用户停止撤消！"));
    // The question names the goods, price, quantity and amount of the selected row, so the user
    // can tell which line is about to go.
    EXPECT_EQ(MessageService::LastText(),
              QStringLiteral("您确定要撤消“螺丝  单价：0.50 数量：10.00 合计：5.00”的记录吗？"));
    EXPECT_EQ(f->ListRowCount(), 3);

    SelectRow(f.get(), D::IdList, 0);
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdUndo);
    EXPECT_EQ(Status(f.get()), QStringLiteral("撤消成功！"));
    ASSERT_EQ(f->ListRowCount(), 2);
    EXPECT_EQ(Cell(f.get(), 0, 2), QStringLiteral("螺纹"));
    // The supplier's columns stay on the voucher's (new) first row.
    EXPECT_EQ(Cell(f.get(), 0, 17), QStringLiteral("北京路1号"));
    // The totals are worked out again after the removal: 14.00 less the 10.00 taken away leaves
    // 4.00.
    EXPECT_EQ(Cell(f.get(), 1, 8), QStringLiteral("4.00"));
    EXPECT_EQ(Stock("五金", "螺丝").amount, 0);
    EXPECT_EQ(Rows(Month(StockDirection::In)), 1);
}

TEST_F(StockInFormTest, UndoObeysTheNegativeStockSettingInForceAtTheUndo) {
    auto f = Open();
    Choose(f.get(), D::IdSupplier, QStringLiteral("甲公司"));
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("10"));
    ASSERT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    // Another form issues 8 of the 10: undoing the receipt would leave -8.
    StockLedger other(state_);
    JournalLine out;
    out.date = DateTime::Make(2024, 3, 5);
    out.category = "五金";
    out.goods = "螺丝";
    out.quantity = 8;
    out.partner = "乙商店";
    ASSERT_TRUE(other.PostStockOutLine(out).ok);

    SelectRow(f.get(), D::IdList, 0);
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdUndo);
    // The stock is 10 - 8 = 2, and taking the receipt of 10 back would leave 2 - 10 = -8, which is
    // refused while negative stock is not allowed.
    EXPECT_EQ(Status(f.get()), QStringLiteral("该撤消操作将会导致负库存，撤消失败！"));
    // Negative stock is allowed from now on (the settings dialog changes the state): the undo
    // of the open form obeys it.
    state_.negativeStock = true;
    SelectRow(f.get(), D::IdList, 0);
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdUndo);
    EXPECT_EQ(Status(f.get()), QStringLiteral("撤消成功！"));
    EXPECT_DOUBLE_EQ(Stock("五金", "螺丝").amount, -8);
}

TEST_F(StockInFormTest, LoadsAVoucherByNumberAcrossMonths) {
    state_.userVoucherNumbers = true;
    {
        // This form is gone at the end of the block, so what the next one shows can only have come
        // from the database.
        auto f = Open();
        Choose(f.get(), D::IdSupplier, QStringLiteral("甲公司"));
        SetText(f.get(), D::IdVoucher, QStringLiteral("V-7"));
        // Each month has its own journal, so the two lines of V-7 land in different ones.
        // addMonths shortens the day where needed, as from the 31st to the 30th, and so stays
        // within the previous month.
        Control<QDateEdit>(f.get(), D::IdDate)->setDate(QDate::currentDate().addMonths(-1));
        PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("10"));
        Control<QDateEdit>(f.get(), D::IdDate)->setDate(QDate::currentDate());
        PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺纹"), QStringLiteral("3"));
        // A second voucher in the current month's journal, which loading V-7 must pass over.
        SetText(f.get(), D::IdVoucher, QStringLiteral("V-8"));
        PostLine(f.get(), QStringLiteral("线材"), QStringLiteral("电线"), QStringLiteral("1"));
        ASSERT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    }
    EXPECT_EQ(Rows(Month(StockDirection::In, 1)), 1);
    // The later line of V-7 and the single line of V-8.
    EXPECT_EQ(Rows(Month(StockDirection::In)), 2);

    // Taken away before the second form opens. Posting and loading go on working without it; only
    // undo is affected.
    state_.rights[RightInputundo] = false;
    auto f = Open();
    // Answered No, nothing is loaded.
    SetText(f.get(), D::IdLoadNumber, QStringLiteral("V-7"));
    MessageService::QueueAnswer(false);
    Click(f.get(), D::IdLoad);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("你确实要导入单号为：V-7 的记录吗？"));
    EXPECT_FALSE(f->HoldsLoadedVoucher());

    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdLoad);
    EXPECT_TRUE(f->HoldsLoadedVoucher());
    // Two lines and the totals row.
    ASSERT_EQ(f->ListRowCount(), 3);
    EXPECT_EQ(Cell(f.get(), 0, 2), QStringLiteral("螺丝"));  // the earlier month first
    EXPECT_EQ(Cell(f.get(), 1, 2), QStringLiteral("螺纹"));
    EXPECT_EQ(Cell(f.get(), 0, 15), QStringLiteral("V-7"));
    EXPECT_EQ(Cell(f.get(), 0, 17), QStringLiteral("北京路1号"));
    EXPECT_EQ(Cell(f.get(), 0, 18), QStringLiteral("010-1111   010-2222"));
    EXPECT_EQ(Cell(f.get(), 1, 17), QString());
    // 10 + 3 = 13.00; the 1 of V-8 is not in it.
    EXPECT_EQ(Cell(f.get(), 2, 8), QStringLiteral("13.00"));
    EXPECT_EQ(TextOf(f.get(), D::IdVoucher), QStringLiteral("V-7"));

    // Without the right inputundo a loaded voucher's lines cannot be undone.
    SelectRow(f.get(), D::IdList, 0);
    // No answer is queued, because the right is checked before the user would be asked to confirm.
    Click(f.get(), D::IdUndo);
    EXPECT_EQ(MessageService::Shown().back().text, QStringLiteral("您还没有这个权限！"));
    EXPECT_EQ(MessageService::Shown().back().caption, QStringLiteral("无权限"));
    EXPECT_EQ(f->ListRowCount(), 3);
    // Lines posted now belong to the loaded voucher, and are refused undo just the same.
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("垫片"), QStringLiteral("2"));
    EXPECT_EQ(Cell(f.get(), 2, 15), QStringLiteral("V-7"));
    SelectRow(f.get(), D::IdList, 2);
    // The same refusal has already been shown once. Clearing the messages makes sure the text read
    // next comes from this click.
    MessageService::ClearShown();
    Click(f.get(), D::IdUndo);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("您还没有这个权限！"));
    EXPECT_EQ(f->ListRowCount(), 4);

    // A number no journal holds loads nothing and says so: the open voucher and its number stay.
    SetText(f.get(), D::IdLoadNumber, QStringLiteral("'; DROP TABLE goods; --"));
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdLoad);
    EXPECT_EQ(Status(f.get()), QStringLiteral("没有找到单号为 '; DROP TABLE goods; -- 的记录！"));
    EXPECT_EQ(f->ListRowCount(), 4);
    EXPECT_EQ(TextOf(f.get(), D::IdVoucher), QStringLiteral("V-7"));
    EXPECT_EQ(Rows("goods"), 4);
}

TEST_F(StockInFormTest, AnUnknownNumberIsNeverPostedUnder) {
    auto f = Open();
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("1"));
    ASSERT_EQ(TextOf(f.get(), D::IdVoucher), QStringLiteral("1"));
    SetText(f.get(), D::IdLoadNumber, QStringLiteral("abc"));
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdLoad);
    EXPECT_EQ(Status(f.get()), QStringLiteral("没有找到单号为 abc 的记录！"));
    EXPECT_FALSE(f->HoldsLoadedVoucher());
    // The searched number must not slip into the voucher field, or the next line would be posted
    // under abc instead of joining voucher 1.
    EXPECT_EQ(TextOf(f.get(), D::IdVoucher), QStringLiteral("1"));
    ASSERT_EQ(f->ListRowCount(), 2);
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺纹"), QStringLiteral("1"));
    EXPECT_EQ(Cell(f.get(), 1, 15), QStringLiteral("1"));
}

TEST_F(StockInFormTest, PostingUnderALoadedNumberAboveTheCounterRaisesItFirst) {
    // Voucher 50 came in with numbers the users managed; the counter stands far below it.
    {
        // Needed only to type the number 50. It is switched off again before the second form
        // opens, so that one draws its numbers from the counter.
        state_.userVoucherNumbers = true;
        auto f = Open();
        SetText(f.get(), D::IdVoucher, QStringLiteral("50"));
        PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("1"));
        ASSERT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
        state_.userVoucherNumbers = false;
    }
    auto f = Open();
    SetText(f.get(), D::IdLoadNumber, QStringLiteral("50"));
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdLoad);
    ASSERT_TRUE(f->HoldsLoadedVoucher());
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺纹"), QStringLiteral("1"));
    ASSERT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    // The line joins the loaded voucher and takes no number of its own from the counter.
    EXPECT_EQ(Cell(f.get(), 1, 15), QStringLiteral("50"));
    // The next voucher gets a number past the loaded one.
    MessageService::QueueAnswer(true);
    Click(f.get(), D::IdNewVoucher);
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("垫片"), QStringLiteral("1"));
    // Posting under 50 moved the counter up to it, so the next number is 50 + 1 = 51. Left where
    // it was, the counter would in time have reached 50 and given a second voucher the same
    // number.
    EXPECT_EQ(TextOf(f.get(), D::IdVoucher), QStringLiteral("51"));
}

TEST_F(StockInFormTest, KeyboardOrderFollowsTheForm) {
    auto f = Open();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    const std::vector<int> order = {D::IdDate,       D::IdMode,      D::IdSupplier,   D::IdCategory,
                                    D::IdGoodsName,  D::IdGoodsCode, D::IdPrice,      D::IdQuantity,
                                    D::IdAmount,     D::IdOperator,  D::IdPurchaser,  D::IdApprover,
                                    D::IdVoucher,    D::IdRemark,    D::IdLoadNumber, D::IdLoad,
                                    D::IdNewVoucher, D::IdList,      D::IdPost,       D::IdUndo};
    // The batch number is disabled (no batch numbers), the print buttons too: Tab skips them.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    Control(f.get(), order[0])->setFocus();
    // The focus may sit on an inner part of a control that has no id of its own, so the search
    // climbs through the parents to the nearest widget with one. It gives -1 if there is none or
    // nothing has the focus.
    auto focusedId = [] {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (ui::ControlIdOf(w) >= 0)
                return ui::ControlIdOf(w);
        return -1;
    };
    ASSERT_EQ(focusedId(), order[0]);
    for (size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // A wrong stop is reported and the loop goes on, so one run shows every place where the
        // order is off.
        EXPECT_EQ(focusedId(), order[i]) << "after " << order[i - 1];
    }
}

TEST_F(StockInFormTest, CommandsOpenSeveralFormsThatShowTheReportViewWhenClosed) {
    const FormOpener* opener = FindFormOpener(CStockInDlg::kCommandId);
    ASSERT_NE(opener, nullptr);
    ASSERT_NE(FindFormOpener(32772), nullptr);
    QWidget main;
    CDepotView view(state_);
    int shown = 0;
    // The callback only counts its calls, which tells the two ways of closing apart further down.
    FormContext context{state_, &main, &view, [&] { ++shown; }};
    (*opener)(context);
    (*opener)(context);
    QList<CStockInDlg*> forms = main.findChildren<CStockInDlg*>();
    // Each call opens a form of its own and does not bring the first one back to the front. Both
    // are children of the main window.
    ASSERT_EQ(forms.size(), 2);
    EXPECT_TRUE(forms[0]->isVisible());
    // The second form does not hide the first exactly.
    EXPECT_NE(forms[0]->pos(), forms[1]->pos());
    // Not modal, so both forms and the main window can be used side by side.
    EXPECT_FALSE(forms[0]->isModal());
    EXPECT_TRUE(forms[0]->testAttribute(Qt::WA_DeleteOnClose));

    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<CStockInDlg> first = forms[0];
    Click(first, D::IdClose);
    // Closing only schedules the deletion. No event loop is running here to carry it out, so the
    // pending delete events are delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(shown, 1);
    // Closing by the frame destroys the form directly.
    QPointer<CStockInDlg> second = forms[1];
    second->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    // The count stays at 1: the callback ran for the close button but not for closing by the
    // frame.
    EXPECT_EQ(shown, 1);
}

TEST_F(StockInFormTest, Screenshot) {
    // Set before opening so that the batch number field, disabled in the opening test, can be
    // filled in and is among the enabled controls checked below.
    state_.batchNumbers = true;
    auto f = Open();
    Choose(f.get(), D::IdSupplier, QStringLiteral("甲公司"));
    Choose(f.get(), D::IdPurchaser, QStringLiteral("赵采购"));
    SetText(f.get(), D::IdOperator, QStringLiteral("小刘"));
    SetText(f.get(), D::IdBatch, QStringLiteral("2024-03"));
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺丝"), QStringLiteral("1000"));
    PostLine(f.get(), QStringLiteral("五金"), QStringLiteral("螺纹"), QStringLiteral("800"));
    PostLine(f.get(), QStringLiteral("线材"), QStringLiteral("电线"), QStringLiteral("150"),
             QStringLiteral("2.2"));
    EXPECT_TRUE(test::SaveScreenshot(f.get(), QStringLiteral("stock_in_form.png")));
    ExpectNoCutTexts(f.get());
    ExpectShownAndEnabled(f.get(), {D::IdDate, D::IdMode, D::IdSupplier, D::IdCategory,
                                    D::IdGoodsName, D::IdBatch, D::IdPrice, D::IdQuantity,
                                    D::IdList, D::IdPost, D::IdUndo, D::IdNewVoucher, D::IdLoad});

    // The form with the goods name's drop list open, drawn where it shows on the screen.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    auto* name = Control<QComboBox>(f.get(), D::IdGoodsName);
    // The last posted line left the category at 线材, which has no goods beginning with 螺, so no
    // match would be listed.
    Choose(f.get(), D::IdCategory, QStringLiteral("五金"));
    name->setFocus();
    name->lineEdit()->clear();
    Type(name, QStringLiteral("螺"));
    QTest::keyClick(name, Qt::Key_Down);
    auto* list = f->findChild<ui::CAutoComboList*>();
    ASSERT_TRUE(list && list->isVisible());
    // Grabbing the form draws the form and the widgets inside it. The drop list is a window of its
    // own and has to be painted on afterwards.
    QPixmap shot = f->grab();
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // picture is saved.
        QPainter p(&shot);
        // The list's position is in screen coordinates and is converted to the form's, which are
        // those of the picture.
        p.drawPixmap(f->mapFromGlobal(list->geometry().topLeft()), list->grab());
    }
    EXPECT_TRUE(test::SaveScreenshot(shot, QStringLiteral("stock_in_typeahead.png")));
}

}  // namespace
}  // namespace kestrel::test
