// The goods form offscreen on a real database: controls by id, buttons clicked, status texts,
// list rows and the database afterwards; pictures with real files; browse mode into the report
// view; the command that opens the form. Screenshots go to the build folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "core/data/Collation.h"
#include "core/master/GoodsCatalog.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "gui/app/FormRegistry.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/master/CGoodsDlg.h"
#include "gui/master/CPictureDlg.h"
#include "gui/master/CPictureFrame.h"
#include "gui/reports/CDepotView.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {
namespace {

using ui::FindControl;
using ui::MessageService;

// A picture file with a recognisable pattern.
void WritePicture(const std::filesystem::path& path, int w, int h, const char* format) {
    // Saving an image does not create folders, so the missing ones are made first.
    std::filesystem::create_directories(path.parent_path());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(250, 240, 200));
    QPainter p(&image);
    p.setPen(QPen(QColor(40, 90, 160), 6));
    p.setBrush(QColor(90, 150, 220));
    // The ellipse leaves an eighth free on each side: for 240 x 160 it starts at (30, 20) and
    // measures 180 x 120. Its filled centre is what the frame test looks at later.
    p.drawEllipse(QRect(w / 8, h / 8, w * 3 / 4, h * 3 / 4));
    p.setPen(QPen(QColor(200, 60, 40), 10));
    p.drawLine(0, h - 8, w, h - 8);
    // Painting must be finished before the image is saved.
    p.end();
    // With a null format Qt takes the format from the file suffix.
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), format));
}

