// A disk that fills up, or a write or sync that fails, anywhere in the middle of work: for every
// place it can happen (the nth write of the run, for each n), what the work reported done is
// exactly what the database holds afterwards, and the database passes its checks. The engine
// rolls a whole transaction back by itself on some of these faults; the work must notice and
// fail its whole unit instead of going on outside it.
//
// The runs go through a file layer that fails the chosen write (fixtures/FaultyVfs.h). A longer
// sweep over every n is the benchmark bench_full_disk_sweep; this suite steps over n so that it
// stays within a few seconds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "core/data/CADORecordset.h"
#include "core/data/DatabaseCheck.h"
#include "core/master/GoodsCsv.h"
#include "core/master/ModeCsv.h"
#include "core/master/PartnerCsv.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/Maintenance.h"
#include "core/stock/StockLedger.h"
#include "core/stock/VoucherImport.h"
#include "fixtures/Databases.h"
#include "fixtures/FaultyVfs.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

using Fault = test::FaultyVfs::Fault;

const DateTime kToday = DateTime::Make(2025, 6, 30);

long Rows(CADODataBase& db, const std::string& sql) {
    CADORecordset rs(db);
    EXPECT_TRUE(rs.OpenQuery(sql)) << sql << ": " << rs.LastErrorText();
    return rs.RowCount();
}

// The texts of one column over the rows of a query.
std::multiset<std::string> Column(CADODataBase& db, const std::string& sql, const char* column) {
    std::multiset<std::string> out;
    CADORecordset rs(db);
    EXPECT_TRUE(rs.OpenQuery(sql)) << sql << ": " << rs.LastErrorText();
    const long n = rs.RowCount();
    if (n)
        rs.ToFirst();
    for (long i = 0; i < n; ++i, rs.ToNext()) {
        std::string v;
        rs.ReadField(column, v);
        out.insert(v);
    }
    return out;
}

// The lines a report refuses ("FILE:LINE: ..."), and where it says it stopped (the lines from
// there on were not imported).
struct Reported {
    std::set<long> refused;
    long stoppedAt = 1L << 30;
};
Reported ReportedLines(const std::string& report, const std::string& file) {
    Reported r;
    const std::regex line("^" + file + ":([0-9]+): ");
    std::istringstream in(report);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_search(text, m, line))
            continue;
        if (text.find("the import stopped") != std::string::npos)
            r.stoppedAt = std::stol(m[1]);
        else
            r.refused.insert(std::stol(m[1]));
    }
    return r;
}

// The engine's full check of the file, and (unless months were dropped on purpose, which takes
// their lines out of the journals but not out of the stock) the ledger's.
void ExpectSound(CADODataBase& db, CADOXCatalog& catalog, const std::string& what,
                 bool ledgerAgrees) {
    const DatabaseFileCheck file = CheckDatabaseFile(db, true);
    EXPECT_TRUE(file.Sound()) << what << ": " << file.reason
                              << (file.problems.empty() ? "" : file.problems.front());
    if (!ledgerAgrees)
        return;
    const LedgerCheckReport ledger = CheckLedger(db, catalog);
    EXPECT_TRUE(ledger.Agrees()) << what << ": "
                                 << (ledger.problems.empty() ? "" : ledger.problems.front());
}

// What one run of the work reported, checked against the database after it.
using Work = std::function<void(test::OpenDatabase& d, std::string& outcome)>;
using Verify =
    std::function<void(test::OpenDatabase& d, const std::string& outcome, const std::string& what)>;

