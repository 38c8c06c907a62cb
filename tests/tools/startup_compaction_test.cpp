// The start-up compaction while kestrel-admin import vouchers posts into the same file: the
// compaction starts at a random moment of the import, sometimes twice at once (two copies of
// the program), sometimes killed in the middle, while another copy of the program sits idle on
// the file. Afterwards every line the import reported posted is in the journals exactly once,
// the idle copy's next write is in the file, the engine finds the file sound and kestrel-admin
// check agrees.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "core/data/CADORecordset.h"
#include "core/data/Compaction.h"
#include "core/data/Csv.h"
#include "core/stock/LedgerCheck.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

using namespace kestrel;
using namespace kestrel::test;
namespace fs = std::filesystem;

namespace {

std::string AdminBinary() {
    const char* dir = std::getenv("KESTREL_BINARY_DIR");
    return dir ? std::string(dir) + "/tools/kestrel-admin/kestrel-admin" : std::string();
}

pid_t Start(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (o >= 0)
            dup2(o, 1);
        if (e >= 0)
            dup2(e, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The start-up step of the program, in a process of its own; its exit code is the action.
pid_t StartCompaction(const std::string& db, const std::string& tmp, const std::string& log) {
    pid_t pid = fork();
    if (pid == 0) {
        std::ofstream out(log, std::ios::app);
        const CompactionResult r = CompactAndLog(db, tmp, out);
        out.close();
        _exit(static_cast<int>(r.action));
    }
    return pid;
}

const char* kGoods[][2] = {{"饮料", "可乐"}, {"饮料", "雪碧"}, {"零食", "薯片"}};

void WriteMasterData(const std::string& dir) {
    std::ofstream goods(dir + "/goods.csv", std::ios::binary);
    WriteCsvRecord(goods, {"category", "name", "unit", "inprice", "outprice"});
    for (const auto& g : kGoods) WriteCsvRecord(goods, {g[0], g[1], "瓶", "2", "3"});
    std::ofstream partners(dir + "/partners.csv", std::ios::binary);
    WriteCsvRecord(partners, {"type", "name"});
    WriteCsvRecord(partners, {"supplier", "甲公司"});
}

// Stock-in vouchers of three lines each; every line's remark names the round and the line.
void WriteRoundFile(const std::string& path, int round, int lines) {
    std::ofstream out(path, std::ios::binary);
    WriteCsvRecord(out, {"direction", "date", "voucher", "mode", "partner", "category", "goods",
                         "unit", "quantity", "price", "remark"});
    for (int l = 0; l < lines; ++l) {
        const auto& g = kGoods[l % 3];
        WriteCsvRecord(
            out, {"in", "2026-03-15", "V" + std::to_string(l / 3), "采购入库", "甲公司", g[0], g[1],
                  "瓶", "5", "2.5", "r" + std::to_string(round) + "-" + std::to_string(l)});
    }
}

long PostedCount(const std::string& stdoutText) {
    const std::string key = "voucher lines posted: ";
    size_t at = stdoutText.find(key);
    return at == std::string::npos ? -1 : std::stol(stdoutText.substr(at + key.size()));
}

// How often each remark of the round occurs in the journals.
std::map<std::string, int> RemarksOfRound(const std::string& db, int round) {
    std::map<std::string, int> seen;
    OpenDatabase d(db);
    const std::string prefix = "r" + std::to_string(round) + "-";
    for (const std::string& table : JournalTables(d.catalog, false)) {
        CADORecordset rs(d.db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM " + table));
        long n = rs.RowCount();
        if (n)
            rs.ToFirst();
        for (long i = 0; i < n; ++i, rs.ToNext()) {
            std::string remark;
            rs.ReadField("remark", remark);
            if (remark.rfind(prefix, 0) == 0)
                ++seen[remark];
        }
    }
    return seen;
}

std::string IntegrityCheck(const std::string& db) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string answer = "(cannot run)";
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        answer.clear();
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            answer += (answer.empty() ? "" : "; ") + std::string(text ? text : "");
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return answer;
}

// A folder in memory when the system has one: the rounds are about locks, not about the disk,
// and a disk's flushes would make fifty imports take minutes on a busy machine.
class MemoryDir {
public:
    MemoryDir() {
        std::string pattern = "/dev/shm/kestrel-test-XXXXXX";
        if (::access("/dev/shm", W_OK) == 0 && ::mkdtemp(pattern.data()))
            path_ = pattern;
        else
            fallback_ = std::make_unique<TempDir>();
    }
    ~MemoryDir() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    fs::path Path() const { return fallback_ ? fallback_->Path() : path_; }
    std::string File(const std::string& name) const { return (Path() / name).string(); }

private:
    fs::path path_;
    std::unique_ptr<TempDir> fallback_;
};

TEST(StartupCompaction, WriterPostingDuringStartUpLosesNothing) {
    const std::string admin = AdminBinary();
    ASSERT_FALSE(admin.empty()) << "KESTREL_BINARY_DIR is not set";
    ASSERT_TRUE(fs::exists(admin)) << admin;

    MemoryDir dir;
    const std::string base = dir.Path().string();
    const std::string templ = dir.File("template.mdb"), db = dir.File("Depot.mdb"),
                      tmp = dir.File("Depot.tmp"), errors = dir.File("errors.log"),
                      out = dir.File("out.txt"), log = dir.File("compaction.log");
    MakeDatabase(templ);
    WriteMasterData(base);
    {
        OpenDatabase d(templ);
        CADORecordset modes(d.db);
        ASSERT_TRUE(modes.OpenQuery("SELECT * FROM modein"));
        ASSERT_TRUE(modes.BeginAppend());
        modes.WriteField("name", "采购入库");
        ASSERT_TRUE(modes.SaveRow());
    }
    ASSERT_EQ(
        Wait(Start({admin, "import", "goods", base + "/goods.csv", "--db", templ}, out, errors)), 0)
        << Read(errors);
    ASSERT_EQ(Wait(Start({admin, "import", "partners", base + "/partners.csv", "--db", templ}, out,
                         errors)),
              0)
        << Read(errors);
    // Space worth reclaiming, so that every start compacts.
    AddFillerAndFreeSpace(templ, 300'000, 2'500'000);

    const unsigned seed =
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    // How long an import of one round takes here, so that start-ups fall across it.
    // And how long a compaction takes, so that kills fall inside it.
    fs::copy_file(templ, db, fs::copy_options::overwrite_existing);
    const auto c0 = std::chrono::steady_clock::now();
    ASSERT_EQ(CompactIfWorthIt(db).action, CompactionAction::Compacted);
    const long long compaction =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - c0)
            .count();
    const int kLines = 60;
    fs::copy_file(templ, db, fs::copy_options::overwrite_existing);
    WriteRoundFile(dir.File("round0.csv"), 0, kLines);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(
        Wait(Start({admin, "import", "vouchers", dir.File("round0.csv"), "--db", db}, out, errors)),
        0)
        << Read(errors);
    const long long full =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count();

    const int kRounds = 50;
    std::map<int, int> actions;  // CompactionAction -> count, -1: killed
    long long posted = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::copy_file(templ, db, fs::copy_options::overwrite_existing);
        const std::string file = dir.File("round" + std::to_string(round) + ".csv");
        WriteRoundFile(file, round, kLines);

        // A copy of the program that is open and idle in the same folder during the start-up.
        auto idle = std::make_unique<OpenDatabase>(db);
        pid_t writer = Start({admin, "import", "vouchers", file, "--db", db}, out, errors);
        std::uniform_int_distribution<long long> delay(0, full);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        std::vector<pid_t> starts{StartCompaction(db, tmp, log)};
        if (round % 5 == 0)  // a second copy of the program starting in the same folder
            starts.push_back(StartCompaction(db, tmp, log));
        if (round % 3 == 0) {  // the program killed during its start-up
            std::uniform_int_distribution<long long> kill(0, compaction * 3 / 2 + 1000);
            std::this_thread::sleep_for(std::chrono::microseconds(kill(random)));
            ::kill(starts[0], SIGKILL);
        }
        for (pid_t p : starts) {
            const int rc = Wait(p);
            ++actions[rc < 0 ? -1 : rc];
            EXPECT_TRUE(rc == -SIGKILL || rc == static_cast<int>(CompactionAction::Compacted) ||
                        rc == static_cast<int>(CompactionAction::NotWorthIt) ||
                        rc == static_cast<int>(CompactionAction::Busy))
                << rc << "\n"
                << Read(log);
        }
        const int writerRc = Wait(writer);
        {
            // The idle copy writes after the start-up: its row lands in the same file.
            CADORecordset rs(idle->db);
            const bool added = idle->db.BeginWork() > 0 && rs.OpenQuery("SELECT * FROM modein") &&
                               rs.BeginAppend() &&
                               (rs.WriteField("name", "idle-" + std::to_string(round)), true) &&
                               rs.SaveRow() && idle->db.CommitWork();
            EXPECT_TRUE(added) << idle->db.LastErrorDescription();
            idle.reset();
            OpenDatabase fresh(db);
            CADORecordset check(fresh.db);
            ASSERT_TRUE(check.OpenQuery("SELECT * FROM modein WHERE [name] = ?", 0,
                                        {"idle-" + std::to_string(round)}));
            EXPECT_EQ(check.RowCount(), added ? 1 : 0) << "the idle copy's row is lost";
        }
        const long reported = PostedCount(Read(out));
        ASSERT_GE(reported, 0) << "exit " << writerRc << "\n" << Read(errors);
        posted += reported;

        const std::map<std::string, int> seen = RemarksOfRound(db, round);
        long present = 0;
        for (const auto& [remark, count] : seen) {
            EXPECT_EQ(count, 1) << remark << " is in the journals " << count << " times";
            present += count;
        }
        EXPECT_EQ(present, reported) << "lines reported posted are missing\n" << Read(errors);
        EXPECT_EQ(IntegrityCheck(db), "ok");
        EXPECT_EQ(Wait(Start({admin, "check", "--db", db}, out, errors)), 0) << Read(out);
        EXPECT_FALSE(fs::exists(tmp));
        if (HasFailure())
            break;
    }
    EXPECT_GT(actions[static_cast<int>(CompactionAction::Compacted)], 0) << Read(log);
    std::printf(
        "%d start-ups during imports of %d lines (%lld us each, a compaction %lld us): %d "
        "compacted, %d not worth it, %d skipped as busy, %d killed; %lld lines reported posted, "
        "all present\n",
        kRounds, kLines, full, compaction, actions[static_cast<int>(CompactionAction::Compacted)],
        actions[static_cast<int>(CompactionAction::NotWorthIt)],
        actions[static_cast<int>(CompactionAction::Busy)], actions[-1], posted);
}

}  // namespace
