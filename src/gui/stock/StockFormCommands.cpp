// The stock-in (入库, command 32771) and stock-out (出库, command 32772) commands of the main
// window: each opens a new modeless form; several may be open at once, and each deletes itself
// when closed. The main window has checked the right (input / output) before calling.
#include <QWidget>

#include "gui/app/FormRegistry.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/CStockOutDlg.h"

namespace kestrel {
namespace {

template <typename Form>
void OpenStockForm(FormContext& context) {
    auto* form = new Form(context.state, context.showReportView, context.mainWindow);
    form->show();
    form->raise();
    form->activateWindow();
}

const FormRegistrar kStockIn(CStockInDlg::kCommandId,
                             [](FormContext& c) { OpenStockForm<CStockInDlg>(c); });
const FormRegistrar kStockOut(CStockOutDlg::kCommandId,
                              [](FormContext& c) { OpenStockForm<CStockOutDlg>(c); });

}  // namespace
}  // namespace kestrel
