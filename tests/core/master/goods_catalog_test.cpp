// The goods catalogue on real database files: checks and their order, the goods id counter,
// renaming with stock lines, delete refused with stock, plain-text searches, picture entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/data/CADORecordset.h"
#include "core/master/GoodsCatalog.h"
#include "core/master/Partners.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

using test::OpenDatabase;
using test::TempDir;

// The columns of a stock line that a rename may or must not touch. The comparison is exact for the
// doubles too, so the tests use amounts such as 1.5 and 4.5 that binary holds without rounding.
struct StockLine {
    std::string group, goods, spec;
    double amount, total;
    friend bool operator==(const StockLine&, const StockLine&) = default;
};

// A line that passes the checks as it stands; the tests then break one rule or change one field.
GoodsFields Goods(std::string group, std::string name) {
    GoodsFields f;
    f.group = std::move(group);
    f.name = std::move(name);
    // Built from f.name, because the parameter has already been moved from.
    f.number = "N-" + f.name;
    f.unit = "个";
    f.limitup = 100;
    f.limitdown = 5;
    f.inprice = 2.5;
    f.outprice = 3.75;
    return f;
}

class GoodsCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeDatabase(dir.File("Depot.mdb"));
        open = std::make_unique<OpenDatabase>(dir.File("Depot.mdb"));
    }
    CADODataBase& Db() { return open->db; }

    // Writes the stock line directly, without a posting, so a test can have stock with an amount
    // of 0 or under a key that has no goods line.
    void AddStock(const std::string& group, const std::string& goods, const std::string& spec,
                  double amount, double total) {
        CADORecordset rs(Db());
        // No row is wanted here: the condition keeps the result empty, and the recordset serves
        // for the append alone.
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse WHERE [no] < 0"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", group);
        rs.WriteField("goods", goods);
        rs.WriteField("spec", spec);
        rs.WriteField("amount", amount);
        rs.WriteField("total", total);
        ASSERT_TRUE(rs.SaveRow());
    }

    std::vector<StockLine> Stock() {
        std::vector<StockLine> lines;
        CADORecordset rs(Db());
        // Ordered by number, so the lines come back in the order they were added and can be
        // compared with a written list.
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM warehouse ORDER BY [no]"));
        const long n = rs.RowCount();
        // An empty table has no first row to move to; the loop below then does not run either.
        if (n > 0)
            rs.ToFirst();
        for (long i = 0; i < n; ++i, rs.ToNext()) {
            StockLine l;
            rs.ReadField("group", l.group);
            rs.ReadField("goods", l.goods);
            rs.ReadField("spec", l.spec);
            rs.ReadField("amount", l.amount);
            rs.ReadField("total", l.total);
            lines.push_back(l);
        }
        return lines;
    }

    // The result comes in the catalogue's own order, by category, not in the order of adding.
    std::vector<GoodsRow> All() {
        std::vector<GoodsRow> rows;
        EXPECT_TRUE(GoodsCatalog(Db()).Find(GoodsCatalog::Search::All, "", rows));
        return rows;
    }

    // input, output, clientin, clientout, goodsid of the counter row (-1 for null).
    std::vector<long> Counters() {
        CADORecordset rs(Db());
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        // The counters share a single row. Reading them presumes that one exists, so tests that
        // expect none ask PeekGoodsIdCounter instead.
        EXPECT_EQ(rs.RowCount(), 1);
        rs.ToFirst();
        std::vector<long> values;
        for (const char* c : {"input", "output", "clientin", "clientout", "goodsid"}) {
            EngineValue v;
            rs.ReadValue(c, v);
            // The kind is looked at first because a null counter and a counter at 0 must stay
            // apart in the result, and a counter may be wider than two bytes.
            values.push_back(v.kind == ValueKind::Null ? -1 : ReadWideInteger(rs, c));
        }
        return values;
    }

    // Sets the next id to be given. An existing counter row is edited, because a second one would
    // break the rule of a single row.
    void SetGoodsIdCounter(long value) {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        if (rs.RowCount() == 0) {
            ASSERT_TRUE(rs.BeginAppend());
        } else {
            rs.ToFirst();
            rs.BeginEdit();
        }
        ASSERT_TRUE(rs.WriteField("goodsid", value));
        ASSERT_TRUE(rs.SaveRow());
    }

    // Declared before `open`, so the directory outlives the connection to the file in it.
    TempDir dir;
    std::unique_ptr<OpenDatabase> open;
};

