/*
 * Finds icons and the help page by relative name. ResourceFile looks among the compiled-in
 * resources first and then in the data folders; the icon functions try several names through it
 * and return a null icon when none fits.
 */
#include "app/ResourcePaths.h"

#include <QFileInfo>
#include <map>

#include "app/CommandTable.h"
#include "app/DataFolders.h"

namespace kestrel {

QString ResourceFile(const QString& relative) {
    const QString compiled = QStringLiteral(":/") + relative;
    if (QFileInfo::exists(compiled)) return compiled;
    return FindDataFile(relative);
}

QIcon ResourceIcon(const QString& relative) {
    const QString path = ResourceFile(relative);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

// Takes the SVG when there is one and the PNG otherwise. A command without an entry in the table
// gets a null icon.
QIcon ToolbarIcon(int commandId) {
    static const std::map<int, const char*> names = {
        {cmd::Print, "print"},           {cmd::PrintPreview, "print-preview"},
        {cmd::ChartBars2D, "bar2d"},     {cmd::ChartLines2D, "line2d"},
        {cmd::ChartPie2D, "pie2d"},      {cmd::ChartStacked2D, "stacked2d"},
        {cmd::ChartBars3D, "bar3d"},     {cmd::ChartLines3D, "line3d"},
        {cmd::ChartPie3D, "pie3d"},      {cmd::ChartStacked3D, "stacked3d"},
        {cmd::Calculator, "calculator"}, {cmd::Editor, "notepad"},
        {cmd::About, "about"},
    };
    const auto it = names.find(commandId);
    if (it == names.end()) return {};
    for (const char* ext : {".svg", ".png"}) {
        QIcon icon = ResourceIcon(QStringLiteral("icons/toolbar/") + QLatin1String(it->second) +
                                  QLatin1String(ext));
        if (!icon.isNull()) return icon;
    }
    return {};
}

QIcon NavigationIcon(int index) {
    // Images 0 to 9 are resources 132 to 141, images 10 to 12 resources 161, 166 and 167.
    static const int resources[] = {132, 133, 134, 135, 136, 137, 138,
                                    139, 140, 141, 161, 166, 167};
    // 13 is the length of the table above, so the two change together.
    if (index < 0 || index >= 13) return {};
    const QString base = QStringLiteral("icons/navbar/");
    // Three names are tried, each as SVG and then PNG, and the first icon that loads wins. Index 4
    // looks for "136", "nav04" and "4"; index 11 for "166", "nav11" and "11".
    for (const QString& name : {QString::number(resources[index]),
                                QStringLiteral("nav%1").arg(index, 2, 10, QLatin1Char('0')),
                                QString::number(index)}) {
        for (const char* ext : {".svg", ".png"}) {
            QIcon icon = ResourceIcon(base + name + QLatin1String(ext));
            if (!icon.isNull()) return icon;
        }
    }
    return {};
}

QIcon ProgramIcon() { return ResourceIcon(QStringLiteral("icons/kestrel.svg")); }

// Asks the data folders only, unlike ResourceFile, so a compiled-in help page is not considered.
// Empty when FindDataFile returns an empty path.
QString HelpPagePath() {
    const QString onDisk = FindDataFile(QStringLiteral("help/index.html"));
    return onDisk;
}

}  // namespace kestrel
