/*
 * Declares a dialog that ties three radio buttons, a report list, an array of line edits and a
 * status line to one shared AppState. The public handlers take plain arguments or none, so code
 * other than the widgets can drive the form too, and Kind and StatusText let it read back the
 * result.
 */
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
        IdApprover = 1298,
        IdSeller = 1299,
        IdPurchaser = 1300,
        IdList = 1187,
        IdName = 1188,  // 1188 to 1194: name, position, mobile, office, home, e-mail, remark
        IdPosition = 1189,
        IdMobile = 1190,
        IdOfficePhone = 1191,
        IdHomePhone = 1192,
        IdEmail = 1193,
        IdRemark = 1194,
        IdAdd = 1195,
        IdChange = 1196,
        IdDelete = 1197,
        IdStatus = 1198,
        IdClose = 1,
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

    // Held by reference and not owned, so the AppState must outlive the dialog.
    AppState& state_;
    std::array<QRadioButton*, 3> kinds_{};
    CReportList* list_ = nullptr;
    std::array<QLineEdit*, kStaffFieldCount> edits_{};
    QLineEdit* status_ = nullptr;
};

}  // namespace kestrel
