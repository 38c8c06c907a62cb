// The maintenance dialogs on a real database: 历史记录 drops a month after two questions,
// 超级管理 finds and deletes journal lines and changes stock lines, Enter runs the search of
// the field being edited, and the operation log shows every change.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "core/common/AppState.h"
#include "core/print/PdfText.h"
#include "core/stock/LedgerFixture.h"
#include "core/stock/Maintenance.h"
#include "fixtures/FormChecks.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/print/PrintJob.h"
#include "gui/reports/ReportModel.h"
#include "gui/stock/CHistoryDlg.h"
#include "gui/stock/CLogViewDlg.h"
#include "gui/stock/CSuperAdminDlg.h"
#include "gui/ui/MessageService.h"

namespace kestrel::test {
namespace {

using ui::FindControl;
using ui::MessageService;

// Drives the dialogs against a database made anew for each test, with stock-in lines in January
// and February 2025 and a stock-out line in February. The dialogs reach it through the AppState,
// and MessageService is scripted: a test queues its answers before the click or key that raises
// the questions, then reads the texts back. Results are checked twice, in the widgets and in the
// database itself, because a refreshed list alone would not prove that a change was stored, nor an
// unchanged one that nothing was lost.
class MaintenanceDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.AddGoods("五金", "螺丝", 0.5);
        db.AddGoods("电料", "电线", 2.0);
        auto ledger = db.Ledger();
        ASSERT_TRUE(
            ledger.PostStockInLine(Line(DateTime::Make(2025, 1, 5), "五金", "螺丝", 100, 0.5)).ok);
        // The only line for 电线, so its stock stays at the 40 posted here. It is also the only
        // stock-in line of February, which makes input202502 empty once it is deleted.
        ASSERT_TRUE(
            ledger.PostStockInLine(Line(DateTime::Make(2025, 2, 7), "电料", "电线", 40, 2.0)).ok);
        ASSERT_TRUE(
            ledger.PostStockOutLine(Line(DateTime::Make(2025, 2, 9), "五金", "螺丝", 10, 1.0)).ok);
        state.database = &db.Db();
        state.catalog = &db.Catalog();
        state.databasePath = db.Path();
        state.backupsKept = 2;
        MessageService::BeginScript();
        MessageService::ClearShown();
    }
    // The script belongs to MessageService, not to the fixture object, so it has to be ended here
    // or it would reach into later tests.
    void TearDown() override { MessageService::EndScript(); }

    QString LastMessage() { return MessageService::LastText(); }

    // Declared before state, which holds pointers into it: members are destroyed in reverse order,
    // so the database outlives them.
    LedgerDatabase db;
    AppState state;
};

TEST_F(MaintenanceDialogTest, HistoryDropsAMonthAfterTwoQuestions) {
    CHistoryDlg d(state);
    auto* in = FindControl<QListWidget>(&d, CHistoryDlg::IdInMonths);
    // Two months for three posted lines: the stock-out line of February belongs to the other
    // direction and adds no entry here.
    ASSERT_EQ(in->count(), 2);
    EXPECT_EQ(in->item(0)->text(), "202502");  // newest first
    EXPECT_EQ(in->item(1)->text(), "202501");

    ClickControl(&d, CHistoryDlg::IdInDelete);
    EXPECT_EQ(LastMessage(), maintext::kSelectFirst);

    in->setCurrentRow(1);
    // Answers are used in the order they were queued: yes to the first question, no to the second.
    MessageService::QueueAnswer(true);
    MessageService::QueueAnswer(false);  // the second question: No changes nothing
    ClickControl(&d, CHistoryDlg::IdInDelete);
    EXPECT_EQ(in->count(), 2);
    EXPECT_EQ(db.Rows("input202501"), 1);
    const auto& shown = MessageService::Shown();
    ASSERT_GE(shown.size(), 2u);
    // Counted from the end, because the earlier request to select a month is still in the list; it
    // was last cleared in SetUp.
    EXPECT_EQ(shown[shown.size() - 2].text, "您确定要删除2025年01月的全部入库记录吗？");
    EXPECT_TRUE(shown.back().text.contains("共有 1 条记录"));

    MessageService::QueueAnswer(true);
    MessageService::QueueAnswer(true);
    ClickControl(&d, CHistoryDlg::IdInDelete);
    EXPECT_EQ(in->count(), 1);
    // -1 means that the month's table itself is gone, not merely emptied.
    EXPECT_EQ(db.Rows("input202501"), -1);
    EXPECT_TRUE(test::SaveScreenshot(&d, "history_dialog"));
}