// Fixture with one goods form on a fresh database and a report view beside it. Tests drive the
// form by control id, then read the status line, the lists and the tables. Refusals of the form's
// fields appear on the status line, while the picture commands answer through MessageService.
class GoodsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeDatabase(dir.File("Depot.mdb"));
        open = std::make_unique<test::OpenDatabase>(dir.File("Depot.mdb"));
        state.database = &open->db;
        state.catalog = &open->catalog;
        // The picture root ends in a slash. The folder itself is not made here; WritePicture
        // creates it when a test needs it.
        state.picturePath = (dir.Path() / "Pics").string() + "/";
        MessageService::BeginScript();
        MessageService::ClearShown();
        // The callback stands for bringing the report view to the front, and the counter shows how
        // often the form asked for that.
        form = std::make_unique<CGoodsDlg>(state, &view, [this] { ++reportViewShown; });
    }
    void TearDown() override {
        // The form is destroyed while the message script still runs and the database and the view
        // still exist.
        form.reset();
        MessageService::EndScript();
    }

    // Sets the text from the program, which Qt does not report as typing. The barcode test sends
    // real key events where typing matters. A failed ASSERT leaves this helper, not the test.
    void Set(int id, const QString& text) {
        auto* edit = FindControl<QLineEdit>(form.get(), id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
    }
    void Click(int id) {
        auto* button = FindControl<QPushButton>(form.get(), id);
        ASSERT_NE(button, nullptr) << id;
        // The connected handlers have run when click returns, so the status can be read on the
        // next line. A disabled button ignores the click.
        button->click();
    }
    QString Status() { return FindControl<QLineEdit>(form.get(), CGoodsDlg::IdStatus)->text(); }
    QTableWidget* List() { return FindControl<QTableWidget>(form.get(), CGoodsDlg::IdGoodsList); }
    QTableWidget* Pictures() {
        return FindControl<QTableWidget>(form.get(), CGoodsDlg::IdPictureList);
    }
    CPictureFrame* Frame() {
        return FindControl<CPictureFrame>(form.get(), CGoodsDlg::IdPictureFrame);
    }
    // A missing cell gives an empty string, so a wrong row count shows up as a failed comparison
    // and not as a crash.
    QString Cell(int row, int column) {
        QTableWidgetItem* item = List()->item(row, column);
        return item ? item->text() : QString();
    }
    // Fills the fields of a valid goods, but not the barcode, which keeps what it held before. The
    // out price has three decimals on purpose of rounding: 3.456 is shown as 3.46 in the list.
    void Fill(const QString& group, const QString& name, const QString& up = "100",
              const QString& down = "5") {
        Set(CGoodsDlg::IdGroup, group);
        Set(CGoodsDlg::IdName, name);
        Set(CGoodsDlg::IdNumber, "P-" + name);
        Set(CGoodsDlg::IdUnit, "支");
        Set(CGoodsDlg::IdLimitUp, up);
        Set(CGoodsDlg::IdLimitDown, down);
        Set(CGoodsDlg::IdInPrice, "2.5");
        Set(CGoodsDlg::IdOutPrice, "3.456");
        Set(CGoodsDlg::IdLocation, "A-1");
        Set(CGoodsDlg::IdRemark, "常用");
    }
    // Writes a stock line straight into the table, without a posting. The total is twice the
    // amount, so 4 gives 8.
    void AddStock(const std::string& group, const std::string& goods, const std::string& spec,
                  double amount) {
        CADORecordset rs(open->db);
        // The condition is there to open the table without rows; appending needs its columns and
        // none of its contents.
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse WHERE [no] < 0"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", group);
        rs.WriteField("goods", goods);
        rs.WriteField("spec", spec);
        rs.WriteField("amount", amount);
        rs.WriteField("total", amount * 2);
        ASSERT_TRUE(rs.SaveRow());
    }
    long StockLinesOf(const std::string& group, const std::string& goods) {
        CADORecordset rs(open->db);
        // Both names are passed as parameters, and the column names stand in brackets because
        // group is a reserved word in SQL.
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM warehouse WHERE [group] = ? AND [goods] = ?", 0,
                                 {group, goods}));
        return rs.RowCount();
    }
    void FocusIn(int id) {
        // The event is sent directly to the edit, so the form's reaction to focus can be tested
        // without a shown and active window.
        QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(FindControl<QLineEdit>(form.get(), id), &event);
    }
    bool IsDefault(int id) { return FindControl<QPushButton>(form.get(), id)->isDefault(); }

    // Adds goods line "文具/铅笔", selects it and adds the picture file below the root.
    void AddGoodsWithPicture(const std::string& relative, int w = 240, int h = 160) {
        Fill("文具", "铅笔");
        Click(CGoodsDlg::IdAdd);
        ASSERT_EQ(Status(), "添加成功！");
        // Adding does not select the new line, and a picture can be added just to a selected one.
        List()->selectRow(0);
        WritePicture(dir.Path() / "Pics" / relative, w, h, nullptr);
        // Cleared after the setup steps, so that the count below covers the picture command alone.
        MessageService::ClearShown();
        MessageService::QueuePath(
            QString::fromStdString((dir.Path() / "Pics" / relative).string()));
        Click(CGoodsDlg::IdAddPicture);
        // Only the chooser was shown: no refusal and no picture error.
        ASSERT_EQ(MessageService::Shown().size(), 1u) << MessageService::LastText().toStdString();
        ASSERT_EQ(MessageService::Shown()[0].kind, ui::ShownMessage::OpenFile);
    }

    // The order of the members matters: they are destroyed from the last to the first, so the form
    // goes before the view, the state and the database, and the folder with the files goes last.
    test::TempDir dir;
    std::unique_ptr<test::OpenDatabase> open;
    AppState state;
    CDepotView view{state};
    int reportViewShown = 0;
    std::unique_ptr<CGoodsDlg> form;
};

