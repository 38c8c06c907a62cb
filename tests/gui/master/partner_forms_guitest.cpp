// The partner, staff, modes, company and receivables/payables forms on real database files,
// driven through their controls offscreen; screenshots go to the build folder's screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "core/master/Company.h"
#include "core/master/Funds.h"
#include "core/master/Modes.h"
#include "core/master/Partners.h"
#include "core/master/Staff.h"
#include "fixtures/Databases.h"
#include "fixtures/FormChecks.h"
#include "fixtures/TempDir.h"
#include "gui/app/CSkin.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/master/CClientDlg.h"
#include "gui/master/CCompanyDlg.h"
#include "gui/master/CFundDlg.h"
#include "gui/master/CModeDlg.h"
#include "gui/master/CPersonDlg.h"
#include "gui/master/CReportList.h"
#include "gui/reports/CDepotView.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {
using test::ExpectNoCutTexts;
using test::ExpectShownAndEnabled;

namespace {

using ui::FindControl;
using ui::MessageService;

// ASSERT leaves just this helper when the control is missing. The test itself goes on with the
// edit unset, so later failures may follow from the first one, which names the id.
void SetEdit(QWidget& w, int id, const QString& text) {
    auto* e = FindControl<QLineEdit>(&w, id);
    ASSERT_NE(e, nullptr) << id;
    e->setText(text);
}
// A missing control gives a marker text instead of a crash, so the caller's comparison fails and
// prints the id.
QString EditText(QWidget& w, int id) {
    auto* e = FindControl<QLineEdit>(&w, id);
    return e ? e->text() : QStringLiteral("<no control %1>").arg(id);
}
// Works for push buttons and radio buttons alike through their common base. Qt ignores click() on
// a disabled button, so a step that seems to do nothing may mean that the button is disabled.
void Click(QWidget& w, int id) {
    auto* b = FindControl<QAbstractButton>(&w, id);
    ASSERT_NE(b, nullptr) << id;
    b->click();
}
CReportList* List(QWidget& w, int id) {
    return FindControl<CReportList>(&w, id);
}
// A mouse click on a list row, as the user makes it.
void ClickRow(CReportList* list, int row) {
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->rowCount());
    // Scroll first: visualRect gives viewport coordinates, and the centre of a row scrolled out of
    // view would lie outside the area that takes the click. The event goes to the viewport because
    // that is the widget in which an item view receives its mouse input.
    list->scrollToItem(list->item(row, 0));
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}
// Gathers a column from top to bottom, so that one comparison checks the number of rows, their
// texts and their order together.
QStringList Column(CReportList* list, int column) {
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r) out << list->Text(r, column);
    return out;
}
// Compares icon identity, not pixels. Copies of one icon share a cache key, while two icons built
// separately from the same image do not, so the row has to carry a copy of what MasterListIcon(1)
// returns.
bool Marked(CReportList* list, int row) {
    return list->item(row, 0)->icon().cacheKey() == MasterListIcon(1).cacheKey();
}

// Gives each test a database file of its own, opened and wired into an AppState, with message
// boxes recorded instead of waiting for a user. Tests queue an answer before the click that raises
// a question, then read the box from MessageService.
class FormTest : public ::testing::Test {
protected:
    // The state gets plain pointers into open_, so open_ must outlive any form that uses the
    // state. A fixture that overrides SetUp has to call this one before it touches the forms.
    void SetUp() override {
        state_.database = &open_->db;
        state_.catalog = &open_->catalog;
        MessageService::BeginScript();
    }
    void TearDown() override { MessageService::EndScript(); }

    // The order of these members matters: the path is built from the directory, and the database
    // opens the file that the path's initializer has just made. Destruction runs the other way, so
    // the database closes before the directory goes.
    test::TempDir dir_;
    std::string path_ = [this] {
        test::MakeDatabase(dir_.File("Depot.mdb"));
        return dir_.File("Depot.mdb");
    }();
    std::unique_ptr<test::OpenDatabase> open_ = std::make_unique<test::OpenDatabase>(path_);
    AppState state_;
};

// ---- trading partners ----------------------------------------------------------------------

class ClientFormTest : public FormTest {
protected:
    // Builds the form, shows it and hands ownership to the test. Without a view the form has no
    // report pane to work with, and the empty callback stands where the program would switch to
    // that pane.
    std::unique_ptr<CClientDlg> Open(CDepotView* view = nullptr) {
        auto dlg = std::make_unique<CClientDlg>(state_, view, [] {});
        dlg->show();
        return dlg;
    }
    // Sets two fields and no more. Leaving out the contact empties it, while the other edits keep
    // what an earlier click or SetEdit put there.
    void Type(CClientDlg& d, const QString& name, const QString& contact = {}) {
        SetEdit(d, CClientDlg::IdName, name);
        SetEdit(d, CClientDlg::IdContact, contact);
    }
};

TEST_F(ClientFormTest, OpeningShowsSuppliersHintAndSearchFields) {
    // The partner is stored before the form opens, so this also checks that the list is filled on
    // opening, with suppliers as the preset kind.
    ASSERT_TRUE(AddPartner(open_->db, true, PartnerType::Supplier,
                           [] {
                               Partner p;
                               p.Name() = "甲供应商";
                               return p;
                           }(),
                           {})
                    .ok);
    auto d = Open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("往来客户资料"));
    EXPECT_TRUE(FindControl<QRadioButton>(d.get(), CClientDlg::IdSupplier)->isChecked());
    auto* list = List(*d, CClientDlg::IdList);
    ASSERT_EQ(list->columnCount(), 17);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("客户名称"));
    EXPECT_EQ(list->columnWidth(0), 150);
    EXPECT_EQ(list->horizontalHeaderItem(16)->text(), QStringLiteral("Email2"));
    EXPECT_EQ(Column(list, 0), QStringList{QStringLiteral("甲供应商")});
    auto* fields = FindControl<QComboBox>(d.get(), CClientDlg::IdSearchField);
    ASSERT_EQ(fields->count(), 6);
    EXPECT_EQ(fields->currentIndex(), 0);
    EXPECT_EQ(fields->itemText(2), QStringLiteral("电话、传真、小灵通"));
    EXPECT_EQ(FindControl<QPlainTextEdit>(d.get(), CClientDlg::IdHint)->toPlainText(),
              QString::fromUtf8(partner_text::kHint));
    EXPECT_TRUE(FindControl<QPushButton>(d.get(), CClientDlg::IdPrint)->isEnabled());
    EXPECT_TRUE(FindControl<QPushButton>(d.get(), CClientDlg::IdPreview)->isEnabled());
    // A current database opens without a box. The older one further down gives exactly one.
    EXPECT_TRUE(MessageService::Shown().empty());
}