TEST_F(MaintenanceDialogTest, DigitsTypedAfterAClickIntoADateAreTaken) {
    CSuperAdminDlg admin(state);
    CLogViewDlg log(state);
    // The period applies only when the log isn't shown for all time; the loop below asserts that
    // both of its dates are enabled.
    FindControl<QCheckBox>(&log, CLogViewDlg::IdAllTime)->setChecked(false);
    const std::pair<QWidget*, int> fields[] = {
        {&admin, CSuperAdminDlg::IdDate}, {&log, CLogViewDlg::IdFrom}, {&log, CLogViewDlg::IdTo}};
    for (const auto& [dialog, id] : fields) {
        SCOPED_TRACE(id);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        auto* date = FindControl<QDateEdit>(dialog, id);
        ASSERT_NE(date, nullptr);
        ASSERT_TRUE(date->isEnabled());
        // Month and day must survive the typing: 2024-05-06 becomes 2019-05-06, which shows that
        // the digits went into the year alone.
        date->setDate(QDate(2024, 5, 6));
        ClickIntoDateAndType(date, QStringLiteral("202"), QStringLiteral("2019"));
        EXPECT_EQ(date->date(), QDate(2019, 5, 6)) << date->text().toStdString();
    }
}

TEST_F(MaintenanceDialogTest, SuperAdminDeletesALineAndChangesAStockLine) {
    CSuperAdminDlg d(state);
    d.show();
    auto* date = FindControl<QDateEdit>(&d, CSuperAdminDlg::IdDate);
    date->setDate(QDate(2025, 3, 1));
    // Nothing was posted in March 2025, so the search has no journal to look in and says so.
    ClickControl(&d, CSuperAdminDlg::IdJournalSearch);
    EXPECT_EQ(LastMessage(), maintext::kNoPeriod);

    date->setDate(QDate(2025, 2, 7));
    // Enter in the goods text runs the journal search.
    auto* goods = FindControl<QLineEdit>(&d, CSuperAdminDlg::IdGoodsText);
    // Focus decides which button is the default, and with it what Enter does; the events are
    // processed first so that the switch has happened before the key is sent.
    goods->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(FindControl<QPushButton>(&d, CSuperAdminDlg::IdJournalSearch)->isDefault());
    auto* journal = FindControl<QTableWidget>(&d, CSuperAdminDlg::IdJournalList);
    QTest::keyClick(goods, Qt::Key_Return);
    ASSERT_EQ(journal->rowCount(), 1);
    EXPECT_EQ(journal->item(0, 0)->text(), "2025年02月07日");  // as every view writes dates
    EXPECT_EQ(journal->item(0, 3)->text(), "电线");

    journal->selectRow(0);
    MessageService::QueueAnswer(true);
    ClickControl(&d, CSuperAdminDlg::IdJournalDelete);
    EXPECT_EQ(journal->rowCount(), 0);
    // The emptied table stays: 0 rows, unlike the -1 after a whole month is dropped.
    EXPECT_EQ(db.Rows("input202502"), 0);
    EXPECT_EQ(db.Stock("电料", "电线").amount, 40);  // the stock is left as it was

    // Stock: Enter in the quantity runs 修改.
    ClickControl(&d, CSuperAdminDlg::IdAll);
    auto* stock = FindControl<QTableWidget>(&d, CSuperAdminDlg::IdStockList);
    ASSERT_EQ(stock->rowCount(), 2);
    // The order of the list isn't assumed. There are only two goods, so if 电料 isn't in row 0 it is
    // in row 1.
    const int wire = stock->item(0, 0)->text() == "电料" ? 0 : 1;
    stock->selectRow(wire);
    // Called directly so that the edit fields are filled from the row, whatever selectRow triggers
    // by itself.
    d.OnStockRowChosen(wire);
    EXPECT_EQ(FindControl<QLineEdit>(&d, CSuperAdminDlg::IdCategory)->text(), "电料");
    auto* quantity = FindControl<QLineEdit>(&d, CSuperAdminDlg::IdQuantity);
    quantity->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(FindControl<QPushButton>(&d, CSuperAdminDlg::IdChange)->isDefault());
    quantity->setText("0");
    FindControl<QLineEdit>(&d, CSuperAdminDlg::IdValue)->setText("0");
    MessageService::QueueAnswer(true);
    QTest::keyClick(quantity, Qt::Key_Return);
    // A line changed to zero is kept in the stock, not removed.
    EXPECT_EQ(db.Stock("电料", "电线").rows, 1);
    EXPECT_EQ(db.Stock("电料", "电线").amount, 0);
    EXPECT_EQ(stock->item(wire, 3)->text(), "0.00");

    // Bad numbers change nothing.
    quantity->setText("abc");
    // No answer is queued, since the text is refused before any question is asked.
    ClickControl(&d, CSuperAdminDlg::IdChange);
    EXPECT_EQ(LastMessage(), "请输入一个数字。");
    ExpectNoCutTexts(&d);
    EXPECT_TRUE(test::SaveScreenshot(&d, "super_admin_dialog"));

    CLogViewDlg log(state);
    log.show();
    // Only the deletion and the accepted change are logged, newest first; the search without a
    // journal and the refused number leave no entry.
    ASSERT_EQ(log.Model().rowCount(), 2);
    EXPECT_EQ(log.Model().Table().rows[0][1], maintext::kOpChangeStock);
    EXPECT_EQ(log.Model().Table().rows[1][1], maintext::kOpDeleteIn);
    EXPECT_EQ(log.Model().Table().rows[1][2], "2025年02月07日");  // the deleted line's date
    EXPECT_TRUE(test::SaveScreenshot(&log, "operation_log_dialog"));
    // The log prints as a report list: its pages hold its rows.
    const PrintJob job = log.PrintJobOfLog();
    EXPECT_TRUE(printmode::IsReport(job.mode));
    EXPECT_EQ(job.table.rows.size(), 2u);
    const QString pdf = QString::fromStdString(db.Path()) + ".log.pdf";
    int pages = 0;
    ASSERT_TRUE(WritePdf(job, pdf, DefaultPageLayout(), nullptr, &pages));
    EXPECT_EQ(pages, 1);
}

