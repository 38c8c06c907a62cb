// The report query dialogs over a real database: the lists each kind offers, the period checks
// and their messages, a report command of the main window through CQueryDlg into the report
// view, a report that cannot be made, and the export of the report shown.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QXmlStreamReader>
#include <map>

#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "gui/app/CInfoBar.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/CPeriodDlg.h"
#include "gui/reports/CQueryDlg.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {
namespace {

using ui::FindControl;
using ui::MessageService;

// Returns the texts in list order, so comparing two results checks the order of the entries as
// well as their content. An empty list gives an empty result.
QStringList Items(QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

// Each test gets its own directory and database file. state_ holds plain pointers into db_, and
// frame_ is built over state_, so whatever replaces db_ must set those pointers again before a
// window or dialog uses them.
class ReportDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageService::BeginScript();
        test::MakeDatabase(path_);
        db_ = std::make_unique<test::OpenDatabase>(path_);
        state_.database = &db_->db;
        state_.catalog = &db_->catalog;
        state_.connectionText = db_->connectionText;
        state_.databasePath = path_;
        state_.configPath = dir_.File("setup.ini");
        state_.loginName = "管理员";
        state_.rights.fill(true);
    }
    void TearDown() override {
        // The window goes first, while the database and state it was built over still exist and
        // before the message script ends.
        frame_.reset();
        MessageService::EndScript();
    }
    // Appends one row, writing each value as text under its column name. The ASSERT macros leave
    // just this helper: a failed save marks the test as failed, but the test body runs on.
    void Add(const std::string& table, const std::vector<std::pair<std::string, std::string>>& f) {
        CADORecordset rs(db_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + table));
        ASSERT_TRUE(rs.BeginAppend());
        for (const auto& [column, value] : f) rs.WriteField(column, value);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }
    // The names go in out of order on purpose: 张记五金 before Acme, 客户乙 before 客户甲, 螺丝 before Bolt. A
    // dialog that listed them as stored would fail the order checks. The last goods have an empty
    // group.
    void AddMasterData() {
        for (const char* n : {"张记五金", "Acme", "安达公司"}) Add("clientin", {{"name", n}});
        for (const char* n : {"客户乙", "客户甲"}) Add("clientout", {{"name", n}});
        Add("goods", {{"group", "五金"}, {"name", "螺丝"}, {"unit", "个"}});
        Add("goods", {{"group", "五金"}, {"name", "Bolt"}, {"unit", "个"}});
        Add("goods", {{"group", "电器"}, {"name", "插座"}, {"unit", "个"}});
        Add("goods", {{"group", ""}, {"name", "无类"}, {"unit", "个"}});
    }
    // Posts one purchase through the ledger, so the journal and the stock come about as they do in
    // the program. The amount is price times quantity, 1.5 * 10 = 15 for the first line of the
    // query test. The category is fixed, so the goods passed should belong to 五金.
    void PostIn(const DateTime& date, const std::string& partner, const std::string& goods,
                double price, double quantity) {
        StockLedger ledger(db_->db, db_->catalog, LedgerSettings{});
        JournalLine line;
        line.date = date;
        line.category = "五金";
        line.goods = goods;
        line.unit = "个";
        line.mode = "采购";
        line.partner = partner;
        line.price = price;
        line.quantity = quantity;
        line.amount = price * quantity;
        line.operatorName = "小刘";
        const PostResult r = ledger.PostStockInLine(line);
        ASSERT_TRUE(r.ok) << r.text;
    }

    // Members are built in this order and destroyed in reverse. path_ needs dir_ for its
    // initialiser, and db_ must be gone before the directory that holds its file.
    test::TempDir dir_;
    std::string path_ = dir_.File("Depot.mdb");
    AppState state_;
    IniFile ini_;
    std::unique_ptr<test::OpenDatabase> db_;
    std::unique_ptr<CMainFrame> frame_;
};

