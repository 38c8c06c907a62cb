// kestrel-admin demo, check and import vouchers as a user runs them: exit statuses and what
// they print.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/common/TextSearch.h"
#include "core/data/CADORecordset.h"
#include "core/reports/ReportAgreement.h"
#include "core/stock/VoucherChecks.h"
#include "fixtures/AdminRun.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Runs demo, init, import, upgrade, check and report against databases in a temporary folder and
// compares exit statuses and text. In these tests status 0 means nothing was amiss, 1 that the
// command ran but found or refused something, and 2 that it could not start, as with a missing
// --db or a missing file. The steps of a test build on each other: the stock and the record of
// imported lines left by one run decide what the next one prints, so their order matters.
TEST(AdminLedger, DemoShopAgreesAndCheckFindsWhatDisagrees) {
    TempDir dir;
    const std::string db = dir.File("demo.mdb");
    AdminOutcome demo = RunAdminJoined({"demo", db}, dir);
    ASSERT_EQ(demo.status, 0) << demo.output;
    EXPECT_NE(demo.output.find("Created the demo shop"), std::string::npos);
    EXPECT_EQ(RunAdminJoined({"demo", db}, dir).status, 2);  // never over an existing file
    // An option is not taken for the path of a new shop: --help shows the help.
    for (const char* option : {"--help", "-h"}) {
        EXPECT_EQ(RunAdminJoined({"demo", option}, dir).status, 0) << option;
        // The answer is kept before the file is removed, so a stray file named like the option is
        // cleared away even when the expectation below fails. Removing a file that does not exist
        // is no error.
        const bool made = std::filesystem::exists(option);  // in the working folder
        std::filesystem::remove(option);
        EXPECT_FALSE(made) << option;
    }

    AdminOutcome ok = RunAdminJoined({"check", "--db", db}, dir);
    EXPECT_EQ(ok.status, 0) << ok.output;
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this text.
    EXPECT_EQ(ok.output.rfind("ok: 24 journal tables", 0), 0u) << ok.output;
    {
        // Every report of the demo year gives the same sales, cost and profit to the cent.
        OpenDatabase d(db);
        // The demo's full year is the one before the current year, so the year is worked out from
        // the clock and not written down.
        ExpectReportsOfYearAgree(d.db, d.catalog, DateTime::Now().year - 1);
        // A clerk finds the demo's goods by their pinyin initials, as the stock forms search.
        const std::vector<GoodsEntry> goods = LoadGoodsList(d.db);
        // Built in the order of goods, so an index that RankedMatches returns for keys is also the
        // index of the entry in goods.
        std::vector<SearchKeys> keys;
        for (const GoodsEntry& g : goods)
            keys.push_back(MakeSearchKeys(g.name, {g.code, g.barcode}));
        // The initials of ke kou ke le, the reading of 可口可乐, are k, k, k and l.
        const std::vector<size_t> found = RankedMatches(keys, "kkkl");
        ASSERT_FALSE(found.empty());
        // Only the first match is looked at, so the right goods must also rank best and not merely
        // be found.
        EXPECT_EQ(goods[found.front()].name, "可口可乐");
        EXPECT_FALSE(goods[found.front()].barcode.empty());
        // The tool prints the same totals: the last lines of the listing and the summary.
        const std::string year = std::to_string(DateTime::Now().year - 1);
        // Gives the cells of the last line that is not empty, which is the totals line of the
        // report. It returns a value, so it can only use EXPECT; the caller asserts the number of
        // cells before it indexes them.
        const auto totals = [&](const char* report) {
            // RunAdmin keeps the two output streams apart, so a message on the error stream cannot
            // be taken for the last line of the report.
            const AdminOutcome o = RunAdmin(
                {"report", report, "--db", db, "--from", year + "-01-01", "--to", year + "-12-31"},
                dir);
            EXPECT_EQ(o.status, 0) << o.err;
            std::istringstream lines(o.out);
            std::string line, last;
            while (std::getline(lines, line))
                if (!line.empty())
                    last = line;
            std::vector<std::string> cells;
            // A plain split at commas that knows nothing of quotes: a,b,3 gives three cells. It is
            // enough for a totals line as long as no cell holds a comma.
            std::istringstream fields(last);
            while (std::getline(fields, line, ',')) cells.push_back(line);
            return cells;
        };
        const auto l = totals("stock-out-journal"), g = totals("goods-profit-summary");
        // Cell 13 is read below, so at least 14 are needed; the summary must have exactly 8, with
        // the profit as its last.
        ASSERT_GE(l.size(), 14u);
        ASSERT_EQ(g.size(), 8u);
        EXPECT_EQ(l[10], g[5]);                             // sales
        EXPECT_EQ(l[12], g[6]);                             // cost
        // Lines were split at the line feed, so with CRLF endings a carriage return clings to the
        // last cell, here the summary's profit. Without one, find gives npos and substr keeps the
        // whole cell.
        EXPECT_EQ(l[13], g[7].substr(0, g[7].find('\r')));  // profit
    }
    {
        // The block ends the life of this connection before the tool opens the same file below.
        OpenDatabase d(db);
        CADORecordset rs(d.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse ORDER BY [no]"));
        ASSERT_GT(rs.RowCount(), 10);
        rs.ToFirst();
        double amount = 0;
        rs.ReadField("amount", amount);
        rs.BeginEdit();
        // Only the stock row changes and no journal line with it, so the stock is now 0.5 away
        // from what the journals account for.
        rs.WriteField("amount", amount + 0.5);
        ASSERT_TRUE(rs.SaveRow());
        // A journal table that lacks a column of its direction.
        CADOXTable table(d.catalog);
        ASSERT_TRUE(table.DefineTable("output209901"));
        // Every column but intotal is copied, so that one gap is the only thing wrong with the
        // table's columns and the message below can name it exactly.
        for (const ColumnDef& c : JournalColumns(true)) {
            if (c.name == "intotal")
                continue;
            CADOXField f(table);
            f.SetFieldName(c.name);
            f.SetFieldType(c.type);
            ASSERT_TRUE(table.AppendField(f));
        }
        ASSERT_TRUE(d.catalog.AppendTable(table));
    }
    // One run must report both faults: the journal that lacks a column does not keep check from
    // comparing the stock.
    AdminOutcome bad = RunAdminJoined({"check", "--db", db}, dir);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("journal output209901: column intotal is missing"), std::string::npos)
        << bad.output;
    EXPECT_NE(bad.output.find(": stock "), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("DISAGREES"), std::string::npos);

    EXPECT_EQ(RunAdminJoined({"check", "--db", dir.File("none.mdb")}, dir).status, 2);
}

