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
        IdDialog = 156,
        IdUserList = 1104,
        IdUserName = 1117,
        IdRightsList = 1288,
        IdStatus = 1123,
        IdAdd = 1120,
        IdChange = 1121,
        IdDelete = 1122,
        IdRename = 1124,
        IdSetPassword = 1125,
        IdClose = 2,
    };

    CPowerDlg(AppState& state, QWidget* parent = nullptr);

private:
    void OnUserSelected();
    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnRename();
    void OnSetPassword();
    // The name of the user selected in the list (empty when none is).
    std::string SelectedUser() const;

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
