// kestrel-admin imports onto a real file system that fills up in the middle of the work (a
// small tmpfs, filled until a little room is left): what the tool reports posted or added is
// what the database holds, it says why it stopped, and `check --full` passes. Mounting needs
// the super-user; where the test cannot mount it is skipped with a message.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/JournalTables.h"
#include "fixtures/AdminRun.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

// A tmpfs of the given size mounted on a folder of its own, unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(const test::TempDir& dir, long kilobytes) : path_(dir.File("disk")) {
        std::filesystem::create_directory(path_);
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            umount(path_.c_str());
    }
    bool Mounted() const { return mounted_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Fills the file system until about keep bytes are free.
    void FillLeaving(long long keep) {
        struct statvfs st {};
        ASSERT_EQ(statvfs(path_.c_str(), &st), 0);
        const long long free = static_cast<long long>(st.f_bavail) * st.f_frsize;
        std::ofstream filler(File("filler"), std::ios::binary);
        const std::string block(4096, '\0');
        for (long long written = 0; written + 4096 <= free - keep; written += 4096) filler << block;
    }
    void Unfill() { std::filesystem::remove(File("filler")); }

private:
    std::string path_;
    bool mounted_ = false;
};

long JournalLines(const std::string& path) {
    test::OpenDatabase d(path);
    long lines = 0;
    for (bool out : {false, true})
        for (const std::string& table : JournalTables(d.catalog, out)) {
            CADORecordset rs(d.db);
            EXPECT_TRUE(rs.OpenQuery("SELECT * FROM " + table));
            lines += rs.RowCount();
        }
    return lines;
}

long Count(const std::string& text, const char* label) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(std::string(label) + ": ([0-9]+)")))
        return -1;
    return std::stol(m[1]);
}

TEST(FullFileSystem, ImportsReportExactlyWhatTheFullDiskHolds) {
    test::TempDir dir;
    {
        SmallDisk probe(dir, 4096);
        if (!probe.Mounted())
            GTEST_SKIP() << "cannot mount a small file system here (needs the super-user): "
                            "the full-disk imports are tested through the faulty file layer only";
    }
    // Goods, the stock forms' lists and 1,500 voucher lines in vouchers of three.
    const std::string goods = dir.File("goods.csv"), modes = dir.File("modes.csv"),
                      partners = dir.File("partners.csv"), vouchers = dir.File("vouchers.csv");
    {
        std::ofstream g(goods), m(modes), p(partners), v(vouchers);
        g << "category,name,unit,inprice\n";
        for (int i = 0; i < 20; ++i) g << "饮料,货品" << i << ",瓶,2\n";
        m << "direction,name\nin,采购入库\nout,销售出库\n";
        p << "type,name\nsupplier,甲公司\ncustomer,乙商店\n";
        v << "direction,date,voucher,mode,partner,category,goods,quantity,price,remark\n";
        for (int i = 0; i < 1500; ++i)
            v << "in,2025-0" << 1 + i / 500 << "-1" << i % 9 << ",V" << i / 3
              << ",采购入库,甲公司,饮料,货品" << i % 20 << ",3,2.5,line " << i
              << " with a remark that takes some room in the journal\n";
    }
    // Runs with a little more room each time; each the file system fills at another place.
    for (long keep : {60'000L, 140'000L, 260'000L}) {
        SCOPED_TRACE(std::to_string(keep / 1000) + " KB left");
        SmallDisk disk(dir, 4096);
        ASSERT_TRUE(disk.Mounted());
        const std::string db = disk.File("shop.mdb");
        test::MakeDatabase(db);
        for (const auto& [kind, file] : {std::pair{"goods", goods}, std::pair{"modes", modes},
                                         std::pair{"partners", partners}})
            ASSERT_EQ(test::RunAdmin({"import", kind, file, "--db", db}, dir).status, 0);
        disk.FillLeaving(keep);
        const test::AdminOutcome run =
            test::RunAdmin({"import", "vouchers", vouchers, "--db", db}, dir);
        disk.Unfill();
        const long posted = Count(run.out, "voucher lines posted");
        ASSERT_GE(posted, 0) << run.output;
        EXPECT_EQ(posted, JournalLines(db)) << run.output.substr(0, 2000);
        if (posted < 1500) {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.err.find("the disk is full"), std::string::npos)
                << run.err.substr(0, 2000);
            EXPECT_NE(run.err.find("the import stopped"), std::string::npos);
        }
        const test::AdminOutcome check = test::RunAdmin({"check", "--db", db, "--full"}, dir);
        EXPECT_EQ(check.status, 0) << check.output;
    }
}

}  // namespace
}  // namespace kestrel
