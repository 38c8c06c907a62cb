// Every query text the program registers goes through the access layer, on a database whose
// monthly journals the ledger made and filled: one line of each pair the texts are to find and
// one they are to leave, so that a text is seen to choose its rows, not only to run.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "core/data/CADORecordset.h"
#include "core/data/JetTranslator.h"
#include "core/data/QueryTexts.h"
#include "core/stock/LedgerFixture.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"

using namespace kestrel;

namespace {

// A monthly journal of the test database and its columns.
struct Journal {
    std::string table;
    std::vector<std::string> columns;
};

std::vector<std::string> Names(const std::vector<ColumnDef>& columns) {
    std::vector<std::string> names;
    for (const auto& c : columns) names.push_back(c.name);
    return names;
}

std::vector<std::string> ColumnsOf(const std::string& table) {
    const TableDef* t = FindTableDef(table);
    return t ? Names(t->columns) : std::vector<std::string>{};
}

// What one fill word of the table stands for: its choices, each the values of the placeholders
// the word fills. None for a word the table should not use.
std::vector<std::vector<std::string>> Choices(const std::string& word, const Journal& journal) {
    std::vector<std::vector<std::string>> out;
    auto eachOf = [&](const std::vector<std::string>& values, size_t times) {
        for (const auto& v : values) out.push_back(std::vector<std::string>(times, v));
    };
    if (word == "table") {
        for (const auto& t : DatabaseTables()) out.push_back({t.name});
        out.push_back({journal.table});
    } else if (word == "partner") {
        eachOf({"clientin", "clientout"}, 1);
    } else if (word == "fund") {
        eachOf({"fundin", "fundout"}, 1);
    } else if (word == "journal") {
        eachOf({journal.table}, 1);
    } else if (word == "columns+journal") {
        std::string list;
        for (const auto& c : journal.columns) list += (list.empty() ? "[" : ", [") + c + "]";
        out.push_back({list, journal.table});
    } else if (word == "column") {
        eachOf(journal.columns, 1);
    } else if (word == "column2") {
        eachOf(journal.columns, 2);
    } else if (word == "goods-column") {
        eachOf(ColumnsOf("goods"), 1);
    } else if (word == "partner-column") {
        eachOf(ColumnsOf("clientin"), 1);
    } else if (word == "key") {
        out = {{"goods", "group", "name"}, {"warehouse", "group", "goods"}};
    } else if (word == "from") {
        eachOf({"#2026-1-1 0:0:0#"}, 1);
    } else if (word == "to") {
        eachOf({"#2026-1-15 23:59:59#"}, 1);
    } else if (word == "number") {
        eachOf({"1"}, 1);
    }
    return out;
}

std::vector<std::string> Words(std::string_view fills) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < fills.size()) {
        const size_t end = std::min(fills.find(' ', at), fills.size());
        if (end > at)
            words.emplace_back(fills.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

const query::QueryText* Row(std::string_view name) {
    for (const auto& q : query::kQueryTexts)
        if (q.name == name)
            return &q;
    return nullptr;
}

// The row's text as the code puts it together: the text of the row it is appended to (and of
// the row that one is appended to...), then its own; and their fill words in placeholder order.
bool Compose(const query::QueryText& row, std::string& text, std::vector<std::string>& words,
             std::string& error) {
    std::vector<const query::QueryText*> chain{&row};
    while (!chain.back()->after.empty()) {
        const query::QueryText* parent = Row(chain.back()->after);
        if (parent == nullptr || chain.size() > 10) {
            error = "appended to an unknown row " + std::string(chain.back()->after);
            return false;
        }
        chain.push_back(parent);
    }
    text.clear();
    words.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        text += (*it)->text;
        for (auto& w : Words((*it)->fills)) words.push_back(w);
    }
    return true;
}

// Puts the values in place of the printf placeholders (%s, %d, %ld) in order; false with the
// reason when a % is anything else or the counts differ.
bool FillPlaceholders(const std::string& text, const std::vector<std::string>& values,
                      std::string& out, std::string& error) {
    out.clear();
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        size_t length = 0;
        if (text.compare(i, 2, "%s") == 0 || text.compare(i, 2, "%d") == 0)
            length = 2;
        else if (text.compare(i, 3, "%ld") == 0)
            length = 3;
        if (length == 0) {
            error = "a % that is not %s, %d or %ld";
            return false;
        }
        if (next == values.size()) {
            error = "more placeholders than its fill words give values";
            return false;
        }
        out += values[next++];
        i += length - 1;
    }
    if (next != values.size()) {
        error = "fewer placeholders than its fill words give values";
        return false;
    }
    return true;
}