TEST(AdminLedger, CheckNamesWhatAnOlderDatabaseNeedsFromUpgrade) {
    TempDir dir;
    const std::string db = dir.File("old.mdb");
    // Leaves out the whole table log and the column address of the table name; these are the two
    // things the message below lists.
    MakeOlderDatabase(db, {{"log"}, {{"name", "address"}}});
    AdminOutcome old = RunAdminJoined({"check", "--db", db}, dir);
    EXPECT_EQ(old.status, 1) << old.output;
    // The message is expected to end with the full command, database path included, ready to be
    // run as it stands.
    EXPECT_NE(old.output.find("NEEDS UPGRADE: missing name.address, log; run kestrel-admin "
                              "upgrade --db " +
                              db),
              std::string::npos)
        << old.output;
    // Asserted, because the checks that follow mean nothing unless the upgrade went through.
    ASSERT_EQ(RunAdminJoined({"upgrade", "--db", db, "--no-backup"}, dir).status, 0);
    AdminOutcome upgraded = RunAdminJoined({"check", "--db", db}, dir);
    EXPECT_EQ(upgraded.status, 0) << upgraded.output;
    EXPECT_EQ(upgraded.output.find("NEEDS UPGRADE"), std::string::npos) << upgraded.output;
    EXPECT_EQ(upgraded.output.rfind("ok: ", 0), 0u) << upgraded.output;
}

