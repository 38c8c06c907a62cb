// The dialogs that build their reports themselves, over the report tests' shop: the voucher and
// batch lookup through its menu command, the default button that follows the edit in use, the
// comprehensive query's bound check and its closing rule, the purchaser/seller lists and the
// detail report's check, and a screenshot of each dialog.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/app/CommandTable.h"
#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "core/reports/ReportFixture.h"
#include "core/reports/RequestChecks.h"
#include "gui/app/CInfoBar.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/CFlowCompareDlg.h"
#include "gui/reports/CInquireDlg.h"
#include "gui/reports/CPeriodDlg.h"
#include "gui/reports/CQueryDlg.h"
#include "gui/reports/CSellerReportDlg.h"
#include "gui/reports/CStockQueryDlg.h"
#include "gui/reports/CVoucherQueryDlg.h"
#include "gui/ui/CAutoCombo.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {
namespace {

using ui::FindControl;
using ui::MessageService;

// Works the query dialogs through their controls over a small shop database and reads the outcome
// from the CDepotView they fill. A dialog is either built directly on a local view or opened by a
// command of CMainFrame; in the second case a WhenModal callback must be in place before the
// command is sent, because the command returns only after the dialog has closed. MessageService
// runs scripted, so messages are recorded for the test to read. The last used period outlives a
// dialog, so tests that depend on dates set them themselves.
class QueryDialogsTest : public ::testing::Test {
protected:
    // state_ only points to the database and catalogue that shop_ owns. All rights are granted
    // here; CommandsNeedTheirRights takes them away again.
    void SetUp() override {
        MessageService::BeginScript();
        state_.database = &shop_.Db();
        state_.catalog = &shop_.Catalog();
        state_.databasePath = shop_.Path();
        state_.configPath = dir_.File("setup.ini");
        state_.loginName = "管理员";
        state_.rights.fill(true);
    }
    // The frame goes first, while messages are still scripted and while the state it was built on
    // exists.
    void TearDown() override {
        frame_.reset();
        MessageService::EndScript();
    }
    // The kind decides which list of the seller dialog shows the person: 1 for sales, 2 for
    // purchases, 0 for neither. An ASSERT that fails in here leaves this helper, not the calling
    // test.
    void AddStaff(const char* name, int kind) {
        CADORecordset rs(shop_.Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM taster"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("name", name);
        rs.WriteField("person", kind);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }
    // The report titles expected in the tests spell out these two dates, so changing them changes
    // those texts too.
    static void SetPeriod(QWidget* d, int startId, int endId) {
        FindControl<QDateEdit>(d, startId)->setDate(QDate(2024, 1, 1));
        FindControl<QDateEdit>(d, endId)->setDate(QDate(2024, 4, 30));
    }
    static bool IsDefault(QWidget* d, int id) {
        return FindControl<QPushButton>(d, id)->isDefault();
    }
    // The widget's focus handling runs, but the dialog's focusWidget() does not change. Tests of
    // the real focus use setFocus or a click instead.
    static void Focus(QWidget* d, int id) {
        QWidget* w = FindControl<QWidget>(d, id);
        // Focus events reach a widget only while its window is active; send the event itself.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w, &in);
    }

    // Members are destroyed in reverse order, so the shop's database outlives the state and the
    // frame that refer to it.
    test::ReportShop shop_;
    test::TempDir dir_;
    AppState state_;
    IniFile ini_;
    std::unique_ptr<CMainFrame> frame_;
};

TEST_F(QueryDialogsTest, VoucherLookupThroughItsCommandFillsTheViewAndCloses) {
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    frame_->resize(1100, 700);
    ASSERT_TRUE(frame_->IsCommandAvailable(32836));
    bool seen = false, stillOpen = true;
    // Registered before OnCommand, which blocks in the dialog. Everything that needs the dialog is
    // read inside the callback, and only plain values are carried out of it.
    test::WhenModal<CVoucherQueryDlg>([&](CVoucherQueryDlg* d) {
        seen = true;
        EXPECT_TRUE(FindControl<QRadioButton>(d, CVoucherQueryDlg::IdStockIn)->isChecked());
        // Enter belongs to the edit in use.
        Focus(d, CVoucherQueryDlg::IdBatch);
        EXPECT_TRUE(IsDefault(d, CVoucherQueryDlg::IdBatchLookup));
        EXPECT_FALSE(IsDefault(d, CVoucherQueryDlg::IdVoucherLookup));
        Focus(d, CVoucherQueryDlg::IdVoucher);
        EXPECT_TRUE(IsDefault(d, CVoucherQueryDlg::IdVoucherLookup));
        EXPECT_FALSE(IsDefault(d, CVoucherQueryDlg::IdBatchLookup));
        // S4 is a stock-out voucher, while the dialog opens on stock-in, so the direction has to
        // be switched first.
        FindControl<QRadioButton>(d, CVoucherQueryDlg::IdStockOut)->setChecked(true);
        FindControl<QLineEdit>(d, CVoucherQueryDlg::IdVoucher)->setText("S4");
        test::ClickControl(d, CVoucherQueryDlg::IdVoucherLookup);
        stillOpen = d->isVisible();
    });
    frame_->OnCommand(32836);
    // Without this check a dialog that never opened would skip the expectations in the callback
    // unnoticed.
    ASSERT_TRUE(seen);
    EXPECT_FALSE(stillOpen);
    CDepotView* view = frame_->ReportView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ReportTitle(), "出库单据查询，单据号：S4");
    EXPECT_EQ(frame_->InfoBar()->Text(), view->ReportTitle());
    EXPECT_EQ(view->PrintMode(), 23);
    ASSERT_EQ(view->RowCountShown(), 3);  // two lines, in two categories, and the totals
    // Row 2 is the last of the three, the totals row, which carries its label in the third column.
    EXPECT_EQ(view->CellText(2, 2), "合计");
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
}

TEST_F(QueryDialogsTest, DialogsRefuseWhatCannotBeMeantWithTheFieldFocused) {
    // One view serves all cases. It must still have no columns after each of them, so a single
    // report that slipped through would show up in the cases after it as well.
    CDepotView view(state_);
    struct Case {
        // A function rather than a dialog, so that each dialog is built when its case runs and
        // only one exists at a time.
        std::function<std::unique_ptr<QDialog>()> make;
        int start, end;  // 0: no dates
        std::function<void(QDialog*)> fill;
        int button, focused;
        const char* message;
    };
    // Builds a fill step for one line edit. The id and the text pointer are captured by value, as
    // the returned function outlives this call; the pointers come from string literals.
    const auto text = [](int id, const char* t) {
        return [id, t](QDialog* d) { FindControl<QLineEdit>(d, id)->setText(t); };
    };
    const auto nothing = [](QDialog*) {};
    const Case cases[] = {
        {[&] { return std::make_unique<CQueryDlg>(state_, &view, 0); }, CQueryDlg::IdStart,
         CQueryDlg::IdEnd, nothing, CQueryDlg::IdOk, CQueryDlg::IdEnd, kEndBeforeStartText},
        {[&] { return std::make_unique<CFlowCompareDlg>(state_, &view); }, CFlowCompareDlg::IdStart,
         CFlowCompareDlg::IdEnd, nothing, CFlowCompareDlg::IdAllByDay, CFlowCompareDlg::IdEnd,
         kEndBeforeStartText},
        {[&] { return std::make_unique<CInquireDlg>(&view); }, CInquireDlg::IdStart,
         CInquireDlg::IdEnd, text(CInquireDlg::IdText, "可乐"), CInquireDlg::IdTextQuery,
         CInquireDlg::IdEnd, kEndBeforeStartText},
        {[&] { return std::make_unique<CSellerReportDlg>(state_, &view); },
         CSellerReportDlg::IdStart, CSellerReportDlg::IdEnd, nothing, CSellerReportDlg::IdSummary,
         CSellerReportDlg::IdEnd, kEndBeforeStartText},
        {[&] { return std::make_unique<CInquireDlg>(&view); }, 0, 0,
         [&](QDialog* d) {
             // This case has to get past the date check to reach the comparison of the bounds, so
             // it sets a valid period itself and leaves start at 0. Then 9 as the lower and 2 as
             // the upper bound are refused, with the focus on the upper one.
             SetPeriod(d, CInquireDlg::IdStart, CInquireDlg::IdEnd);
             FindControl<QLineEdit>(d, CInquireDlg::IdLow)->setText("9");
             FindControl<QLineEdit>(d, CInquireDlg::IdHigh)->setText("2");
         },
         CInquireDlg::IdRangeQuery, CInquireDlg::IdHigh, kLowAboveHighText},
        {[&] { return std::make_unique<CVoucherQueryDlg>(&view); }, 0, 0,
         text(CVoucherQueryDlg::IdVoucher, ""), CVoucherQueryDlg::IdVoucherLookup,
         CVoucherQueryDlg::IdVoucher, kNoVoucherText},
        {[&] { return std::make_unique<CVoucherQueryDlg>(&view); }, 0, 0,
         text(CVoucherQueryDlg::IdBatch, ""), CVoucherQueryDlg::IdBatchLookup,
         CVoucherQueryDlg::IdBatch, kNoBatchText},
        // 供应商供货明细表 in a shop without suppliers.
        {[&] { return std::make_unique<CQueryDlg>(state_, &view, 1); }, 0, 0, nothing,
         CQueryDlg::IdOk, CQueryDlg::IdPartner, kNoPartnerText},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QDialog> d = c.make();
        SCOPED_TRACE(d->windowTitle().toStdString());
        d->show();
        // Start and end are deliberately swapped, 30 April before 1 January, which the dialogs
        // with dates must refuse. Cases with start 0 keep the dates they opened with.
        if (c.start) {
            FindControl<QDateEdit>(d.get(), c.start)->setDate(QDate(2024, 4, 30));
            FindControl<QDateEdit>(d.get(), c.end)->setDate(QDate(2024, 1, 1));
        }
        c.fill(d.get());
        // Starting the script anew drops the message of the previous case, so LastText() can only
        // come from this click.
        MessageService::BeginScript();
        test::ClickControl(d.get(), c.button);
        EXPECT_EQ(MessageService::LastText().toStdString(), c.message);
        // The focus goes to the field to be corrected, which for a reversed period is the end
        // date.
        EXPECT_EQ(d->focusWidget(), FindControl<QWidget>(d.get(), c.focused));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(view.ColumnCountShown(), 0);  // no report was made
    }
}

TEST_F(QueryDialogsTest, WithoutCategoriesTheGoodsListIsEmptyAndOkSaysSo) {
    // A database of its own, since the shop's goods and categories would fill the lists.
    test::TempDir dir;
    const std::string path = dir.File("empty.mdb");
    test::MakeDatabase(path);
    test::OpenDatabase open(path);
    {
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("name", "e1");  // a goods without a category
        ASSERT_TRUE(rs.SaveRow());
    }
    AppState state;
    state.database = &open.db;
    state.catalog = &open.catalog;
    CDepotView view(state);
    CQueryDlg d(state, &view, 3);  // goods purchase detail
    // Goods are listed by category. With no category to choose, the goods list stays empty too,
    // although the table has a row.
    EXPECT_EQ(FindControl<QComboBox>(&d, CQueryDlg::IdCategory)->count(), 0);
    EXPECT_EQ(FindControl<QComboBox>(&d, CQueryDlg::IdGoods)->count(), 0);
    MessageService::BeginScript();
    test::ClickControl(&d, CQueryDlg::IdOk);
    EXPECT_EQ(MessageService::LastText(), "请先选择一个货品名称！");
    EXPECT_EQ(view.ColumnCountShown(), 0);
}

TEST_F(QueryDialogsTest, DigitsTypedAfterAClickIntoADateAreTaken) {
    CDepotView view(state_);
    CQueryDlg d(state_, &view, 0);
    d.show();
    // The test goes through real mouse and key events, so the dialog has to be the active window
    // for the date field to take the focus.
    QApplication::setActiveWindow(&d);
    auto* start = FindControl<QDateEdit>(&d, CQueryDlg::IdStart);
    start->setDate(QDate(2024, 5, 6));
    // QDateEdit types into an inner line edit; the click has to go there for its position to mean
    // a place in the text.
    auto* edit = start->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // A click on the year, at its end (where the caret lands), then the digits of a year.
    const int x = edit->fontMetrics().horizontalAdvance(QStringLiteral("202")) + 4;
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    // Work that the click has put off must run before the keys arrive, or it could change the
    // selection in the middle of the typing.
    test::RunPosted();
    QTest::keyClicks(edit, QStringLiteral("2019"));
    // The four digits replace the year alone; 6 May stays.
    EXPECT_EQ(start->date(), QDate(2019, 5, 6)) << start->text().toStdString();
}

TEST_F(QueryDialogsTest, CommandsNeedTheirRights) {
    // Cleared before the frame is built, so the frame never sees the granted rights.
    state_.rights.fill(false);
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    for (int command : {32834, 32836, 32843}) {
        MessageService::BeginScript();
        frame_->OnCommand(command);
        // One message and nothing else: the command is refused before a dialog opens. No WhenModal
        // callback waits here to close one.
        ASSERT_EQ(MessageService::Shown().size(), 1u) << command;
        EXPECT_EQ(MessageService::LastText(), "您还没有这个权限！") << command;
    }
}

TEST_F(QueryDialogsTest, InquireChecksItsBoundsAndClosesAsItsCheckBoxSays) {
    CDepotView view(state_);
    CInquireDlg d(&view);
    d.show();
    EXPECT_TRUE(FindControl<QCheckBox>(&d, CInquireDlg::IdCloseAfter)->isChecked());
    EXPECT_EQ(FindControl<QComboBox>(&d, CInquireDlg::IdRangeColumn)->currentText(), "单价");
    EXPECT_EQ(FindControl<QComboBox>(&d, CInquireDlg::IdTextColumn)->count(), 8);
    // The default button follows the group of the edit in use: the text edit makes the text query
    // the default, a bound makes it the range query. The one given up must lose the mark.
    Focus(&d, CInquireDlg::IdText);
    EXPECT_TRUE(IsDefault(&d, CInquireDlg::IdTextQuery));
    EXPECT_FALSE(IsDefault(&d, CInquireDlg::IdRangeQuery));
    Focus(&d, CInquireDlg::IdHigh);
    EXPECT_TRUE(IsDefault(&d, CInquireDlg::IdRangeQuery));
    EXPECT_FALSE(IsDefault(&d, CInquireDlg::IdTextQuery));

    SetPeriod(&d, CInquireDlg::IdStart, CInquireDlg::IdEnd);
    FindControl<QRadioButton>(&d, CInquireDlg::IdStockOut)->setChecked(true);
    // Index 1 is the quantity column, as the report title further down shows.
    FindControl<QComboBox>(&d, CInquireDlg::IdRangeColumn)->setCurrentIndex(1);
    // Text in a bound: a message, the view and the dialog stay as they are.
    for (const char* bad : {"5x", "", "1e999"}) {
        MessageService::BeginScript();
        FindControl<QLineEdit>(&d, CInquireDlg::IdLow)->setText("5");
        FindControl<QLineEdit>(&d, CInquireDlg::IdHigh)->setText(bad);
        test::ClickControl(&d, CInquireDlg::IdRangeQuery);
        EXPECT_EQ(MessageService::LastText(), "请输入一个数字。") << bad;
        EXPECT_EQ(view.ColumnCountShown(), 0) << bad;
        EXPECT_TRUE(d.isVisible()) << bad;
    }
    MessageService::BeginScript();
    // With the box cleared the dialog must stay open after a report that succeeds, not just after
    // one that is refused.
    FindControl<QCheckBox>(&d, CInquireDlg::IdCloseAfter)->setChecked(false);
    // Blanks around a number are accepted. The lower bound still holds the 5 from the loop, so the
    // range is 5 to 5, and both ends belong to it.
    FindControl<QLineEdit>(&d, CInquireDlg::IdHigh)->setText(" 5 ");
    test::ClickControl(&d, CInquireDlg::IdRangeQuery);
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(view.ReportTitle(),
              "综合查询 出库 数量 5.00 至 5.00（2024年01月01日——2024年04月30日）");
    EXPECT_EQ(view.PrintMode(), 21);
    EXPECT_EQ(view.RowCountShown(), 3);  // the two lines of quantity 5 and the totals

    FindControl<QCheckBox>(&d, CInquireDlg::IdCloseAfter)->setChecked(true);
    // Index 3 is the column in which the result is checked below. The text 台 is only part of the
    // name 台灯, so the query matches parts of a text; two rows are that one line and the totals.
    FindControl<QComboBox>(&d, CInquireDlg::IdTextColumn)->setCurrentIndex(3);
    FindControl<QLineEdit>(&d, CInquireDlg::IdText)->setText("台");
    test::ClickControl(&d, CInquireDlg::IdTextQuery);
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(view.RowCountShown(), 2);
    EXPECT_EQ(view.CellText(0, 3), "台灯");
}

TEST_F(QueryDialogsTest, SellerDialogListsItsStaffAndChecksThePerson) {
    // 王五 belongs to sales and 李四 and Amy to purchases. 赵六 has kind 0 and must appear in neither
    // list.
    AddStaff("王五", 1);
    AddStaff("李四", 2);
    AddStaff("Amy", 2);
    AddStaff("赵六", 0);
    CDepotView view(state_);
    // An old report with one row, so that the refused query below can be seen to leave the view
    // alone.
    view.AddColumn("旧", Align::Left, 50);
    view.AddRow({"旧行"});
    CSellerReportDlg d(state_, &view);
    d.show();
    auto* person = FindControl<QComboBox>(&d, CSellerReportDlg::IdPerson);
    ASSERT_EQ(person->count(), 2);  // purchasers, sorted, the first selected
    EXPECT_EQ(person->itemText(0), "Amy");
    EXPECT_EQ(person->currentIndex(), 0);
    // click() also emits clicked, as a user's click does, while setChecked() would emit toggled
    // alone. Each switch refills the list of persons.
    FindControl<QRadioButton>(&d, CSellerReportDlg::IdStockOut)->click();
    ASSERT_EQ(person->count(), 1);
    EXPECT_EQ(person->currentText(), "王五");
    FindControl<QRadioButton>(&d, CSellerReportDlg::IdStockIn)->click();
    EXPECT_EQ(person->count(), 2);

    // No person: the message, and the report shown stays.
    FindControl<QRadioButton>(&d, CSellerReportDlg::IdStockOut)->click();
    // Emptying the list stands for a shop without staff of this kind. The detail report needs a
    // person and is refused.
    person->clear();
    test::ClickControl(&d, CSellerReportDlg::IdDetail);
    EXPECT_EQ(MessageService::LastText(), "采购员/销售员名称不能为空！");
    EXPECT_EQ(view.CellText(0, 0), "旧行");

    MessageService::BeginScript();
    SetPeriod(&d, CSellerReportDlg::IdStart, CSellerReportDlg::IdEnd);
    // The summary covers all persons, so it runs although the list is still empty. Its two rows
    // are 王五 and the totals.
    test::ClickControl(&d, CSellerReportDlg::IdSummary);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(view.ReportTitle(), "销售员销售汇总表（2024年01月01日——2024年04月30日）");
    EXPECT_EQ(view.PrintMode(), 31);
    ASSERT_EQ(view.RowCountShown(), 2);
    EXPECT_EQ(view.CellText(0, 0), "王五");

    // The first item added to an empty combo box becomes the current one, so 王五 is chosen without
    // a further step.
    person->addItem("王五");
    test::ClickControl(&d, CSellerReportDlg::IdDetail);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(view.ReportTitle(), "王五 销售明细表（2024年01月01日——2024年04月30日）");
    EXPECT_EQ(view.PrintMode(), 32);
    EXPECT_EQ(view.RowCountShown(), 10);  // nine lines and the totals
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
}

TEST_F(QueryDialogsTest, StockQueryThroughItsCommandKeepsItsOptions) {
    shop_.SetDecimals(2, 2);
    // Set before the command so that the dialog opens with its close option off and several
    // queries can be made in one visit.
    state_.stockQueryCloses = false;
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    frame_->resize(1100, 700);
    ASSERT_TRUE(frame_->IsCommandAvailable(32781));
    bool seen = false;
    test::WhenModal<CStockQueryDlg>([&](CStockQueryDlg* d) {
        seen = true;
        EXPECT_FALSE(FindControl<QCheckBox>(d, CStockQueryDlg::IdCloseAfter)->isChecked());
        auto* category = FindControl<QComboBox>(d, CStockQueryDlg::IdCategory);
        EXPECT_EQ(category->currentText(), "Books");
        Focus(d, CStockQueryDlg::IdGoods);
        EXPECT_TRUE(IsDefault(d, CStockQueryDlg::IdByGoods));
        Focus(d, CStockQueryDlg::IdCategory);
        EXPECT_TRUE(IsDefault(d, CStockQueryDlg::IdByCategory));
        EXPECT_FALSE(IsDefault(d, CStockQueryDlg::IdByGoods));

        // Choosing a category refills the goods list with the goods of that category, three for
        // this one.
        category->setCurrentText("饮料");
        EXPECT_EQ(FindControl<QComboBox>(d, CStockQueryDlg::IdGoods)->count(), 3);
        test::ClickControl(d, CStockQueryDlg::IdByCategory);
        EXPECT_TRUE(d->isVisible());  // the close option is off
        // The view is already filled while the dialog is open, so the result can be read inside
        // the callback.
        EXPECT_EQ(frame_->ReportView()->ReportTitle(), "饮料 分类 库存报表");

        // Without a category: the message, nothing is run.
        category->clear();
        test::ClickControl(d, CStockQueryDlg::IdByCategory);
        EXPECT_EQ(MessageService::LastText(), "请先升级数据库，分类名必须填写！");
        EXPECT_EQ(MessageService::Shown().back().caption, "错误");

        FindControl<QCheckBox>(d, CStockQueryDlg::IdLocation)->setChecked(true);
        // The box is read when the report runs: ticking it just before the click is enough for
        // that click to close the dialog.
        FindControl<QCheckBox>(d, CStockQueryDlg::IdCloseAfter)->setChecked(true);
        test::ClickControl(d, CStockQueryDlg::IdAll);
        EXPECT_FALSE(d->isVisible());
    });
    frame_->OnCommand(32781);
    ASSERT_TRUE(seen);
    CDepotView* view = frame_->ReportView();
    EXPECT_EQ(view->PrintMode(), 17);
    // The location column is added at the end, so it is looked up from the column count and not by
    // a fixed index.
    EXPECT_EQ(view->ColumnHeading(view->ColumnCountShown() - 1), "摆放位置");
    // The changed options are in the state and in table decimal.
    EXPECT_TRUE(state_.stockShowLocation);
    EXPECT_TRUE(state_.stockQueryCloses);
    CADORecordset rs(shop_.Db());
    // The brackets are needed because DECIMAL is also a type name in SQL.
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM [decimal]"));
    rs.ToFirst();
    int location = 0, closes = 0;
    ASSERT_TRUE(rs.ReadField("stocks_location", location));
    ASSERT_TRUE(rs.ReadField("stocks_close", closes));
    // Compared with 0 and not with 1, because a true value in an Access database can be stored as
    // -1.
    EXPECT_NE(location, 0);
    EXPECT_NE(closes, 0);
    frame_->show();
    test::RunPosted();
    EXPECT_TRUE(test::SaveScreenshot(frame_.get(), "stock_report_with_locations"));
}

// The stock of a chosen day: the date is offered only with its check box, is not kept with the
// three options, and the report is the stock of that day (the golden stock-at-2024-04-30).
TEST_F(QueryDialogsTest, StockQueryAndStocktakingGiveTheStockOfAChosenDay) {
    // The dialog has to stay open for the three queries made in the block below.
    state_.stockQueryCloses = false;
    state_.stockShowLocation = true;
    CDepotView view(state_);
    {
        CStockQueryDlg d(state_, &view);
        auto* atDate = FindControl<QCheckBox>(&d, CStockQueryDlg::IdAtDate);
        auto* date = FindControl<QDateEdit>(&d, CStockQueryDlg::IdDate);
        ASSERT_TRUE(atDate && date);
        EXPECT_EQ(atDate->text(), "查询指定日期的库存：");
        EXPECT_FALSE(atDate->isChecked());
        EXPECT_FALSE(date->isEnabled());
        EXPECT_EQ(date->date(), QDate::currentDate());
        // While the box is clear the request carries no day, even though the date field already
        // shows today.
        EXPECT_FALSE(d.Request(ReportRequest::StockScope::All).stockAt);
        atDate->setChecked(true);
        EXPECT_TRUE(date->isEnabled());
        date->setDate(QDate(2024, 4, 30));
        test::ClickControl(&d, CStockQueryDlg::IdAll);
        EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
        EXPECT_EQ(view.ReportTitle(), "库存报表（截至2024年04月30日）");
        // The stock table's lines entered without journals (Z8, Z9) stood on that day too.
        ASSERT_EQ(view.RowCountShown(), 10);
        EXPECT_EQ(view.CellText(4, 4), "A1");
        EXPECT_EQ(view.CellText(4, 7), "81.00");  // the stock table holds 79 since July
        // Row 9 is the last of the ten and holds the totals under nine lines of stock.
        EXPECT_EQ(view.CellText(9, 8), "1233.46");
        EXPECT_EQ(view.ColumnHeading(9), "摆放位置");

        // By category, on the same day.
        FindControl<QComboBox>(&d, CStockQueryDlg::IdCategory)->setCurrentText("文具");
        test::ClickControl(&d, CStockQueryDlg::IdByCategory);
        ASSERT_EQ(view.RowCountShown(), 2);
        EXPECT_EQ(view.CellText(0, 7), "35.00");
        atDate->setChecked(false);
        EXPECT_FALSE(date->isEnabled());
        test::ClickControl(&d, CStockQueryDlg::IdByCategory);
        EXPECT_EQ(view.ReportTitle(), "文具 分类 库存报表");
        EXPECT_EQ(view.CellText(0, 7), "45.00");
    }
    // Not kept: the next opening shows the stock of now again.
    EXPECT_FALSE(FindControl<QCheckBox>(std::make_unique<CStockQueryDlg>(state_, &view).get(),
                                        CStockQueryDlg::IdAtDate)
                     ->isChecked());

    // The stocktaking (query kind 14) offers the stock on its end date; other kinds do not.
    CQueryDlg other(state_, &view, 0);
    // isVisibleTo tells whether the box would show once its dialog is shown. isVisible would be
    // false for both dialogs here, as neither is on the screen.
    EXPECT_FALSE(FindControl<QCheckBox>(&other, CQueryDlg::IdStockAtEnd)->isVisibleTo(&other));
    CQueryDlg taking(state_, &view, 14);
    auto* atEnd = FindControl<QCheckBox>(&taking, CQueryDlg::IdStockAtEnd);
    ASSERT_TRUE(atEnd);
    EXPECT_TRUE(atEnd->isVisibleTo(&taking));
    EXPECT_FALSE(atEnd->isChecked());
    SetPeriod(&taking, CQueryDlg::IdStart, CQueryDlg::IdEnd);
    atEnd->setChecked(true);
    // Accepting the dialog runs its report. The stock day is not asked for separately but taken
    // from the end of the period, so the title names 30 April twice.
    taking.accept();
    EXPECT_EQ(view.ReportTitle(),
              "库存盘点表（2024年01月01日——2024年04月30日）（库存截至2024年04月30日）");
    EXPECT_EQ(view.ColumnHeading(7), "截至日库存");
    ASSERT_EQ(view.RowCountShown(), 10);
    EXPECT_EQ(view.CellText(9, 7), "180.20");
}

TEST_F(QueryDialogsTest, FlowCompareChecksItsListsAndCloses) {
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    frame_->resize(1100, 700);
    ASSERT_TRUE(frame_->IsCommandAvailable(32844));
    bool seen = false, stillOpen = true;
    test::WhenModal<CFlowCompareDlg>([&](CFlowCompareDlg* d) {
        seen = true;
        auto* category = FindControl<QComboBox>(d, CFlowCompareDlg::IdCategory);
        auto* goods = FindControl<QComboBox>(d, CFlowCompareDlg::IdGoods);
        FindControl<QDateEdit>(d, CFlowCompareDlg::IdStart)->setDate(QDate(2024, 1, 1));
        FindControl<QDateEdit>(d, CFlowCompareDlg::IdEnd)->setDate(QDate(2024, 7, 31));
        category->setCurrentText("饮料");
        // The two checks are provoked one at a time: first a category without goods, then no
        // category at all. Each button complains about the list it needs.
        goods->clear();
        test::ClickControl(d, CFlowCompareDlg::IdGoodsByMonth);
        EXPECT_EQ(MessageService::LastText(), "请先选择一个货品名称！");
        category->clear();
        test::ClickControl(d, CFlowCompareDlg::IdCategoryByDay);
        EXPECT_EQ(MessageService::LastText(), "请先选择一个分类！");
        EXPECT_TRUE(d->isVisible());
        // clear() removed the entries, so the category is added again and chosen before the goods,
        // since the goods list depends on it.
        category->addItem("饮料");
        category->setCurrentText("饮料");
        goods->setCurrentText("可乐");
        EXPECT_EQ(goods->currentText(), "可乐");
        test::ClickControl(d, CFlowCompareDlg::IdGoodsByMonth);
        // Both refusals left the dialog open; the successful report closes it, with no check box
        // involved.
        stillOpen = d->isVisible();
    });
    frame_->OnCommand(32844);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(stillOpen);
    CDepotView* view = frame_->ReportView();
    EXPECT_EQ(view->ReportTitle(), "可乐 流水帐（2024年01月——2024年07月）");
    EXPECT_EQ(view->PrintMode(), 36);
    EXPECT_EQ(view->ColumnHeading(0), "月份");
    frame_->show();
    test::RunPosted();
    EXPECT_TRUE(test::SaveScreenshot(frame_.get(), "flow_compare_goods_month"));
}

// Runs the report of whichever query dialog a command opened, on the shop's months, and closes
// the dialog when its report leaves it open.
// The drop list that belongs to a list of the dialog.
ui::CAutoComboList* DropListOf(QWidget* d, QComboBox* list) {
    // Each searchable combo box has a drop list of its own among the dialog's children. Owner() is
    // tested before use since a drop list may have none. A null result means that the combo box
    // cannot be searched, so tests assert on it.
    for (auto* drop : d->findChildren<ui::CAutoComboList*>())
        if (drop->Owner() && drop->Owner()->Control() == list)
            return drop;
    return nullptr;
}

TEST_F(QueryDialogsTest, GoodsAndPartnerListsFindByPinyinAndCode) {
    {
        // The rows are written before the dialog is built, because the dialog fills its lists from
        // the database.
        CADORecordset rs(shop_.Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", "饮料");
        rs.WriteField("name", "可口可乐");
        // The number and the barcode in entry are there to be searched for; the name alone gives
        // the pinyin.
        rs.WriteField("number", "YL01");
        rs.WriteField("entry", "6901000000011");
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
        for (const char* name : {"红星商店", "华联超市"}) {
            CADORecordset p(shop_.Db());
            ASSERT_TRUE(p.OpenQuery("SELECT * FROM clientin"));
            ASSERT_TRUE(p.BeginAppend());
            p.WriteField("name", name);
            ASSERT_TRUE(p.SaveRow()) << p.LastErrorText();
        }
    }
    CDepotView view(state_);
    CQueryDlg d(state_, &view, 18);  // supplier and goods purchase detail
    d.show();
    // Keys, drop lists and focus changes are real in this test, so the dialog has to be the active
    // window.
    d.activateWindow();
    QApplication::processEvents();
    auto* category = FindControl<QComboBox>(&d, CQueryDlg::IdCategory);
    auto* goods = FindControl<QComboBox>(&d, CQueryDlg::IdGoods);
    auto* partner = FindControl<QComboBox>(&d, CQueryDlg::IdPartner);
    category->setCurrentIndex(category->findText(QStringLiteral("饮料")));
    ASSERT_EQ(goods->currentText(), QStringLiteral("可口可乐"));  // GBK order: ke before kuang
    // Moves the choice away from 可口可乐, so that the first search has to bring it back and cannot
    // pass on what was already selected.
    goods->setCurrentIndex(goods->findText(QStringLiteral("雪碧")));

    // The typed texts cover initials (kkkl for ke kou ke le), the opening syllables written out
    // (kekou), the code and the barcode. The code is typed in lower case though it is stored as
    // YL01, so case does not matter.
    const struct {
        int id;
        const char* typed;
        const char* found;  // the best match, taken by Enter
    } cases[] = {
        {CQueryDlg::IdGoods, "kkkl", "可口可乐"},
        {CQueryDlg::IdGoods, "xb", "雪碧"},
        {CQueryDlg::IdGoods, "kekou", "可口可乐"},
        {CQueryDlg::IdGoods, "kuangquan", "矿泉水"},
        {CQueryDlg::IdGoods, "yl01", "可口可乐"},           // its code
        {CQueryDlg::IdGoods, "6901000000011", "可口可乐"},  // its barcode
        {CQueryDlg::IdPartner, "hxsd", "红星商店"},
        {CQueryDlg::IdPartner, "hualian", "华联超市"},
        {CQueryDlg::IdPartner, "hl", "华联超市"},
    };
    for (const auto& c : cases) {
        auto* list = FindControl<QComboBox>(&d, c.id);
        ui::CAutoComboList* drop = DropListOf(&d, list);
        ASSERT_NE(drop, nullptr);
        list->setFocus();
        // Clears the typed text only; the entries of the list must stay, as the search runs over
        // them.
        list->lineEdit()->clear();
        QTest::keyClicks(list, QString::fromUtf8(c.typed));
        ASSERT_TRUE(drop->isVisible()) << c.typed;
        // value(0) gives an empty string when there is no match, so a failed search is reported as
        // a mismatch instead of an index error.
        EXPECT_EQ(drop->Matches().value(0), QString::fromUtf8(c.found)) << c.typed;
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_FALSE(drop->isVisible()) << c.typed;
        EXPECT_EQ(list->currentText(), QString::fromUtf8(c.found)) << c.typed;
        const ReportRequest r = d.Request();
        // The request must carry the chosen name and not the typed letters, in the goods or the
        // partner field according to the list used.
        EXPECT_EQ(c.id == CQueryDlg::IdGoods ? r.goods : r.partner, c.found) << c.typed;
    }
    // A text that finds nothing is not a choice: the request keeps the goods chosen, and leaving
    // the field shows it again.
    goods->setFocus();
    goods->lineEdit()->clear();
    QTest::keyClicks(goods, QStringLiteral("zzz"));
    EXPECT_FALSE(DropListOf(&d, goods)->isVisible());
    EXPECT_EQ(d.Request().goods, "可口可乐");
    // Moving the focus to another field is what restores the goods' name; until then the edit
    // still shows zzz.
    category->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(goods->currentText(), QStringLiteral("可口可乐"));
    test::ClickControl(&d, CQueryDlg::IdOk);
    // The view keeps the conditions of the report it shows. The partner is the one found by the
    // last case of the table.
    EXPECT_EQ(view.goodsCondition, QStringLiteral("可口可乐"));
    EXPECT_EQ(view.partnerCondition, partner->currentText());

    // The stock query's and the flow comparison's goods lists search the same way.
    CStockQueryDlg stock(state_, &view);
    CFlowCompareDlg flow(state_, &view);
    // The casts give both entries one type, which the loop over a braced list needs.
    for (QDialog* other : {static_cast<QDialog*>(&stock), static_cast<QDialog*>(&flow)}) {
        other->show();
        other->activateWindow();
        QApplication::processEvents();
        // The ids come from the enumerations of two classes; the casts to int give the conditional
        // a common type.
        const int categoryId =
            other == &stock ? int(CStockQueryDlg::IdCategory) : int(CFlowCompareDlg::IdCategory);
        const int goodsId =
            other == &stock ? int(CStockQueryDlg::IdGoods) : int(CFlowCompareDlg::IdGoods);
        auto* c = FindControl<QComboBox>(other, categoryId);
        c->setCurrentIndex(c->findText(QStringLiteral("饮料")));
        auto* g = FindControl<QComboBox>(other, goodsId);
        g->setFocus();
        g->lineEdit()->clear();
        QTest::keyClicks(g, QStringLiteral("kkkl"));
        QTest::keyClick(g, Qt::Key_Return);
        EXPECT_EQ(g->currentText(), QStringLiteral("可口可乐"));
    }
    // Which fields a request carries depends on the scope or button passed in, so the one for
    // goods is asked for here.
    EXPECT_EQ(stock.Request(ReportRequest::StockScope::Goods).goods, "可口可乐");
    EXPECT_EQ(flow.Request(CFlowCompareDlg::IdGoodsByDay).goods, "可口可乐");
}

TEST_F(QueryDialogsTest, GoodsListSearchScreenshot) {
    CDepotView view(state_);
    CQueryDlg d(state_, &view, 18);
    d.show();
    d.activateWindow();
    QApplication::processEvents();
    auto* category = FindControl<QComboBox>(&d, CQueryDlg::IdCategory);
    category->setCurrentIndex(category->findText(QStringLiteral("饮料")));
    auto* goods = FindControl<QComboBox>(&d, CQueryDlg::IdGoods);
    goods->setFocus();
    goods->lineEdit()->clear();
    QTest::keyClicks(goods, QStringLiteral("k"));
    ui::CAutoComboList* drop = DropListOf(&d, goods);
    ASSERT_TRUE(drop && drop->isVisible());
    // 可口可乐 was added in another test and this fixture has a shop of its own, so the first match
    // for k is 可乐.
    EXPECT_EQ(drop->Matches().value(0), QStringLiteral("可乐"));
    // The dialog with the drop list drawn where it shows on the screen.
    QPixmap shot = d.grab();
    {
        // The block ends the painter before the pixmap is saved.
        QPainter p(&shot);
        p.drawPixmap(d.mapFromGlobal(drop->geometry().topLeft()), drop->grab());
    }
    EXPECT_TRUE(test::SaveScreenshot(shot, QStringLiteral("query_goods_search.png")));
}

// Finds out the kind of dialog by trying casts, fills in the least that gives a report with rows,
// and presses its button. A new kind of query dialog needs a branch here, or the test over all
// commands fails.
void RunTheReportOf(QDialog* d) {
    const QDate from(2024, 1, 1), to(2024, 7, 31);
    auto dates = [&](int start, int end) {
        FindControl<QDateEdit>(d, start)->setDate(from);
        FindControl<QDateEdit>(d, end)->setDate(to);
    };
    if (qobject_cast<CQueryDlg*>(d)) {
        dates(CQueryDlg::IdStart, CQueryDlg::IdEnd);
        test::ClickControl(d, CQueryDlg::IdOk);
    } else if (qobject_cast<CPeriodDlg*>(d)) {
        // All six fields are set whatever the unit of the dialog, giving January to July 2024, the
        // same span as the dates above.
        for (auto [id, text] : {std::pair{CPeriodDlg::IdStartYear, "2024"},
                                {CPeriodDlg::IdEndYear, "2024"},
                                {CPeriodDlg::IdStartMonth, "1"},
                                {CPeriodDlg::IdEndMonth, "7"},
                                {CPeriodDlg::IdStartDay, "1"},
                                {CPeriodDlg::IdEndDay, "31"}})
            FindControl<QComboBox>(d, id)->setCurrentText(text);
        test::ClickControl(d, CPeriodDlg::IdOk);
    } else if (qobject_cast<CStockQueryDlg*>(d)) {
        test::ClickControl(d, CStockQueryDlg::IdAll);
    } else if (qobject_cast<CInquireDlg*>(d)) {
        dates(CInquireDlg::IdStart, CInquireDlg::IdEnd);
        // The lower bound keeps what the dialog opened with; the wide upper one makes sure that
        // lines are found.
        FindControl<QLineEdit>(d, CInquireDlg::IdHigh)->setText("1000");
        test::ClickControl(d, CInquireDlg::IdRangeQuery);
    } else if (qobject_cast<CVoucherQueryDlg*>(d)) {
        // R2 is looked up in the direction the dialog opens with, which is stock-in.
        FindControl<QLineEdit>(d, CVoucherQueryDlg::IdVoucher)->setText("R2");
        test::ClickControl(d, CVoucherQueryDlg::IdVoucherLookup);
    } else if (qobject_cast<CFlowCompareDlg*>(d)) {
        dates(CFlowCompareDlg::IdStart, CFlowCompareDlg::IdEnd);
        test::ClickControl(d, CFlowCompareDlg::IdAllByDay);
    } else if (qobject_cast<CSellerReportDlg*>(d)) {
        dates(CSellerReportDlg::IdStart, CSellerReportDlg::IdEnd);
        test::ClickControl(d, CSellerReportDlg::IdSummary);
    } else {
        // An unknown dialog is reported but still closed below; left open, it would keep the
        // command from returning and hang the run.
        ADD_FAILURE() << "a dialog this test does not know: " << d->windowTitle().toStdString();
    }
    // The stock query stays open here because its close option is off, so it has to be ended by
    // hand.
    if (d->isVisible())
        d->done(QDialog::Rejected);
}

// Every report command of the menus and of the navigation bar shows the report view and fills
// it: columns, rows and a title, without a message.
TEST_F(QueryDialogsTest, EveryReportCommandOfTheMenusAndTheNavigationBarFillsTheView) {
    state_.stockQueryCloses = false;
    // A supplier and a customer to choose: a partner's report without one is refused.
    for (const char* table : {"clientin", "clientout"}) {
        // The same name goes into both partner tables, so reports on purchases and on sales each
        // find a partner to select.
        CADORecordset p(shop_.Db());
        ASSERT_TRUE(p.OpenQuery(std::string("SELECT * FROM ") + table));
        ASSERT_TRUE(p.BeginAppend());
        p.WriteField("name", "红星商店");
        ASSERT_TRUE(p.SaveRow()) << p.LastErrorText();
    }
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    frame_->resize(1100, 700);
    frame_->show();
    test::RunPosted();
    // Sends one command by the route given and checks the view afterwards. A failing ASSERT in
    // here leaves just this call, so the commands after it are still tried.
    auto run = [&](const CommandInfo& c, const std::function<void()>& send) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(frame_->IsCommandAvailable(c.id));
        if (frame_->ReportView())
            frame_->ReportView()->ResetToStart();
        MessageService::ClearShown();
        bool opened = false;
        // The over-limit report is the one without a query dialog.
        if (c.request != 1227)
            test::WhenModal<QDialog>([&](QDialog* d) {
                // Compared with the expected value after the command: a dialog that did not open
                // and one that opened where none belongs both fail.
                opened = true;
                RunTheReportOf(d);
            });
        send();
        test::RunPosted();
        EXPECT_EQ(opened, c.request != 1227);
        CDepotView* view = frame_->ReportView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(frame_->RightPaneType(), 1);
        EXPECT_NE(view->ReportTitle(), "信息提示栏");
        EXPECT_GT(view->ColumnCountShown(), 0);
        EXPECT_GT(view->RowCountShown(), 0);
        EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
    };
    int commands = 0;
    for (const CommandInfo& c : Commands()) {
        if (c.pane != Pane::Report)
            continue;
        ++commands;
        run(c, [&] { frame_->OnCommand(c.id); });
    }
    // The exact count keeps the loop from passing on an empty or shortened command table. Adding a
    // report command means raising it.
    EXPECT_EQ(commands, 31);
    int items = 0;
    const auto& folders = NavigationFolders();
    for (int folder = 0; folder < int(folders.size()); ++folder) {
        for (int item = 0; item < int(folders[folder].items.size()); ++item) {
            // A navigation item may have no entry in the command table; such items are passed
            // over, like those that belong to other panes.
            const CommandInfo* c = FindCommand(folders[folder].items[item].commandId);
            if (!c || c->pane != Pane::Report)
                continue;
            ++items;
            run(*c, [&] { frame_->RunNavigationItem(folder, item); });
        }
    }
    EXPECT_GE(items, 20) << "report items of the navigation bar";
}

// The over-limit report through its command, as the golden over-limit shows it.
TEST_F(QueryDialogsTest, OverLimitReportScreenshot) {
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    frame_->resize(1100, 700);
    frame_->show();
    // No callback is needed, as this command shows its report without asking for anything.
    frame_->OnCommand(32782);
    test::RunPosted();
    CDepotView* view = frame_->ReportView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ReportTitle(), "库存货品超限报表");
    EXPECT_EQ(view->PrintMode(), 16);
    // Needed before the first cell is read. Row 0 is not goods but the heading of the group below
    // its lower limit.
    ASSERT_GE(view->RowCountShown(), 3);
    EXPECT_EQ(view->CellText(0, 0), "低于下限：");
    EXPECT_TRUE(test::SaveScreenshot(frame_.get(), "over_limit_report"));
}