TEST_F(ClientFormTest, AddSearchChangeDelete) {
    auto d = Open();
    auto* list = List(*d, CClientDlg::IdList);

    // A quote and brackets are allowed in the contact, though a bracket in the name is refused
    // below. The same contact is later searched for by a piece of its text.
    Type(*d, QStringLiteral("北方公司"), QStringLiteral("O'Neil [总]"));
    SetEdit(*d, CClientDlg::IdTax, QStringLiteral("TAX-1"));
    Click(*d, CClientDlg::IdAdd);
    EXPECT_EQ(d->StatusText(), QStringLiteral("添加成功！"));
    EXPECT_EQ(EditText(*d, CClientDlg::IdName), QString());  // edits cleared
    Type(*d, QStringLiteral("南方公司"), QStringLiteral("王"));
    Click(*d, CClientDlg::IdAdd);
    EXPECT_EQ(Column(list, 0),
              (QStringList{QStringLiteral("北方公司"), QStringLiteral("南方公司")}));
    // Column 13 holds the tax field. It was typed for the first partner, so row 0 must show it.
    EXPECT_EQ(list->Text(0, 13), QStringLiteral("TAX-1"));

    // Refusals, with the list as shown and after a search that hides the partner.
    Type(*d, QStringLiteral("北方公司"));
    Click(*d, CClientDlg::IdAdd);
    EXPECT_EQ(d->StatusText(), QStringLiteral("客户名称不能重复添加！"));
    Type(*d, QStringLiteral("东方[1]"));
    Click(*d, CClientDlg::IdAdd);
    EXPECT_EQ(d->StatusText(), QString::fromUtf8(partner_text::kForbidden));
    // The search leaves 北方公司 out of the list, yet adding it again is still refused. The check for
    // duplicates must therefore ask the database and not the rows shown.
    SetEdit(*d, CClientDlg::IdSearchText, QStringLiteral("南方"));
    Click(*d, CClientDlg::IdSearch);
    EXPECT_EQ(Column(list, 0), QStringList{QStringLiteral("南方公司")});
    Type(*d, QStringLiteral("北方公司"));
    Click(*d, CClientDlg::IdAdd);
    EXPECT_EQ(d->StatusText(), QStringLiteral("客户名称不能重复添加！"));
    EXPECT_EQ(ListPartners(open_->db, PartnerType::Supplier).size(), 2u);

    // A search text with a quote and a bracket, in the contact field.
    FindControl<QComboBox>(d.get(), CClientDlg::IdSearchField)->setCurrentIndex(1);
    // The text is a piece from the middle of "O'Neil [总]". In a query a bare quote would end the
    // string and an open bracket would start a character set, so the match works only if both are
    // taken literally.
    SetEdit(*d, CClientDlg::IdSearchText, QStringLiteral("'Neil ["));
    Click(*d, CClientDlg::IdSearch);
    ASSERT_EQ(Column(list, 0), QStringList{QStringLiteral("北方公司")});

    // Click copies the row into the edits and marks it; change keeps the id.
    ClickRow(list, 0);
    EXPECT_TRUE(Marked(list, 0));
    EXPECT_EQ(EditText(*d, CClientDlg::IdContact), QStringLiteral("O'Neil [总]"));
    EXPECT_EQ(EditText(*d, CClientDlg::IdTax), QStringLiteral("TAX-1"));
    // Only the name edit changes here; the click above still marks the record to be changed. The
    // row is updated in place and stays in the search result.
    SetEdit(*d, CClientDlg::IdName, QStringLiteral("北方贸易"));
    Click(*d, CClientDlg::IdChange);
    EXPECT_EQ(d->StatusText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(list->Text(0, 0), QStringLiteral("北方贸易"));
    // The new name of another partner that the search hides is refused.
    SetEdit(*d, CClientDlg::IdName, QStringLiteral("南方公司"));
    Click(*d, CClientDlg::IdChange);
    EXPECT_EQ(d->StatusText(), QStringLiteral("客户名称不能重复添加！"));
    const auto stored = ListPartners(open_->db, PartnerType::Supplier);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Name(), "北方贸易");  // byte order: 北 before 南
    // The first partner in a fresh database has id 1. Keeping it through the rename is what ties
    // other records to the partner.
    EXPECT_EQ(stored[0].clientId, 1);

    // Delete asks first; No changes nothing and says nothing.
    SetEdit(*d, CClientDlg::IdName, QStringLiteral("北方贸易"));
    MessageService::ClearShown();
    // The answer is queued before the click because the question is asked and answered while the
    // click is being handled.
    MessageService::QueueAnswer(false);
    Click(*d, CClientDlg::IdDelete);
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown()[0].text, QStringLiteral("您确定要删除北方贸易吗？"));
    EXPECT_EQ(MessageService::Shown()[0].caption, QStringLiteral("警告"));
    // The status still shows the refusal from the earlier change, which proves that answering No
    // writes no status of its own.
    EXPECT_EQ(d->StatusText(), QStringLiteral("客户名称不能重复添加！"));
    EXPECT_EQ(list->rowCount(), 1);
    MessageService::QueueAnswer(true);
    Click(*d, CClientDlg::IdDelete);
    EXPECT_EQ(d->StatusText(), QStringLiteral("删除成功！"));
    EXPECT_EQ(list->rowCount(), 0);
    // The list is empty because it was showing a search result. 南方公司 is still stored, so one
    // supplier remains.
    EXPECT_EQ(ListPartners(open_->db, PartnerType::Supplier).size(), 1u);

    // Nothing selected.
    SetEdit(*d, CClientDlg::IdName, QStringLiteral("南方公司"));
    Click(*d, CClientDlg::IdChange);
    EXPECT_EQ(d->StatusText(), QStringLiteral("您还没有选择一个项目！"));
    SetEdit(*d, CClientDlg::IdName, QString());
    Click(*d, CClientDlg::IdAdd);
    EXPECT_EQ(d->StatusText(), QStringLiteral("客户名称必须填写！"));
}

TEST_F(ClientFormTest, CustomersGetTheirOwnCounter) {
    auto d = Open();
    Type(*d, QStringLiteral("甲"));
    Click(*d, CClientDlg::IdAdd);
    Click(*d, CClientDlg::IdCustomer);
    EXPECT_EQ(d->Type(), PartnerType::Customer);
    EXPECT_EQ(List(*d, CClientDlg::IdList)->rowCount(), 0);
    Type(*d, QStringLiteral("甲"));  // the same name is free among the customers
    Click(*d, CClientDlg::IdAdd);
    EXPECT_EQ(d->StatusText(), QStringLiteral("添加成功！"));
    const auto customers = ListPartners(open_->db, PartnerType::Customer);
    ASSERT_EQ(customers.size(), 1u);
    // With one supplier added before, the first customer gets id 2 and not 1. Code that looks up a
    // partner shouldn't expect a customer's ids to start at 1.
    EXPECT_EQ(customers[0].clientId, 2);
    Click(*d, CClientDlg::IdSupplier);
    EXPECT_EQ(Column(List(*d, CClientDlg::IdList), 0), QStringList{QStringLiteral("甲")});
}

