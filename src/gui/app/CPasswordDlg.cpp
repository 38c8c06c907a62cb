/*
 * Lets the login user replace the password by entering the old one and the new one twice. OnChange
 * passes the three texts to UserAdmin, which decides and supplies the message, and after a success
 * hands the new password to KeepNewServerPassword. The dialog stays open after either result,
 * until it is closed.
 */
#include "gui/app/CPasswordDlg.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/app/Login.h"
#include "core/app/UserAdmin.h"
#include "core/common/AppState.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

CPasswordDlg::CPasswordDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("修改登录密码"));
    ui::SetControlId(this, IdDialog);

    // Gives the three password fields the same masking, length limit and width; they differ only
    // in their control id.
    auto makeEdit = [this](int id) {
        auto* edit = new QLineEdit(this);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(255);
        edit->setMinimumWidth(200);
        ui::SetControlId(edit, id);
        return edit;
    };
    oldPassword_ = makeEdit(IdOldPassword);
    newPassword_ = makeEdit(IdNewPassword);
    confirmation_ = makeEdit(IdConfirmation);
    oldPassword_->setPlaceholderText(QStringLiteral("还没有密码时不填"));

    // The name is shown, not asked for: OnChange works on state_.loginName, so no other user's
    // password can be picked here.
    auto* user = new QLabel(QString::fromStdString(state_.loginName), this);
    user->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* group = new QGroupBox(QStringLiteral("修改密码"), this);
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("当前用户："), user);
    form->addRow(QStringLiteral("原密码："), oldPassword_);
    form->addRow(QStringLiteral("新密码："), newPassword_);
    form->addRow(QStringLiteral("确认新密码："), confirmation_);

    auto* change = new QPushButton(QStringLiteral("修改"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    ui::SetControlId(change, IdChange);
    ui::SetControlId(close, IdClose);
    change->setDefault(true);
    // Keeps Enter on 修改 even while 关闭 has the focus.
    close->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(change);
    buttons->addWidget(close);

    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(oldPassword_, newPassword_);
    setTabOrder(newPassword_, confirmation_);
    setTabOrder(confirmation_, change);
    setTabOrder(change, close);
    oldPassword_->setFocus();

    connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CPasswordDlg::OnChange() {
    // The failure text is set beforehand and remains the answer when there is no database to ask.
    AdminResult result{false, "密码修改失败！"};
    if (state_.database != nullptr) {
        UserAdmin admin(*state_.database);
        result = admin.ChangePassword(state_.loginName, oldPassword_->text().toStdString(),
                                      newPassword_->text().toStdString(),
                                      confirmation_->text().toStdString());
    }
    const QString text = QString::fromStdString(result.text);
    if (result.ok) {
        // Must come before the fields are cleared, since it reads the new password from its field.
        KeepNewServerPassword(state_, newPassword_->text().toStdString());
        oldPassword_->clear();
        newPassword_->clear();
        confirmation_->clear();
        ui::MessageService::Inform(this, text);
    } else {
        // The fields keep their text here, so the user can correct one entry without retyping the
        // others.
        ui::MessageService::Warn(this, text);
    }
}

}  // namespace kestrel