// The first four cases break two or more rules at once, and the text tells which check came first:
// category present, name present, limits, characters in the category, characters in the name. The
// others break one rule each, one per forbidden character or field.
TEST_F(GoodsCatalogTest, ChecksRunInOrderAndRefuseBeforeTakingAnId) {
    struct Case {
        GoodsFields fields;
        const char* text;
    };
    // Takes the fields by value, so `ok` stays valid for the next case.
    auto with = [](GoodsFields f, auto change) {
        change(f);
        return f;
    };
    const GoodsFields ok = Goods("文具", "铅笔");
    const std::vector<Case> cases = {
        {with(ok,
              [](auto& f) {
                  f.group = "";
                  f.name = "";
              }),
         goodstext::kGroupRequired},
        {with(ok,
              [](auto& f) {
                  f.name = "";
                  f.group = "a'b";
              }),
         goodstext::kNameRequired},
        {with(ok,
              [](auto& f) {
                  f.limitup = 1;
                  f.limitdown = 2;
                  f.group = "[x]";
              }),
         goodstext::kLimits},
        {with(ok,
              [](auto& f) {
                  f.group = "a'b";
                  f.name = "c\"d";
              }),
         goodstext::kGroupChars},
        {with(ok, [](auto& f) { f.group = "a\"b"; }), goodstext::kGroupChars},
        {with(ok, [](auto& f) { f.group = "[a"; }), goodstext::kGroupChars},
        {with(ok, [](auto& f) { f.group = "a]"; }), goodstext::kGroupChars},
        {with(ok, [](auto& f) { f.name = "O'Neil"; }), goodstext::kNameChars},
        {with(ok, [](auto& f) { f.name = "12\" ruler"; }), goodstext::kNameChars},
        {with(ok, [](auto& f) { f.name = "pen [blue]"; }), goodstext::kNameChars},
    };
    GoodsCatalog catalog(Db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.group + " / " + c.fields.name);
        GoodsResult r = catalog.Add(c.fields);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, c.text);
        // No such line was ever added, so a change that looked for it first would answer that it
        // was not found. Getting the same text as Add shows that the checks run before the lookup.
        r = catalog.Change(c.fields, GoodsKey{"文具", "铅笔"});
        EXPECT_EQ(r.text, c.text);
    }
    EXPECT_TRUE(All().empty());
    // With no row to read, the counter reads as 0. Had an Add gone as far as taking an id, the row
    // would exist.
    EXPECT_EQ(catalog.PeekGoodsIdCounter(), 0);  // no counter row was made

    // Equal limits are accepted.
    GoodsFields equal = ok;
    equal.limitup = equal.limitdown = 7;
    // 7 against 7: a refusal needs the upper limit to be below the lower one.
    EXPECT_EQ(catalog.Add(equal).text, goodstext::kAdded);
}

TEST_F(GoodsCatalogTest, FirstAddMakesTheCounterRowAndDuplicatesUseNoId) {
    GoodsCatalog catalog(Db());
    GoodsResult r = catalog.Add(Goods("文具", "铅笔"));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, goodstext::kAdded);
    EXPECT_EQ(r.goodsId, 1);
    // The counter holds the next id, not the last one: id 1 was given, so goodsid stands at 2. The
    // other four start at 1, although nothing has used them yet.
    EXPECT_EQ(Counters(), (std::vector<long>{1, 1, 1, 1, 2}));

    r = catalog.Add(Goods("文具", "铅笔"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, goodstext::kDuplicate);
    // A refused result carries 0.
    EXPECT_EQ(r.goodsId, 0);
    // Index 4 is goodsid. A duplicate found after the id was taken would have left 3 here.
    EXPECT_EQ(Counters()[4], 2);  // the refused line took no id
    // Another category with the same name is another goods line; it gets the next id.
    r = catalog.Add(Goods("办公", "铅笔"));
    ASSERT_TRUE(r.ok) << r.text;
    // The key is the category and the name together, so 铅笔 may stand in two categories.
    EXPECT_EQ(r.goodsId, 2);

    const std::vector<GoodsRow> rows = All();
    ASSERT_EQ(rows.size(), 2u);
    // Category order is the byte order of the UTF-8 text (办 E5.. before 文 E6..).
    EXPECT_EQ(rows[0].fields.group, "办公");
    // Second in the list although it was added first.
    const GoodsRow& pencil = rows[1];
    EXPECT_EQ(pencil.goodsId, 1);
    EXPECT_EQ(pencil.fields.number, "N-铅笔");
    EXPECT_EQ(pencil.fields.unit, "个");
    EXPECT_DOUBLE_EQ(pencil.fields.limitup, 100);
    EXPECT_DOUBLE_EQ(pencil.fields.outprice, 3.75);
}

