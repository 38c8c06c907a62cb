// Export of a report value: the CSV layout and quoting, the XLSX cells read back from the file
// (numbers as numbers in the report's decimals, bold headings and totals, column widths), and
// failures that leave no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/common/ReportFormat.h"
#include "core/reports/ReportExport.h"
#include "core/reports/ReportFixture.h"
#include "fixtures/TempDir.h"
#include "fixtures/XlsxReader.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// Shared by the CSV, XLSX and failure tests. One row holds a comma and a negative amount, the
// other a quote, a line feed, an empty quantity and a zero, so a single table reaches the quoting,
// empty-cell and number cases. The expected CSV text and the cell positions in the sheet are
// written out from these values, so a changed cell here needs both tests changed with it.
ReportTable SmallReport() {
    ReportTable t;
    t.title = "货品采购汇总表（2024年01月01日——2024年04月30日）";
    t.columns = {{"所属分类", Align::Left, 150, ColumnKind::Text, -1},
                 {"数量", Align::Right, 80, ColumnKind::Quantity, 3},
                 {"金额", Align::Right, 80, ColumnKind::Money, 2}};
    t.rows = {{"饮料, 冷饮", "1.500", "-2.25"}, {"say \"hi\"\nnow", "", "0.00"}};
    t.AddTotalRow({"合计", "1.500", "-2.25"});
    t.printMode = 6;
    return t;
}

// The cell format of a number column of the decimals.
std::string NumberFormatOf(int decimals) {
    // 3 gives "0." plus "000", that is "0.000"; 0 gives "0" without a point. A negative count also
    // ends in the first branch and so is not turned into a huge unsigned length.
    return decimals <= 0 ? "0" : "0." + std::string(static_cast<size_t>(decimals), '0');
}

// Binary mode keeps CRLF and the byte order mark as they are in the file, so the result can be
// compared byte for byte. A file that cannot be opened reads as an empty text.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Files in the folder other than the one expected.
std::vector<std::string> Leftovers(const fs::path& folder, const std::string& keep) {
    // Looks at the folder's direct entries only, subfolders included as entries. An empty result
    // does not prove that the expected file exists, so callers check that separately.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename() != keep)
            out.push_back(e.path().filename().string());
    return out;
}

TEST(ReportCsv, TitleHeadingsRowsWithQuotingAndCrlf) {
    // The title is a line of its own, not padded to the column count. Only cells with a comma, a
    // quote or a line feed are quoted, and quotes inside are doubled. The line feed in the cell
    // stays a bare \n while each line of the table ends in \r\n, and the empty quantity is nothing
    // between two commas.
    const std::string expected =
        "货品采购汇总表（2024年01月01日——2024年04月30日）\r\n"
        "所属分类,数量,金额\r\n"
        "\"饮料, 冷饮\",1.500,-2.25\r\n"
        "\"say \"\"hi\"\"\nnow\",,0.00\r\n"
        "合计,1.500,-2.25\r\n";
    // The two outputs differ only in the last argument, which puts the UTF-8 byte order mark (EF
    // BB BF) before the title.
    std::ostringstream plain, marked;
    WriteReportCsv(plain, SmallReport(), false);
    WriteReportCsv(marked, SmallReport(), true);
    EXPECT_EQ(plain.str(), expected);
    EXPECT_EQ(marked.str(), "\xEF\xBB\xBF" + expected);

    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(ExportReportCsv(SmallReport(), dir.File("r.csv"), true, &error)) << error;
    // The export to a file must give the same bytes as the writer on a stream, mark included.
    EXPECT_EQ(Read(dir.File("r.csv")), "\xEF\xBB\xBF" + expected);
    EXPECT_TRUE(Leftovers(dir.Path(), "r.csv").empty());
}

