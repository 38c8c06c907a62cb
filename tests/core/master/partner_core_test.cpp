// Trading partners, staff, modes, company profile and receivables/payables on real database
// files: the checks in their order and their texts, the partner id counters at full width, the
// paper row made by whichever form comes first, plain-text searches, the partner list report.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/data/CADORecordset.h"
#include "core/master/Company.h"
#include "core/master/Funds.h"
#include "core/master/Modes.h"
#include "core/master/PartnerCsv.h"
#include "core/master/Partners.h"
#include "core/master/Staff.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

using namespace partner_text;
using test::OpenDatabase;
using test::TempDir;

// The contact person lives in the field called "user"; the CSV tests below read the contact column
// back through it. Field gives a pointer that is dereferenced unchecked here, so a new parameter
// must use a field name Partner knows.
Partner MakePartner(const std::string& name, const std::string& user = "",
                    const std::string& phone1 = "") {
    Partner p;
    p.Name() = name;
    *p.Field("user") = user;
    *p.Field("phone1") = phone1;
    return p;
}

// Order is kept, so comparing the result with a literal list checks the sort order of a listing as
// well as its content.
std::vector<std::string> Names(const std::vector<Partner>& partners) {
    std::vector<std::string> out;
    for (const auto& p : partners) out.push_back(p.Name());
    return out;
}

// Each test gets its own fixture object, so it starts from a newly made database file with no
// paper row and no partners; ids and counters in the expectations rely on that.
class MasterDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeDatabase(dir.File("Depot.mdb"));
        open = std::make_unique<OpenDatabase>(dir.File("Depot.mdb"));
    }
    CADODataBase& Db() { return open->db; }

    // The flag passed as true is the one PartnerOlderDatabase fills from HasFundTables. With shown
    // left empty a duplicate can be found only in the table, not in the list on the form.
    PartnerResult Add(PartnerType t, const Partner& p, std::vector<std::string> shown = {}) {
        return AddPartner(Db(), true, t, p, shown);
    }

    // The counters of the paper row (-1 for a null counter); empty when there is no row.
    std::vector<long> PaperRow() {
        // This helper returns a value, so it uses EXPECT checks: gtest's ASSERT macros return
        // without a value and compile only in void functions.
        CADORecordset rs(Db());
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        if (rs.RowCount() == 0)
            return {};
        // The counters are kept in a single row. A second row would mean that an add appended
        // instead of updating.
        EXPECT_EQ(rs.RowCount(), 1);
        rs.ToFirst();
        std::vector<long> out;
        for (const char* c : {"input", "output", "clientin", "clientout", "goodsid"}) {
            // The raw value is read first because the kind tells a null counter from a stored 0.
            // The typed read follows only for a real number, and -1 stays for a null.
            EngineValue v;
            rs.ReadValue(c, v);
            long n = -1;
            if (v.kind != ValueKind::Null && v.kind != ValueKind::Empty)
                rs.ReadField(c, n);
            out.push_back(n);
        }
        // The order is input, output, clientin, clientout, goodsid; the expected vectors below are
        // written in it. Suppliers count in clientin, customers in clientout.
        return out;
    }

    // Values go to the columns in the order PaperRow reads them. A nullopt leaves its column
    // unwritten, which PaperRow then shows as -1. At most five values may be given, since the
    // index runs into the fixed column array.
    void WritePaperRow(const std::vector<std::optional<long>>& values) {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        ASSERT_TRUE(rs.BeginAppend());
        const char* columns[] = {"input", "output", "clientin", "clientout", "goodsid"};
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i])
                rs.WriteField(columns[i], *values[i]);
        }
        ASSERT_TRUE(rs.SaveRow());
    }

    // Gives the id as stored in the table, apart from the newId an add reports. The results -100
    // (not exactly one row of that name) and -1 (no id read) cannot be taken for an id the tests
    // expect.
    long StoredId(PartnerType t, const std::string& name) {
        CADORecordset rs(Db());
        // The name goes in as a parameter, so it needs no quoting; the table name cannot be a
        // parameter and is joined into the text.
        EXPECT_TRUE(rs.OpenQuery(
            std::string("SELECT * FROM ") + PartnerTableName(t) + " WHERE [name] = ?", 0, {name}));
        if (rs.RowCount() != 1)
            return -100;
        rs.ToFirst();
        long id = -1;
        rs.ReadField("clientid", id);
        return id;
    }

    // Declared before the open database: members are destroyed in reverse order, so the database
    // is closed before its directory object goes.
    TempDir dir;
    std::unique_ptr<OpenDatabase> open;
};

// ---- partner ids and the paper row -------------------------------------------------------

TEST_F(MasterDataTest, FirstPartnerMakesThePaperRowAndIdsCountPerType) {
    // An empty result means no row at all, so the counters seen after the next add were made by
    // that add.
    ASSERT_TRUE(PaperRow().empty());
    auto r = Add(PartnerType::Supplier, MakePartner("甲供应商"));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, kAdded);
    EXPECT_EQ(r.newId, 1);
    // A counter holds the next id to give. The supplier took 1 and left 2; the new row gives the
    // customer counter 2 as well, although no customer exists yet.
    EXPECT_EQ(PaperRow(), (std::vector<long>{1, 1, 2, 2, 1}));

    r = Add(PartnerType::Customer, MakePartner("乙客户"));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.newId, 2);  // the customer counter started at 2 as well
    r = Add(PartnerType::Supplier, MakePartner("丙供应商"));
    EXPECT_EQ(r.newId, 2);
    // Two suppliers took 1 and 2 and one customer took 2, so both counters stand at 3. The voucher
    // and goods counters are not touched by partners.
    EXPECT_EQ(PaperRow(), (std::vector<long>{1, 1, 3, 3, 1}));
    EXPECT_EQ(StoredId(PartnerType::Supplier, "甲供应商"), 1);
    EXPECT_EQ(StoredId(PartnerType::Supplier, "丙供应商"), 2);
    EXPECT_EQ(StoredId(PartnerType::Customer, "乙客户"), 2);
}

