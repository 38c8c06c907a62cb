#pragma once
// 权限分配 (dialog 156): the users of table power and their 50 rights. Changes take effect at
// the user's next login or switch of operator, never in the running program.
#include <QDialog>
#include <optional>
#include <string>

#include "core/app/UserAdmin.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kestrel {

struct AppState;

class CPowerDlg : public QDialog {
public:
    enum ControlIds {
        kDialogId = 156,
        kUserList = 1104,
        kUserName = 1117,
        kRightsList = 1288,
        kStatus = 1123,
        kAdd = 1120,
        kChange = 1121,
        kDelete = 1122,
        kClose = 2,
    };

    CPowerDlg(AppState& state, QWidget* parent = nullptr);

private:
    void OnUserSelected();
    void OnAdd();
    void OnChange();
    void OnDelete();

    RightFlags CheckedRights() const;
    void SetCheckedRights(const RightFlags& flags);
    std::string UserNameText() const;
    void ShowStatus(const std::string& text);

    AppState& state_;
    std::optional<UserAdmin> admin_;  // none without a database
    QTableWidget* users_ = nullptr;
    QTableWidget* rights_ = nullptr;
    QLineEdit* userName_ = nullptr;
    QLineEdit* status_ = nullptr;
};

}  // namespace kestrel
