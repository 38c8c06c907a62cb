// Goods catalogue CSV import and export on real database files, and the kestrel-admin commands
// over them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/data/CADODataBase.h"
#include "core/data/Csv.h"
#include "core/data/SqliteConnection.h"
#include "core/master/GoodsCatalog.h"
#include "core/master/GoodsCsv.h"
#include "fixtures/AdminRun.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

using test::OpenDatabase;
using test::TempDir;

// Three records, each with its own trap. The first has a comma inside a quoted category and a line
// break inside the quoted remark; the second has doubled quotes and an empty barcode and location;
// the third has a comma in the name, empty prices and a negative limit. Callers that expect three
// goods rely on this count, so a new record here changes their numbers.
const char* const kTrickyCatalogue =
    "category,name,code,barcode,unit,limitup,limitdown,location,remark,inprice,outprice\n"
    "\"文具, 办公\",\"铅笔 2B\",P-1,6901234567890,支,100,5,A-1,\"first line\nsecond line\","
    "0.1,1.25\n"
    "文具,钢笔,P-2,,支,0,0,,\"says \"\"hello\"\"\",12.5,20\n"
    "食品,\"饼干,大包\",,,,1000000,-3,\"B,2\",,,\n";

// Returns the whole export as text so that two databases can be compared as strings. The check is
// an EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns a string.
std::string Export(CADODataBase& db) {
    std::ostringstream out;
    long written = 0;
    EXPECT_TRUE(ExportGoodsCsv(db, out, &written));
    return out.str();
}

// The second database starts empty because importing the same goods into the first again would
// refuse them as duplicates.
TEST(GoodsCsv, RoundTripKeepsCommasQuotesAndLineBreaks) {
    TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    test::MakeDatabase(dir.File("b.mdb"));
    OpenDatabase first(dir.File("a.mdb"));
    OpenDatabase second(dir.File("b.mdb"));

    std::istringstream in(kTrickyCatalogue);
    std::ostringstream report;
    GoodsImportSummary s = ImportGoodsCsv(first.db, in, "goods.csv", report);
    EXPECT_EQ(s.added, 3);
    // Streaming the report prints the import's own refusal messages when the check fails, which
    // tells more than the bare count.
    EXPECT_EQ(s.refused, 0) << report.str();

    std::vector<GoodsRow> rows;
    ASSERT_TRUE(GoodsCatalog(first.db).Find(GoodsCatalog::Search::All, "", rows));
    ASSERT_EQ(rows.size(), 3u);
    // Points into rows, so rows must not be changed while pencil is in use. The row is looked up
    // by name, which leaves the test independent of the order Find returns.
    const GoodsRow* pencil = nullptr;
    for (const auto& r : rows)
        if (r.fields.name == "铅笔 2B")
            pencil = &r;
    ASSERT_NE(pencil, nullptr);
    // These field checks are needed beside the export comparison at the end: a field that the
    // import dropped would be missing from both exports, and they would still be equal.
    EXPECT_EQ(pencil->fields.group, "文具, 办公");
    EXPECT_EQ(pencil->fields.remark, "first line\nsecond line");
    EXPECT_DOUBLE_EQ(pencil->fields.inprice, 0.1);

    const std::string exported = Export(first.db);
    // The import has to undouble the quotes and the export has to double them again, so the
    // exported text holds the same quoted form as the input.
    EXPECT_NE(exported.find("\"says \"\"hello\"\"\""), std::string::npos);
    std::istringstream again(exported);
    s = ImportGoodsCsv(second.db, again, "exported.csv", report);
    EXPECT_EQ(s.added, 3);
    EXPECT_EQ(s.refused, 0) << report.str();
    // Compares every byte, so quoting, number format and row order must all come out the same
    // after a second pass through import and export.
    EXPECT_EQ(Export(second.db), exported);
}

