/*
 * Sends log text to standard error and, once a file is opened, to that file with a time stamp.
 * Characters written to the ProgramLog stream reach LogBuffer::overflow, which gathers them per
 * thread until '\n' and then passes the line to WriteLine. That holds the mutex while it writes to
 * both places, and LogFile::Append rotates the file first if needed. Text without a closing '\n'
 * stays in its thread's pending line and is not written.
 */
#include "core/app/ProgramLog.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <streambuf>

#include "core/app/UserFolders.h"

namespace kestrel {

namespace fs = std::filesystem;

std::string DefaultLogPath() {
    const std::string folder = UserStateFolder();
    return folder.empty() ? std::string() : (fs::path(folder) / "kestrel.log").string();
}

LogFile::LogFile(std::string path, std::uintmax_t rotateBytes)
    : path_(std::move(path)), rotateBytes_(rotateBytes) {}

void LogFile::RotateIfFull() {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path_, ec);
    // An error here usually means the file does not exist yet, so there is nothing to rotate.
    if (ec || size < rotateBytes_)
        return;
    // The oldest goes, each other moves up by one.
    fs::remove(path_ + "." + std::to_string(kLogFilesKept - 1), ec);
    // Runs from the highest number down so that no rename lands on a file still to be moved. With
    // three files kept, .2 is removed, .1 becomes .2, and the live file becomes .1. A missing
    // number only sets ec, which is ignored.
    for (int i = kLogFilesKept - 2; i >= 1; --i)
        fs::rename(path_ + "." + std::to_string(i), path_ + "." + std::to_string(i + 1), ec);
    fs::rename(path_, path_ + ".1", ec);
}

bool LogFile::Append(const std::string& line) {
    if (path_.empty())
        return false;
    std::error_code ec;
    const fs::path parent = fs::path(path_).parent_path();
    // A bare file name has an empty parent and needs no folder. A folder that already exists keeps
    // its permissions.
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        // The state folder is the user's alone (the log names files and users).
        ::chmod(parent.c_str(), 0700);
    }
    // Has to come before the file is opened: an open stream would follow the renamed file and
    // write into the old log.
    RotateIfFull();
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (!out)
        return false;
    out << stamp << line << '\n';
    // Flushed so that a failed write shows in the stream's state before it is returned.
    out.flush();
    return static_cast<bool>(out);
}

namespace {

// Collects a line and hands it on whole when it ends.
class LogBuffer : public std::streambuf {
public:
    void Open(std::string path) {
        std::lock_guard<std::mutex> lock(mutex_);
        file_ = path.empty() ? nullptr : std::make_unique<LogFile>(std::move(path));
    }
    std::string Path() {
        std::lock_guard<std::mutex> lock(mutex_);
        return file_ ? file_->Path() : std::string();
    }
    bool WriteLine(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Both outputs are written under one lock, so lines stand in the same order in each.
        // Having no file counts as success.
        std::cerr << line << '\n';
        return !file_ || file_->Append(line);
    }

protected:
    // No put area is set, so each character arrives here. WriteLine's result is ignored, so a
    // failing log file does not put the caller's stream into a failed state.
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        std::string& line = Pending();
        if (ch == '\n') {
            WriteLine(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(ch));
        }
        return ch;
    }

private:
    // Each thread builds its own line, so lines of two threads never mix.
    static std::string& Pending() {
        thread_local std::string line;
        return line;
    }
    std::mutex mutex_;
    std::unique_ptr<LogFile> file_;
};

LogBuffer& Buffer() {
    static LogBuffer buffer;
    return buffer;
}

}  // namespace

std::ostream& ProgramLog() {
    // One stream per thread keeps formatting flags and error state apart, while all of them share
    // the one buffer.
    thread_local std::ostream stream(&Buffer());
    return stream;
}

bool OpenProgramLog(const std::string& path) {
    Buffer().Open(path);
    if (path.empty())
        return true;
    // The first line says the log is there, and whether it can be written.
    if (Buffer().WriteLine("kestrel " KESTREL_VERSION ": log opened"))
        return true;
    std::cerr << "kestrel: the log file " << path
              << " cannot be written; the log goes to standard error only\n";
    // Dropping the file keeps later lines from trying it again, and ProgramLogPath then returns an
    // empty path.
    Buffer().Open({});
    return false;
}

std::string ProgramLogPath() {
    return Buffer().Path();
}

}  // namespace kestrel
