/*
 * Resolves the program's icons and help page to paths that Qt can open. Icons go through
 * ResourceFile, which prefers a compiled resource to a data file, so a file on disk cannot replace
 * an icon that is compiled in. A missing icon gives a null QIcon rather than an error.
 */
#include "gui/app/ResourcePaths.h"

#include <QFileInfo>
#include <map>

#include "core/app/CommandTable.h"
#include "gui/app/DataFolders.h"

namespace kestrel {

QString ResourceFile(const QString& relative) {
    const QString compiled = QStringLiteral(":/") + relative;
    if (QFileInfo::exists(compiled))
        return compiled;
    return FindDataFile(relative);
}

QIcon ResourceIcon(const QString& relative) {
    const QString path = ResourceFile(relative);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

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
    if (it == names.end())
        return {};
    // The SVG is preferred, and the PNG is tried only if the SVG gives a null icon. A command
    // outside the table has already returned a null icon above.
    for (const char* ext : {".svg", ".png"}) {
        QIcon icon = ResourceIcon(QStringLiteral("icons/toolbar/") + QLatin1String(it->second) +
                                  QLatin1String(ext));
        if (!icon.isNull())
            return icon;
    }
    return {};
}

QIcon ProgramIcon() {
    return ResourceIcon(QStringLiteral("icons/kestrel.svg"));
}

QString HelpPagePath() {
    // Compiled resources are left out here, because a ":/" path means nothing to a browser outside
    // this process.
    const QString onDisk = FindDataFile(QStringLiteral("help/index.html"));
    return onDisk;
}

}  // namespace kestrel