// The texts a row stands for on each journal, each choice of each fill word taken at least once.
std::set<std::string> TextsOf(const query::QueryText& row, const std::vector<Journal>& journals,
                              std::string& error) {
    std::string text;
    std::vector<std::string> words;
    if (!Compose(row, text, words, error))
        return {};
    std::set<std::string> texts;
    for (const Journal& journal : journals) {
        std::vector<std::vector<std::vector<std::string>>> choices;
        size_t rounds = 1;
        for (const auto& w : words) {
            choices.push_back(Choices(w, journal));
            if (choices.back().empty()) {
                error = "unknown fill word \"" + w + "\"";
                return {};
            }
            rounds = std::max(rounds, choices.back().size());
        }
        for (size_t round = 0; round < rounds; ++round) {
            std::vector<std::string> values;
            for (const auto& c : choices) {
                const auto& chosen = c[round % c.size()];
                values.insert(values.end(), chosen.begin(), chosen.end());
            }
            std::string filled;
            if (!FillPlaceholders(text, values, filled, error))
                return {};
            texts.insert(filled);
        }
    }
    return texts;
}

bool HasColumn(const CADORecordset& rs, const std::string& name) {
    for (int i = 0; i < rs.ColumnCount(); ++i)
        if (rs.ColumnName(i) == name)
            return true;
    return false;
}

size_t Parameters(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '?'));
}

}  // namespace

class QueriesOnEngine : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER(GetParam());
        shop = std::make_unique<test::LedgerDatabase>(GetParam());
    }
    bool OnServer() const { return GetParam() == test::Engine::Server; }
    CADODataBase& Db() { return shop->Db(); }

    // January's journals, made and filled by the ledger: in each direction a line of 绿茶 in the
    // first half of the month (voucher 1, partner 甲公司 or 乙商店, purchaser 李, a remark) and
    // a line of 红茶 in the second half (voucher 2, partner 丙公司 or 丁商店, no purchaser).
    void PostJanuary() {
        shop->AddVoucherChoices();
        shop->AddListEntry("clientin", "丙公司");
        shop->AddListEntry("clientout", "丁商店");
        shop->AddGoods("茶", "绿茶", 5, 8);
        shop->AddGoods("茶", "红茶", 6, 9);
        StockLedger ledger = shop->Ledger(false, true);
        JournalLine green = test::Line(DateTime::Make(2026, 1, 10), "茶", "绿茶", 10, 5, "1");
        green.person1 = "李";
        green.remark = "要的货";
        JournalLine black = test::Line(DateTime::Make(2026, 1, 25), "茶", "红茶", 4, 6, "2");
        black.partner = "丙公司";
        ASSERT_TRUE(ledger.PostStockInLine(green).ok);
        ASSERT_TRUE(ledger.PostStockInLine(black).ok);
        green.date = DateTime::Make(2026, 1, 12);
        green.partner = "乙商店";
        green.mode = "销售出库";
        green.quantity = 3;
        green.price = 8;
        green.amount = 24;
        black.date = DateTime::Make(2026, 1, 28);
        black.partner = "丁商店";
        black.mode = "销售出库";
        black.quantity = 1;
        black.price = 9;
        black.amount = 9;
        ASSERT_TRUE(ledger.PostStockOutLine(green).ok);
        ASSERT_TRUE(ledger.PostStockOutLine(black).ok);
    }
    std::unique_ptr<test::LedgerDatabase> shop;
};

INSTANTIATE_TEST_SUITE_P(BothEngines, QueriesOnEngine, test::BothEngines(), test::EngineName);

