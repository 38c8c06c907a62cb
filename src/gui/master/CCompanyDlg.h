#pragma once
// The company profile form (企业名称): name, address, postcode and phone printed on every
// voucher and list. Modal; a saved profile reaches the application state at once.
#include <QDialog>

#include "core/common/AppState.h"

class QLineEdit;

namespace kestrel {

struct AppState;

class CCompanyDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IdCompany = 1000,
        IdAddress = 1200,
        IdZip = 1201,
        IdPhone = 1202,
        IdOk = 1,
        IdCancel = 2,
    };

    explicit CCompanyDlg(AppState& state, QWidget* parent = nullptr);

    // "确定": saves, passes the new values to the application state when saved, closes.
    void OnOk();

private:
    AppState& state_;
    QLineEdit* name_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* zip_ = nullptr;
    QLineEdit* phone_ = nullptr;
    // The profile as it was read: a save is checked against it.
    CompanyProfile read_;
    void Show(const CompanyProfile& p);
};

}  // namespace kestrel