// The kind decides which partner table fills the list and whether the goods lists are in use.
// Kinds 1 and 18 list suppliers, 5, 12, 17 and 20 customers, and 0, 3 and 21 no partners; of these
// nine, 3, 17, 18, 20 and 21 also offer category and goods.
TEST_F(ReportDialogsTest, QueryDialogOffersTheListsOfItsKind) {
    AddMasterData();
    CDepotView view(state_);
    struct Case {
        int kind;
        QStringList partners;
        bool partnerEnabled, goodsEnabled;
    };
    // GBK puts ASCII before Chinese and orders the common characters by pinyin: Acme, then 安 (an),
    // then 张 (zhang). By the same rule 甲 (jia) comes before 乙 (yi), though by meaning they are
    // first and second as well.
    const QStringList suppliers{"Acme", "安达公司", "张记五金"};
    const QStringList customers{"客户甲", "客户乙"};
    const Case cases[] = {
        {1, suppliers, true, false}, {5, customers, true, false}, {12, customers, true, false},
        {18, suppliers, true, true}, {17, customers, true, true}, {20, customers, true, true},
        {0, {}, false, false},       {3, {}, false, true},        {21, {}, false, true},
    };
    for (const Case& c : cases) {
        CQueryDlg d(state_, &view, c.kind);
        auto* partner = FindControl<QComboBox>(&d, CQueryDlg::IdPartner);
        auto* category = FindControl<QComboBox>(&d, CQueryDlg::IdCategory);
        auto* goods = FindControl<QComboBox>(&d, CQueryDlg::IdGoods);
        ASSERT_TRUE(partner && category && goods);
        EXPECT_EQ(Items(partner), c.partners) << c.kind;
        EXPECT_EQ(partner->isEnabled(), c.partnerEnabled) << c.kind;
        EXPECT_EQ(category->isEnabled(), c.goodsEnabled) << c.kind;
        EXPECT_EQ(goods->isEnabled(), c.goodsEnabled) << c.kind;
        // A combo box without entries has index -1; a filled one must start on its first partner.
        EXPECT_EQ(partner->currentIndex(), c.partners.isEmpty() ? -1 : 0);
        if (c.goodsEnabled) {
            // GBK order; goods without a category are in no list.
            EXPECT_EQ(Items(category), (QStringList{"电器", "五金"}));
            // The first category, 电器, is already chosen when the dialog opens, so the goods list
            // holds its one item before anything is touched. Moving to index 1 must refill the
            // list for 五金 and choose its first entry.
            EXPECT_EQ(Items(goods), QStringList{"插座"});
            category->setCurrentIndex(1);
            EXPECT_EQ(Items(goods), (QStringList{"Bolt", "螺丝"}));
            EXPECT_EQ(goods->currentText(), "Bolt");
        } else {
            EXPECT_EQ(category->count(), 0);
        }
        EXPECT_EQ(FindControl<QDateEdit>(&d, CQueryDlg::IdStart)->date(), QDate::currentDate());
        EXPECT_EQ(FindControl<QDateEdit>(&d, CQueryDlg::IdEnd)->date(), QDate::currentDate());
    }
    // A kind outside 0 to 21: every list enabled and empty, no request, closes.
    CQueryDlg other(state_, &view, 22);
    EXPECT_TRUE(FindControl<QComboBox>(&other, CQueryDlg::IdPartner)->isEnabled());
    EXPECT_EQ(FindControl<QComboBox>(&other, CQueryDlg::IdPartner)->count(), 0);
    // A marker: if accept() had run a report for this kind, the title would have been replaced.
    view.SetReportTitle("之前的报表");
    other.accept();
    EXPECT_EQ(other.result(), QDialog::Accepted);
    EXPECT_EQ(view.ReportTitle(), "之前的报表");
    EXPECT_TRUE(MessageService::Shown().empty());
}

