// Voucher numbers under concurrent writers: 2, 4, 8 and 16 kestrel-admin imports post at once
// into one database, competing for the same stock and with lines that fail. Every voucher number
// must belong to one voucher (one partner and one date, one voucher of one file), and the stock
// table must agree with the journals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "data/CADORecordset.h"
#include "data/Csv.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "stock/LedgerCheck.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

std::string AdminBinary() {
    const char* dir = std::getenv("KESTREL_BINARY_DIR");
    return dir ? std::string(dir) + "/tools/kestrel-admin/kestrel-admin" : std::string();
}

pid_t Start(const std::vector<std::string>& args, const std::string& log) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

const char* kGoods[][2] = {{"饮料", "可乐"}, {"饮料", "雪碧"}, {"零食", "薯片"}};

std::string Partner(const char* side, int writer) {
    return std::string(side) + std::to_string(writer);
}

// A writer's file: vouchers on days of their own, each a stock-in whose first line is refused
// (negative stock) and whose others post, and a stock-out of the goods every writer competes for,
// whose first line asks for more than there can be.
void WriteFile(const std::string& path, int writer, int vouchers) {
    std::ofstream out(path, std::ios::binary);
    WriteCsvRecord(out, {"direction", "date", "voucher", "mode", "partner", "category", "goods",
                         "batch", "quantity", "price", "remark"});
    for (int v = 0; v < vouchers; ++v) {
        char date[16];
        std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + v % 3, 1 + (writer + v) % 28);
        const std::string in = "I" + std::to_string(v), outV = "O" + std::to_string(v);
        const std::string tag = "w" + std::to_string(writer) + "-";
        WriteCsvRecord(out, {"in", date, in, "采购入库", Partner("供", writer), "零食", "饼干", "",
                             "-5", "2", tag + in});
        for (int l = 0; l < 2; ++l) {
            const auto& g = kGoods[(v + l) % 3];
            WriteCsvRecord(out, {"in", date, in, "采购入库", Partner("供", writer), g[0], g[1], "",
                                 "2", "2.5", tag + in});
        }
        WriteCsvRecord(out, {"out", date, outV, "销售出库", Partner("客", writer), "饮料", "可乐",
                             "", "1000", "4", tag + outV});
        for (int l = 0; l < 2; ++l) {
            const auto& g = kGoods[(v + l) % 3];
            WriteCsvRecord(out, {"out", date, outV, "销售出库", Partner("客", writer), g[0], g[1],
                                 "", "3", "4", tag + outV});
        }
    }
}

void MakeShop(const std::string& path, int writers) {
    MakeDatabase(path);
    OpenDatabase d(path);
    CADORecordset rs(d.db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
    for (const auto& g : kGoods) {
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", g[0]);
        rs.WriteField("name", g[1]);
        rs.WriteField("unit", "个");
        rs.WriteField("inprice", 2.0);
        ASSERT_TRUE(rs.SaveRow());
    }
    ASSERT_TRUE(rs.BeginAppend());
    rs.WriteField("group", "零食");
    rs.WriteField("name", "饼干");
    ASSERT_TRUE(rs.SaveRow());
    auto add = [&](const char* table, const std::string& name) {
        CADORecordset list(d.db);
        ASSERT_TRUE(list.OpenQuery(std::string("SELECT * FROM ") + table));
        ASSERT_TRUE(list.BeginAppend());
        list.WriteField("name", name);
        ASSERT_TRUE(list.SaveRow());
    };
    add("modein", "采购入库");
    add("modeout", "销售出库");
    for (int w = 0; w < writers; ++w) {
        add("clientin", Partner("供", w));
        add("clientout", Partner("客", w));
    }
}

struct Figures {
    long lines = 0, vouchers = 0;
    double seconds = 0;
};

void RunWriters(int writers, Figures& figures) {
    const std::string admin = AdminBinary();
    ASSERT_TRUE(std::filesystem::exists(admin)) << "kestrel-admin not built at " << admin;
    TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    MakeShop(db, writers);
    const int kVouchers = 6;
    std::vector<pid_t> pids;
    const auto t0 = std::chrono::steady_clock::now();
    for (int w = 0; w < writers; ++w) {
        const std::string file = dir.File("w" + std::to_string(w) + ".csv");
        WriteFile(file, w, kVouchers);
        pids.push_back(Start({admin, "import", "vouchers", file, "--db", db},
                             dir.File("w" + std::to_string(w) + ".log")));
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        // Some lines are refused: exit status 1.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    }
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    OpenDatabase d(db);
    for (bool stockOut : {false, true}) {
        std::map<std::string, std::set<std::string>> vouchersOfNumber, numbersOfVoucher;
        for (const std::string& table : JournalTables(d.catalog, stockOut)) {
            CADORecordset rs(d.db);
            ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + table));
            for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
                std::string paper, partner, remark;
                DateTime date;
                rs.ReadField("paper", paper);
                rs.ReadField("client", partner);
                rs.ReadField("remark", remark);
                rs.ReadField("date", date);
                ASSERT_FALSE(paper.empty()) << table;
                vouchersOfNumber[paper].insert(partner + " " + date.Format("%Y-%m-%d") + " " +
                                               remark);
                numbersOfVoucher[remark].insert(paper);
                ++figures.lines;
            }
        }
        for (const auto& [paper, vouchers] : vouchersOfNumber)
            EXPECT_EQ(vouchers.size(), 1u)
                << writers << " writers: number " << paper << " given to " << *vouchers.begin()
                << " and " << *vouchers.rbegin();
        for (const auto& [voucher, papers] : numbersOfVoucher)
            EXPECT_EQ(papers.size(), 1u) << writers << " writers: voucher " << voucher
                                         << " carries " << papers.size() << " numbers";
        figures.vouchers += long(vouchersOfNumber.size());
    }
    const LedgerCheckReport report = CheckLedger(d.db, d.catalog);
    EXPECT_TRUE(report.Agrees()) << (report.problems.empty() ? "" : report.problems[0]);
    // Every stock-in voucher posts its two good lines.
    EXPECT_EQ(report.journalLines >= long(writers) * kVouchers * 2, true);
}

TEST(VoucherConcurrency, EveryNumberBelongsToOneVoucher) {
    for (int writers : {2, 4, 8, 16}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        Figures f;
        RunWriters(writers, f);
        std::printf("%2d writers: %ld journal lines, %ld voucher numbers, %.2f s\n", writers,
                    f.lines, f.vouchers, f.seconds);
        if (HasFailure())
            break;
    }
}

}  // namespace
