#pragma once
// 修改登录密码 (dialog 147): the login user changes the password, after giving the current one.
#include <QDialog>

class QLineEdit;

namespace kestrel {

struct AppState;

class CPasswordDlg : public QDialog {
public:
    enum ControlIds {
        IdDialog = 147,
        IdOldPassword = 1465,
        IdNewPassword = 1132,
        IdConfirmation = 1133,
        IdChange = 1,  // 修改
        IdClose = 2,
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
