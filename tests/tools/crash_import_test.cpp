// Crash safety of posting: kestrel-admin import vouchers is killed (SIGKILL) at random moments,
// again and again, and restarted. After every kill `kestrel-admin check` must find the stock
// table agreeing with the journals, and no voucher number may have been given to two vouchers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "core/data/CADORecordset.h"
#include "core/data/Csv.h"
#include "core/stock/LedgerCheck.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "tools/VoucherWriters.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using writers::AdminBinary;

// Starts the program with its output added to the log file.
pid_t Start(const std::vector<std::string>& args, const std::string& log) {
    return writers::Start(args, log, true);
}

// Exit status of a process run to its end (-1 when it did not exit normally).
int RunToEnd(const std::vector<std::string>& args, const std::string& log) {
    pid_t pid = Start(args, log);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* kGoods[][2] = {{"饮料", "可乐"}, {"饮料", "雪碧"}, {"零食", "薯片"}, {"零食", "饼干"}};

// One run's file: stock-in vouchers of three lines, each followed by a stock-out voucher of
// two lines, over a month that changes from run to run (so month tables are made during runs).
// The remark names the run and the file's voucher, so each journal line can be traced back.
void WriteRunFile(const std::string& path, int run, int vouchers) {
    std::ofstream out(path, std::ios::binary);
    WriteCsvRecord(out, {"direction", "date", "voucher", "mode", "partner", "category", "goods",
                         "batch", "quantity", "price", "remark"});
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2020 + run / 12, 1 + run % 12, 1 + run % 28);
    for (int v = 0; v < vouchers; ++v) {
        const std::string in = "I" + std::to_string(v), outV = "O" + std::to_string(v);
        for (int l = 0; l < 3; ++l) {
            const auto& g = kGoods[(v + l) % 4];
            WriteCsvRecord(out, {"in", date, in, "采购入库", "甲公司", g[0], g[1], "B1", "10",
                                 "2.5", "r" + std::to_string(run) + "-" + in});
        }
        for (int l = 0; l < 2; ++l) {
            const auto& g = kGoods[(v + l) % 4];
            WriteCsvRecord(out, {"out", date, outV, "销售出库", "乙商店", g[0], g[1], "B1", "3",
                                 "4", "r" + std::to_string(run) + "-" + outV});
        }
    }
}

// Within each direction: every voucher number belongs to one voucher of one run, and the lines
// of one voucher of one run carry one number.
void ExpectVoucherNumbersUnique(CADODataBase& db, CADOXCatalog& catalog, int round) {
    for (bool stockOut : {false, true}) {
        std::map<std::string, std::set<std::string>> vouchersOfNumber, numbersOfVoucher;
        for (const std::string& table : JournalTables(catalog, stockOut)) {
            CADORecordset rs(db);
            ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + table));
            long n = rs.RowCount();
            if (n)
                rs.ToFirst();
            for (long i = 0; i < n; ++i, rs.ToNext()) {
                std::string paper, remark;
                rs.ReadField("paper", paper);
                rs.ReadField("remark", remark);
                ASSERT_FALSE(paper.empty()) << table;
                vouchersOfNumber[paper].insert(remark);
                numbersOfVoucher[remark].insert(paper);
            }
        }
        for (const auto& [paper, vouchers] : vouchersOfNumber)
            EXPECT_EQ(vouchers.size(), 1u)
                << "round " << round << ": number " << paper << " given to " << *vouchers.begin()
                << " and " << *vouchers.rbegin();
        for (const auto& [voucher, papers] : numbersOfVoucher)
            EXPECT_EQ(papers.size(), 1u) << "round " << round << ": voucher " << voucher
                                         << " carries " << papers.size() << " numbers";
    }
}

