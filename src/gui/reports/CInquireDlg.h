#pragma once
// "综合查询": the journal lines of a period whose price, quantity or amount lies between two
// bounds, or whose text column contains a text, in the report view. Enter runs the query of the
// row being edited; the dialog closes after a query when its check box is set.
#include <QDialog>
#include <optional>

#include "core/reports/ReportRequest.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace kestrel {

class CDepotView;

class CInquireDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        IdDialog = 173,
        IdStart = 1240,
        IdEnd = 1241,
        IdStockIn = 1249,
        IdStockOut = 1250,
        IdRangeColumn = 1242,
        IdLow = 1243,
        IdHigh = 1244,
        IdRangeQuery = 1245,
        IdTextColumn = 1246,
        IdText = 1247,
        IdTextQuery = 1248,
        IdCloseAfter = 1251,
        IdClose = 1,
    };

    explicit CInquireDlg(CDepotView* view, QWidget* parent = nullptr);

    // The range query's request; none (after a message) when a bound is not a number.
    std::optional<ReportRequest> RangeRequest();
    ReportRequest TextRequest() const;

private:
    void Run(const ReportRequest& request);
    ReportRequest Common() const;

    CDepotView* view_;
    QDateEdit* start_ = nullptr;
    QDateEdit* end_ = nullptr;
    QRadioButton* stockIn_ = nullptr;
    QRadioButton* stockOut_ = nullptr;
    QComboBox* rangeColumn_ = nullptr;
    QLineEdit* low_ = nullptr;
    QLineEdit* high_ = nullptr;
    QComboBox* textColumn_ = nullptr;
    QLineEdit* text_ = nullptr;
    QCheckBox* closeAfter_ = nullptr;
};

}  // namespace kestrel
