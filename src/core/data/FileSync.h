#pragma once
// Flushing a file or a folder's entries to disk, so that a file written and renamed (a new
// database, a backup, a compaction copy) is durable before anyone is told it exists.
#include <string>

namespace kestrel {

// fsync of the file: true when the engine's data of it is on disk.
bool SyncFile(const std::string& path);
// fsync of a folder, so that a name just made in it survives a power loss (best effort).
void SyncFolder(const std::string& folder);

}  // namespace kestrel
