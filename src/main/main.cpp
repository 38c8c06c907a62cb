// kestrel: the stock ledger's desktop program.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <iostream>
#include <string>
#include <vector>

#include "core/app/ProgramLog.h"
#include "core/app/ProgramOptions.h"

#include "gui/app/CDepotApp.h"
#include "gui/app/ResourcePaths.h"
#include "gui/ui/CalendarPopup.h"
#include "gui/ui/ChineseLocale.h"

int main(int argc, char** argv) {
    // --help and --version print without a display, before Qt looks for one.
    const kestrel::ProgramOptions early =
        kestrel::ParseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (early.help || early.version) {
        std::cout << (early.help ? kestrel::ProgramHelpText() : kestrel::ProgramVersionText());
        return 0;
    }
    QApplication app(argc, argv);
    // What is left once Qt took its own options (-platform, -style, ...).
    const kestrel::ProgramOptions options =
        kestrel::ParseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::cerr << "kestrel: " << options.error << " (kestrel --help lists the options)\n";
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setApplicationVersion(QString::fromLatin1(KESTREL_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Kestrel"));
    QApplication::setWindowIcon(kestrel::ProgramIcon());
    kestrel::ui::InstallChineseLocale();
    kestrel::ui::FitCalendarPopups();
    // Chinese texts everywhere: prefer a CJK font when the desktop's default lacks one.
    const QStringList families = QFontDatabase::families();
    for (const QString& family :
         {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
          QStringLiteral("Source Han Sans SC")}) {
        if (families.contains(family)) {
            QFont font = QApplication::font();
            font.setFamilies({QApplication::font().family(), family});
            QApplication::setFont(font);
            break;
        }
    }

    // The log file in the user's state folder ($XDG_STATE_HOME/kestrel), besides standard error.
    kestrel::OpenProgramLog(kestrel::DefaultLogPath());

    kestrel::CDepotApp depot;
    depot.SetDatabaseFromCommandLine(options.database);
    if (!depot.InitInstance())
        return depot.ExitInstance();
    const int code = QApplication::exec();
    const int exitCode = depot.ExitInstance();
    return code != 0 ? code : exitCode;
}