// A null counter is a valid start: the first partner gets id 0, and the counter is then written as
// 1, from which the second partner goes on.
TEST_F(MasterDataTest, PaperRowMadeByAnotherFormFirst) {
    // The stock-out form writes only the voucher counters: the partner counters read as 0.
    WritePaperRow({2, 2, std::nullopt, std::nullopt, std::nullopt});
    auto r = Add(PartnerType::Supplier, MakePartner("甲"));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.newId, 0);
    // Adding a supplier fills clientin alone; clientout and goodsid stay null until something
    // needs them.
    EXPECT_EQ(PaperRow(), (std::vector<long>{2, 2, 1, -1, -1}));
    r = Add(PartnerType::Supplier, MakePartner("乙"));
    EXPECT_EQ(r.newId, 1);
}

TEST_F(MasterDataTest, PaperRowMadeByTheGoodsForm) {
    WritePaperRow({1, 1, 1, 1, 2});
    const auto r = Add(PartnerType::Customer, MakePartner("甲"));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.newId, 1);
    // An existing row is used as it stands: the customer takes the 1 found there and clientout
    // goes to 2, while the supplier counter keeps its 1.
    EXPECT_EQ(PaperRow(), (std::vector<long>{1, 1, 1, 2, 2}));
}

TEST_F(MasterDataTest, IdsBeyondTwoBytesKeepTheirFullWidth) {
    // 40000 is above the signed two-byte limit of 32767 but below the unsigned one of 65535; 70000
    // is above both and would be cut to 4464. Together they catch either kind of narrowing.
    WritePaperRow({1, 1, 40000, 70000, 1});
    auto r = Add(PartnerType::Supplier, MakePartner("大号供应商"));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.newId, 40000);
    EXPECT_EQ(StoredId(PartnerType::Supplier, "大号供应商"), 40000);
    r = Add(PartnerType::Customer, MakePartner("大号客户"));
    EXPECT_EQ(r.newId, 70000);
    // The step to the next id must keep the width too: 40001 and 70001 are written back whole.
    EXPECT_EQ(PaperRow(), (std::vector<long>{1, 1, 40001, 70001, 1}));

    // A fund entry refers to the partner by its full id; the id 40000 wrapped to two bytes
    // (-25536) or its low bits (7232) find nothing.
    const auto f = AddFundEntry(Db(), PartnerType::Supplier, 12.5, true, 40000, "大号供应商",
                                DateTime::Make(2024, 5, 6), "");
    // The listing takes the partner id as text, so a narrowed id would not fail loudly here; it
    // would look up another text and find nothing.
    ASSERT_TRUE(f.done) << f.text;
    const auto from = DateTime::Make(2024, 1, 1), to = DateTime::Make(2024, 12, 31);
    EXPECT_EQ(ListFundEntries(Db(), PartnerType::Supplier, "40000", from, to).size(), 1u);
    EXPECT_TRUE(ListFundEntries(Db(), PartnerType::Supplier, "-25536", from, to).empty());
    EXPECT_TRUE(ListFundEntries(Db(), PartnerType::Supplier, "7232", from, to).empty());
}

TEST_F(MasterDataTest, OlderCounterColumnsStayReadable) {
    // An older file whose partner ids were kept as 2-byte integers.
    {
        // The inner block ends this recordset before the adds below work on the same row. The
        // values are int literals, where WritePaperRow passes longs.
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("input", 1);
        rs.WriteField("output", 1);
        // 32767 is the largest signed two-byte value, so the first add still fits and the step
        // after it is the one that could overflow.
        rs.WriteField("clientin", 32767);
        rs.WriteField("clientout", 5);
        rs.WriteField("goodsid", 1);
        ASSERT_TRUE(rs.SaveRow());
    }
    auto r = Add(PartnerType::Supplier, MakePartner("边界"));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.newId, 32767);
    r = Add(PartnerType::Supplier, MakePartner("越界"));
    EXPECT_EQ(r.newId, 32768);  // no wrap to -32768
    EXPECT_EQ(StoredId(PartnerType::Supplier, "越界"), 32768);
}

// ---- add checks --------------------------------------------------------------------------

TEST_F(MasterDataTest, AddRefusalsInOrder) {
    // This partner is what the duplicate cases collide with, and its add creates the paper row
    // whose counters are compared later.
    ASSERT_TRUE(Add(PartnerType::Supplier, MakePartner("已有公司")).ok);
    // Each case has the name typed, the names listed on the form at that moment and the text
    // expected. Both sources of duplicates are covered: the list on the form and the table itself.
    struct Case {
        std::string name;
        std::vector<std::string> shown;
        const char* text;
    } cases[] = {
        {"", {}, kNameRequired},      {"已有公司", {"已有公司"}, kDuplicate},
        {"已有公司", {}, kDuplicate},  // not shown (after a search), still in the table
        {"A'B", {}, kForbidden},      {"A\"B", {}, kForbidden},
        {"[A", {}, kForbidden},       {"A]", {}, kForbidden},
        {"", {""}, kNameRequired},  // an empty name is reported as missing, not as duplicate
    };
    // Taken after the first add, so the supplier counter already stands at 2 and a refused name
    // that used up an id would show as 3.
    const auto before = PaperRow();
    for (const auto& c : cases) {
        const auto r = Add(PartnerType::Supplier, MakePartner(c.name), c.shown);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
    }
    EXPECT_EQ(PaperRow(), before);  // no id was used up by a refused name
    EXPECT_EQ(ListPartners(Db(), PartnerType::Supplier).size(), 1u);
    // The same name is free in the other table, and names compare byte for byte.
    EXPECT_TRUE(Add(PartnerType::Customer, MakePartner("已有公司")).ok);
    // The trailing space makes this a different name: names are not trimmed before they are
    // compared.
    EXPECT_TRUE(Add(PartnerType::Supplier, MakePartner("已有公司 ")).ok);
    // The cases above compare with the constant itself and would pass whatever it said; this line
    // fixes the wording the user sees.
    EXPECT_EQ(std::string(kForbidden), "客户名称不能含有',\",[,]等符号！");
}

