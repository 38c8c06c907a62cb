#pragma once
// Where the program finds its own files (skins, help, icons). The current folder always comes
// first, so that a user can put a "skin/" folder of their own beside the database; then the
// program's data folders: beside the binary, the installed share folder (relative to the binary
// and the configured install prefix), and, when the binary runs from the build tree, the build
// tree's copy and the source tree's res/ folder.
#include <QString>
#include <QStringList>

namespace kestrel {

// The program's data folders in lookup order (existing folders only, each once), without the
// current folder.
QStringList ProgramDataFolders();

// The current folder followed by ProgramDataFolders().
QStringList DataSearchFolders();

// The first existing file relativePath ("help/index.html") below one of DataSearchFolders(),
// as an absolute path; empty when there is none.
QString FindDataFile(const QString& relativePath);

}  // namespace kestrel
