#pragma once
// "流水帐对比": stock-in against stock-out per day or per month, of a category, of one goods or
// of all lines, over a period, in the report view. The dialog closes after each report.
#include <QDialog>

#include "core/reports/QueryConditions.h"
#include "core/reports/ReportRequest.h"

class QComboBox;
class QDateEdit;

namespace kestrel::ui {
class SearchableChoice;
}

namespace kestrel {

struct AppState;
class CDepotView;

class CFlowCompareDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        IdDialog = 177,
        IdStart = 1311,
        IdEnd = 1312,
        IdCategory = 1313,
        IdGoods = 1314,
        // Each report button's id is the number of the report it makes.
        IdCategoryByDay = RequestOf(ReportId::FlowCategoryByDay),
        IdCategoryByMonth = RequestOf(ReportId::FlowCategoryByMonth),
        IdGoodsByDay = RequestOf(ReportId::FlowGoodsByDay),
        IdGoodsByMonth = RequestOf(ReportId::FlowGoodsByMonth),
        IdAllByDay = RequestOf(ReportId::FlowAllByDay),
        IdAllByMonth = RequestOf(ReportId::FlowAllByMonth),
        IdClose = 1,
    };

    CFlowCompareDlg(AppState& state, CDepotView* view, QWidget* parent = nullptr);

    // The request of a button (its id is the request's number).
    ReportRequest Request(int button) const;

private:
    void FillGoods();
    void Run(int button);

    CDepotView* view_;
    GoodsChoices goods_;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* goodsList_ = nullptr;
    ui::SearchableChoice* goodsSearch_ = nullptr;  // typed into: by name, pinyin or code
};

}  // namespace kestrel
