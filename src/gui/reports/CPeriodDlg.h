#pragma once
// "查询时间": years, months and days of the daily, monthly and yearly sales comparisons and of
// the matching charts (each in the period mode of its catalogue row). "开始查询" checks the period,
// hands the request to its receiver and closes; a failed check shows its message and keeps the
// dialog open with its values.
#include <QDialog>
#include <functional>

#include "core/reports/QueryConditions.h"

class QComboBox;

namespace kestrel {

class CPeriodDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        IdDialog = 157,
        IdStartYear = 1153,
        IdEndYear = 1154,
        IdStartMonth = 1155,
        IdEndMonth = 1156,
        IdStartDay = 1157,
        IdEndDay = 1158,
        IdOk = 1,
    };

    // Receives the request of the mode with its period: the comparison's for the report view,
    // the chart's for the chart view.
    using Receiver = std::function<void(const ReportRequest& request)>;

    CPeriodDlg(int mode, Receiver receiver, QWidget* parent = nullptr);
    ~CPeriodDlg() override;

    int Mode() const { return mode_; }
    PeriodChoice Choice() const;

    void accept() override;

private:
    QComboBox* MakeList(int id, int first, int last, int selected);

    int mode_;
    const PeriodMode* info_;
    Receiver receiver_;
    QComboBox* startYear_ = nullptr;
    QComboBox* endYear_ = nullptr;
    QComboBox* startMonth_ = nullptr;
    QComboBox* endMonth_ = nullptr;
    QComboBox* startDay_ = nullptr;
    QComboBox* endDay_ = nullptr;
};

}  // namespace kestrel
