#pragma once
// The stock-out form (dialog 149, "出库"): goods issued from stock, one line at a time, on a
// stock-out voucher, with the batch chosen from the stock lines of the goods, the current stock
// and cost price shown, and the stock checked before posting. Modeless; deletes itself when
// closed.
#include <QDialog>

#include "gui/stock/StockVoucherForm.h"

namespace kestrel {

class CStockOutDlg : public StockVoucherForm {
    Q_OBJECT
public:
    enum ControlIds : int {
        IdHint = 1144,
        IdLoadNumber = 1257,
        IdLoad = 1258,
        IdNewVoucher = 1271,
        IdDate = 1022,
        IdMode = 1023,
        IdCustomer = 1024,
        IdCategory = 1149,
        IdGoodsName = 1025,
        IdGoodsCode = 1026,
        IdBatch = 1279,
        IdPrice = 1028,
        IdQuantity = 1029,
        IdUnit = 1027,
        IdAmount = 1030,
        IdStock = 1272,
        IdCostPrice = 1287,
        IdOperator = 1205,
        IdSeller = 1297,
        IdApprover = 1185,
        IdRemark = 1186,
        IdVoucher = 1259,
        IdList = 1031,
        IdPost = 1032,
        IdUndo = 1146,
        IdPrint = 1034,
        IdPreview = 1035,
        IdExport = 1270,
        IdClose = 1,
        IdBarcode = 1403,
        IdStatus = 1033,
    };
    static constexpr int IdDialog = 149;
    static constexpr int kCommandId = 32772;

    CStockOutDlg(AppState& state, std::function<void()> showReportView, QWidget* parent = nullptr);

    const std::vector<StockEntry>& StockList() const { return stock_; }

protected:
    void AddDirectionFields(QGridLayout* grid) override;
    void TakeGoodsEntry(const GoodsEntry& goods) override;
    void AfterOpening() override;
    void PostLine() override;
    void AfterUndo() override;
    void AfterOperatorChanged() override;
    QWidget* BatchField() const override;
    QString BatchText() const override;

private:
    void ReadStockList();
    void ShowStock(const QString& category, const QString& goods, const QString& batch);

    QComboBox* batch_ = nullptr;
    QLineEdit* stockShown_ = nullptr;
    QLineEdit* costShown_ = nullptr;
    std::vector<StockEntry> stock_;
};

}  // namespace kestrel
