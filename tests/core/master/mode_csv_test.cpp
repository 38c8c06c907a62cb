// Stock-in and stock-out modes from a CSV file: what is added, what is refused and why, and
// files that cannot be read as the format.
#include <gtest/gtest.h>

#include <sstream>

#include "core/master/ModeCsv.h"
#include "core/master/Modes.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

TEST(ModeCsv, AddsEachDirectionsModesAndRefusesWhatTheFormRefuses) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    test::OpenDatabase d(dir.File("a.mdb"));
    ASSERT_TRUE(AddMode(d.db, ModeTable::StockIn, "调拨入库", {}).ok);

    std::istringstream in(
        "\xEF\xBB\xBFname,direction\n"
        "采购入库,in\n"
        "销售出库,out\n"
        "采购入库,out\n"  // the same name in the other direction is another mode
        "采购入库,in\n"   // already added above
        "调拨入库,in\n"   // already in the table
        ",out\n"
        "退货,sideways\n"
        "\n"
        "\"盘盈, 入库\",in\n");
    std::ostringstream report;
    const ModeImportSummary s = ImportModesCsv(d.db, in, "m.csv", report);
    EXPECT_EQ(s.added, 4);
    EXPECT_EQ(s.refused, 4);
    EXPECT_FALSE(s.malformed);
    EXPECT_EQ(report.str(),
              std::string("m.csv:5: ") + mode_text::kDuplicate + " (in / 采购入库)\n" +
                  "m.csv:6: " + mode_text::kDuplicate + " (in / 调拨入库)\n" +
                  "m.csv:7: " + mode_text::kNameRequired + " (out / )\n" +
                  "m.csv:8: direction 必须是 in 或 out：\"sideways\" (sideways / 退货)\n");
    // The modes' own words, not the partner form's.
    EXPECT_NE(report.str().find("m.csv:5: 出入库方式不能重复添加！"), std::string::npos);
    EXPECT_NE(report.str().find("m.csv:7: 出入库方式必须填写！"), std::string::npos);
    EXPECT_EQ(ListModes(d.db, ModeTable::StockIn),
              (std::vector<std::string>{"调拨入库", "采购入库", "盘盈, 入库"}));
    EXPECT_EQ(ListModes(d.db, ModeTable::StockOut),
              (std::vector<std::string>{"销售出库", "采购入库"}));
}

TEST(ModeCsv, AFileThatIsNotTheFormatAddsNothing) {
    struct Case {
        const char* text;
        const char* report;
    } cases[] = {
        {"", "m.csv:1: "},
        {"direction,name,colour\nin,采购入库,red\n", "m.csv:1: "},
        {"name\n采购入库\n", "m.csv:1: the header has no column \"direction\"\n"},
        {"direction\nin\n", "m.csv:1: the header has no column \"name\"\n"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::MakeDatabase(dir.File("a.mdb"));
        test::OpenDatabase d(dir.File("a.mdb"));
        std::istringstream in(c.text);
        std::ostringstream report;
        const ModeImportSummary s = ImportModesCsv(d.db, in, "m.csv", report);
        EXPECT_TRUE(s.malformed) << c.text;
        EXPECT_EQ(s.added, 0) << c.text;
        EXPECT_EQ(report.str().rfind(c.report, 0), 0u) << report.str();
        EXPECT_TRUE(ListModes(d.db, ModeTable::StockIn).empty());
    }
}

}  // namespace
}  // namespace kestrel
