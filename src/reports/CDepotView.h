#pragma once
// The report view in the right-hand pane: a list over a lightweight model that shows one report
// at a time, scales to a million rows, and keeps the print mode that says what the next print
// job contains. Forms and query dialogs fill it through the operations below.
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>

#include "reports/ReportTable.h"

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
        RequestOverLimit = 1227,
        RequestStockQuery = 1228,
        RequestPartnerList = 1234,
        RequestPrintPartner = 1235,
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
    // Replaces the whole report at once (columns, rows, title, print mode).
    void ShowReport(ReportTable table);
    const ReportTable& Report() const;

    void SetReportTitle(const QString& title);
    QString ReportTitle() const;
    int PrintMode() const;
    void SetPrintMode(int mode);

    // Conditions set by query dialogs before a request.
    QString partnerCondition, categoryCondition, goodsCondition;

    // Sends a request and runs it at once ("sent"), or queues it on the event loop ("posted").
    // Handlers for requests are registered by the parts that build those reports or prints.
    using RequestHandler = std::function<void(CDepotView& view, long param1, long param2)>;
    void SetRequestHandler(int request, RequestHandler handler);
    bool SendRequest(int request, long param1 = 0, long param2 = 0);
    void PostRequest(int request, long param1 = 0, long param2 = 0);

    // The information bar text follows the report title; the main window connects this.
Q_SIGNALS:
    void reportTitleChanged(const QString& title);

private:
    AppState& state_;
    std::unique_ptr<ReportModel> model_;
    int printMode_ = 100;
    std::map<int, RequestHandler> handlers_;
};

}  // namespace kestrel
