// The commands of the partner, staff, modes, company and receivables/payables forms (the
// navigation bar's items reach the main window as the same commands; the main window checks
// each command's right first):
//   32776 往来客户   right client  new modeless CClientDlg, several may be open at once
//   32829 人员资料   right taster  CPersonDlg, modal
//   32778 出入库方式 right mode    CModeDlg, modal
//   32775 企业名称   right name    CCompanyDlg, modal
//   32845 往来账管理 right fund    CFundDlg, modal
#include <QWidget>

#include "core/common/AppState.h"
#include "gui/app/FormRegistry.h"
#include "gui/master/CClientDlg.h"
#include "gui/master/CCompanyDlg.h"
#include "gui/master/CFundDlg.h"
#include "gui/master/CModeDlg.h"
#include "gui/master/CPersonDlg.h"

namespace kestrel {
namespace {

constexpr int kCompanyCommand = 32775;
constexpr int kPartnersCommand = 32776;
constexpr int kModesCommand = 32778;
constexpr int kStaffCommand = 32829;
constexpr int kFundsCommand = 32845;

const FormRegistrar partnersForm(kPartnersCommand, [](FormContext& context) {
    if (context.state.database == nullptr)
        return;
    auto* form =
        new CClientDlg(context.state, context.view, context.showReportView, context.mainWindow);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setModal(false);
    form->show();
    form->raise();
    form->activateWindow();
});

template <typename Dialog>
void RunModal(FormContext& context) {
    if (context.state.database == nullptr)
        return;
    Dialog dialog(context.state, context.mainWindow);
    dialog.exec();
}

const FormRegistrar staffForm(kStaffCommand, RunModal<CPersonDlg>);
const FormRegistrar modesForm(kModesCommand, RunModal<CModeDlg>);
const FormRegistrar companyForm(kCompanyCommand, RunModal<CCompanyDlg>);
const FormRegistrar fundsForm(kFundsCommand, RunModal<CFundDlg>);

}  // namespace
}  // namespace kestrel
