#pragma once
// The report view in the right-hand pane: a list over a lightweight model that shows one report
// at a time and scales to a million rows. Forms and query dialogs fill it through the operations
// below; printed and exported, it gives the report shown (or its start page).
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>

#include "core/common/CompactReport.h"
#include "core/common/ReportTable.h"
#include "core/reports/ReportRequest.h"
#include "gui/print/PrintableSource.h"

namespace kestrel {

struct AppState;
class ReportModel;

class CDepotView : public QTableView, public PrintableSource {
    Q_OBJECT
public:
    // Report requests (window messages of the view) keep their numbers.
    enum Request : int {
        RequestOverLimit = RequestOf(ReportId::OverLimit),
        RequestStockQuery = RequestOf(ReportId::Stock),
        RequestPartnerList = RequestOf(ReportId::PartnerList),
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
    std::shared_ptr<const CompactReport> SharedRows() const;
    // The application state the view works on (printing reads the company profile from it).
    AppState& State() const { return state_; }

    void SetReportTitle(const QString& title);
    QString ReportTitle() const;
    // The print mode of the report shown: what its pages look like (100, the start page, when
    // there is no report).
    int PrintMode() const;
    void SetPrintMode(int mode);

    // Printed: the report shown, the partner list or the start page. Exported: the report.
    PrintJob SourcePrintJob() override;
    const CompactReport* SourceReport() const override { return &Rows(); }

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
    std::map<int, RequestHandler> handlers_;
    bool shownOnce_ = false;
};

struct ViewRequestRegistrar {
    ViewRequestRegistrar(int request, CDepotView::RequestHandler handler) {
        CDepotView::RegisterDefaultRequestHandler(request, std::move(handler));
    }
};

}  // namespace kestrel
