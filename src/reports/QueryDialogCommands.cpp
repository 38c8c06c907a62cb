// The commands of the dialogs that build their reports themselves: 综合查询, 单据查询 and
// 采购员/销售员业务报表. The main window checks the command's right; each opener shows the report
// view first and opens its dialog modally over it.
#include <QDialog>

#include "app/CommandTable.h"
#include "app/FormRegistry.h"
#include "reports/CDepotView.h"
#include "reports/CInquireDlg.h"
#include "reports/CSellerReportDlg.h"
#include "reports/CVoucherQueryDlg.h"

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

}  // namespace

}  // namespace kestrel
