/*
 * Shows a list of users beside fifty tickable rights, through which users are added, changed,
 * renamed and deleted or given a password. Choosing a user copies the name into the name field and
 * loads that user's rights into the ticks; the button handlers read these widgets back, hand the
 * values to UserAdmin and show its answer in the status line. Adding, changing and deleting go by
 * the typed name, while renaming and setting a password start from the selected row. The list is
 * read from the database once, when the dialog opens, and then edited in place, so a handler that
 * adds, renames or removes a user must also update the rows.
 */
#include "gui/app/CPowerDlg.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>

#include "core/common/AppState.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

namespace {

QString FromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// A report-style list: one column, grid lines, whole-row selection, a header that can be
// dragged.
QTableWidget* MakeList(QWidget* parent, const QString& heading, int width) {
    auto* list = new QTableWidget(0, 1, parent);
    list->setHorizontalHeaderLabels({heading});
    list->horizontalHeader()->setSectionsMovable(true);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->setColumnWidth(0, width);
    // The one column fills the list when the list is wider than the column.
    list->horizontalHeader()->setStretchLastSection(true);
    // The starting width is also the least width, so dragging the header cannot make the column
    // narrower than the caller asked for.
    list->horizontalHeader()->setMinimumSectionSize(width);
    list->verticalHeader()->hide();
    // Row height follows the font, with 6 pixels to spare, so that larger fonts are not cut off.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    return list;
}

}  // namespace

