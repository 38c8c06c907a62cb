// Every query text the program runs goes through the access layer on a fresh database, with
// monthly journals made through the catalog.
#include <gtest/gtest.h>

#include <cstdio>

#include "data/CADORecordset.h"
#include "data/JetTranslator.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

using namespace kestrel;

namespace {

// Makes a journal table through the catalog, as the ledger does.
void MakeJournal(CADOXCatalog& catalog, const std::string& name, bool stockOut) {
    // An ASSERT returns from this helper alone, so a failure here doesn't stop the test that
    // called it. The journal columns come from JournalColumns, so the table made here follows the
    // schema's own list for stock-in or stock-out.
    CADOXTable table(catalog);
    ASSERT_TRUE(table.DefineTable(name));
    for (const auto& c : JournalColumns(stockOut)) {
        CADOXField f(table);
        f.SetFieldName(c.name);
        // The counter column gets its type, default and auto-increment flag by hand, while the
        // other columns take their type code from EngineTypeCode.
        if (c.type == ColumnType::AutoNumber) {
            f.SetFieldType(3);
            f.SetDefaultValue("1");
            f.SetAutoIncrement(true);
        } else {
            f.SetFieldType(EngineTypeCode(c.type));
            // Text columns must accept an empty string as a value of its own, so zero length is
            // allowed next to the size limit of 255.
            if (c.type == ColumnType::Text) {
                f.SetFieldSize(255);
                f.SetAllowZeroLength(true);
            }
        }
        ASSERT_TRUE(table.AppendField(f));
    }
    // The table enters the catalog as the last step, when its column list is complete.
    ASSERT_TRUE(catalog.AppendTable(table));
}

// Turns a query pattern into a text that can be run. With table input202601, "SELECT * FROM %s
// WHERE [date] >= %s AND [date] <= %s" becomes a query on input202601 from #2026-1-1 0:0:0# to
// #2026-1-31 23:59:59#.
std::string Fill(const std::string& text, const std::string& table) {
    // "%s" placeholders: the table name, then the two date literals of a period.
    std::string out = text;
    const char* values[] = {table.c_str(), "#2026-1-1 0:0:0#", "#2026-1-31 23:59:59#"};
    // Each pass replaces the first "%s" still left, so the order of the values decides which
    // placeholder gets which. A text with just the table placeholder stops at the second pass, and
    // one with none stops at the first, leaving the empty table name unused.
    for (const char* v : values) {
        auto at = out.find("%s");
        if (at == std::string::npos)
            break;
        out.replace(at, 2, v);
    }
    // One "%d" is replaced, which is enough because no text in kQueries holds more than one.
    auto at = out.find("%d");
    if (at != std::string::npos)
        out.replace(at, 2, "1");
    return out;
}

// Pairs a query pattern with the journal it runs on. A text that contains "%s" needs a journal
// name, because its first "%s" is the table.
struct QueryCase {
    const char* text;
    const char* journal;  // table for %s, or nullptr
};

// The tables hold almost no rows, so these cases prove that a text is accepted and its columns are
// found, not that it picks or sorts rows correctly. Names such as group, user, date and number
// stand unbracketed in many ORDER BY lists and must still be read as columns. A new entry must fit
// the row counts EveryQueryTextRuns expects: one row for a power query without a parameter,
// otherwise none.
const QueryCase kQueries[] = {
    {"SELECT * FROM %s ORDER BY date, client", "input202601"},
    {"SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s ORDER BY client", "output202601"},
    {"SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s ORDER BY client, group, number, goods, "
     "spec",
     "input202601"},
    {"SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s ORDER BY date, group", "output202601"},
    {"SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s ORDER BY date, paper, client",
     "input202601"},
    {"SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s ORDER BY date, paper, group, number, "
     "goods, spec",
     "output202601"},
    {"SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s ORDER BY group, goods, spec",
     "input202601"},
    {"SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s ORDER BY client, group, goods",
     "output202601"},
    {"SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s order by date", "input202601"},
    {"SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s order by date, paper, client, group, "
     "number, goods, spec",
     "output202601"},
    {"SELECT * FROM %s order by date", "output202601"},
    {"SELECT * FROM %s", "input202601"},
    {"SELECT * FROM [decimal]", nullptr},
    {"SELECT * FROM [misc]", nullptr},
    {"SELECT * FROM clientin ORDER BY name", nullptr},
    {"SELECT * FROM clientin ORDER BY name, user", nullptr},
    {"SELECT * FROM clientin", nullptr},
    {"SELECT * FROM clientout ORDER BY name", nullptr},
    {"SELECT * FROM clientout ORDER BY name, user", nullptr},
    {"SELECT * FROM clientout", nullptr},
    {"SELECT * FROM fundin WHERE [no] = %d", nullptr},
    {"SELECT * FROM fundin", nullptr},
    {"SELECT * FROM fundout WHERE [no] = %d", nullptr},
    {"SELECT * FROM fundout", nullptr},
    {"SELECT * FROM goods ORDER BY group, name", nullptr},
    {"SELECT * FROM goods ORDER BY group, number, name", nullptr},
    {"SELECT * FROM goodsimage WHERE [id] = %d", nullptr},
    {"SELECT * FROM goodsimage WHERE [no] = %d", nullptr},
    {"SELECT * FROM goodsimage", nullptr},
    {"SELECT * FROM modein", nullptr},
    {"SELECT * FROM modeout", nullptr},
    {"SELECT * FROM name", nullptr},
    {"SELECT * FROM paper", nullptr},
    {"SELECT * FROM power", nullptr},
    {"SELECT * FROM taster WHERE [person] = %d", nullptr},
    {"SELECT * FROM taster WHERE [person] = 0 ORDER BY name", nullptr},
    {"SELECT * FROM taster WHERE [person] = 1 ORDER BY name", nullptr},
    {"SELECT * FROM taster WHERE [person] = 2 ORDER BY name", nullptr},
    {"SELECT * FROM taster", nullptr},
    {"SELECT * FROM warehouse ORDER BY group, goods, spec", nullptr},
    {"SELECT * FROM warehouse", nullptr},
    {"SELECT * FROM warehouse, goods WHERE [warehouse.group] = [goods.group] AND [warehouse.goods] "
     "= [goods.name] ORDER BY warehouse.group, warehouse.goods",
     nullptr},
    // Forms built around these: parameters, IS NULL, LIKE and single-day literals.
    {"SELECT * FROM %s WHERE [paper] = ? ORDER BY no", "input202601"},
    {"SELECT * FROM %s WHERE [paper] IS NULL ORDER BY date, client, group, goods", "output202601"},
    {"SELECT * FROM goods WHERE [group] = ? AND [name] = ?", nullptr},
    {"SELECT * FROM goods WHERE [group] IS NULL AND [name] = ?", nullptr},
    {"SELECT * FROM clientin WHERE [name] LIKE ? ORDER BY name, user", nullptr},
    {"SELECT * FROM fundin WHERE [clientid] = ? AND [date] >= #2026-1-1 0:0:0# AND [date] <= "
     "#2026-12-31 23:59:59#",
     nullptr},
    {"SELECT * FROM %s WHERE [date] = #2026-01-05# AND [goods] LIKE ? ORDER BY date, client, "
     "group, goods",
     "output202601"},
    {"SELECT * FROM power WHERE [user] = ?", nullptr},
    {"SELECT * FROM warehouse, goods WHERE [warehouse.group] = [goods.group] AND [warehouse.goods] "
     "= [goods.name] AND [warehouse.group] = ? AND ([warehouse.amount] < -1e-11 OR "
     "[warehouse.amount] > 1e-11) ORDER BY warehouse.group, warehouse.goods",
     nullptr},
};

// Adds 1 for each question mark, since the comparison counts as 0 or 1. It doesn't look for
// quotes, so a text used here must not carry a question mark inside a literal.
int Placeholders(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '?';
    return n;
}

}  // namespace

