// kestrel-admin on files that are damaged or are no database of ours: check says what is wrong
// with status 1 (never "DISAGREES"), and the imports write nothing to such a file. Files that
// cannot be made say why.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/data/CADORecordset.h"
#include "fixtures/AdminRun.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "fixtures/Unwritable.h"

using namespace kestrel;
using namespace kestrel::test;
namespace fs = std::filesystem;

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void Overwrite(const std::string& path, size_t at, const std::string& bytes) {
    // Opening for both reading and writing keeps the existing content, so the bytes are replaced
    // in place. The file must already exist, and its length stays the same as long as the bytes
    // end within it.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void AddGoods(const std::string& db, const std::string& name) {
    OpenDatabase d(db);
    CADORecordset rs(d.db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
    ASSERT_TRUE(rs.BeginAppend());
    rs.WriteField("group", "饮料");
    rs.WriteField("name", name);
    ASSERT_TRUE(rs.SaveRow());
}

// The ways a file can be wrong, each made from a sound database (or from nothing).
enum class Fault { Empty, Text, ForeignDatabase, Truncated, GarbledPage, IndexDisagrees };

// The first three faults need no database of ours and return early; the others start from a sound
// one with filler and one marked goods row. A fatal assertion in here only leaves this function,
// so the caller has to ask whether one failed.
void Make(const std::string& db, Fault fault) {
    if (fault == Fault::Empty || fault == Fault::Text) {
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return. Writing an empty string still creates a file of zero bytes.
        std::ofstream(db, std::ios::binary)
            << (fault == Fault::Empty ? "" : std::string(6000, 'x'));
        return;
    }
    if (fault == Fault::ForeignDatabase) {
        sqlite3* h = nullptr;
        // The result is a perfectly valid SQLite file, so it can only be told apart by the tables
        // it holds.
        sqlite3_open(db.c_str(), &h);
        sqlite3_exec(h, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        return;
    }
    MakeDatabase(db);
    AddFillerAndFreeSpace(db, 400'000, 0);
    const std::string marker = "MARKER-0123456789-MARKER";
    AddGoods(db, marker);
    // Taken after the last row is added, since both the cut and the choice of page depend on the
    // final length.
    const size_t size = fs::file_size(db);
    switch (fault) {
        case Fault::Truncated:
            // The first page with SQLite's header survives the cut, so the file still starts like
            // a database while its second half is gone.
            fs::resize_file(db, size / 2);
            break;
        case Fault::GarbledPage: {
            // A page in the middle of the filler table, header and all, becomes nonsense.
            std::string noise(4096, '\0');
            // The cast keeps the low eight bits, giving 7, 246 and so on: the same noise on every
            // run.
            for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 + 7);
            // Integer division lands the write on a multiple of 4096: a file of 500,000 bytes has
            // 122 whole blocks, so block 61 is replaced, from byte 249,856.
            Overwrite(db, (size / 4096 / 2) * 4096, noise);
            break;
        }
        case Fault::IndexDisagrees: {
            // The goods name changed in one place only (the row or its index entry): every page
            // is well formed, but the index no longer matches the table.
            const std::string all = Contents(db);
            // Finds the first copy only, which leaves the other one unchanged. The replacement has
            // the same 24 characters, so no length or offset in the page shifts.
            const size_t at = all.find(marker);
            ASSERT_NE(at, std::string::npos);
            Overwrite(db, at, "NOTHER-0123456789-MARKER");
            break;
        }
        default:
            break;
    }
}

struct Case {
    const char* what;
    Fault fault;
    int check, checkFull;  // exit statuses
    const char* says;      // in the output of check --full
};

class DamagedFile : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedFile, CheckSaysWhatIsWrongAndImportsWriteNothing) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    Make(db, c.fault);
    ASSERT_FALSE(HasFatalFailure());

    const AdminOutcome quick = RunAdminJoined({"check", "--db", db}, dir);
    const AdminOutcome full = RunAdminJoined({"check", "--db", db, "--full"}, dir);
    EXPECT_EQ(quick.status, c.check) << quick.output;
    EXPECT_EQ(full.status, c.checkFull) << full.output;
    EXPECT_NE(full.output.find(c.says), std::string::npos) << full.output;
    EXPECT_EQ(full.output.find("DISAGREES"), std::string::npos) << full.output;

    // Whatever the quick check finds, the imports refuse, and the file stays as it is.
    if (c.check == 0)
        return;
    const std::string goods = dir.File("goods.csv"), partners = dir.File("partners.csv"),
                      vouchers = dir.File("vouchers.csv");
    std::ofstream(goods) << "category,name\n饮料,可乐\n";
    std::ofstream(partners) << "type,name\nsupplier,甲公司\n";
    std::ofstream(vouchers) << "direction,date,voucher,mode,partner,category,goods,quantity,price\n"
                               "in,2025-01-02,A,采购入库,甲公司,饮料,可乐,10,2\n";
    const std::string before = Contents(db);
    // An upgrade without its backup first refuses as the imports do.
    for (const auto& [kind, args] :
         {std::pair{"goods", std::vector<std::string>{"import", "goods", goods}},
          std::pair{"partners", std::vector<std::string>{"import", "partners", partners}},
          std::pair{"vouchers", std::vector<std::string>{"import", "vouchers", vouchers}},
          std::pair{"upgrade", std::vector<std::string>{"upgrade", "--no-backup"}}}) {
        std::vector<std::string> command = args;
        command.insert(command.end(), {"--db", db});
        const AdminOutcome import = RunAdminJoined(command, dir);
        EXPECT_EQ(import.status, 2) << kind << ": " << import.output;
        EXPECT_TRUE(import.output.find("damaged") != std::string::npos ||
                    import.output.find("not a Kestrel database") != std::string::npos ||
                    import.output.find("not a database") != std::string::npos)
            << kind << ": " << import.output;
        EXPECT_TRUE(Contents(db) == before) << kind << " wrote to the file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    ::testing::Values(
        Case{"empty", Fault::Empty, 1, 1, "the file is empty: it is not a Kestrel database"},
        Case{"text", Fault::Text, 1, 1, "the file is not a database"},
        Case{"foreign", Fault::ForeignDatabase, 1, 1, "not a Kestrel database"},
        Case{"truncated", Fault::Truncated, 1, 1, "damaged"},
        Case{"garbled", Fault::GarbledPage, 1, 1, "DAMAGED: the engine's integrity_check"},
        // Only the full check compares every index with its table.
        Case{"index", Fault::IndexDisagrees, 0, 1, "DAMAGED: the engine's integrity_check"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

TEST(AdminCheck, ASoundFileSaysWhichCheckRan) {
    TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    MakeDatabase(db);
    const AdminOutcome quick = RunAdminJoined({"check", "--db", db}, dir);
    EXPECT_EQ(quick.status, 0);
    EXPECT_NE(quick.output.find("; quick_check ok"), std::string::npos) << quick.output;
    const AdminOutcome full = RunAdminJoined({"check", "--full", "--db", db}, dir);
    EXPECT_EQ(full.status, 0);
    EXPECT_NE(full.output.find("; integrity_check ok"), std::string::npos) << full.output;
    EXPECT_EQ(RunAdminJoined({"check", "--db", db, "--fast"}, dir).status, 2);
}

TEST(AdminImport, ADatabaseThatCannotBeWrittenIsSaidOnceAndNothingIsTried) {
    TempDir dir;
    const std::string goods = dir.File("goods.csv"), partners = dir.File("partners.csv"),
                      modes = dir.File("modes.csv"), vouchers = dir.File("vouchers.csv");
    std::ofstream(goods) << "category,name\n饮料,可乐\n饮料,雪碧\n";
    std::ofstream(partners) << "type,name\nsupplier,甲公司\ncustomer,乙商店\n";
    std::ofstream(modes) << "direction,name\nin,调拨入库\nout,调拨出库\n";
    std::ofstream(vouchers) << "direction,date,voucher,mode,partner,category,goods,quantity,price\n"
                               "in,2025-01-02,A,采购入库,甲公司,饮料,可乐,10,2\n"
                               "in,2025-01-02,A,采购入库,甲公司,饮料,可乐,5,2\n";
    // The file itself, or the folder in which the engine makes its journal.
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        fs::create_directories(dir.Path() / "shop");
        const std::string db = dir.File("shop/Depot.mdb");
        MakeDatabase(db);
        AddGoods(db, "可乐");
        const std::string before = Contents(db);
        {
            Unwritable lock(folder ? dir.File("shop") : db);
            if (!lock.Holds())
                GTEST_SKIP() << "this file system lets this process write anyway";
            for (const auto& [kind, file] :
                 {std::pair{"goods", goods}, std::pair{"partners", partners},
                  std::pair{"modes", modes}, std::pair{"vouchers", vouchers}}) {
                const AdminOutcome run = RunAdminJoined({"import", kind, file, "--db", db}, dir);
                EXPECT_EQ(run.status, 2) << kind << ": " << run.output;
                const std::string said = "kestrel-admin import " + std::string(kind) +
                                         ": the database \"" + db + "\" cannot be written: ";
                // The engine's reason in plain words (read-only, or cannot be opened to write).
                EXPECT_EQ(run.output.rfind(said, 0), 0u) << kind << ": " << run.output;
                EXPECT_NE(run.output.find("; nothing was written"), std::string::npos);
                // Once, and no row was tried.
                EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
            }
        }
        EXPECT_TRUE(Contents(db) == before);
        fs::remove_all(dir.Path() / "shop");
    }
}

TEST(AdminInit, AFolderThatCannotBeWrittenSaysWhy) {
    TempDir dir;
    fs::create_directories(dir.Path() / "shop");
    const std::string folder = (dir.Path() / "shop").string();
    Unwritable lock(folder);
    if (!lock.Holds())
        GTEST_SKIP() << "this file system lets this process write anyway";
    const AdminOutcome init = RunAdminJoined({"init", folder + "/Depot.mdb"}, dir);
    EXPECT_EQ(init.status, 1);
    // The system's reason for the folder ("Permission denied", "Operation not permitted").
    EXPECT_NE(init.output.find("cannot create a file in the folder " + folder + ": "),
              std::string::npos)
        << init.output;
    EXPECT_EQ(init.output.find(".new-"), std::string::npos) << init.output;
    EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
