// Importing voucher lines: file order, the forms' checks and texts with line numbers, lines
// after a refusal, and voucher numbers shared by the lines of a voucher.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "core/stock/LedgerCheck.h"
#include "core/stock/LedgerFixture.h"
#include "core/stock/VoucherChecks.h"
#include "core/stock/VoucherImport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Runs ImportVouchersCsv on CSV texts held in memory against a fresh LedgerDatabase and checks the
// outcome in the returned summary, the report lines and the tables themselves. Goods and voucher
// choices have to be in the database before the import, as the lines are checked against them. The
// lookup of a single goods entry is also compared directly with the search in the loaded goods
// list. The last tests feed malformed or mismatched records and headers and check that nothing is
// posted. kToday is passed in, so the results do not depend on the clock.
const DateTime kToday = DateTime::Make(2025, 6, 30);

// (table, no) -> paper
std::map<std::string, std::vector<std::string>> Papers(LedgerDatabase& d,
                                                       const std::string& table) {
    // Keyed by paper, the voucher number as posted, with the remarks of its rows in the order of
    // no. A table that cannot be opened gives an empty map, so callers see missing vouchers rather
    // than an error.
    std::map<std::string, std::vector<std::string>> out;
    CADORecordset rs(d.Db());
    if (!rs.OpenQuery("SELECT * FROM " + table + " ORDER BY [no]"))
        return out;
    long n = rs.RowCount();
    if (n)
        rs.ToFirst();
    for (long i = 0; i < n; ++i, rs.ToNext()) {
        std::string paper, remark;
        rs.ReadField("paper", paper);
        rs.ReadField("remark", remark);
        out[paper].push_back(remark);
    }
    return out;
}

