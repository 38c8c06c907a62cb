/*
 * Declares a dialog that edits one mode table at a time; the radio buttons themselves hold the
 * choice, so no separate member has to be kept in step with them.
 */
#pragma once
// The modes form (出入库方式): stock-in and stock-out modes. Modal.
#include <QDialog>

#include "core/master/Modes.h"

class QLineEdit;
class QRadioButton;

namespace kestrel {

struct AppState;
class CReportList;

class CModeDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IdModeIn = 1081,
        IdModeOut = 1082,
        IdList = 1083,
        IdName = 1084,
        IdAdd = 1085,
        IdChange = 1086,
        IdDelete = 1087,
        IdStatus = 1088,
        IdClose = 1,
    };

    explicit CModeDlg(AppState& state, QWidget* parent = nullptr);

    ModeTable Table() const;
    QString StatusText() const;

    void ShowTable();
    void OnListRowChosen(int row);
    void OnAdd();
    void OnChange();
    void OnDelete();

private:
    void SetStatus(const std::string& text);

    // Kept by reference: the AppState must outlive the dialog, which goes to its database for each
    // listing and edit.
    AppState& state_;
    QRadioButton* in_ = nullptr;
    QRadioButton* out_ = nullptr;
    CReportList* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* status_ = nullptr;
};

}  // namespace kestrel
