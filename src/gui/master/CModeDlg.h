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
        IDC_MODE_IN = 1081,
        IDC_MODE_OUT = 1082,
        IDC_LIST = 1083,
        IDC_NAME = 1084,
        IDC_ADD = 1085,
        IDC_CHANGE = 1086,
        IDC_DELETE = 1087,
        IDC_STATUS = 1088,
        IDC_CLOSE = 1,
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

    AppState& state_;
    QRadioButton* in_ = nullptr;
    QRadioButton* out_ = nullptr;
    CReportList* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* status_ = nullptr;
};

}  // namespace kestrel