TEST(GoodsCsv, RefusedLinesAreReportedAndLaterLinesGoOn) {
    TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    OpenDatabase open(dir.File("a.mdb"));
    // Columns are matched by header name, in any order; missing ones stay empty.
    const std::string file =
        "name,category,inprice\n"
        "铅笔,文具,1\n"            // line 2
        "\"橡皮\n大号\",文具,2\n"  // line 3, spans two lines
        "铅笔,文具,3\n"            // line 5: duplicate
        "\"O'Neil\",文具,1\n"      // line 6: forbidden character
        "尺子,\"[尺]\",1\n"        // line 7: forbidden character in category
        "胶水,文具,cheap\n"        // line 8: not a number
        "胶带,,1\n"                // line 9: no category
        "\n"                       // a blank line is skipped
        "订书机,文具,9.5\n";       // line 11
    std::istringstream in(file);
    std::ostringstream report;
    const GoodsImportSummary s = ImportGoodsCsv(open.db, in, "g.csv", report);
    EXPECT_EQ(s.added, 3);
    EXPECT_EQ(s.refused, 5);
    const std::string text = report.str();
    for (const std::string& expected :
         {std::string("g.csv:5: ") + goodstext::kDuplicate + " (文具 / 铅笔)",
          std::string("g.csv:6: ") + goodstext::kNameChars,
          std::string("g.csv:7: ") + goodstext::kGroupChars,
          std::string("g.csv:8: 入库价必须是数字：\"cheap\""),
          std::string("g.csv:9: ") + goodstext::kGroupRequired}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    }
    std::vector<GoodsRow> rows;
    ASSERT_TRUE(GoodsCatalog(open.db).Find(GoodsCatalog::Search::All, "", rows));
    ASSERT_EQ(rows.size(), 3u);
    // No refused line used up an id, the duplicate included.
    auto stapler = std::find_if(rows.begin(), rows.end(),
                                [](const GoodsRow& r) { return r.fields.name == "订书机"; });
    ASSERT_NE(stapler, rows.end());
    // The three accepted records take ids 1, 2 and 3 in file order. Had the five refused ones used
    // ids too, this would be 8.
    EXPECT_EQ(stapler->goodsId, 3);
    EXPECT_DOUBLE_EQ(stapler->fields.inprice, 9.5);
}

// Number fields are plain decimals, as the form's edits take them; an export writes them so,
// whatever their size, so that it imports again.
TEST(GoodsCsv, NumbersArePlainDecimalsBothWays) {
    struct Case {
        const char* text;
        bool taken;
        double value;
    } cases[] = {
        {"12.5", true, 12.5},   {"-3", true, -3},  {"+7", true, 7},    {".5", true, 0.5},
        {"1000000", true, 1e6}, {"", true, 0},     {"0x10", false, 0}, {"1e3", false, 0},
        {"inf", false, 0},      {"nan", false, 0}, {"1,5", false, 0},  {"1.2.3", false, 0},
        {"-", false, 0},        {" 5", false, 0},  {"５", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value that no case expects, so the empty text, which is taken as 0, passes
        // only if the parser really writes the 0.
        double value = -1;
        EXPECT_EQ(ParseDecimalField(c.text, value), c.taken);
        // For refused text only the return value is checked; what is left in value is not part of
        // this test.
        if (c.taken) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }

    TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    OpenDatabase open(dir.File("a.mdb"));
    std::istringstream in(
        "category,name,inprice,outprice\n"
        "文具,尺子,0x10,1\n"  // line 2: hexadecimal
        "文具,圆规,2,1e3\n"   // line 3: an exponent
        "文具,胶水,1,2000000\n");
    std::ostringstream report;
    const GoodsImportSummary s = ImportGoodsCsv(open.db, in, "n.csv", report);
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.refused, 2);
    EXPECT_NE(report.str().find("n.csv:2: 入库价必须是数字：\"0x10\""), std::string::npos)
        << report.str();
    EXPECT_NE(report.str().find("n.csv:3: "), std::string::npos) << report.str();
    // Two million is exported as written, not as 2e+06.
    const std::string exported = Export(open.db);
    // A default stream prints six significant digits and would turn 2000000 into 2e+06, a form the
    // import refuses because of its exponent.
    EXPECT_NE(exported.find(",2000000"), std::string::npos) << exported;
    EXPECT_EQ(exported.find("e+"), std::string::npos) << exported;
}