TEST_F(ReportDialogsTest, PeriodDialogYearsFollowersAndChecks) {
    const QDate today = QDate::currentDate();
    // Collects what the dialogs send across all the blocks below, so the expected sizes add up: 1
    // after the daily dialog, 2 after the monthly one, and still 2 after the yearly and the
    // unknown mode.
    std::vector<ReportRequest> sent;
    auto receiver = [&](const ReportRequest& r) { sent.push_back(r); };
    {
        CPeriodDlg d(0, receiver);
        auto list = [&](int id) { return FindControl<QComboBox>(&d, id); };
        const QStringList years = Items(list(CPeriodDlg::IdStartYear));
        // The years run from 2000 to the one after the current year, so the upper bound is worked
        // out from today's date and not written as a number.
        EXPECT_EQ(years.front(), "2000");
        EXPECT_EQ(years.back(), QString::number(today.year() + 1));
        EXPECT_EQ(list(CPeriodDlg::IdStartYear)->currentText(), QString::number(today.year()));
        EXPECT_EQ(list(CPeriodDlg::IdEndDay)->currentText(), QString::number(today.day()));
        // This runs on any date, so the day list has to offer 31 entries even when the current
        // month is shorter.
        EXPECT_EQ(Items(list(CPeriodDlg::IdEndDay)).size(), 31);
        // Daily: start year, start month and both days; the end year and month follow.
        EXPECT_TRUE(list(CPeriodDlg::IdStartMonth)->isEnabled());
        EXPECT_FALSE(list(CPeriodDlg::IdEndYear)->isEnabled());
        EXPECT_FALSE(list(CPeriodDlg::IdEndMonth)->isEnabled());
        EXPECT_TRUE(list(CPeriodDlg::IdEndDay)->isEnabled());
        // The lists are set from code, without a click, and the disabled end lists must still
        // follow. A follower that reacted to user input alone would fail here.
        list(CPeriodDlg::IdStartYear)->setCurrentText("2011");
        list(CPeriodDlg::IdStartMonth)->setCurrentText("4");
        EXPECT_EQ(list(CPeriodDlg::IdEndYear)->currentText(), "2011");
        EXPECT_EQ(list(CPeriodDlg::IdEndMonth)->currentText(), "4");
        list(CPeriodDlg::IdStartDay)->setCurrentText("11");
        list(CPeriodDlg::IdEndDay)->setCurrentText("10");
        // The dialog has to be shown first, because its visibility is what tells a refused OK from
        // an accepted one below.
        d.show();
        test::ClickControl(&d, CPeriodDlg::IdOk);
        EXPECT_EQ(MessageService::LastText(), "终止日期必须大于起始日期！");
        EXPECT_TRUE(d.isVisible());  // stays open with its values
        EXPECT_TRUE(sent.empty());
        // Equal days pass: 11 to 10 was refused, while 10 to 10 is a period of one day.
        list(CPeriodDlg::IdStartDay)->setCurrentText("10");
        test::ClickControl(&d, CPeriodDlg::IdOk);
        EXPECT_FALSE(d.isVisible());
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].request, 1258);
        // Compared as one list, so a failure prints the year, the month and both days together.
        EXPECT_EQ(
            std::vector<int>({sent[0].year, sent[0].firstMonth, sent[0].firstDay, sent[0].lastDay}),
            std::vector<int>({2011, 4, 10, 10}));
    }
    {
        // Monthly: the end month is free, the days unused; the charts' modes send theirs.
        CPeriodDlg d(11, receiver);
        auto list = [&](int id) { return FindControl<QComboBox>(&d, id); };
        EXPECT_TRUE(list(CPeriodDlg::IdEndMonth)->isEnabled());
        EXPECT_FALSE(list(CPeriodDlg::IdStartDay)->isEnabled());
        list(CPeriodDlg::IdStartMonth)->setCurrentText("6");
        list(CPeriodDlg::IdEndMonth)->setCurrentText("5");
        // Calls accept() directly, as the dialog is not shown here; the period check must
        // therefore sit in accept() and not just behind the button. 6 to 5 is refused, 6 to 6 is
        // sent.
        d.accept();
        EXPECT_EQ(MessageService::LastText(), "终止月必须大于起始月！");
        list(CPeriodDlg::IdEndMonth)->setCurrentText("6");
        d.accept();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].request, 1427);
    }
    {
        CPeriodDlg d(2, receiver);
        auto list = [&](int id) { return FindControl<QComboBox>(&d, id); };
        EXPECT_TRUE(list(CPeriodDlg::IdEndYear)->isEnabled());
        EXPECT_FALSE(list(CPeriodDlg::IdStartMonth)->isEnabled());
        list(CPeriodDlg::IdStartYear)->setCurrentText("2021");
        list(CPeriodDlg::IdEndYear)->setCurrentText("2020");  // does not follow in yearly mode
        d.accept();
        EXPECT_EQ(MessageService::LastText(), "终止年必须大于起始年！");
        // The refused period has not reached the receiver, so the count stays where the monthly
        // block left it.
        EXPECT_EQ(sent.size(), 2u);
    }
    // A mode outside the six closes without sending.
    CPeriodDlg none(5, receiver);
    none.accept();
    EXPECT_EQ(none.result(), QDialog::Accepted);
    EXPECT_EQ(sent.size(), 2u);
}

