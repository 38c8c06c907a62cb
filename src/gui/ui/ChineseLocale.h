#pragma once
// The program speaks Chinese throughout: the application locale is zh_CN (dates, numbers and
// the calendar's names) and Qt's own texts (file dialogs, standard buttons, the calendar's
// navigation, context menus) come from Qt's Chinese translations.
#include <QString>

namespace kestrel::ui {

// Sets the default locale to zh_CN and installs Qt's Chinese translations on the running
// application. Looks in Qt's translations folder, then in "translations" beside the program.
// Returns whether Qt's translations were found (the locale is set in any case).
bool InstallChineseLocale();

// The folder the translations were loaded from (empty when none were found).
QString ChineseTranslationsFolder();

}  // namespace kestrel::ui
