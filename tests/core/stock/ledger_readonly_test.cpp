// A database that cannot be written (a read-only file, a folder where no journal can be made):
// the first line of a month is refused with the engine's reason, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "fixtures/Unwritable.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {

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
            test::Unwritable lock(c.folder ? (dir.Path() / "shop").string() : db);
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
