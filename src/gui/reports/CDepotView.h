#pragma once
// The report view in the right-hand pane: a list over a lightweight model that shows one report
// at a time, scales to a million rows, and keeps the print mode that says what the next print
// job contains. Forms and query dialogs fill it through the operations below.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>

#include "core/common/CompactReport.h"
#include "core/common/ReportTable.h"
#include "core/reports/ReportRequest.h"
#include "gui/reports/PrintModeMark.h"

namespace kestrel {

struct AppState;
class ReportModel;

class CDepotView : public QTableView {
    Q_OBJECT
public:
    // Report and print requests (window messages of the view) keep their numbers.
    enum Request : int {
        RequestPrintStockIn = 1225,
        RequestPrintStockOut = 1226,
        RequestOverLimit = RequestOf(ReportId::OverLimit),
        RequestStockQuery = RequestOf(ReportId::Stock),
        RequestPartnerList = RequestOf(ReportId::PartnerList),
        RequestPrintPartner = 1235,
        RequestExport = 1434,  // export of the report shown (navigation item 导出到Excel)
    };

    explicit CDepotView(AppState& state, QWidget* parent = nullptr);
    ~CDepotView() override;

    // Empties the view: no columns, no rows, empty title, print mode 100, information bar text
    // cleared.
    void ResetToStart();
    // The report conventions' clearing before a report is built: rows and columns removed.
    void ClearReport();
    void AddColumn(const QString& heading, Align align, int width);
    int ColumnCountShown() const;
    QString ColumnHeading(int column) const;
    Align ColumnAlignment(int column) const;
    void AddRow(const QStringList& cells);
    int RowCountShown() const;
    QString CellText(int row, int column) const;
    // Replaces the whole report at once (columns, rows, title, print mode). The rows are kept
    // compact; cells become texts only when they are drawn.
    void ShowReport(const ReportTable& table);
    void ShowReport(CompactReport report);
    // Builds the report of a request on the database with the decimal places in use and shows
    // it. A report that cannot be made leaves the start page and says why in a message.
    bool RunReportRequest(ReportRequest request);
    // The report shown, as a table of texts (made anew at each call: a large report is better
    // handed on row by row from Rows()).
    ReportTable Report() const;
    const CompactReport& Rows() const;
    // The application state the view works on (printing reads the company profile from it).
    AppState& State() const { return state_; }

    void SetReportTitle(const QString& title);
    QString ReportTitle() const;
    // The print mode; a voucher or partner-card mode (0, 3, 1) whose form has closed reads as
    // 100, so that nothing is printed through a form that is gone.
    int PrintMode() const;
    void SetPrintMode(int mode);

    // What a stock or partner form finds when it opens and puts back when it closes.
    PrintModeMark CurrentPrintMode() const;
    // A form's print request: the request runs with the form recorded as the owner of the
    // voucher or card mode it sets.
    bool SendPrintRequest(QObject* form, int request, long preview, long parameter = 0);
    // True while the print mode is the voucher or card mode that form's print request set.
    bool HoldsPrintMode(const QObject* form) const;
    // Puts back a mode found earlier; a voucher or card mode whose form is gone becomes 100.
    void PutBackPrintMode(const PrintModeMark& found);
    // The closing form puts back what it found, but only while the mode is still the one it
    // set (HoldsPrintMode).
    void RestorePrintMode(const PrintModeMark& found, const QObject* closingForm);
    static bool IsFormPrintMode(int mode) { return mode == 0 || mode == 1 || mode == 3; }

    // Conditions set by query dialogs before a request.
    QString partnerCondition, categoryCondition, goodsCondition;

    // Sends a request and runs it at once ("sent"), or queues it on the event loop ("posted").
    // Handlers for requests are registered by the parts that build those reports or prints.
    using RequestHandler = std::function<void(CDepotView& view, long param1, long param2)>;
    void SetRequestHandler(int request, RequestHandler handler);
    bool SendRequest(int request, long param1 = 0, long param2 = 0);
    void PostRequest(int request, long param1 = 0, long param2 = 0);
    // Handlers every report view starts with: the parts that build reports register them once
    // (a ViewRequestRegistrar in their file), since the main window creates a new view each
    // time the right-hand pane changes from the chart view back to the report view.
    static void RegisterDefaultRequestHandler(int request, RequestHandler handler);
    bool HasRequestHandler(int request) const;
    // Sets one cell of an existing row (report conventions, step 3).
    void SetCellText(int row, int column, const QString& text);
    // The start-up alarm (timer 20): one second after the view first shows, the over-limit
    // report when the settings and the user's rights ask for it, once per run.
    static constexpr int kAlarmTimerId = 20;
    static constexpr int kAlarmDelayMs = 1000;
    void RunStartupAlarm();

    // The information bar text follows the report title; the main window connects this.
Q_SIGNALS:
    void reportTitleChanged(const QString& title);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyColumnWidths();

    AppState& state_;
    std::unique_ptr<ReportModel> model_;
    int printMode_ = 100;
    QPointer<QObject> printForm_;
    bool printFormSet_ = false;
    std::map<int, RequestHandler> handlers_;
    bool shownOnce_ = false;
};

struct ViewRequestRegistrar {
    ViewRequestRegistrar(int request, CDepotView::RequestHandler handler) {
        CDepotView::RegisterDefaultRequestHandler(request, std::move(handler));
    }
};

}  // namespace kestrel
