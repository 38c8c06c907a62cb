#pragma once
// "采购员/销售员业务查询与统计": the lines of one purchaser or seller over a period (明细表) and
// the amounts of every purchaser or seller (汇总表), in the report view. The dialog stays open
// for the next report.
#include <QDialog>

#include "core/reports/ReportRequest.h"

class QComboBox;
class QDateEdit;
class QRadioButton;

namespace kestrel {

struct AppState;
class CDepotView;

class CSellerReportDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        IdDialog = 176,
        IdStockIn = 1303,
        IdStockOut = 1304,
        IdStart = 1305,
        IdEnd = 1306,
        IdPerson = 1310,
        IdDetail = 1307,
        IdSummary = 1308,
        IdClose = 1,
    };

    CSellerReportDlg(AppState& state, CDepotView* view, QWidget* parent = nullptr);

    ReportRequest DetailRequest() const;
    ReportRequest SummaryRequest() const;

private:
    void FillPersons();
    void Detail();

    AppState& state_;
    CDepotView* view_;
    QRadioButton* stockIn_ = nullptr;
    QRadioButton* stockOut_ = nullptr;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    QComboBox* person_ = nullptr;
};

}  // namespace kestrel