// Follows one report command from the main window to the finished table: the command opens the
// query dialog, its OK runs the report, and the title reaches both the view and the info bar.
TEST_F(ReportDialogsTest, ReportCommandThroughTheQueryDialogFillsTheView) {
    AddMasterData();
    PostIn(DateTime::Make(2024, 3, 5), "安达公司", "螺丝", 1.5, 10);
    PostIn(DateTime::Make(2024, 4, 9), "安达公司", "Bolt", 2.25, 4);
    // A line of another supplier inside the same period. It would make a fourth row if the partner
    // condition were not applied.
    PostIn(DateTime::Make(2024, 4, 9), "Acme", "螺丝", 1.5, 3);
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    frame_->resize(1100, 700);
    ASSERT_TRUE(frame_->IsCommandAvailable(32784));
    bool dialogSeen = false;
    // The handler must be in place before OnCommand, because the command does not come back until
    // the modal dialog is closed. dialogSeen guards against the handler never running, which would
    // skip the checks inside it.
    test::WhenModal<CQueryDlg>([&](CQueryDlg* d) {
        dialogSeen = true;
        EXPECT_EQ(d->Kind(), 1);
        FindControl<QDateEdit>(d, CQueryDlg::IdStart)->setDate(QDate(2024, 1, 1));
        FindControl<QDateEdit>(d, CQueryDlg::IdEnd)->setDate(QDate(2024, 12, 31));
        FindControl<QComboBox>(d, CQueryDlg::IdPartner)->setCurrentText("安达公司");
        test::ClickControl(d, CQueryDlg::IdOk);
    });
    frame_->OnCommand(32784);
    ASSERT_TRUE(dialogSeen);
    CDepotView* view = frame_->ReportView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->PrintMode(), 5);
    EXPECT_EQ(view->partnerCondition, "安达公司");
    // The title joins the partner, the report name and both dates, with month and day padded to
    // two digits.
    EXPECT_EQ(view->ReportTitle(), "安达公司 供货明细表（2024年01月01日——2024年12月31日）");
    EXPECT_EQ(frame_->InfoBar()->Text(), view->ReportTitle());
    // Two lines of the supplier and the totals row.
    ASSERT_EQ(view->RowCountShown(), 3);
    EXPECT_EQ(view->CellText(2, 0), "合计");
    EXPECT_TRUE(view->Report().IsTotalRow(2));
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
}

TEST_F(ReportDialogsTest, AReportThatCannotBeMadeSaysWhyAndShowsNoTable) {
    CDepotView view(state_);
    // An old column and row are put in first, so the empty table checked below shows that the
    // failed request cleared them.
    view.AddColumn("旧", Align::Left, 50);
    view.AddRow({"旧行"});
    ReportRequest request;
    request.request = 1299;  // no report has this number
    EXPECT_FALSE(view.RunReportRequest(request));
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_TRUE(MessageService::LastText().startsWith("无法生成报表："));
    EXPECT_EQ(view.RowCountShown(), 0);
    EXPECT_EQ(view.ColumnCountShown(), 0);
    // 100 is the print mode of a view without a report; the alarm test sees the same value after
    // ResetToStart().
    EXPECT_EQ(view.PrintMode(), 100);
}

