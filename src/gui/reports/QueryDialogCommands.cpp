// The commands of the report dialogs that are not query kinds: 综合查询, 单据查询,
// 采购员/销售员业务报表, 货品流水帐对比表, and 库存报表 (through the view's request). The main
// window checks the command's right; each opener shows the report view first and opens its
// dialog modally over it.
#include <QDialog>

#include "core/app/CommandTable.h"
#include "gui/app/FormRegistry.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/CFlowCompareDlg.h"
#include "gui/reports/CInquireDlg.h"
#include "gui/reports/CSellerReportDlg.h"
#include "gui/reports/CStockQueryDlg.h"
#include "gui/reports/CVoucherQueryDlg.h"

namespace kestrel {

namespace {

CDepotView* ShownView(FormContext& context) {
    if (context.showReportView)
        context.showReportView();
    return context.view;
}

const FormRegistrar kInquire(cmd::Inquire, [](FormContext& c) {
    CInquireDlg dialog(ShownView(c), c.mainWindow);
    dialog.exec();
});

const FormRegistrar kVoucherQuery(cmd::VoucherQuery, [](FormContext& c) {
    CVoucherQueryDlg dialog(ShownView(c), c.mainWindow);
    dialog.exec();
});

const FormRegistrar kSellerReport(cmd::SellerReport, [](FormContext& c) {
    CSellerReportDlg dialog(c.state, ShownView(c), c.mainWindow);
    dialog.exec();
});

const FormRegistrar kFlowCompare(cmd::FlowCompare, [](FormContext& c) {
    CFlowCompareDlg dialog(c.state, ShownView(c), c.mainWindow);
    dialog.exec();
});

// The stock report: the command sends the report view its request, which opens the dialog.
const ViewRequestRegistrar kStockQueryRequest(CDepotView::RequestStockQuery, [](CDepotView& view,
                                                                                long, long) {
    CStockQueryDlg dialog(view.State(), &view, view.window());
    dialog.exec();
});

const FormRegistrar kStockReport(cmd::StockReport, [](FormContext& c) {
    if (CDepotView* view = ShownView(c))
        view->SendRequest(CDepotView::RequestStockQuery);
});

}  // namespace

}  // namespace kestrel
