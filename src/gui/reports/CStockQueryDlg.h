#pragma once
// "库存查询": the stock lines of a category, of one goods or all of them, in the report view,
// with the three options (ignore zero stock, show the shelf location, close after a query) that
// are kept in table `decimal` for the next opening. With "查询指定日期的库存" checked the report
// gives the stock on the chosen day, worked out from the journals.
#include <QDialog>

#include "core/reports/QueryConditions.h"
#include "core/reports/ReportRequest.h"

class QCheckBox;
class QComboBox;
class QDateEdit;

namespace kestrel::ui {
class SearchableChoice;
}

namespace kestrel {

struct AppState;
class CDepotView;

class CStockQueryDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        IdDialog = 169,
        IdCategory = 1206,
        IdGoods = 1207,
        IdByCategory = 1208,
        IdByGoods = 1209,
        IdAll = 1210,
        IdIgnoreZero = 1292,
        IdLocation = 1344,
        IdCloseAfter = 1252,
        IdAtDate = 1345,  // "查询指定日期的库存" and its date: the stock on that day
        IdDate = 1346,
        IdClose = 1,
    };

    CStockQueryDlg(AppState& state, CDepotView* view, QWidget* parent = nullptr);

    ReportRequest Request(ReportRequest::StockScope scope) const;

private:
    void FillGoods();
    void Run(ReportRequest::StockScope scope);

    AppState& state_;
    CDepotView* view_;
    GoodsChoices goods_;
    QComboBox* category_ = nullptr;
    QComboBox* goodsBox_ = nullptr;
    ui::SearchableChoice* goodsSearch_ = nullptr;  // typed into: by name, pinyin or code
    QCheckBox* ignoreZero_ = nullptr;
    QCheckBox* location_ = nullptr;
    QCheckBox* closeAfter_ = nullptr;
    QCheckBox* atDate_ = nullptr;
    QDateEdit* date_ = nullptr;
};

}  // namespace kestrel