// Runs the work once unarmed to count its writes, then again on a fresh copy of the prepared
// database with each fault at n = 1, 1 + step, ... past the last write, and verifies each run.
void Sweep(const std::string& prepared, const Work& work, const Verify& verify,
           bool ledgerAgrees = true, int runs = 12) {
    test::TempDir dir;
    test::FaultyVfs vfs;
    for (Fault fault : {Fault::Full, Fault::IoError}) {
        const std::string copy = dir.File("run.mdb");
        std::filesystem::copy_file(prepared, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        long total = 0;
        {
            test::OpenDatabase d(copy);
            vfs.Arm(Fault::None, 0);
            std::string outcome;
            work(d, outcome);
            total = vfs.Operations(fault);
            vfs.Disarm();
        }
        ASSERT_GT(total, 0);
        const long step = std::max(1L, total / runs);
        for (long n = 1; n <= total + 1; n += step) {
            std::filesystem::remove(copy + "-journal");
            std::filesystem::copy_file(prepared, copy,
                                       std::filesystem::copy_options::overwrite_existing);
            std::string outcome;
            {
                test::OpenDatabase d(copy);
                vfs.Arm(fault, n);
                work(d, outcome);
                vfs.Disarm();
            }
            // A fresh connection, as the next program would open the file (it recovers a
            // journal left behind).
            test::OpenDatabase after(copy);
            const std::string what = std::string(fault == Fault::Full ? "full disk" : "I/O error") +
                                     " at write " + std::to_string(n) + " of " +
                                     std::to_string(total);
            verify(after, outcome, what);
            ExpectSound(after.db, after.catalog, what, ledgerAgrees);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// A shop with goods, the stock forms' lists, and stock to issue.
std::string PreparedShop(test::TempDir& dir) {
    const std::string path = dir.File("shop.mdb");
    test::MakeDatabase(path);
    test::OpenDatabase d(path);
    auto add = [&](const std::string& table,
                   std::initializer_list<std::pair<const char*, std::string>> fields) {
        CADORecordset rs(d.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + table));
        ASSERT_TRUE(rs.BeginAppend());
        for (const auto& [column, value] : fields) rs.WriteField(column, value);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    };
    for (int g = 0; g < 4; ++g)
        add("goods", {{"group", "饮料"},
                      {"name", "货品" + std::to_string(g)},
                      {"unit", "瓶"},
                      {"number", "C" + std::to_string(g)}});
    add("modein", {{"name", "采购入库"}});
    add("modeout", {{"name", "销售出库"}});
    add("clientin", {{"name", "甲公司"}});
    add("clientout", {{"name", "乙商店"}});
    StockLedger ledger(d.db, d.catalog);
    for (int g = 0; g < 4; ++g) {
        JournalLine line;
        line.date = DateTime::Make(2025, 1, 2);
        line.mode = "采购入库";
        line.partner = "甲公司";
        line.category = "饮料";
        line.goods = "货品" + std::to_string(g);
        line.code = "C" + std::to_string(g);
        line.unit = "瓶";
        line.quantity = 100;
        line.price = 2;
        line.amount = 200;
        line.remark = "start";
        EXPECT_TRUE(ledger.PostStockInLine(line).ok);
    }
    return path;
}

TEST(FullDisk, AVoucherImportReportsPostedExactlyTheLinesItHolds) {
    test::TempDir dir;
    const std::string prepared = PreparedShop(dir);
    // Vouchers of one to four lines, in and out, over two months; each line's remark names it.
    std::string csv = "direction,date,voucher,mode,partner,category,goods,quantity,price,remark\n";
    long line = 1;
    for (int v = 0; v < 12; ++v) {
        const bool in = v % 3 != 2;
        for (int l = 0; l <= v % 4; ++l) {
            ++line;
            csv += std::string(in ? "in" : "out") + ",2025-0" + std::to_string(2 + v % 2) + "-0" +
                   std::to_string(1 + l) + ",V" + std::to_string(v) + "," +
                   (in ? "采购入库,甲公司" : "销售出库,乙商店") + ",饮料,货品" +
                   std::to_string((v + l) % 4) + "," + std::to_string(1 + l) + ",3,L" +
                   std::to_string(line) + "\n";
        }
    }
    const long lines = line - 1;
    Work work = [&](test::OpenDatabase& d, std::string& outcome) {
        std::istringstream in(csv);
        std::ostringstream report;
        const VoucherImportSummary s =
            ImportVouchersCsv(d.db, d.catalog, in, "v.csv", report, {}, kToday);
        outcome = std::to_string(s.posted) + "\n" + report.str();
    };
    Verify verify = [&](test::OpenDatabase& d, const std::string& outcome,
                        const std::string& what) {
        const long posted = std::stol(outcome);
        const Reported reported = ReportedLines(outcome, "v.csv");
        const std::set<long>& refused = reported.refused;
        std::multiset<std::string> expected;
        for (long l = 2; l <= line && l < reported.stoppedAt; ++l)
            if (!refused.count(l))
                expected.insert("L" + std::to_string(l));
        std::multiset<std::string> present;
        for (const char* table : {"input202502", "input202503", "output202502", "output202503"}) {
            if (!d.catalog.HasTable(table))
                continue;
            for (const std::string& r :
                 Column(d.db, std::string("SELECT * FROM ") + table, "remark"))
                present.insert(r);
        }
        EXPECT_EQ(present, expected) << what << "\n" << outcome;
        EXPECT_EQ(posted, static_cast<long>(present.size())) << what;
        // Every line is posted, refused or after the stop.
        EXPECT_EQ(posted + static_cast<long>(refused.size()),
                  std::min(lines, reported.stoppedAt - 2))
            << what << "\n"
            << outcome;
    };
    Sweep(prepared, work, verify);
}

TEST(FullDisk, GoodsAndPartnerImportsReportAddedExactlyTheRowsTheyHold) {
    test::TempDir dir;
    const std::string prepared = PreparedShop(dir);
    const struct {
        const char* name;
        std::string header;
        std::function<std::string(int)> row;
        std::function<long(CADODataBase&, std::istream&, std::ostream&)> import;
        std::string table;
        const char* column;
        std::string prefix;
    } kinds[] = {
        {"goods", "category,name,unit\n",
         [](int i) { return "文具,G" + std::to_string(i) + ",支\n"; },
         [](CADODataBase& db, std::istream& in, std::ostream& report) {
             return ImportGoodsCsv(db, in, "f.csv", report).added;
         },
         "goods", "name", "G"},
        {"partners", "type,name,phone1\n",
         [](int i) {
             return std::string(i % 2 ? "customer" : "supplier") + ",P" + std::to_string(i) +
                    ",1\n";
         },
         [](CADODataBase& db, std::istream& in, std::ostream& report) {
             return ImportPartnersCsv(db, true, in, "f.csv", report).added;
         },
         "", "name", "P"},
        {"modes", "direction,name\n",
         [](int i) { return std::string(i % 2 ? "out" : "in") + ",M" + std::to_string(i) + "\n"; },
         [](CADODataBase& db, std::istream& in, std::ostream& report) {
             return ImportModesCsv(db, in, "f.csv", report).added;
         },
         "", "name", "M"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::string csv = kind.header;
        const int rows = 40;
        for (int i = 0; i < rows; ++i) csv += kind.row(i);
        Work work = [&](test::OpenDatabase& d, std::string& outcome) {
            std::istringstream in(csv);
            std::ostringstream report;
            const long added = kind.import(d.db, in, report);
            outcome = std::to_string(added) + "\n" + report.str();
        };
        Verify verify = [&](test::OpenDatabase& d, const std::string& outcome,
                            const std::string& what) {
            const Reported reported = ReportedLines(outcome, "f.csv");
            std::multiset<std::string> expected;
            for (int i = 0; i < rows && i + 2 < reported.stoppedAt; ++i)
                if (!reported.refused.count(i + 2))
                    expected.insert(kind.prefix + std::to_string(i));
            std::multiset<std::string> present;
            const std::vector<std::string> tables =
                kind.table.empty()
                    ? (kind.prefix == "P" ? std::vector<std::string>{"clientin", "clientout"}
                                          : std::vector<std::string>{"modein", "modeout"})
                    : std::vector<std::string>{kind.table};
            for (const std::string& t : tables)
                for (const std::string& v : Column(d.db, "SELECT * FROM " + t, kind.column))
                    if (v.rfind(kind.prefix, 0) == 0)
                        present.insert(v);
            EXPECT_EQ(present, expected) << what << "\n" << outcome;
            EXPECT_EQ(std::stol(outcome), static_cast<long>(present.size())) << what;
        };
        Sweep(prepared, work, verify);
    }
}

// The form's path: a line posted, undone, and a month dropped, each one unit.
TEST(FullDisk, APostingAnUndoAndAMonthDropAreWhollyDoneOrNotAtAll) {
    test::TempDir dir;
    const std::string prepared = PreparedShop(dir);
    JournalLine line;
    line.date = DateTime::Make(2025, 3, 4);
    line.mode = "销售出库";
    line.partner = "乙商店";
    line.category = "饮料";
    line.goods = "货品1";
    line.code = "C1";
    line.unit = "瓶";
    line.quantity = 7;
    line.price = 3;
    line.amount = 21;
    line.defaultInPrice = 2;
    line.remark = "form";
    {
        SCOPED_TRACE("posting");
        Work work = [&](test::OpenDatabase& d, std::string& outcome) {
            outcome = StockLedger(d.db, d.catalog).PostStockOutLine(line).ok ? "ok" : "failed";
        };
        Verify verify = [&](test::OpenDatabase& d, const std::string& outcome,
                            const std::string& what) {
            const long held =
                d.catalog.HasTable("output202503") ? Rows(d.db, "SELECT * FROM output202503") : 0;
            EXPECT_EQ(held, outcome == "ok" ? 1 : 0) << what;
        };
        Sweep(prepared, work, verify);
    }
    {
        SCOPED_TRACE("undo");
        UndoRow row;
        row.journalTable = "input202501";
        row.lineNumber = 2;
        Work work = [&](test::OpenDatabase& d, std::string& outcome) {
            outcome = StockLedger(d.db, d.catalog).UndoStockInLine(row).ok ? "ok" : "failed";
        };
        Verify verify = [&](test::OpenDatabase& d, const std::string& outcome,
                            const std::string& what) {
            EXPECT_EQ(Rows(d.db, "SELECT * FROM input202501"), outcome == "ok" ? 3 : 4) << what;
        };
        Sweep(prepared, work, verify);
    }
    {
        SCOPED_TRACE("month drop");
        Work work = [&](test::OpenDatabase& d, std::string& outcome) {
            outcome = DropJournalMonth(d.db, StockDirection::In, "202501", 0).ok ? "ok" : "failed";
        };
        Verify verify = [&](test::OpenDatabase& d, const std::string& outcome,
                            const std::string& what) {
            EXPECT_EQ(d.catalog.HasTable("input202501"), outcome != "ok") << what;
            EXPECT_EQ(Rows(d.db, "SELECT * FROM log WHERE operate = '删除入库月份'"),
                      outcome == "ok" ? 1 : 0)
                << what;
        };
        Sweep(prepared, work, verify, false);
    }
}

}  // namespace
}  // namespace kestrel