// A line without a date, as another program left it: the listing is shown without it and the
// view says so, rather than showing a total that looks whole.
TEST_F(ReportDialogsTest, AReportThatCouldNotCountALineShowsItAndSaysSo) {
    AddMasterData();
    PostIn(DateTime::Make(2024, 1, 5), "安达公司", "螺丝", 1, 10);
    PostIn(DateTime::Make(2024, 1, 6), "安达公司", "螺丝", 1, 12);
    // Changes the file through a separate SQLite connection, past the ledger, and closes it before
    // the report runs. The journal table is named after year and month, and no = 2 is the second
    // line posted above.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "UPDATE input202401 SET date = NULL WHERE no = 2", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close_v2(raw);
    CDepotView view(state_);
    ReportRequest request;
    request.request = 1257;
    request.from = DateTime::Make(2024, 1, 1);
    request.to = DateTime::Make(2024, 1, 31);
    // The request counts as successful although a message is shown: an undated line makes the
    // report incomplete, not impossible.
    ASSERT_TRUE(view.RunReportRequest(request)) << MessageService::LastText().toStdString();
    // Two lines were posted and one lost its date, so 1 line and the totals remain.
    EXPECT_EQ(view.RowCountShown(), 2);  // the dated line and the totals
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::LastText(),
              QStringLiteral("1 行记录的日期无效（input202401 第 2 行），报表未能按日期计入，"
                             "请先运行 check"));
}

// The cells of the first sheet of an XLSX file, read back from its XML parts.
std::vector<std::vector<QString>> ReadXlsx(const QString& path) {
    auto part = [&](const QString& name) {
        QProcess unzip;
        unzip.start("unzip", {"-p", path, name});
        unzip.waitForFinished(10000);
        return unzip.readAllStandardOutput();
    };
    std::vector<QString> shared;
    QXmlStreamReader strings(part("xl/sharedStrings.xml"));
    QString current;
    bool inSi = false;
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == u"si") {
            inSi = true;
            current.clear();
        } else if (inSi && strings.isStartElement() && strings.name() == u"t") {
            // One entry can be split into several text runs, so the pieces are joined until the
            // entry ends.
            current += strings.readElementText();
        } else if (strings.isEndElement() && strings.name() == u"si") {
            inSi = false;
            // An empty entry is stored too; leaving it out would shift the index of those after
            // it.
            shared.push_back(current);
        }
    }
    std::vector<std::vector<QString>> rows;
    QXmlStreamReader sheet(part("xl/worksheets/sheet1.xml"));
    QString type;
    int column = 0;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == u"row") {
            // Rows are added as they appear and their own numbers are not read, so a row missing
            // from the XML leaves no gap in the result.
            rows.emplace_back();
        } else if (sheet.isStartElement() && sheet.name() == u"c") {
            type = sheet.attributes().value("t").toString();
            const QString ref = sheet.attributes().value("r").toString();
            column = 0;
            // Turns the letters of a cell reference into a column index, counting in base 26 with
            // A as 1. For AB12, A gives 1, B gives 1 * 26 + 2 = 28, the digit ends the loop, and
            // taking one off leaves the zero-based index 27.
            for (QChar ch : ref) {
                if (!ch.isLetter())
                    break;
                column = column * 26 + (ch.unicode() - 'A' + 1);
            }
            --column;
        } else if (sheet.isStartElement() && (sheet.name() == u"v" || sheet.name() == u"t")) {
            QString value = sheet.readElementText();
            // Type s means that the value is an index into the shared strings; any other value is
            // kept as the text in the XML. at() throws on an index beyond the list instead of
            // reading past it.
            if (type == "s")
                value = shared.at(value.toULongLong());
            auto& row = rows.back();
            // Cells may be absent from the XML, so the row grows to reach the column and those
            // skipped stay empty strings.
            if (static_cast<int>(row.size()) <= column)
                row.resize(column + 1);
            row[column] = value;
        }
    }
    return rows;
}