TEST_F(QueryDialogsTest, DialogsScreenshot) {
    // Gives the seller dialog a purchaser to show, so its picture is not taken with an empty list.
    AddStaff("李四", 2);
    CDepotView view(state_);
    CVoucherQueryDlg voucher(&view);
    CInquireDlg inquire(&view);
    CSellerReportDlg seller(state_, &view);
    CStockQueryDlg stock(state_, &view);
    CFlowCompareDlg flow(state_, &view);
    CQueryDlg stocktaking(state_, &view, 14);
    const std::pair<QDialog*, const char*> dialogs[] = {
        {&stock, "stock_query_dialog"},
        {&flow, "flow_compare_dialog"},
        {&stocktaking, "stocktaking_query_dialog"},
        {&voucher, "voucher_query_dialog"},
        {&inquire, "inquire_dialog"},
        {&seller, "seller_report_dialog"},
    };
    for (const auto& [dialog, name] : dialogs) {
        dialog->show();
        // The layout settles in posted events, so the label widths are measured after they have
        // run.
        test::RunPosted();
        // A label narrower than its size hint would cut its text, for instance after a longer
        // wording or with another font.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_TRUE(test::SaveScreenshot(dialog, name));
    }
}

// Last of the tests: the choices it leaves are kept for the rest of the run, as in the program.
TEST_F(QueryDialogsTest, DialogsReopenWithThePeriodAndChoicesLastUsed) {
    CDepotView view(state_);
    {
        // The block destroys the dialog before the next one is made, so what the next one shows
        // must have been kept outside it.
        CQueryDlg d(state_, &view, 0);
        FindControl<QDateEdit>(&d, CQueryDlg::IdStart)->setDate(QDate(2023, 2, 1));
        FindControl<QDateEdit>(&d, CQueryDlg::IdEnd)->setDate(QDate(2023, 11, 30));
        test::ClickControl(&d, CQueryDlg::IdOk);
    }
    // Another dialog with dates opens at that period.
    CInquireDlg inquire(&view);
    EXPECT_EQ(FindControl<QDateEdit>(&inquire, CInquireDlg::IdStart)->date(), QDate(2023, 2, 1));
    EXPECT_EQ(FindControl<QDateEdit>(&inquire, CInquireDlg::IdEnd)->date(), QDate(2023, 11, 30));
    {
        CFlowCompareDlg d(state_, &view);
        // The period passes between dialogs of different classes: set in CQueryDlg, it appears in
        // CInquireDlg and here.
        EXPECT_EQ(FindControl<QDateEdit>(&d, CFlowCompareDlg::IdEnd)->date(), QDate(2023, 11, 30));
    }
    // A refused period is not remembered.
    {
        CQueryDlg d(state_, &view, 0);
        // The dialog opens with 1 February 2023 as its start, so an end in January 2022 is
        // reversed and OK is refused. Had it been kept, the next dialog would open with it.
        FindControl<QDateEdit>(&d, CQueryDlg::IdEnd)->setDate(QDate(2022, 1, 1));
        test::ClickControl(&d, CQueryDlg::IdOk);
    }
    CQueryDlg again(state_, &view, 0);
    EXPECT_EQ(FindControl<QDateEdit>(&again, CQueryDlg::IdStart)->date(), QDate(2023, 2, 1));
    EXPECT_EQ(FindControl<QDateEdit>(&again, CQueryDlg::IdEnd)->date(), QDate(2023, 11, 30));

    // The period dialog keeps the period of its unit.
    {
        // The empty callback takes the place of running a report, so what is remembered here comes
        // from the dialog itself.
        CPeriodDlg d(1, [](const ReportRequest&) {});
        FindControl<QComboBox>(&d, CPeriodDlg::IdStartYear)->setCurrentText("2024");
        FindControl<QComboBox>(&d, CPeriodDlg::IdStartMonth)->setCurrentText("3");
        FindControl<QComboBox>(&d, CPeriodDlg::IdEndMonth)->setCurrentText("7");
        test::ClickControl(&d, CPeriodDlg::IdOk);
    }
    // The same unit, 1, as the dialog before; the choices are kept per unit, so another one would
    // not have to show them.
    CPeriodDlg monthly(1, [](const ReportRequest&) {});
    EXPECT_EQ(FindControl<QComboBox>(&monthly, CPeriodDlg::IdStartYear)->currentText(), "2024");
    EXPECT_EQ(FindControl<QComboBox>(&monthly, CPeriodDlg::IdStartMonth)->currentText(), "3");
    EXPECT_EQ(FindControl<QComboBox>(&monthly, CPeriodDlg::IdEndMonth)->currentText(), "7");
}

}  // namespace
}  // namespace kestrel
