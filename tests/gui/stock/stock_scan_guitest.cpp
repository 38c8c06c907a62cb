// The stock forms at the counter, driven through their windows offscreen: barcodes scanned into
// the 条码 field or anywhere in the line, unknown and shared codes, a second scan of the open
// line, the setting that posts a scan at once, a quantity typed as arithmetic, and the choices a
// form reopens with.
#include <QPainter>
#include <QTest>

#include "fixtures/FormChecks.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/CStockOutDlg.h"
#include "gui/stock/StockFormFixture.h"
#include "gui/ui/CAutoComboList.h"

namespace kestrel::test {
namespace {

using D = CStockInDlg;

struct Coded {
    const char* category;
    const char* name;
    const char* code;
    const char* unit;
    double inPrice;
    const char* barcode;
};

// Ten goods of five categories, each with its barcode.
const Coded kShop[] = {
    {"饮料", "可口可乐", "YL01", "瓶", 2.5, "6901000000011"},
    {"饮料", "雪碧", "YL02", "瓶", 2.4, "6901000000028"},
    {"零食", "薯片", "LS01", "袋", 5, "6902000000010"},
    {"零食", "饼干", "LS02", "盒", 7.5, "6902000000027"},
    {"粮油", "东北大米", "LY01", "袋", 48, "6903000000019"},
    {"粮油", "花生油", "LY02", "桶", 66, "6903000000026"},
    {"日用品", "牙刷", "RY01", "支", 3.2, "6904000000018"},
    {"日用品", "毛巾", "RY02", "条", 9.9, "6904000000025"},
    {"酒类", "啤酒", "JL01", "瓶", 3, "6905000000017"},
    {"酒类", "黄酒", "JL02", "瓶", 12, "6905000000024"},
};

class StockScanTest : public StockFormTest {
protected:
    void SetUp() override {
        StockFormTest::SetUp();
        for (const Coded& g : kShop)
            AddCoded(g.category, g.name, g.code, g.unit, g.inPrice, g.barcode);
        state_.configPath = dir_.File("setup.ini");
    }
    void AddCoded(const std::string& category, const std::string& name, const std::string& code,
                  const std::string& unit, double price, const std::string& barcode) {
        Append("goods",
               {{"group", category},
                {"name", name},
                {"number", code},
                {"unit", unit},
                {"entry", barcode}},
               {{"inprice", price}, {"outprice", price * 1.3}});
    }
    template <typename Form = CStockInDlg>
    std::unique_ptr<Form> OpenShown() {
        auto form = std::make_unique<Form>(state_, nullptr, nullptr);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // What a scanner does: the code's keys at once, then Enter, into whatever has the focus.
    static void Scan(const QString& code) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    static int FocusedId() {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (ui::ControlIdOf(w) >= 0)
                return ui::ControlIdOf(w);
        return -1;
    }
    static QString Combo(QWidget* form, int id) {
        return Control<QComboBox>(form, id)->currentText();
    }
};

TEST_F(StockScanTest, AClerkScansTenGoodsIntoAVoucherAndPostsIt) {
    auto f = OpenShown();
    // The scanner's field has the focus when the form opens.
    EXPECT_EQ(FocusedId(), D::IdBarcode);
    int line = 0;
    for (const Coded& g : kShop) {
        Scan(QString::fromUtf8(g.barcode));
        // The line is filled and the focus waits on the quantity.
        EXPECT_EQ(Combo(f.get(), D::IdCategory), QString::fromUtf8(g.category));
        EXPECT_EQ(Combo(f.get(), D::IdGoodsName), QString::fromUtf8(g.name));
        EXPECT_EQ(Combo(f.get(), D::IdGoodsCode), QString::fromUtf8(g.code));
        EXPECT_EQ(TextOf(f.get(), D::IdUnit), QString::fromUtf8(g.unit));
        EXPECT_EQ(TextOf(f.get(), D::IdPrice), QString::number(g.inPrice));
        EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("1"));
        ASSERT_EQ(FocusedId(), D::IdQuantity) << g.name;
        // The clerk types the quantity over the 1 and presses Enter.
        QTest::keyClicks(QApplication::focusWidget(), QString::number(line + 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(Status(f.get()), QStringLiteral("入库操作成功！")) << g.name;
        EXPECT_EQ(FocusedId(), D::IdBarcode);
        EXPECT_EQ(TextOf(f.get(), D::IdBarcode), QString());
        ++line;
    }
    EXPECT_EQ(f->ListRowCount(), 11);  // ten lines and the totals row
    EXPECT_EQ(Rows(Month(StockDirection::In)), 10);
    for (int i = 0; i < 10; ++i) {
        const Coded& g = kShop[i];
        EXPECT_EQ(Cell(f.get(), i, 2), QString::fromUtf8(g.name));
        const StockLine s = Stock(g.category, g.name);
        EXPECT_EQ(s.rows, 1) << g.name;
        EXPECT_DOUBLE_EQ(s.amount, i + 2) << g.name;
        EXPECT_NEAR(s.total, (i + 2) * g.inPrice, 1e-9) << g.name;
    }
    // All ten on one voucher.
    EXPECT_EQ(Cell(f.get(), 0, 15), Cell(f.get(), 9, 15));
    EXPECT_TRUE(test::SaveScreenshot(f.get(), QStringLiteral("stock_in_scanned_voucher.png")));
}

TEST_F(StockScanTest, AnUnknownCodeOnlySignalsAndASharedCodeOffersTheChoice) {
    auto f = OpenShown();
    Scan(QStringLiteral("6901000000011"));
    SetText(f.get(), D::IdQuantity, QStringLiteral("4"));
    // An unknown code: the status says so; the line stays exactly as it was.
    QWidget* barcode = Control(f.get(), D::IdBarcode);
    barcode->setFocus();
    Scan(QStringLiteral("1234567890"));
    EXPECT_EQ(Status(f.get()), QStringLiteral("没有条码为 1234567890 的货品"));
    EXPECT_EQ(Combo(f.get(), D::IdGoodsName), QStringLiteral("可口可乐"));
    EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("4"));
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("2.5"));
    EXPECT_EQ(Rows(Month(StockDirection::In)), -1);
    EXPECT_TRUE(test::SaveScreenshot(f.get(), QStringLiteral("stock_in_unknown_barcode.png")));

