/*
 * Runs a form on which suppliers or customers are listed, searched, edited, printed and deleted,
 * and answers the report view's request for a partner list. Rows come from the database through
 * Fill; a chosen row is copied into the edits, and ReadEdits copies the edits into card_, which
 * the add, change, delete and print actions work on. One column index ties together the partner
 * fields, the edits and the list columns, so their orders must agree. The outcome of an add,
 * change or delete goes to the status line. The list request is handled outside the dialog, so it
 * can be answered after the form has closed.
 */
#include "gui/master/CClientDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/common/AppState.h"
#include "core/data/CADOXCatalog.h"
#include "core/master/MasterCommon.h"
#include "gui/master/CReportList.h"
#include "gui/reports/CDepotView.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/StatusLine.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

namespace {

// One labelled edit of the form. The id order and the column order differ: id 1046 holds column 8
// and id 1047 holds column 7, so the column has to be given and cannot be worked out from the id.
struct EditDef {
    int id;
    const char* label;
    int column;          // index in PartnerColumns()
    int row, col, span;  // place in the grid of label/edit pairs
};

// The edits in the order of their ids (which is also the tab order).
const EditDef kEdits[kPartnerFieldCount] = {
    {1039, "单位名称：", 0, 0, 0, 3}, {1040, "联系人：", 1, 0, 3, 1},
    {1041, "职务：", 2, 1, 0, 1},     {1042, "电话1：", 3, 1, 1, 1},
    {1043, "电话2：", 4, 1, 2, 1},    {1044, "手机1：", 5, 1, 3, 1},
    {1045, "手机2：", 6, 2, 0, 1},    {1046, "传真：", 8, 2, 1, 1},
    {1047, "小灵通", 7, 2, 2, 1},     {1048, "邮编：", 9, 2, 3, 1},
    {1049, "地址：", 10, 3, 0, 2},    {1050, "主页：", 14, 3, 2, 2},
    {1051, "Email1:", 15, 4, 0, 2},   {1052, "Email2:", 16, 4, 2, 2},
    {1053, "开户行：", 11, 5, 0, 1},  {1054, "帐号：", 12, 5, 1, 1},
    {1055, "纳税号：", 13, 5, 2, 2},
};

struct ColumnDef {
    const char* heading;
    Qt::Alignment align;
    int width;
};

// Must follow the partner field order, since Cells fills a row by field index and OnListRowChosen
// and OnChange read it back by the same index. Column 0 has to stay the name, which the add,
// change and delete actions look up there.
const ColumnDef kListColumns[kPartnerFieldCount] = {
    {"客户名称", Qt::AlignLeft, 150}, {"联系人", Qt::AlignRight, 80},
    {"职务", Qt::AlignRight, 80},     {"电话1", Qt::AlignRight, 80},
    {"电话2", Qt::AlignRight, 80},    {"手机1", Qt::AlignRight, 80},
    {"手机2", Qt::AlignRight, 80},    {"小灵通", Qt::AlignRight, 80},
    {"传真", Qt::AlignRight, 80},     {"邮编", Qt::AlignRight, 80},
    {"地址", Qt::AlignRight, 200},    {"开户行", Qt::AlignRight, 150},
    {"帐号", Qt::AlignRight, 150},    {"税号", Qt::AlignRight, 150},
    {"站点", Qt::AlignRight, 150},    {"Email1", Qt::AlignRight, 150},
    {"Email2", Qt::AlignRight, 150},
};

// The position of an entry is cast straight to PartnerSearchField in OnSearch, so reordering this
// list means reordering that enum too.
const char* const kSearchFields[] = {"单位名称", "联系人", "电话、传真、小灵通",
                                     "手机",     "Email",  "帐号、税号"};

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter in any edit would
// then press one of them. Turning it off leaves Enter without a button until eventFilter makes the
// search button the default.
QPushButton* MakeButton(const char* text, int id, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    SetControlId(b, id);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Needs an open database, which is dereferenced at once, and a state that outlives the form, since
// only a reference is kept. The view may be empty; the browse list is then not installed.
CClientDlg::CClientDlg(AppState& state, ReportViewRef view, std::function<void()> showReportView,
                       QWidget* parent)
    : QDialog(parent), state_(state), view_(view), showReportView_(std::move(showReportView)) {
    setWindowTitle(QStringLiteral("往来客户资料"));
    setProperty("dialogResource", 152);
    // Has to run before Fill and the hint text, which use the widgets created here.
    BuildControls();

    // Opening: the suppliers, the hint, the browse list of the report view.
    Fill(ListPartners(*state_.database, PartnerType::Supplier));
    hint_->setPlainText(QString::fromUtf8(partner_text::kHint));
    if (view_)
        InstallPartnerListReport(*view_, state_);
    searchField_->setCurrentIndex(0);
    // Without a catalog the fund tables cannot be checked, so no warning is shown.
    if (state_.catalog && !HasFundTables(*state_.catalog)) {
        MessageService::Warn(this, QString::fromUtf8(partner_text::kOutdated));
    }
}

CClientDlg::~CClientDlg() = default;

void CClientDlg::BuildControls() {
    // Top row: the partner type and the search.
    auto* typeBox = new QWidget(this);
    auto* typeLayout = new QHBoxLayout(typeBox);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->setSpacing(12);
    // Both radio buttons share typeBox as parent, which makes Qt treat them as one exclusive
    // group.
    supplier_ = new QRadioButton(QStringLiteral("供应商"), typeBox);
    customer_ = new QRadioButton(QStringLiteral("客户"), typeBox);
    SetControlId(supplier_, IdSupplier);
    SetControlId(customer_, IdCustomer);
    supplier_->setChecked(true);
    typeLayout->addWidget(supplier_);
    typeLayout->addWidget(customer_);

    auto* searchLabel = new QLabel(QStringLiteral("查找项目："), this);
    searchField_ = new QComboBox(this);
    SetControlId(searchField_, IdSearchField);
    for (const char* f : kSearchFields) searchField_->addItem(QString::fromUtf8(f));
    searchText_ = new QLineEdit(this);
    SetControlId(searchText_, IdSearchText);
    searchButton_ = MakeButton("查找", IdSearch, this);
    searchField_->installEventFilter(this);
    searchText_->installEventFilter(this);

    auto* top = new QHBoxLayout;
    top->addWidget(typeBox);
    top->addSpacing(16);
    top->addWidget(searchLabel);
    top->addWidget(searchField_);
    top->addWidget(searchText_, 1);
    top->addWidget(searchButton_);

    // The list.
    list_ = new CReportList(IdList, this);
    list_->SetIconsShown(true);
    for (const auto& c : kListColumns)
        list_->AddColumn(QString::fromUtf8(c.heading), c.align, c.width);
    list_->setMinimumHeight(200);

    // The edits, in pairs of label and edit, four pairs to a row.
    auto* editGrid = new QGridLayout;
    editGrid->setHorizontalSpacing(6);
    editGrid->setVerticalSpacing(5);
    for (const auto& e : kEdits) {
        auto* label = new QLabel(QString::fromUtf8(e.label), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(this);
        SetControlId(edit, e.id);
        // Counts UTF-16 units, not bytes, so 255 Chinese characters become 765 bytes in UTF-8. The
        // limit also cuts longer text put in by setText.
        edit->setMaxLength(255);
        label->setBuddy(edit);
        // Stored by partner column rather than by table position, so that ReadEdits and ShowEdits
        // can use one index for edit and field.
        edits_[e.column] = edit;
        editGrid->addWidget(label, e.row, e.col * 2);
        // Each pair takes two grid columns, label then edit, and a wide edit also covers the label
        // columns of the pairs it spans. For the name, col 0 and span 3 put the label in column 0
        // and the edit in columns 1 to 5; the contact at col 3 follows in 6 and 7.
        editGrid->addWidget(edit, e.row, e.col * 2 + 1, 1, e.span * 2 - 1);
    }
    for (int c = 0; c < 4; ++c) editGrid->setColumnStretch(c * 2 + 1, 1);

    status_ = new QLineEdit(this);
    SetControlId(status_, IdStatus);
    status_->setReadOnly(true);
    // Reachable by mouse, so the text can be selected and copied, but skipped by Tab.
    status_->setFocusPolicy(Qt::ClickFocus);
    status_->setStyleSheet(QStringLiteral("QLineEdit { color: #1a3d8f; }"));
    hint_ = new QPlainTextEdit(this);
    SetControlId(hint_, IdHint);
    hint_->setReadOnly(true);
    hint_->setFocusPolicy(Qt::NoFocus);
    hint_->setFixedHeight(hint_->fontMetrics().lineSpacing() * 2 + 14);

    auto* editBox = new QGroupBox(QStringLiteral("客户资料"), this);
    auto* editBoxLayout = new QVBoxLayout(editBox);
    editBoxLayout->addLayout(editGrid);

    // The buttons, at the right of the edits.
    auto* add = MakeButton("添加", IdAdd, this);
    auto* change = MakeButton("修改", IdChange, this);
    auto* del = MakeButton("删除", IdDelete, this);
    auto* print = MakeButton("打印", IdPrint, this);
    auto* preview = MakeButton("打印预览", IdPreview, this);
    auto* browse = MakeButton("浏览模式", IdBrowse, this);
    auto* close = MakeButton("关闭", IdClose, this);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    for (auto* b : {add, change, del}) buttons->addWidget(b);
    buttons->addSpacing(10);
    for (auto* b : {print, preview, browse}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* middle = new QHBoxLayout;
    middle->addWidget(editBox, 1);
    middle->addLayout(buttons);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(8);
    root->addLayout(top);
    root->addWidget(list_, 1);
    root->addLayout(middle);
    root->addWidget(status_);
    root->addWidget(hint_);
    resize(880, 640);

    // Tab order follows the form: type, search, list, edits, buttons.
    QWidget* order[] = {supplier_, customer_, searchField_, searchText_, searchButton_, list_};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    QWidget* prev = list_;
    for (const auto& e : kEdits) {
        setTabOrder(prev, edits_[e.column]);
        prev = edits_[e.column];
    }
    for (QWidget* b :
         std::initializer_list<QWidget*>{add, change, del, print, preview, browse, close}) {
        setTabOrder(prev, b);
        prev = b;
    }

    // Uses clicked, not toggled: toggled would fire for both buttons on one switch and would also
    // react to setChecked in code.
    connect(supplier_, &QRadioButton::clicked, this, &CClientDlg::OnTypeChanged);
    connect(customer_, &QRadioButton::clicked, this, &CClientDlg::OnTypeChanged);
    connect(searchButton_, &QPushButton::clicked, this, &CClientDlg::OnSearch);
    connect(list_, &CReportList::rowChosen, this, &CClientDlg::OnListRowChosen);
    connect(add, &QPushButton::clicked, this, &CClientDlg::OnAdd);
    connect(change, &QPushButton::clicked, this, &CClientDlg::OnChange);
    connect(del, &QPushButton::clicked, this, &CClientDlg::OnDelete);
    connect(browse, &QPushButton::clicked, this, &CClientDlg::OnBrowse);
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(false); });
    connect(preview, &QPushButton::clicked, this, [this] { OnPrint(true); });
    connect(close, &QPushButton::clicked, this, &CClientDlg::OnClose);
}

// Makes the search button the default only while the focus is in one of the two search controls.
bool CClientDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the search field list or the search text runs the search.
    if (event->type() == QEvent::FocusIn && (watched == searchField_ || watched == searchText_)) {
        searchButton_->setDefault(true);
    } else if (event->type() == QEvent::FocusOut &&
               (watched == searchField_ || watched == searchText_)) {
        // Moving from one search control to the other keeps the default. The same holds when the
        // whole window loses the focus, as focusWidget then still names the search control.
        QWidget* next = focusWidget();
        if (next != searchField_ && next != searchText_)
            searchButton_->setDefault(false);
    }
    return QDialog::eventFilter(watched, event);
}

PartnerType CClientDlg::Type() const {
    return customer_->isChecked() ? PartnerType::Customer : PartnerType::Supplier;
}

QString CClientDlg::StatusText() const {
    return status_->text();
}

void CClientDlg::SetStatus(const std::string& text) {
    ui::ShowStatus(status_, ToQ(text));
}

QStringList CClientDlg::Cells(const Partner& p) {
    QStringList cells;
    for (const auto& f : p.fields) cells << ToQ(f);
    return cells;
}

void CClientDlg::Fill(const std::vector<Partner>& partners) {
    list_->Clear();
    for (const auto& p : partners) list_->AppendRow(Cells(p));
}

// Overwrites all of card_ with the present edit texts. Later edits do not reach card_ until this
// runs again.
void CClientDlg::ReadEdits() {
    for (int i = 0; i < kPartnerFieldCount; ++i) card_.fields[i] = ToUtf8(edits_[i]->text());
}

void CClientDlg::ShowEdits(const Partner& p) {
    for (int i = 0; i < kPartnerFieldCount; ++i) edits_[i]->setText(ToQ(p.fields[i]));
}

void CClientDlg::ClearEdits() {
    for (auto* e : edits_) e->clear();
}

// The edits are read before they are cleared, so CardValues still returns the last texts after the
// switch.
void CClientDlg::OnTypeChanged() {
    ReadEdits();
    Fill(ListPartners(*state_.database, Type()));
    // The fields showed a partner of the other side: nothing of it may be added or changed here.
    ClearEdits();
}

void CClientDlg::OnSearch() {
    ReadEdits();
    // A combo box without a selection reports -1, which is raised to 0, the first search field.
    const auto field = static_cast<PartnerSearchField>(std::max(0, searchField_->currentIndex()));
    Fill(SearchPartners(*state_.database, Type(), field, ToUtf8(searchText_->text())));
}

// Goes by the list's own selection instead of the row passed in. The edits are filled from the
// list texts without a new database query, and card_ stays as it was.
void CClientDlg::OnListRowChosen(int) {
    const int row = list_->SelectedRow();
    if (row < 0)
        return;
    list_->MarkRow(row);
    Partner p;
    for (int i = 0; i < kPartnerFieldCount; ++i) p.fields[i] = ToUtf8(list_->Text(row, i));
    ShowEdits(p);
}

void CClientDlg::OnAdd() {
    ReadEdits();
    // With no catalog to ask, the fund tables are taken to exist.
    const bool fund = state_.catalog ? HasFundTables(*state_.catalog) : true;
    const auto r = AddPartner(*state_.database, fund, Type(), card_, list_->ColumnTexts(0));
    // After a refusal the edits keep their texts, so the user can correct them and try again.
    if (r.ok) {
        list_->AppendRow(Cells(card_));
        ClearEdits();
    }
    SetStatus(r.text);
}

// The selected row supplies the old name and the values as read, the edits supply the new ones.
// With no selection the row is -1, the old name is empty and a null pointer is passed in place of
// the old values.
void CClientDlg::OnChange() {
    ReadEdits();
    const int row = list_->SelectedRow();
    const std::string oldName = row >= 0 ? ToUtf8(list_->Text(row, 0)) : std::string();
    // The list row holds the partner as it was read, every field as stored.
    Partner asRead;
    for (int i = 0; row >= 0 && i < kPartnerFieldCount; ++i)
        asRead.fields[i] = ToUtf8(list_->Text(row, i));
    const auto r = ChangePartner(*state_.database, Type(), oldName, card_, list_->ColumnTexts(0),
                                 row, row >= 0 ? &asRead : nullptr);
    if (r.ok)
        list_->SetRowTexts(row, Cells(card_));
    if (r.current) {
        // Another user changed the partner: the row and the fields show it as it is now.
        list_->SetRowTexts(row, Cells(*r.current));
        // Keeps card_ equal to the edits, which now show the stored values instead of the user's
        // input.
        card_ = *r.current;
        ShowEdits(*r.current);
    }
    SetStatus(r.text);
}

// Deletes by the name in the edit, not by the selected row. A non-empty precheck text stops the
// action before the question is asked.
void CClientDlg::OnDelete() {
    ReadEdits();
    const int row = list_->SelectedRow();
    const std::string name = card_.Name();
    const std::string pre = DeletePartnerPrecheck(name, row >= 0);
    if (!pre.empty()) {
        SetStatus(pre);
        return;
    }
    const QString question = ToQ(master::Format(partner_text::kDeleteQuestion, name.c_str()));
    if (!MessageService::AskYesNo(this, question))
        return;
    const auto r = DeletePartner(*state_.database, Type(), name, true);
    if (r.ok) {
        // The row of the partner deleted, which is the selected one unless the name edit was
        // changed since the row was clicked.
        int shown = -1;
        if (ToUtf8(list_->Text(row, 0)) == name) {
            shown = row;
        } else {
            // Looks for the first row with that name. If row 2 is selected but the edit was
            // retyped to the name in row 5, row 5 goes and row 2 stays. A name not in the list,
            // perhaps after a narrow search, removes no row.
            for (int i = 0; i < list_->rowCount() && shown < 0; ++i) {
                if (ToUtf8(list_->Text(i, 0)) == name)
                    shown = i;
            }
        }
        if (shown >= 0)
            list_->RemoveRow(shown);
        list_->Deselect();
        ClearEdits();
    }
    SetStatus(r.text);
}

void CClientDlg::OnBrowse() {
    ReadEdits();
    if (showReportView_)
        showReportView_();
    // Posted after the report view has been brought up, and view_ is tested only then. The
    // parameter is 1 for customers and 0 for suppliers, as RunPartnerList expects.
    if (view_)
        view_->PostRequest(CDepotView::RequestPartnerList, Type() == PartnerType::Customer ? 1 : 0);
    OnClose();
}

// Reads the edits afresh, so the card prints what is typed even if it was never saved.
PrintJob CClientDlg::SourcePrintJob() {
    ReadEdits();
    PrintJob job;
    job.heading = CurrentPageHeading(state_);
    job.mode = printmode::PartnerCard;
    job.partner = card_;
    return job;
}

void CClientDlg::OnPrint(bool preview) {
    if (preview)
        PreviewSource(PrintDialogParent(this));
    else
        PrintSource(PrintDialogParent(this), true);
}

void CClientDlg::OnClose() {
    close();
}

namespace {

// A static inside a function is ready whenever it is first used, whatever the order in which
// namespace-scope objects such as the registrar are set up. It stays null until
// InstallPartnerListReport runs.
AppState*& PartnerListState() {
    static AppState* state = nullptr;
    return state;
}

// Without a state or an open database the request is dropped and the view is left unchanged.
void RunPartnerList(AppState* state, CDepotView& view, long param1) {
    if (!state || !state->database)
        return;
    view.ShowReport(BuildPartnerListReport(*state->database,
                                           param1 ? PartnerType::Customer : PartnerType::Supplier));
}

// Every report view starts with the partner list handler.
const ViewRequestRegistrar partnerListRequest(CDepotView::RequestPartnerList,
                                              [](CDepotView& view, long param1, long) {
                                                  // The pointer is read when a request arrives, not
                                                  // when the handler is registered, so a state
                                                  // installed later is still picked up.
                                                  RunPartnerList(PartnerListState(), view, param1);
                                              });

}  // namespace

// The given view is bound to this state, while the shared pointer moves to the latest one. After
// installs with states A and B on two views, the first still answers from A. Both keep only an
// address, so the state must outlive any request.
void InstallPartnerListReport(CDepotView& view, AppState& state) {
    PartnerListState() = &state;
    view.SetRequestHandler(
        CDepotView::RequestPartnerList,
        [&state](CDepotView& v, long param1, long) { RunPartnerList(&state, v, param1); });
}

}  // namespace kestrel