TEST(ReportCsv, TextsThatASpreadsheetWouldTakeForFormulasStayTexts) {
    // An apostrophe goes in front when the cell begins with =, +, -, @, a tab or a carriage
    // return, unless the whole cell is a number: "-A" gets one, "-0.50" does not. It is added
    // before the quoting, so "\r=1" has it inside the quotes; a tab alone needs no quotes. In
    // "a=b" the sign is not first, so nothing changes.
    const std::pair<const char*, const char*> cases[] = {
        {"=1+2", "'=1+2"},
        {"+86 138", "'+86 138"},
        {"-A", "'-A"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"-0.50", "-0.50"},  // numbers stay numbers
        {"+3", "+3"},
        {"a=b", "a=b"},
        {"", ""},
    };
    // Each cell is the only one of its own table, so the output is title, heading and this cell,
    // and the empty text gives a bare line end.
    for (const auto& [cell, written] : cases) {
        ReportTable t;
        t.title = "T";
        t.columns = {{"备注"}};
        t.rows = {{cell}};
        std::ostringstream out;
        WriteReportCsv(out, t, false);
        EXPECT_EQ(out.str(), "T\r\n备注\r\n" + std::string(written) + "\r\n") << cell;
    }
}

TEST(ReportXlsx, CellsReadBackWithNumbersBoldAndWidths) {
    test::TempDir dir;
    const std::string path = dir.File("r.xlsx");
    std::string error;
    ASSERT_TRUE(ExportReportXlsx(SmallReport(), path, &error)) << error;
    EXPECT_TRUE(Leftovers(dir.Path(), "r.xlsx").empty());
    // At takes a zero-based row and column and the result may be null, hence the checks before
    // each first use. Row 0 is the title, row 1 the headings, rows 2 and 3 the data and row 4 the
    // totals.
    auto sheet = test::ReadXlsx(path);
    ASSERT_TRUE(sheet);

    const auto* title = sheet->At(0, 0);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, SmallReport().title);
    // Headings are texts above the number columns too; only the cells below them become numbers.
    for (int c = 0; c < 3; ++c) {
        ASSERT_TRUE(sheet->At(1, c));
        EXPECT_TRUE(sheet->At(1, c)->bold) << c;
        EXPECT_FALSE(sheet->At(1, c)->number);
    }
    EXPECT_EQ(sheet->At(1, 1)->text, "数量");

    const auto* text = sheet->At(2, 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "饮料, 冷饮");
    EXPECT_FALSE(text->bold);
    const auto* quantity = sheet->At(2, 1);
    ASSERT_TRUE(quantity);
    EXPECT_TRUE(quantity->number);
    // Compared as a number because the file may hold 1.5 for the shown "1.500"; the trailing zeros
    // come from the cell format checked next.
    EXPECT_DOUBLE_EQ(std::stod(quantity->text), 1.5);
    EXPECT_EQ(quantity->numberFormat, "0.000");
    const auto* money = sheet->At(2, 2);
    ASSERT_TRUE(money);
    EXPECT_TRUE(money->number);
    EXPECT_DOUBLE_EQ(std::stod(money->text), -2.25);
    EXPECT_EQ(money->numberFormat, "0.00");
    EXPECT_EQ(sheet->At(3, 0)->text, "say \"hi\"\nnow");
    // No cell at all, in a number column: a written 0 would show as 0.000 where the report shows a
    // blank.
    EXPECT_EQ(sheet->At(3, 1), nullptr);  // an empty cell stays empty

    for (int c = 0; c < 3; ++c) {
        ASSERT_TRUE(sheet->At(4, c));
        EXPECT_TRUE(sheet->At(4, c)->bold) << c;
    }
    EXPECT_EQ(sheet->At(4, 0)->text, "合计");
    EXPECT_TRUE(sheet->At(4, 2)->number);
    // Title, headings, two rows and the totals row make five.
    EXPECT_EQ(sheet->Rows(), 5);

    // Wider report columns are wider in the sheet.
    ASSERT_GE(sheet->columnWidths.size(), 3u);
    // Column widths of 150 and 80 in the report must keep their order; the exact sheet widths are
    // left open, so the conversion can change without touching this test.
    EXPECT_GT(sheet->columnWidths[0], sheet->columnWidths[1]);
    EXPECT_GT(sheet->columnWidths[1], 5);
}