TEST_F(GoodsCatalogTest, CounterRowMadeByAnotherFormFirst) {
    // The partner form made the row: the goods counter stands at 1.
    std::string failure;
    // Taking a partner's id makes the counter row when there is none, as adding goods does.
    ASSERT_EQ(TakePartnerId(Db(), PartnerType::Supplier, failure), 1L) << failure;
    GoodsResult r = GoodsCatalog(Db()).Add(Goods("文具", "铅笔"));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.goodsId, 1);
    // One supplier moved both partner counters from 1 to 2, and the goods line moved its own; the
    // voucher counters are still at 1.
    EXPECT_EQ(Counters(), (std::vector<long>{1, 1, 2, 2, 2}));
}

TEST_F(GoodsCatalogTest, CounterRowMadeByTheStockFormFirst) {
    // The stock-in form made the row without a goods counter: null reads as 0.
    StockLedger ledger(Db(), open->catalog);
    // A voucher number is a text, unlike the other ids.
    ASSERT_EQ(ledger.AllocateVoucherNumber(StockDirection::In), "1");
    const std::vector<long> before = Counters();
    EXPECT_EQ(before[4], -1);
    GoodsCatalog catalog(Db());
    GoodsResult r = catalog.Add(Goods("文具", "铅笔"));
    ASSERT_TRUE(r.ok) << r.text;
    // 0 is a real id here, and a refused line reports 0 as well, so callers have to look at `ok`
    // to tell the two apart.
    EXPECT_EQ(r.goodsId, 0);
    r = catalog.Add(Goods("文具", "橡皮"));
    EXPECT_EQ(r.goodsId, 1);
    std::vector<long> after = Counters();
    // Ids 0 and 1 were given, so the next is 2.
    EXPECT_EQ(after[4], 2);
    // The goods counter is put back to its old value in the copy, so that one comparison covers
    // the other four.
    after[4] = before[4];
    EXPECT_EQ(after, before);  // the other counters are left alone
}

// 40000 does not fit a signed 2-byte integer; cut to that width it would turn into 40000 - 65536 =
// -25536.
TEST_F(GoodsCatalogTest, GoodsIdsBeyondTwoBytesKeepTheirWidth) {
    SetGoodsIdCounter(40000);
    GoodsResult r = GoodsCatalog(Db()).Add(Goods("文具", "铅笔"));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.goodsId, 40000);
    EXPECT_EQ(Counters()[4], 40001);
    // The counter and the goods row are stored separately, so the width is checked in both.
    EXPECT_EQ(All().at(0).goodsId, 40000);
}

TEST_F(GoodsCatalogTest, CounterWrittenAsTwoByteValuesGrowsAtFullWidth) {
    // Older files hold the counter as a 2-byte value written into the long column.
    {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("goodsid", 32767);
        ASSERT_TRUE(rs.SaveRow());
    }
    GoodsCatalog catalog(Db());
    EXPECT_EQ(catalog.Add(Goods("a", "b")).goodsId, 32767);
    // The step across the limit: 32767 is the largest 2-byte value, and the next id must be 32768,
    // not -32768.
    EXPECT_EQ(catalog.Add(Goods("a", "c")).goodsId, 32768);
    EXPECT_EQ(catalog.PeekGoodsIdCounter(), 32769);

    // A counter that wrapped under 2-byte writes goes on after the highest id in use.
    SetGoodsIdCounter(-32768);
    // The highest id in use is 32768, so this line gets 32769. Counting on from -32768 would give
    // negative ids that later meet those already used.
    EXPECT_EQ(catalog.Add(Goods("a", "d")).goodsId, 32769);
    EXPECT_EQ(catalog.PeekGoodsIdCounter(), 32770);
}