TEST_F(ClientFormTest, DeleteRemovesTheRowOfThePartnerDeleted) {
    for (const char* n : {"甲", "乙"}) {
        Partner p;
        p.Name() = n;
        ASSERT_TRUE(AddPartner(open_->db, true, PartnerType::Supplier, p, {}).ok);
    }
    // Opened after the partners are stored, so that both rows are listed from the start.
    auto d = Open();
    auto* list = List(*d, CClientDlg::IdList);
    ASSERT_EQ(Column(list, 0), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    // The name edit names another partner than the row clicked: that partner is deleted, and
    // its row (not the clicked one) leaves the list.
    ClickRow(list, 0);
    // The clicked row satisfies the need for a selection, but the name edit decides who is
    // deleted. The form must look up the row of 乙 and can't simply remove the selected row 0.
    SetEdit(*d, CClientDlg::IdName, QStringLiteral("乙"));
    MessageService::QueueAnswer(true);
    Click(*d, CClientDlg::IdDelete);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("您确定要删除乙吗？"));
    EXPECT_EQ(d->StatusText(), QStringLiteral("删除成功！"));
    EXPECT_EQ(Column(list, 0), QStringList{QStringLiteral("甲")});
    EXPECT_EQ(ListPartners(open_->db, PartnerType::Supplier).size(), 1u);
}

TEST_F(ClientFormTest, OlderDatabaseWarnsAtOpeningAndRefusesAdd) {
    test::TempDir old;
    test::OlderShape shape;
    // Leaves out the two fund tables, which makes the file count as behind the program's version.
    shape.missingTables = {"fundin", "fundout"};
    test::MakeOlderDatabase(old.File("old.mdb"), shape);
    test::OpenDatabase db(old.File("old.mdb"));
    {
        // The old partner is written straight into the supplier table, since the form refuses to
        // add to this database. The inner block closes the recordset before the form opens.
        CADORecordset rs(db.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM clientin"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("name", std::string("老客户"));
        ASSERT_TRUE(rs.SaveRow());
    }
    // The fixture's state is pointed at the old file for this test. The form is created after db,
    // so it's destroyed before db closes.
    state_.database = &db.db;
    state_.catalog = &db.catalog;
    auto d = Open();
    // The warning informs but doesn't block: the form still opens, Add is refused through the
    // status text, and Change goes on working.
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown()[0].text,
              QStringLiteral("数据库版本落后于软件的版本，请先升级数据库！"));
    EXPECT_TRUE(d->isVisible());
    Type(*d, QStringLiteral("新客户"));
    Click(*d, CClientDlg::IdAdd);
    EXPECT_EQ(d->StatusText(), QStringLiteral("请先升级数据库！"));
    // Change still works.
    ClickRow(List(*d, CClientDlg::IdList), 0);
    SetEdit(*d, CClientDlg::IdDuty, QStringLiteral("经理"));
    Click(*d, CClientDlg::IdChange);
    EXPECT_EQ(d->StatusText(), QStringLiteral("修改成功！"));
    // Put the fixture's own database back, because db is a local that ends with this test and
    // state_ lives longer.
    state_.database = &open_->db;
    state_.catalog = &open_->catalog;
}

TEST_F(ClientFormTest, BrowseModeListsThePartnersInTheReportView) {
    for (const char* n : {"乙客户", "甲客户"}) {
        Partner p;
        p.Name() = n;
        *p.Field("user") = "联系人";
        ASSERT_TRUE(AddPartner(open_->db, true, PartnerType::Customer, p, {}).ok);
    }
    CDepotView view(state_);
    // A starting value that the request must replace. It lets the test tell the moment before the
    // posted request runs (17) from the moment after it (2).
    view.SetPrintMode(17);
    int shown = 0;
    // The form deletes itself on closing, so it's held by a guarded pointer that turns null by
    // itself. An owning pointer would delete it a second time.
    QPointer<CClientDlg> d = new CClientDlg(state_, &view, [&shown] { ++shown; });
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    Click(*d, CClientDlg::IdCustomer);
    Click(*d, CClientDlg::IdBrowse);
    // The callback runs during the click, ahead of the list itself.
    EXPECT_EQ(shown, 1);
    // The list comes when the posted request runs, after the form has closed.
    EXPECT_EQ(view.PrintMode(), 17);
    // Two steps are needed: processEvents delivers the posted request, but it leaves deferred
    // deletes of this kind pending, so these are sent explicitly before the pointer is checked.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(view.ReportTitle(), QStringLiteral("客户清单"));
    EXPECT_EQ(view.PrintMode(), 2);
    ASSERT_EQ(view.ColumnCountShown(), 17);
    EXPECT_EQ(view.ColumnHeading(0), QStringLiteral("名称"));
    ASSERT_EQ(view.RowCountShown(), 2);
    // 甲 (jia) comes before 乙 (yi) in pinyin, though 乙 was stored first and also has the lower code
    // point. Neither storing order nor byte order would pass here.
    EXPECT_EQ(view.CellText(0, 0), QStringLiteral("甲客户"));  // pinyin order
    EXPECT_EQ(view.CellText(1, 1), QStringLiteral("联系人"));
    view.resize(900, 300);
    EXPECT_TRUE(test::SaveScreenshot(&view, QStringLiteral("partner_list_view.png"),
                                     test::ShotSkin::Shipped));

    // A report view made later (after the chart view) answers the request too.
    CDepotView later(state_);
    // The argument 0 asks for the suppliers, as the title shows. Both stored partners are
    // customers, so the report is valid but has no rows.
    ASSERT_TRUE(later.SendRequest(CDepotView::RequestPartnerList, 0));
    EXPECT_EQ(later.ReportTitle(), QStringLiteral("供应商清单"));
    EXPECT_EQ(later.RowCountShown(), 0);
}

