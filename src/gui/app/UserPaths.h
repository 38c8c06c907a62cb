#pragma once
// The user's folders as the program sees them, through Qt's QStandardPaths (the XDG base
// directories on Linux): setup.ini in the configuration folder, the database in the data
// folder, each under "kestrel". The log's folder ($XDG_STATE_HOME) has no QStandardPaths name
// before Qt 6.7, so it comes from the core's UserStateFolder().
#include <QString>

namespace kestrel {

QString UserConfigPath();  // ~/.config/kestrel
QString UserDataPath();    // ~/.local/share/kestrel
// UserDataPath()/Depot.mdb: where a new shop goes, and the database start-up takes by default.
QString DefaultDatabaseFile();

}  // namespace kestrel