TEST(GoodsCatalogOlderFile, TwoByteCounterColumnEndsCleanlyInsteadOfWrapping) {
    // A file whose counter columns are themselves 2-byte integers: the last id they can hold
    // is given, then adding is refused with the counter text and nothing is added.
    TempDir dir;
    std::vector<TableDef> tables = DatabaseTables();
    for (TableDef& t : tables) {
        if (t.name != "paper")
            continue;
        // The other counters become 2-byte too; the rest of the schema stays as the current one.
        for (ColumnDef& c : t.columns) c.type = ColumnType::Integer;
    }
    const std::string path = dir.File("Old.mdb");
    ASSERT_TRUE(CreateDatabaseFile(path, tables, DatabaseIndexes()));
    OpenDatabase open(path);
    {
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM paper"));
        ASSERT_TRUE(rs.BeginAppend());
        // One below the largest value the column holds, so a single id can still be given: after
        // it the counter must become 32767, which fits.
        rs.WriteField("goodsid", 32766);
        ASSERT_TRUE(rs.SaveRow());
    }
    GoodsCatalog catalog(open.db);
    EXPECT_EQ(catalog.Add(Goods("a", "b")).goodsId, 32766);
    // This line would take 32767 and leave 32768 in the counter. That cannot be stored, so the id
    // is not given.
    const GoodsResult r = catalog.Add(Goods("a", "c"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, goodstext::kCounterSave);
    std::vector<GoodsRow> rows;
    ASSERT_TRUE(catalog.Find(GoodsCatalog::Search::All, "", rows));
    // The goods row and the counter stand or fall together: a line kept here would hold an id that
    // the counter could give out again.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(catalog.PeekGoodsIdCounter(), 32767);
}

TEST_F(GoodsCatalogTest, RenameCarriesEveryBatchInOneTransaction) {
    GoodsCatalog catalog(Db());
    ASSERT_TRUE(catalog.Add(Goods("文具", "铅笔")).ok);
    ASSERT_TRUE(catalog.Add(Goods("文具", "橡皮")).ok);
    // Three batches of the renamed goods, one of them without a batch text, then two lines that
    // share just the category or just the name with it. A rename that matched on half the key
    // would take those along.
    AddStock("文具", "铅笔", "B1", 10, 25);
    AddStock("文具", "铅笔", "B2", 1.5, 4.5);
    AddStock("文具", "铅笔", "", 3, 6);
    AddStock("文具", "橡皮", "B1", 7, 7);
    AddStock("办公", "铅笔", "B1", 2, 2);

    GoodsFields renamed = Goods("书写", "铅笔HB");
    renamed.remark = "改名";
    GoodsResult r = catalog.Change(renamed, GoodsKey{"文具", "铅笔"});
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, goodstext::kChanged);
    // Same order and same amounts: the lines were changed in place, and batches of the same goods
    // were not added together.
    EXPECT_EQ(Stock(), (std::vector<StockLine>{{"书写", "铅笔HB", "B1", 10, 25},
                                               {"书写", "铅笔HB", "B2", 1.5, 4.5},
                                               {"书写", "铅笔HB", "", 3, 6},
                                               {"文具", "橡皮", "B1", 7, 7},
                                               {"办公", "铅笔", "B1", 2, 2}}));
    std::vector<GoodsRow> rows;
    // Searched under the new name, which must be the same goods line and not a new one beside the
    // old.
    ASSERT_TRUE(catalog.Find(GoodsCatalog::Search::ByName, "铅笔HB", rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].goodsId, 1);  // the id never changes
    EXPECT_EQ(rows[0].fields.group, "书写");
    EXPECT_EQ(rows[0].fields.remark, "改名");

    // Only the category changes: the stock lines follow again.
    r = catalog.Change(Goods("文具", "铅笔HB"), GoodsKey{"书写", "铅笔HB"});
    ASSERT_TRUE(r.ok) << r.text;
    // One of the three batches stands for the rest; the name stays and the category follows.
    EXPECT_EQ(Stock()[1], (StockLine{"文具", "铅笔HB", "B2", 1.5, 4.5}));
}

