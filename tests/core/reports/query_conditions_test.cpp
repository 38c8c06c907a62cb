// What the query dialogs offer and send: the kinds' lists and requests, the partner and goods
// choices in GBK order, the years offered and the period checks.
#include <gtest/gtest.h>

#include <set>

#include "core/data/CADORecordset.h"
#include "core/reports/QueryConditions.h"
#include "core/reports/RequestChecks.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

using Strings = std::vector<std::string>;

// Gives each test a new database file in its own temporary folder, so rows added by one test are
// not seen by the next.
class QueryConditionsTest : public ::testing::Test {
protected:
    // The file must be made before it can be opened, so open_ is set in the body after
    // MakeDatabase and not in the initializer list.
    QueryConditionsTest() : path_(dir_.File("Depot.mdb")) {
        test::MakeDatabase(path_);
        open_ = std::make_unique<test::OpenDatabase>(path_);
    }
    // Appends one row and writes only the columns given. The table name goes into the query as it
    // is. A failed step ends this helper with the failure recorded, but the calling test goes on.
    void Add(const std::string& table, const std::vector<std::pair<std::string, std::string>>& f) {
        CADORecordset rs(open_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM " + table));
        ASSERT_TRUE(rs.BeginAppend());
        for (const auto& [column, value] : f) rs.WriteField(column, value);
        ASSERT_TRUE(rs.SaveRow()) << rs.LastErrorText();
    }
    CADODataBase& Db() { return open_->db; }

    // The order matters: path_ is built from dir_, and members are destroyed from the last to the
    // first, so the database is closed before its folder goes.
    test::TempDir dir_;
    std::string path_;
    std::unique_ptr<test::OpenDatabase> open_;
};

TEST(QueryKindsTest, ListsAndRequestsOfEveryKind) {
    struct Case {
        int kind, request;
        PartnerChoice partners;
        bool goods;
    };
    // The requests do not simply follow the kinds: kind 9 sends 1254 and kind 12 sends 1253, so
    // the pairs are spelled out. The sample has each partner choice with and without goods, except
    // suppliers and customers together.
    const Case cases[] = {
        {0, 1244, PartnerChoice::None, false},      {1, 1245, PartnerChoice::Suppliers, false},
        {3, 1247, PartnerChoice::None, true},       {5, 1249, PartnerChoice::Customers, false},
        {9, 1254, PartnerChoice::None, false},      {12, 1253, PartnerChoice::Customers, false},
        {14, 1229, PartnerChoice::None, false},     {17, 1276, PartnerChoice::Customers, true},
        {18, 1277, PartnerChoice::Suppliers, true}, {20, 1279, PartnerChoice::Customers, true},
        {21, 1230, PartnerChoice::None, true},
    };
    for (const Case& c : cases) {
        const ReportInfo* k = FindQueryKind(c.kind);
        ASSERT_NE(k, nullptr) << c.kind;
        EXPECT_EQ(k->request, c.request) << c.kind;
        EXPECT_EQ(k->conditions.partner, c.partners) << c.kind;
        EXPECT_EQ(k->conditions.goods, c.goods) << c.kind;
    }
    // Every kind 0 to 21 sends its own request.
    std::set<int> requests;
    // The set drops repeats, so 22 entries for 22 kinds means that no two share a request.
    for (int kind = 0; kind <= 21; ++kind) requests.insert(FindQueryKind(kind)->request);
    EXPECT_EQ(requests.size(), 22u);
    EXPECT_EQ(FindQueryKind(-1), nullptr);
    EXPECT_EQ(FindQueryKind(22), nullptr);
}

TEST(QueryKindsTest, RequestKeepsOnlyTheTextsOfTheListsOffered) {
    // The start is later than the end and carries a time of day on purpose: making the request
    // must drop the time but leave the order of the dates alone.
    const DateTime from = DateTime::Make(2012, 3, 15, 10, 30);
    const DateTime to = DateTime::Make(2012, 1, 10);
    // Kind 1 offers only a supplier list, so the category and goods passed in must not reach the
    // request. Kind 18 offers both lists and keeps all three texts, kind 0 offers none.
    ReportRequest r = MakeQueryRequest(*FindQueryKind(1), from, to, "甲", "螺丝", "M3");
    EXPECT_EQ(r.request, 1245);
    EXPECT_EQ(r.partner, "甲");
    EXPECT_EQ(r.category, "");
    EXPECT_EQ(r.goods, "");
    EXPECT_EQ(r.from, DateTime::Make(2012, 3, 15));  // time of day dropped; no date check
    EXPECT_EQ(r.to, to);
    r = MakeQueryRequest(*FindQueryKind(18), from, to, "甲", "螺丝", "M3");
    EXPECT_EQ(r.partner, "甲");
    EXPECT_EQ(r.category, "螺丝");
    EXPECT_EQ(r.goods, "M3");
    r = MakeQueryRequest(*FindQueryKind(0), from, to, "甲", "螺丝", "M3");
    // The three joined are empty only if each one is.
    EXPECT_EQ(r.partner + r.category + r.goods, "");
}

TEST_F(QueryConditionsTest, CategoriesOnceEachGoodsWithoutCategoryNowhereGbkOrder) {
    // Rows with categories A, A, B, empty, B (and mixed Chinese and Latin texts).
    Add("goods", {{"group", "五金"}, {"name", "螺丝"}});
    Add("goods", {{"group", "五金"}, {"name", "Bolt"}});
    Add("goods", {{"group", "电器"}, {"name", "插座"}});
    // Has no category, so it adds none to the list, but it still counts among the six records
    // below.
    Add("goods", {{"group", ""}, {"name", "无类"}});
    Add("goods", {{"group", "电器"}, {"name", "灯泡"}});
    Add("goods", {{"group", "Tools"}, {"name", "扳手"}});
    const GoodsChoices c = ReadGoodsChoices(Db());
    // In GBK, Latin letters come before Chinese characters, and 电 (B5E7) comes before 五 (CEE5). By
    // Unicode value the two would be the other way round, so this catches a sort on the UTF-8
    // bytes.
    EXPECT_EQ(c.categories, (Strings{"Tools", "电器", "五金"}));
    EXPECT_EQ(c.NamesOf("五金"), (Strings{"Bolt", "螺丝"}));
    EXPECT_EQ(c.NamesOf("电器"), (Strings{"插座", "灯泡"}));
    EXPECT_EQ(c.NamesOf("电"), Strings{});  // byte-for-byte, no prefix match
    EXPECT_EQ(c.records.size(), 6u);
}

TEST_F(QueryConditionsTest, PartnersOfEachSideInGbkOrder) {
    // Added out of order, so the list below is right only if it is sorted. Suppliers are read from
    // clientin and customers from clientout.
    for (const char* n : {"张三商行", "Acme", "阿里公司"}) Add("clientin", {{"name", n}});
    Add("clientout", {{"name", "客户乙"}});
    EXPECT_EQ(ReadPartnerChoices(Db(), PartnerChoice::Suppliers),
              (Strings{"Acme", "阿里公司", "张三商行"}));
    EXPECT_EQ(ReadPartnerChoices(Db(), PartnerChoice::Customers), Strings{"客户乙"});
    EXPECT_EQ(ReadPartnerChoices(Db(), PartnerChoice::None), Strings{});
}

TEST(PeriodTest, YearsReachTheYearAfterThisOne) {
    const std::vector<int> years = OfferedYears(2026);
    // 2000 to 2027, both included, makes 28 years for the current year 2026.
    ASSERT_EQ(years.size(), 28u);
    EXPECT_EQ(years.front(), 2000);
    EXPECT_EQ(years.back(), 2027);
}

TEST(PeriodTest, ChecksOfEachModeEqualValuesPass) {
    struct Case {
        int mode;
        PeriodChoice choice;
        const char* message;
    };
    // The choice lists first and last year, first and last month, first and last day. Modes 0 and
    // 10 compare the days, 1 and 11 the months, 2 and 12 the years. The other parts do not matter:
    // the year cases fail although their months and days are in order. The messages ask for a
    // greater end, but an equal one passes.
    const Case cases[] = {
        {0, {2024, 2024, 3, 3, 10, 10}, ""},
        {0, {2024, 2024, 3, 3, 11, 10}, "终止日期必须大于起始日期！"},
        {10, {2024, 2024, 3, 3, 11, 10}, "终止日期必须大于起始日期！"},
        {1, {2024, 2024, 5, 5, 1, 1}, ""},
        {1, {2024, 2024, 6, 5, 1, 1}, "终止月必须大于起始月！"},
        {11, {2024, 2024, 6, 5, 20, 1}, "终止月必须大于起始月！"},
        {2, {2020, 2020, 1, 1, 1, 1}, ""},
        {2, {2021, 2020, 1, 12, 1, 31}, "终止年必须大于起始年！"},
        {12, {2021, 2020, 1, 12, 1, 31}, "终止年必须大于起始年！"},
    };
    for (const Case& c : cases) {
        const PeriodMode* mode = FindPeriodMode(c.mode);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(CheckPeriod(*mode, c.choice), c.message) << c.mode;
    }
    EXPECT_EQ(FindPeriodMode(3), nullptr);
    EXPECT_EQ(FindPeriodMode(-1), nullptr);
}

TEST(PeriodTest, RequestCarriesThePeriodOfItsMode) {
    // All six values differ, so a field filled from the wrong one shows.
    const PeriodChoice choice{2024, 2025, 2, 7, 5, 31};
    ReportRequest r = MakePeriodRequest(*FindPeriodMode(0), choice);
    EXPECT_EQ(r.request, 1258);
    // The daily request takes its single year and month from the first of each pair.
    EXPECT_EQ(std::vector<int>({r.year, r.firstMonth, r.firstDay, r.lastDay}),
              std::vector<int>({2024, 2, 5, 31}));
    r = MakePeriodRequest(*FindPeriodMode(11), choice);
    EXPECT_EQ(r.request, 1427);
    EXPECT_EQ(std::vector<int>({r.year, r.firstMonth, r.lastMonth}),
              std::vector<int>({2024, 2, 7}));
    r = MakePeriodRequest(*FindPeriodMode(2), choice);
    EXPECT_EQ(r.request, 1260);
    EXPECT_EQ(r.firstYear, 2024);
    EXPECT_EQ(r.lastYear, 2025);
    // Modes 12 and 2 carry the same kind of period but send different requests, 1428 and 1260.
    EXPECT_EQ(MakePeriodRequest(*FindPeriodMode(12), choice).request, 1428);
}

TEST(RequestChecks, RefuseWhatCannotBeMeantAndNameTheField) {
    // Builds a request with nothing but its number and dates, so a refusal can come only from the
    // dates or from a field left empty.
    const auto dates = [](int request, DateTime from, DateTime to) {
        ReportRequest r;
        r.request = request;
        r.from = from;
        r.to = to;
        return r;
    };
    const DateTime jan1 = DateTime::Make(2026, 1, 1), dec31 = DateTime::Make(2026, 12, 31);
    ReportRequest daily;
    daily.request = 1258;
    daily.firstDay = 9;
    daily.lastDay = 3;
    ReportRequest monthly;
    monthly.request = 1259;
    monthly.firstMonth = 5;
    monthly.lastMonth = 2;
    ReportRequest yearly;
    yearly.request = 1260;
    yearly.firstYear = 2026;
    yearly.lastYear = 2025;
    // The dates are in order here, so only the low value above the high one can be refused.
    ReportRequest range = dates(kInquireRange, jan1, dec31);
    range.low = 5;
    range.high = 1;
    ReportRequest voucher;
    voucher.request = kVoucherLookup;
    ReportRequest batch;
    batch.request = kBatchLookup;
    ReportRequest supplier = dates(1245, jan1, dec31);  // 供应商供货明细表
    ReportRequest goods = dates(1251, jan1, dec31);     // 货品销售明细表
    // A category alone is not enough: the goods are still missing and must be the field named.
    goods.category = "饮料";
    ReportRequest named = dates(1277, jan1, dec31);  // 供应商货品明细表
    named.partner = "甲公司";
    // The category stays empty and the request still passes, so partner and goods suffice.
    named.goods = "可乐";
    ReportRequest stock;  // the stock report's goods are optional
    stock.request = 1228;
    // Two expectations for each request: message is what the period check says, dialogMessage and
    // field what the dialog check says. They part where something is left empty, such as the
    // voucher, batch, partner or goods, which only the dialog refuses. The 1315 case starts at
    // noon on its end day and passes, because the time of day does not count.
    struct Case {
        ReportRequest request;
        const char* message;  // from the period check (the command line too)
        RequestField field;
        const char* dialogMessage;
    } cases[] = {
        {dates(1248, dec31, jan1), kEndBeforeStartText, RequestField::End, kEndBeforeStartText},
        {dates(1229, dec31, jan1), kEndBeforeStartText, RequestField::End, kEndBeforeStartText},
        {dates(kInquireText, dec31, jan1), kEndBeforeStartText, RequestField::End,
         kEndBeforeStartText},
        {dates(1315, DateTime::Make(2026, 1, 1, 12), jan1), "", RequestField::None, ""},
        {dates(1248, jan1, jan1), "", RequestField::None, ""},
        {daily, kEndBeforeStartText, RequestField::End, kEndBeforeStartText},
        {monthly, kEndMonthBeforeStartText, RequestField::End, kEndMonthBeforeStartText},
        {yearly, kEndYearBeforeStartText, RequestField::End, kEndYearBeforeStartText},
        {range, kLowAboveHighText, RequestField::High, kLowAboveHighText},
        {voucher, "", RequestField::Voucher, kNoVoucherText},
        {batch, "", RequestField::Batch, kNoBatchText},
        {supplier, "", RequestField::Partner, kNoPartnerText},
        {goods, "", RequestField::Goods, kNoGoodsText},
        {named, "", RequestField::None, ""},
        {stock, "", RequestField::None, ""},
    };
    for (const Case& c : cases) {
        // Several cases expect the same message, so a failure names its request number.
        SCOPED_TRACE(c.request.request);
        EXPECT_EQ(CheckRequestPeriod(c.request).message, c.message);
        const RequestProblem dialog = CheckDialogRequest(c.request);
        EXPECT_EQ(dialog.message, c.dialogMessage);
        // An empty dialog message means nothing is refused, and then no field may be named either.
        EXPECT_EQ(dialog.field, *c.dialogMessage ? c.field : RequestField::None);
    }
}

}  // namespace
}  // namespace kestrel
