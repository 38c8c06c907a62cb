// The goods catalogue's command: 货品资料 (menu command 32777; the navigation bar's item 1.2
// reaches the main window as the same command). The main window checks the right `goods`
// first. The form is modeless: each command opens a new one, several may be open at once.
#include <QWidget>

#include "core/common/AppState.h"
#include "gui/app/FormRegistry.h"
#include "gui/master/CGoodsDlg.h"

namespace kestrel {
namespace {

constexpr int kGoodsCommand = 32777;

const FormRegistrar goodsForm(kGoodsCommand, [](FormContext& context) {
    if (context.state.database == nullptr)
        return;
    auto* form =
        new CGoodsDlg(context.state, context.view, context.showReportView, context.mainWindow);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setModal(false);
    form->show();
    form->raise();
    form->activateWindow();
});

}  // namespace
}  // namespace kestrel
