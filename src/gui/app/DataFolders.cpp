/*
 * Builds ordered lists of existing data folders and looks a relative file name up in them. Each
 * candidate passes through AddFolder, which drops missing folders and repeats, so the order of the
 * calls is the order of precedence in a lookup. The lists are built anew on each call, so a
 * changed current folder counts from the next lookup on.
 */
#include "gui/app/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kestrel {

namespace {

void AddFolder(QStringList& folders, const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir())
        return;
    // The canonical path resolves links and "..", so "/opt/k/bin/../share/kestrel" and
    // "/opt/k/share/kestrel" become one entry.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty() && !folders.contains(canonical))
        folders.append(canonical);
}

}  // namespace

QStringList ProgramDataFolders() {
    QStringList folders;
    const QString appDir = QCoreApplication::applicationDirPath();
    if (!appDir.isEmpty()) {
        AddFolder(folders, appDir);
        AddFolder(folders, appDir + QStringLiteral("/../share/kestrel"));
    }
#ifdef KESTREL_INSTALL_DATA_DIR
    AddFolder(folders, QStringLiteral(KESTREL_INSTALL_DATA_DIR));
#endif
#if defined(KESTREL_BUILD_DIR) && defined(KESTREL_SOURCE_RES_DIR)
    // Running from the build tree: the build tree holds a copy of the data files, the source
    // tree the originals.
    const QString buildDir = QFileInfo(QStringLiteral(KESTREL_BUILD_DIR)).canonicalFilePath();
    const QString canonicalAppDir = QFileInfo(appDir).canonicalFilePath();
    // The added '/' keeps "/src/build2" from passing as a folder inside "/src/build".
    if (!buildDir.isEmpty() && !canonicalAppDir.isEmpty() &&
        (canonicalAppDir == buildDir || canonicalAppDir.startsWith(buildDir + QLatin1Char('/')))) {
        AddFolder(folders, buildDir);
        AddFolder(folders, QStringLiteral(KESTREL_SOURCE_RES_DIR));
    }
#endif
    return folders;
}

QStringList DataSearchFolders() {
    QStringList folders;
    AddFolder(folders, QDir::currentPath());
    for (const QString& f : ProgramDataFolders()) {
        if (!folders.contains(f))
            folders.append(f);
    }
    return folders;
}

QString FindDataFile(const QString& relativePath) {
    // An absolute path is refused because QDir::filePath would return it unchanged, bypassing the
    // search folders.
    if (relativePath.isEmpty() || QDir::isAbsolutePath(relativePath))
        return {};
    for (const QString& folder : DataSearchFolders()) {
        const QFileInfo info(QDir(folder).filePath(relativePath));
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return {};
}

}  // namespace kestrel