// Exports one report several times over, changing just the answer of the file chooser, and ends
// with the cases in which no file may appear.
TEST_F(ReportDialogsTest, ExportWritesTheReportShownAsXlsxOrCsv) {
    CDepotView view(state_);
    ReportTable table;
    table.title = "供应商供货汇总表（2024年01月01日——2024年12月31日）";
    table.printMode = 4;
    table.columns = {{"供应商", Align::Left, 200, ColumnKind::Text},
                     {"数量", Align::Right, 80, ColumnKind::Quantity, 3},
                     {"金额", Align::Right, 80, ColumnKind::Money, 2}};
    // The comma and the quotes in the second name force the CSV export to quote that field. The
    // totals are true sums: 10.5 + 3 = 13.5 and 15.75 + 4.5 = 20.25.
    table.rows = {{"安达公司", "10.500", "15.75"}, {"Acme, \"Ltd\"", "3.000", "4.50"}};
    table.AddTotalRow({"合计", "13.500", "20.25"});
    view.ShowReport(table);

    const QString xlsx = QString::fromStdString(dir_.File("报表.xlsx"));
    // The path is queued before the export and answers its file chooser. With nothing queued the
    // chooser counts as cancelled, which is used further down.
    MessageService::QueuePath(xlsx);
    view.ExportSource(&view);
    ASSERT_TRUE(QFile::exists(xlsx)) << MessageService::LastText().toStdString();
    const auto cells = ReadXlsx(xlsx);
    // Title row, headings, then every row; numbers read back as the same values.
    ASSERT_GE(cells.size(), 5u);
    EXPECT_EQ(cells[0].at(0), QString::fromStdString(table.title));
    // Counted from the end, so it does not matter how many rows stand between the title and the
    // headings.
    std::vector<std::vector<QString>> body(cells.end() - 4, cells.end());
    EXPECT_EQ(body[0], (std::vector<QString>{"供应商", "数量", "金额"}));
    // The third round reads the totals row, which AddTotalRow put into table.rows. Numbers are
    // compared by value, since a numeric cell need not keep the zeros of 10.500.
    for (size_t r = 0; r < 3; ++r) {
        ASSERT_EQ(body[r + 1].size(), 3u);
        EXPECT_EQ(body[r + 1][0].toStdString(), table.rows[r][0]);
        EXPECT_DOUBLE_EQ(body[r + 1][1].toDouble(), std::stod(table.rows[r][1]));
        EXPECT_DOUBLE_EQ(body[r + 1][2].toDouble(), std::stod(table.rows[r][2]));
    }

    // A name without a known ending gets .xlsx; .csv writes UTF-8 with a byte-order mark.
    const QString csv = QString::fromStdString(dir_.File("报表.csv"));
    MessageService::QueuePath(csv);
    view.ExportSource(&view);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Inner quotes are doubled and the whole field is quoted. Unlike in the workbook check, the
    // numbers must keep their shown text, 3.000 and not 3.
    EXPECT_TRUE(bytes.contains("\"Acme, \"\"Ltd\"\"\",3.000,4.50"));
    MessageService::QueuePath(QString::fromStdString(dir_.File("无后缀")));
    view.ExportSource(&view);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir_.File("无后缀.xlsx"))));

    // A folder that does not exist: the failure is said, no file is left.
    MessageService::ClearShown();
    const QString bad = QString::fromStdString(dir_.File("没有/报表.xlsx"));
    MessageService::QueuePath(bad);
    view.ExportSource(&view);
    EXPECT_TRUE(MessageService::LastText().startsWith("导出失败："))
        << MessageService::LastText().toStdString();
    EXPECT_FALSE(QFile::exists(bad));
    // Cancelled chooser: nothing happens.
    MessageService::ClearShown();
    view.ExportSource(&view);
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    // The one entry is the chooser itself, so neither a failure nor a success was reported after
    // the cancel.
    EXPECT_EQ(MessageService::Shown().front().kind, ui::ShownMessage::SaveFile);
    // No report shown: nothing to export.
    view.ResetToStart();
    MessageService::ClearShown();
    view.ExportSource(&view);
    EXPECT_EQ(MessageService::LastText(), "没有可以导出的报表，请先生成一个报表！");
}

