/*
 * Derives the user's configuration, data and database paths from Qt's standard locations. The
 * functions only compose names and create no folder; an empty location gives an empty path.
 */
#include "gui/app/UserPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace kestrel {

QString UserConfigPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("kestrel"));
}

QString UserDataPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("kestrel"));
}

QString DefaultDatabaseFile() {
    const QString folder = UserDataPath();
    // Without a data folder the bare name remains, which is relative to the current folder.
    return folder.isEmpty() ? QStringLiteral("Depot.mdb")
                            : QDir(folder).filePath(QStringLiteral("Depot.mdb"));
}

}  // namespace kestrel