TEST_F(GoodsCatalogTest, RenameOntoAKeyWithStockOrAnotherGoodsLineChangesNothing) {
    GoodsCatalog catalog(Db());
    ASSERT_TRUE(catalog.Add(Goods("文具", "铅笔")).ok);
    ASSERT_TRUE(catalog.Add(Goods("文具", "橡皮")).ok);
    AddStock("文具", "铅笔", "B1", 10, 25);
    AddStock("文具", "铅笔", "B2", 4, 8);
    // Stock under a key that has no goods line (left over from an earlier catalogue).
    AddStock("旧", "钢笔", "B1", 1, 1);
    const std::vector<StockLine> stockBefore = Stock();
    const std::vector<GoodsRow> goodsBefore = All();

    // The target has stock but no goods line, so a check for duplicates alone would let it
    // through. The pencils' batch B1 would then meet the B1 already there.
    GoodsResult r = catalog.Change(Goods("旧", "钢笔"), GoodsKey{"文具", "铅笔"});
    EXPECT_EQ(r.text, goodstext::kNewKeyHasStock);
    // 橡皮 is in the catalogue but has no stock, the reverse of the case before.
    r = catalog.Change(Goods("文具", "橡皮"), GoodsKey{"文具", "铅笔"});
    EXPECT_EQ(r.text, goodstext::kDuplicate);
    // Without a key no line was picked in the form, and the fields alone do not select one,
    // although they name an existing line.
    r = catalog.Change(Goods("文具", "铅笔"), std::nullopt);
    EXPECT_EQ(r.text, goodstext::kNotSelected);
    // Old and new key are equal and neither exists: the unchanged key skips the duplicate question
    // but not the lookup.
    r = catalog.Change(Goods("文具", "毛笔"), GoodsKey{"文具", "毛笔"});
    EXPECT_EQ(r.text, goodstext::kChangeNotFound);

    EXPECT_EQ(Stock(), stockBefore);
    // Checked first, because the loop indexes a fresh list with the old positions.
    ASSERT_EQ(All().size(), goodsBefore.size());
    for (size_t i = 0; i < goodsBefore.size(); ++i) {
        EXPECT_EQ(All()[i].fields.name, goodsBefore[i].fields.name);
        EXPECT_EQ(All()[i].fields.remark, goodsBefore[i].fields.remark);
    }

    // Keeping the key is no duplicate, and touches no stock line.
    GoodsFields same = Goods("文具", "铅笔");
    same.number = "P-001";
    // Limits of 0 and 0 are equal and so pass the check.
    same.limitup = same.limitdown = 0;
    r = catalog.Change(same, GoodsKey{"文具", "铅笔"});
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(Stock(), stockBefore);
    std::vector<GoodsRow> rows;
    catalog.Find(GoodsCatalog::Search::ByName, "铅笔", rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fields.number, "P-001");
}

