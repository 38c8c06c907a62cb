// The commands of the charts that read a period (the sales charts): the main window has made
// the chart view the right-hand pane and checked the right; the period dialog then writes the
// period into the chart view and sends it the request of the chart.
#include <QPointer>

#include "core/app/CommandTable.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/FormRegistry.h"
#include "gui/charts/CGraphView.h"
#include "gui/reports/CPeriodDlg.h"

namespace kestrel {

namespace {

void OpenChartPeriodDialog(FormContext& context, int mode) {
    auto* frame = qobject_cast<CMainFrame*>(context.mainWindow);
    QPointer<CGraphView> target = frame ? frame->ChartView() : nullptr;
    if (!target)
        return;
    CPeriodDlg dialog(
        mode,
        [target](const ReportRequest& request) {
            if (!target)
                return;
            ChartPeriod period;
            period.year = request.year;
            period.firstMonth = request.firstMonth;
            period.lastMonth = request.lastMonth;
            period.firstDay = request.firstDay;
            period.lastDay = request.lastDay;
            period.firstYear = request.firstYear;
            period.lastYear = request.lastYear;
            target->RequestSales(request.request, period);
        },
        context.mainWindow);
    dialog.exec();
}

[[maybe_unused]] const bool registered = [] {
    for (const CommandInfo& command : Commands()) {
        if (command.chart && command.chart->periodMode >= 0) {
            const int mode = command.chart->periodMode;
            RegisterFormOpener(command.id,
                               [mode](FormContext& c) { OpenChartPeriodDialog(c, mode); });
        }
    }
    return true;
}();

}  // namespace

}  // namespace kestrel