TEST_F(MaintenanceDialogTest, SuperAdminSavesOnlyTheFieldTheUserChanged) {
    const auto rows = SearchStock(db.Db(), "电料", "电线");
    ASSERT_TRUE(rows && rows->size() == 1u);
    const long no = (*rows)[0].no;
    // The value has more digits than the field shows. If the dialog saved the displayed text of an
    // untouched field, 390.452173913044 would shrink to 390.45.
    ASSERT_TRUE(ChangeStockLine(db.Db(), no, 88, 390.452173913044).ok);
    state.quantityDecimals = 0;

    CSuperAdminDlg d(state);
    auto* stock = FindControl<QTableWidget>(&d, CSuperAdminDlg::IdStockList);
    auto* quantity = FindControl<QLineEdit>(&d, CSuperAdminDlg::IdQuantity);
    auto* value = FindControl<QLineEdit>(&d, CSuperAdminDlg::IdValue);
    // Lists the stock again before choosing the row, so that changes made directly in the database
    // reach the edit fields.
    const auto choose = [&] {
        ClickControl(&d, CSuperAdminDlg::IdAll);
        for (int r = 0; r < stock->rowCount(); ++r)
            if (stock->item(r, 1)->text() == "电线") {
                stock->selectRow(r);
                d.OnStockRowChosen(r);
                return;
            }
        ADD_FAILURE() << "no row of 电线";
    };
    choose();
    EXPECT_EQ(value->text(), "390.45");
    quantity->setText("89");
    MessageService::QueueAnswer(true);
    ClickControl(&d, CSuperAdminDlg::IdChange);
    EXPECT_EQ(db.Stock("电料", "电线").amount, 89);
    // Compared exactly on purpose: a tolerance of a cent would hide the loss of the digits beyond
    // 390.45.
    EXPECT_EQ(db.Stock("电料", "电线").total, 390.452173913044);

    // A quantity that shows rounded ("2" with no decimals) stays as stored when only the value
    // is edited.
    ASSERT_TRUE(ChangeStockLine(db.Db(), no, 2.5, std::nullopt).ok);
    choose();
    EXPECT_EQ(quantity->text(), "2");
    value->setText("10");
    MessageService::QueueAnswer(true);
    ClickControl(&d, CSuperAdminDlg::IdChange);
    // Reading the untouched field back would have stored 2.
    EXPECT_EQ(db.Stock("电料", "电线").amount, 2.5);
    EXPECT_EQ(db.Stock("电料", "电线").total, 10);
}

