// The report commands of the main window and the navigation bar: each query report opens its
// dialog over the report view, and the over-limit report is posted to the view. A command whose
// report has no generator gets no opener and stays disabled.
#include <QPointer>
#include <QString>

#include "core/app/CommandTable.h"
#include "core/common/AppState.h"
#include "core/reports/ReportRequest.h"
#include "gui/app/FormRegistry.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/CPeriodDlg.h"
#include "gui/reports/CQueryDlg.h"

namespace kestrel {

namespace {

CDepotView* ShownReportView(FormContext& context) {
    if (!context.view && context.showReportView)
        context.showReportView();
    return context.view;
}

void OpenQueryDialog(FormContext& context, int kind) {
    CDepotView* view = ShownReportView(context);
    CQueryDlg dialog(context.state, view, kind, context.mainWindow);
    dialog.exec();
}

void OpenPeriodDialog(FormContext& context, int mode) {
    CDepotView* view = ShownReportView(context);
    QPointer<CDepotView> target(view);
    CPeriodDlg dialog(
        mode,
        [target](const ReportRequest& request) {
            if (target)
                target->RunReportRequest(request);
        },
        context.mainWindow);
    dialog.exec();
}

// A report command is offered once the report has a generator behind RunReport.
bool ReportIsBuilt(int request) {
    return FindReport(request) != nullptr;
}

void RunOverLimit(CDepotView& view, long, long) {
    ReportRequest request;
    request.request = CDepotView::RequestOverLimit;
    view.RunReportRequest(request);
}

[[maybe_unused]] const bool registered = [] {
    for (const CommandInfo& command : Commands()) {
        const int id = command.id;
        if (const int mode = command.report ? command.report->periodMode : -1; mode >= 0) {
            const PeriodMode* info = FindPeriodMode(mode);
            if (info && ReportIsBuilt(info->request)) {
                RegisterFormOpener(id, [mode](FormContext& c) { OpenPeriodDialog(c, mode); });
            }
            continue;
        }
        if (command.pane != Pane::Report || command.kind < 0)
            continue;
        const ReportInfo* kind = FindQueryKind(command.kind);
        if (kind && ReportIsBuilt(kind->request)) {
            const int k = command.kind;
            RegisterFormOpener(id, [k](FormContext& c) { OpenQueryDialog(c, k); });
        }
    }
    if (ReportIsBuilt(CDepotView::RequestOverLimit)) {
        CDepotView::RegisterDefaultRequestHandler(CDepotView::RequestOverLimit, RunOverLimit);
        RegisterFormOpener(cmd::OverLimitReport, [](FormContext& c) {
            if (CDepotView* view = ShownReportView(c))
                view->PostRequest(CDepotView::RequestOverLimit);
        });
    }
    return true;
}();

}  // namespace

}  // namespace kestrel
