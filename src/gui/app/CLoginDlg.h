#pragma once
// 用户登录 (dialog 145): the user name and password of the person starting the program or
// switching operator. OK leaves the accepted name as the login name of the application state.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrel {

struct AppState;

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IdDialog = 145,
        IdUserName = 1131,
        IdPassword = 1130,
        IdHint = 1466,
        IdLogin = 1,  // 登录 (OK)
        IdClose = 2,  // 关闭 (Cancel)
    };

    explicit CLoginDlg(AppState& state, QWidget* parent = nullptr);

    // Whether the accepted login had an empty stored password.
    bool EmptyPasswordLogin() const { return emptyPassword_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadUsers();
    void OnLogin();

    AppState& state_;
    QComboBox* userName_ = nullptr;
    QLineEdit* password_ = nullptr;
    bool emptyPassword_ = false;
};

// Opens the help page in the user's browser; false when there is none.
bool OpenHelpPage(QWidget* parent);

}  // namespace kestrel
