/*
 * Turns environment variables into folder paths as text; nothing is created or looked up on disk,
 * and the environment is read again on every call.
 */
#include "core/app/UserFolders.h"

#include <cstdlib>
#include <filesystem>

namespace kestrel {

namespace fs = std::filesystem;

std::string UserFolder(const char* variable, const char* fallback) {
    // The null test must come first, since getenv returns null for an unset name.
    if (const char* value = std::getenv(variable); value && *value && fs::path(value).is_absolute())
        return (fs::path(value) / "kestrel").string();
    if (const char* home = std::getenv("HOME"); home && *home && fs::path(home).is_absolute())
        return (fs::path(home) / fallback / "kestrel").string();
    return {};
}

std::string UserConfigFolder() {
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string UserDataFolder() {
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

std::string UserStateFolder() {
    return UserFolder("XDG_STATE_HOME", ".local/state");
}

std::string DefaultDatabasePath() {
    const std::string folder = UserDataFolder();
    // Without a user folder the bare file name remains, which resolves against the current working
    // directory.
    return folder.empty() ? std::string("Depot.mdb") : (fs::path(folder) / "Depot.mdb").string();
}

}  // namespace kestrel