// The print job is built from the edits alone; no partner is stored or selected. OnPrint is called
// only where no printer is installed, so no page comes out. The view gets a report first, and its
// title, mode and column count must be the same afterwards.
TEST_F(ClientFormTest, TheCardPrintsTheEditsAsTheyAreAndLeavesTheReportViewAlone) {
    CDepotView view(state_);
    ReportTable report;
    report.title = "入库流水帐";
    report.printMode = 14;
    report.columns = {{"货品名称", Align::Left, 200}};
    view.ShowReport(report);
    int shown = 0;
    CClientDlg d(state_, &view, [&shown] { ++shown; });
    SetEdit(d, CClientDlg::IdName, QStringLiteral("名片公司"));
    SetEdit(d, CClientDlg::IdTax, QStringLiteral("TAX-9"));
    const PrintJob job = d.SourcePrintJob();
    EXPECT_EQ(job.mode, printmode::PartnerCard);
    EXPECT_EQ(job.partner.Name(), "名片公司");
    EXPECT_EQ(*job.partner.Field("tax"), "TAX-9");
    EXPECT_EQ(d.SourceReport(), nullptr);  // a card has nothing to export
    // Printing and closing neither switch the pane nor touch the report shown.
    if (!HasPrinter())
        d.OnPrint(false);
    // The form lives on the stack here, so closing must not delete it. The callback count staying
    // at 0 shows that neither step asked for the report pane.
    Click(d, CClientDlg::IdClose);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(view.ReportTitle(), QStringLiteral("入库流水帐"));
    EXPECT_EQ(view.PrintMode(), 14);
    EXPECT_EQ(view.ColumnCountShown(), 1);
}

TEST_F(ClientFormTest, EnterInTheSearchTextSearches) {
    for (const char* n : {"甲", "乙"}) {
        Partner p;
        p.Name() = n;
        ASSERT_TRUE(AddPartner(open_->db, true, PartnerType::Supplier, p, {}).ok);
    }
    auto d = Open();
    // The edit should have the focus before the key arrives, as it would for a user, so pending
    // window events are run first.
    d->activateWindow();
    auto* text = FindControl<QLineEdit>(d.get(), CClientDlg::IdSearchText);
    text->setFocus();
    QApplication::processEvents();
    text->setText(QStringLiteral("乙"));
    // In a dialog, Return can also press the default button or close the window. The result list
    // and the visible form together show that the key started a search and nothing else.
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(Column(List(*d, CClientDlg::IdList), 0), QStringList{QStringLiteral("乙")});
    EXPECT_TRUE(d->isVisible());
}

TEST_F(ClientFormTest, Screenshot) {
    const char* names[] = {"华北电子器材有限公司", "南方五金批发部", "东方包装材料厂"};
    const char* contacts[] = {"张建国", "李明", "王芳"};
    for (int i = 0; i < 3; ++i) {
        Partner p;
        p.Name() = names[i];
        *p.Field("user") = contacts[i];
        *p.Field("duty") = "经理";
        *p.Field("phone1") = "010-6688" + std::to_string(1000 + i);
        *p.Field("address") = "北京市朝阳区建国路" + std::to_string(10 + i) + "号";
        ASSERT_TRUE(AddPartner(open_->db, true, PartnerType::Supplier, p, {}).ok);
    }
    auto d = Open();
    ClickRow(List(*d, CClientDlg::IdList), 1);
    SetEdit(*d, CClientDlg::IdSearchText, QString());
    // Change writes back the fields that the click has just copied from the row, which gives the
    // form a status text for the picture without altering the partner.
    Click(*d, CClientDlg::IdChange);
    EXPECT_TRUE(
        test::SaveScreenshot(d.get(), QStringLiteral("partner_form.png"), test::ShotSkin::Shipped));
    ExpectNoCutTexts(d.get());
    ExpectShownAndEnabled(
        d.get(), {CClientDlg::IdSupplier, CClientDlg::IdCustomer, CClientDlg::IdList,
                  CClientDlg::IdName, CClientDlg::IdAdd, CClientDlg::IdChange, CClientDlg::IdDelete,
                  CClientDlg::IdBrowse, CClientDlg::IdSearch});
}

// ---- staff -------------------------------------------------------------------------------

TEST_F(FormTest, PersonFormKindsAndTexts) {
    CPersonDlg d(state_);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("人员资料"));
    auto* list = List(d, CPersonDlg::IdList);
    ASSERT_EQ(list->columnCount(), 7);
    EXPECT_EQ(list->horizontalHeaderItem(3)->text(), QStringLiteral("办公电话"));

    SetEdit(d, CPersonDlg::IdName, QStringLiteral("张三"));
    SetEdit(d, CPersonDlg::IdPosition, QStringLiteral("经理"));
    Click(d, CPersonDlg::IdAdd);
    EXPECT_EQ(d.StatusText(), QStringLiteral("添加成功！"));
    // The second click finds the name still in the edit, so it meets the check for duplicates.
    // Unlike the partner form, this one doesn't clear its fields after an add.
    Click(d, CPersonDlg::IdAdd);
    EXPECT_EQ(d.StatusText(), QStringLiteral("姓名不能重复！"));
    Click(d, CPersonDlg::IdPurchaser);
    EXPECT_EQ(list->rowCount(), 0);
    // The approver's fields do not come along into the purchasers.
    EXPECT_EQ(EditText(d, CPersonDlg::IdName), QString());
    EXPECT_EQ(EditText(d, CPersonDlg::IdPosition), QString());
    // Names must be unique within one kind of staff, not across kinds, so 张三 can be an approver
    // and a purchaser at once.
    SetEdit(d, CPersonDlg::IdName, QStringLiteral("张三"));
    SetEdit(d, CPersonDlg::IdPosition, QStringLiteral("经理"));
    Click(d, CPersonDlg::IdAdd);  // the same name as purchaser
    EXPECT_EQ(d.StatusText(), QStringLiteral("添加成功！"));
    EXPECT_EQ(ListStaff(open_->db, StaffKind::Purchaser).size(), 1u);
    EXPECT_EQ(ListStaff(open_->db, StaffKind::Approver).size(), 1u);

    // Adding a record doesn't select it. Change needs a click on the row first, even when the
    // fields already show that very person.
    Click(d, CPersonDlg::IdChange);
    EXPECT_EQ(d.StatusText(), QStringLiteral("您还没有选择一条记录！"));
    ClickRow(list, 0);
    EXPECT_EQ(EditText(d, CPersonDlg::IdPosition), QStringLiteral("经理"));
    SetEdit(d, CPersonDlg::IdName, QStringLiteral("李四"));
    Click(d, CPersonDlg::IdChange);
    EXPECT_EQ(d.StatusText(), QStringLiteral("修改成功！"));
    EXPECT_EQ(list->Text(0, 0), QStringLiteral("李四"));
    // Both kinds had a 张三. The change must reach the purchaser and leave the approver of the same
    // name as he was.
    EXPECT_EQ(ListStaff(open_->db, StaffKind::Purchaser)[0].Name(), "李四");
    EXPECT_EQ(ListStaff(open_->db, StaffKind::Approver)[0].Name(), "张三");

    // First declined, then accepted. After No the row must still be there for the second click.
    MessageService::QueueAnswer(false);
    Click(d, CPersonDlg::IdDelete);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("您确定要删除李四的资料吗？"));
    EXPECT_EQ(list->rowCount(), 1);
    MessageService::QueueAnswer(true);
    Click(d, CPersonDlg::IdDelete);
    EXPECT_EQ(d.StatusText(), QStringLiteral("删除成功！"));
    EXPECT_EQ(list->rowCount(), 0);
    SetEdit(d, CPersonDlg::IdName, QString());
    Click(d, CPersonDlg::IdAdd);
    EXPECT_EQ(d.StatusText(), QStringLiteral("姓名必须填写！"));

    // Back to the approvers, where 张三 is still stored, so the picture shows three people.
    Click(d, CPersonDlg::IdApprover);
    for (const char* n : {"王经理", "赵主管"}) {
        SetEdit(d, CPersonDlg::IdName, QString::fromUtf8(n));
        SetEdit(d, CPersonDlg::IdMobile, QStringLiteral("13800138000"));
        SetEdit(d, CPersonDlg::IdRemark, QStringLiteral("负责审批入库单"));
        Click(d, CPersonDlg::IdAdd);
    }
    EXPECT_TRUE(
        test::SaveScreenshot(&d, QStringLiteral("person_form.png"), test::ShotSkin::Shipped));
}

