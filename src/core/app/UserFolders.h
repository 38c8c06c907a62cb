#pragma once
// Where the program keeps a user's files, by the XDG base directories: settings under
// $XDG_CONFIG_HOME (~/.config), the database under $XDG_DATA_HOME (~/.local/share), the log under
// $XDG_STATE_HOME (~/.local/state), each in a folder "kestrel". A variable that is unset, empty
// or not an absolute path is ignored, as the XDG rules say. Plain getenv: the shell asks Qt's
// QStandardPaths where it can, and both follow the same rules.
#include <string>

namespace kestrel {

// "$XDG_..._HOME/kestrel" for variable, else "$HOME/" + fallback + "/kestrel"; empty when
// neither the variable nor HOME gives an absolute folder.
std::string UserFolder(const char* variable, const char* fallback);

std::string UserConfigFolder();  // $XDG_CONFIG_HOME/kestrel
std::string UserDataFolder();    // $XDG_DATA_HOME/kestrel
std::string UserStateFolder();   // $XDG_STATE_HOME/kestrel

// The database a new shop gets, and the one start-up opens when no other is named:
// UserDataFolder()/Depot.mdb.
std::string DefaultDatabasePath();

}  // namespace kestrel
