#pragma once
// Forms connect themselves to the main window's commands: each form's file registers an opener
// for its command ids with a static FormRegistrar. The main window checks the command's right,
// then calls the opener; a command without an opener stays disabled.
#include <QWidget>
#include <functional>

#include "gui/reports/ReportViewRef.h"

namespace kestrel {

struct AppState;
class CDepotView;

struct FormContext {
    AppState& state;
    QWidget* mainWindow;  // parent for modal dialogs and owner of modeless forms
    // The main window's report view (browse lists, report requests), shown or
    // hidden behind the chart view; showReportView brings it to the front.
    ReportViewRef view;
    // Makes the report view the visible view of the right-hand pane.
    std::function<void()> showReportView;
};

using FormOpener = std::function<void(FormContext& context)>;

// A modeless form that follows a switch of operator: after the new user's rights are loaded the
// main window closes every form the new user has no right to and tells the others.
class OperatorFollower {
public:
    virtual ~OperatorFollower() = default;
    // The login user (and so the rights) changed.
    virtual void OperatorChanged() = 0;
};

void RegisterFormOpener(int commandId, FormOpener opener);
const FormOpener* FindFormOpener(int commandId);
// Takes a command's opener out of the registry (an empty one when it has none); the command is
// disabled until an opener is registered for it again.
FormOpener TakeFormOpener(int commandId);

struct FormRegistrar {
    FormRegistrar(int commandId, FormOpener opener) {
        RegisterFormOpener(commandId, std::move(opener));
    }
};

}  // namespace kestrel