TEST_F(ReportDialogsTest, OverLimitReportIsPostedAndShownByTheStartupAlarmOnce) {
    Add("goods", {{"group", "五金"}, {"name", "螺丝"}, {"unit", "个"}, {"limitdown", "20"}});
    PostIn(DateTime::Make(2024, 3, 5), "安达公司", "螺丝", 1.5, 10);  // 10 below 20
    // Both alarm settings are in the state before the window is built over it. The sound file does
    // not exist, and the last check of the test shows that this raises no message.
    state_.alarmAtStartup = true;
    state_.alarmSoundPath = dir_.File("没有这个文件.wav");
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    CDepotView* view = frame_->ReportView();
    view->RunStartupAlarm();
    EXPECT_TRUE(state_.alarmShown);
    EXPECT_EQ(view->PrintMode(), 16);
    EXPECT_EQ(view->ReportTitle(), "库存货品超限报表");
    ASSERT_EQ(view->RowCountShown(), 4);  // its three fixed rows and the goods below its limit
    // The goods stand at row index 1, so one of the fixed rows is above them and two are below.
    EXPECT_EQ(view->CellText(1, 1), "螺丝");
    // The command posts the request: it runs after the command has returned.
    view->ResetToStart();
    frame_->OnCommand(32782);
    // Still without a report right after the command, which shows that the request was posted and
    // not run inside OnCommand. RunPosted() then delivers it.
    EXPECT_EQ(view->PrintMode(), 100);
    test::RunPosted();
    EXPECT_EQ(view->PrintMode(), 16);
    // The alarm does not run a second time.
    view->ResetToStart();
    view->RunStartupAlarm();
    EXPECT_EQ(view->PrintMode(), 100);
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
}

// The same report goes out in two ways, and each writes to its own file, so the second check
// cannot pass on the file left by the first.
TEST_F(ReportDialogsTest, ExportCommandAndNavigationItemExportTheReportShown) {
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    ReportTable table;
    table.title = "客户清单";
    table.printMode = 2;
    table.columns = {{"名称", Align::Left, 200}};
    table.rows = {{"客户甲"}};
    frame_->ReportView()->ShowReport(table);
    ASSERT_TRUE(frame_->IsCommandAvailable(32830));
    const QString byCommand = QString::fromStdString(dir_.File("命令.csv"));
    const QString byItem = QString::fromStdString(dir_.File("导航.csv"));
    MessageService::QueuePath(byCommand);
    frame_->OnCommand(32830);
    EXPECT_TRUE(QFile::exists(byCommand));
    MessageService::QueuePath(byItem);
    frame_->RunNavigationItem(0, 3);  // 操作 / 导出到Excel
    // The file of the navigation item is looked for after the posted events have run, while that
    // of the direct command must exist as soon as OnCommand returns.
    test::RunPosted();
    EXPECT_TRUE(QFile::exists(byItem));
}

TEST_F(ReportDialogsTest, QueryDialogsScreenshot) {
    AddMasterData();
    CDepotView view(state_);
    CQueryDlg query(state_, &view, 18);
    query.show();
    // Widths are final once the shown dialog has handled its pending layout events, so this has to
    // come before the measuring.
    test::RunPosted();
    // Every label and list shows its text in full.
    for (QLabel* label : query.findChildren<QLabel*>())
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    EXPECT_TRUE(test::SaveScreenshot(&query, "query_dialog_kind18"));
    CPeriodDlg period(0, [](const ReportRequest&) {});
    period.show();
    test::RunPosted();
    for (QComboBox* list : period.findChildren<QComboBox*>())
        EXPECT_GE(list->width(), list->sizeHint().width());
    EXPECT_TRUE(test::SaveScreenshot(&period, "period_dialog_daily"));
}

