// Import batches: rows commit together, a refused row is rolled back alone, and nothing of an
// open batch is visible to another connection before its commit.
#include <gtest/gtest.h>

#include "core/data/CADORecordset.h"
#include "core/data/ImportBatch.h"
#include "core/master/GoodsCatalog.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

long GoodsCount(CADODataBase& db) {
    CADORecordset rs(db);
    EXPECT_TRUE(rs.OpenQuery("SELECT * FROM goods")) << rs.LastErrorText();
    return rs.RowCount();
}

TEST(ImportBatch, RowsCommitTogetherAndARefusedRowIsRolledBackAlone) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    test::OpenDatabase writer(dir.File("a.mdb"));
    test::OpenDatabase reader(dir.File("a.mdb"));
    GoodsCatalog catalog(writer.db);
    std::vector<ImportBatch::Row> lost;
    std::string why;
    {
        ImportBatch batch(writer.db, 3);
        // Goods 1, a duplicate of it (refused by the form), goods 2: one batch of three rows.
        const char* names[] = {"铅笔", "铅笔", "钢笔", "橡皮"};
        for (int i = 0; i < 4; ++i) {
            batch.BeforeRow();
            EXPECT_EQ(writer.db.TransactionLevel(), 1);
            GoodsFields f;
            f.group = "文具";
            f.name = names[i];
            const GoodsResult r = catalog.Add(f);
            EXPECT_EQ(r.ok, i != 1) << r.text;
            if (r.ok)
                batch.Added(i + 2, f.name);
            if (i < 2) {
                EXPECT_EQ(GoodsCount(reader.db), 0) << "visible before the batch committed";
            }
            batch.AfterRow(false, lost, why);
        }
        // The first batch is committed; the fourth row waits in the next.
        EXPECT_EQ(GoodsCount(reader.db), 2);
        EXPECT_EQ(writer.db.TransactionLevel(), 1);
    }
    // Ending the import commits the last batch.
    EXPECT_EQ(writer.db.TransactionLevel(), 0);
    EXPECT_TRUE(lost.empty()) << why;
    EXPECT_EQ(GoodsCount(reader.db), 3);
    std::vector<GoodsRow> rows;
    ASSERT_TRUE(GoodsCatalog(reader.db).Find(GoodsCatalog::Search::All, "", rows));
    ASSERT_EQ(rows.size(), 3u);
    // Each row took its own id, the refused one none that was kept twice.
    EXPECT_NE(rows[0].goodsId, rows[1].goodsId);
    EXPECT_NE(rows[1].goodsId, rows[2].goodsId);
    EXPECT_NE(rows[0].goodsId, rows[2].goodsId);
}

TEST(ImportBatch, InsideACallersTransactionTheRowsAreTheCallers) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    test::OpenDatabase writer(dir.File("a.mdb"));
    ASSERT_EQ(writer.db.BeginWork(), 1);
    std::vector<ImportBatch::Row> lost;
    std::string why;
    {
        ImportBatch batch(writer.db, 1);
        batch.BeforeRow();
        GoodsFields f;
        f.group = "文具";
        f.name = "铅笔";
        ASSERT_TRUE(GoodsCatalog(writer.db).Add(f).ok);
        batch.AfterRow(true, lost, why);
    }
    EXPECT_EQ(writer.db.TransactionLevel(), 1);
    writer.db.RollbackWork();
    EXPECT_EQ(GoodsCount(writer.db), 0);
}

}  // namespace
}  // namespace kestrel