TEST(PartnerOlderDatabase, AddNeedsTheFundTables) {
    TempDir dir;
    test::OlderShape shape;
    // The rest of the schema is present, so the refusal can come from nothing but the two fund
    // tables.
    shape.missingTables = {"fundin", "fundout"};
    test::MakeOlderDatabase(dir.File("old.mdb"), shape);
    OpenDatabase open(dir.File("old.mdb"));
    EXPECT_FALSE(HasFundTables(open.catalog));
    // AddPartner does not look for the tables itself here: the caller finds out through
    // HasFundTables and passes the answer in.
    const auto r = AddPartner(open.db, HasFundTables(open.catalog), PartnerType::Supplier,
                              MakePartner("甲"), {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, kUpgrade);
    // The refusal comes before any write, so the partner table stays empty.
    EXPECT_TRUE(ListPartners(open.db, PartnerType::Supplier).empty());
}

TEST_F(MasterDataTest, AllSeventeenFieldsAreStoredAndEmptyOnesAsNull) {
    Partner p;
    // Each field gets a value of its own, v0 to v16, so two swapped columns would show in the
    // comparison. The name becomes v0, which has none of the forbidden characters.
    for (int i = 0; i < kPartnerFieldCount; ++i) p.fields[i] = "v" + std::to_string(i);
    // Index 5 is mobile1, the column queried below.
    p.fields[5] = "";
    ASSERT_TRUE(Add(PartnerType::Customer, p).ok);
    const auto list = ListPartners(Db(), PartnerType::Customer);
    ASSERT_EQ(list.size(), 1u);
    // The null is read back as an empty string, so the caller sees the same fields it stored.
    EXPECT_EQ(list[0].fields, p.fields);
    CADORecordset rs(Db());
    // Customers are stored in clientout. The query checks the stored form directly, since a
    // listing gives an empty string for the null.
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM clientout WHERE [mobile1] IS NULL"));
    EXPECT_EQ(rs.RowCount(), 1);
}

// ---- search --------------------------------------------------------------------------------

TEST_F(MasterDataTest, ANameIsFoundByItsPinyinBestFirst) {
    for (const char* name : {"北方公司", "厦门百货", "百佳超市"})
        ASSERT_TRUE(Add(PartnerType::Customer, MakePartner(name, "联系人")).ok);
    const auto byName = PartnerSearchField::Name;
    // "bfgs" is the first letter of each syllable of 北方公司, and "baijia" spells out the first two
    // syllables of 百佳超市. 厦门百货 matches "b" only through its third character, so it ranks after the
    // two names that begin with b.
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"bfgs", {"北方公司"}},
        {"baijia", {"百佳超市"}},
        {"b", {"百佳超市", "北方公司", "厦门百货"}},  // starts (in list order), then inside
        {"百", {"百佳超市", "厦门百货"}},
        {"zz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(SearchPartners(Db(), PartnerType::Customer, byName, c.text)), c.names)
            << c.text;
}

TEST_F(MasterDataTest, SearchTextIsPlainText) {
    // The three contacts differ in the characters a query language could misread: an apostrophe,
    // brackets and double quotes in the first, a percent sign and an underscore in the second,
    // none in the third.
    ASSERT_TRUE(Add(PartnerType::Supplier, MakePartner("北方公司", "O'Neil [总] \"A\"")).ok);
    ASSERT_TRUE(Add(PartnerType::Supplier, MakePartner("南方公司", "100%_满意")).ok);
    ASSERT_TRUE(Add(PartnerType::Supplier, MakePartner("东方公司", "ONEIL")).ok);
    const auto contact = PartnerSearchField::Contact;
    // As LIKE patterns some of these would match too much: "_" stands for any single character and
    // "[总]" for a one-character set. The text "oneil" does not find O'Neil, because the apostrophe
    // stands between its letters.
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"'", {"北方公司"}},
        {"[总]", {"北方公司"}},
        {"\"A\"", {"北方公司"}},
        {"O'Neil [", {"北方公司"}},
        {"%_", {"南方公司"}},
        {"_", {"南方公司"}},      // no wildcard: only the contact holding an underscore
        {"oneil", {"东方公司"}},  // letters without regard to case, like the engine's LIKE
        {"不存在", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(SearchPartners(Db(), PartnerType::Supplier, contact, c.text)), c.names)
            << c.text;
    }
    // The same text finds nothing among the customers: a search stays within the table of its
    // partner type.
    EXPECT_TRUE(SearchPartners(Db(), PartnerType::Customer, contact, "'").empty());
}

TEST_F(MasterDataTest, SearchPhoneFieldsAndEmptyText) {
    // Each of the four partners has a number in a different field: phone1, fax, call and mobile1.
    // That shows which fields a phone search covers.
    Partner a = MakePartner("甲", "", "010-8801");
    Partner b = MakePartner("乙");
    *b.Field("fax") = "8899";
    Partner c = MakePartner("丙");
    *c.Field("call") = "66";
    Partner d = MakePartner("丁");
    *d.Field("mobile1") = "13988";
    for (const auto& p : {a, b, c, d}) ASSERT_TRUE(Add(PartnerType::Supplier, p).ok);
    const auto phone = PartnerSearchField::Phone;
    // 甲 matches through phone1 and 乙 through fax. 丁 has 88 in 13988 too, but a mobile number does
    // not count as a phone.
    EXPECT_EQ(Names(SearchPartners(Db(), PartnerType::Supplier, phone, "88")),
              (std::vector<std::string>{"甲", "乙"}));  // in pinyin order of the names
    // An empty text lists every partner with one of the four filled in.
    EXPECT_EQ(Names(SearchPartners(Db(), PartnerType::Supplier, phone, "")),
              (std::vector<std::string>{"丙", "甲", "乙"}));
    // The mirror case: the mobile search finds 13988 and passes over the 88 in phone1 and fax.
    EXPECT_EQ(Names(SearchPartners(Db(), PartnerType::Supplier, PartnerSearchField::Mobile, "88")),
              (std::vector<std::string>{"丁"}));
}

