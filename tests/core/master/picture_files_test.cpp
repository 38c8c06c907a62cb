// Goods picture files are read only where a stored path may lead: a regular file of at most
// 20 MB inside the picture folder (unless the user chose it just now), with a reason otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/master/PictureFiles.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

TEST(PictureFiles, StoredPathsAreFollowedOnlyToSaneFilesInsideTheFolder) {
    test::TempDir dir;
    const std::string root = dir.File("pictures");
    fs::create_directories(root + "/sub");
    std::ofstream(root + "/sub/cola.png") << "PNGDATA";
    std::ofstream(dir.File("secret.txt")) << "not a picture of ours";
    fs::create_symlink(dir.File("secret.txt"), root + "/out-link.png");
    fs::create_symlink("/dev/zero", root + "/zero.png");
    ASSERT_EQ(::mkfifo((root + "/pipe.png").c_str(), 0600), 0);
    {
        // Sparse: large on paper, no time to write.
        std::ofstream big(root + "/big.png");
    }
    fs::resize_file(root + "/big.png", kPictureSizeLimit + 1);
    std::ofstream(root + "/limit.png").flush();
    fs::resize_file(root + "/limit.png", kPictureSizeLimit);

    struct Case {
        const char* relative;
        const char* problem;  // empty: read
    };
    const Case cases[] = {
        {"sub/cola.png", ""},
        {"sub\\cola.png", ""},
        {"limit.png", ""},
        {"../secret.txt", "不在图片主目录下"},
        {"sub/../../secret.txt", "不在图片主目录下"},
        {"out-link.png", "不在图片主目录下"},
        {"/etc/passwd", "无法打开"},  // below the folder: root + "/etc/passwd"
        {"zero.png", "不在图片主目录下"},
        {"pipe.png", "不是普通文件"},
        {"big.png", "大于 20 MB"},
        {"missing.png", "无法打开"},
        {"", "不在图片主目录下"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        const PictureFile file = ReadStoredPicture(root, c.relative);
        if (*c.problem) {
            EXPECT_NE(file.problem.find(c.problem), std::string::npos) << file.problem;
            EXPECT_TRUE(file.bytes.empty());
        } else {
            EXPECT_TRUE(file.problem.empty()) << file.problem;
            EXPECT_FALSE(file.bytes.empty() && std::string(c.relative) != "limit.png");
        }
    }
    EXPECT_EQ(ReadStoredPicture(root + "/", "sub/cola.png").bytes, "PNGDATA");
    // Chosen in the dialog: no folder check, the same file checks.
    EXPECT_EQ(ReadPictureFile(dir.File("secret.txt")).bytes, "not a picture of ours");
    EXPECT_NE(ReadPictureFile("/dev/zero").problem.find("不是普通文件"), std::string::npos);
    EXPECT_NE(ReadPictureFile(root + "/big.png").problem.find("大于 20 MB"), std::string::npos);
}

}  // namespace
}  // namespace kestrel