TEST_F(GoodsCatalogTest, DeleteIsRefusedWhileStockRemainsAndLeavesPictures) {
    GoodsCatalog catalog(Db());
    const GoodsResult added = catalog.Add(Goods("文具", "铅笔"));
    ASSERT_TRUE(added.ok);
    // Pictures hang on the goods id and not on the name, so deleting the goods line does not reach
    // them by itself.
    GoodsPictures pictures(Db(), &open->catalog);
    long no = 0;
    ASSERT_EQ(pictures.Add(added.goodsId, "pens/HB.png", no), GoodsPictures::AddOutcome::Added);
    AddStock("文具", "铅笔", "B1", 0, 0);  // a stock line counts even when its quantity is 0

    // These two checks need no database: they judge the fields and whether a line is selected, the
    // second argument, and the missing text is reported first.
    EXPECT_EQ(GoodsCatalog::CheckDelete(Goods("文具", ""), true), goodstext::kNameRequired);
    EXPECT_EQ(GoodsCatalog::CheckDelete(Goods("文具", "铅笔"), false), goodstext::kNotSelected);
    EXPECT_EQ(catalog.Delete({"文具", "铅笔"}).text, goodstext::kHasStock);
    EXPECT_EQ(All().size(), 1u);

    {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM warehouse"));
        // AddStock made one line, so the first row is the one in the way.
        rs.ToFirst();
        ASSERT_TRUE(rs.DeleteRow());
    }
    // The same call as before the stock line went, so that line alone had blocked it.
    EXPECT_EQ(catalog.Delete({"文具", "铅笔"}).text, goodstext::kDeleted);
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(catalog.Delete({"文具", "铅笔"}).text, goodstext::kDeleteNotFound);
    // Still listed under the id of a goods line that no longer exists.
    const std::vector<PictureEntry> left = pictures.List(added.goodsId);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, "pens/HB.png");
}

TEST_F(GoodsCatalogTest, SearchTextIsPlainText) {
    GoodsCatalog catalog(Db());
    // Forbidden characters never come in through the form, but older or imported data may hold
    // them; searches pass them as parameter values and find them as they stand.
    for (const char* name : {"O'Neil \"x\" [a]", "[a]b", "a_b", "axb", "100%", "100x", "ABC"}) {
        CADORecordset rs(Db());
        // An empty result, used just to append past the checks of the form.
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods WHERE [goodsid] < 0"));
        ASSERT_TRUE(rs.BeginAppend());
        // The category repeats the name behind a prefix, so one table of expected names serves
        // both kinds of search.
        rs.WriteField("group", std::string("G-") + name);
        rs.WriteField("name", name);
        ASSERT_TRUE(rs.SaveRow());
    }
    // The catalogue refuses an empty category, which is why the row below is written directly.
    ASSERT_TRUE(catalog.Add(Goods("", "x")).text == goodstext::kGroupRequired);
    {
        // A goods line without category (null), as older files hold them.
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM goods WHERE [goodsid] < 0"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("group", std::string());
        rs.WriteField("name", "无分类");
        ASSERT_TRUE(rs.SaveRow());
    }
    auto names = [&](GoodsCatalog::Search kind, const std::string& text) {
        std::vector<GoodsRow> rows;
        EXPECT_TRUE(catalog.Find(kind, text, rows));
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.fields.name);
        // Sorted because this test asks what is found, not in which order. The bytes decide, so
        // 'O' stands before '[' in the expected lists.
        std::sort(out.begin(), out.end());
        return out;
    };
    using V = std::vector<std::string>;
    // The stored names come in pairs that a pattern would mix up: as LIKE wildcards "a_b" would
    // also match "axb", and "100%" would also match "100x". Quotes and brackets would break a
    // condition glued together from text.
    const struct {
        std::string text;
        V found;
    } cases[] = {
        {"[a]", {"O'Neil \"x\" [a]", "[a]b"}},
        {"\"x\"", {"O'Neil \"x\" [a]"}},
        {"O'N", {"O'Neil \"x\" [a]"}},
        {"a_b", {"a_b"}},
        {"100%", {"100%"}},
        {"abc", {"ABC"}},  // letters match without regard to case, as LIKE does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(names(GoodsCatalog::Search::ByName, c.text), c.found);
        // The search for a category finds the same goods through the text behind "G-".
        EXPECT_EQ(names(GoodsCatalog::Search::ByCategory, c.text), c.found);
    }
    // An empty name search lists every goods, as one that every name contains.
    EXPECT_EQ(names(GoodsCatalog::Search::ByName, "").size(), 8u);
    // An empty category search lists the goods that have a category; show-all lists them all.
    EXPECT_EQ(names(GoodsCatalog::Search::ByCategory, "").size(), 7u);
    // Seven from the loop and 无分类, which has no category.
    EXPECT_EQ(names(GoodsCatalog::Search::All, "").size(), 8u);

    // Delete by a key with those characters is just as safe.
    EXPECT_EQ(catalog.Delete({"G-[a]b", "[a]b"}).text, goodstext::kDeleted);
    // The delete took the line named exactly "[a]b" and left the other one that contains "[a]".
    EXPECT_EQ(names(GoodsCatalog::Search::ByName, "[a]"), V{"O'Neil \"x\" [a]"});
}