// ---- change and delete -------------------------------------------------------------------

TEST_F(MasterDataTest, ChangeChecksAndKeepsTheId) {
    for (const char* n : {"甲", "乙", "丙"})
        ASSERT_TRUE(Add(PartnerType::Supplier, MakePartner(n)).ok);
    // The names as the form lists them; the row passed with each change is the position of 乙 in
    // this list, here 1.
    const std::vector<std::string> shown = {"丙", "乙", "甲"};
    // Kept to show after the rename that the partner still has the id its fund entries refer to.
    const long id = StoredId(PartnerType::Supplier, "乙");

    // Each case tries to change 乙 and must be refused. The row is -1 when nothing is selected;
    // with the list {"乙"} after a search, the row is 0.
    struct Case {
        std::string name;
        int row;
        std::vector<std::string> shown;
        const char* text;
    } refused[] = {
        {"", 1, shown, kNameRequired},
        {"新名", -1, shown, kNoSelection},
        {"甲", 1, shown, kDuplicate},
        {"甲", 0, {"乙"}, kDuplicate},  // after a search showing only 乙: 甲 still exists
        {"乙'", 1, shown, kForbidden},
    };
    for (const auto& c : refused) {
        const auto r =
            ChangePartner(Db(), PartnerType::Supplier, "乙", MakePartner(c.name), c.shown, c.row);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
    }
    // Its own name with other values is allowed.
    auto r =
        ChangePartner(Db(), PartnerType::Supplier, "乙", MakePartner("乙", "联系人"), shown, 1);
    // The name 乙 is already both in the list and in the table, so the duplicate check has to leave
    // out the partner being changed.
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, kChanged);
    r = ChangePartner(Db(), PartnerType::Supplier, "乙", MakePartner("乙改"), shown, 1);
    ASSERT_TRUE(r.ok) << r.text;
    // Fund entries are listed by partner id, so a rename that gave a new id would cut the partner
    // off from its entries.
    EXPECT_EQ(StoredId(PartnerType::Supplier, "乙改"), id);
    EXPECT_EQ(Names(ListPartners(Db(), PartnerType::Supplier)),
              (std::vector<std::string>{"丙", "甲", "乙改"}));
    // A partner that is gone.
    r = ChangePartner(Db(), PartnerType::Supplier, "没有", MakePartner("别的"), {"没有"}, 0);
    // The new name is free and a row is selected, so the checks pass; the change fails because the
    // table has no partner under the old name.
    EXPECT_EQ(r.text, kChangeFailed);
}

TEST_F(MasterDataTest, DeleteByName) {
    ASSERT_TRUE(Add(PartnerType::Customer, MakePartner("甲")).ok);
    ASSERT_TRUE(Add(PartnerType::Customer, MakePartner("乙")).ok);
    EXPECT_EQ(DeletePartnerPrecheck("", true), kNameRequired);
    EXPECT_EQ(DeletePartnerPrecheck("甲", false), kNoSelection);
    // 甲 exists as a customer only. Deleting it as a supplier fails and must leave the customer in
    // place for the next delete.
    EXPECT_EQ(DeletePartner(Db(), PartnerType::Supplier, "甲", true).text, kDeleteFailed);
    const auto r = DeletePartner(Db(), PartnerType::Customer, "甲", true);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, kDeleted);
    EXPECT_EQ(Names(ListPartners(Db(), PartnerType::Customer)), (std::vector<std::string>{"乙"}));
    // The second delete finds no row and reports a failure, not a silent success.
    EXPECT_EQ(DeletePartner(Db(), PartnerType::Customer, "甲", true).text, kDeleteFailed);
}

TEST_F(MasterDataTest, PartnerListReport) {
    // Added before 甲公司 although it sorts after it, so the row order checked below cannot be the
    // order of adding.
    Partner p = MakePartner("乙公司", "王五", "123");
    *p.Field("email2") = "b@x.cn";
    ASSERT_TRUE(Add(PartnerType::Customer, p).ok);
    ASSERT_TRUE(Add(PartnerType::Customer, MakePartner("甲公司", "李四")).ok);
    // A supplier must not show up in the customer report; the count of two rows below depends on
    // that.
    ASSERT_TRUE(Add(PartnerType::Supplier, MakePartner("供应一")).ok);

    const ReportTable t = BuildPartnerListReport(Db(), PartnerType::Customer);
    EXPECT_EQ(t.title, "客户清单");
    EXPECT_EQ(t.printMode, 2);
    // One column for each partner field and in the same order, so index 3 is phone1 and index 16
    // is email2 in the rows too.
    ASSERT_EQ(t.columns.size(), 17u);
    std::vector<std::string> headings;
    for (const auto& c : t.columns) headings.push_back(c.heading);
    EXPECT_EQ(headings,
              (std::vector<std::string>{"名称", "联系人", "职务", "电话1", "电话2", "手机1",
                                        "手机2", "小灵通", "传真", "邮编", "地址", "开户行", "帐号",
                                        "税号", "站点", "Email1", "Email2"}));
    // Samples of the layout: name and address, the long texts, are left-aligned, and the contact
    // is centred.
    EXPECT_EQ(t.columns[0].align, Align::Left);
    EXPECT_EQ(t.columns[0].width, 200);
    EXPECT_EQ(t.columns[1].align, Align::Center);
    EXPECT_EQ(t.columns[1].width, 80);
    EXPECT_EQ(t.columns[9].width, 100);
    EXPECT_EQ(t.columns[10].align, Align::Left);
    EXPECT_EQ(t.columns[16].width, 150);
    ASSERT_EQ(t.rows.size(), 2u);       // no totals row
    EXPECT_EQ(t.rows[0][0], "甲公司");  // in pinyin order of the names (GBK byte order)
    EXPECT_EQ(t.rows[1][0], "乙公司");
    EXPECT_EQ(t.rows[1][1], "王五");
    EXPECT_EQ(t.rows[1][3], "123");
    EXPECT_EQ(t.rows[1][16], "b@x.cn");
    EXPECT_EQ(BuildPartnerListReport(Db(), PartnerType::Supplier).title, "供应商清单");
}

