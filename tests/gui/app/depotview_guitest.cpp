// The report view: its model (checked with QAbstractItemModelTester), the reset to the start
// page, the report conventions' building blocks, requests sent and posted, and a report of a
// million rows.
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QHeaderView>

#include "core/common/AppState.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/ReportModel.h"

namespace kestrel {
namespace {

TEST(DepotViewTest, ModelPassesTheModelTesterThroughEveryChange) {
    AppState state;
    CDepotView view(state);
    // The tester is attached before the first change so that it follows them all. In Fatal mode a
    // broken model rule ends the run at once, which is why the steps below need hardly any
    // expectations.
    QAbstractItemModelTester tester(view.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    view.AddColumn("货品名称", Align::Left, 150);
    view.AddColumn("数量", Align::Right, 80);
    view.AddColumn("单位", Align::Center, 60);
    view.AddRow({"螺丝", "12.00", "个"});
    view.AddRow({"合计"});  // a short row: the other cells are empty
    view.SetCellText(1, 1, "12.00");
    view.ClearReport();
    view.AddColumn("名称", Align::Left, 200);
    ReportTable table;
    table.columns = {{"名称", Align::Left, 200}, {"金额", Align::Right, 100}};
    table.rows = {{"甲", "1.00"}, {"乙", "2.00"}, {"合计", "3.00"}};
    table.title = "客户清单";
    table.printMode = 2;
    // The report arrives while the view already has a column added by hand, so the model has to go
    // from one layout to another, not just fill an empty one.
    view.ShowReport(table);
    view.ResetToStart();
    EXPECT_EQ(view.model()->rowCount(), 0);
}

TEST(DepotViewTest, ColumnsRowsAlignmentAndHeadings) {
    AppState state;
    CDepotView view(state);
    QStringList titles;
    // Records each title signal in order, for the comparison after the reset.
    QObject::connect(&view, &CDepotView::reportTitleChanged,
                     [&](const QString& t) { titles << t; });
    view.AddColumn("货品名称", Align::Left, 150);
    view.AddColumn("数量", Align::Right, 80);
    view.AddColumn("单位", Align::Center, 60);
    view.AddRow({"螺丝", "12.00", "个"});
    view.AddRow({"合计", "12.00"});
    EXPECT_EQ(view.ColumnCountShown(), 3);
    EXPECT_EQ(view.RowCountShown(), 2);
    EXPECT_EQ(view.ColumnHeading(1), "数量");
    // A column index past the last one gives an empty heading rather than an error.
    EXPECT_EQ(view.ColumnHeading(5), "");
    EXPECT_EQ(view.ColumnAlignment(0), Align::Left);
    EXPECT_EQ(view.ColumnAlignment(1), Align::Right);
    EXPECT_EQ(view.ColumnAlignment(2), Align::Center);
    EXPECT_EQ(view.columnWidth(0), 150);
    EXPECT_EQ(view.columnWidth(2), 60);
    EXPECT_EQ(view.CellText(0, 2), "个");
    EXPECT_EQ(view.CellText(1, 2), "");
    // Reads the alignment through the model role that Qt itself uses for painting, so the view's
    // own answer and what is drawn are both checked.
    const QVariant align = view.model()->data(view.model()->index(0, 1), Qt::TextAlignmentRole);
    EXPECT_TRUE(align.value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_EQ(view.Report().rows.size(), 2u);

    view.SetReportTitle("库存报表");
    view.SetPrintMode(17);
    EXPECT_EQ(view.ReportTitle(), "库存报表");
    EXPECT_EQ(view.PrintMode(), 17);

    view.ResetToStart();
    EXPECT_EQ(view.PrintMode(), 100);
    EXPECT_EQ(view.ReportTitle(), "信息提示栏");
    EXPECT_EQ(view.ColumnCountShown(), 0);
    EXPECT_EQ(view.RowCountShown(), 0);
    // Exactly two signals: one for the title set here and one for the reset. Adding columns and
    // rows sent none.
    EXPECT_EQ(titles, (QStringList{"库存报表", "信息提示栏"}));
    // The heading of a column is cut at 1024 bytes.
    view.AddColumn(QString(600, QChar(0x8D27)), Align::Left, 100);
    EXPECT_LE(view.ColumnHeading(0).toUtf8().size(), 1024);
    // The character takes 3 bytes in UTF-8, so 600 of them need 1800. The cut falls on a whole
    // character: 341 make 1023 bytes, and a 342nd would need 1026.
    EXPECT_EQ(view.ColumnHeading(0).size(), 341);
}

TEST(DepotViewTest, SentRequestsRunAtOncePostedOnesLater) {
    AppState state;
    CDepotView view(state);
    std::vector<std::pair<long, long>> calls;
    view.SetRequestHandler(1245, [&](CDepotView&, long a, long b) { calls.emplace_back(a, b); });
    EXPECT_TRUE(view.SendRequest(1245, 7, 8));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(7L, 8L));
    view.PostRequest(1245, 1, 0);
    // The count is still 1 because a posted request waits for the event loop, which RunPosted
    // turns next.
    EXPECT_EQ(calls.size(), 1u);
    test::RunPosted();
    EXPECT_EQ(calls.size(), 2u);
    // Without a handler SendRequest reports false, so a caller can tell that nothing ran.
    EXPECT_FALSE(view.SendRequest(1299));
    EXPECT_FALSE(view.HasRequestHandler(1299));
    // A request posted to a view that is gone is dropped.
    auto* doomed = new CDepotView(state);
    // The view is deleted between posting and the next turn of the event loop. Had the handler
    // run, it would have added a third entry to calls.
    doomed->SetRequestHandler(1245, [&](CDepotView&, long, long) { calls.emplace_back(0, 0); });
    doomed->PostRequest(1245);
    delete doomed;
    test::RunPosted();
    EXPECT_EQ(calls.size(), 2u);
}

TEST(DepotViewTest, DefaultHandlersReachEveryNewView) {
    int runs = 0;
    // The registration is made on the class and before the views exist; each view built afterwards
    // gets the handler without a call of its own.
    CDepotView::RegisterDefaultRequestHandler(1299, [&](CDepotView& v, long, long) {
        ++runs;
        v.SetReportTitle("测试");
    });
    AppState state;
    CDepotView first(state), second(state);
    EXPECT_TRUE(first.SendRequest(1299));
    EXPECT_TRUE(second.SendRequest(1299));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(second.ReportTitle(), "测试");
    // Registering a null handler removes the default. This must happen before the test ends,
    // because the handler refers to the local counter runs and the registration outlives the
    // views.
    CDepotView::RegisterDefaultRequestHandler(1299, nullptr);
    CDepotView third(state);
    EXPECT_FALSE(third.HasRequestHandler(1299));
}

TEST(DepotViewTest, StartupAlarmRunsOnceWhenSetAndAllowed) {
    AppState state;
    state.alarmAtStartup = true;
    state.rights[RightAlarm] = true;
    int runs = 0;
    CDepotView view(state);
    view.SetRequestHandler(CDepotView::RequestOverLimit, [&](CDepotView& v, long, long) {
        ++runs;
        v.ClearReport();
        v.AddColumn("货品", Align::Left, 100);
        for (int i = 0; i < 3; ++i) v.AddRow({"固定行"});
    });
    // Two calls, one run. The handler needs both the setting and the right in the state, and
    // alarmShown is set once it has run.
    view.RunStartupAlarm();
    view.RunStartupAlarm();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(state.alarmShown);

    // Without the right, or with the setting off, nothing runs.
    AppState other;
    // A fresh state, so the alarm already shown above has no bearing here. The setting and the
    // right are each tried without the other.
    other.alarmAtStartup = true;
    CDepotView noRight(other);
    noRight.SetRequestHandler(CDepotView::RequestOverLimit,
                              [&](CDepotView&, long, long) { ++runs; });
    noRight.RunStartupAlarm();
    other.rights[RightAlarm] = true;
    other.alarmAtStartup = false;
    noRight.RunStartupAlarm();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(other.alarmShown);
}

TEST(DepotViewTest, StartupAlarmTicksOncePerRunAcrossLaterViews) {
    // The first view's tick finds no right; a view made later (after the chart pane or a
    // switch of operator to a user with the right) does not try again.
    AppState state;
    state.alarmAtStartup = true;
    int runs = 0;
    CDepotView::RequestHandler count = [&](CDepotView&, long, long) { ++runs; };
    CDepotView first(state);
    first.SetRequestHandler(CDepotView::RequestOverLimit, count);
    first.RunStartupAlarm();
    state.rights[RightAlarm] = true;
    CDepotView later(state);
    later.SetRequestHandler(CDepotView::RequestOverLimit, count);
    later.RunStartupAlarm();
    EXPECT_EQ(runs, 0);
    // The single try is used up although alarmShown stays false, so that flag alone doesn't tell
    // whether the alarm may still run.
    EXPECT_FALSE(state.alarmShown);
}

TEST(DepotViewTest, AMillionRowsAreShownWithoutCopyingIntoTheView) {
    AppState state;
    CDepotView view(state);
    view.resize(800, 600);
    ReportTable table;
    table.columns = {
        {"日期", Align::Left, 120}, {"货品名称", Align::Left, 160}, {"数量", Align::Right, 80}};
    // The space for all rows is taken at once, which spares repeated moves of the growing list.
    table.rows.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) {
        table.rows.push_back({"2012年03月15日", "货品" + std::to_string(i), "1.00"});
    }
    table.title = "出库流水帐";
    table.printMode = 15;
    // The table is handed over by move, so its million rows change owner instead of being copied.
    // It must not be read after this call.
    view.ShowReport(std::move(table));
    view.show();
    test::RunPosted();
    EXPECT_EQ(view.RowCountShown(), 1000000);
    EXPECT_EQ(view.PrintMode(), 15);
    EXPECT_EQ(view.CellText(999999, 1), "货品999999");
    view.scrollToBottom();
    test::RunPosted();
    // Asks for the row two pixels above the lower edge after scrolling down. rowAt gives -1 where
    // there is no row, so the check also fails if the list ends higher up.
    EXPECT_EQ(view.rowAt(view.viewport()->height() - 2) > 999000, true);
    // Row heights must stay fixed: a mode that fits rows to their contents would make Qt measure
    // cells, which is costly at this size.
    EXPECT_EQ(view.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

}  // namespace
}  // namespace kestrel