TEST_F(ReportDialogsTest, BusyReportScreenshot) {
    // A year of a small shop's stock-out journal in the main window (KESTREL_DEMO_DB names a
    // database made by kestrel-admin demo to look at a larger one).
    const QByteArray demo = qgetenv("KESTREL_DEMO_DB");
    int year = 2024;
    if (!demo.isEmpty()) {
        // Assigning db_ destroys the database opened in SetUp, so the pointers in state_ must be
        // set anew before the window is built.
        db_ = std::make_unique<test::OpenDatabase>(demo.toStdString());
        state_.database = &db_->db;
        state_.catalog = &db_->catalog;
        state_.connectionText = db_->connectionText;
        state_.databasePath = demo.toStdString();
        year = 2025;
    } else {
        AddMasterData();
        StockLedger ledger(db_->db, db_->catalog, LedgerSettings{});
        const char* goods[] = {"螺丝", "Bolt"};
        const char* customers[] = {"客户甲", "客户乙", ""};
        // Stock for the sales below, posted ahead of them. The loop sells 2910 螺丝 (even i) and
        // 3000 Bolt (odd i), so 5000 of each is enough.
        PostIn(DateTime::Make(2024, 1, 2), "安达公司", "螺丝", 0.35, 5000);
        PostIn(DateTime::Make(2024, 1, 2), "Acme", "Bolt", 1.2, 5000);
        for (int i = 0; i < 60; ++i) {
            JournalLine line;
            // Spreads 60 sales over the year, five a month. The day stays within 1 to 28, so the
            // date exists in February too: i = 59 gives month 12 and day 4.
            line.date = DateTime::Make(2024, 1 + i % 12, 1 + i % 28);
            line.category = "五金";
            line.goods = goods[i % 2];
            line.unit = "个";
            line.mode = "销售";
            // Every third sale has no customer, so the journal also has to show an empty partner.
            line.partner = customers[i % 3];
            line.price = 0.8 + 0.05 * (i % 7);
            line.quantity = 10 + 3 * i;
            line.amount = line.price * line.quantity;
            line.operatorName = "小刘";
            line.person1 = "王销售";
            ASSERT_TRUE(ledger.PostStockOutLine(line).ok);
        }
    }
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    frame_->resize(1280, 760);
    frame_->show();
    ReportRequest request;
    request.request = 1256;
    request.from = DateTime::Make(year, 1, 1);
    request.to = DateTime::Make(year, 12, 31);
    CDepotView* view = frame_->ReportView();
    ASSERT_TRUE(view->RunReportRequest(request)) << MessageService::LastText().toStdString();
    // The check of the totals row at the end depends on this scroll, and the posted events must
    // run before anything is measured.
    view->scrollToBottom();
    test::RunPosted();
    EXPECT_TRUE(test::SaveScreenshot(frame_.get(), "busy_report_stock_out_journal"));

    const ReportTable& table = view->Report();
    // Makes sure the table is long enough for the scrolling to matter; with one row for each of
    // the 60 sales it is.
    ASSERT_GT(table.rows.size(), 40u);
    // Every heading and every sampled text fits its column; number columns are right-aligned.
    const QFontMetrics head(view->horizontalHeader()->font());
    for (int c = 0; c < view->ColumnCountShown(); ++c) {
        // The heading needs 8 pixels to spare beyond its text, while the cells below just have to
        // fit.
        EXPECT_LE(head.horizontalAdvance(view->ColumnHeading(c)) + 8, view->columnWidth(c))
            << view->ColumnHeading(c).toStdString();
        for (int r : {0, view->RowCountShown() - 1}) {
            EXPECT_LE(view->fontMetrics().horizontalAdvance(view->CellText(r, c)),
                      view->columnWidth(c))
                << r << "," << c;
        }
        // The view shows the report's columns in the same order, so one index serves both.
        const ColumnKind kind = table.columns[static_cast<size_t>(c)].kind;
        if (kind == ColumnKind::Quantity || kind == ColumnKind::Price ||
            kind == ColumnKind::Money) {
            EXPECT_EQ(view->ColumnAlignment(c), Align::Right) << c;
        }
    }
    // The totals row is the last one, visible after scrolling to the end, and bold.
    const int last = view->RowCountShown() - 1;
    EXPECT_EQ(view->CellText(last, 0), "合计");
    // The rectangle is in viewport coordinates, so being contained means the cell is wholly
    // visible and not cut off at the lower edge.
    const QRect rect = view->visualRect(view->model()->index(last, 0));
    EXPECT_TRUE(view->viewport()->rect().contains(rect)) << rect.y();
    EXPECT_TRUE(
        view->model()->data(view->model()->index(last, 0), Qt::FontRole).value<QFont>().bold());
}

}  // namespace
}  // namespace kestrel