// Without a database admin_ stays empty. The dialog still opens, with no users listed, so each
// handler has to test admin_ before using it.
CPowerDlg::CPowerDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    if (state_.database != nullptr)
        admin_.emplace(*state_.database);
    setWindowTitle(QStringLiteral("权限分配"));
    ui::SetControlId(this, IdDialog);

    users_ = MakeList(this, QStringLiteral("姓名"), 150);
    ui::SetControlId(users_, IdUserList);
    const int scrollBar = users_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room for the 150 pixel column, the frame on both sides and a vertical scroll bar, so that a
    // long list does not cover the names or need sideways scrolling.
    users_->setFixedWidth(150 + 2 * users_->frameWidth() + scrollBar);

    rights_ = MakeList(this, QStringLiteral("权限"), 300);
    ui::SetControlId(rights_, IdRightsList);
    rights_->setMinimumWidth(300 + 2 * rights_->frameWidth() + scrollBar);

    userName_ = new QLineEdit(this);
    ui::SetControlId(userName_, IdUserName);
    userName_->setMaxLength(255);

    status_ = new QLineEdit(this);
    ui::SetControlId(status_, IdStatus);
    status_->setReadOnly(true);
    // The status line takes no focus, by mouse or by Tab; it only shows the outcome of the last
    // action.
    status_->setFocusPolicy(Qt::NoFocus);

    auto* add = new QPushButton(QStringLiteral("添加"), this);
    auto* change = new QPushButton(QStringLiteral("修改"), this);
    auto* remove = new QPushButton(QStringLiteral("删除"), this);
    auto* rename = new QPushButton(QStringLiteral("改名"), this);
    auto* password = new QPushButton(QStringLiteral("设置密码"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    ui::SetControlId(rename, IdRename);
    ui::SetControlId(password, IdSetPassword);
    ui::SetControlId(add, IdAdd);
    ui::SetControlId(change, IdChange);
    ui::SetControlId(remove, IdDelete);
    ui::SetControlId(close, IdClose);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the name field
    // would then press one of them. With this off, an action runs only when its own button is
    // used.
    for (QPushButton* b : {add, change, remove, rename, password, close}) b->setAutoDefault(false);

    // Users on the left with the name below them, rights on the right, then the status line
    // and the buttons.
    auto* left = new QVBoxLayout;
    left->addWidget(users_, 1);
    auto* nameRow = new QFormLayout;
    auto* nameLabel = new QLabel(QStringLiteral("用户名："), this);
    nameLabel->setBuddy(userName_);
    nameRow->addRow(nameLabel, userName_);
    left->addLayout(nameRow);

    auto* lists = new QHBoxLayout;
    lists->addLayout(left);
    lists->addWidget(rights_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {add, change, remove, rename, password, close}) buttons->addWidget(b);

    auto* main = new QVBoxLayout(this);
    main->addLayout(lists, 1);
    main->addWidget(status_);
    main->addLayout(buttons);

    setTabOrder(users_, userName_);
    setTabOrder(userName_, rights_);
    setTabOrder(rights_, add);
    setTabOrder(add, change);
    setTabOrder(change, remove);
    setTabOrder(remove, rename);
    setTabOrder(rename, password);
    setTabOrder(password, close);

    // The 50 rights, unchecked.
    const auto& labels = RightLabels();
    // Row i holds right i: the row number is also the index into RightLabels() and RightFlags.
    // CheckedRights() and SetCheckedRights() depend on this order, so the rows must not be sorted
    // or moved.
    rights_->setRowCount(kRightColumnCount);
    for (int i = 0; i < kRightColumnCount; ++i) {
        auto* item = new QTableWidgetItem(QString::fromUtf8(labels[i]));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Each row must get its item here, because the ticks are later read and set through
        // item(i, 0) without a null test.
        rights_->setItem(i, 0, item);
    }

    // Every user of table power, in table order.
    std::vector<std::string> names;
    if (admin_)
        admin_->ListUsers(names);
    users_->setRowCount(static_cast<int>(names.size()));
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        users_->setItem(i, 0, new QTableWidgetItem(FromUtf8(names[i])));
    }

    // Connected after the rows are filled in, so that building the list does not load anyone's
    // rights.
    connect(users_, &QTableWidget::itemSelectionChanged, this, [this] { OnUserSelected(); });
    // Clicking the row that is already selected changes no selection, so the click is handled too:
    // it loads the stored rights again and drops ticks that were not saved.
    connect(users_, &QTableWidget::cellClicked, this, [this](int, int) { OnUserSelected(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(rename, &QPushButton::clicked, this, [this] { OnRename(); });
    connect(password, &QPushButton::clicked, this, [this] { OnSetPassword(); });
    // Closing has nothing to save or undo, since each button has already carried out its change
    // through UserAdmin.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    resize(sizeHint().expandedTo(QSize(560, 480)));

    // No user is highlighted until one is chosen: the rights shown (none) belong to nobody, and
    // the first key press goes to the name.
    users_->clearSelection();
    // Clearing the selection still leaves a current cell, so that is reset as well.
    // OnUserSelected() may run from this and returns at once on an empty selection.
    users_->setCurrentItem(nullptr);
    userName_->setFocus();
}

std::string CPowerDlg::UserNameText() const {
    return userName_->text().toStdString();
}

void CPowerDlg::ShowStatus(const std::string& text) {
    status_->setText(FromUtf8(text));
}

// Reads the ticks as they stand on screen, saved or not; flag i comes from row i.
RightFlags CPowerDlg::CheckedRights() const {
    RightFlags flags{};
    for (int i = 0; i < kRightColumnCount; ++i) {
        flags[i] = rights_->item(i, 0)->checkState() == Qt::Checked;
    }
    return flags;
}

void CPowerDlg::SetCheckedRights(const RightFlags& flags) {
    for (int i = 0; i < kRightColumnCount; ++i) {
        rights_->item(i, 0)->setCheckState(flags[i] ? Qt::Checked : Qt::Unchecked);
    }
}

// Runs on a change of selection and on a click. An empty selection leaves the name and the ticks
// alone, which lets other code clear the selection without wiping what was typed.
void CPowerDlg::OnUserSelected() {
    const QList<QTableWidgetItem*> selected = users_->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    userName_->setText(name);
    if (!admin_)
        return;
    RightFlags flags{};
    const AdminResult result = admin_->LoadRights(name.toStdString(), flags);
    if (!result.ok) {
        ShowStatus(result.text);
        return;
    }
    SetCheckedRights(flags);
}

// Adds the typed name with the rights ticked at this moment, so ticks loaded from a selected user
// serve as a template for the new one.
void CPowerDlg::OnAdd() {
    const std::string name = UserNameText();
    if (!admin_) {
        ShowStatus(name.empty() ? "用户名必须填写！" : "添加失败！");
        return;
    }
    const AdminResult result = admin_->AddUser(name, CheckedRights());
    if (result.ok) {
        // The new row goes at the end, without sorting or reading the list again.
        const int row = users_->rowCount();
        users_->insertRow(row);
        users_->setItem(row, 0, new QTableWidgetItem(FromUtf8(name)));
        // The new user is the one whose rights are shown: highlight it.
        const QSignalBlocker block(users_);
        users_->setCurrentCell(row, 0);
        users_->selectRow(row);
    }
    // On a server the new user logs in with a password of their own, which the administrator
    // sets first.
    ShowStatus(result.ok && state_.personLogin
                   ? result.text + "请用“设置密码”为该用户设置登录密码。"
                   : result.text);
}

// Passes on both the typed name and the selected one, since they differ once the name field has
// been edited. No selection is passed as a null pointer, which keeps it distinct from an empty
// name.
void CPowerDlg::OnChange() {
    std::string selected;
    const QList<QTableWidgetItem*> items = users_->selectedItems();
    if (!items.isEmpty())
        selected = items.first()->text().toStdString();
    const std::string name = UserNameText();
    if (!admin_) {
        ShowStatus(name.empty() ? "用户名必须填写！" : "修改失败！");
        return;
    }
    const AdminResult result =
        admin_->ChangeRights(name, items.isEmpty() ? nullptr : &selected, CheckedRights());
    ShowStatus(result.text);
}

std::string CPowerDlg::SelectedUser() const {
    const QList<QTableWidgetItem*> items = users_->selectedItems();
    return items.isEmpty() ? std::string() : items.first()->text().toStdString();
}

// Selecting a user fills the name field, so a rename means selecting a row, editing the name and
// pressing the button: the row still gives the old name and the field the new one.
void CPowerDlg::OnRename() {
    const std::string from = SelectedUser();
    const std::string to = UserNameText();
    if (from.empty()) {
        ShowStatus("您还没有选择一个记录");
        return;
    }
    if (!admin_) {
        ShowStatus("改名失败！");
        return;
    }
    if (!ui::MessageService::AskYesNo(
            this, QStringLiteral("把用户“%1”改名为“%2”吗？").arg(FromUtf8(from), FromUtf8(to)),
            QStringLiteral("改名"))) {
        return;
    }
    const AdminResult result = admin_->RenameUser(from, to);
    if (result.ok) {
        // Relabels the rows that carry the old name. Changing an item's text does not change the
        // selection, so the ticks on screen stay as they are.
        for (int i = 0; i < users_->rowCount(); ++i)
            if (users_->item(i, 0)->text().toStdString() == from)
                users_->item(i, 0)->setText(FromUtf8(to));
    }
    ShowStatus(result.text);
}

// Goes by the selected row and ignores the name field, so a half-typed name cannot receive the
// password.
void CPowerDlg::OnSetPassword() {
    const std::string user = SelectedUser();
    if (user.empty()) {
        ShowStatus("您还没有选择一个记录");
        return;
    }
    if (!admin_) {
        ShowStatus("密码修改失败！");
        return;
    }
    // The dialog lives on the stack and owns its fields, so both password fields are destroyed
    // when this method returns. They must be read before that.
    QDialog ask(this);
    ask.setWindowTitle(QStringLiteral("设置密码"));
    auto* first = new QLineEdit(&ask);
    auto* second = new QLineEdit(&ask);
    for (QLineEdit* field : {first, second}) field->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户："), new QLabel(FromUtf8(user), &ask));
    form->addRow(QStringLiteral("新密码："), first);
    form->addRow(QStringLiteral("确认新密码："), second);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
    connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    auto* layout = new QVBoxLayout(&ask);
    layout->addLayout(form);
    layout->addWidget(buttons);
    ask.setObjectName(QStringLiteral("SetPasswordDialog"));
    if (ask.exec() != QDialog::Accepted)
        return;
    // The two entries are compared here, before anything reaches UserAdmin. Two empty entries
    // count as equal and are passed on.
    if (first->text() != second->text()) {
        ShowStatus("两次输入的密码不一致！");
        return;
    }
    ShowStatus(admin_->SetPassword(user, first->text().toStdString()).text);
}

void CPowerDlg::OnDelete() {
    const std::string name = UserNameText();
    if (!admin_) {
        ShowStatus(name.empty() ? "用户名必须填写！" : "删除失败！");
        return;
    }
    // An empty text means that the user may be deleted; otherwise it is the reason to show.
    // Checking before asking spares the user a question about a deletion that would be refused.
    if (const std::string check = admin_->CheckDelete(name); !check.empty()) {
        ShowStatus(check);
        return;
    }
    if (!ui::MessageService::AskYesNo(this,
                                      QStringLiteral("您确定要删除%1吗？").arg(FromUtf8(name)),
                                      QStringLiteral("警告"))) {
        return;
    }
    // Collects the names in list order for DeleteUser() and finds the row to remove. The first
    // match counts: with rows A, B, B and the name B, row becomes 1. A name that is not listed
    // leaves it at -1, and then no row is removed.
    std::vector<std::string> listed;
    int row = -1;
    for (int i = 0; i < users_->rowCount(); ++i) {
        listed.push_back(users_->item(i, 0)->text().toStdString());
        if (row < 0 && listed.back() == name)
            row = i;
    }
    const AdminResult result = admin_->DeleteUser(name, listed);
    if (result.ok && row >= 0) {
        // Removing the row must not select and load another user.
        const QSignalBlocker block(users_);
        users_->clearSelection();
        users_->removeRow(row);
        users_->setCurrentItem(nullptr);
    }
    ShowStatus(result.text);
}

}  // namespace kestrel