TEST_F(MaintenanceDialogTest, HistoryTakesTheRowItShowsAsCurrent) {
    CHistoryDlg d(state);
    auto* in = FindControl<QListWidget>(&d, CHistoryDlg::IdInMonths);
    ASSERT_EQ(in->count(), 2);
    // As the focus makes the first row current, without touching the selection.
    in->setCurrentItem(in->item(0), QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(in->item(0)->isSelected());
    MessageService::ClearShown();
    // A single No is enough, as it ends the deletion at the first question. That question must
    // name February, the month in row 0.
    MessageService::QueueAnswer(false);
    ClickControl(&d, CHistoryDlg::IdInDelete);
    ASSERT_FALSE(MessageService::Shown().empty());
    EXPECT_EQ(MessageService::Shown()[0].text, "您确定要删除2025年02月的全部入库记录吗？");
}

TEST_F(MaintenanceDialogTest, HistorySaysThereIsNoLogBeforeAskingAnything) {
    // The table is dropped by plain SQL, so the connection is told of the new schema before the
    // dialog is opened.
    ASSERT_EQ(db.Db().EngineConnection()->Exec("DROP TABLE log"), 0);
    db.Db().EngineConnection()->SchemaChanged();
    CHistoryDlg d(state);
    auto* in = FindControl<QListWidget>(&d, CHistoryDlg::IdInMonths);
    ASSERT_GT(in->count(), 0);
    in->setCurrentRow(0);
    MessageService::ClearShown();
    ClickControl(&d, CHistoryDlg::IdInDelete);
    // Exactly one message, with no answer queued: the missing log stops the deletion before the
    // first question, and both months stay listed.
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(LastMessage(), maintext::kNoLogTable);
    EXPECT_EQ(in->count(), 2);
}

TEST_F(MaintenanceDialogTest, ThePrintedLogNamesItsPeriodAndMonthDrops) {
    // Dropped without the dialog: the function writes the log entry itself, and it is the only one
    // this test expects.
    ASSERT_TRUE(DropJournalMonth(db.Db(), StockDirection::In, "202501", 0).ok);
    CLogViewDlg log(state);
    auto* all = FindControl<QCheckBox>(&log, CLogViewDlg::IdAllTime);
    all->setChecked(false);
    FindControl<QDateEdit>(&log, CLogViewDlg::IdFrom)->setDate(QDate(2024, 12, 1));
    // The entry is written while the test runs, so the period has to reach today to include it.
    // The same date then builds the expected title.
    const QDate today = QDate::currentDate();
    FindControl<QDateEdit>(&log, CLogViewDlg::IdTo)->setDate(today);
    ClickControl(&log, CLogViewDlg::IdSearch);
    const PrintJob job = log.PrintJobOfLog();
    EXPECT_EQ(job.table.title, "超级管理操作日志记录（2024年12月01日——" +
                                   today.toString("yyyy年MM月dd日").toStdString() + "）");
    ASSERT_EQ(job.table.rows.size(), 1u);
    EXPECT_EQ(job.table.rows[0][3], "月份表：input202501");
    // January held a single stock-in line, and the entry keeps that count although the table is
    // gone.
    EXPECT_EQ(job.table.rows[0][6], "行数：1");
    // The page shows the title with the period.
    const QString pdf = QString::fromStdString(db.Path()) + ".period.pdf";
    ASSERT_TRUE(WritePdf(job, pdf, DefaultPageLayout()));
    // The PDF is written in either case; only reading its text back depends on the tools being
    // there.
    if (HavePdfTools()) {
        EXPECT_NE(PdfText(pdf.toStdString()).find("2024年12月01日"), std::string::npos);
    }
    EXPECT_TRUE(test::SaveScreenshot(&log, "operation_log_month_drop"));
}

}  // namespace
}  // namespace kestrel::test