TEST(GoodsCsv, ABarcodeIsRefusedTwiceInAFileOrWhenGoodsHaveIt) {
    TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    OpenDatabase open(dir.File("a.mdb"));
    {
        // Puts barcode 6901 into the catalogue through an earlier import, so the second file can
        // clash with stored goods as well as with itself.
        std::istringstream first("category,name,barcode\n饮料,可口可乐,6901\n");
        std::ostringstream report;
        ASSERT_EQ(ImportGoodsCsv(open.db, first, "a.csv", report).added, 1) << report.str();
    }
    const std::string file =
        "category,name,barcode\n"
        "饮料,雪碧,6902\n"     // line 2
        "饮料,芬达,6902\n"     // line 3: given on line 2
        "零食,薯片,6901\n"     // line 4: 可口可乐 has it
        "零食,饼干,\n"         // line 5: no barcode is no conflict
        "零食,瓜子,\n"         // line 6
        "零食,糖果, 6903 \n";  // line 7
    std::istringstream in(file);
    std::ostringstream report;
    const GoodsImportSummary s = ImportGoodsCsv(open.db, in, "b.csv", report);
    EXPECT_EQ(s.added, 4);
    EXPECT_EQ(s.refused, 2);
    // The two clashes have different messages: one names the earlier line of the same file, the
    // other names the goods that already hold the barcode. Both end with the refused record's
    // category and name.
    for (const std::string expected :
         {"b.csv:3: 条码 6902 已在第 2 行给出 (饮料 / 芬达)",
          "b.csv:4: 条码 6901 已被货品 饮料 / 可口可乐 使用 (零食 / 薯片)"})
        EXPECT_NE(report.str().find(expected), std::string::npos) << expected << "\n"
                                                                  << report.str();
    GoodsCatalog catalog(open.db);
    std::vector<GoodsRow> users;
    ASSERT_TRUE(catalog.FindBarcodeUsers("6902", users));
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].fields.name, "雪碧");
    // No match is a successful search with an empty result. The vector still holds the row from
    // the search before, so this also shows that old results are cleared.
    ASSERT_TRUE(catalog.FindBarcodeUsers("6905", users));
    EXPECT_TRUE(users.empty());
}

// The single add takes id 1, the batch takes 2, 3 and 4, and the counter then stands at 5, the id
// the next add must get. A counter left behind would hand out an id that is already in use.
TEST(GoodsCsv, AnImportBatchLeavesTheCounterPastItsIds) {
    TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    OpenDatabase open(dir.File("a.mdb"));
    GoodsCatalog catalog(open.db);
    GoodsFields first;
    first.group = "文具";
    first.name = "尺子";
    ASSERT_TRUE(catalog.Add(first).ok);  // id 1, outside any batch
    std::istringstream in(
        "category,name\n"
        "文具,尺子\n"  // duplicate: the batch's first row takes no id
        "文具,铅笔\n"
        "文具,钢笔\n"
        "文具,橡皮\n");
    std::ostringstream report;
    const GoodsImportSummary s = ImportGoodsCsv(open.db, in, "g.csv", report);
    EXPECT_EQ(s.added, 3);
    EXPECT_EQ(s.refused, 1);
    // The rows counted on in memory; the counter was written once, past the last of them.
    EXPECT_EQ(catalog.PeekGoodsIdCounter(), 5);
    GoodsFields after;
    after.group = "文具";
    after.name = "胶水";
    const GoodsResult added = catalog.Add(after);
    ASSERT_TRUE(added.ok);
    EXPECT_EQ(added.goodsId, 5);
    std::vector<GoodsRow> rows;
    ASSERT_TRUE(catalog.Find(GoodsCatalog::Search::All, "", rows));
    std::vector<long> ids;
    for (const GoodsRow& r : rows) ids.push_back(r.goodsId);
    // Sorted because the check is about which ids exist, not about the order Find lists them in.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<long>{1, 2, 3, 4, 5}));
}