// ---- staff -------------------------------------------------------------------------------

StaffMember Member(const std::string& name, const std::string& duty = "") {
    StaffMember m;
    m.Name() = name;
    // Index 1 is the duty; the tests read it back through the same index.
    m.fields[1] = duty;
    return m;
}

TEST_F(MasterDataTest, StaffKindsKeepTheirOwnNames) {
    EXPECT_EQ(AddStaff(Db(), StaffKind::Approver, Member(""), {}).text, staff_text::kNameRequired);
    ASSERT_TRUE(AddStaff(Db(), StaffKind::Approver, Member("张三", "经理"), {}).ok);
    // The same name as purchaser is another person; a second purchaser of that name is not.
    auto r = AddStaff(Db(), StaffKind::Purchaser, Member("张三"), {});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, staff_text::kAdded);
    // The name is refused within its kind, although the add just before was accepted beside the
    // approver of the same name.
    EXPECT_EQ(AddStaff(Db(), StaffKind::Purchaser, Member("张三"), {"张三"}).text,
              staff_text::kDuplicate);

    ASSERT_EQ(ListStaff(Db(), StaffKind::Approver).size(), 1u);
    EXPECT_EQ(ListStaff(Db(), StaffKind::Approver)[0].fields[1], "经理");
    EXPECT_TRUE(ListStaff(Db(), StaffKind::Seller).empty());

    // Change: checks, then only the member of the kind shown changes, and keeps its kind.
    EXPECT_EQ(ChangeStaff(Db(), StaffKind::Purchaser, "张三", Member(""), {"张三"}, 0).text,
              staff_text::kNameRequired);
    EXPECT_EQ(ChangeStaff(Db(), StaffKind::Purchaser, "张三", Member("李四"), {"张三"}, -1).text,
              staff_text::kNoSelection);
    // The list and the row are valid, so the checks pass, but no seller is called 张三. The
    // purchaser and the approver of that name must not be changed in its place.
    EXPECT_EQ(ChangeStaff(Db(), StaffKind::Seller, "张三", Member("李四"), {"张三"}, 0).text,
              staff_text::kNotFound);
    // Gives the next change a name to collide with, and leaves a second purchaser behind after the
    // delete further down.
    ASSERT_TRUE(AddStaff(Db(), StaffKind::Purchaser, Member("王五"), {"张三"}).ok);
    EXPECT_EQ(
        ChangeStaff(Db(), StaffKind::Purchaser, "张三", Member("王五"), {"张三", "王五"}, 0).text,
        staff_text::kDuplicate);
    r = ChangeStaff(Db(), StaffKind::Purchaser, "张三", Member("李四", "采购"), {"张三", "王五"},
                    0);
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, staff_text::kChanged);
    // The first entry is 李四, since li sorts before wang in pinyin order.
    EXPECT_EQ(ListStaff(Db(), StaffKind::Purchaser)[0].Name(), "李四");
    // The approver has the purchaser's old name, so a change that matched on the name alone would
    // have renamed this one too.
    EXPECT_EQ(ListStaff(Db(), StaffKind::Approver)[0].Name(), "张三");

    // 李四 is now a purchaser; a delete under another kind finds nothing.
    EXPECT_EQ(DeleteStaff(Db(), StaffKind::Seller, "李四").text, staff_text::kDeleteFailed);
    r = DeleteStaff(Db(), StaffKind::Purchaser, "李四");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, staff_text::kDeleted);
    EXPECT_EQ(ListStaff(Db(), StaffKind::Purchaser).size(), 1u);
    EXPECT_EQ(ListStaff(Db(), StaffKind::Approver).size(), 1u);
}

// ---- modes -------------------------------------------------------------------------------