TEST(ReportXlsx, AReportReadsBackWithTheCellsTheViewShows) {
    test::ReportShop shop;
    ReportRequest r;
    r.request = 1256;
    r.from = DateTime::Make(2024, 1, 1);
    r.to = DateTime::Make(2024, 12, 31);
    // Set to 3 while the price decimals keep their default, so the check of each column's format
    // below covers quantities in decimals chosen by the request.
    r.quantityDecimals = 3;
    const ReportResult result = RunReport(shop.Db(), r);
    ASSERT_TRUE(result.ok) << result.error;
    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(ExportReportXlsx(result.table, dir.File("out.xlsx"), &error)) << error;
    auto sheet = test::ReadXlsx(dir.File("out.xlsx"));
    ASSERT_TRUE(sheet);
    const ReportTable& t = result.table;
    // The title and the headings come on top of the table's rows; the totals row is already
    // counted in t.rows.
    ASSERT_EQ(sheet->Rows(), static_cast<int>(t.rows.size()) + 2);
    // From here r is the row index and hides the request above. Table row r stands in sheet row r
    // + 2.
    for (size_t r = 0; r < t.rows.size(); ++r) {
        for (size_t c = 0; c < t.columns.size(); ++c) {
            const std::string& shown = t.rows[r][c];
            const auto* cell = sheet->At(static_cast<int>(r) + 2, static_cast<int>(c));
            // Either no cell or an empty one will do. This has to come before the check that the
            // cell exists, which would stop the test on a blank.
            if (shown.empty()) {
                EXPECT_TRUE(cell == nullptr || cell->text.empty());
                continue;
            }
            ASSERT_TRUE(cell) << r << "," << c;
            // The totals row is left out because its cell in a date column holds a text, not a
            // date; it goes on to the text comparison below. A real date leaves the loop here,
            // since its cell holds a day count that would not equal the shown text.
            if (t.columns[c].kind == ColumnKind::Date && !t.IsTotalRow(r)) {  // a date as a date
                EXPECT_TRUE(cell->number) << shown;
                EXPECT_EQ(cell->numberFormat, "yyyy-mm-dd") << shown;
                continue;
            }
            // For a number, the shown text is rebuilt from the stored value: "1.500" stored as 1.5
            // and formatted with 3 decimals gives "1.500" again. A value rounded or cut
            // differently from the view would fail there.
            const bool numeric =
                t.columns[c].kind != ColumnKind::Text && t.columns[c].kind != ColumnKind::Date;
            EXPECT_EQ(cell->number, numeric) << t.columns[c].heading;
            if (numeric) {
                // The number written shows as the cell text in the column's format.
                EXPECT_EQ(FormatFixed(std::stod(cell->text), t.columns[c].decimals), shown);
            } else {
                EXPECT_EQ(cell->text, shown);
            }
            EXPECT_EQ(cell->bold, t.IsTotalRow(r));
            if (numeric) {  // every number column in its decimals, those that look alike too
                EXPECT_EQ(cell->numberFormat, NumberFormatOf(t.columns[c].decimals))
                    << t.columns[c].heading;
            }
        }
    }
}

