#include "core/master/PictureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/master/GoodsCatalog.h"

namespace kestrel {

namespace {

namespace fs = std::filesystem;

std::string Shown(const std::string& path) {
    return "（" + path + "）";
}

}  // namespace

PictureFile ReadPictureFile(const std::string& path) {
    PictureFile file;
    // Not blocking: a named pipe must not hold the form up; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.problem = std::string("图片文件无法打开：") + std::strerror(errno) + Shown(path);
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        file.problem = "图片不是普通文件，不显示" + Shown(path);
        return file;
    }
    if (st.st_size > kPictureSizeLimit) {
        ::close(fd);
        file.problem = "图片文件大于 20 MB，不显示" + Shown(path);
        return file;
    }
    // Read up to one byte past the limit: a file that grows meanwhile is refused too.
    file.bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    while (got < file.bytes.size()) {
        const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            file.problem = std::string("图片文件无法读取：") + std::strerror(errno) + Shown(path);
            break;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
        if (got > static_cast<size_t>(kPictureSizeLimit)) {
            file.problem = "图片文件大于 20 MB，不显示" + Shown(path);
            break;
        }
        if (got == file.bytes.size())
            file.bytes.resize(std::min<size_t>(file.bytes.size() * 2, kPictureSizeLimit + 1));
    }
    ::close(fd);
    if (!file.problem.empty()) {
        file.bytes.clear();
        return file;
    }
    file.bytes.resize(got);
    return file;
}

PictureFile ReadStoredPicture(const std::string& root, const std::string& relative) {
    PictureFile file;
    const std::string full = FullPicturePath(root, relative);
    std::error_code ec;
    std::string rootText = PictureRootPrefix(root);
    if (rootText.size() > 1)
        rootText.pop_back();  // the folder itself, not "folder/"
    const fs::path folder = fs::weakly_canonical(rootText, ec);
    const fs::path place = fs::weakly_canonical(full, ec);
    // Inside the folder by where it really is: "../" and links leading out do not count.
    const auto [rootEnd, placeAt] =
        std::mismatch(folder.begin(), folder.end(), place.begin(), place.end());
    if (PictureRootPrefix(root).empty() || ec || rootEnd != folder.end() || place == folder) {
        file.problem = "图片不在图片主目录下，不显示" + Shown(relative);
        return file;
    }
    return ReadPictureFile(place.string());
}

}  // namespace kestrel
