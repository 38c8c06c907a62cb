// The voucher print format in print_input / print_output: saved and read back, a table without
// a row, an older database without the tables, and the batch-number flag's two columns.
#include <gtest/gtest.h>

#include "core/data/CADORecordset.h"
#include "core/print/PrintFormat.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

TEST(PrintFormatTest, SavedChoicesReadBackPerDirection) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("d.mdb"));
    test::OpenDatabase open(dir.File("d.mdb"));
    // No row yet: every column prints.
    const PrintItemsRead fresh = LoadPrintItems(open.db, open.catalog, StockDirection::In);
    EXPECT_TRUE(fresh.tableExists);
    EXPECT_EQ(fresh.items, PrintItems{});

    PrintItems in;
    in.on = {true, true, false, false, true, true, false, true, false};
    ASSERT_TRUE(SavePrintItems(open.db, StockDirection::In, in));
    PrintItems out;
    out.on = {false, true, true, true, false, false, true, false, true};
    ASSERT_TRUE(SavePrintItems(open.db, StockDirection::Out, out));
    // Saving again changes the one row.
    in.on[ItemRemark] = true;
    ASSERT_TRUE(SavePrintItems(open.db, StockDirection::In, in));

    EXPECT_EQ(LoadPrintItems(open.db, open.catalog, StockDirection::In).items, in);
    EXPECT_EQ(LoadPrintItems(open.db, open.catalog, StockDirection::Out).items, out);
    CADORecordset rs(open.db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM print_input"));
    EXPECT_EQ(rs.RowCount(), 1);
    rs.ToFirst();
    int spec = -1, spec1 = -1;
    rs.ReadField("spec", spec);
    rs.ReadField("spec1", spec1);
    EXPECT_EQ(spec, 0);
    EXPECT_EQ(spec1, 0);
}

TEST(PrintFormatTest, AnOlderDatabaseWithoutTheTablesPrintsEveryColumn) {
    test::TempDir dir;
    test::MakeOlderDatabase(dir.File("old.mdb"), {{"print_input", "print_output"}, {}});
    test::OpenDatabase open(dir.File("old.mdb"));
    const PrintItemsRead read = LoadPrintItems(open.db, open.catalog, StockDirection::Out);
    EXPECT_FALSE(read.tableExists);
    EXPECT_EQ(read.items, PrintItems{});
    EXPECT_FALSE(SavePrintItems(open.db, StockDirection::Out, PrintItems{}));
}

TEST(PrintFormatTest, BatchFlagIsInSpec1WhenSpecIsNotYesNo) {
    test::TempDir dir;
    test::MakeOlderDatabase(dir.File("old.mdb"), {{"print_input"}, {}});
    test::OpenDatabase open(dir.File("old.mdb"));
    // An older shape: spec held a text, the batch flag lives in spec1.
    CADOXTable table(open.catalog);
    ASSERT_TRUE(table.DefineTable("print_input"));
    for (const char* name :
         {"group", "goods", "number", "spec1", "price", "amount", "unit", "total", "remark"}) {
        CADOXField f(table);
        f.SetFieldName(name);
        f.SetFieldType(ColumnType::YesNo);
        ASSERT_TRUE(table.AppendField(f));
    }
    CADOXField spec(table);
    spec.SetFieldName("spec");
    spec.SetFieldType(ColumnType::Text);
    ASSERT_TRUE(table.AppendField(spec));
    ASSERT_TRUE(open.catalog.AppendTable(table));
    open.db.Disconnect();
    ASSERT_TRUE(open.db.Connect(open.connectionText));

    PrintItems items;
    items.on[ItemBatch] = false;
    ASSERT_TRUE(SavePrintItems(open.db, StockDirection::In, items));
    // spec holds "0" as text, spec1 the flag: read back from spec1.
    EXPECT_FALSE(LoadPrintItems(open.db, open.catalog, StockDirection::In).items.on[ItemBatch]);
    CADORecordset rs(open.db);
    // With spec1 on and spec off, the flag follows spec1.
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM print_input"));
    rs.ToFirst();
    rs.BeginEdit();
    rs.WriteField("spec1", 1);
    ASSERT_TRUE(rs.SaveRow());
    rs.CloseQuery();
    EXPECT_TRUE(LoadPrintItems(open.db, open.catalog, StockDirection::In).items.on[ItemBatch]);
}

}  // namespace
}  // namespace kestrel
