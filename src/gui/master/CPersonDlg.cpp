/*
 * Edits the staff lists of three kinds, showing one kind at a time in a list with a row of text
 * fields for a single member. ShowKind loads a kind, choosing a row copies its cells into the
 * fields, and the handlers turn the fields back into a StaffMember for the database functions. The
 * list is updated in place from the result, without a new query. Its cells also serve as the
 * record of what was read, which OnChange passes along so that another user's change can be
 * noticed.
 */
#include "gui/master/CPersonDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/common/AppState.h"
#include "core/master/MasterCommon.h"
#include "gui/master/CReportList.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/StatusLine.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

namespace {

// Labels, columns, edits and StaffMember::fields share one index order, with the name at 0; a
// field moved in one must be moved in all.
const char* const kLabels[kStaffFieldCount] = {"姓名：",     "职务：", "手机：", "办公电话：",
                                               "住宅电话：", "Email:", "备注："};
struct Col {
    const char* heading;
    int width;
};
const Col kColumns[kStaffFieldCount] = {{"姓名", 80},     {"职务", 80},     {"手机", 80},
                                        {"办公电话", 80}, {"住宅电话", 80}, {"Email", 100},
                                        {"备注", 200}};

QPushButton* MakeButton(const char* text, int id, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    SetControlId(b, id);
    // Stops Enter in a text field from pressing a button, which a QDialog's auto-default buttons
    // would otherwise allow.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

CPersonDlg::CPersonDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("人员资料"));
    setProperty("dialogResource", 164);

    auto* kindBox = new QGroupBox(QStringLiteral("人员类别"), this);
    auto* kindLayout = new QHBoxLayout(kindBox);
    const char* kindNames[] = {"审批人", "销售员", "采购员"};
    for (int k = 0; k < 3; ++k) {
        kinds_[k] = new QRadioButton(QString::fromUtf8(kindNames[k]), kindBox);
        // k serves as button index, offset from IdApprover and StaffKind value at once, so the
        // captions, the control ids and the enum must keep the same order.
        SetControlId(kinds_[k], IdApprover + k);
        kindLayout->addWidget(kinds_[k]);
        connect(kinds_[k], &QRadioButton::clicked, this,
                [this, k] { ShowKind(static_cast<StaffKind>(k)); });
    }
    kindLayout->addStretch(1);
    // setChecked does not emit clicked, so ShowKind is not run here, before the list and the edits
    // exist.
    kinds_[0]->setChecked(true);

    list_ = new CReportList(IdList, this);
    for (const auto& c : kColumns)
        list_->AddColumn(QString::fromUtf8(c.heading), Qt::AlignLeft, c.width);
    list_->setMinimumSize(620, 220);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < kStaffFieldCount; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kLabels[i]), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edits_[i] = new QLineEdit(this);
        edits_[i]->setMaxLength(255);
        SetControlId(edits_[i], IdName + i);
        label->setBuddy(edits_[i]);
        // Two fields to a grid row, each a label and an edit: field 3 gives row 1, label column 2
        // and edit column 3. The last field, 6, falls on row 3 and its edit spans columns 1 to 3.
        const int row = i / 2, col = (i % 2) * 2;
        if (i == kStaffFieldCount - 1) {  // the remark takes the whole last row
            grid->addWidget(label, row, 0);
            grid->addWidget(edits_[i], row, 1, 1, 3);
        } else {
            grid->addWidget(label, row, col);
            grid->addWidget(edits_[i], row, col + 1);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* editBox = new QGroupBox(QStringLiteral("人员信息"), this);
    editBox->setLayout(grid);

    auto* add = MakeButton("添加", IdAdd, this);
    auto* change = MakeButton("修改", IdChange, this);
    auto* del = MakeButton("删除", IdDelete, this);
    auto* close = MakeButton("关闭", IdClose, this);
    auto* buttons = new QVBoxLayout;
    for (auto* b : {add, change, del}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);

    status_ = new QLineEdit(this);
    SetControlId(status_, IdStatus);
    status_->setReadOnly(true);
    status_->setFocusPolicy(Qt::ClickFocus);
    status_->setStyleSheet(QStringLiteral("QLineEdit { color: #1a3d8f; }"));

    auto* middle = new QHBoxLayout;
    middle->addWidget(editBox, 1);
    middle->addLayout(buttons);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->addWidget(kindBox);
    root->addWidget(list_, 1);
    root->addLayout(middle);
    root->addWidget(status_);

    // Chains list, fields and buttons in the order they are used; each setTabOrder call links one
    // pair, so prev has to move on every time.
    QWidget* prev = list_;
    setTabOrder(kinds_[2], list_);
    for (auto* e : edits_) {
        setTabOrder(prev, e);
        prev = e;
    }
    for (QWidget* b : std::initializer_list<QWidget*>{add, change, del, close}) {
        setTabOrder(prev, b);
        prev = b;
    }

    connect(list_, &CReportList::rowChosen, this, &CPersonDlg::OnListRowChosen);
    connect(add, &QPushButton::clicked, this, &CPersonDlg::OnAdd);
    connect(change, &QPushButton::clicked, this, &CPersonDlg::OnChange);
    connect(del, &QPushButton::clicked, this, &CPersonDlg::OnDelete);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Comes last because it clears and fills the list and the edits built above.
    ShowKind(StaffKind::Approver);
}

