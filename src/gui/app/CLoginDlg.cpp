/*
 * Builds the login dialog and runs one login at a time. The constructor lays out the fields and
 * ends with LoadUsers, which fills the name list and puts the focus where typing should start. The
 * login button leads to OnLogin, which hands the typed name and password with the shared
 * application state to AttemptLogin; a refusal keeps the dialog open, and an accepted login
 * records whether the password was empty and closes it. OpenHelpPage is a free function that F1
 * uses here.
 */
#include "gui/app/CLoginDlg.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/app/Login.h"
#include "core/common/AppState.h"
#include "core/data/Schema.h"
#include "gui/app/ResourcePaths.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

// The result is false both when there is no page and when the desktop cannot open it, but a
// message is shown just for the first case.
bool OpenHelpPage(QWidget* parent) {
    const QString page = HelpPagePath();
    if (page.isEmpty()) {
        MessageService::Warn(parent, QStringLiteral("找不到帮助文件 help/index.html！"));
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

CLoginDlg::CLoginDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("用户登录"));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* hint = new QLabel(
        QString::fromUtf8(state_.personLogin ? kServerLoginHintText : kLoginHintText), this);
    hint->setWordWrap(true);
    SetControlId(hint, IdHint);

    auto* group = new QGroupBox(QStringLiteral("用户登录"), this);
    userName_ = new QComboBox(group);
    userName_->setEditable(true);
    // A typed name stays in the edit line and is not added to the list when Enter is pressed.
    userName_->setInsertPolicy(QComboBox::NoInsert);
    userName_->setMinimumWidth(200);
    SetControlId(userName_, IdUserName);
    password_ = new QLineEdit(group);
    password_->setEchoMode(QLineEdit::Password);
    SetControlId(password_, IdPassword);
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("用户名："), userName_);
    form->addRow(QStringLiteral("密码："), password_);

    auto* login = new QPushButton(QStringLiteral("登录"), this);
    // Enter in either field presses this button and so runs OnLogin.
    login->setDefault(true);
    SetControlId(login, IdLogin);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    SetControlId(close, IdClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(login);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(hint);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(userName_, password_);
    setTabOrder(password_, login);
    setTabOrder(login, close);

    connect(login, &QPushButton::clicked, this, &CLoginDlg::OnLogin);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    LoadUsers();
}

// Fills the list from one of two sources and sets the focus: to the password once a name is
// selected, otherwise to the name.
void CLoginDlg::LoadUsers() {
    userName_->clear();
    if (state_.personLogin && !state_.databaseOpen) {
        // Nobody has logged in to the server yet, so no user list can be read: the name last
        // logged in with here, and the administrator's, are offered; any other is typed.
        for (const std::string& name : {state_.loginName, std::string(kAdministrator)})
            if (!name.empty() && userName_->findText(QString::fromStdString(name)) < 0)
                userName_->addItem(QString::fromStdString(name));
        // The findText test above drops a repeat: if the last login name is also the
        // administrator's, the list has one entry.
        userName_->setCurrentIndex(0);
        password_->setFocus();
        return;
    }
    // A null result means the list could not be read, which differs from an empty list. The dialog
    // stays usable after the warning, because a name can still be typed.
    const auto users = ListLoginUsers(state_);
    if (!users) {
        MessageService::Warn(this, QString::fromStdString(LoginUsersFailureText(state_)));
        userName_->setFocus();
        return;
    }
    for (const auto& user : *users) userName_->addItem(QString::fromStdString(user));
    if (userName_->count() > 0) {
        userName_->setCurrentIndex(0);
        password_->setFocus();
    } else {
        userName_->setFocus();
    }
}

// Takes currentText, so a typed name counts as much as a chosen one. A refusal selects the old
// password, so that typing replaces it.
void CLoginDlg::OnLogin() {
    const LoginAttempt attempt = AttemptLogin(state_, userName_->currentText().toStdString(),
                                              password_->text().toStdString());
    if (!attempt.accepted) {
        MessageService::Warn(this, QString::fromStdString(attempt.text));
        password_->selectAll();
        password_->setFocus();
        return;
    }
    emptyPassword_ = attempt.emptyPassword;
    // Emptied before closing, so the dialog object no longer holds the password in its field while
    // the caller reads the result.
    password_->clear();
    accept();
}

// F1 is consumed here; other keys must reach QDialog, which handles Enter and Esc.
void CLoginDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OpenHelpPage(this);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kestrel