TEST(LedgerImport, RefusedLinesAreReportedWithTheirLineAndTheRestPosted) {
    LedgerDatabase d;
    d.AddGoods("饮料", "可乐", 2, 3, "瓶");
    d.AddGoods("零食", "薯片", 4, 6, "袋");
    d.AddVoucherChoices();
    std::istringstream file(
        "direction,date,voucher,mode,partner,category,goods,quantity,price,remark\n"
        "in,2025-01-02,A,采购入库,甲公司,饮料,可乐,10,2.5,a1\n"  // 2
        "in,2025-01-02,A,采购入库,甲公司,零食,薯片,5,,a2\n"      // 3 (default price 4)
        "out,2025-01-03,B,销售出库,乙商店,饮料,可乐,11,3,b1\n"   // 4 more than in stock
        "in,2025-01-04,E,,甲公司,饮料,可乐,1,2,e1\n"             // 5 no mode
        "in,2025-01-04,E,采购入库,甲公司,饮料,雪碧,1,2,e2\n"     // 6 not in the goods list
        "in,2025-01-04,E,采购入库,甲公司,饮料,可乐,1,2,e3\n"     // 7
        "out,2025-01-05,C,销售出库,乙商店,饮料,可乐,4,3,\"two\nlines\"\n"  // 8-9
        "out,2025-01-05,C,销售出库,乙商店,饮料,可乐,x,3,c2\n"              // 10 not a number
        "out,2025-01-05,C,销售出库,乙商店,零食,薯片,0,3,c3\n"              // 11 no quantity
        "out,2025-01-05,C,销售出库,,零食,薯片,1,3,c4\n"                    // 12 no partner
        "out,2025-01-06,D,销售出库,乙商店,零食,薯片,5,6,d1\n"              // 13
        "out,2025-01-06,D,销售出库,乙商店,零食,薯片,1,6,d2\n"              // 14 none left
        "move,2025-01-06,D,销售出库,乙商店,零食,薯片,1,6,d3\n");           // 15
    std::ostringstream report;
    VoucherImportSummary s =
        ImportVouchersCsv(d.Db(), d.Catalog(), file, "v.csv", report, {}, kToday);
    EXPECT_FALSE(s.malformed);
    EXPECT_EQ(s.posted, 5);
    EXPECT_EQ(s.refused, 8);
    std::vector<std::pair<long, std::string>> expected = {
        {4, "出库量大于当前库存量，出库操作失败！"},
        {5, "还未填写入库方式！"},
        {6, "此货品不在您的货品资料列表中，无法入库！"},
        {10, "not a number in column quantity: \"x\""},
        {11, "还未填写货品数量！"},
        {12, "还未填写对方单位！"},
        {14, "该货品还没有库存量，无法出库！"},
        {15, "direction must be \"in\" or \"out\", not \"move\""},
    };
    ASSERT_EQ(s.refusals.size(), expected.size()) << report.str();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s.refusals[i].line, expected[i].first);
        EXPECT_EQ(s.refusals[i].text, expected[i].second);
    }
    EXPECT_NE(report.str().find("v.csv:4: 出库量大于当前库存量，出库操作失败！\n"),
              std::string::npos);

    // Lines of a voucher share one number, taken at its first posted line.
    auto in = Papers(d, "input202501");
    EXPECT_EQ(in["1"], (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(in["2"], (std::vector<std::string>{"e3"}));
    auto out = Papers(d, "output202501");
    // Counted before the lookups below, because operator[] would add a missing key. B was refused
    // and has no entry; C and D hold 2 and 3.
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(out["2"], (std::vector<std::string>{"two\nlines"}));
    EXPECT_EQ(out["3"], (std::vector<std::string>{"d1"}));

    // What the goods fill in: the default price when the file has none, amount = q x price.
    StockValuesRead chips = d.Stock("零食", "薯片");
    // 5 came in at the default price 4 and 5 went out, which removes the stock line instead of
    // leaving one at zero.
    EXPECT_EQ(chips.rows, 0);
    StockValuesRead cola = d.Stock("饮料", "可乐");
    // 10 + 1 - 4 = 7. The value before the issue is 10 x 2.5 + 1 x 2 = 27 for 11 pieces, and 4 of
    // them leave at that average.
    EXPECT_DOUBLE_EQ(cola.amount, 7);
    EXPECT_NEAR(cola.total, 27 - 4 * (27.0 / 11), 1e-9);  // issued at the average 27/11
    EXPECT_TRUE(CheckLedger(d.Db(), d.Catalog()).Agrees());
}

// A stock-out whose stock cannot be read is refused for that reason, not as goods without stock.
TEST(LedgerImport, NumbersAreDecimalAndDatesExactlyYearMonthDay) {
    LedgerDatabase d;
    d.AddGoods("饮料", "可乐", 2, 3, "瓶");
    d.AddVoucherChoices();
    // Each entry becomes one line of the file. Only the first two are good: a plus sign or a
    // leading decimal point is accepted, but hexadecimal, exponents, inf, nan, a blank inside a
    // number, short or slashed dates, a time of day, full-width digits and 30 February are not.
    const struct {
        const char* date;
        const char* quantity;
        const char* price;
        bool posted;
    } lines[] = {
        {"2025-01-02", "10", "2.5", true},    {"2025-01-02", "+3", ".5", true},
        {"2025-01-02", "0x10", "2", false},   {"2025-01-02", "1e2", "2", false},
        {"2025-01-02", "10", "inf", false},   {"2025-01-02", "10", "nan", false},
        {"2025-01-02", "1 0", "2", false},    {"2025-01-02", "10", "2..5", false},
        {"2025-1-5", "10", "2", false},       {"2025-01-02 10:00:00", "10", "2", false},
        {"25-01-02", "10", "2", false},       {"2025-02-30", "10", "2", false},
        {"２０２５-01-02", "10", "2", false}, {"2025/01/02", "10", "2", false},
    };
    std::string csv = "direction,date,mode,partner,category,goods,quantity,price\n";
    for (const auto& l : lines)
        csv += std::string("in,") + l.date + ",采购入库,甲公司,饮料,可乐," + l.quantity + "," +
               l.price + "\n";
    std::istringstream file(csv);
    std::ostringstream report;
    const VoucherImportSummary s =
        ImportVouchersCsv(d.Db(), d.Catalog(), file, "v.csv", report, {}, kToday);
    std::set<long> refused;
    for (const auto& r : s.refusals) refused.insert(r.line);
    for (size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(refused.count(static_cast<long>(i) + 2), lines[i].posted ? 0u : 1u)
            << lines[i].date << " " << lines[i].quantity << " " << lines[i].price << "\n"
            << report.str();
    EXPECT_EQ(s.posted, 2);
    EXPECT_DOUBLE_EQ(d.Stock("饮料", "可乐").amount, 13);
}

TEST(LedgerImport, AStockReadThatFailsIsNotNoStock) {
    LedgerDatabase d;
    d.AddGoods("饮料", "可乐", 2, 3, "瓶");
    d.AddVoucherChoices();
    // Renaming the table makes the stock read fail while goods and choices stay readable; Exec
    // returns 0 on success.
    ASSERT_EQ(d.Db().EngineConnection()->Exec("ALTER TABLE warehouse RENAME TO warehouse_gone"), 0);
    std::istringstream file(
        "direction,date,voucher,mode,partner,category,goods,quantity,price,remark\n"
        "out,2025-01-03,B,销售出库,乙商店,饮料,可乐,1,3,b1\n");
    std::ostringstream report;
    VoucherImportSummary s =
        ImportVouchersCsv(d.Db(), d.Catalog(), file, "v.csv", report, {}, kToday);
    EXPECT_EQ(s.posted, 0);
    ASSERT_EQ(s.refusals.size(), 1u) << report.str();
    // The text must open with the read failure and go on to name the table. A failed read taken
    // for an empty result would give the no-stock text instead and hide the cause.
    EXPECT_EQ(s.refusals[0].text.rfind("无法读取库存：", 0), 0u) << s.refusals[0].text;
    EXPECT_NE(s.refusals[0].text.find("warehouse"), std::string::npos) << s.refusals[0].text;
}

// The import finds a line's goods by the goods' index; it must find the entry the forms' list
// search finds: the first by code among entries of one category and name, byte for byte, and an
// entry whose category was never filled in for an empty category.
TEST(LedgerImport, GoodsAreFoundAsTheGoodsListFindsThem) {
    LedgerDatabase d;
    // Writes the rows directly so that nullptr can leave the category unwritten, a state apart
    // from an empty string. A failing ASSERT leaves only the lambda, so a row that was not saved
    // shows up again in the size check below.
    auto add = [&](const char* category, const char* name, const char* code, double inPrice) {
        CADORecordset rs(d.Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
        ASSERT_TRUE(rs.BeginAppend());
        if (category)
            rs.WriteField("group", category);
        rs.WriteField("name", name);
        rs.WriteField("number", code);
        rs.WriteField("unit", "个");
        rs.WriteField("inprice", inPrice);
        ASSERT_TRUE(rs.SaveRow());
    };
    add("饮料", "可乐", "C-2", 2);
    add("饮料", "可乐", "C-1", 1);  // added later, listed first
    add("饮料", "Cola", "K-1", 3);
    add("饮料", "cola ", "K-2", 4);
    add(nullptr, "散装糖", "T-1", 5);
    add("", "散装盐", "S-1", 6);
    const std::vector<GoodsEntry> list = LoadGoodsList(d.Db());
    ASSERT_EQ(list.size(), 6u);
    // By the byte-for-byte rule half of these ten have no match: cola lacks the trailing blank of
    // K-2 and differs in case from K-1, and 饮料 with a trailing blank is another category.
    const std::pair<const char*, const char*> keys[] = {
        {"饮料", "可乐"}, {"饮料", "Cola"},  {"饮料", "cola"},   {"饮料", "cola "},
        {"", "散装糖"},   {"", "散装盐"},    {"饮料", "散装糖"}, {"零食", "可乐"},
        {"饮料", ""},     {"饮料 ", "可乐"},
    };
    for (const auto& [category, name] : keys) {
        std::string error;
        const std::optional<GoodsEntry> found = LoadGoodsNamed(d.Db(), category, name, &error);
        // Finding no match is a normal result and must leave the error empty, so that a caller can
        // tell it from a failed read.
        EXPECT_EQ(error, "");
        const GoodsEntry* expected = FindGoods(list, category, name);
        ASSERT_EQ(found.has_value(), expected != nullptr) << category << "/" << name;
        if (expected) {
            EXPECT_EQ(found->code, expected->code) << category << "/" << name;
            EXPECT_EQ(found->inPrice, expected->inPrice) << category << "/" << name;
        }
    }
    // The loop shows only that the two lookups agree; this pins the answer itself, C-1 although
    // C-2 was added first.
    EXPECT_EQ(LoadGoodsNamed(d.Db(), "饮料", "可乐")->code, "C-1");

    // A goods table that cannot be read refuses the line and says why; it is not "no such goods".
    d.AddVoucherChoices();
    ASSERT_EQ(d.Db().EngineConnection()->Exec("ALTER TABLE goods RENAME TO goods_gone"), 0);
    std::istringstream file(
        "direction,date,voucher,mode,partner,category,goods,quantity,price,remark\n"
        "in,2025-01-03,A,采购入库,甲公司,饮料,可乐,1,3,a1\n");
    std::ostringstream report;
    VoucherImportSummary s =
        ImportVouchersCsv(d.Db(), d.Catalog(), file, "v.csv", report, {}, kToday);
    EXPECT_EQ(s.posted, 0);
    ASSERT_EQ(s.refusals.size(), 1u) << report.str();
    EXPECT_EQ(s.refusals[0].text.rfind("无法读取货品资料：", 0), 0u) << s.refusals[0].text;
}

TEST(LedgerImport, ManagedVoucherNumbersComeFromTheFile) {
    LedgerDatabase d;
    d.AddGoods("饮料", "可乐", 2);
    d.AddVoucherChoices();
    // Here voucher stands first, unlike in the other files: columns are found by their header
    // name, not by position.
    std::istringstream file(
        "voucher,direction,date,mode,partner,category,goods,quantity,price\n"
        "RK-001,in,2025-01-02,采购入库,甲公司,饮料,可乐,10,2\n"
        "RK-001,in,2025-01-02,采购入库,甲公司,饮料,可乐,1,2\n"
        " ,in,2025-01-03,采购入库,甲公司,饮料,可乐,1,2\n"
        "RK-002,in,2025-02-03,采购入库,甲公司,饮料,可乐,1,2\n");
    StockFormSettings settings;
    // The checks and the ledger each have this flag and both are set: one lets a voucher be
    // required, the other takes the number from the file.
    settings.checks.userVoucherNumbers = settings.ledger.userVoucherNumbers = true;
    settings.checks.voucherRequired = true;
    std::ostringstream report;
    VoucherImportSummary s =
        ImportVouchersCsv(d.Db(), d.Catalog(), file, "v.csv", report, settings, kToday);
    EXPECT_EQ(s.posted, 3);
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_EQ(s.refusals[0].line, 4);
    EXPECT_EQ(s.refusals[0].text, "还未填写单号！");
    EXPECT_EQ(Papers(d, "input202501")["RK-001"].size(), 2u);
    EXPECT_EQ(Papers(d, "input202502")["RK-002"].size(), 1u);
    EXPECT_EQ(d.Counter("input"), -1);  // no number was taken from the counter
}

TEST(LedgerImport, AFileWithoutTheNeededColumnsPostsNothing) {
    LedgerDatabase d;
    std::istringstream file("direction,date,goods\nin,2025-01-02,可乐\n");
    std::ostringstream report;
    VoucherImportSummary s =
        ImportVouchersCsv(d.Db(), d.Catalog(), file, "v.csv", report, {}, kToday);
    EXPECT_TRUE(s.malformed);
    EXPECT_EQ(s.posted, 0);
    EXPECT_NE(report.str().find("quantity"), std::string::npos);
}

}  // namespace

namespace {

// A hostile record and the reason it is refused with. Nothing of it may be written: no month
// table, no voucher number, no journal line, no stock.
struct HostileCase {
    const char* name;
    // A std::string, because one record holds a NUL byte that would end a const char*.
    std::string record;  // under kHostileHeader, on line 2
    std::string reason;  // after "v.csv:2: "
};

const char* const kHostileHeader =
    "direction,date,voucher,mode,partner,category,goods,code,unit,quantity,price,remark\n";

class HostileImport : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileImport, RefusedBeforeAnythingIsWritten) {
    const HostileCase& c = GetParam();
    LedgerDatabase d;
    d.AddGoods("饮料", "可乐", 2, 3, "瓶");
    d.AddGoods("饮料", "雪碧", 2, 3, "瓶");
    d.AddVoucherChoices();
    std::istringstream file(kHostileHeader + c.record);
    std::ostringstream report;
    const VoucherImportSummary s =
        ImportVouchersCsv(d.Db(), d.Catalog(), file, "v.csv", report, {}, kToday);
    EXPECT_EQ(s.posted, 0);
    EXPECT_EQ(s.refused, 1);
    EXPECT_EQ(report.str(), "v.csv:2: " + c.reason + "\n");
    EXPECT_FALSE(d.Catalog().HasTable("input202503"));
    EXPECT_FALSE(d.Catalog().HasTable("output202503"));
    EXPECT_EQ(d.Counter("input"), -1);
    EXPECT_EQ(d.Rows("warehouse"), 0);
}

// Ends after the goods with its comma; a case adds the five fields code, unit, quantity, price and
// remark, so a leading ",," leaves code and unit empty.
const std::string kIn = "in,2025-03-01,A,采购入库,甲公司,饮料,可乐,";

// Some cases sit one past a limit: 256 characters against 255, 65536 against 65535, and 1,5 read
// as two fields, which makes 13 instead of 12. The NUL case needs the length 48, in UTF-8 bytes:
// 46 before the goods field, the NUL and one letter; recount it when the text before it changes.
// The unclosed quote swallows the record after it, so there is one refusal, at the line where the
// record began.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileImport,
    ::testing::Values(
        HostileCase{"UnclosedQuote", kIn + ",,1,2,\"no end\n" + kIn + ",,1,2,\n",
                    "a quote opened in this record is not closed by the end of the file"},
        HostileCase{"UnquotedDecimalComma", kIn + ",,1,5,2,x\n",
                    "13 fields where the header row has 12 (a comma in a field that is not "
                    "quoted?)"},
        HostileCase{"NulHidesAName",
                    std::string("in,2025-03-01,A,采购入库,甲公司,饮料,\0hidden", 48) + ",,,1,2,\n",
                    "column goods holds a NUL byte"},
        HostileCase{"GbkPartner",
                    "in,2025-03-01,A,采购入库,\xBC\xD7\xB9\xAB\xCB\xBE,饮料,可乐,,,1,2,\n",
                    "column partner is not UTF-8 text (\\xBC\\xD7\\xB9\\xAB\\xCB\\xBE); save the "
                    "file as UTF-8, not GBK or another encoding"},
        HostileCase{"NameLongerThanItsColumn",
                    "in,2025-03-01,A,采购入库,甲公司,饮料," + std::string(256, 'x') + ",,,1,2,\n",
                    "column goods has 256 characters, more than the 255 it can hold"},
        HostileCase{"RemarkLongerThanAMemo", kIn + ",,1,2," + std::string(65536, 'r') + "\n",
                    "column remark has 65536 characters, more than the 65535 it can hold"},
        HostileCase{"CustomerOnAStockIn", "in,2025-03-01,A,采购入库,乙商店,饮料,可乐,,,1,2,\n",
                    voucher_text::kSupplierUnknown},
        HostileCase{"SupplierOnAStockOut", "out,2025-03-01,A,销售出库,甲公司,饮料,可乐,,,1,2,\n",
                    voucher_text::kCustomerUnknown},
        HostileCase{"ModeOfTheOtherDirection", "in,2025-03-01,A,销售出库,甲公司,饮料,可乐,,,1,2,\n",
                    voucher_text::kInModeUnknown},
        HostileCase{"CodeOfAnotherGoods", kIn + "C-雪碧,,1,2,\n", voucher_text::kInCodeMismatch},
        HostileCase{"UnitNotTheGoods", kIn + "C-可乐,箱,1,2,\n", voucher_text::kInUnitMismatch}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LedgerImport, AHeaderThatIsNotTheFormatPostsNothing) {
    for (const auto& [header, reason] :
         {std::pair<std::string, std::string>{"direction,date,goods,quantity,goods",
                                              "column \"goods\" appears twice in the header row"},
          {"direction,date,goods,quantity,qty", "unknown column \"qty\" in the header row"}}) {
        LedgerDatabase d;
        d.AddGoods("饮料", "可乐", 2, 3, "瓶");
        d.AddVoucherChoices();
        // The record has five fields to match either five-column header, so the header alone is at
        // fault.
        std::istringstream file(header + "\nin,2025-03-01,可乐,1,1\n");
        std::ostringstream report;
        const VoucherImportSummary s =
            ImportVouchersCsv(d.Db(), d.Catalog(), file, "v.csv", report, {}, kToday);
        EXPECT_TRUE(s.malformed);
        EXPECT_EQ(s.posted, 0);
        EXPECT_EQ(report.str().rfind("v.csv:1: " + reason, 0), 0u) << report.str();
        EXPECT_FALSE(d.Catalog().HasTable("input202503"));
    }
}

}  // namespace