TEST(AdminLedger, ImportReportsRefusedLinesAndSaysSoInItsExitStatus) {
    TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    MakeDatabase(db);
    {
        OpenDatabase d(db);
        CADORecordset rs(d.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", "饮料");
        rs.WriteField("name", "可乐");
        rs.WriteField("inprice", 2.0);
        ASSERT_TRUE(rs.SaveRow());
        // The voucher files below name these two modes and two partners, so they have to be in
        // their lists before the first import.
        for (auto [table, name] :
             {std::pair{"modein", "采购入库"}, std::pair{"modeout", "销售出库"},
              std::pair{"clientin", "甲公司"}, std::pair{"clientout", "乙商店"}}) {
            CADORecordset list(d.db);
            ASSERT_TRUE(list.OpenQuery(std::string("SELECT * FROM ") + table));
            ASSERT_TRUE(list.BeginAppend());
            list.WriteField("name", std::string(name));
            ASSERT_TRUE(list.SaveRow());
        }
    }
    const std::string good = dir.File("good.csv"), bad = dir.File("bad.csv");
    std::ofstream(good) << "direction,date,voucher,mode,partner,category,goods,quantity,price\n"
                           "in,2025-01-02,A,采购入库,甲公司,饮料,可乐,10,2\n";
    // The first import leaves 10 in stock. Taking out 30 is more than that and is refused; taking
    // out 3 is posted and leaves 7.
    std::ofstream(bad) << "direction,date,voucher,mode,partner,category,goods,quantity,price\n"
                          "out,2025-01-03,B,销售出库,乙商店,饮料,可乐,30,3\n"
                          "out,2025-01-03,B,销售出库,乙商店,饮料,可乐,3,3\n";
    AdminOutcome first = RunAdminJoined({"import", "vouchers", good, "--db", db}, dir);
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("voucher lines posted: 1, refused: 0"), std::string::npos);
    AdminOutcome second = RunAdminJoined({"import", "vouchers", bad, "--db", db}, dir);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.output.find(bad + ":2: 出库量大于当前库存量，出库操作失败！"),
              std::string::npos)
        << second.output;
    // A refused line does not hold up the ones after it: the second line is still posted, and the
    // status of 1 tells of the refusal.
    EXPECT_NE(second.output.find("voucher lines posted: 1, refused: 1"), std::string::npos);
    // A partly refused import must still leave stock and journals in agreement.
    EXPECT_EQ(RunAdminJoined({"check", "--db", db}, dir).status, 0);
    EXPECT_EQ(RunAdminJoined({"import", "vouchers", good}, dir).status, 2);  // no --db

    // The same file again with --rejects: its posted line is skipped, its refused line written
    // out with its key, and that file goes in once there is stock for it.
    const std::string rejects = dir.File("rejects.csv");
    AdminOutcome third =
        RunAdminJoined({"import", "vouchers", bad, "--db", db, "--rejects", rejects}, dir);
    EXPECT_EQ(third.status, 1) << third.output;
    EXPECT_NE(third.output.find("已导入，跳过：1"), std::string::npos) << third.output;
    std::ifstream written(rejects);
    const std::string text((std::istreambuf_iterator<char>(written)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("direction,date,voucher,mode,partner,category,goods,quantity,price,key\n"
                         "out,2025-01-03,B,销售出库,乙商店,饮料,可乐,30,3,",
                         0),
              0u)
        << text;
    // The key ends in the refused line's number in bad.csv. It travels with the line into the
    // rejects file, so the line can still be recognised when it comes in from there.
    EXPECT_NE(text.find(":2\n"), std::string::npos) << text;
    const std::string more = dir.File("more.csv");
    std::ofstream(more) << "direction,date,voucher,mode,partner,category,goods,quantity,price\n"
                           "in,2025-01-02,E,采购入库,甲公司,饮料,可乐,30,2\n";
    // Raises the stock from 7 to 37, enough for the refused 30, after which 7 are left again.
    ASSERT_EQ(RunAdminJoined({"import", "vouchers", more, "--db", db}, dir).status, 0);
    AdminOutcome fixed = RunAdminJoined({"import", "vouchers", rejects, "--db", db}, dir);
    EXPECT_EQ(fixed.status, 0) << fixed.output;
    EXPECT_NE(fixed.output.find("voucher lines posted: 1, refused: 0"), std::string::npos);
    // Now both lines of bad.csv count as imported, the 30 by way of the rejects file and its key.
    // Running the original file again therefore takes nothing out of stock a second time.
    EXPECT_NE(
        RunAdminJoined({"import", "vouchers", bad, "--db", db}, dir).output.find("已导入，跳过：2"),
        std::string::npos);

    // Lines ended by CR alone are lines; a record that is not the format makes the status 1.
    const std::string cr = dir.File("cr.csv"), shifted = dir.File("shifted.csv");
    // These files have no voucher column and so 8 fields in the header; the lines are posted
    // without it.
    std::ofstream(cr) << "direction,date,mode,partner,category,goods,quantity,price\r"
                         "in,2025-01-04,采购入库,甲公司,饮料,可乐,1,2\r"
                         "in,2025-01-04,采购入库,甲公司,饮料,可乐,2,2\r";
    // The extra 5 makes nine fields under eight headings. Such a record is refused as a whole,
    // since its values can no longer be matched to their columns.
    std::ofstream(shifted) << "direction,date,mode,partner,category,goods,quantity,price\n"
                              "in,2025-01-05,采购入库,甲公司,饮料,可乐,1,2,5\n";
    AdminOutcome crOnly = RunAdminJoined({"import", "vouchers", cr, "--db", db}, dir);
    EXPECT_EQ(crOnly.status, 0) << crOnly.output;
    EXPECT_NE(crOnly.output.find("voucher lines posted: 2, refused: 0"), std::string::npos);
    AdminOutcome refused = RunAdminJoined({"import", "vouchers", shifted, "--db", db}, dir);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find(shifted + ":2: 9 fields where the header row has 8"),
              std::string::npos)
        << refused.output;
}

