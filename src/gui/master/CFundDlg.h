#pragma once
// Receivables and payables (应收应付款管理): dated amounts per trading partner, the entries of
// one partner in a chosen period with their sum in a totals row. Modal.
#include <QDialog>
#include <optional>

#include "core/master/Funds.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kestrel {

struct AppState;
class CReportList;

class CFundDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IdSupplier = 1321,
        IdCustomer = 1322,
        IdPartners = 1323,
        IdEntries = 1324,
        IdDate = 1325,
        IdAmount = 1326,
        IdRemark = 1327,
        IdChange = 1328,
        IdDelete = 1329,
        IdStatus = 1330,
        IdStart = 1331,
        IdEnd = 1332,
        IdQuery = 1333,
        IdAdd = 1,
        IdClose = 2,
    };

    explicit CFundDlg(AppState& state, QWidget* parent = nullptr);

    PartnerType Side() const;
    QString StatusText() const;

    void FillPartners();
    void OnSideChanged();
    void ShowEntries();
    void OnEntryChosen(int row);
    void OnAdd();
    void OnChange();
    void OnDelete();

private:
    // Reads the amount edit; false (after the standard message) when it is not a number.
    bool ReadAmount(double& amount);
    void ResetEdits();
    void ShowEntry(const FundEntry& e);
    void RecomputeTotals();
    void SetStatus(const std::string& text);
    bool IsTotalsRow(int row) const;
    QStringList Cells(const FundEntry& e) const;

    AppState& state_;
    QRadioButton* supplier_ = nullptr;
    QRadioButton* customer_ = nullptr;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    CReportList* partners_ = nullptr;
    CReportList* entries_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QLineEdit* status_ = nullptr;
    // The entry as it was read when its row was chosen: a change is checked against it.
    std::optional<FundEntry> chosen_;
};

}  // namespace kestrel
