#pragma once
// "查询单据或批次": every journal line of one voucher number or of one batch number, across all
// months of the chosen direction, in the report view. Enter runs the lookup of the edit in use.
#include <QDialog>

#include "core/reports/ReportRequest.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kestrel {

class CDepotView;

class CVoucherQueryDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        IdDialog = 174,
        IdStockIn = 1260,
        IdStockOut = 1261,
        IdVoucher = 1262,
        IdVoucherLookup = 1,
        IdBatch = 1283,
        IdBatchLookup = 1284,
        IdClose = 2,
    };

    explicit CVoucherQueryDlg(CDepotView* view, QWidget* parent = nullptr);

    // The request of each lookup from the dialog's values.
    ReportRequest VoucherRequest() const;
    ReportRequest BatchRequest() const;

private:
    void Run(const ReportRequest& request);

    CDepotView* view_;
    QRadioButton* stockIn_ = nullptr;
    QRadioButton* stockOut_ = nullptr;
    QLineEdit* voucher_ = nullptr;
    QLineEdit* batch_ = nullptr;
};

}  // namespace kestrel
