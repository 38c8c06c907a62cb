// kestrel: the stock ledger's desktop program.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "gui/app/CDepotApp.h"
#include "gui/app/ResourcePaths.h"
#include "gui/ui/CalendarPopup.h"
#include "gui/ui/ChineseLocale.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setApplicationVersion(QStringLiteral("6.00"));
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

    kestrel::CDepotApp depot;
    if (!depot.InitInstance())
        return depot.ExitInstance();
    const int code = QApplication::exec();
    const int exitCode = depot.ExitInstance();
    return code != 0 ? code : exitCode;
}
