#pragma once
// The chart view of the right-hand pane (ShowRightPane(2)). It answers the five chart requests
// and the chart-type commands once charts are built; until then it is an empty view whose
// "chart built" flag stays false, and it draws nothing but its background.
#include <QString>
#include <QWidget>

namespace kestrel {

struct AppState;

class CGraphView : public QWidget {
    Q_OBJECT
public:
    // Chart requests.
    enum Request : int {
        RequestStockQuantity = 1424,
        RequestStockValue = 1425,
        RequestDaySales = 1426,
        RequestMonthSales = 1427,
        RequestYearSales = 1428,
    };

    explicit CGraphView(AppState& state, QWidget* parent = nullptr);
    ~CGraphView() override;

    // True once a chart was built; the view draws and prints only then.
    bool ChartBuilt() const { return chartBuilt_; }
    QString ChartTitle() const { return chartTitle_; }

    // Period of the daily and monthly sales charts, written by the period dialog.
    int year = 0;
    int firstMonth = 0, lastMonth = 0;
    int firstDay = 0, lastDay = 0;

    // The chart-type commands (32805 to 32816) rebuild the chart shown with another type.
    // False (nothing done) while no chart is built.
    bool CanChangeChartType() const { return chartBuilt_; }
    bool OnChartTypeCommand(int commandId);

    // The kind of the last chart request of this run (-1 before the first), kept across views.
    static int LastChartKind();

Q_SIGNALS:
    // The information bar follows the chart title.
    void chartTitleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& state_;
    bool chartBuilt_ = false;
    QString chartTitle_;
};

}  // namespace kestrel