TEST(Queries, EveryQueryTextRuns) {
    // Declared before the open database, so it is destroyed after it: the database is let go while
    // the folder object still exists.
    test::TempDir dir;
    test::MakeDatabase(dir.File("Depot.mdb"));
    test::OpenDatabase open(dir.File("Depot.mdb"));
    MakeJournal(open.catalog, "input202601", false);
    MakeJournal(open.catalog, "output202601", true);
    ASSERT_TRUE(open.db.Connect(""));  // reopen so the new tables are seen
    for (const auto& q : kQueries) {
        // A null journal is turned into an empty text first, because a std::string can't be built
        // from a null pointer.
        const std::string text = Fill(q.text, q.journal ? q.journal : "");
        CADORecordset rs(open.db);
        // One value "x" per question mark, since OpenQuery refuses a wrong number of values.
        // Without question marks the list is empty.
        std::vector<std::string> params(Placeholders(text), "x");
        EXPECT_TRUE(rs.OpenQuery(text, 0, params)) << text << "\n" << rs.LastErrorText();
        // A new database has one row in power and none in the other tables queried here. The power
        // query with a parameter asks for user "x", who doesn't exist, so it expects 0 like the
        // rest.
        EXPECT_EQ(rs.RowCount(), text.find("FROM power") != std::string::npos &&
                                         text.find("?") == std::string::npos
                                     ? 1
                                     : 0)
            << text;
    }
}