// A new database has no modes: the modes file makes a voucher file importable.
TEST(AdminLedger, ModesImportedFirstLetANewDatabaseTakeVouchers) {
    TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    ASSERT_EQ(RunAdminJoined({"init", db}, dir).status, 0);
    const std::string goods = dir.File("goods.csv"), partners = dir.File("partners.csv"),
                      modes = dir.File("modes.csv"), vouchers = dir.File("vouchers.csv");
    std::ofstream(goods) << "category,name,inprice\n饮料,可乐,2\n";
    std::ofstream(partners) << "type,name\nsupplier,甲公司\ncustomer,乙商店\n";
    std::ofstream(modes) << "direction,name\nin,采购入库\nout,销售出库\nin,采购入库\n";
    std::ofstream(vouchers) << "direction,date,voucher,mode,partner,category,goods,quantity,price\n"
                               "in,2025-01-02,A,采购入库,甲公司,饮料,可乐,10,2\n"
                               "out,2025-01-03,B,销售出库,乙商店,饮料,可乐,4,3\n";
    ASSERT_EQ(RunAdminJoined({"import", "goods", goods, "--db", db}, dir).status, 0);
    ASSERT_EQ(RunAdminJoined({"import", "partners", partners, "--db", db}, dir).status, 0);
    // Goods and partners are already there, so the missing modes alone are why both lines are
    // refused.
    AdminOutcome before = RunAdminJoined({"import", "vouchers", vouchers, "--db", db}, dir);
    EXPECT_EQ(before.status, 1);
    EXPECT_NE(before.output.find("voucher lines posted: 0, refused: 2"), std::string::npos)
        << before.output;

    AdminOutcome m = RunAdminJoined({"import", "modes", modes, "--db", db}, dir);
    EXPECT_EQ(m.status, 1);  // the repeated line
    EXPECT_NE(m.output.find(modes + ":4: "), std::string::npos) << m.output;
    // The repeated mode is refused by itself and the two good ones stay, although the status is 1.
    EXPECT_NE(m.output.find("modes added: 2, refused: 1"), std::string::npos) << m.output;
    // The same file, unchanged, now posts both lines: a refused line is not remembered as
    // imported. 10 come in and 4 go out, which leaves 6.
    AdminOutcome after = RunAdminJoined({"import", "vouchers", vouchers, "--db", db}, dir);
    EXPECT_EQ(after.status, 0) << after.output;
    EXPECT_NE(after.output.find("voucher lines posted: 2, refused: 0"), std::string::npos)
        << after.output;
    EXPECT_EQ(RunAdminJoined({"check", "--db", db}, dir).status, 0);
    EXPECT_EQ(RunAdminJoined({"import", "modes", modes}, dir).status, 2);  // no --db
}

}  // namespace