TEST(GoodsListCells, FormatsNumbersWithTheDecimalPlaces) {
    GoodsRow row;
    // Filled by position: after the unit come the upper and lower limit, the location, the remark,
    // and then the purchase and the sale price. The cells below use another order, with the prices
    // before the location.
    row.fields = {"文具", "铅笔", "P1", "690", "支", 100, 2.6, "A-3", "备注", 1.005, 12};
    row.goodsId = 70000;
    // The first number is the decimal places of the limits, the second those of the prices: 2.6
    // with 0 places becomes "3" and 12 with 3 places "12.000". The id is never grouped or cut.
    EXPECT_EQ(GoodsListCells(row, 0, 3),
              (std::vector<std::string>{"文具", "铅笔", "P1", "690", "支", "100", "3", "1.005",
                                        "12.000", "A-3", "备注", "70000"}));
    // Cell 6 is the lower limit.
    EXPECT_EQ(GoodsListCells(row, 2, 2)[6], "2.60");
}

TEST(PicturePaths, RelativeToTheRootKeepingCase) {
    // Besides the plain cases: the root matches whole directory names, so Pics does not cover
    // Pics2. The path is resolved before it is judged, so "./sub/../b.bmp" is b.bmp, while
    // "../secret.png" lies outside. The root itself is no picture, and without a root there is
    // nothing to be relative to.
    const struct {
        const char* root;
        const char* full;
        std::optional<std::string> relative;
    } cases[] = {
        {"/home/shop/Pics/", "/home/shop/Pics/Pens/HB.JPG", "Pens/HB.JPG"},
        {"/home/shop/Pics", "/home/shop/Pics/a.png", "a.png"},
        {"/home/shop/Pics//", "/home/shop/Pics/a.png", "a.png"},
        // The root's text is removed once, at the start only.
        {"/p/", "/p/x/p/y.gif", "x/p/y.gif"},
        {"/home/shop/Pics/", "/home/shop/pics/a.png", std::nullopt},  // case matters
        {"/home/shop/Pics/", "/home/shop/Pictures/a.png", std::nullopt},
        {"/home/shop/Pics", "/home/shop/Pics2/a.png", std::nullopt},
        {"/home/shop/Pics/", "/home/shop/Pics/../secret.png", std::nullopt},
        {"/home/shop/Pics/", "/home/shop/Pics/./sub/../b.bmp", "b.bmp"},
        {"/home/shop/Pics/", "/home/shop/Pics/", std::nullopt},
        {"", "/home/shop/Pics/a.png", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " | " + c.full);
        EXPECT_EQ(RelativePicturePath(c.root, c.full), c.relative);
    }
    // Joining adds a slash only when the root does not end in one, the reverse of the removal
    // above.
    EXPECT_EQ(FullPicturePath("/home/shop/Pics/", "Pens/HB.JPG"), "/home/shop/Pics/Pens/HB.JPG");
    EXPECT_EQ(FullPicturePath("/home/shop/Pics", "a.png"), "/home/shop/Pics/a.png");
}

TEST(PicturePaths, OlderEntriesWithBackslashesAreFound) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "pens");
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // its path is asked for.
    std::ofstream(dir.Path() / "pens" / "hb.bmp") << "x";
    // The stored text keeps its backslash; it is turned into a directory separator when the full
    // path is built.
    EXPECT_EQ(FullPicturePath(dir.Path().string(), "pens\\hb.bmp"),
              (dir.Path() / "pens" / "hb.bmp").string());
}