TEST_P(QueriesOnEngine, EveryRegisteredTextRuns) {
    PostJanuary();
    const std::vector<Journal> journals = {{"input202601", Names(JournalColumns(false))},
                                           {"output202601", Names(JournalColumns(true))}};
    std::set<std::string_view> names;
    size_t run = 0;
    for (const auto& row : query::kQueryTexts) {
        EXPECT_TRUE(names.insert(row.name).second) << "two rows named " << row.name;
        std::string error;
        const std::set<std::string> texts = TextsOf(row, journals, error);
        EXPECT_TRUE(error.empty()) << row.name << ": " << error;
        for (const std::string& text : texts) {
            CADORecordset rs(Db());
            // The server takes a value compared with a number column only when it is a number
            // (the file engine compares any text and finds nothing).
            const std::string value = OnServer() ? "1" : "x";
            ASSERT_TRUE(rs.OpenQuery(text, 0, std::vector<std::string>(Parameters(text), value)))
                << row.name << ": " << text << "\n"
                << rs.LastErrorText();
            // A text over the first half of January never brings a line of the second half.
            if (text.find("[date] <= #2026-1-15 23:59:59#") != std::string::npos &&
                rs.RowCount() > 0 && HasColumn(rs, "date")) {
                rs.ToFirst();
                for (long i = 0; i < rs.RowCount(); ++i, rs.ToNext()) {
                    DateTime date;
                    ASSERT_TRUE(rs.ReadField("date", date)) << row.name;
                    EXPECT_LE(date.day, 15) << row.name << ": " << text;
                }
            }
            ++run;
        }
    }
    EXPECT_GT(run, std::size(query::kQueryTexts));
}

// What a text is for, seen on the lines it finds: the texts that choose journal, stock, goods and
// partner rows by period, voucher, partner, person, value, range, words and key, each with the
// row it must bring and the row it must leave.
TEST_P(QueriesOnEngine, EachConditionFindsItsRowAndLeavesTheOther) {
    PostJanuary();
    const std::string half = "#2026-1-15 23:59:59#", month = "#2026-1-31 23:59:59#";
    const std::string from = "#2026-1-1 0:0:0#";
    struct Case {
        const char* row;
        std::vector<std::string> fills;  // the values of the text's placeholders, in order
        std::vector<std::string> params;
        const char* column;  // the column that tells the rows apart
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"report.period", {"[goods]", "input202601", from, half}, {}, "goods", {"绿茶"}},
        {"report.period", {"[goods]", "output202601", from, half}, {}, "goods", {"绿茶"}},
        {"report.until", {"[goods]", "input202601", half}, {}, "goods", {"绿茶"}},
        {"report.after", {"[goods]", "input202601", half}, {}, "goods", {"红茶"}},
        {"report.partner", {"[goods]", "input202601", from, month}, {"丙公司"}, "goods", {"红茶"}},
        {"report.person", {"[goods]", "input202601", from, month}, {"李"}, "goods", {"绿茶"}},
        {"report.value",
         {"[goods]", "output202601", from, month, "client"},
         {"丁商店"},
         "goods",
         {"红茶"}},
        {"report.empty",
         {"[goods]", "input202601", from, month, "person1", "person1"},
         {},
         "goods",
         {"红茶"}},
        {"report.range",
         {"[goods]", "input202601", from, month, "amount", "amount"},
         {"5", "20"},
         "goods",
         {"绿茶"}},
        {"report.contains",
         {"[goods]", "input202601", from, month, "remark"},
         {"%要的%"},
         "goods",
         {"绿茶"}},
        {"report.order.by-date",
         {"[goods], [date]", "output202601", from, month},
         {},
         "goods",
         {"绿茶", "红茶"}},
        {"report.lookup", {"[goods]", "output202601", "paper"}, {"2"}, "goods", {"红茶"}},
        {"report.lookup.empty", {"[goods]", "input202601", "person1"}, {}, "goods", {"红茶"}},
        {"journal.voucher", {"input202601"}, {"1"}, "goods", {"绿茶"}},
        {"journal.voucher-partners", {"output202601"}, {"2"}, "client", {"丁商店"}},
        {"journal.day-goods",
         {"output202601"},
         {"2026-01-28 00:00:00", "2026-01-28 23:59:59", "%茶%"},
         "goods",
         {"红茶"}},
        {"stock.line", {}, {"茶", "红茶"}, "goods", {"红茶"}},
        {"stock.of-goods", {}, {"绿茶"}, "goods", {"绿茶"}},
        {"goods.search", {"name"}, {"%绿%"}, "name", {"绿茶"}},
        {"goods.named.choices", {}, {"茶", "红茶"}, "name", {"红茶"}},
        {"partners.named", {"clientin"}, {"丙公司"}, "name", {"丙公司"}},
        {"key", {"warehouse", "group", "goods"}, {"茶", "绿茶"}, "goods", {"绿茶"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const query::QueryText* row = Row(c.row);
        ASSERT_NE(row, nullptr);
        std::string text, error, filled;
        std::vector<std::string> words;
        ASSERT_TRUE(Compose(*row, text, words, error)) << error;
        ASSERT_TRUE(FillPlaceholders(text, c.fills, filled, error)) << error;
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery(filled, 0, c.params)) << filled << "\n" << rs.LastErrorText();
        std::vector<std::string> found;
        if (rs.RowCount() > 0)
            rs.ToFirst();
        for (long i = 0; i < rs.RowCount(); ++i, rs.ToNext()) {
            std::string value;
            ASSERT_TRUE(rs.ReadField(c.column, value)) << filled;
            found.push_back(value);
        }
        EXPECT_EQ(found, c.expected) << filled;
    }
}

