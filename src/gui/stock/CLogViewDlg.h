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
        IdAllTime = 1301,
        IdFrom = 1302,
        IdTo = 1303,
        IdSearch = 1304,
        IdList = 1305,
        IdExport = 1306,
        IdPrint = 1307,
        IdPreview = 1308,
        IdClose = 1,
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