TEST_F(MasterDataTest, ModesUseTheirOwnTexts) {
    // The texts are written out here because modes have their own wording, separate from the
    // partner messages for the same refusals.
    EXPECT_EQ(AddMode(Db(), ModeTable::StockIn, "", {}).text, "出入库方式必须填写！");
    ASSERT_TRUE(AddMode(Db(), ModeTable::StockIn, "采购", {}).ok);
    ASSERT_TRUE(AddMode(Db(), ModeTable::StockIn, "退货", {"采购"}).ok);
    ASSERT_TRUE(AddMode(Db(), ModeTable::StockOut, "销售", {}).ok);
    EXPECT_EQ(AddMode(Db(), ModeTable::StockIn, "采购", {"采购", "退货"}).text,
              "出入库方式不能重复添加！");
    EXPECT_EQ(ListModes(Db(), ModeTable::StockIn), (std::vector<std::string>{"采购", "退货"}));
    EXPECT_EQ(ListModes(Db(), ModeTable::StockOut), (std::vector<std::string>{"销售"}));

    // A fixed list as the form would show it, with 采购 at row 0. It is passed to the StockOut
    // change as well, where the table has no such mode.
    const std::vector<std::string> shown = {"采购", "退货"};
    EXPECT_EQ(ChangeMode(Db(), ModeTable::StockIn, "采购", "", shown, 0).text,
              mode_text::kNameRequired);
    EXPECT_EQ(ChangeMode(Db(), ModeTable::StockIn, "采购", "调拨", shown, -1).text,
              mode_text::kNoSelection);
    EXPECT_EQ(ChangeMode(Db(), ModeTable::StockIn, "采购", "退货", shown, 0).text,
              mode_text::kDuplicate);
    // Saving a mode under its own name counts as a change, not as a duplicate of itself.
    EXPECT_EQ(ChangeMode(Db(), ModeTable::StockIn, "采购", "采购", shown, 0).text,
              mode_text::kChanged);
    // The list and the row pass the checks, but the stock-out table holds only 销售, so the lookup
    // fails.
    EXPECT_EQ(ChangeMode(Db(), ModeTable::StockOut, "采购", "调拨", shown, 0).text,
              mode_text::kNotFound);
    EXPECT_EQ(ChangeMode(Db(), ModeTable::StockIn, "采购", "调拨", shown, 0).text,
              mode_text::kChanged);
    EXPECT_EQ(ListModes(Db(), ModeTable::StockIn), (std::vector<std::string>{"调拨", "退货"}));

    // Delete takes the typed name, which need not be the selected row.
    EXPECT_EQ(DeleteMode(Db(), ModeTable::StockIn, "", 0).text, mode_text::kNameRequired);
    EXPECT_EQ(DeleteMode(Db(), ModeTable::StockIn, "退货", -1).text, mode_text::kNoSelection);
    // Row 0 is 调拨 while 退货 is what gets deleted: the row only has to show that something is
    // selected.
    EXPECT_EQ(DeleteMode(Db(), ModeTable::StockIn, "退货", 0).text, mode_text::kDeleted);
    EXPECT_EQ(DeleteMode(Db(), ModeTable::StockIn, "退货", 0).text, mode_text::kDeleteFailed);
    EXPECT_EQ(ListModes(Db(), ModeTable::StockIn), (std::vector<std::string>{"调拨"}));
}

// ---- company -------------------------------------------------------------------------------

TEST_F(MasterDataTest, CompanyFirstSaveMakesTheRowLaterSavesChangeIt) {
    // With no row yet, loading gives an empty profile instead of an error.
    EXPECT_EQ(LoadCompany(Db()).name, "");
    // The order is name, address, zip, phone. The first save leaves the address empty and sets the
    // zip; the second does the reverse, so both filling and clearing a field are covered.
    ASSERT_TRUE(SaveCompany(Db(), {"鹰隼商贸", "", "100000", "010-1234"}));
    ASSERT_TRUE(SaveCompany(Db(), {"鹰隼商贸有限公司", "北京路1号", "", "010-1234"}));
    const CompanyProfile p = LoadCompany(Db());
    EXPECT_EQ(p.name, "鹰隼商贸有限公司");
    EXPECT_EQ(p.address, "北京路1号");
    EXPECT_EQ(p.zip, "");
    EXPECT_EQ(p.phone, "010-1234");
    CADORecordset rs(Db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM name"));
    EXPECT_EQ(rs.RowCount(), 1);
    // The cleared zip must overwrite the earlier 100000 with a null, not leave it standing.
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM name WHERE [zip] IS NULL"));
    EXPECT_EQ(rs.RowCount(), 1);
}

// ---- receivables and payables ------------------------------------------------------------

TEST_F(MasterDataTest, FundEntriesOfAPartnerInAPeriod) {
    // Entries are added with the time 15:30, so the checks below can tell whether the time of day
    // is dropped on storing.
    const auto add = [&](long id, int y, int m, int d, double amount, const std::string& remark) {
        return AddFundEntry(Db(), PartnerType::Customer, amount, true, id, "乙客户",
                            DateTime::Make(y, m, d, 15, 30, 0), remark);
    };
    auto r = add(2, 2024, 3, 1, 100.25, "定金");
    ASSERT_TRUE(r.done) << r.text;
    EXPECT_EQ(r.text, "乙客户 的记录添加成功！");
    EXPECT_GT(r.no, 0);
    // The number is copied because r is used again for later results, while the load, change and
    // delete steps at the end work on this entry.
    const long first = r.no;
    ASSERT_TRUE(add(2, 2024, 3, 31, -20, "").done);  // negative amounts are accepted
    // This entry lies one day past the period listed below, and the next one is inside it but
    // belongs to partner 3; neither may appear.
    ASSERT_TRUE(add(2, 2024, 4, 1, 7, "").done);
    ASSERT_TRUE(add(3, 2024, 3, 15, 9, "").done);
    EXPECT_EQ(add(2, 2024, 3, 2, 0, "").text, fund_text::kZero);
    // An amount this close to zero is treated as zero. FundFormats shows that 1e-10 already counts
    // as an amount.
    EXPECT_EQ(add(2, 2024, 3, 2, 1e-12, "").text, fund_text::kZero);
    // No partner selected: nothing happens and nothing is said.
    r = AddFundEntry(Db(), PartnerType::Customer, 5, false, 0, "", DateTime::Make(2024, 3, 2), "");
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.text.empty());

    // Both ends of the period count whole days.
    const auto march = ListFundEntries(Db(), PartnerType::Customer, "2", DateTime::Make(2024, 3, 1),
                                       DateTime::Make(2024, 3, 31));
    ASSERT_EQ(march.size(), 2u);
    EXPECT_EQ(march[0].total, 100.25);
    EXPECT_EQ(march[0].remark, "定金");
    EXPECT_EQ(march[0].date, DateTime::Make(2024, 3, 1));  // stored as a day
    EXPECT_EQ(march[1].total, -20);
    // The entries went to the customers' table, so the same id as a supplier has none, even over
    // the whole year.
    EXPECT_TRUE(ListFundEntries(Db(), PartnerType::Supplier, "2", DateTime::Make(2024, 1, 1),
                                DateTime::Make(2024, 12, 31))
                    .empty());
    // dz and dzdate as an add writes them.
    {
        CADORecordset rs(Db());
        // Customer entries are kept in fundout. The number is a long from the add itself, so
        // joining it into the query needs no quoting.
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM fundout WHERE [no] = " + std::to_string(first)));
        ASSERT_EQ(rs.RowCount(), 1);
        rs.ToFirst();
        int dz = -1;
        DateTime dzdate;
        rs.ReadField("dz", dz);
        rs.ReadField("dzdate", dzdate);
        EXPECT_EQ(dz, 0);
        EXPECT_EQ(dzdate, DateTime::Make(2024, 3, 1));
        // The id is read as text here, matching the text that ListFundEntries takes for the
        // partner.
        std::string clientid;
        rs.ReadField("clientid", clientid);
        EXPECT_EQ(clientid, "2");
    }

    // Load, change, delete by number.
    ASSERT_TRUE(LoadFundEntry(Db(), PartnerType::Customer, first).has_value());
    EXPECT_FALSE(LoadFundEntry(Db(), PartnerType::Customer, 0).has_value());
    // The arguments are the amount, whether a row is selected, and whether that row is the totals
    // row.
    EXPECT_EQ(ChangeFundEntryPrecheck(0, true, false).text, fund_text::kZero);
    // With nothing selected the check stops without a text, so a caller must look at stop and not
    // at whether there is a message.
    EXPECT_TRUE(ChangeFundEntryPrecheck(5, false, false).stop);
    EXPECT_TRUE(ChangeFundEntryPrecheck(5, false, false).text.empty());
    EXPECT_EQ(ChangeFundEntryPrecheck(5, true, true).text, fund_text::kTotalsNoChange);
    EXPECT_FALSE(ChangeFundEntryPrecheck(5, true, false).stop);
    r = ChangeFundEntry(Db(), PartnerType::Customer, first, DateTime::Make(2024, 2, 10), 50, "改");
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.text, fund_text::kChanged);
    const auto e = LoadFundEntry(Db(), PartnerType::Customer, first);
    EXPECT_EQ(e->total, 50);
    EXPECT_EQ(e->remark, "改");
    EXPECT_EQ(e->date, DateTime::Make(2024, 2, 10));
    // Numbers are looked up per partner type: the suppliers' table has no entry under this number,
    // and the customer's entry is not touched.
    EXPECT_EQ(
        ChangeFundEntry(Db(), PartnerType::Supplier, first, DateTime::Make(2024, 2, 10), 5, "")
            .text,
        fund_text::kChangeNotFound);

    // The arguments are whether a row is selected and whether it is the totals row; there is no
    // amount to check for a delete.
    EXPECT_EQ(DeleteFundEntryPrecheck(true, true).text, fund_text::kTotalsNoDelete);
    EXPECT_TRUE(DeleteFundEntryPrecheck(false, false).text.empty());
    r = DeleteFundEntry(Db(), PartnerType::Customer, first);
    EXPECT_EQ(r.text, fund_text::kDeleted);
    EXPECT_EQ(DeleteFundEntry(Db(), PartnerType::Customer, first).text, fund_text::kDeleteNotFound);
}

