#pragma once
// The staff form (人员资料): approvers, sellers and purchasers. Modal.
#include <QDialog>
#include <array>

#include "core/master/Staff.h"

class QLineEdit;
class QRadioButton;

namespace kestrel {

struct AppState;
class CReportList;

class CPersonDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IDC_APPROVER = 1298,
        IDC_SELLER = 1299,
        IDC_PURCHASER = 1300,
        IDC_LIST = 1187,
        IDC_NAME = 1188,  // 1188 to 1194: name, position, mobile, office, home, e-mail, remark
        IDC_POSITION = 1189,
        IDC_MOBILE = 1190,
        IDC_OFFICE_PHONE = 1191,
        IDC_HOME_PHONE = 1192,
        IDC_EMAIL = 1193,
        IDC_REMARK = 1194,
        IDC_ADD = 1195,
        IDC_CHANGE = 1196,
        IDC_DELETE = 1197,
        IDC_STATUS = 1198,
        IDC_CLOSE = 1,
    };

    explicit CPersonDlg(AppState& state, QWidget* parent = nullptr);

    StaffKind Kind() const;
    QString StatusText() const;

    void ShowKind(StaffKind kind);
    void OnListRowChosen(int row);
    void OnAdd();
    void OnChange();
    void OnDelete();

private:
    StaffMember ReadEdits() const;
    void SetStatus(const std::string& text);
    static QStringList Cells(const StaffMember& m);

    AppState& state_;
    std::array<QRadioButton*, 3> kinds_{};
    CReportList* list_ = nullptr;
    std::array<QLineEdit*, kStaffFieldCount> edits_{};
    QLineEdit* status_ = nullptr;
};

}  // namespace kestrel