    // Two goods share a code: the list of both; cancelled, nothing changes.
    AddCoded("饮料", "零度可乐", "YL03", "罐", 2.8, "6909");
    AddCoded("饮料", "可乐 大瓶", "YL04", "瓶", 6, "6909");
    MessageService::ClearShown();
    Scan(QStringLiteral("6909"));
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    const ui::ShownMessage asked = MessageService::Shown().back();
    EXPECT_EQ(asked.kind, ui::ShownMessage::Choice);
    EXPECT_TRUE(asked.text.contains(QStringLiteral("零度可乐"))) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.contains(QStringLiteral("可乐 大瓶"))) << asked.text.toStdString();
    EXPECT_EQ(Combo(f.get(), D::IdGoodsName), QStringLiteral("可口可乐"));
    EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("4"));
    // Chosen: the second entry of the list (goods order: code YL04 after YL03) fills the line;
    // goods added after the form opened are posted like the others.
    MessageService::QueueChoice(1);
    Scan(QStringLiteral("6909"));
    EXPECT_EQ(Combo(f.get(), D::IdGoodsName), QStringLiteral("可乐 大瓶"));
    EXPECT_EQ(TextOf(f.get(), D::IdUnit), QStringLiteral("瓶"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    EXPECT_DOUBLE_EQ(Stock("饮料", "可乐 大瓶").amount, 1);
}

TEST_F(StockScanTest, ARescanAddsOneAndAScanLandsAnywhereInTheLine) {
    auto f = OpenShown();
    Scan(QStringLiteral("6902000000010"));  // 薯片, focus to the quantity
    Scan(QStringLiteral("6902000000010"));  // the keys land in the quantity field
    EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("2"));
    Scan(QStringLiteral("6902000000010"));
    EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("3"));
    EXPECT_EQ(Rows(Month(StockDirection::In)), -1);  // nothing posted by a scan
    // Scanned into the remark or the goods name, the field gets back what it held.
    SetText(f.get(), D::IdRemark, QStringLiteral("整箱"));
    Control(f.get(), D::IdRemark)->setFocus();
    Scan(QStringLiteral("6905000000017"));
    EXPECT_EQ(TextOf(f.get(), D::IdRemark), QStringLiteral("整箱"));
    EXPECT_EQ(Combo(f.get(), D::IdGoodsName), QStringLiteral("啤酒"));
    EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("1"));  // other goods: a new line
    Control(f.get(), D::IdGoodsName)->setFocus();
    Scan(QStringLiteral("6904000000025"));
    EXPECT_EQ(Combo(f.get(), D::IdGoodsName), QStringLiteral("毛巾"));
    EXPECT_EQ(Combo(f.get(), D::IdCategory), QStringLiteral("日用品"));
    // A person typing at a person's pace is no scanner: the Enter posts what was typed.
    Control(f.get(), D::IdQuantity)->setFocus();
    Control<QLineEdit>(f.get(), D::IdQuantity)->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"), Qt::NoModifier, 60);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    EXPECT_DOUBLE_EQ(Stock("日用品", "毛巾").amount, 1234);
    EXPECT_EQ(Rows(Month(StockDirection::In)), 1);
}

