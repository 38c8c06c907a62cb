/*
 * Collects an output in a temporary file and delivers it to its target only on commit. Open
 * classifies the target, which decides where the temporary goes, and leaves it closed for a writer
 * to fill by name. Commit flushes it, then either renames it over the target or copies its bytes
 * into a device, pipe or standard output. The destructor removes a temporary that was not renamed
 * into place.
 */
#include "core/data/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/data/FileSync.h"
#include "core/data/Temporaries.h"

namespace kestrel {

namespace {

namespace fs = std::filesystem;

std::string Reason(const std::string& what, int code) {
    return what + "：" + std::strerror(code);
}

// The path a chain of links ends at (the path itself when it is no link); false for a loop.
bool ResolveLinks(const std::string& path, std::string& resolved) {
    fs::path at(path);
    // The bound is what ends a loop: with a -> b -> a the hops run out and the result is false.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that lstat cannot find also ends the chain, so a link to a file not there yet
        // resolves to the name to be created.
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = at.string();
            return true;
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec)
            return false;
        // A relative link counts from the link's own folder: "/a/b" pointing to "c" leads to
        // "/a/c".
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return false;
}

// A temporary file for content that is copied on (standard output, a device).
std::string TemporaryElsewhere(int& fd) {
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    if (ec)
        folder = "/tmp";
    return MakeTemporaryBeside((folder / "kestrel-output").string(), "tmp", fd);
}

// write may take only part of the data, so the loop advances by what was taken until nothing is
// left.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A zero return sets no errno, and callers build their message from it.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the file at from into the open descriptor; false with errno set.
bool CopyInto(const std::string& from, int to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(to, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    // close may overwrite errno, which the caller reads as the reason of the failure.
    const int saved = errno;
    ::close(in);
    errno = saved;
    return ok;
}

}  // namespace

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
    // The copying kinds never set committed_, so their temporary is removed here after a
    // successful commit too.
    if (!temp_.empty() && !committed_)
        ::unlink(temp_.c_str());
}

bool OutputFile::Open(std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (target_.empty())
        return fail("没有给出文件名");
    int fd = -1;
    if (target_ == "-") {
        kind_ = Kind::StandardOutput;
        temp_ = TemporaryElsewhere(fd);
        if (temp_.empty())
            return fail(Reason("无法建立临时文件", errno));
        ::close(fd);
        return true;
    }
    if (!ResolveLinks(target_, final_))
        return fail(target_ + " 是一串循环的链接");
    struct stat st {};
    const bool exists = ::stat(final_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return fail(target_ + " 是一个文件夹");
    if (exists && S_ISSOCK(st.st_mode))
        return fail(target_ + " 是一个套接字，不能写入");
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a named pipe: written through, never replaced by a file.
        kind_ = Kind::WriteThrough;
        temp_ = TemporaryElsewhere(fd);
        if (temp_.empty())
            return fail(Reason("无法建立临时文件", errno));
        ::close(fd);
        return true;
    }
    kind_ = Kind::Replace;
    const fs::path path(final_);
    // A bare name such as "report.csv" has an empty parent path, which stands for the current
    // folder.
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    RemoveStaleTemporaries(folder, path.filename().string() + ".", "tmp");
    // Beside the target because rename cannot move a file across file systems.
    temp_ = MakeTemporaryBeside(final_, "tmp", fd);
    if (temp_.empty())
        return fail(Reason("无法在目标文件夹中建立文件", errno));
    // The new file keeps the old one's permissions; a new one gets the usual ones.
    mode_t mode = 0;
    if (exists) {
        // Drops the file type and keeps the permission bits: 0100644 becomes 0644.
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    return true;
}

bool OutputFile::Commit(std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (temp_.empty())
        return fail("文件没有打开");
    // With errno at 0 the message would carry the text for success, so EIO stands in.
    if (!SyncFile(temp_))
        return fail(Reason("文件无法写入磁盘", errno ? errno : EIO));
    if (kind_ == Kind::Replace) {
        if (::rename(temp_.c_str(), final_.c_str()) != 0)
            return fail(Reason("文件无法保存", errno));
        // Set only after the rename succeeded: until then the destructor still has a temporary to
        // remove.
        committed_ = true;
        const fs::path path(final_);
        SyncFolder(path.has_parent_path() ? path.parent_path().string() : ".");
        return true;
    }
    const bool toStandardOutput = kind_ == Kind::StandardOutput;
    // There is no O_CREAT, so a device or pipe that has vanished since Open is an error and no
    // plain file appears in its place.
    const int out = toStandardOutput ? STDOUT_FILENO : ::open(final_.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0)
        return fail(Reason("无法打开 " + target_, errno));
    bool ok = CopyInto(temp_, out);
    int code = errno;
    // A device may not take a flush (a terminal, /dev/null); that is no failure.
    if (ok && ::fsync(out) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP &&
        errno != EBADF) {
        ok = false;
        code = errno;
    }
    // Standard output stays open for the rest of the process. close runs even after an earlier
    // failure, but its own error is kept only when there was none before.
    if (!toStandardOutput && ::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok)
        return fail(Reason(toStandardOutput ? "无法写入标准输出" : "无法写入 " + target_, code));
    return true;
}

}  // namespace kestrel