TEST_F(GoodsFormTest, AddChangeAndDeleteShowTheirResults) {
    EXPECT_EQ(form->windowTitle(), "货品资料");
    EXPECT_EQ(List()->rowCount(), 0);  // empty until a search
    EXPECT_EQ(FindControl<QLineEdit>(form.get(), CGoodsDlg::IdLimitUp)->text(), "0");

    Fill("文具", "铅笔");
    Click(CGoodsDlg::IdAdd);
    EXPECT_EQ(Status(), "添加成功！");
    ASSERT_EQ(List()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "文具");
    EXPECT_EQ(Cell(0, 5), "100.00");
    EXPECT_EQ(Cell(0, 7), "2.50");
    EXPECT_EQ(Cell(0, 8), "3.46");
    // A new database numbers its first goods 1. Column 11 carries this id for the form's own use,
    // and the picture tests rely on the same number.
    EXPECT_EQ(Cell(0, 11), "1");  // the hidden goods id
    EXPECT_TRUE(List()->isColumnHidden(11));
    // The alignment also holds a vertical part, which the mask removes before the comparison.
    EXPECT_EQ(List()->item(0, 5)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(List()->item(0, 4)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // The fields are unchanged, so category and name are the same as in the line just added, and
    // the second one is refused.
    Click(CGoodsDlg::IdAdd);
    EXPECT_EQ(Status(), "请不要重复添加同一种货品！");
    EXPECT_EQ(List()->rowCount(), 1);

    // Change without a selected row, then with it; the stock lines follow the new name.
    Set(CGoodsDlg::IdName, "铅笔HB");
    Click(CGoodsDlg::IdChange);
    EXPECT_EQ(Status(), "您还没有选择一个项目！");
    // Two stock lines under the old name; after the renaming both must be found under the new one
    // and none under the old.
    AddStock("文具", "铅笔", "B1", 4);
    AddStock("文具", "铅笔", "B2", 6);
    // Selecting the line loads it into the edits and overwrites the name typed above, which is why
    // that name is set again before the change.
    List()->selectRow(0);
    EXPECT_EQ(FindControl<QLineEdit>(form.get(), CGoodsDlg::IdName)->text(), "铅笔");
    // The shown numbers carry the list's rounding.
    EXPECT_EQ(FindControl<QLineEdit>(form.get(), CGoodsDlg::IdOutPrice)->text(), "3.46");
    Set(CGoodsDlg::IdName, "铅笔HB");
    Click(CGoodsDlg::IdChange);
    EXPECT_EQ(Status(), "修改成功！");
    EXPECT_EQ(Cell(0, 1), "铅笔HB");
    // The id is still 1: the line was changed in place and not added anew.
    EXPECT_EQ(Cell(0, 11), "1");
    EXPECT_EQ(StockLinesOf("文具", "铅笔HB"), 2);
    EXPECT_EQ(StockLinesOf("文具", "铅笔"), 0);

    // Delete asks first; No changes nothing, Yes is refused while stock remains.
    MessageService::ClearShown();
    // Answers are queued before the click, since the question is asked while the click is being
    // handled.
    MessageService::QueueAnswer(false);
    Click(CGoodsDlg::IdDelete);
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown()[0].kind, ui::ShownMessage::Question);
    EXPECT_EQ(MessageService::Shown()[0].text, "您确定要删除 文具 分类中的 铅笔HB 吗？");
    EXPECT_EQ(MessageService::Shown()[0].caption, "警告");
    // The text is still that of the earlier change, because answering No leaves the status line
    // alone.
    EXPECT_EQ(Status(), "修改成功！");
    MessageService::QueueAnswer(true);
    Click(CGoodsDlg::IdDelete);
    EXPECT_EQ(Status(), "必须先清空该货品库存，才能删除其资料！");
    EXPECT_EQ(List()->rowCount(), 1);

    {
        // Empties the stock behind the form's back. The block closes this recordset before the
        // form uses the database again.
        CADORecordset rs(open->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        rs.ToFirst();
        ASSERT_TRUE(rs.DeleteRow());
        rs.ToNext();
        ASSERT_TRUE(rs.DeleteRow());
    }
    MessageService::QueueAnswer(true);
    Click(CGoodsDlg::IdDelete);
    EXPECT_EQ(Status(), "删除成功！");
    EXPECT_EQ(List()->rowCount(), 0);
    // Show all reads the table again, so it proves that the line is gone from the database and not
    // just from the list.
    Click(CGoodsDlg::IdShowAll);
    EXPECT_EQ(List()->rowCount(), 0);
}

TEST_F(GoodsFormTest, AChangeOverAnotherUsersChangeIsRefusedAndTheFormShowsTheRowAsItIsNow) {
    Fill("调味", "生抽酱油");
    Click(CGoodsDlg::IdAdd);
    ASSERT_EQ(Status(), "添加成功！");
    // Loads the line as it is stored now; the form's later change is measured against this
    // reading.
    List()->selectRow(0);

    // Another program changes the out price meanwhile.
    test::OpenDatabase other(dir.File("Depot.mdb"));
    GoodsCatalog theirs(other.db);
    std::vector<GoodsRow> read;
    ASSERT_TRUE(theirs.Find(GoodsCatalog::Search::All, "", read));
    GoodsFields price = read.at(0).fields;
    price.outprice = 13.5;
    // The key carries the fields as they were read. A change is accepted while they still match
    // the stored line, which is the check the form's older reading fails below.
    ASSERT_TRUE(theirs.Change(price, GoodsKey{"调味", "生抽酱油", read[0].fields}).ok);

    Set(CGoodsDlg::IdLocation, "B7");
    Click(CGoodsDlg::IdChange);
    EXPECT_EQ(Status(), "该记录已被其他用户修改，请重新读取后再修改！");
    // The refusal reloads the line: the edit shows 13.5, and the list shows the same price with
    // two decimals.
    EXPECT_EQ(FindControl<QLineEdit>(form.get(), CGoodsDlg::IdOutPrice)->text(), "13.5");
    EXPECT_EQ(Cell(0, 8), "13.50");
    // Made again on the row as it is now, the change keeps the other user's price.
    Set(CGoodsDlg::IdLocation, "B7");
    Click(CGoodsDlg::IdChange);
    EXPECT_EQ(Status(), "修改成功！");
    ASSERT_TRUE(theirs.Find(GoodsCatalog::Search::All, "", read));
    EXPECT_EQ(read.at(0).fields.outprice, 13.5);
    EXPECT_EQ(read.at(0).fields.location, "B7");
}

TEST_F(GoodsFormTest, RefusalsAreShownOnTheStatusLine) {
    // The columns are the input and the status text expected for it. The third case has an upper
    // limit of 1 below a lower limit of 2; the last three hold characters that names may not
    // contain.
    const struct {
        QString group, name, up, down, text;
    } cases[] = {
        {"", "铅笔", "1", "0", "所属分类必须填写！"},
        {"文具", "", "1", "0", "货品名称必须填写！"},
        {"文具", "铅笔", "1", "2", "上限必须大于下限！"},
        {"文'具", "铅笔", "1", "0", "分类名称不能含有',\",[,]等符号！"},
        {"文具", "铅\"笔", "1", "0", "货品名称不能含有',\",[,]等符号！"},
        {"文具", "[铅笔]", "1", "0", "货品名称不能含有',\",[,]等符号！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Fill(c.group, c.name, c.up, c.down);
        Click(CGoodsDlg::IdAdd);
        EXPECT_EQ(Status(), c.text);
    }
    EXPECT_EQ(List()->rowCount(), 0);
    // Loads the list from the database, to show that none of the refused lines was stored.
    Click(CGoodsDlg::IdShowAll);
    EXPECT_EQ(List()->rowCount(), 0);
    EXPECT_TRUE(MessageService::Shown().empty());  // never a message box
}

TEST_F(GoodsFormTest, SearchesFindQuotesAndBracketsAsPlainText) {
    GoodsCatalog catalog(open->db);
    for (const char* group : {"乙类", "甲类", "100%"}) {
        GoodsFields f;
        f.group = group;
        f.name = std::string("货-") + group;
        ASSERT_TRUE(catalog.Add(f).ok);
    }
    // Older data may hold quotes and brackets; the search passes them as values.
    for (auto [group, name] :
         {std::pair<const char*, const char*>{"[特]价", "货"}, {"", "O'Neil \"12\""}}) {
        // Written directly to the table, because the form refuses names with these characters. The
        // condition opens the table without rows, ready for appending.
        CADORecordset rs(open->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods WHERE [goodsid] < 0"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", group);
        rs.WriteField("name", name);
        ASSERT_TRUE(rs.SaveRow());
    }
    Set(CGoodsDlg::IdSearchCategoryEdit, "[特]");
    Click(CGoodsDlg::IdSearchCategory);
    ASSERT_EQ(List()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "[特]价");
    // A search finds its text anywhere in the category, so "0%" is found at the end of "100%".
    Set(CGoodsDlg::IdSearchCategoryEdit, "0%");
    Click(CGoodsDlg::IdSearchCategory);
    ASSERT_EQ(List()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "100%");
    // Holds a single and a double quote, both of which would break a query put together as text.
    // The goods found has no category, hence the empty first cell.
    Set(CGoodsDlg::IdSearchGoodsEdit, "'Neil \"1");
    Click(CGoodsDlg::IdSearchGoods);
    ASSERT_EQ(List()->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "");
    // An empty category search lists the goods that have a category, in the order a Chinese
    // user expects (GBK byte order).
    Set(CGoodsDlg::IdSearchCategoryEdit, "");
    Click(CGoodsDlg::IdSearchCategory);
    // Five lines are stored, and the one with an empty category is left out.
    ASSERT_EQ(List()->rowCount(), 4);
    QStringList groups;
    for (int r = 0; r < 4; ++r) groups << Cell(r, 0);
    QStringList sorted = groups;
    // Sorts a copy by GBK bytes and compares it with the shown order. The four categories differ
    // from each other, so there is one right order.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return GbkLess(a.toStdString(), b.toStdString());
    });
    EXPECT_EQ(groups, sorted);
    Click(CGoodsDlg::IdShowAll);
    EXPECT_EQ(List()->rowCount(), 5);
}

TEST_F(GoodsFormTest, EnterRunsTheSearchOrAddOfTheFocusedEdit) {
    // Enter presses the default button of a dialog, so the form moves the default along with the
    // focus: to the matching search for a search edit, and back to Add for another field.
    FocusIn(CGoodsDlg::IdSearchCategoryEdit);
    EXPECT_TRUE(IsDefault(CGoodsDlg::IdSearchCategory));
    EXPECT_FALSE(IsDefault(CGoodsDlg::IdAdd));
    FocusIn(CGoodsDlg::IdSearchGoodsEdit);
    EXPECT_TRUE(IsDefault(CGoodsDlg::IdSearchGoods));
    EXPECT_FALSE(IsDefault(CGoodsDlg::IdSearchCategory));
    FocusIn(CGoodsDlg::IdRemark);
    EXPECT_TRUE(IsDefault(CGoodsDlg::IdAdd));
    EXPECT_FALSE(IsDefault(CGoodsDlg::IdSearchGoods));
}

TEST_F(GoodsFormTest, ABarcodeIsScannedInAndOneOfOtherGoodsIsWarnedOf) {
    Fill("饮料", "可口可乐");
    Set(CGoodsDlg::IdEntry, "6901");
    Click(CGoodsDlg::IdAdd);
    ASSERT_EQ(Status(), "添加成功！");
    form->show();
    form->activateWindow();
    // Focus and key events depend on an active window, so the test cannot go on before the form is
    // one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // A scan into the barcode field: its Enter goes on to the unit, it adds nothing.
    Fill("饮料", "雪碧");
    auto* entry = FindControl<QLineEdit>(form.get(), CGoodsDlg::IdEntry);
    entry->setFocus();
    // Fill leaves the barcode alone, so the old code has to be cleared before the new one is
    // typed.
    entry->clear();
    MessageService::ClearShown();
    // A scanner works like a keyboard: it types the digits and ends with Enter.
    QTest::keyClicks(entry, QStringLiteral("6902"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), FindControl<QLineEdit>(form.get(), CGoodsDlg::IdUnit));
    // Still one line: the Enter of the scan did not press the default button, Add.
    EXPECT_EQ(List()->rowCount(), 1);
    EXPECT_TRUE(MessageService::Shown().empty());
    // A code that other goods have is warned of, once; the goods may still keep it.
    entry->setFocus();
    entry->setText(QStringLiteral("6901"));
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown()[0].kind, ui::ShownMessage::Warning);
    EXPECT_EQ(
        MessageService::LastText(),
        QStringLiteral("条码 6901 已被货品 饮料 / 可口可乐 使用。扫描这个条码时将要求选择货品。"));
    entry->setFocus();
    // The same code is confirmed a second time, and the count stays at one warning.
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(MessageService::Shown().size(), 1u);
    // The warning does not forbid the code: after this, both goods are stored with 6901.
    Click(CGoodsDlg::IdAdd);
    EXPECT_EQ(Status(), "添加成功！");
    // The goods' own code is no warning.
    MessageService::ClearShown();
    Fill("饮料", "可口可乐");
    // Another code is put in first, so that 6901 arrives as a change. Both goods have it by now,
    // and the warning must name the other one, not the goods in the form.
    Set(CGoodsDlg::IdEntry, "6902");
    entry->setFocus();
    entry->setText(QStringLiteral("6901"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(MessageService::Shown().size(), 1u);  // 雪碧 has it now
    EXPECT_TRUE(MessageService::LastText().contains(QStringLiteral("雪碧")));
}

TEST_F(GoodsFormTest, BrowseModeHandsTheListToTheReportView) {
    Fill("文具", "铅笔");
    Click(CGoodsDlg::IdAdd);
    Fill("食品", "饼干");
    Click(CGoodsDlg::IdAdd);
    form->show();
    Click(CGoodsDlg::IdBrowse);
    EXPECT_EQ(reportViewShown, 1);
    // The form hides itself so that the report view can be seen.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(view.PrintMode(), 24);
    EXPECT_EQ(view.ReportTitle(), "货品资料清单");
    // The list has twelve columns, and the hidden goods id, the last one, is not handed over.
    ASSERT_EQ(view.ColumnCountShown(), 11);
    EXPECT_EQ(view.ColumnHeading(0), "所属分类");
    EXPECT_EQ(view.ColumnHeading(10), "备注");
    EXPECT_EQ(view.ColumnAlignment(5), Align::Right);
    EXPECT_EQ(view.ColumnAlignment(4), Align::Center);
    ASSERT_EQ(view.RowCountShown(), 2);
    EXPECT_EQ(view.CellText(1, 1), "饼干");
    EXPECT_EQ(view.CellText(1, 8), "3.46");
}

TEST_F(GoodsFormTest, BrowseModeWithAnEmptyList) {
    // Old contents in the view, a column and a row, which browsing must replace even when there is
    // nothing to show.
    view.AddColumn("x", Align::Left, 10);
    view.AddRow({"old"});
    Click(CGoodsDlg::IdBrowse);
    EXPECT_EQ(view.ColumnCountShown(), 11);
    EXPECT_EQ(view.RowCountShown(), 0);
    EXPECT_EQ(view.ReportTitle(), "货品资料清单");
    EXPECT_EQ(view.PrintMode(), 24);
}

TEST_F(GoodsFormTest, PictureAddedShownAndPreviewed) {
    // The name has a space, mixed case and a suffix in capitals, all of which must come back
    // unchanged.
    AddGoodsWithPicture("Pens/HB Pencil.PNG", 240, 160);
    ASSERT_EQ(Pictures()->rowCount(), 1);
    // The path keeps its case and is relative to the root.
    EXPECT_EQ(Pictures()->item(0, 0)->text(), "Pens/HB Pencil.PNG");
    EXPECT_TRUE(Pictures()->isColumnHidden(1));
    EXPECT_EQ(form->CurrentPicturePath(), "Pens/HB Pencil.PNG");
    EXPECT_TRUE(form->CurrentPicture().IsLoaded());
    EXPECT_EQ(form->CurrentPicture().Width(), 240);
    EXPECT_EQ(form->CurrentPicture().Height(), 160);
    EXPECT_EQ(Frame()->cursor().shape(), Qt::PointingHandCursor);
    {
        CADORecordset rs(open->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goodsimage"));
        ASSERT_EQ(rs.RowCount(), 1);
        rs.ToFirst();
        std::string path;
        long id = 0;
        rs.ReadField("path", path);
        rs.ReadField("id", id);
        EXPECT_EQ(path, "Pens/HB Pencil.PNG");
        // The picture line points to its goods by id, here the first goods, number 1.
        EXPECT_EQ(id, 1);
    }

    // The frame shows the picture stretched to fit.
    form->show();
    // Lets the form finish its layout and painting before it is grabbed.
    QApplication::processEvents();
    const QImage shot = form->grab().toImage();
    EXPECT_TRUE(test::SaveScreenshot(shot, "goods_form.png"));
    const QImage frameShot = Frame()->grab().toImage();
    const QPoint centre = Frame()->rect().center();
    // The centre lies within the filled ellipse, so it differs from the window's background if the
    // picture was drawn.
    EXPECT_NE(frameShot.pixelColor(centre), form->palette().color(QPalette::Window));

    // A click on the frame opens the preview, sized to the picture and centred on the screen.
    bool previewSeen = false;
    // Queued before the click, because the preview is modal and the click does not return while it
    // is open. The timer fires in the preview's event loop, and the checks end by closing it.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<CPictureDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        previewSeen = true;
        EXPECT_EQ(preview->windowTitle(), "图片预览窗口");
        EXPECT_EQ(preview->size(), QSize(240, 160));
        const QRect screen = preview->screen()->availableGeometry();
        // Two pixels of tolerance allow for rounding when odd sizes are halved.
        EXPECT_LE(std::abs(preview->geometry().center().x() - screen.center().x()), 2);
        EXPECT_TRUE(test::SaveScreenshot(preview->grab(), "picture_preview.png"));
        preview->close();
    });
    Frame()->clicked();
    // A failed ASSERT in the timer leaves just the lambda, so this flag tells the test whether the
    // preview was really met.
    EXPECT_TRUE(previewSeen);
}

TEST_F(GoodsFormTest, PictureFileRemovedFromDisk) {
    AddGoodsWithPicture("Pens/HB.png");
    const std::filesystem::path file = dir.Path() / "Pics" / "Pens" / "HB.png";

    // Removed while shown: the preview says so.
    std::filesystem::remove(file);
    MessageService::ClearShown();
    // The picture was loaded before the file went, yet the preview must notice that the file is
    // missing.
    Frame()->clicked();
    EXPECT_EQ(MessageService::LastText(), "图片不存在，无法打开！");

    // Clicked in the list: the frame is cleared and a click on it does nothing.
    Pictures()->selectRow(0);
    EXPECT_EQ(form->CurrentPicturePath(), "");
    EXPECT_FALSE(form->CurrentPicture().IsLoaded());
    EXPECT_EQ(Frame()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Frame()->Picture(), nullptr);
    MessageService::ClearShown();
    Frame()->clicked();
    EXPECT_TRUE(MessageService::Shown().empty());
    // The entry stays.
    EXPECT_EQ(Pictures()->rowCount(), 1);

    // Put back, the same row shows it again when clicked.
    WritePicture(file, 50, 40, nullptr);
    // Selecting a row that is already selected changes nothing and raises no signal, so the
    // selection is cleared first.
    Pictures()->clearSelection();
    Pictures()->selectRow(0);
    EXPECT_EQ(form->CurrentPicturePath(), "Pens/HB.png");
    EXPECT_EQ(form->CurrentPicture().Width(), 50);
    EXPECT_EQ(Frame()->cursor().shape(), Qt::PointingHandCursor);
}

// A stored path that leads out of the picture folder, or to something that is not a regular
// file, shows nothing, and the status says why (a pipe no longer holds the form).
TEST_F(GoodsFormTest, AStoredPictureThatMayNotBeShownSaysWhy) {
    AddGoodsWithPicture("a.png");
    WritePicture(dir.Path() / "outside.png", 30, 20, nullptr);
    // Opening a pipe for reading waits until somebody writes to it. The form has to look at the
    // kind of file before opening it, or it would hang here.
    ASSERT_EQ(::mkfifo((dir.Path() / "Pics" / "pipe.png").c_str(), 0600), 0);
    struct Case {
        const char* stored;
        const char* why;
    };
    for (const Case& c :
         {Case{"../outside.png", "不在图片主目录下"}, Case{"pipe.png", "不是普通文件"}}) {
        SCOPED_TRACE(c.stored);
        CADORecordset images(open->db);
        ASSERT_TRUE(images.OpenQuery("SELECT * FROM goodsimage"));
        ASSERT_EQ(images.RowCount(), 1);
        images.ToFirst();
        images.BeginEdit();
        // Puts the path straight into the table, past the checks made when a picture is added. The
        // same line is used for both cases.
        images.WriteField("path", std::string(c.stored));
        ASSERT_TRUE(images.SaveRow());
        List()->clearSelection();
        // Choosing the goods again reads its pictures from the database, which brings the changed
        // path into the picture list.
        List()->selectRow(0);
        Pictures()->selectRow(0);
        EXPECT_FALSE(form->CurrentPicture().IsLoaded());
        EXPECT_EQ(Frame()->Picture(), nullptr);
        EXPECT_TRUE(Status().contains(QString::fromUtf8(c.why))) << Status().toStdString();
    }
}

TEST_F(GoodsFormTest, PictureDeleteLeavesTheFile) {
    AddGoodsWithPicture("a.bmp");
    Pictures()->selectRow(0);
    MessageService::ClearShown();
    MessageService::QueueAnswer(false);
    Click(CGoodsDlg::IdDeletePicture);
    EXPECT_EQ(MessageService::LastText(), "您是否确认要删除这张图片的路径？");
    EXPECT_EQ(Pictures()->rowCount(), 1);
    MessageService::QueueAnswer(true);
    Click(CGoodsDlg::IdDeletePicture);
    EXPECT_EQ(Pictures()->rowCount(), 0);
    EXPECT_EQ(form->CurrentPicturePath(), "");
    EXPECT_EQ(Frame()->cursor().shape(), Qt::ArrowCursor);
    // Deleting removes the stored path and leaves the picture file on disk.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Pics" / "a.bmp"));
    EXPECT_TRUE(GoodsPictures(open->db, &open->catalog).List(1).empty());

    // Selecting the goods line again lists what is stored.
    List()->clearSelection();
    List()->selectRow(0);
    EXPECT_EQ(Pictures()->rowCount(), 0);
}

TEST_F(GoodsFormTest, PictureRefusals) {
    MessageService::ClearShown();
    // No goods is selected yet, so the command stops at this message.
    Click(CGoodsDlg::IdAddPicture);
    EXPECT_EQ(MessageService::LastText(), "请先从左侧列表中选择一条货品记录！");

    Fill("文具", "铅笔");
    Click(CGoodsDlg::IdAdd);
    List()->selectRow(0);
    // Outside the root folder, or in a folder whose name differs only in case.
    WritePicture(dir.Path() / "Other" / "x.png", 10, 10, nullptr);
    WritePicture(dir.Path() / "pics" / "y.png", 10, 10, nullptr);
    // The third path starts inside the root and leaves it again through "..", so comparing the
    // beginning of the text is not enough to refuse it.
    for (const char* p : {"Other/x.png", "pics/y.png", "Pics/../Other/x.png"}) {
        SCOPED_TRACE(p);
        MessageService::QueuePath(QString::fromStdString((dir.Path() / p).string()));
        Click(CGoodsDlg::IdAddPicture);
        EXPECT_EQ(MessageService::LastText(), "图片不在图片主目录下，无法保存！");
    }
    // Cancelling the chooser does nothing.
    MessageService::ClearShown();
    // No path is queued, which the chooser treats as cancelled. Its own entry is the single one
    // shown, so no message followed.
    Click(CGoodsDlg::IdAddPicture);
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown()[0].kind, ui::ShownMessage::OpenFile);
    EXPECT_EQ(Pictures()->rowCount(), 0);

    // Changed after the form was made: the form has to read the root from the state at each click
    // and not keep a copy.
    state.picturePath.clear();
    Click(CGoodsDlg::IdAddPicture);
    EXPECT_EQ(MessageService::LastText(), "请先设置图片主路径！");
    EXPECT_TRUE(GoodsPictures(open->db, &open->catalog).List(1).empty());
}