TEST(Queries, FillQueryPutsValuesInPlace) {
    EXPECT_EQ(query::FillQuery(query::kFundEntry, "fundout", 42L),
              "SELECT * FROM fundout WHERE [no] = 42");
    // A period's text keeps its table's %s for the journal reader.
    EXPECT_EQ(query::FillQuery(query::kReportPeriod, "[date]", "%s", "#2026-1-1 0:0:0#",
                               "#2026-1-31 23:59:59#"),
              "SELECT [date] FROM %s WHERE [date] >= #2026-1-1 0:0:0# AND [date] <= "
              "#2026-1-31 23:59:59#");
    // A value is never read as a placeholder.
    EXPECT_EQ(query::FillQuery(query::kTable, "50%s"), "SELECT * FROM 50%s");
}

TEST_P(QueriesOnEngine, JoinNamesSharedColumnsByTable) {
    CADORecordset goods(Db());
    ASSERT_TRUE(goods.OpenQuery("SELECT * FROM goods"));
    ASSERT_TRUE(goods.BeginAppend());
    goods.WriteField("group", "饮料");
    goods.WriteField("name", "绿茶");
    goods.WriteField("unit", "瓶");
    goods.WriteField("location", "A-3");
    ASSERT_TRUE(goods.SaveRow());
    CADORecordset stock(Db());
    ASSERT_TRUE(stock.OpenQuery("SELECT * FROM warehouse"));
    ASSERT_TRUE(stock.BeginAppend());
    stock.WriteField("group", "饮料");
    stock.WriteField("goods", "绿茶");
    stock.WriteField("unit", "箱");
    stock.WriteField("amount", 12.0);
    ASSERT_TRUE(stock.SaveRow());

    CADORecordset rs(Db());
    ASSERT_TRUE(
        rs.OpenQuery("SELECT * FROM warehouse, goods WHERE [warehouse.group] = [goods.group] AND "
                     "[warehouse.goods] = [goods.name] ORDER BY warehouse.group, warehouse.goods"))
        << rs.LastErrorText();
    ASSERT_EQ(rs.RowCount(), 1);
    std::string group, unit, name, location;
    double amount = 0;
    EXPECT_TRUE(rs.ReadField("warehouse.group", group));
    EXPECT_TRUE(rs.ReadField("warehouse.unit", unit));
    EXPECT_TRUE(rs.ReadField("name", name));
    EXPECT_TRUE(rs.ReadField("location", location));
    EXPECT_TRUE(rs.ReadField("amount", amount));
    EXPECT_EQ(group, "饮料");
    EXPECT_EQ(unit, "箱");
    EXPECT_EQ(name, "绿茶");
    EXPECT_EQ(location, "A-3");
    EXPECT_DOUBLE_EQ(amount, 12.0);
    EXPECT_FALSE(rs.ReadField("group", group));  // ambiguous: named by table
    EXPECT_EQ(rs.ColumnName(1), "warehouse.group");
}