TEST_F(StockScanTest, PinyinInitialsFullPinyinAndCodesFindGoodsAcrossCategories) {
    auto f = OpenShown();
    auto* name = Control<QComboBox>(f.get(), D::IdGoodsName);
    auto* list = f->findChild<ui::CAutoComboList*>();
    ASSERT_NE(list, nullptr);
    // Typed at a person's pace into the name field.
    auto typeName = [&](const QString& text) {
        name->setFocus();
        name->lineEdit()->clear();
        QTest::keyClicks(name, text, Qt::NoModifier, 40);
    };
    Choose(f.get(), D::IdCategory, QStringLiteral("全部"));
    EXPECT_EQ(name->count(), 14);  // the fixture's four and the shop's ten
    const struct {
        const char* typed;
        QStringList first;  // the best matches, in order
    } cases[] = {
        {"kkkl", {QStringLiteral("可口可乐")}},
        {"kekou", {QStringLiteral("可口可乐")}},
        {"xb", {QStringLiteral("雪碧")}},
        {"ry02", {QStringLiteral("毛巾")}},             // a code
        {"6903000000026", {QStringLiteral("花生油")}},  // a barcode
        {"hj", {QStringLiteral("黄酒")}},
        {"m", {QStringLiteral("毛巾"), QStringLiteral("东北大米")}},  // start, then inside
    };
    for (const auto& c : cases) {
        typeName(QString::fromUtf8(c.typed));
        ASSERT_TRUE(list->isVisible()) << c.typed;
        EXPECT_EQ(list->Matches().mid(0, c.first.size()), c.first) << c.typed;
    }
    // Enter takes the best match into the line, with its category.
    typeName(QStringLiteral("kkkl"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(name->currentText(), QStringLiteral("可口可乐"));
    EXPECT_EQ(Combo(f.get(), D::IdCategory), QStringLiteral("饮料"));
    EXPECT_EQ(Combo(f.get(), D::IdGoodsCode), QStringLiteral("YL01"));
    EXPECT_EQ(TextOf(f.get(), D::IdPrice), QStringLiteral("2.5"));
    Control(f.get(), D::IdQuantity)->setFocus();
    SetText(f.get(), D::IdQuantity, QStringLiteral("6"));
    QTest::keyClick(Control(f.get(), D::IdQuantity), Qt::Key_Return);
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
    EXPECT_DOUBLE_EQ(Stock("饮料", "可口可乐").amount, 6);
    // The next line is searched among every category again.
    EXPECT_EQ(Combo(f.get(), D::IdCategory), QStringLiteral("全部"));
    // Within one category the same search finds its goods only.
    Choose(f.get(), D::IdCategory, QStringLiteral("酒类"));
    typeName(QStringLiteral("j"));
    EXPECT_EQ(list->Matches(), (QStringList{QStringLiteral("啤酒"), QStringLiteral("黄酒")}));
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(name->currentText(), QStringLiteral("黄酒"));
    EXPECT_EQ(Combo(f.get(), D::IdGoodsCode), QStringLiteral("JL02"));
}

TEST_F(StockScanTest, WithScanPostsEachScanIsALineOfOne) {
    state_.scanPosts = true;
    auto f = OpenShown();
    Scan(QStringLiteral("6905000000017"));
    Scan(QStringLiteral("6905000000017"));
    Scan(QStringLiteral("6903000000026"));
    EXPECT_EQ(Rows(Month(StockDirection::In)), 3);
    EXPECT_DOUBLE_EQ(Stock("酒类", "啤酒").amount, 2);
    EXPECT_DOUBLE_EQ(Stock("粮油", "花生油").amount, 1);
    EXPECT_EQ(FocusedId(), D::IdBarcode);
    // An unknown code posts nothing.
    Scan(QStringLiteral("000000"));
    EXPECT_EQ(Rows(Month(StockDirection::In)), 3);
}

TEST_F(StockScanTest, TheQuantityTakesArithmeticAndSaysWhatItTook) {
    auto f = OpenShown();
    Scan(QStringLiteral("6901000000028"));
    // Typed at a person's pace (four keys at once would be a scanner's).
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12*6"), Qt::NoModifier, 60);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Status(f.get()), QStringLiteral("入库操作成功！（数量 12*6 = 72）"));
    EXPECT_EQ(Cell(f.get(), 0, 8), QStringLiteral("72.00"));
    EXPECT_DOUBLE_EQ(Stock("饮料", "雪碧").amount, 72);
    // Leaving the field works it out; arithmetic that is none is refused as any non-number.
    Scan(QStringLiteral("6901000000028"));
    SetText(f.get(), D::IdQuantity, QStringLiteral("(2+3)*2.5"));
    Control(f.get(), D::IdRemark)->setFocus();
    EXPECT_EQ(TextOf(f.get(), D::IdQuantity), QStringLiteral("12.5"));
    EXPECT_EQ(TextOf(f.get(), D::IdAmount), QStringLiteral("30.00"));
    SetText(f.get(), D::IdQuantity, QStringLiteral("12*"));
    Click(f.get(), D::IdPost);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("请输入一个数字。"));
    EXPECT_EQ(Rows(Month(StockDirection::In)), 1);
}

TEST_F(StockScanTest, AFormReopensWithTheLastPostedChoicesOfItsUser) {
    {
        auto f = OpenShown();
        Choose(f.get(), D::IdMode, QStringLiteral("退货入库"));
        Choose(f.get(), D::IdSupplier, QStringLiteral("甲公司"));
        Choose(f.get(), D::IdPurchaser, QStringLiteral("赵采购"));
        Choose(f.get(), D::IdApprover, QStringLiteral("王审批"));
        Scan(QStringLiteral("6901000000011"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(Status(f.get()), QStringLiteral("入库操作成功！"));
        // The voucher's partner stays for the next line.
        EXPECT_EQ(Combo(f.get(), D::IdSupplier), QStringLiteral("甲公司"));
    }
    {
        auto f = OpenShown();
        EXPECT_EQ(Combo(f.get(), D::IdMode), QStringLiteral("退货入库"));
        EXPECT_EQ(Combo(f.get(), D::IdSupplier), QStringLiteral("甲公司"));
        EXPECT_EQ(Combo(f.get(), D::IdPurchaser), QStringLiteral("赵采购"));
        EXPECT_EQ(Combo(f.get(), D::IdApprover), QStringLiteral("王审批"));
    }
    // Another user, and the other direction, open with the first entries as before.
    state_.loginName = "李四";
    {
        auto f = OpenShown();
        EXPECT_EQ(Combo(f.get(), D::IdMode), QStringLiteral("采购入库"));
        EXPECT_EQ(Combo(f.get(), D::IdSupplier), QStringLiteral("丙工厂"));
    }
    state_.loginName = "张三";
    auto out = OpenShown<CStockOutDlg>();
    EXPECT_EQ(Combo(out.get(), CStockOutDlg::IdMode), QStringLiteral("销售出库"));
    EXPECT_EQ(Combo(out.get(), CStockOutDlg::IdSeller), QString());
}

TEST_F(StockScanTest, TheStockOutFormScansToALineWithItsStock) {
    {
        auto in = OpenShown();
        Scan(QStringLiteral("6904000000018"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(Status(in.get()), QStringLiteral("入库操作成功！"));
    }
    auto f = OpenShown<CStockOutDlg>();
    using O = CStockOutDlg;
    EXPECT_EQ(FocusedId(), O::IdBarcode);
    Scan(QStringLiteral("6904000000018"));
    EXPECT_EQ(Combo(f.get(), O::IdGoodsName), QStringLiteral("牙刷"));
    EXPECT_EQ(TextOf(f.get(), O::IdStock), QStringLiteral("20"));
    EXPECT_EQ(FocusedId(), O::IdQuantity);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Status(f.get()), QStringLiteral("出库操作成功！"));
    EXPECT_DOUBLE_EQ(Stock("日用品", "牙刷").amount, 17);
}

TEST_F(StockScanTest, PinyinSearchScreenshot) {
    auto f = OpenShown();
    Choose(f.get(), D::IdCategory, QStringLiteral("全部"));
    auto* name = Control<QComboBox>(f.get(), D::IdGoodsName);
    name->setFocus();
    name->lineEdit()->clear();
    QTest::keyClicks(name, QStringLiteral("k"), Qt::NoModifier, 40);
    auto* list = f->findChild<ui::CAutoComboList*>();
    ASSERT_TRUE(list && list->isVisible());
    EXPECT_EQ(list->Matches().value(0), QStringLiteral("可口可乐"));
    // The form with the drop list drawn where it shows on the screen.
    QPixmap shot = f->grab();
    {
        QPainter p(&shot);
        p.drawPixmap(f->mapFromGlobal(list->geometry().topLeft()), list->grab());
    }
    EXPECT_TRUE(test::SaveScreenshot(shot, QStringLiteral("stock_in_pinyin_search.png")));
}

}  // namespace
}  // namespace kestrel::test