// After a delete or a switch of list, the fields and the selection never describe different
// records: a change or delete cannot hit the row that took the deleted one's place, and an add
// cannot copy a record of the other list.
TEST_F(ClientFormTest, DeleteAndSwitchLeaveNoStaleRecord) {
    for (const char* n : {"甲商店", "乙商店", "丙商店"}) {
        Partner p;
        p.Name() = n;
        *p.Field("user") = std::string(n) + "的联系人";
        ASSERT_TRUE(AddPartner(open_->db, true, PartnerType::Customer, p, {}).ok);
    }
    auto d = Open();
    auto* list = List(*d, CClientDlg::IdList);
    Click(*d, CClientDlg::IdCustomer);
    ASSERT_EQ(list->rowCount(), 3);
    // The names are read from the list instead of being assumed, so the test doesn't depend on how
    // the form sorts them.
    const QString first = list->Text(0, 0), second = list->Text(1, 0);
    ClickRow(list, 0);
    MessageService::QueueAnswer(true);
    Click(*d, CClientDlg::IdDelete);
    ASSERT_EQ(d->StatusText(), QStringLiteral("删除成功！"));
    // Removing a row could let the next one slide into the selection. That would leave the form
    // pointing at a partner whose data isn't in the edits, so the selection must be empty.
    EXPECT_EQ(list->SelectedRow(), -1);
    EXPECT_EQ(EditText(*d, CClientDlg::IdName), QString());
    EXPECT_TRUE(test::SaveScreenshot(d.get(), QStringLiteral("partner_form_after_delete.png"),
                                     test::ShotSkin::Shipped));
    // 修改 with a record typed in refuses: nothing is selected.
    Type(*d, first, QStringLiteral("旧联系人"));
    Click(*d, CClientDlg::IdChange);
    EXPECT_EQ(d->StatusText(), QStringLiteral("您还没有选择一个项目！"));
    // Delete also insists on a selection. A typed name alone isn't enough, and no answer is queued
    // because the refusal shows in the status text.
    Click(*d, CClientDlg::IdDelete);
    EXPECT_EQ(d->StatusText(), QStringLiteral("您还没有选择一个项目！"));
    auto customers = ListPartners(open_->db, PartnerType::Customer);
    ASSERT_EQ(customers.size(), 2u);
    // Checks the partner who moved up into row 0. With a stale selection, the Change above would
    // have written the typed name and "旧联系人" over this record.
    EXPECT_EQ(ToQ(customers[0].Name()), second);
    EXPECT_EQ(ToQ(*customers[0].Field("user")), second + QStringLiteral("的联系人"));

    // A customer shown, then the suppliers: the customer does not come along.
    ClickRow(list, 0);
    ASSERT_EQ(EditText(*d, CClientDlg::IdName), second);
    Click(*d, CClientDlg::IdSupplier);
    EXPECT_EQ(list->SelectedRow(), -1);
    EXPECT_EQ(EditText(*d, CClientDlg::IdName), QString());
    EXPECT_EQ(EditText(*d, CClientDlg::IdContact), QString());
    // The switch emptied the edits, so Add fails for want of a name. If the customer's fields had
    // stayed, this click would have stored a copy among the suppliers.
    Click(*d, CClientDlg::IdAdd);
    EXPECT_EQ(d->StatusText(), QStringLiteral("客户名称必须填写！"));
    EXPECT_TRUE(ListPartners(open_->db, PartnerType::Supplier).empty());
    EXPECT_TRUE(test::SaveScreenshot(d.get(), QStringLiteral("partner_form_after_switch.png"),
                                     test::ShotSkin::Shipped));
}

TEST_F(FormTest, PersonFormDeleteAndSwitchLeaveNoStaleRecord) {
    // Same rules as in the partner form above, here for staff. The members are sellers, so the
    // test must switch the kind before it can see them.
    for (const char* n : {"王一", "王二", "王三"}) {
        StaffMember m;
        m.Name() = n;
        ASSERT_TRUE(AddStaff(open_->db, StaffKind::Seller, m, {}).ok);
    }
    CPersonDlg d(state_);
    d.show();
    auto* list = List(d, CPersonDlg::IdList);
    Click(d, CPersonDlg::IdSeller);
    ASSERT_EQ(list->rowCount(), 3);
    const QString second = list->Text(1, 0);
    ClickRow(list, 0);
    MessageService::QueueAnswer(true);
    Click(d, CPersonDlg::IdDelete);
    ASSERT_EQ(d.StatusText(), QStringLiteral("删除成功！"));
    EXPECT_EQ(list->SelectedRow(), -1);
    EXPECT_EQ(EditText(d, CPersonDlg::IdName), QString());
    EXPECT_TRUE(test::SaveScreenshot(&d, QStringLiteral("person_form_after_delete.png"),
                                     test::ShotSkin::Shipped));
    // A name typed after the delete belongs to no record. Change and Delete must both refuse it
    // instead of acting on the row now at the top.
    SetEdit(d, CPersonDlg::IdName, QStringLiteral("王九"));
    Click(d, CPersonDlg::IdChange);
    EXPECT_EQ(d.StatusText(), QStringLiteral("您还没有选择一条记录！"));
    Click(d, CPersonDlg::IdDelete);
    EXPECT_EQ(d.StatusText(), QStringLiteral("您还没有选择一条记录！"));
    const auto sellers = ListStaff(open_->db, StaffKind::Seller);
    ASSERT_EQ(sellers.size(), 2u);
    // The seller who moved up into the first place keeps his name, so "王九" was written nowhere.
    EXPECT_EQ(ToQ(sellers[0].Name()), second);

    // Select a seller and then switch: the fields must be empty, and Add must store nobody among
    // the approvers.
    ClickRow(list, 0);
    Click(d, CPersonDlg::IdApprover);
    EXPECT_EQ(EditText(d, CPersonDlg::IdName), QString());
    Click(d, CPersonDlg::IdAdd);
    EXPECT_EQ(d.StatusText(), QStringLiteral("姓名必须填写！"));
    EXPECT_TRUE(ListStaff(open_->db, StaffKind::Approver).empty());
    EXPECT_TRUE(test::SaveScreenshot(&d, QStringLiteral("person_form_after_switch.png"),
                                     test::ShotSkin::Shipped));
}

