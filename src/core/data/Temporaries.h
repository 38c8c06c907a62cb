#pragma once
// Temporary files of our own making beside the file they become (a backup copy, an output, a
// new database): named so that a later run can tell one a killed process left behind from one
// another process is still writing, and remove it.
//
//   TARGET.KIND-PID-HOST-UNIQUE      e.g. Depot-20260105-093000.mdb.part-4711-till1-a8Fq2z
//
// A temporary is stale when it was made on this machine by a process that is gone, or when it
// has not been written for a day (made on another machine sharing the folder, or by a process
// whose number was given to another since).
#include <string>
#include <vector>

namespace kestrel {

// A new name (not made) for a temporary of kind ("part", "tmp", "new") beside target.
std::string TemporaryNameBeside(const std::string& target, const std::string& kind);

// Makes a new, empty temporary file beside target (O_EXCL, mode 0600); returns its name and
// sets fd to an open descriptor for writing, or returns "" with errno set.
std::string MakeTemporaryBeside(const std::string& target, const std::string& kind, int& fd);

// Whether the file name (without folder) is a temporary of that kind of ours that is stale.
// The file's last change time in seconds since the epoch decides for those made elsewhere.
bool IsStaleTemporary(const std::string& name, const std::string& kind, long long changedAt);

// Removes the stale temporaries of that kind whose names start with prefix in folder (and the
// engine's journal beside each); returns a note for each file removed or that could not be.
// Only regular files are touched.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder,
                                                const std::string& prefix, const std::string& kind);

}  // namespace kestrel