TEST(FundFormats, DisplayAndTotals) {
    EXPECT_EQ(FormatFundDate(DateTime::Make(2024, 3, 5)), "2024年03月05日");
    EXPECT_EQ(FormatMoney(0), "0.00");
    // Two decimals with the sign kept: -1234.565 is shown as -1234.57, away from zero.
    EXPECT_EQ(FormatMoney(-1234.565), "-1234.57");
    // The text for editing has no padding zeros, so 12.5 stays "12.5" where the display form would
    // have two decimals.
    EXPECT_EQ(FormatAmountForEdit(0), "0");
    EXPECT_EQ(FormatAmountForEdit(12.5), "12.5");
    EXPECT_EQ(FormatAmountForEdit(0.1), "0.1");
    // The totals row after a change adds the two-decimal texts shown.
    EXPECT_DOUBLE_EQ(SumShownAmounts({"0.33", "0.33", "0.33"}), 0.99);
    // Texts that are not numbers add nothing: 1.50 and -0.50 make 1.0, and the empty text and
    // "abc" are passed over.
    EXPECT_DOUBLE_EQ(SumShownAmounts({"1.50", "", "abc", "-0.50"}), 1.0);
    // The limit for a zero amount lies between 1e-12 and 1e-10, so tiny remainders of
    // floating-point sums do not count as money.
    EXPECT_TRUE(IsZeroAmount(1e-12));
    EXPECT_FALSE(IsZeroAmount(1e-10));
}

// ---- CSV -----------------------------------------------------------------------------------

TEST_F(MasterDataTest, CsvImportReportsRefusedLinesAndGoesOn) {
    std::istringstream in(
        "name,type,address,contact\n"
        "\"Acme, Ltd.\",supplier,\"1 Road,\nBuilding \"\"A\"\"\",张\n"
        "Acme,vendor,,\n"
        "\"Acme, Ltd.\",supplier,,重复\n"
        "Bad[1],customer,,\n"
        "Acme,customer,,\n");
    std::ostringstream report;
    const auto s = ImportPartnersCsv(Db(), true, in, "p.csv", report);
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(s.refused, 3);
    EXPECT_FALSE(s.malformed);
    EXPECT_EQ(report.str(),
              "p.csv:4: type 必须是 supplier 或 customer：\"vendor\" (vendor / Acme)\n"
              "p.csv:5: 客户名称不能重复添加！ (supplier / Acme, Ltd.)\n"
              "p.csv:6: 客户名称不能含有',\",[,]等符号！ (customer / Bad[1])\n");
    const auto suppliers = ListPartners(Db(), PartnerType::Supplier);
    ASSERT_EQ(suppliers.size(), 1u);
    EXPECT_EQ(*suppliers[0].Field("address"), "1 Road,\nBuilding \"A\"");
    EXPECT_EQ(*suppliers[0].Field("user"), "张");
    EXPECT_EQ(suppliers[0].clientId, 1);
}