TEST(GoodsFormOlderFile, MissingPictureTable) {
    test::TempDir dir;
    // Makes a database without the goodsimage table.
    test::MakeOlderDatabase(dir.File("Old.mdb"), {{"goodsimage"}, {}});
    test::OpenDatabase open(dir.File("Old.mdb"));
    AppState state;
    state.database = &open.db;
    state.catalog = &open.catalog;
    // The folder itself is the picture root here, so the picture passes the folder check and the
    // missing table is what stops it.
    state.picturePath = dir.Path().string() + "/";
    WritePicture(dir.Path() / "p.png", 10, 10, nullptr);
    MessageService::BeginScript();
    // There is no report view and no callback, as this test never browses.
    CGoodsDlg form(state, nullptr, {});
    FindControl<QLineEdit>(&form, CGoodsDlg::IdGroup)->setText("文具");
    FindControl<QLineEdit>(&form, CGoodsDlg::IdName)->setText("铅笔");
    FindControl<QPushButton>(&form, CGoodsDlg::IdAdd)->click();
    FindControl<QTableWidget>(&form, CGoodsDlg::IdGoodsList)->selectRow(0);
    MessageService::QueuePath(QString::fromStdString((dir.Path() / "p.png").string()));
    // The missing table must end in a message asking for an upgrade of the database, with the form
    // still working.
    FindControl<QPushButton>(&form, CGoodsDlg::IdAddPicture)->click();
    EXPECT_EQ(MessageService::LastText(), "产品图片表还未建立，请先升级数据库！");
    MessageService::EndScript();
}

