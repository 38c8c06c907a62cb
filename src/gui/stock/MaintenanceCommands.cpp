// The maintenance commands of the 管理 menu: 历史记录 (32827) and 超级管理 (32828), both modal.
// The main window lets only the administrator run them.
#include <QWidget>

#include "core/common/AppState.h"
#include "gui/app/FormRegistry.h"
#include "gui/stock/CHistoryDlg.h"
#include "gui/stock/CSuperAdminDlg.h"

namespace kestrel {
namespace {

constexpr int kHistoryCommand = 32827;
constexpr int kSuperAdminCommand = 32828;

const FormRegistrar historyForm(kHistoryCommand, [](FormContext& context) {
    if (context.state.database == nullptr)
        return;
    CHistoryDlg dialog(context.state, context.mainWindow);
    dialog.exec();
});

const FormRegistrar superAdminForm(kSuperAdminCommand, [](FormContext& context) {
    if (context.state.database == nullptr)
        return;
    CSuperAdminDlg dialog(context.state, context.mainWindow);
    dialog.exec();
});

}  // namespace
}  // namespace kestrel