TEST_F(MasterDataTest, CsvImportBatchLeavesEachCounterPastItsIds) {
    // This add makes the paper row: 老客户 takes 1 and both counters go to 2, so the first supplier
    // of the file also starts at 2.
    ASSERT_TRUE(Add(PartnerType::Customer, MakePartner("老客户", "王")).ok);  // id 1
    std::istringstream in(
        "type,name\n"
        "supplier,甲\n"
        "customer,老客户\n"  // duplicate: takes no id
        "customer,乙\n"
        "supplier,丙\n"
        "customer,丁\n"
        "supplier,戊\n");
    std::ostringstream report;
    const auto s = ImportPartnersCsv(Db(), true, in, "p.csv", report);
    EXPECT_EQ(s.added, 5) << report.str();
    EXPECT_EQ(s.refused, 1);
    // Both counters were written past the ids the batch took: the next rows go on from there.
    const PartnerResult supplier = Add(PartnerType::Supplier, MakePartner("己", "赵"));
    const PartnerResult customer = Add(PartnerType::Customer, MakePartner("庚", "钱"));
    ASSERT_TRUE(supplier.ok && customer.ok);
    // The suppliers of the file took 2, 3 and 4, leaving 5. The customers took 2 and 3, leaving 4;
    // had the duplicate used up an id, this would be 5.
    EXPECT_EQ(supplier.newId, 5);  // the counter row was made with 2 for both types
    EXPECT_EQ(customer.newId, 4);
    std::vector<long> suppliers, customers;
    for (const Partner& p : ListPartners(Db(), PartnerType::Supplier))
        suppliers.push_back(p.clientId);
    for (const Partner& p : ListPartners(Db(), PartnerType::Customer))
        customers.push_back(p.clientId);
    // Listings come in name order, so the ids are sorted before comparing. The full sequences then
    // show that no id was skipped or given twice.
    std::sort(suppliers.begin(), suppliers.end());
    std::sort(customers.begin(), customers.end());
    EXPECT_EQ(suppliers, (std::vector<long>{2, 3, 4, 5}));
    EXPECT_EQ(customers, (std::vector<long>{1, 2, 3, 4}));
}

TEST_F(MasterDataTest, CsvImportRefusesMalformedRecordsBeforeAddingThem) {
    // One fault per record: a name of 256 characters, bytes that cannot start a UTF-8 character,
    // text after a closing quote, and a quote that stays open to the end of the input.
    std::istringstream in(
        "type,name,address\n"
        "supplier," +
        std::string(256, 'A') +
        ",\n"
        "customer,\xB1\xB1\xB7\xBD,\n"
        "supplier,Acme,\"Road 1\"x\n"
        "customer,Acme,\"open\n");
    std::ostringstream report;
    const auto s = ImportPartnersCsv(Db(), true, in, "p.csv", report);
    EXPECT_EQ(s.added, 0);
    // The record with the open quote counts as refused too, beside the three that could be read to
    // their end.
    EXPECT_EQ(s.refused, 4);
    EXPECT_TRUE(s.malformed);  // reading stopped at the quote left open
    const std::string text = report.str();
    for (const char* expected :
         {"p.csv:2: column name has 256 characters", "p.csv:3: column name is not UTF-8 text",
          "p.csv:4: field 3 (address) has text after its closing quote",
          "p.csv:5: a quote opened in this record is not closed"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    EXPECT_TRUE(ListPartners(Db(), PartnerType::Supplier).empty());
    EXPECT_TRUE(ListPartners(Db(), PartnerType::Customer).empty());
}

TEST_F(MasterDataTest, CsvRoundTrip) {
    Partner a;
    // Each field holds a comma, double quotes and a line break, the three things that force CSV
    // quoting, and starts with its own index so swapped columns would show.
    for (int i = 0; i < kPartnerFieldCount; ++i)
        a.fields[i] = "f" + std::to_string(i) + ",\"x\"\ny";
    // The loop gave the name double quotes, which an add refuses, so it is replaced by one that
    // has just a comma.
    a.Name() = "Comma, Inc.";
    Partner b = MakePartner("客户 乙", "李");
    ASSERT_TRUE(Add(PartnerType::Supplier, a).ok);
    ASSERT_TRUE(Add(PartnerType::Customer, b).ok);

    std::ostringstream first;
    long written = 0;
    ASSERT_TRUE(ExportPartnersCsv(Db(), first, &written));
    // The count covers partners and leaves out the header line.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(first.str().substr(0, first.str().find('\n')),
              "type,name,contact,duty,phone1,phone2,mobile1,mobile2,call,fax,zip,address,bank,"
              "account,tax,site,email1,email2");

    // The copy goes into a new database, since importing into the first one would refuse both
    // partners as duplicates.
    TempDir other;
    test::MakeDatabase(other.File("copy.mdb"));
    OpenDatabase copy(other.File("copy.mdb"));
    std::istringstream in(first.str());
    std::ostringstream report;
    const auto s = ImportPartnersCsv(copy.db, true, in, "x.csv", report);
    EXPECT_EQ(s.added, 2) << report.str();
    EXPECT_EQ(s.refused, 0);
    // The fields are compared without the ids: the CSV has no id column, and the copy gives its
    // own.
    EXPECT_EQ(ListPartners(copy.db, PartnerType::Supplier)[0].fields, a.fields);
    EXPECT_EQ(ListPartners(copy.db, PartnerType::Customer)[0].fields, b.fields);
    std::ostringstream second;
    ASSERT_TRUE(ExportPartnersCsv(copy.db, second));
    // Exporting the copy must give the same bytes, which also fixes the order of the records and
    // the quoting.
    EXPECT_EQ(second.str(), first.str());
}

}  // namespace
}  // namespace kestrel
