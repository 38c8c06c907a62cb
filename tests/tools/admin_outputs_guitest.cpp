// kestrel-admin's outputs on device nodes, links, pipes and a full filesystem, standard input and
// output for "-", and a demo killed while it builds its shop.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/data/Schema.h"
#include "fixtures/TempDir.h"
#include "tools/AdminReportRun.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using test::AdminOutcome;
using test::ReadWholeFile;
using test::RunAdmin;
using test::TempDir;

// Checks where kestrel-admin's output ends up when the target is a device, a link, a pipe or a
// full disk, and what a killed demo leaves behind. NewShop makes a database with two goods and one
// stock row; Outputs turns it and a target into five commands, which the device and full-disk
// tests run one after another. Those two tests need the right to make device nodes or to mount,
// and skip without it. The demo test starts the program itself, because it needs the process id to
// kill it.
std::string NewShop(const TempDir& dir) {
    std::string error;
    EXPECT_TRUE(CreateNewDatabase(dir.File("shop.mdb"), &error)) << error;
    std::ofstream(dir.File("goods.csv")) << "category,name,unit\n饮料,可乐,瓶\n饮料,绿茶,瓶\n";
    EXPECT_EQ(
        RunAdmin({"import", "goods", dir.File("goods.csv"), "--db", dir.File("shop.mdb")}, dir)
            .status,
        0);
    // Something in stock, for the chart to draw.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(dir.File("shop.mdb").c_str(), &db), SQLITE_OK);
    // The row goes straight into the stock table without a voucher, which is enough for reports
    // and charts. The word group is an SQL keyword, so the column name has to be quoted.
    EXPECT_EQ(sqlite3_exec(db,
                           "INSERT INTO warehouse (\"group\", goods, unit, amount, total) "
                           "VALUES ('饮料', '可乐', '瓶', 10, 25)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    return dir.File("shop.mdb");
}

// The commands of each output kind, writing to target.
std::vector<std::vector<std::string>> Outputs(const std::string& db, const std::string& target) {
    // Export takes the target as a plain argument, the other four as the value of an option.
    return {{"report", "stock", "--all", "--db", db, "--output", target},
            {"export", "goods", target, "--db", db},
            {"print", "stock", "--all", "--db", db, "--pdf", target},
            {"chart", "stock-quantity", "--db", db, "--png", target},
            {"chart", "stock-quantity", "--db", db, "--svg", target}};
}

std::string Shown(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += a + " ";
    return s;
}

TEST(AdminOutputs, DeviceNodesAndLinksAreWrittenThroughNeverReplaced) {
    TempDir dir;
    const std::string db = NewShop(dir);
    const std::string null = dir.File("null"), full = dir.File("full");
    // These are the Linux device numbers of /dev/null and /dev/full. Nodes of the test's own are
    // used, so a command that replaced its target would only harm the temporary folder.
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make device nodes here (needs root)";
    fs::create_directories(dir.File("real"));
    // The link points to a file that does not exist yet; the first output written through it has
    // to create real/out.
    fs::create_symlink(dir.File("real/out"), dir.File("link"));
    for (const std::string& target : {null, full, dir.File("link")}) {
        for (const auto& args : Outputs(db, target)) {
            SCOPED_TRACE(Shown(args));
            const AdminOutcome r = RunAdmin(args, dir);
            // Writing to the full device fails with ENOSPC, and the system's text for that must
            // reach the user. The null device and the link take everything.
            if (target == full) {
                EXPECT_EQ(r.status, 1) << r.out;
                EXPECT_NE(r.err.find(std::strerror(ENOSPC)), std::string::npos) << r.err;
            } else {
                EXPECT_EQ(r.status, 0) << r.err;
            }
        }
    }
    // A command that wrote a temporary file and renamed it over the target would have left a
    // regular file in place of the node or the link.
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_TRUE(fs::is_symlink(dir.File("link")));
    EXPECT_TRUE(fs::is_regular_file(dir.File("real/out")));
}

TEST(AdminOutputs, DashIsStandardOutputAndStandardInput) {
    TempDir dir;
    const std::string db = NewShop(dir);
    const AdminOutcome exported = RunAdmin({"export", "goods", "-", "--db", db}, dir);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find("可乐"), std::string::npos) << exported.out;
    // The exported rows own standard output here, so the summary line has to go to standard error
    // or it would end up among the data.
    EXPECT_EQ(exported.out.find("goods exported"), std::string::npos);
    EXPECT_NE(exported.err.find("goods exported: 2"), std::string::npos) << exported.err;
    EXPECT_FALSE(fs::exists(dir.File("-")));
    const AdminOutcome pdf = RunAdmin({"print", "stock", "--all", "--db", db, "--pdf", "-"}, dir);
    ASSERT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(pdf.out.rfind("%PDF", 0), 0u);

    // The goods import reads standard input.
    std::ofstream(dir.File("more.csv")) << "category,name,unit\n饮料,橙汁,瓶\n";
    const char* bin = std::getenv("KESTREL_BINARY_DIR");
    // Building a std::string from a null pointer is undefined, so a missing variable must stop the
    // test here.
    ASSERT_NE(bin, nullptr);
    // The shell supplies the redirected input, and the single quotes keep paths with spaces whole.
    // Since 2>&1 comes last, both streams land in the same file.
    const std::string command =
        "'" + std::string(bin) + "/tools/kestrel-admin/kestrel-admin' import goods - --db '" + db +
        "' < '" + dir.File("more.csv") + "' > '" + dir.File("out") + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(dir.File("out"));
    EXPECT_NE(ReadWholeFile(dir.File("out")).find("goods added: 1"), std::string::npos);
}

// On a filesystem that fills up, every output fails, says why and leaves the old file as it was.
TEST(AdminOutputs, AFullFilesystemKeepsTheOldFile) {
    TempDir dir;
    const std::string db = NewShop(dir);
    const std::string mount = dir.File("small");
    fs::create_directories(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "cannot mount a small filesystem here: " << std::strerror(errno);
    // Unmounts however the test ends. It is declared after dir and so destroyed before it, which
    // takes the mount away before the folder around it is torn down; MNT_DETACH works even while
    // something is still open there.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mount};
    const std::string target = mount + "/out";
    // Written before the filler, while there is still room for it.
    std::ofstream(target) << "the old file";
    {
        // Filled up to the last few bytes.
        std::ofstream filler(mount + "/filler", std::ios::binary);
        const std::string block(512, 'x');
        // Flushing each block brings the write error out here and ends the loop; otherwise it
        // could stay hidden in the stream's buffer. At 512 bytes a block, 512k is used up after at
        // most 1024 turns.
        while (filler << block && filler.flush()) {
        }
    }
    for (const auto& args : Outputs(db, target)) {
        SCOPED_TRACE(Shown(args));
        const AdminOutcome r = RunAdmin(args, dir);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
        EXPECT_EQ(ReadWholeFile(target), "the old file");
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(mount)) names.push_back(e.path().filename());
        // The old file and the filler, and nothing else: a failed command must take its temporary
        // file away again.
        EXPECT_EQ(names.size(), 2u) << Shown(names);
    }
}

TEST(AdminDemo, AKilledDemoLeavesNoShopAtThePathAndTheNextOneCleansUp) {
    TempDir dir;
    const char* bin = std::getenv("KESTREL_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string admin = std::string(bin) + "/tools/kestrel-admin/kestrel-admin";
    const std::string path = dir.File("demo.mdb");
    const auto startAndKill = [&] {
        const pid_t child = fork();
        if (child == 0) {
            ::freopen("/dev/null", "w", stdout);
            ::execl(admin.c_str(), admin.c_str(), "demo", path.c_str(), nullptr);
            // Reached only if the program could not be started. _exit leaves at once, without
            // running the test program's own exit handlers in the child.
            _exit(127);
        }
        // Killed as soon as it fills its shop: its empty database made under its own temporary
        // name beside the path (which holds its process id), not the schema's inner temporary.
        // The whole demo takes about 0.3 s, so a kill that waits longer may come after it is done.
        const std::string own = "demo.mdb.new-" + std::to_string(child) + "-";
        // Waits at least five seconds in all, a millisecond at a time, and then kills the child
        // whether or not its file has appeared.
        for (int i = 0; i < 5000; ++i) {
            bool begun = false;
            for (const auto& e : fs::directory_iterator(dir.Path())) {
                const std::string name = e.path().filename().string();
                // With process id 4321, demo.mdb.new-4321-x counts, while
                // demo.mdb.new-4321-x.new-y and demo.mdb.new-4321-x-journal do not. The search
                // starts behind the prefix because the prefix itself contains .new-.
                begun = begun || (name.rfind(own, 0) == 0 &&
                                  name.find(".new-", own.size()) == std::string::npos &&
                                  name.find("-journal") == std::string::npos);
            }
            if (begun)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(child, SIGKILL);
        // Waiting makes sure the child is gone before the folder is looked at, and leaves no
        // zombie holding its process id when the next demo starts.
        int status = 0;
        ::waitpid(child, &status, 0);
    };
    const auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("demo.mdb.new-", 0) == 0)
                names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    startAndKill();
    // The shop may appear under its real name only once it is complete, so a half-filled one must
    // not be found there.
    EXPECT_FALSE(fs::exists(path));
    const std::vector<std::string> first = temporaries();
    // Without leftovers from the first run, the loop at the end would pass without proving
    // anything.
    ASSERT_FALSE(first.empty());
    startAndKill();
    EXPECT_FALSE(fs::exists(path));
    // The second demo removed what the first left and left only its own.
    for (const std::string& name : temporaries())
        EXPECT_EQ(std::find(first.begin(), first.end(), name), first.end()) << name;
}

}  // namespace
}  // namespace kestrel