TEST_F(GoodsCatalogTest, PictureEntriesAddListDelete) {
    GoodsPictures pictures(Db(), &open->catalog);
    long first = 0, second = 0, other = 0;
    // The goods ids 7 and 8 belong to no goods line: an entry is kept by number and is not checked
    // against the catalogue. The new entry's own number comes back in the last argument.
    ASSERT_EQ(pictures.Add(7, "a/One.png", first), GoodsPictures::AddOutcome::Added);
    ASSERT_EQ(pictures.Add(7, "b/Two.jpg", second), GoodsPictures::AddOutcome::Added);
    ASSERT_EQ(pictures.Add(8, "c.gif", other), GoodsPictures::AddOutcome::Added);
    // Numbers grow with each entry, so the list below, which starts with the first one, is in the
    // order of adding.
    EXPECT_GT(second, first);
    const std::vector<PictureEntry> entries = pictures.List(7);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].no, first);
    EXPECT_EQ(entries[0].path, "a/One.png");
    EXPECT_EQ(entries[1].path, "b/Two.jpg");

    EXPECT_EQ(pictures.Delete(first), GoodsPictures::DeleteOutcome::Deleted);
    // The number is gone for good, and a second delete says so instead of reporting success.
    EXPECT_EQ(pictures.Delete(first), GoodsPictures::DeleteOutcome::NotFound);
    EXPECT_EQ(pictures.List(7).size(), 1u);
    // The entry of the other goods is untouched.
    EXPECT_EQ(pictures.List(8).size(), 1u);
}

TEST(GoodsPicturesOlderFile, MissingPictureTableIsReported) {
    TempDir dir;
    // Builds a file without the picture table, as the outcome below has to be told apart from a
    // failed write.
    test::MakeOlderDatabase(dir.File("Old.mdb"), {{"goodsimage"}, {}});
    OpenDatabase open(dir.File("Old.mdb"));
    GoodsPictures pictures(open.db, &open.catalog);
    long no = 0;
    EXPECT_EQ(pictures.Add(1, "a.png", no), GoodsPictures::AddOutcome::NoTable);
    // Reading is milder than adding: a missing table simply means no pictures.
    EXPECT_TRUE(pictures.List(1).empty());
    // Without a catalog the failed query says the same.
    GoodsPictures uncatalogued(open.db, nullptr);
    EXPECT_EQ(uncatalogued.Add(1, "a.png", no), GoodsPictures::AddOutcome::NoTable);
}

TEST(GoodsCatalogSearch, ANameIsFoundByPinyinCodeOrBarcodeBestFirst) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("g.mdb"));
    test::OpenDatabase open(dir.File("g.mdb"));
    GoodsCatalog catalog(open.db);
    // 零度可乐 is added first but expected last or alone below, so the order of the results cannot
    // come from the order of adding. The third line has no barcode.
    const struct {
        const char* group;
        const char* name;
        const char* number;
        const char* entry;
    } goods[] = {{"饮料", "零度可乐", "YL2", "6902"},
                 {"饮料", "可口可乐", "YL1", "6901"},
                 {"零食", "可比克薯片", "LS1", ""}};
    for (const auto& g : goods) {
        GoodsFields f;
        f.group = g.group;
        f.name = g.name;
        f.number = g.number;
        f.entry = g.entry;
        ASSERT_TRUE(catalog.Add(f).ok);
    }
    // Not sorted, unlike the plain-text test, because here the order is the point.
    auto names = [&](const std::string& text) {
        std::vector<GoodsRow> rows;
        EXPECT_TRUE(catalog.Find(GoodsCatalog::Search::ByName, text, rows));
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.fields.name);
        return out;
    };
    using V = std::vector<std::string>;
    // The first letters of ke kou ke le.
    EXPECT_EQ(names("kkkl"), V{"可口可乐"});
    // Whole syllables and first letters may be mixed: ke and then the k of kou. In 可比克薯片 a b
    // follows the first ke, so it is not found.
    EXPECT_EQ(names("kek"), V{"可口可乐"});
    EXPECT_EQ(names("6902"), V{"零度可乐"});
    // Typed in small letters, stored as YL1.
    EXPECT_EQ(names("yl1"), V{"可口可乐"});
    // Starts before insides: 可比克薯片 and 可口可乐 begin with k, 零度可乐 holds it.
    EXPECT_EQ(names("k"), (V{"可比克薯片", "可口可乐", "零度可乐"}));
    // Both hold the text from their third character on, so neither gains by starting with it.
    EXPECT_EQ(names("可乐"), (V{"可口可乐", "零度可乐"}));
}

}  // namespace
}  // namespace kestrel