// A join of two tables that both have group and unit. The two unit values differ on purpose, 瓶 in
// goods and 箱 in warehouse, so reading warehouse.unit shows which table the value came from.
TEST(Queries, JoinNamesSharedColumnsByTable) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("Depot.mdb"));
    test::OpenDatabase open(dir.File("Depot.mdb"));
    CADORecordset goods(open.db);
    ASSERT_TRUE(goods.OpenQuery("SELECT * FROM goods"));
    // Each new row goes through BeginAppend, the field writes and SaveRow, in that order.
    ASSERT_TRUE(goods.BeginAppend());
    goods.WriteField("group", "饮料");
    goods.WriteField("name", "绿茶");
    goods.WriteField("unit", "瓶");
    goods.WriteField("location", "A-3");
    ASSERT_TRUE(goods.SaveRow());
    CADORecordset stock(open.db);
    ASSERT_TRUE(stock.OpenQuery("SELECT * FROM warehouse"));
    ASSERT_TRUE(stock.BeginAppend());
    stock.WriteField("group", "饮料");
    // The warehouse column goods holds the goods' name. It must equal goods.name, and the two
    // group values must match as well, or the join below returns nothing.
    stock.WriteField("goods", "绿茶");
    stock.WriteField("unit", "箱");
    stock.WriteField("amount", 12.0);
    ASSERT_TRUE(stock.SaveRow());

    CADORecordset rs(open.db);
    ASSERT_TRUE(
        rs.OpenQuery("SELECT * FROM warehouse, goods WHERE [warehouse.group] = [goods.group] AND "
                     "[warehouse.goods] = [goods.name] ORDER BY warehouse.group, warehouse.goods"))
        << rs.LastErrorText();
    ASSERT_EQ(rs.RowCount(), 1);
    std::string group, unit, name, location;
    double amount = 0;
    EXPECT_TRUE(rs.ReadField("warehouse.group", group));
    EXPECT_TRUE(rs.ReadField("warehouse.unit", unit));
    // The names name, location and amount can be read bare because they are not shared between the
    // two tables. A shared column has to be asked for with its table in front.
    EXPECT_TRUE(rs.ReadField("name", name));
    EXPECT_TRUE(rs.ReadField("location", location));
    EXPECT_TRUE(rs.ReadField("amount", amount));
    EXPECT_EQ(group, "饮料");
    EXPECT_EQ(unit, "箱");
    EXPECT_EQ(name, "绿茶");
    EXPECT_EQ(location, "A-3");
    EXPECT_DOUBLE_EQ(amount, 12.0);
    EXPECT_FALSE(rs.ReadField("group", group));  // ambiguous: named by table
    // The reported column name is the same qualified form that ReadField accepted above, so a
    // caller can pass it straight back.
    EXPECT_EQ(rs.ColumnName(1), "warehouse.group");
}

// Each name carries characters that mean something in a query text: a single quote, brackets, a
// percent sign, a double quote, and a text that would close the literal and drop a table. Finding
// each one exactly once shows that it was stored and compared unchanged.
TEST(Queries, ParametersAreValuesNeverText) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("Depot.mdb"));
    test::OpenDatabase open(dir.File("Depot.mdb"));
    const char* names[] = {"O'Brien & Co", "[方括号]", "50% off", "a\"b",
                           "x'); DROP TABLE goods; --"};
    {
        // This recordset lives in its own block, so it is gone before the lookups open theirs.
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM clientin"));
        for (const char* n : names) {
            ASSERT_TRUE(rs.BeginAppend());
            rs.WriteField("name", n);
            ASSERT_TRUE(rs.SaveRow());
        }
    }
    for (const char* n : names) {
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM clientin WHERE [name] = ?", 0, {n}));
        EXPECT_EQ(rs.RowCount(), 1) << n;
    }
    CADORecordset like(open.db);
    // The percent signs of a LIKE pattern travel inside the value and still act as wildcards. Of
    // the five stored names just the bracketed one contains 方括号.
    ASSERT_TRUE(like.OpenQuery("SELECT * FROM clientin WHERE [name] LIKE ?", 0, {"%方括号%"}));
    EXPECT_EQ(like.RowCount(), 1);
    // The goods table is still in the catalog, so the last name was handled as a value and not run
    // as a statement.
    EXPECT_TRUE(open.catalog.HasTable("goods"));
    // Wrong number of values, or a text that is not one SELECT, is refused.
    CADORecordset bad(open.db);
    // Four refusals in turn: one placeholder with no value, a statement other than SELECT, a
    // second statement after a semicolon, and 30 February, which is not a calendar date.
    EXPECT_FALSE(bad.OpenQuery("SELECT * FROM clientin WHERE [name] = ?"));
    EXPECT_FALSE(bad.OpenQuery("DELETE FROM clientin"));
    EXPECT_FALSE(bad.OpenQuery("SELECT * FROM goods; DELETE FROM goods"));
    EXPECT_FALSE(bad.OpenQuery("SELECT * FROM goods WHERE [date] = #2026-02-30#"));
}

