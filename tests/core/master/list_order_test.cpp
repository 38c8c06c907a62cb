// The lists people scan come in the order a Chinese user expects (GBK byte order: the common
// characters in pinyin order, Latin letters and digits first), whatever order the engine keeps.
#include <gtest/gtest.h>

#include "core/master/GoodsCatalog.h"
#include "core/master/Partners.h"
#include "core/master/Staff.h"
#include "core/stock/StockFormData.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

// Added in this order; pinyin: zhang, li, wang, a, and a Latin name.
const std::vector<std::string> kAdded = {"张三", "李四", "王五", "阿强", "Bob"};
const std::vector<std::string> kExpected = {"Bob", "阿强", "李四", "王五", "张三"};

class ListOrderTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    std::string path_ = [this] {
        test::MakeDatabase(dir_.File("Depot.mdb"));
        return dir_.File("Depot.mdb");
    }();
    test::OpenDatabase open_{path_};
};

TEST_F(ListOrderTest, PartnersStaffAndGoods) {
    GoodsCatalog catalog(open_.db);
    for (const std::string& n : kAdded) {
        Partner p;
        p.Name() = n;
        ASSERT_TRUE(AddPartner(open_.db, true, PartnerType::Customer, p, {}).ok);
        StaffMember m;
        m.Name() = n;
        ASSERT_TRUE(AddStaff(open_.db, StaffKind::Approver, m, {}).ok);
        GoodsFields g;
        g.group = n + "类";
        g.name = n + "牌";
        ASSERT_TRUE(catalog.Add(g).ok) << n;
    }
    auto names = [](const auto& items, auto name) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(name(i));
        return out;
    };
    const auto partnerName = [](const Partner& p) { return p.Name(); };
    EXPECT_EQ(names(ListPartners(open_.db, PartnerType::Customer), partnerName), kExpected);
    EXPECT_EQ(names(SearchPartners(open_.db, PartnerType::Customer, PartnerSearchField::Name, ""),
                    partnerName),
              kExpected);
    EXPECT_EQ(names(ListStaff(open_.db, StaffKind::Approver),
                    [](const StaffMember& m) { return m.Name(); }),
              kExpected);
    EXPECT_EQ(LoadStaffNames(open_.db, StaffRole::Approver), kExpected);
    std::vector<GoodsRow> goods;
    ASSERT_TRUE(catalog.Find(GoodsCatalog::Search::All, {}, goods));
    std::vector<std::string> expectedGroups;
    for (const std::string& n : kExpected) expectedGroups.push_back(n + "类");
    EXPECT_EQ(names(goods, [](const GoodsRow& r) { return r.fields.group; }), expectedGroups);
}

}  // namespace
}  // namespace kestrel
