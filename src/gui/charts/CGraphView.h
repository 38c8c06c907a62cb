#pragma once
// The chart view of the right-hand pane (ShowRightPane(2)). It answers the five chart
// requests (stock quantity and value, daily, monthly and yearly sales), keeps the figures of
// the last one, and rebuilds the chart from them for every chart-type command. It draws the
// chart over its whole area at every paint (and so on every resize), prints it on one page,
// and exports it as PNG or SVG.
#include <QString>
#include <QWidget>
#include <memory>

#include "core/charts/CChart.h"
#include "core/charts/ChartFigures.h"
#include "gui/print/PrintJob.h"
#include "gui/print/PrintableSource.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace kestrel {

struct AppState;

class CGraphView : public QWidget, public PrintableSource {
    Q_OBJECT
public:
    // Chart requests, the catalogue's.
    enum Request : int {
        RequestStockQuantity = ChartOf(ChartKind::StockQuantity).request,
        RequestStockValue = ChartOf(ChartKind::StockValue).request,
        RequestDaySales = ChartOf(ChartKind::DailySales).request,
        RequestMonthSales = ChartOf(ChartKind::MonthlySales).request,
        RequestYearSales = ChartOf(ChartKind::YearlySales).request,
    };

    explicit CGraphView(AppState& state, QWidget* parent = nullptr);
    ~CGraphView() override;

    // True once a chart was built; the view draws and prints only then.
    bool ChartBuilt() const { return chartBuilt_; }
    QString ChartTitle() const { return chartTitle_; }
    const CChart* Chart() const { return chart_.get(); }
    const ChartFigures& Figures() const { return figures_; }

    // Period of the daily and monthly sales charts, written by the period dialog.
    int year = 0;
    int firstMonth = 0, lastMonth = 0;
    int firstDay = 0, lastDay = 0;

    // A chart request, run at once. The daily and monthly requests read the period members
    // above; the yearly request takes the first and the last year as its parameters. False
    // for a request that is no chart's.
    bool SendRequest(int request, long param1 = 0, long param2 = 0);
    // Writes the period into the view and sends the request of its chart.
    bool RequestSales(int request, const ChartPeriod& period);

    // The chart-type commands (32805 to 32816) rebuild the chart from the figures of the last
    // request with another type; they are there while the chart view is shown. Without
    // figures they say "没有符合的记录！" and the chart shown stays.
    bool CanChangeChartType() const { return true; }
    bool OnChartTypeCommand(int commandId);

    // The kind of the last chart request of this run (-1 before the first), kept across views.
    static int LastChartKind();

    // Printing: one page, the chart in the top four inches below a half-inch margin.
    // False when no chart is built or the device cannot be painted on.
    bool PrintOn(QPagedPaintDevice& device);
    // The chart as a one-page print job, for the program's preview (valid while the view and
    // its chart live).
    PrintJob PrintJobOfChart();
    // 打印 (askFirst: with the print dialog) and 打印预览 on the default printer, or without a
    // printer the preview of the PDF page; 导出为PDF writes that page to a file.
    void OnPrint(bool askFirst);
    void OnPrintPreview();
    bool WritePdf(const QString& path, QString* error = nullptr);
    void OnExportPdf();
    // Export of the chart shown: PNG or SVG by the file's suffix, in the view's size.
    bool ExportImage(const QString& path, QString* error = nullptr);
    void OnExport();
    // As the main window's printable source: the chart's own page, PDF file and picture.
    PrintJob SourcePrintJob() override { return PrintJobOfChart(); }
    void PrintSource(QWidget*, bool askFirst) override { OnPrint(askFirst); }
    void PreviewSource(QWidget*) override { OnPrintPreview(); }
    void WriteSourcePdf(QWidget*) override { OnExportPdf(); }
    bool CanExportSource() const override { return true; }
    void ExportSource(QWidget*) override { OnExport(); }

Q_SIGNALS:
    // The information bar follows the chart title.
    void chartTitleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Gather(ChartKind kind, const ChartPeriod& period);
    bool Build(int type);
    void PaintPage(QPainter& painter);
    // Where the chart prints on a page of the device, in twips from the printable area's top
    // left: the whole area within half an inch of margin, in the proportions shown.
    QRect PrintFrame(const QPaintDevice& device) const;

    AppState& state_;
    bool chartBuilt_ = false;
    QString chartTitle_;
    ChartFigures figures_;
    std::unique_ptr<CChart> chart_;
};

}  // namespace kestrel
