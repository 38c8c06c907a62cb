// The view's compact rows: every cell reads back as exactly the text it was given, whatever it
// looks like (numbers kept as units, dates as days, texts shared), rows keep their lengths and
// totals marks, and a grown cell moves its row without touching the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/CompactReport.h"

namespace kestrel {
namespace {

TEST(CompactReport, EveryCellReadsBackAsItsText) {
    const std::vector<std::string> texts = {
        // Numbers as the reports write them, small and too large for a cell.
        "0", "12.50", "-12.50", "3", "0.001", "-33554431", "33554432", "-33554432",
        "123456789012345678", "9223372036854775.807", "0.000000000000001",
        // Texts that look nearly like numbers: kept as they are.
        "", "-0", "-0.00", "007", "00.5", "1.", ".5", "+3", "1e5", " 1", "1 ", "1,000", "-",
        "1234567890123456789", "0.0000000000000001", "12.50元",
        // Dates, and texts that look nearly like them.
        "2025年01月05日", "0000年00月00日", "9999年99月99日", "2025年1月5日",
        "2025年01月05日 10:30:00", "２025年01月05日",
        // Texts, repeated, long, and not UTF-8.
        "可口可乐", "可口可乐", "say \"hi\"\nnow", std::string(40000, 'x'), "\xff\xfe bad",
        std::string("nul\0inside", 10)};
    CompactReport report;
    ReportTable layout;
    layout.columns = {{"a"}};
    layout.title = "T";
    report.Begin(layout);
    for (const auto& t : texts) report.Row({t}, false);
    ASSERT_EQ(report.RowCount(), texts.size());
    for (size_t r = 0; r < texts.size(); ++r) EXPECT_EQ(report.Cell(r, 0), texts[r]) << r;
}

TEST(CompactReport, KeepsRowLengthsTotalsAndLayout) {
    ReportTable table;
    table.title = "出库流水帐";
    table.printMode = 15;
    table.columns = {{"日期"}, {"数量", Align::Right, 80, ColumnKind::Quantity, 2}};
    table.conditions = {{"起始日期", "2025-01-01"}};
    table.rows = {{"2025年01月05日", "1.50"}, {"短行"}, {}, {"2025年01月06日", "2.00", "多出的格"}};
    table.AddTotalRow({"合计", "3.50"});
    const CompactReport report = CompactReport::FromTable(table);
    const ReportTable back = report.ToTable();
    EXPECT_EQ(back.rows, table.rows);
    EXPECT_EQ(back.totalRows, table.totalRows);
    EXPECT_EQ(back.title, table.title);
    EXPECT_EQ(back.printMode, 15);
    EXPECT_EQ(back.conditions, table.conditions);
    EXPECT_TRUE(report.IsTotalRow(4));
    EXPECT_FALSE(report.IsTotalRow(3));
    EXPECT_EQ(report.CellCount(1), 1u);
    EXPECT_EQ(report.Cell(1, 1), "");  // a cell the row does not have
    EXPECT_EQ(report.Cell(9, 0), "");  // a row that is not there

    // Handed on to a sink, the same table.
    ReportTableSink sink;
    report.Send(sink);
    EXPECT_EQ(sink.Table().rows, table.rows);
    EXPECT_EQ(sink.Table().totalRows, table.totalRows);
}

TEST(CompactReport, SettingACellPastTheRowGrowsOnlyThatRow) {
    CompactReport report;
    report.AddRow({"a", "1.00"});
    report.AddRow({"b"});
    report.AddRow({"c", "3.00"});
    EXPECT_TRUE(report.SetCell(1, 2, "新"));
    EXPECT_TRUE(report.SetCell(0, 1, "9.99"));
    EXPECT_FALSE(report.SetCell(3, 0, "x"));
    const ReportTable t = report.ToTable();
    const std::vector<std::vector<std::string>> expected = {
        {"a", "9.99"}, {"b", "", "新"}, {"c", "3.00"}};
    EXPECT_EQ(t.rows, expected);
    report.ClearRows();
    EXPECT_EQ(report.RowCount(), 0u);
}

}  // namespace
}  // namespace kestrel