// The radio buttons are the only record of the kind shown; Approver is the fallback if none is
// checked.
StaffKind CPersonDlg::Kind() const {
    for (int k = 0; k < 3; ++k) {
        if (kinds_[k]->isChecked())
            return static_cast<StaffKind>(k);
    }
    return StaffKind::Approver;
}

QString CPersonDlg::StatusText() const {
    return status_->text();
}

void CPersonDlg::SetStatus(const std::string& text) {
    ui::ShowStatus(status_, ToQ(text));
}

QStringList CPersonDlg::Cells(const StaffMember& m) {
    QStringList cells;
    for (const auto& f : m.fields) cells << ToQ(f);
    return cells;
}

StaffMember CPersonDlg::ReadEdits() const {
    StaffMember m;
    for (int i = 0; i < kStaffFieldCount; ++i) m.fields[i] = ToUtf8(edits_[i]->text());
    return m;
}

// Checking the button first keeps Kind() in step with the list about to be filled. It cannot call
// back into this method, since setChecked does not emit clicked.
void CPersonDlg::ShowKind(StaffKind kind) {
    kinds_[static_cast<int>(kind)]->setChecked(true);
    list_->Clear();
    // The fields showed a member of another list: nothing of it may be added or changed here.
    for (auto* e : edits_) e->clear();
    for (const auto& m : ListStaff(*state_.database, kind)) list_->AppendRow(Cells(m));
}

void CPersonDlg::OnListRowChosen(int) {
    const int row = list_->SelectedRow();
    // With no row selected the fields keep what was typed.
    if (row < 0)
        return;
    for (int i = 0; i < kStaffFieldCount; ++i) edits_[i]->setText(list_->Text(row, i));
}

void CPersonDlg::OnAdd() {
    // The same StaffMember goes to the database and, on success, into the list, so the new row
    // shows what was sent. The fields stay filled afterwards.
    const StaffMember m = ReadEdits();
    const auto r = AddStaff(*state_.database, Kind(), m, list_->ColumnTexts(0));
    if (r.ok)
        list_->AppendRow(Cells(m));
    SetStatus(r.text);
}

void CPersonDlg::OnChange() {
    const StaffMember m = ReadEdits();
    const int row = list_->SelectedRow();
    const std::string oldName = row >= 0 ? ToUtf8(list_->Text(row, 0)) : std::string();
    // The list row holds the member as it was read, every field as stored.
    StaffMember asRead;
    // The row test sits in the loop condition, so without a selection nothing is read and asRead
    // stays unused; ChangeStaff then gets a null pointer in its place.
    for (int i = 0; row >= 0 && i < kStaffFieldCount; ++i)
        asRead.fields[i] = ToUtf8(list_->Text(row, i));
    const auto r = ChangeStaff(*state_.database, Kind(), oldName, m, list_->ColumnTexts(0), row,
                               row >= 0 ? &asRead : nullptr);
    if (r.ok)
        list_->SetRowTexts(row, Cells(m));
    if (r.current) {
        // Another user changed the member: the row and the fields show it as it is now.
        list_->SetRowTexts(row, Cells(*r.current));
        // Replaces what the user typed, so a second press of the change button starts from the
        // member's present values and not from the outdated ones.
        for (int i = 0; i < kStaffFieldCount; ++i) edits_[i]->setText(ToQ(r.current->fields[i]));
    }
    SetStatus(r.text);
}

void CPersonDlg::OnDelete() {
    const int row = list_->SelectedRow();
    if (row < 0) {
        SetStatus(staff_text::kNoSelection);
        return;
    }
    // The name is taken from the selected row and not from the field, so text edited there has no
    // effect on who is deleted.
    const std::string name = ToUtf8(list_->Text(row, 0));
    if (!MessageService::AskYesNo(this,
                                  ToQ(master::Format(staff_text::kDeleteQuestion, name.c_str())))) {
        return;
    }
    const auto r = DeleteStaff(*state_.database, Kind(), name);
    if (r.ok) {
        list_->RemoveRow(row);
        // Emptied only after a successful delete; on failure the row and the fields stay for
        // another try.
        for (auto* e : edits_) e->clear();
    }
    SetStatus(r.text);
}

}  // namespace kestrel