// The first row takes id 1 and moves the counter to 2, which the trigger allows. The second row
// takes id 2, so the final write would set 3 and is stopped, and the whole batch has to be undone,
// the first row included.
TEST(GoodsCsv, ABatchWhoseCounterCannotBeWrittenAddsNothing) {
    TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    OpenDatabase open(dir.File("a.mdb"));
    {
        // The counter may be written once (by the batch's first row), not past 2.
        auto connection = open.db.EngineConnection();
        // The same stop is written for both engines: SQLite takes the condition and RAISE inside
        // the trigger, while PostgreSQL needs a separate trigger function.
        if (connection->Kind() == engine::EngineKind::File) {
            ASSERT_EQ(connection->Exec("CREATE TRIGGER paper_stop BEFORE UPDATE ON paper WHEN "
                                       "NEW.goodsid > 2 BEGIN SELECT RAISE(ABORT, 'stopped'); END"),
                      0);
        } else {
            // RETURN NEW lets the permitted updates through; a BEFORE row trigger that returned
            // NULL would silently skip them.
            ASSERT_EQ(connection->Exec("CREATE FUNCTION paper_stop() RETURNS trigger LANGUAGE "
                                       "plpgsql AS $$ BEGIN IF NEW.goodsid > 2 THEN RAISE "
                                       "EXCEPTION 'stopped'; END IF; RETURN NEW; END $$"),
                      0);
            ASSERT_EQ(connection->Exec("CREATE TRIGGER paper_stop BEFORE UPDATE ON paper FOR EACH "
                                       "ROW EXECUTE FUNCTION paper_stop()"),
                      0);
        }
        connection->SchemaChanged();
    }
    std::istringstream in("category,name\n文具,铅笔\n文具,钢笔\n");
    std::ostringstream report;
    const GoodsImportSummary s = ImportGoodsCsv(open.db, in, "g.csv", report);
    EXPECT_EQ(s.added, 0);
    EXPECT_EQ(s.refused, 2);
    const std::string counterFailure =
        std::string(goodstext::kAddFailed) + " " + goodstext::kCounterSave;
    // Compares the whole report, so each lost line must be listed exactly once, in file order and
    // with the same cause, although the failure came only at the end of the batch.
    EXPECT_EQ(report.str(), "g.csv:2: " + counterFailure + " (文具 / 铅笔)\n" +
                                "g.csv:3: " + counterFailure + " (文具 / 钢笔)\n");
    std::vector<GoodsRow> rows;
    ASSERT_TRUE(GoodsCatalog(open.db).Find(GoodsCatalog::Search::All, "", rows));
    EXPECT_TRUE(rows.empty());
}

