// The report commands of the main window and the navigation bar: each query report opens its
// dialog over the report view, the over-limit report is posted to the view, and the export
// command writes the report shown. A command whose report has no generator gets no opener and
// stays disabled.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QString>

#include "core/app/CommandTable.h"
#include "core/common/AppState.h"
#include "core/reports/ReportExport.h"
#include "core/reports/ReportRequest.h"
#include "gui/app/FormRegistry.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/CPeriodDlg.h"
#include "gui/reports/CQueryDlg.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;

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

// A file name from the report title: no folder separators or characters file systems refuse.
QString FileNameOf(const QString& title) {
    QString name = title.trimmed();
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|') ||
            c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("报表") : name;
}

void ExportShownReport(CDepotView& view, long, long) {
    // The rows go to the file from the view's compact rows, one by one.
    const CompactReport& report = view.Rows();
    const ReportTable& table = report.Layout();
    if (table.columns.empty()) {
        MessageService::Warn(&view, QStringLiteral("没有可以导出的报表，请先生成一个报表！"));
        return;
    }
    const QString suggested =
        QDir::home().filePath(FileNameOf(QString::fromStdString(table.title)) + ".xlsx");
    QString path = MessageService::ChooseSaveFile(
        &view, QStringLiteral("导出到Excel"), suggested,
        QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件，UTF-8 (*.csv)"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool csv = suffix == QLatin1String("csv");
    if (!csv && suffix != QLatin1String("xlsx"))
        path += QStringLiteral(".xlsx");
    const std::string file = QFile::encodeName(path).toStdString();
    std::string error, notice;
    const bool written = ExportReportStream(
        file, csv ? ExportFormat::Csv : ExportFormat::Xlsx, true,
        [&](ReportSink& sink, std::string*) {
            report.Send(sink);
            return sink.Ok();
        },
        &error, &notice);
    if (!written) {
        MessageService::Warn(
            &view, QStringLiteral("导出失败：%1\n%2").arg(path, QString::fromStdString(error)));
        return;
    }
    // A cell cut at the worksheet's limit is said once, with the result.
    MessageService::Inform(
        &view, QStringLiteral("报表已导出到：\n%1").arg(path) +
                   (notice.empty() ? QString() : "\n" + QString::fromStdString(notice)));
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
    CDepotView::RegisterDefaultRequestHandler(CDepotView::RequestExport, ExportShownReport);
    return true;
}();

}  // namespace

}  // namespace kestrel
