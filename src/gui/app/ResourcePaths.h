#pragma once
// The program's icons and help page: compiled-in resources first (":/icons/...", present in
// the program), then the data files found through DataFolders (the current folder, then the
// program's data folders).
#include <QIcon>
#include <QString>

namespace kestrel {

// ":/" + relative when compiled in, else the data file of that relative path, else empty.
QString ResourceFile(const QString& relative);
// The icon of a resource file; a null icon when there is none.
QIcon ResourceIcon(const QString& relative);

// The toolbar button icon of a command (toolbar 142), or a null icon.
QIcon ToolbarIcon(int commandId);
// The program's own icon.
QIcon ProgramIcon();

// The help page as a file on disk (the help command opens it in the user's browser), or empty.
QString HelpPagePath();

}  // namespace kestrel
