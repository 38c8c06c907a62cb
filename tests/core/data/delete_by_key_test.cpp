// Deleting the row of a key: the exact row goes (not one the engine's comparison folds into it),
// what is read of it is read before it goes, and each way of failing is told apart.
#include <gtest/gtest.h>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/DeleteByKey.h"
#include "core/data/QueryTexts.h"
#include "core/master/Modes.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

const std::string kModes = query::FillQuery(query::kTable, "modein");

TEST(DeleteByKey, DeletesTheExactRowAndTellsEachFailureApart) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    test::OpenDatabase d(dir.File("a.mdb"));
    for (const char* name : {"Cash", "CASH", "Bank"})
        ASSERT_TRUE(AddMode(d.db, ModeTable::StockIn, name, {}).ok) << name;

    std::string seen;
    EXPECT_EQ(DeleteRowByKey(d.db, {kModes, {}, "name", "CASH"},
                             [&](CADORecordset& rs) { rs.ReadField("name", seen); }),
              DeleteOutcome::Deleted);
    EXPECT_EQ(seen, "CASH");
    EXPECT_EQ(ListModes(d.db, ModeTable::StockIn), (std::vector<std::string>{"Cash", "Bank"}));

    const struct {
        RowKey key;
        DeleteOutcome outcome;
    } cases[] = {
        {{kModes, {}, "name", "CASH"}, DeleteOutcome::NotFound},  // gone already
        {{kModes, {}, "name", "cash"}, DeleteOutcome::NotFound},  // only a case-folded match
        {{query::FillQuery(query::kTable, "nosuchtable")}, DeleteOutcome::Unreadable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleteRowByKey(d.db, c.key), c.outcome) << c.key.query << " " << c.key.exactText;
    EXPECT_EQ(ListModes(d.db, ModeTable::StockIn).size(), 2u);
}

TEST(DeleteByKey, InsideACallersTransactionTheDeleteIsTheCallers) {
    test::TempDir dir;
    test::MakeDatabase(dir.File("a.mdb"));
    test::OpenDatabase d(dir.File("a.mdb"));
    ASSERT_TRUE(AddMode(d.db, ModeTable::StockIn, "Cash", {}).ok);
    ASSERT_EQ(d.db.BeginWork(), 1);
    EXPECT_EQ(DeleteRowByKey(d.db, {kModes, {}, "name", "Cash"}), DeleteOutcome::Deleted);
    d.db.RollbackWork();
    EXPECT_EQ(ListModes(d.db, ModeTable::StockIn), (std::vector<std::string>{"Cash"}));
}

}  // namespace
}  // namespace kestrel
