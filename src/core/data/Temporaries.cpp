/*
 * Names, creates, recognises and removes temporary files that sit beside their target. The process
 * number, host and random part written into a name by TemporaryNameBeside are what
 * IsStaleTemporary later takes apart, so the two must change together. RemoveStaleTemporaries
 * walks a folder, passes each matching regular file's name and modification time to that test, and
 * unlinks the stale ones. No state is shared between calls; everything needed is in the file name
 * and its time.
 */
#include "core/data/Temporaries.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

namespace kestrel {

namespace {

namespace fs = std::filesystem;

// Not written for this long, a temporary made on another machine is taken to be left behind.
constexpr long long kForeignAfterSeconds = 24 * 3600;
// The same for one named the way earlier versions named them (no process in the name).
constexpr long long kUnnamedAfterSeconds = 3600;

std::string HostName() {
    char name[256] = {};
    // The zeroed buffer is one byte longer than the length passed, so a truncated name still ends
    // in a null.
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "host";
    std::string host;
    // Only letters, digits and dots: the name must neither hold the separator nor a slash.
    for (const char* p = name; *p; ++p)
        host += (std::isalnum(static_cast<unsigned char>(*p)) || *p == '.') ? *p : '_';
    return host;
}

std::string Unique() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string u;
    // The size less one leaves out the terminating null, so the index runs from 0 to 61.
    for (int i = 0; i < 6; ++i) u += kLetters[random() % (sizeof kLetters - 1)];
    return u;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string TemporaryNameBeside(const std::string& target, const std::string& kind) {
    return target + "." + kind + "-" + std::to_string(::getpid()) + "-" + HostName() + "-" +
           Unique();
}

std::string MakeTemporaryBeside(const std::string& target, const std::string& kind, int& fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryNameBeside(target, kind);
        // O_EXCL makes the name check and the creation one step: a name already taken fails with
        // EEXIST and the loop draws another, while a different error ends it at once.
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

bool IsStaleTemporary(const std::string& name, const std::string& kind, long long changedAt) {
    const std::string marker = "." + kind + "-";
    // The last marker counts, since the target's own name may contain the same text.
    const size_t at = name.rfind(marker);
    if (at == std::string::npos)
        return false;
    std::string rest = name.substr(at + marker.size());
    // A journal the engine kept beside a temporary database belongs to it.
    if (rest.size() > 8 && rest.compare(rest.size() - 8, 8, "-journal") == 0)
        rest.resize(rest.size() - 8);
    const long long age = static_cast<long long>(std::time(nullptr)) - changedAt;
    // For "4711-till1-a8Fq2z" the dashes are at 4 and 10, giving process 4711, host "till1" and
    // six final characters. HostName turns dashes into underscores, so the host cannot shift these
    // positions.
    const size_t dash = rest.find('-');
    const size_t last = rest.rfind('-');
    if (dash == std::string::npos || last == dash) {
        // Earlier versions: ".part-123456789", ".tmp-XXXXXX", ".new-123456789".
        return (AllDigits(rest) || rest.size() == 6) && age > kUnnamedAfterSeconds;
    }
    const std::string pid = rest.substr(0, dash);
    const std::string host = rest.substr(dash + 1, last - dash - 1);
    if (!AllDigits(pid) || rest.size() - last - 1 != 6)
        return false;  // not a name of ours
    if (host == HostName()) {
        const long number = std::strtol(pid.c_str(), nullptr, 10);
        // Signal 0 only asks whether the process exists. ESRCH alone proves it gone; a refusal for
        // lack of permission means it is running, and the age rule below decides.
        if (number > 0 && ::kill(static_cast<pid_t>(number), 0) != 0 && errno == ESRCH)
            return true;
    }
    return age > kForeignAfterSeconds;
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder,
                                                const std::string& prefix,
                                                const std::string& kind) {
    std::vector<std::string> notes;
    std::error_code ec;
    const std::string marker = "." + kind + "-";
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.find(marker) == std::string::npos)
            continue;
        struct stat st {};
        // lstat does not follow a symbolic link, so a link is skipped as not regular.
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (!IsStaleTemporary(name, kind, static_cast<long long>(st.st_mtime)))
            continue;
        if (::unlink(entry.path().c_str()) == 0)
            notes.push_back("removed " + name + ", left behind by an earlier run");
        else
            notes.push_back("could not remove " + name + ": " + std::strerror(errno));
    }
    return notes;
}

}  // namespace kestrel