TEST(GoodsCommand, OpensANewModelessFormEachTime) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("Depot.mdb"));
    test::OpenDatabase open(dir.File("Depot.mdb"));
    AppState state;
    state.database = &open.db;
    state.catalog = &open.catalog;
    QWidget mainWindow;
    CDepotView view(state);
    FormContext context{state, &mainWindow, &view, [] {}};
    // Looks the opener up by its command number, as the form is opened through the registry and
    // not constructed here.
    const FormOpener* opener = FindFormOpener(32777);
    ASSERT_NE(opener, nullptr);
    (*opener)(context);
    (*opener)(context);
    // The opener was called twice, and both forms hang below the main window: a second call does
    // not reuse the first form.
    const QList<CGoodsDlg*> forms = mainWindow.findChildren<CGoodsDlg*>();
    ASSERT_EQ(forms.size(), 2);
    for (CGoodsDlg* f : forms) {
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->isModal());
        // The forms delete themselves when closed, so no owner has to keep track of them.
        EXPECT_TRUE(f->testAttribute(Qt::WA_DeleteOnClose));
    }
    forms[0]->close();
    // Closing just posts the deletion. No event loop runs in this test, so the deferred delete is
    // sent by hand before the remaining forms are counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mainWindow.findChildren<CGoodsDlg*>().size(), 1);
}

}  // namespace
}  // namespace kestrel
