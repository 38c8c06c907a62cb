#pragma once
// 修改登录密码 (dialog 147): the login user changes the password, after giving the current one.
#include <QDialog>

class QLineEdit;

namespace kestrel {

struct AppState;

class CPasswordDlg : public QDialog {
public:
    enum ControlIds {
        kDialogId = 147,
        kOldPassword = 1465,
        kNewPassword = 1132,
        kConfirmation = 1133,
        kChange = 1,  // 修改
        kClose = 2,
    };

    CPasswordDlg(AppState& state, QWidget* parent = nullptr);

private:
    void OnChange();

    AppState& state_;
    QLineEdit* oldPassword_ = nullptr;
    QLineEdit* newPassword_ = nullptr;
    QLineEdit* confirmation_ = nullptr;
};

}  // namespace kestrel
