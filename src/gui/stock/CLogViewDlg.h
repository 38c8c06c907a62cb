#pragma once
// 超级管理操作日志记录: every row of the operation log, newest first, for a period. The rows
// are a report value, so they export (and print) like every other report.
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QTableView;

namespace kestrel {

struct AppState;
struct PrintJob;
class ReportModel;

class CLogViewDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IDC_ALL_TIME = 1301,
        IDC_FROM = 1302,
        IDC_TO = 1303,
        IDC_SEARCH = 1304,
        IDC_LIST = 1305,
        IDC_EXPORT = 1306,
        IDC_PRINT = 1307,
        IDC_PREVIEW = 1308,
        IDC_CLOSE = 1,
    };

    explicit CLogViewDlg(AppState& state, QWidget* parent = nullptr);

    void OnSearch();
    void OnExport();
    // The report list print mode the log prints in (the comprehensive query's list layout).
    static constexpr int kLogPrintMode = 21;
    PrintJob PrintJobOfLog() const;
    const ReportModel& Model() const { return *model_; }

private:
    AppState& state_;
    QCheckBox* allTime_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QTableView* view_ = nullptr;
    ReportModel* model_ = nullptr;
};

}  // namespace kestrel