// ---- modes -------------------------------------------------------------------------------

TEST_F(FormTest, ModeFormTablesAndTypedDelete) {
    CModeDlg d(state_);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("出入库方式"));
    auto* list = List(d, CModeDlg::IdList);
    for (const char* n : {"采购", "退货", "调拨"}) {
        SetEdit(d, CModeDlg::IdName, QString::fromUtf8(n));
        Click(d, CModeDlg::IdAdd);
        EXPECT_EQ(d.StatusText(), QStringLiteral("添加成功！"));
    }
    // The last name, 调拨, is still in the edit after its add, so clicking again tests the
    // duplicate.
    Click(d, CModeDlg::IdAdd);
    EXPECT_EQ(d.StatusText(), QStringLiteral("出入库方式不能重复添加！"));
    Click(d, CModeDlg::IdModeOut);
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(EditText(d, CModeDlg::IdName), QString());
    SetEdit(d, CModeDlg::IdName, QStringLiteral("调拨"));
    Click(d, CModeDlg::IdAdd);  // 调拨 as a stock-out mode
    // Stock-in and stock-out modes are stored apart, so the same name may exist once in each.
    EXPECT_EQ(ListModes(open_->db, ModeTable::StockOut), std::vector<std::string>{"调拨"});
    Click(d, CModeDlg::IdModeIn);
    // The modes come in the order in which they were added. Sorting by pinyin would put 调拨 (diao)
    // before 退货 (tui).
    ASSERT_EQ(Column(list, 0), (QStringList{QStringLiteral("采购"), QStringLiteral("退货"),
                                            QStringLiteral("调拨")}));

    ClickRow(list, 0);
    EXPECT_EQ(EditText(d, CModeDlg::IdName), QStringLiteral("采购"));
    SetEdit(d, CModeDlg::IdName, QStringLiteral("外购"));
    Click(d, CModeDlg::IdChange);
    EXPECT_EQ(d.StatusText(), QStringLiteral("修改成功！"));
    // Delete takes the typed name, not the selected row, and asks first.
    SetEdit(d, CModeDlg::IdName, QStringLiteral("调拨"));
    // Row 0, now 外购, is still selected while the edit says 调拨. The question names the typed mode,
    // and after Yes that one is gone and the selected one stays.
    MessageService::QueueAnswer(false);
    Click(d, CModeDlg::IdDelete);
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("您确定要删除调拨吗？"));
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(ListModes(open_->db, ModeTable::StockIn).size(), 3u);
    MessageService::QueueAnswer(true);
    Click(d, CModeDlg::IdDelete);
    EXPECT_EQ(d.StatusText(), QStringLiteral("删除成功！"));
    EXPECT_EQ(Column(list, 0), (QStringList{QStringLiteral("外购"), QStringLiteral("退货")}));
    EXPECT_EQ(ListModes(open_->db, ModeTable::StockIn), (std::vector<std::string>{"外购", "退货"}));
    // Nothing is selected after the delete, and the name is gone with it.
    EXPECT_EQ(list->SelectedRow(), -1);
    EXPECT_EQ(EditText(d, CModeDlg::IdName), QString());
    // The two refusals show the order of the checks. With neither a name nor a selection the form
    // complains about the name; once a name is typed, it complains about the missing selection.
    Click(d, CModeDlg::IdDelete);
    EXPECT_EQ(d.StatusText(), QStringLiteral("出入库方式必须填写！"));
    SetEdit(d, CModeDlg::IdName, QStringLiteral("退货"));
    Click(d, CModeDlg::IdDelete);
    EXPECT_EQ(d.StatusText(), QStringLiteral("您还没有选择一个项目！"));
    EXPECT_TRUE(test::SaveScreenshot(&d, QStringLiteral("mode_form.png"), test::ShotSkin::Shipped));
}

// ---- company -------------------------------------------------------------------------------

TEST_F(FormTest, CompanyFormSavesIntoTheStateAtOnce) {
    // Stored straight in the database and not in state_, so the form has to read its first values
    // from there.
    ASSERT_TRUE(SaveCompany(open_->db, {"旧名称", "旧地址", "100000", "010-1"}));
    {
        CCompanyDlg d(state_);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("企业名称"));
        EXPECT_EQ(EditText(d, CCompanyDlg::IdCompany), QStringLiteral("旧名称"));
        SetEdit(d, CCompanyDlg::IdCompany, QStringLiteral("改过的名称"));
        Click(d, CCompanyDlg::IdCancel);
    }
    EXPECT_EQ(LoadCompany(open_->db).name, "旧名称");
    // Neither opening the form nor cancelling it fills the state; only OK does, as the second half
    // shows.
    EXPECT_EQ(state_.company.name, "");
    {
        CCompanyDlg d(state_);
        SetEdit(d, CCompanyDlg::IdCompany, QStringLiteral("鹰隼商贸有限公司"));
        // An empty postcode is a valid entry. It must be saved as empty and not replaced by the
        // old value.
        SetEdit(d, CCompanyDlg::IdZip, QString());
        EXPECT_TRUE(
            test::SaveScreenshot(&d, QStringLiteral("company_form.png"), test::ShotSkin::Shipped));
        Click(d, CCompanyDlg::IdOk);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(state_.company.name, "鹰隼商贸有限公司");
    // The address wasn't touched in the form, yet it reaches the state, because OK hands over the
    // whole record as loaded and edited and not just the changed fields.
    EXPECT_EQ(state_.company.address, "旧地址");
    EXPECT_EQ(state_.company.zip, "");
    EXPECT_EQ(LoadCompany(open_->db).name, "鹰隼商贸有限公司");
}

