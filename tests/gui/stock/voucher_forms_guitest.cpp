// What the stock-in and the stock-out form do alike, one test over both directions: the right to
// post and to undo is checked when the clerk presses the button, not when the form opened, and
// a refused line changes nothing.
#include "core/common/Rights.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/CStockOutDlg.h"
#include "gui/stock/StockFormFixture.h"

namespace kestrel::test {
namespace {

// What differs between the two forms.
template <typename Form>
struct FormDirection;
template <>
struct FormDirection<CStockInDlg> {
    static constexpr StockDirection kDirection = StockDirection::In;
    static constexpr int kRight = RightInput;
    static constexpr double kReceivedFirst = 0;  // goods received before the form opens
    static constexpr double kStockAfterOneLine = 4;
    static QString Posted() { return QStringLiteral("入库操作成功！"); }
};
template <>
struct FormDirection<CStockOutDlg> {
    static constexpr StockDirection kDirection = StockDirection::Out;
    static constexpr int kRight = RightOutput;
    static constexpr double kReceivedFirst = 10;
    static constexpr double kStockAfterOneLine = 6;
    static QString Posted() { return QStringLiteral("出库操作成功！"); }
};

template <typename Form>
class VoucherFormTest : public StockFormTest {
protected:
    using Direction = FormDirection<Form>;
    std::unique_ptr<Form> Open() {
        auto form = std::make_unique<Form>(state_, nullptr, nullptr);
        form->setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
        return form;
    }
    // Fills a line of 五金 / 螺丝 and presses the form's post button.
    template <typename F>
    static void PostScrews(F* form, const QString& quantity) {
        Choose(form, F::IdCategory, QStringLiteral("五金"));
        Choose(form, F::IdGoodsName, QStringLiteral("螺丝"));
        SetText(form, F::IdQuantity, quantity);
        Click(form, F::IdPost);
    }
    void ReceiveFirst() {
        if (Direction::kReceivedFirst <= 0)
            return;
        CStockInDlg in(state_, nullptr, nullptr);
        in.setAttribute(Qt::WA_DeleteOnClose, false);
        PostScrews(&in, QString::number(Direction::kReceivedFirst));
        ASSERT_EQ(Status(&in), QStringLiteral("入库操作成功！"));
    }
};

using BothForms = ::testing::Types<CStockInDlg, CStockOutDlg>;
TYPED_TEST_SUITE(VoucherFormTest, BothForms);

TYPED_TEST(VoucherFormTest, DigitsTypedAfterAClickIntoTheDateAreTaken) {
    auto f = this->Open();
    f->show();
    QApplication::setActiveWindow(f.get());
    auto* date = ui::FindControl<QDateEdit>(f.get(), TypeParam::IdDate);
    ASSERT_NE(date, nullptr);
    date->setDate(QDate(2024, 5, 6));
    ClickIntoDateAndType(date, QStringLiteral("2024年05月"), QStringLiteral("17"));
    EXPECT_EQ(date->date(), QDate(2024, 5, 17)) << date->text().toStdString();
}

TYPED_TEST(VoucherFormTest, TheRightToPostIsCheckedAtTheMomentOfPosting) {
    using Direction = typename TestFixture::Direction;
    this->ReceiveFirst();
    auto f = this->Open();
    // Refused before the month's first line: not even the month's journal is made.
    this->state_.rights[Direction::kRight] = false;
    this->PostScrews(f.get(), QStringLiteral("4"));
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("您还没有这个权限！"));
    EXPECT_EQ(this->Rows(this->Month(Direction::kDirection)), -1);
    EXPECT_EQ(f->ListRowCount(), 1);
    this->state_.rights[Direction::kRight] = true;
    this->PostScrews(f.get(), QStringLiteral("4"));
    ASSERT_EQ(this->Status(f.get()), Direction::Posted());
    // The operator switched to a user without the right while the form was open.
    this->state_.rights[Direction::kRight] = false;
    MessageService::ClearShown();
    this->PostScrews(f.get(), QStringLiteral("1"));
    this->SelectRow(f.get(), TypeParam::IdList, 0);
    this->Click(f.get(), TypeParam::IdUndo);
    ASSERT_EQ(MessageService::Shown().size(), 2u);
    for (const auto& shown : MessageService::Shown()) {
        EXPECT_EQ(shown.text, QStringLiteral("您还没有这个权限！"));
        EXPECT_EQ(shown.caption, QStringLiteral("无权限"));
    }
    // Neither the refused line nor the refused undo changed anything.
    EXPECT_EQ(this->Rows(this->Month(Direction::kDirection)), 1);
    EXPECT_DOUBLE_EQ(this->Stock("五金", "螺丝").amount, Direction::kStockAfterOneLine);
    EXPECT_EQ(f->ListRowCount(), 2);
}

}  // namespace
}  // namespace kestrel::test
