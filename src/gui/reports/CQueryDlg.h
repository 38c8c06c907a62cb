#pragma once
// "查询条件": the period and, by query kind, a trading partner, a category and a goods name of
// a report. "开始统计" sets the report view's conditions, has the view build the kind's report
// and closes. The lists come from the master tables in GBK order (QueryConditions). The
// stocktaking can give the stock on the end date (from the journals) instead of the stock now.
#include <QDialog>

#include "core/reports/QueryConditions.h"

class QCheckBox;
class QComboBox;
class QDateEdit;

namespace kestrel::ui {
class SearchableChoice;
}

namespace kestrel {

struct AppState;
class CDepotView;

class CQueryDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        IdDialog = 150,
        IdStart = 1064,
        IdEnd = 1065,
        IdPartner = 1066,
        IdCategory = 1150,
        IdGoods = 1067,
        IdStockAtEnd = 1068,  // stocktaking only: "库存按终止日期计算"
        IdOk = 1,
    };

    // kind: 0 to 21 (another value enables every list, fills none and sends nothing).
    CQueryDlg(AppState& state, CDepotView* view, int kind, QWidget* parent = nullptr);
    ~CQueryDlg() override;

    int Kind() const { return kind_; }
    // The request the dialog's values make (the kind's request, 0 for no kind).
    ReportRequest Request() const;

    void accept() override;

private:
    void FillGoods();

    AppState& state_;
    CDepotView* view_;
    int kind_;
    const ReportInfo* info_;  // the report of the kind
    GoodsChoices goods_;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    QComboBox* partner_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* goodsList_ = nullptr;
    ui::SearchableChoice* partnerSearch_ = nullptr;
    ui::SearchableChoice* goodsSearch_ = nullptr;
    QCheckBox* stockAtEnd_ = nullptr;
};

}  // namespace kestrel