TEST_P(QueriesOnEngine, ParametersAreValuesNeverText) {
    const char* names[] = {"O'Brien & Co", "[方括号]", "50% off", "a\"b",
                           "x'); DROP TABLE goods; --"};
    {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM clientin"));
        for (const char* n : names) {
            ASSERT_TRUE(rs.BeginAppend());
            rs.WriteField("name", n);
            ASSERT_TRUE(rs.SaveRow());
        }
    }
    for (const char* n : names) {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM clientin WHERE [name] = ?", 0, {n}));
        EXPECT_EQ(rs.RowCount(), 1) << n;
    }
    CADORecordset like(Db());
    ASSERT_TRUE(like.OpenQuery("SELECT * FROM clientin WHERE [name] LIKE ?", 0, {"%方括号%"}));
    EXPECT_EQ(like.RowCount(), 1);
    EXPECT_TRUE(shop->Catalog().HasTable("goods"));
    // Wrong number of values, or a text that is not one SELECT, is refused.
    CADORecordset bad(Db());
    EXPECT_FALSE(bad.OpenQuery("SELECT * FROM clientin WHERE [name] = ?"));
    EXPECT_FALSE(bad.OpenQuery("DELETE FROM clientin"));
    EXPECT_FALSE(bad.OpenQuery("SELECT * FROM goods; DELETE FROM goods"));
    EXPECT_FALSE(bad.OpenQuery("SELECT * FROM goods WHERE [date] = #2026-02-30#"));
}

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
    EXPECT_FALSE(JetDateLiteralToIso("2026-13-01"));
    EXPECT_FALSE(JetDateLiteralToIso("yesterday"));
}

TEST_P(QueriesOnEngine, PeriodLiteralsSelectTheRightRows) {
    ASSERT_TRUE(EnsureJournalTableOver(Db(), shop->Catalog(), StockDirection::In, "input202601"));
    CADORecordset rs(Db());
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM input202601"));
    for (auto d : {DateTime::Make(2025, 12, 31, 23, 59, 59), DateTime::Make(2026, 1, 1),
                   DateTime::Make(2026, 1, 9, 10, 30), DateTime::Make(2026, 1, 31, 23, 59, 59),
                   DateTime::Make(2026, 2, 1)}) {
        ASSERT_TRUE(rs.BeginAppend());
        ASSERT_TRUE(rs.WriteField("date", d));
        ASSERT_TRUE(rs.SaveRow());
    }
    CADORecordset q(Db());
    ASSERT_TRUE(q.OpenQuery(query::FillQuery(query::kReportPeriod, "*", "input202601",
                                             "#2026-1-1 0:0:0#", "#2026-1-31 23:59:59#") +
                            query::kOrderByDate));
    EXPECT_EQ(q.RowCount(), 3);
    CADORecordset day(Db());
    ASSERT_TRUE(day.OpenQuery("SELECT * FROM input202601 WHERE [date] = #2026-01-01#"));
    EXPECT_EQ(day.RowCount(), 1);
}

TEST_P(QueriesOnEngine, AnUnknownColumnIsAnErrorNotAText) {
    CADORecordset rs(Db());
    EXPECT_FALSE(rs.OpenQuery("SELECT * FROM goods WHERE [nosuch] = 1"));
    EXPECT_FALSE(rs.OpenQuery("SELECT * FROM modein ORDER BY nosuch"));
}

// Rows that an ORDER BY leaves tied come in the order they were added on both engines: the
// server would give a changed row last (its update writes a new row version), so a report of
// one voucher's lines of the same goods would list them otherwise than on the file.
TEST_P(QueriesOnEngine, TiesOfAnOrderComeInTheOrderTheRowsWereAdded) {
    {
        CADORecordset add(Db());
        ASSERT_TRUE(add.OpenToAppend("SELECT * FROM taster"));
        for (const char* name : {"甲", "乙", "丙"}) {
            ASSERT_TRUE(add.BeginAppend());
            ASSERT_TRUE(add.WriteField("person", 1));
            ASSERT_TRUE(add.WriteField("name", name));
            ASSERT_TRUE(add.SaveRow()) << add.LastErrorText();
        }
    }
    {
        CADORecordset edit(Db());
        ASSERT_TRUE(edit.OpenQuery("SELECT * FROM taster WHERE [name] = ?", 0, {"甲"}));
        ASSERT_EQ(edit.RowCount(), 1);
        edit.BeginEdit();
        ASSERT_TRUE(edit.WriteField("remark", "changed"));
        ASSERT_TRUE(edit.SaveRow()) << edit.LastErrorText();
    }
    for (const char* text : {"SELECT [name] FROM taster ORDER BY person",
                             "SELECT * FROM taster WHERE [person] = 1 ORDER BY [person] DESC"}) {
        CADORecordset rs(Db());
        ASSERT_TRUE(rs.OpenQuery(text)) << rs.LastErrorText();
        std::vector<std::string> names;
        for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
            std::string name;
            ASSERT_TRUE(rs.ReadField("name", name));
            names.push_back(name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"甲", "乙", "丙"})) << text;
    }
}
