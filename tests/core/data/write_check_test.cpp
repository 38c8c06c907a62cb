// The check before an import writes: a large file is checked where the import writes (its size
// against its header, the schema, the tables written with their indexes), not page by page
// everywhere; a small file is checked whole.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/data/CADORecordset.h"
#include "core/data/DatabaseCheck.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

using namespace kestrel;
namespace fs = std::filesystem;

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void Garble(const std::string& path, size_t page) {
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 + 7);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(page * 4096));
    f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
}

// A shop with many goods (several pages of them and of their indexes) and a large filler table
// that no import writes; the marker goods' row lies on one of the goods pages.
const char* kMarker = "MARKER-0123456789-MARKER";
std::string MakeShop(const test::TempDir& dir) {
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    test::AddFillerAndFreeSpace(db, 600'000, 0);
    test::OpenDatabase d(db);
    CADORecordset rs(d.db);
    EXPECT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(rs.BeginAppend());
        rs.WriteField("group", "饮料");
        rs.WriteField("name", i == 150 ? std::string(kMarker) : "货品-" + std::to_string(i));
        EXPECT_TRUE(rs.SaveRow());
    }
    return db;
}

struct Case {
    const char* what;
    const char* damage;  // "filler", "goods", "cut"
    bool soundForGoods;  // what the check of a large file for a goods import says
};

class WriteCheck : public ::testing::TestWithParam<Case> {};

TEST_P(WriteCheck, ALargeFileIsCheckedWhereTheImportWrites) {
    const Case& c = GetParam();
    test::TempDir dir;
    const std::string db = MakeShop(dir);
    const std::string all = Contents(db);
    const std::string damage = c.damage;
    if (damage == "cut")
        fs::resize_file(db, all.size() - 8192);
    else
        Garble(db, damage == "goods" ? all.find(kMarker) / 4096
                                     : all.size() / 4096 / 2);  // the middle of the filler
    CADODataBase connection;
    if (!connection.Connect(MakeConnectionText(db, ""))) {
        // The engine refuses some damage at once (what is written goes nowhere then).
        EXPECT_FALSE(c.soundForGoods) << c.what;
        return;
    }
    struct {
        CADODataBase& db;
    } d{connection};
    // As for a file above the size where the whole check is cheap.
    const DatabaseFileCheck goods = CheckBeforeWriting(d.db, {"goods"}, 0);
    ASSERT_TRUE(goods.ran) << goods.reason;
    EXPECT_EQ(goods.Sound(), c.soundForGoods) << c.what;
    // The whole file's check finds every one; so does the check of a small file before writing.
    EXPECT_FALSE(CheckDatabaseFile(d.db, false).Sound()) << c.what;
    EXPECT_FALSE(CheckBeforeWriting(d.db, {"goods"}).Sound()) << c.what;
    EXPECT_FALSE(CheckBeforeWriting(d.db, {}, 0).Sound()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, WriteCheck,
    ::testing::Values(Case{"a page of a table the import does not write", "filler", true},
                      Case{"a page of the goods", "goods", false},
                      Case{"a file cut off", "cut", false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.damage); });

TEST(WriteCheck, ASoundLargeFileAndTablesItLacksPass) {
    test::TempDir dir;
    const std::string db = MakeShop(dir);
    test::OpenDatabase d(db);
    const DatabaseFileCheck check = CheckBeforeWriting(d.db, {"goods", "input209912"}, 0);
    EXPECT_TRUE(check.Sound()) << check.reason;
}

}  // namespace