TEST(CrashImport, KilledImportsLeaveJournalsAndStockInAgreement) {
    const std::string admin = AdminBinary();
    ASSERT_FALSE(admin.empty()) << "KESTREL_BINARY_DIR is not set";
    ASSERT_TRUE(std::filesystem::exists(admin)) << admin;

    TempDir dir;
    const std::string dbPath = dir.File("Depot.mdb");
    const std::string log = dir.File("admin.log");
    MakeDatabase(dbPath);
    {
        OpenDatabase d(dbPath);
        CADORecordset rs(d.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
        for (const auto& g : kGoods) {
            ASSERT_TRUE(rs.BeginAppend());
            rs.WriteField("group", g[0]);
            rs.WriteField("name", g[1]);
            rs.WriteField("inprice", 2.0);
            ASSERT_TRUE(rs.SaveRow());
        }
        for (auto [table, name] :
             {std::pair{"modein", "采购入库"}, std::pair{"modeout", "销售出库"},
              std::pair{"clientin", "甲公司"}, std::pair{"clientout", "乙商店"}}) {
            CADORecordset list(d.db);
            ASSERT_TRUE(list.OpenQuery(std::string("SELECT * FROM ") + table));
            ASSERT_TRUE(list.BeginAppend());
            list.WriteField("name", std::string(name));
            ASSERT_TRUE(list.SaveRow());
        }
        CADORecordset settings(d.db);
        ASSERT_TRUE(settings.OpenQuery("SELECT * FROM [decimal]"));
        ASSERT_TRUE(settings.BeginAppend());
        settings.WriteField("spec", -1);  // batch numbers in use
        ASSERT_TRUE(settings.SaveRow());
    }

    const unsigned seed =
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    // How long one whole run takes here, so that the kills fall across the whole import.
    const int kVouchers = 8;  // 40 lines a run
    auto t0 = std::chrono::steady_clock::now();
    WriteRunFile(dir.File("run0.csv"), 0, kVouchers);
    ASSERT_EQ(RunToEnd({admin, "import", "vouchers", dir.File("run0.csv"), "--db", dbPath}, log),
              0);
    auto full =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count();

    // Until 55 imports were killed in the middle (a kill may also come after the end).
    const int kKills = 55, kMaxRounds = 400;
    int killed = 0;
    for (int round = 1; round <= kMaxRounds && killed < kKills; ++round) {
        const std::string file = dir.File("run" + std::to_string(round) + ".csv");
        WriteRunFile(file, round, kVouchers);
        pid_t pid = Start({admin, "import", "vouchers", file, "--db", dbPath}, log);
        std::uniform_int_distribution<long> delay(0, full * 9 / 10);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), SIGKILL) << "the import crashed by itself";
            ++killed;
        } else {
            // The import ended before the kill: runs are quicker now than the first one (the
            // machine got less busy), so aim the kills earlier.
            full = full * 3 / 4 + 1;
        }

        ASSERT_EQ(RunToEnd({admin, "check", "--db", dbPath}, log), 0)
            << "round " << round << ": kestrel-admin check disagrees (see " << log << ")";
        {
            OpenDatabase d(dbPath);
            ExpectVoucherNumbersUnique(d.db, d.catalog, round);
        }
        if (HasFatalFailure() || HasFailure())
            break;
        // Every fifth round the import is started again (a new run of the same vouchers, told
        // apart by its remarks) and runs to its end.
        if (round % 5 == 0) {
            const std::string again = dir.File("rerun" + std::to_string(round) + ".csv");
            WriteRunFile(again, 1000 + round, kVouchers);
            int rc = RunToEnd({admin, "import", "vouchers", again, "--db", dbPath}, log);
            EXPECT_TRUE(rc == 0 || rc == 1) << rc;
        }
    }
    EXPECT_GE(killed, kKills);
    OpenDatabase d(dbPath);
    LedgerCheckReport report = CheckLedger(d.db, d.catalog);
    EXPECT_TRUE(report.Agrees());
    EXPECT_GT(report.journalLines, 40);
    std::printf(
        "%d imports killed at random moments over %lld us runs; %ld journal lines in %ld "
        "tables, stock agrees, no voucher number given twice\n",
        killed, static_cast<long long>(full), report.journalLines, report.journalTables);
}

}  // namespace