// The literals are passed without their # marks. A missing time becomes midnight, single digits
// are padded, and the slash form puts the month first, so 1/5/2026 is 5 January and not 1 May.
TEST(Queries, DateLiteralForms) {
    struct Case {
        const char* literal;
        const char* iso;
    } cases[] = {
        {"2026-1-5 0:0:0", "2026-01-05 00:00:00"},
        {"2026-1-31 23:59:59", "2026-01-31 23:59:59"},
        {"2026-01-05", "2026-01-05 00:00:00"},
        {"1/5/2026", "2026-01-05 00:00:00"},
    };
    for (const auto& c : cases) {
        auto iso = JetDateLiteralToIso(c.literal);
        ASSERT_TRUE(iso) << c.literal;
        EXPECT_EQ(*iso, c.iso);
    }
    // Month 13 and a word that is no date both give an empty result instead of some nearby date.
    EXPECT_FALSE(JetDateLiteralToIso("2026-13-01"));
    EXPECT_FALSE(JetDateLiteralToIso("yesterday"));
}

TEST(Queries, PeriodLiteralsSelectTheRightRows) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("Depot.mdb"));
    test::OpenDatabase open(dir.File("Depot.mdb"));
    MakeJournal(open.catalog, "input202601", false);
    ASSERT_TRUE(open.db.Connect(""));
    CADORecordset rs(open.db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM input202601"));
    // Five rows around January 2026: one second before it, its first moment, a day inside it, its
    // last second, and 1 February. Just the date is written, since the queries below filter on
    // nothing else.
    for (auto d : {DateTime::Make(2025, 12, 31, 23, 59, 59), DateTime::Make(2026, 1, 1),
                   DateTime::Make(2026, 1, 9, 10, 30), DateTime::Make(2026, 1, 31, 23, 59, 59),
                   DateTime::Make(2026, 2, 1)}) {
        ASSERT_TRUE(rs.BeginAppend());
        ASSERT_TRUE(rs.WriteField("date", d));
        ASSERT_TRUE(rs.SaveRow());
    }
    CADORecordset q(open.db);
    ASSERT_TRUE(q.OpenQuery(
        Fill("SELECT * FROM %s WHERE [date] >= %s AND [date] <= %s order by date", "input202601")));
    // Both ends of the period belong to it, so the rows of 1 January and of 31 January 23:59:59
    // count together with 9 January, which makes 3.
    EXPECT_EQ(q.RowCount(), 3);
    CADORecordset day(open.db);
    // A literal without a time means midnight, so the equality finds the row stored at the start
    // of 1 January.
    ASSERT_TRUE(day.OpenQuery("SELECT * FROM input202601 WHERE [date] = #2026-01-01#"));
    EXPECT_EQ(day.RowCount(), 1);
}

// If an unknown name were taken as a text, the query would open with no rows and a misspelled
// column would look like an empty result. OpenQuery must therefore fail, for a name in WHERE as
// well as in ORDER BY.
TEST(Queries, AnUnknownColumnIsAnErrorNotAText) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("Depot.mdb"));
    test::OpenDatabase open(dir.File("Depot.mdb"));
    CADORecordset rs(open.db);
    EXPECT_FALSE(rs.OpenQuery("SELECT * FROM goods WHERE [nosuch] = 1"));
    EXPECT_FALSE(rs.OpenQuery("SELECT * FROM modein ORDER BY nosuch"));
}
