#pragma once
// The program's log. Every line goes to standard error, as it always did, and, once a log file
// is opened, to that file too ($XDG_STATE_HOME/kestrel/kestrel.log), each line under the time it
// was written. The file is rotated before it grows past kLogRotateBytes: kestrel.log becomes
// kestrel.log.1 and that one kestrel.log.2, so the log never takes more than about three times
// that. Start-up, compaction, backups, upgrades and every failure shown to the user are written
// here. Plain C++; safe from several threads (a line is written whole).
#include <cstdint>
#include <iosfwd>
#include <string>

namespace kestrel {

inline constexpr std::uintmax_t kLogRotateBytes = 2 * 1024 * 1024;
inline constexpr int kLogFilesKept = 3;  // kestrel.log, .1, .2

// UserStateFolder()/kestrel.log; empty when there is no user folder.
std::string DefaultLogPath();

// A log file that is appended to, a line at a time, and rotated as above.
class LogFile {
public:
    explicit LogFile(std::string path, std::uintmax_t rotateBytes = kLogRotateBytes);
    const std::string& Path() const { return path_; }
    // Appends "YYYY-MM-DD HH:MM:SS line\n" (the folder is made when missing, readable by its
    // owner only); false when the file cannot be written.
    bool Append(const std::string& line);

private:
    void RotateIfFull();
    std::string path_;
    std::uintmax_t rotateBytes_;
};

// The process's log stream: whole lines to standard error and to the log file opened with
// OpenProgramLog (none until then). Lines end with '\n'; a line is passed on when it ends.
std::ostream& ProgramLog();
// Makes the process's log file path (empty: standard error only). Returns false, and says why
// on standard error, when the file cannot be written; the log goes on to standard error.
bool OpenProgramLog(const std::string& path);
// The log file in use, or empty.
std::string ProgramLogPath();

}  // namespace kestrel