// ---- receivables and payables ------------------------------------------------------------

class FundFormTest : public FormTest {
protected:
    // The base part must run first, since it connects the state and starts the recording of boxes.
    // The first supplier stored gets id 1, which the tests below use directly when they add or
    // read entries.
    void SetUp() override {
        FormTest::SetUp();
        for (const char* n : {"甲供应商", "丁供应商"}) {
            Partner p;
            p.Name() = n;
            *p.Field("user") = "联系人";
            ASSERT_TRUE(AddPartner(open_->db, true, PartnerType::Supplier, p, {}).ok);
        }
        Partner c;
        c.Name() = "丙客户";
        ASSERT_TRUE(AddPartner(open_->db, true, PartnerType::Customer, c, {}).ok);
    }
    // Leaving out the remark empties it, so a remark from an earlier entry isn't carried into the
    // next one.
    void Amount(CFundDlg& d, const QString& a, const QString& remark = {}) {
        SetEdit(d, CFundDlg::IdAmount, a);
        SetEdit(d, CFundDlg::IdRemark, remark);
    }
};

TEST_F(FundFormTest, TotalsRowFollowsAddChangeDelete) {
    CFundDlg d(state_);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("应收应付款管理"));
    auto* partners = List(d, CFundDlg::IdPartners);
    auto* entries = List(d, CFundDlg::IdEntries);
    // Partners are listed by pinyin, so 丁 (ding) stands before 甲 (jia) although it was stored
    // second. In the tests below row 1 is therefore the partner with id 1.
    EXPECT_EQ(Column(partners, 0),
              (QStringList{QStringLiteral("丁供应商"), QStringLiteral("甲供应商")}));
    EXPECT_EQ(partners->Text(1, 3), QStringLiteral("1"));  // the hidden partner id
    EXPECT_TRUE(partners->isColumnHidden(3));
    // The totals row is there even with no partner chosen. A list with n entries has n + 1 rows,
    // and its last row isn't a record.
    ASSERT_EQ(entries->rowCount(), 1);
    EXPECT_EQ(entries->Text(0, 0), QStringLiteral("合计"));
    EXPECT_EQ(entries->Text(0, 1), QStringLiteral("0.00"));
    const QDate today = QDate::currentDate();
    // The period starts on the first of the current month, so entries made today fall inside it
    // and older ones stay hidden until the date is moved.
    EXPECT_EQ(FindControl<QDateEdit>(&d, CFundDlg::IdStart)->date(),
              QDate(today.year(), today.month(), 1));
    EXPECT_EQ(EditText(d, CFundDlg::IdAmount), QStringLiteral("0"));

    // No partner selected: nothing happens.
    Amount(d, QStringLiteral("10"));
    Click(d, CFundDlg::IdAdd);
    EXPECT_EQ(d.StatusText(), QString());
    EXPECT_EQ(entries->rowCount(), 1);

    ClickRow(partners, 1);  // 甲供应商
    EXPECT_TRUE(Marked(partners, 1));
    Amount(d, QStringLiteral("0"));
    Click(d, CFundDlg::IdAdd);
    EXPECT_EQ(d.StatusText(), QStringLiteral("金额不能为零！"));
    Amount(d, QStringLiteral("100.5"), QStringLiteral("预付"));
    Click(d, CFundDlg::IdAdd);
    EXPECT_EQ(d.StatusText(), QStringLiteral("甲供应商 的记录添加成功！"));
    EXPECT_EQ(EditText(d, CFundDlg::IdAmount), QStringLiteral("0"));  // edits reset
    // The list shows two decimals. 100.5 + 0.333 - 20 = 80.833 appears as 80.83, and negative
    // amounts count against the total.
    Amount(d, QStringLiteral("0.333"));
    Click(d, CFundDlg::IdAdd);
    Amount(d, QStringLiteral("-20"));
    Click(d, CFundDlg::IdAdd);
    ASSERT_EQ(entries->rowCount(), 4);
    EXPECT_EQ(Column(entries, 1), (QStringList{"100.50", "0.33", "-20.00", "80.83"}));
    EXPECT_EQ(entries->Text(0, 0),
              ToQ(FormatFundDate(DateTime::Make(today.year(), today.month(), today.day()))));
    EXPECT_EQ(entries->Text(0, 2), QStringLiteral("预付"));
    EXPECT_EQ(entries->Text(3, 0), QStringLiteral("合计"));

    // Shown again: the sum of the stored amounts.
    ClickRow(partners, 1);
    EXPECT_EQ(entries->Text(3, 1), QStringLiteral("80.83"));
    // The other supplier has no entries, so going there and back shows that the list is refilled
    // for each partner.
    ClickRow(partners, 0);
    EXPECT_EQ(Column(entries, 1), QStringList{"0.00"});
    ClickRow(partners, 1);

    // Change: the totals row, the question, then the change.
    ClickRow(entries, 3);
    Amount(d, QStringLiteral("5"));
    Click(d, CFundDlg::IdChange);
    EXPECT_EQ(d.StatusText(), QStringLiteral("请选择正确的记录，合计行不能修改！"));
    ClickRow(entries, 0);
    // The edit gets the plain amount, 100.5, not the 100.50 of the list column.
    EXPECT_EQ(EditText(d, CFundDlg::IdAmount), QStringLiteral("100.5"));
    EXPECT_EQ(EditText(d, CFundDlg::IdRemark), QStringLiteral("预付"));
    Amount(d, QStringLiteral("0"));
    Click(d, CFundDlg::IdChange);
    EXPECT_EQ(d.StatusText(), QStringLiteral("金额不能为零！"));
    Amount(d, QStringLiteral("50"), QStringLiteral("改为五十"));
    // Unlike the partner form, this one reports a declined question in its status text.
    MessageService::QueueAnswer(false);
    Click(d, CFundDlg::IdChange);
    EXPECT_EQ(d.StatusText(), QStringLiteral("用户停止修改！"));
    EXPECT_EQ(MessageService::LastText(),
              QStringLiteral("您是否要修改 %1 的记录？").arg(entries->Text(0, 0)));
    MessageService::QueueAnswer(true);
    Click(d, CFundDlg::IdChange);
    EXPECT_EQ(d.StatusText(), QStringLiteral("记录修改成功！"));
    // The total follows the change: 50 + 0.333 - 20 = 30.333, shown as 30.33. The entry keeps its
    // place in the list.
    EXPECT_EQ(Column(entries, 1), (QStringList{"50.00", "0.33", "-20.00", "30.33"}));
    EXPECT_EQ(entries->Text(0, 2), QStringLiteral("改为五十"));

    // Delete.
    ClickRow(entries, 3);
    Click(d, CFundDlg::IdDelete);
    EXPECT_EQ(d.StatusText(), QStringLiteral("请选择正确的记录，合计行不能删除！"));
    // Row 1 is the 0.33 entry. Without it the total is 50 - 20 = 30.00.
    ClickRow(entries, 1);
    MessageService::QueueAnswer(false);
    Click(d, CFundDlg::IdDelete);
    EXPECT_EQ(d.StatusText(), QStringLiteral("用户停止删除！"));
    MessageService::QueueAnswer(true);
    Click(d, CFundDlg::IdDelete);
    EXPECT_EQ(d.StatusText(), QStringLiteral("记录删除成功！"));
    EXPECT_EQ(Column(entries, 1), (QStringList{"50.00", "-20.00", "30.00"}));
    // Reads the table over a wide period to show that the deletion and the change were stored, not
    // just displayed.
    const auto stored = ListFundEntries(open_->db, PartnerType::Supplier, "1",
                                        DateTime::Make(2000, 1, 1), DateTime::Make(2100, 1, 1));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].total, 50);
    EXPECT_EQ(stored[1].total, -20);

    // An amount that is not a number gets the standard message and changes nothing.
    Amount(d, QStringLiteral("abc"));
    MessageService::ClearShown();
    Click(d, CFundDlg::IdAdd);
    // A zero amount is refused in the status text, but text that isn't a number raises a box. The
    // 3 rows are the two entries left and the totals.
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(entries->rowCount(), 3);
    EXPECT_TRUE(test::SaveScreenshot(&d, QStringLiteral("fund_form.png"), test::ShotSkin::Shipped));
}

