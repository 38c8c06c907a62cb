/*
 * Edits two lists of mode names, one for stock-in and one for stock-out, shown one at a time. The
 * checked radio button alone says which table is meant: Table() reads it afresh for the listing
 * and for each add, change or delete. The handlers take the name from the field and, where needed,
 * the row from the list, and pass them to the database functions. They alter the list only when
 * the result is ok, so it follows the database without being read again, and they show the
 * result's text either way.
 */
#include "gui/master/CModeDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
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

static QPushButton* MakeButton(const char* text, int id, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    SetControlId(b, id);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in the name
    // field would then press one of these.
    b->setAutoDefault(false);
    return b;
}

CModeDlg::CModeDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("出入库方式"));
    setProperty("dialogResource", 153);

    auto* kindBox = new QWidget(this);
    auto* kindLayout = new QHBoxLayout(kindBox);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->setSpacing(12);
    in_ = new QRadioButton(QStringLiteral("入库方式"), kindBox);
    out_ = new QRadioButton(QStringLiteral("出库方式"), kindBox);
    SetControlId(in_, IdModeIn);
    SetControlId(out_, IdModeOut);
    in_->setChecked(true);
    kindLayout->addWidget(in_);
    kindLayout->addWidget(out_);
    kindLayout->addStretch(1);

    list_ = new CReportList(IdList, this);
    list_->AddColumn(QStringLiteral("出入库方式"), Qt::AlignLeft, 280);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setMinimumSize(300, 240);

    auto* label = new QLabel(QStringLiteral("出入库方式："), this);
    name_ = new QLineEdit(this);
    SetControlId(name_, IdName);
    // The limit counts UTF-16 units, not bytes: 255 common Chinese characters become 765 bytes in
    // UTF-8.
    name_->setMaxLength(255);
    label->setBuddy(name_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(label);
    nameRow->addWidget(name_, 1);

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
    // Keeps the line out of the Tab chain, while a click still lets its text be selected and
    // copied.
    status_->setFocusPolicy(Qt::ClickFocus);
    status_->setStyleSheet(QStringLiteral("QLineEdit { color: #1a3d8f; }"));

    auto* left = new QVBoxLayout;
    left->addWidget(list_, 1);
    left->addLayout(nameRow);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(buttons);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->addWidget(kindBox);
    root->addLayout(middle, 1);
    root->addWidget(status_);

    setTabOrder(list_, name_);
    setTabOrder(name_, in_);
    setTabOrder(in_, out_);
    setTabOrder(out_, add);
    setTabOrder(add, change);
    setTabOrder(change, del);
    setTabOrder(del, close);

    // clicked comes from the user's action and not from setChecked, so the constructor has to fill
    // the list itself with the ShowTable call at its end.
    connect(in_, &QRadioButton::clicked, this, &CModeDlg::ShowTable);
    connect(out_, &QRadioButton::clicked, this, &CModeDlg::ShowTable);
    connect(list_, &CReportList::rowChosen, this, &CModeDlg::OnListRowChosen);
    connect(add, &QPushButton::clicked, this, &CModeDlg::OnAdd);
    connect(change, &QPushButton::clicked, this, &CModeDlg::OnChange);
    connect(del, &QPushButton::clicked, this, &CModeDlg::OnDelete);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    ShowTable();
}

ModeTable CModeDlg::Table() const {
    return out_->isChecked() ? ModeTable::StockOut : ModeTable::StockIn;
}

QString CModeDlg::StatusText() const {
    return status_->text();
}

void CModeDlg::SetStatus(const std::string& text) {
    ui::ShowStatus(status_, ToQ(text));
}

// The name is cleared along with the list, so that one picked from the first table is not left
// ready for use on the other.
void CModeDlg::ShowTable() {
    list_->Clear();
    name_->clear();
    for (const auto& name : ListModes(*state_.database, Table())) list_->AppendRow({ToQ(name)});
}

void CModeDlg::OnListRowChosen(int) {
    // The row is asked of the list, not taken from the signal; a negative row means no selection,
    // and the field then keeps its text.
    const int row = list_->SelectedRow();
    if (row >= 0)
        name_->setText(list_->Text(row, 0));
}

void CModeDlg::OnAdd() {
    const std::string name = ToUtf8(name_->text());
    const auto r = AddMode(*state_.database, Table(), name, list_->ColumnTexts(0));
    if (r.ok)
        list_->AppendRow({ToQ(name)});
    SetStatus(r.text);
}

void CModeDlg::OnChange() {
    const std::string name = ToUtf8(name_->text());
    const int row = list_->SelectedRow();
    // Without a selection ChangeMode gets an empty old name and a negative row, and its answer
    // supplies the status text.
    const std::string oldName = row >= 0 ? ToUtf8(list_->Text(row, 0)) : std::string();
    const auto r = ChangeMode(*state_.database, Table(), oldName, name, list_->ColumnTexts(0), row);
    if (r.ok)
        list_->SetText(row, 0, ToQ(name));
    SetStatus(r.text);
}

void CModeDlg::OnDelete() {
    const std::string name = ToUtf8(name_->text());
    const int row = list_->SelectedRow();
    // Vouchers name their mode: a delete is asked first, as every other delete is.
    if (!name.empty() && row >= 0 &&
        !MessageService::AskYesNo(this,
                                  ToQ(master::Format(mode_text::kDeleteQuestion, name.c_str()))))
        return;
    const auto r = DeleteMode(*state_.database, Table(), name, row);
    if (r.ok) {
        // The row is looked up by name because the field's text, not the selected row's, was given
        // as the name to delete. The loop stops at the first match, as a removal shifts the rows
        // after it.
        for (int i = 0; i < list_->rowCount(); ++i) {
            if (ToUtf8(list_->Text(i, 0)) == name) {
                list_->RemoveRow(i);
                break;
            }
        }
        list_->Deselect();
        name_->clear();
    }
    SetStatus(r.text);
}

}  // namespace kestrel