TEST(GoodsCsv, MalformedRecordsAreRefusedBeforeTheCatalogueSeesThem) {
    TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    OpenDatabase open(dir.File("a.mdb"));
    // Records end in a lone carriage return, so line counting must work without any line feed. The
    // NUL record passes its length because a plain C string would end at the NUL: in UTF-8 it is 6
    // + 1 + 1 + 6 + 3 = 17 bytes, to be adjusted if the text changes.
    const std::string file =
        "category,name,inprice\r"
        "文具,\xC7\xA6\xB1\xCA,1\r"  // line 2: GBK
        "文具," +
        std::string(256, 'n') +
        ",1\r"                                  // line 3: too long
        "文具,尺子,1,5\r"                       // line 4: shifted
        + std::string("文具,\0胶水,1\r", 17) +  // line 5: NUL
        "文具,铅笔,2\r";                        // line 6
    std::istringstream in(file);
    std::ostringstream report;
    const GoodsImportSummary s = ImportGoodsCsv(open.db, in, "g.csv", report);
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.refused, 4);
    // Bad records count as refused but do not mark the file as malformed; the unknown header
    // further down does.
    EXPECT_FALSE(s.malformed);
    const std::string text = report.str();
    for (const char* expected :
         {"g.csv:2: column name is not UTF-8 text", "g.csv:3: column name has 256 characters",
          "g.csv:4: 4 fields where the header row has 3", "g.csv:5: column name holds a NUL byte"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    // None of the refused records took a goods id.
    std::vector<GoodsRow> rows;
    ASSERT_TRUE(GoodsCatalog(open.db).Find(GoodsCatalog::Search::All, "", rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fields.name, "铅笔");
    EXPECT_EQ(rows[0].goodsId, 1);

    // A header the format does not know adds nothing.
    std::istringstream unknown("category,name,price\n文具,橡皮,1\n");
    const GoodsImportSummary u = ImportGoodsCsv(open.db, unknown, "u.csv", report);
    EXPECT_TRUE(u.malformed);
    EXPECT_EQ(u.added, 0);
    // The report stream still holds the messages of the first import, so the u.csv prefix is what
    // ties this message to the second one.
    EXPECT_NE(report.str().find("u.csv:1: unknown column \"price\""), std::string::npos);
}

// The command-line tool over the same files: exit status and round trip.
TEST(GoodsCsv, AdminImportAndExport) {
    TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    test::MakeDatabase(dir.File("b.mdb"));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // tool reads it. Binary mode keeps the line breaks as they are in the text.
    std::ofstream(dir.File("in.csv"), std::ios::binary) << kTrickyCatalogue;
    // The last run's outputs, as the tool wrote them.
    test::AdminOutcome last;
    // Returns the exit status for the check and keeps the full outcome in last, so the error text
    // can be examined until the next run replaces it.
    auto run = [&](const std::vector<std::string>& args) {
        last = test::RunAdmin(args, dir);
        return last.status;
    };
    const std::string a = dir.File("a.mdb");
    EXPECT_EQ(run({"import", "goods", dir.File("in.csv"), "--db", a}), 0);
    EXPECT_EQ(run({"export", "goods", dir.File("one.csv"), "--db", a}), 0);
    // Importing the same goods again refuses every line.
    EXPECT_EQ(run({"import", "goods", dir.File("one.csv"), "--db", a}), 1);
    EXPECT_NE(last.err.find(goodstext::kDuplicate), std::string::npos) << last.err;

    const std::string b = dir.File("b.mdb");
    EXPECT_EQ(run({"import", "goods", dir.File("one.csv"), "--db", b}), 0);
    EXPECT_EQ(run({"export", "goods", dir.File("two.csv"), "--db", b}), 0);
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        // The empty braces make the end-of-stream iterator, so the string takes the file to its
        // end, byte for byte.
        return std::string((std::istreambuf_iterator<char>(f)), {});
    };
    EXPECT_EQ(read(dir.File("one.csv")), read(dir.File("two.csv")));
    // Two empty files would also be equal, so the comparison above proves nothing without this
    // check.
    EXPECT_FALSE(read(dir.File("one.csv")).empty());

    // A database that does not exist is not created.
    EXPECT_EQ(run({"export", "goods", dir.File("x.csv"), "--db", dir.File("none.mdb")}), 2);
    // SQLite by default creates a missing file when it opens it, so a mistyped path could
    // otherwise leave an empty database behind. The status 2 also sets this failure apart from the
    // 1 given for refused lines.
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.mdb")));
}

}  // namespace
}  // namespace kestrel