TEST_F(FundFormTest, PeriodAndSideSwitches) {
    // Two entries on either side of a month's end, so that moving a date by one day decides
    // whether an entry is shown.
    ASSERT_TRUE(AddFundEntry(open_->db, PartnerType::Supplier, 7, true, 1, "甲供应商",
                             DateTime::Make(2023, 6, 30), "")
                    .done);
    ASSERT_TRUE(AddFundEntry(open_->db, PartnerType::Supplier, 3, true, 1, "甲供应商",
                             DateTime::Make(2023, 7, 1), "")
                    .done);
    CFundDlg d(state_);
    d.show();
    auto* partners = List(d, CFundDlg::IdPartners);
    auto* entries = List(d, CFundDlg::IdEntries);
    auto* start = FindControl<QDateEdit>(&d, CFundDlg::IdStart);
    auto* end = FindControl<QDateEdit>(&d, CFundDlg::IdEnd);
    ClickRow(partners, 1);
    // Both entries date from 2023, before the preset start, so just the totals row appears.
    EXPECT_EQ(entries->rowCount(), 1);
    // Each change of a period picker shows the entries again at once.
    start->setDate(QDate(2023, 6, 30));
    // The start day itself counts, since the entry of 30 June is included.
    EXPECT_EQ(Column(entries, 1), (QStringList{"7.00", "3.00", "10.00"}));
    end->setDate(QDate(2023, 6, 30));
    // The end day counts too: a period of one day still shows the entry made on it, while that of
    // 1 July drops out.
    EXPECT_EQ(Column(entries, 1), (QStringList{"7.00", "7.00"}));
    EXPECT_EQ(entries->Text(0, 0), QStringLiteral("2023年06月30日"));

    // An entry dated outside the period stays shown (and counted) until shown again.
    Amount(d, QStringLiteral("1"));
    Click(d, CFundDlg::IdAdd);
    EXPECT_EQ(Column(entries, 1), (QStringList{"7.00", "1.00", "8.00"}));

    // The other side refills the partner list and empties the entries: their numbers belong
    // to the other side's table.
    ClickRow(entries, 0);
    Click(d, CFundDlg::IdCustomer);
    EXPECT_EQ(Column(partners, 0), QStringList{QStringLiteral("丙客户")});
    EXPECT_EQ(Column(entries, 1), QStringList{"0.00"});
    EXPECT_EQ(EditText(d, CFundDlg::IdAmount), QStringLiteral("0"));
    MessageService::ClearShown();
    // After the switch no entry is selected, so Delete and Change must both end without asking
    // anything.
    Click(d, CFundDlg::IdDelete);
    Amount(d, QStringLiteral("5"));
    Click(d, CFundDlg::IdChange);
    EXPECT_TRUE(MessageService::Shown().empty());
    ClickRow(partners, 0);
    EXPECT_EQ(Column(entries, 1), QStringList{"0.00"});
    Click(d, CFundDlg::IdSupplier);
    ClickRow(partners, 1);
    // Shown again from the database, the list follows the period strictly, and the 1.00 dated
    // today is gone from the rows and the total.
    EXPECT_EQ(Column(entries, 1), (QStringList{"7.00", "7.00"}));
}

TEST_F(FundFormTest, AfterADeleteNothingIsSelected) {
    for (double a : {7.0, 3.0}) {
        ASSERT_TRUE(AddFundEntry(open_->db, PartnerType::Supplier, a, true, 1, "甲供应商",
                                 DateTime::Make(2023, 6, 30), "")
                        .done);
    }
    CFundDlg d(state_);
    d.show();
    // The entries are from June 2023, so the start has to move back before the partner is clicked.
    FindControl<QDateEdit>(&d, CFundDlg::IdStart)->setDate(QDate(2023, 1, 1));
    auto* entries = List(d, CFundDlg::IdEntries);
    ClickRow(List(d, CFundDlg::IdPartners), 1);
    ASSERT_EQ(Column(entries, 1), (QStringList{"7.00", "3.00", "10.00"}));
    // Deletes the first of two entries, which makes the 3.00 one move up into row 0, where a stale
    // selection would point.
    ClickRow(entries, 0);
    MessageService::QueueAnswer(true);
    Click(d, CFundDlg::IdDelete);
    EXPECT_EQ(Column(entries, 1), (QStringList{"3.00", "3.00"}));
    EXPECT_EQ(entries->SelectedRow(), -1);
    // A change now touches no entry (the 3.00 one keeps its amount).
    Amount(d, QStringLiteral("7"));
    Click(d, CFundDlg::IdChange);
    // Asks the database and not the list, since a wrong change would matter most there. One entry
    // of 3 must remain, not the 7 typed above.
    const auto left = ListFundEntries(open_->db, PartnerType::Supplier, "1",
                                      DateTime::Make(2023, 1, 1), DateTime::Make(2023, 12, 31));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_DOUBLE_EQ(left[0].total, 3);
}

}  // namespace
}  // namespace kestrel
