#pragma once
// The stock-in form (dialog 155, "入库"): goods received, one line at a time, on a stock-in
// voucher. Modeless; each command opens a new one, and it deletes itself when closed.
#include <QDialog>

#include "gui/stock/StockVoucherForm.h"

namespace kestrel {

class CStockInDlg : public StockVoucherForm {
    Q_OBJECT
public:
    enum ControlIds : int {
        IdHint = 1143,
        IdLoadNumber = 1254,
        IdLoad = 1255,
        IdNewVoucher = 1273,
        IdDate = 1142,
        IdMode = 1006,
        IdSupplier = 1015,
        IdCategory = 1148,
        IdGoodsName = 1008,
        IdGoodsCode = 1009,
        IdBatch = 1277,
        IdPrice = 1010,
        IdQuantity = 1011,
        IdUnit = 1002,
        IdAmount = 1014,
        IdOperator = 1204,
        IdPurchaser = 1301,
        IdApprover = 1184,
        IdVoucher = 1256,
        IdRemark = 1183,
        IdList = 1001,
        IdPost = 1005,
        IdUndo = 1145,
        IdPrint = 1003,
        IdPreview = 1004,
        IdExport = 1269,
        IdClose = 1,
        IdBarcode = 1402,
        IdStatus = 1018,
    };
    static constexpr int IdDialog = 155;
    static constexpr int kCommandId = 32771;

    CStockInDlg(AppState& state, std::function<void()> showReportView, QWidget* parent = nullptr);

protected:
    void AddDirectionFields(QGridLayout* grid) override;
    void TakeGoodsEntry(const GoodsEntry& goods) override;
    void PostLine() override;
    QWidget* BatchField() const override;
    QString BatchText() const override;

private:
    QLineEdit* batch_ = nullptr;
};

}  // namespace kestrel
