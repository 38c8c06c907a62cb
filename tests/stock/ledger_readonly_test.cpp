// A database that cannot be written (a read-only file, a folder where no journal can be made):
// the first line of a month is refused with the engine's reason, and nothing is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "stock/StockLedger.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {

// Makes a file or folder unwritable for this process: by its mode, and for the super-user (whom
// modes do not stop) by the file system's immutable flag. Undone when it goes out of scope.
class Unwritable {
public:
    explicit Unwritable(const std::string& path) : path_(path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        mode_ = st.st_mode & 07777;
        ::chmod(path.c_str(), S_ISDIR(st.st_mode) ? 0555 : 0444);
        if (::geteuid() == 0)
            immutable_ = SetImmutable(true);
    }
    ~Unwritable() {
        if (immutable_)
            SetImmutable(false);
        ::chmod(path_.c_str(), mode_);
    }
    // Whether writing is really refused here (some file systems have no immutable flag).
    bool Holds() const {
        struct stat st {};
        ::stat(path_.c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            const std::string probe = path_ + "/probe";
            const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd >= 0) {
                ::close(fd);
                ::unlink(probe.c_str());
                return false;
            }
            return true;
        }
        const int fd = ::open(path_.c_str(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
        return fd < 0;
    }

private:
    bool SetImmutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    std::string path_;
    mode_t mode_ = 0644;
    bool immutable_ = false;
};

TEST(LedgerReadOnly, TheFirstLineOfAMonthSaysWhyItsTableCannotBeMade) {
    struct Case {
        const char* what;
        bool folder;         // the folder is unwritable, else the file
        const char* reason;  // after "新库创建失败！"
    };
    for (const Case& c :
         {Case{"read-only file", false, "数据库文件或它所在的文件夹是只读的"},
          Case{"read-only folder", true,
               "数据库文件无法打开：文件不存在、没有访问权限，或所在文件夹不可写"}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        fs::create_directories(dir.Path() / "shop");
        const std::string db = (dir.Path() / "shop" / "Depot.mdb").string();
        test::MakeDatabase(db);
        const auto sizeBefore = fs::file_size(db);
        {
            Unwritable lock(c.folder ? (dir.Path() / "shop").string() : db);
            if (!lock.Holds())
                GTEST_SKIP() << "this file system lets this process write anyway";
            test::OpenDatabase open(db);
            StockLedger ledger(open.db, open.catalog, LedgerSettings{});
            JournalLine line;
            line.date = DateTime::Make(2025, 3, 4);
            line.category = "饮料";
            line.goods = "可乐";
            line.mode = "采购入库";
            line.price = 2;
            line.quantity = 5;
            line.amount = 10;
            const PostResult r = ledger.PostStockInLine(line);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.text.rfind(std::string("新库创建失败！") + c.reason, 0), 0u) << r.text;
            EXPECT_FALSE(open.catalog.HasTable("input202503"));
        }
        EXPECT_EQ(fs::file_size(db), sizeBefore);
        EXPECT_FALSE(fs::exists(db + "-journal"));
    }
}

}  // namespace
