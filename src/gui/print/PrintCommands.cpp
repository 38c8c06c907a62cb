#include "gui/print/PrintCommands.h"

#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>

#include "core/app/CommandTable.h"
#include "core/common/AppState.h"
#include "core/master/Company.h"
#include "gui/app/FormRegistry.h"
#include "gui/master/CClientDlg.h"
#include "gui/print/CPrintFormatDlg.h"
#include "gui/reports/CDepotView.h"
#include "gui/stock/StockVoucherForm.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;

namespace {

// The forms that asked last; a voucher or card print of the menu commands reads them again.
QPointer<StockVoucherForm>& VoucherRequester() {
    static QPointer<StockVoucherForm> form;
    return form;
}
QPointer<CClientDlg>& PartnerRequester() {
    static QPointer<CClientDlg> form;
    return form;
}

PageHeading HeadingOf(AppState& state) {
    PageHeading h;
    h.company = state.database ? LoadCompany(*state.database) : state.company;
    h.today = PrintDate::Today();
    return h;
}

void Run(const PrintJob& job, QWidget* parent, bool preview) {
    if (preview)
        PreviewJob(job, parent);
    else
        PrintToPrinter(job, parent, true);
}

void OnVoucherRequest(CDepotView& view, long preview, long form, int mode) {
    auto* f = reinterpret_cast<StockVoucherForm*>(form);
    if (!f)
        return;
    VoucherRequester() = f;
    view.SetPrintMode(mode);
    Run(JobOfView(view, view.State()), view.window(), preview != 0);
}

const ViewRequestRegistrar kStockInRequest(CDepotView::RequestPrintStockIn,
                                           [](CDepotView& view, long p1, long p2) {
                                               OnVoucherRequest(view, p1, p2, printmode::StockIn);
                                           });
const ViewRequestRegistrar kStockOutRequest(CDepotView::RequestPrintStockOut,
                                            [](CDepotView& view, long p1, long p2) {
                                                OnVoucherRequest(view, p1, p2, printmode::StockOut);
                                            });
const ViewRequestRegistrar kPartnerRequest(CDepotView::RequestPrintPartner, [](CDepotView& view,
                                                                               long preview,
                                                                               long form) {
    CClientDlg* f = CClientDlg::FromRequestParameter(form);
    if (!f)
        return;
    PartnerRequester() = f;
    view.SetPrintMode(printmode::PartnerCard);
    Run(JobOfView(view, view.State()), view.window(), preview != 0);
});

// The commands act on the report view; with the chart view shown they do nothing.
void OnViewCommand(FormContext& context,
                   const std::function<void(const PrintJob&, QWidget*)>& run) {
    CDepotView* view = context.view.get();
    if (!view)
        view = CurrentReportView(context.mainWindow);
    if (!view)
        return;
    run(JobOfView(*view, context.state), context.mainWindow);
}

const FormRegistrar kPrint(cmd::Print, [](FormContext& c) {
    OnViewCommand(c, [](const PrintJob& job, QWidget* w) { PrintToPrinter(job, w, true); });
});
const FormRegistrar kPrintDirect(cmd::PrintDirect, [](FormContext& c) {
    OnViewCommand(c, [](const PrintJob& job, QWidget* w) { PrintToPrinter(job, w, false); });
});
const FormRegistrar kPreview(cmd::PrintPreview, [](FormContext& c) {
    OnViewCommand(c, [](const PrintJob& job, QWidget* w) { PreviewJob(job, w); });
});
const FormRegistrar kExportPdf(cmd::ExportPdf, [](FormContext& c) {
    OnViewCommand(c, [](const PrintJob& job, QWidget* w) { ExportJobAsPdf(job, w); });
});
const FormRegistrar kPageSetup(cmd::PrintSetup, [](FormContext& c) {
    QPrinter printer(QPrinter::HighResolution);
    if (!HasPrinter())
        printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(ChosenPageLayout());
    QPageSetupDialog dialog(&printer, c.mainWindow);
    if (dialog.exec() == QDialog::Accepted) {
        ChosenPageLayout().setPageSize(printer.pageLayout().pageSize());
        ChosenPageLayout().setOrientation(printer.pageLayout().orientation());
    }
});
const FormRegistrar kPrintFormat(cmd::PrintFormat, [](FormContext& c) {
    CPrintFormatDlg dialog(c.state, c.mainWindow);
    dialog.exec();
});

}  // namespace

CDepotView* CurrentReportView(QWidget* widget) {
    // The top window's report view: a main window has one for its whole life.
    QWidget* top = widget ? widget->window() : nullptr;
    while (top && top->parentWidget()) top = top->parentWidget()->window();
    return top ? top->findChild<CDepotView*>() : nullptr;
}

VoucherPrintValue VoucherOfForm(const StockVoucherForm& form) {
    const VoucherPrintFlags& f = form.printFlags;
    PrintItems items;
    items.on = {f.category, f.goods, f.code,   f.batch, f.price,
                f.quantity, f.unit,  f.amount, f.remark};
    return VoucherPrintOf(form.Voucher(), items);
}

PrintJob JobOfView(const CDepotView& view, AppState& state) {
    PrintJob job;
    job.heading = HeadingOf(state);
    job.mode = view.PrintMode();
    switch (job.mode) {
        case printmode::StockIn:
        case printmode::StockOut: {
            StockVoucherForm* form = VoucherRequester();
            const StockDirection d =
                job.mode == printmode::StockIn ? StockDirection::In : StockDirection::Out;
            if (form && form->Direction() == d)
                job.voucher = VoucherOfForm(*form);
            else
                job.mode = printmode::StartPage;
            break;
        }
        case printmode::PartnerCard:
            if (CClientDlg* form = PartnerRequester())
                job.partner = form->CardValues();
            else
                job.mode = printmode::StartPage;
            break;
        default:
            if (job.mode == printmode::PartnerList || printmode::IsReport(job.mode))
                job.table = view.Report();
            else
                job.mode = printmode::StartPage;
    }
    return job;
}

void RequestVoucherPrint(StockVoucherForm& form, AppState& state, CDepotView* view,
                         [[maybe_unused]] const std::function<void()>& showReportView,
                         bool preview) {
    if (!view || !view->isVisible())
        view = CurrentReportView(form.parentWidget());
    // Without a report view shown (the chart is) the voucher prints without a switch of the
    // pane, so that the chart the user was looking at is still there after the preview.
    const bool chartShown = !view || !view->isVisible();
    if (state.database && state.catalog) {
        const PrintItemsRead read =
            LoadPrintItems(*state.database, *state.catalog, form.Direction());
        if (!read.tableExists) {
            MessageService::Inform(&form, QStringLiteral("请先升级数据库！"));
        } else {
            const auto& on = read.items.on;
            form.printFlags =
                VoucherPrintFlags{on[0], on[1], on[2], on[3], on[4], on[5], on[6], on[7], on[8]};
        }
    }
    if (chartShown) {
        PrintJob job;
        job.heading = HeadingOf(state);
        job.mode =
            form.Direction() == StockDirection::In ? printmode::StockIn : printmode::StockOut;
        job.voucher = VoucherOfForm(form);
        VoucherRequester() = &form;
        Run(job, form.window(), preview);
        return;
    }
    const int request = form.Direction() == StockDirection::In ? CDepotView::RequestPrintStockIn
                                                               : CDepotView::RequestPrintStockOut;
    // The form is recorded as the owner of the voucher mode, which it puts back when it closes.
    view->SendPrintRequest(&form, request, preview ? 1 : 0, reinterpret_cast<long>(&form));
}

}  // namespace kestrel
