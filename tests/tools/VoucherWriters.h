#pragma once
// Several kestrel-admin voucher imports writing to one database at once, for the concurrency
// tests of either engine: the shop they post into, each writer's file, starting the writers, and
// the checks afterwards (every voucher number on one voucher, every line the import reported
// posted in the journals exactly once and none it reported refused, the stock table agreeing
// with the journals).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/data/CADORecordset.h"
#include "core/data/Csv.h"
#include "core/data/JournalTables.h"
#include "core/stock/LedgerCheck.h"
#include "fixtures/Databases.h"

namespace kestrel::test::writers {

inline std::string AdminBinary() {
    const char* dir = std::getenv("KESTREL_BINARY_DIR");
    return dir ? std::string(dir) + "/tools/kestrel-admin/kestrel-admin" : std::string();
}

// Starts the program with its standard output and error to the log file (emptied first, or
// added to when append is set).
inline pid_t Start(const std::vector<std::string>& args, const std::string& log,
                   bool append = false) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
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

inline const char* const kGoods[][2] = {{"饮料", "可乐"}, {"饮料", "雪碧"}, {"零食", "薯片"}};

inline std::string Partner(const char* side, int writer) {
    return std::string(side) + std::to_string(writer);
}

// A writer's file: vouchers on days of their own, each a stock-in whose first line is refused
// (negative stock) and whose others post, and a stock-out of the goods every writer competes
// for, whose first line asks for more than there can be. Each line's remark names the writer,
// the file's voucher and the file line ("w3-O2#14"), so that a journal line can be traced back.
inline void WriteFile(const std::string& path, int writer, int vouchers) {
    std::ofstream out(path, std::ios::binary);
    WriteCsvRecord(out, {"direction", "date", "voucher", "mode", "partner", "category", "goods",
                         "batch", "quantity", "price", "remark"});
    long line = 1;
    const auto remark = [&](const std::string& voucher) {
        return "w" + std::to_string(writer) + "-" + voucher + "#" + std::to_string(++line);
    };
    for (int v = 0; v < vouchers; ++v) {
        char date[16];
        std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + v % 3, 1 + (writer + v) % 28);
        const std::string in = "I" + std::to_string(v), outV = "O" + std::to_string(v);
        WriteCsvRecord(out, {"in", date, in, "采购入库", Partner("供", writer), "零食", "饼干", "",
                             "-5", "2", remark(in)});
        for (int l = 0; l < 2; ++l) {
            const auto& g = kGoods[(v + l) % 3];
            WriteCsvRecord(out, {"in", date, in, "采购入库", Partner("供", writer), g[0], g[1], "",
                                 "2", "2.5", remark(in)});
        }
        WriteCsvRecord(out, {"out", date, outV, "销售出库", Partner("客", writer), "饮料", "可乐",
                             "", "1000", "4", remark(outV)});
        for (int l = 0; l < 2; ++l) {
            const auto& g = kGoods[(v + l) % 3];
            WriteCsvRecord(out, {"out", date, outV, "销售出库", Partner("客", writer), g[0], g[1],
                                 "", "3", "4", remark(outV)});
        }
    }
}

// The goods, modes and partners the writers' files name, in an existing database (a file's
// path or a server's connection text).
inline void FillShop(const std::string& source, int writers) {
    OpenDatabase d(source);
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

// One writer: its file and the log of its run.
struct WriterRun {
    std::string file, log;
    int writer = 0;
};

// The file lines the run's log reports refused ("FILE:LINE: reason").
inline std::set<long> RefusedLines(const WriterRun& run) {
    std::ifstream in(run.log);
    std::set<long> lines;
    const std::string prefix = run.file + ":";
    for (std::string text; std::getline(in, text);) {
        // ("FILE: line N: ..." tells of the import's course, not of a refused line.)
        if (text.rfind(prefix, 0) == 0 && std::atol(text.c_str() + prefix.size()) > 0)
            lines.insert(std::atol(text.c_str() + prefix.size()));
    }
    return lines;
}

// The number of the file's last line (its data lines are 2 to that).
inline long FileLines(const WriterRun& run) {
    std::ifstream in(run.file);
    long lines = 0;
    for (std::string text; std::getline(in, text);) ++lines;
    return lines;
}

// Starts one import per writer (files and logs in folder), all at once, and waits for them. Each
// exits with 1: some of its lines are refused.
inline std::vector<WriterRun> RunImports(const std::string& source, const std::string& folder,
                                         int writers, int vouchers) {
    std::vector<WriterRun> runs;
    std::vector<pid_t> pids;
    for (int w = 0; w < writers; ++w) {
        const std::string stem = folder + "/w" + std::to_string(w);
        WriterRun run{stem + ".csv", stem + ".log", w};
        WriteFile(run.file, w, vouchers);
        pids.push_back(
            Start({AdminBinary(), "import", "vouchers", run.file, "--db", source}, run.log));
        runs.push_back(run);
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    }
    return runs;
}

struct Figures {
    long lines = 0, vouchers = 0, reportedPosted = 0;
};

// The checks after the writers have ended (see the top of this file).
inline void CheckWriters(const std::string& source, const std::vector<WriterRun>& runs,
                         Figures& figures) {
    OpenDatabase d(source);
    // Journal lines by writer and file line, from their remarks "w<writer>-<voucher>#<line>".
    std::map<std::pair<int, long>, int> postings;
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
                const std::string voucher = remark.substr(0, remark.find('#'));
                vouchersOfNumber[paper].insert(partner + " " + date.Format("%Y-%m-%d") + " " +
                                               voucher);
                numbersOfVoucher[voucher].insert(paper);
                const size_t hash = remark.find('#');
                ASSERT_NE(hash, std::string::npos) << remark;
                ++postings[{std::atoi(remark.c_str() + 1), std::atol(remark.c_str() + hash + 1)}];
                ++figures.lines;
            }
        }
        for (const auto& [paper, vouchers] : vouchersOfNumber)
            EXPECT_EQ(vouchers.size(), 1u)
                << runs.size() << " writers: number " << paper << " given to " << *vouchers.begin()
                << " and " << *vouchers.rbegin();
        for (const auto& [voucher, papers] : numbersOfVoucher)
            EXPECT_EQ(papers.size(), 1u) << runs.size() << " writers: voucher " << voucher
                                         << " carries " << papers.size() << " numbers";
        figures.vouchers += long(vouchersOfNumber.size());
    }
    for (const WriterRun& run : runs) {
        const std::set<long> refused = RefusedLines(run);
        const long last = FileLines(run);
        for (long line = 2; line <= last; ++line) {
            const auto it = postings.find({run.writer, line});
            const int found = it == postings.end() ? 0 : it->second;
            if (refused.count(line)) {
                EXPECT_EQ(found, 0) << run.file << ":" << line << " reported refused but posted";
            } else {
                ++figures.reportedPosted;
                EXPECT_EQ(found, 1)
                    << run.file << ":" << line << " reported posted, found " << found << " times";
            }
        }
    }
    const LedgerCheckReport report = CheckLedger(d.db, d.catalog);
    EXPECT_TRUE(report.Agrees()) << (report.problems.empty() ? "" : report.problems[0]);
}

}  // namespace kestrel::test::writers
