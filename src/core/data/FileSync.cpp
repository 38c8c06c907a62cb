/*
 * Opens a path just long enough to fsync it; SyncFile hands the result back, while SyncFolder
 * drops it, so a folder's failed sync goes unreported.
 */
#include "core/data/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace kestrel {

namespace {
bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

bool SyncFile(const std::string& path) {
    return SyncPath(path, O_RDONLY);
}

void SyncFolder(const std::string& folder) {
    SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace kestrel