TEST(ReportXlsx, LongAndBrokenTextsDatesAndVoucherNumbers) {
    ReportTable t;
    t.title = "出库流水帐";
    // Only the first column names its kind. The 单号 column declares none, yet its plain whole
    // numbers are expected as numbers further down.
    t.columns = {{"日期", Align::Left, 150, ColumnKind::Date},
                 {"单号", Align::Right, 60},
                 {"备注", Align::Left, 100}};
    std::string longRemark;
    // Each character takes three bytes in UTF-8, so this is 120,000 bytes but 40,000 characters;
    // it shows that the limit counts characters.
    for (int i = 0; i < 40000; ++i) longRemark += "长";
    // Four ways to write a date, with and without leading zeros and time of day, and a last row
    // with no date. The remarks hold two texts over the limit, one with broken bytes and two
    // ordinary ones.
    t.rows = {{"2024年01月05日", "123", longRemark},
              {"2024-02-03 10:30:00", "R2", "bad \xFF\xFE bytes \xE4\xB8"},
              {"2024年1月5日", "007", std::string(40000, 'x')},
              {"2024年01月05日 12:00:00", "8", "中午"},
              {"", "", "正常"}};
    t.AddTotalRow({"合计", "", ""});
    test::TempDir dir;
    std::string error, notice;
    ASSERT_TRUE(ExportReportXlsx(t, dir.File("r.xlsx"), &error, &notice)) << error;
    // The two cells are the remarks of the first and third rows. Cutting is reported as a notice,
    // and the export still succeeds.
    EXPECT_EQ(notice, "2 个单元格的文字超过 Excel 单元格能容纳的 32767 个字符，已截断。");
    const auto sheet = test::ReadXlsx(dir.File("r.xlsx"));
    ASSERT_TRUE(sheet);
    // Dates are dates with a date format; 单号 is a number where it is a plain whole number.
    for (int row : {2, 3, 4, 5}) {
        ASSERT_TRUE(sheet->At(row, 0)) << row;
        EXPECT_TRUE(sheet->At(row, 0)->number) << row;
        EXPECT_EQ(sheet->At(row, 0)->numberFormat, "yyyy-mm-dd") << row;
    }
    // Day 45292 is 2024-01-01, so four days later is 45296. Noon is half a day and adds .5, even
    // though the cell format shows the date alone.
    EXPECT_EQ(sheet->At(2, 0)->text, "45296");    // 2024-01-05 as the spreadsheet counts days
    EXPECT_EQ(sheet->At(5, 0)->text, "45296.5");  // the log's time of day kept
    EXPECT_TRUE(sheet->At(2, 1)->number);
    EXPECT_EQ(sheet->At(2, 1)->text, "123");
    EXPECT_FALSE(sheet->At(3, 1)->number);  // "R2"
    // As a number it would read back as 7, so a leading zero keeps the cell a text.
    EXPECT_FALSE(sheet->At(4, 1)->number);  // "007" keeps its zeros
    EXPECT_EQ(sheet->At(4, 1)->text, "007");
    // Cut at the limit; bytes that are not UTF-8 replaced.
    std::string cut;
    for (int i = 0; i < 32767; ++i) cut += "长";
    EXPECT_EQ(sheet->At(2, 2)->text, cut);
    EXPECT_EQ(sheet->At(4, 2)->text, std::string(32767, 'x'));
    // One replacement character (EF BF BD) for each bad byte, not for each broken sequence: the
    // unfinished E4 B8 at the end becomes two of them.
    EXPECT_EQ(sheet->At(3, 2)->text, "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes \xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(sheet->At(6, 2)->text, "正常");

    // Nothing to cut: no notice.
    notice.clear();
    t.rows = {{"2024年01月05日", "1", "短"}};
    ASSERT_TRUE(ExportReportXlsx(t, dir.File("s.xlsx"), &error, &notice)) << error;
    EXPECT_TRUE(notice.empty());
}

TEST(ReportExport, AFailureSaysSoAndLeavesNoFile) {
    test::TempDir dir;
    std::string error;
    // The folder does not exist.
    EXPECT_FALSE(ExportReportCsv(SmallReport(), dir.File("no/such/r.csv"), false, &error));
    EXPECT_FALSE(error.empty());
    // Cleared before each further attempt, so that a message from the failure before cannot stand
    // in for a missing one.
    error.clear();
    EXPECT_FALSE(ExportReportXlsx(SmallReport(), dir.File("no/such/r.xlsx"), &error));
    EXPECT_FALSE(error.empty());
    // The name is taken by a folder: nothing replaces it and no temporary file stays.
    fs::create_directory(dir.File("taken.xlsx"));
    // Both exporters get the same name: the function called decides the format here, not the
    // extension.
    for (bool xlsx : {false, true}) {
        error.clear();
        EXPECT_FALSE(xlsx ? ExportReportXlsx(SmallReport(), dir.File("taken.xlsx"), &error)
                          : ExportReportCsv(SmallReport(), dir.File("taken.xlsx"), true, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(fs::is_directory(dir.File("taken.xlsx")));
        // Also shows that the attempts above did not create the missing folder "no", which would
        // be listed here.
        EXPECT_TRUE(Leftovers(dir.Path(), "taken.xlsx").empty());
    }
    // An existing file is replaced whole.
    { std::ofstream(dir.File("old.csv")) << "old contents that are longer than the new ones\n"; }
    // With no columns the heading line is empty, so the whole file is the title, its line end and
    // one more line end. Any rest of the longer old contents would show after them.
    ReportTable tiny;
    tiny.title = "T";
    ASSERT_TRUE(ExportReportCsv(tiny, dir.File("old.csv"), false, &error)) << error;
    EXPECT_EQ(Read(dir.File("old.csv")), "T\r\n\r\n");
}

// Written as the report is made: a report that fails part way, or a sheet that runs out of rows,
// leaves the file that was there as it was and no other file.
TEST(ReportExport, AStreamThatFailsPartWayLeavesTheOldFile) {
    test::TempDir dir;
    // The stream gets the layout through Begin and the rows one at a time through Row.
    const ReportTable layout = LayoutOf(SmallReport());
    for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Xlsx}) {
        const std::string name = format == ExportFormat::Csv ? "r.csv" : "r.xlsx";
        { std::ofstream(dir.File(name)) << "old"; }
        std::string error;
        // The callback has already sent the headings and a row when it gives its reason and
        // returns false, so the export fails with output under way. The reason must reach the
        // caller unchanged, and the old contents must still be there.
        EXPECT_FALSE(ExportReportStream(
            dir.File(name), format, true,
            [&](ReportSink& sink, std::string* why) {
                sink.Begin(layout);
                sink.Row({"饮料", "1.500", "2.00"}, false);
                *why = "某月的出库表无法读取。";
                return false;
            },
            &error, nullptr));
        EXPECT_EQ(error, "某月的出库表无法读取。");
        EXPECT_EQ(Read(dir.File(name)), "old");
        EXPECT_TRUE(Leftovers(dir.Path(), name).empty());
        // Otherwise the r.csv of the first round would count as a leftover in the second.
        fs::remove(dir.File(name));
    }
    // The sheet holds 1,048,576 rows, the title and the headings two of them.
    ReportTable one;
    one.title = "T";
    one.columns = {{"数量", Align::Right, 80, ColumnKind::Quantity, 0}};
    // Writes that many one-cell rows and returns an empty text on success, otherwise the error.
    // The file checks after each call confirm which of the two it was.
    const auto fill = [&](size_t rows) {
        std::string error;
        const bool written = ExportReportStream(
            dir.File("big.xlsx"), ExportFormat::Xlsx, false,
            [&](ReportSink& sink, std::string*) {
                sink.Begin(one);
                const std::vector<std::string> row = {"1"};
                // The sink stops being Ok when a row no longer fits. The loop then ends and the
                // callback returns false without a reason of its own, so the message expected
                // below comes from the export itself.
                for (size_t r = 0; r < rows && sink.Ok(); ++r) sink.Row(row, false);
                return sink.Ok();
            },
            &error, nullptr);
        return written ? std::string() : error;
    };
    // 1,048,574 data rows plus title and headings fill the sheet to its last row; one more must
    // fail.
    EXPECT_EQ(fill(1048576 - 2), "");
    EXPECT_TRUE(fs::exists(dir.File("big.xlsx")));
    // A failed export keeps the file that was there, so this one has to go before the next call
    // for its absence to mean anything.
    fs::remove(dir.File("big.xlsx"));
    EXPECT_EQ(fill(1048576 - 1), "报表的行数超过了 Excel 工作表能容纳的行数。");
    EXPECT_FALSE(fs::exists(dir.File("big.xlsx")));
}

TEST(ReportExport, FormatChosenByExtension) {
    EXPECT_EQ(ExportFormatOfPath("/tmp/a.xlsx"), ExportFormat::Xlsx);
    EXPECT_EQ(ExportFormatOfPath("/tmp/a.XLSX"), ExportFormat::Xlsx);
    EXPECT_EQ(ExportFormatOfPath("/tmp/a.csv"), ExportFormat::Csv);
    // The name ends in "xlsx" but has no extension. Anything but .xlsx, in capitals or not, is
    // expected to give CSV.
    EXPECT_EQ(ExportFormatOfPath("/tmp/xlsx"), ExportFormat::Csv);
}

}  // namespace
}  // namespace kestrel
