// Two users editing the same master data from two programs: a change is checked against the row
// as the form read it, so the second save never silently undoes the first; and a stock-in of a
// goods deleted meanwhile is refused inside the posting.
#include <gtest/gtest.h>

#include <memory>

#include "core/data/CADORecordset.h"
#include "core/master/Company.h"
#include "core/master/Funds.h"
#include "core/master/GoodsCatalog.h"
#include "core/master/MasterCommon.h"
#include "core/master/Partners.h"
#include "core/master/Staff.h"
#include "core/stock/StockLedger.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"

namespace kestrel {
namespace {

using test::OpenDatabase;

// One database (a file, or on the server when the suite runs there) open in two programs.
class ConcurrentEdits : public ::testing::Test {
protected:
    // Opens the same source twice. `a` and `b` share no connection, so what one knows of the
    // other's changes has to come from the database.
    void SetUp() override {
        SKIP_WITHOUT_SERVER(test::DefaultEngine());
        database = std::make_unique<test::TestDatabase>(test::DefaultEngine());
        ASSERT_TRUE(database->Ready());
        a = std::make_unique<OpenDatabase>(database->Source());
        b = std::make_unique<OpenDatabase>(database->Source());
    }
    std::unique_ptr<test::TestDatabase> database;
    // Declared after `database`, so both programs' connections are destroyed before it.
    std::unique_ptr<OpenDatabase> a, b;
};

// A goods line that passes the form's checks. The tests change its price and its shelf, two fields
// that have nothing to do with each other.
GoodsFields SoySauce() {
    GoodsFields f;
    f.group = "调味";
    f.name = "生抽酱油";
    f.unit = "瓶";
    f.limitup = 100;
    f.inprice = 8;
    f.outprice = 12;
    f.location = "A1";
    return f;
}

TEST_F(ConcurrentEdits, TheSecondChangeOfAGoodsLineIsRefusedAndGetsTheRowAsItIsNow) {
    GoodsCatalog atA(a->db), atB(b->db);
    ASSERT_TRUE(atA.Add(SoySauce()).ok);
    // Both forms read the line.
    std::vector<GoodsRow> readA, readB;
    ASSERT_TRUE(atA.Find(GoodsCatalog::Search::All, "", readA));
    ASSERT_TRUE(atB.Find(GoodsCatalog::Search::All, "", readB));
    ASSERT_EQ(readA.size(), 1u);
    // The key names the line and carries the fields as this form read them; the change compares
    // those with the stored row. Both keys are taken before either save, so they hold the same old
    // state.
    const GoodsKey keyA{"调味", "生抽酱油", readA[0].fields};
    const GoodsKey keyB{"调味", "生抽酱油", readB[0].fields};

    GoodsFields price = readA[0].fields;
    price.outprice = 13.5;
    ASSERT_TRUE(atA.Change(price, keyA).ok);

    // B starts from its old copy, so saving it would put the price back to 12 although B touched
    // only the shelf.
    GoodsFields shelf = readB[0].fields;
    shelf.location = "B7";
    const GoodsResult refused = atB.Change(shelf, keyB);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.text, "该记录已被其他用户修改，请重新读取后再修改！");
    // A refusal brings the stored row along, so the form can show it without another search. The
    // ASSERT guards the access below.
    ASSERT_TRUE(refused.current);
    EXPECT_EQ(refused.current->fields, price);

    // B makes the change again on the row as it is now: both changes stand.
    shelf = refused.current->fields;
    shelf.location = "B7";
    // The key now holds the row from the refusal, which matches the stored one, so the comparison
    // passes.
    ASSERT_TRUE(atB.Change(shelf, GoodsKey{"调味", "生抽酱油", refused.current->fields}).ok);
    std::vector<GoodsRow> now;
    ASSERT_TRUE(atA.Find(GoodsCatalog::Search::All, "", now));
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].fields.outprice, 13.5);
    EXPECT_EQ(now[0].fields.location, "B7");

    // A change of a line deleted meanwhile finds nothing to change.
    ASSERT_TRUE(atA.Delete({"调味", "生抽酱油"}).ok);
    // A vanished row has its own text: it is reported as not found, not as changed by another
    // user.
    EXPECT_EQ(atB.Change(shelf, GoodsKey{"调味", "生抽酱油", shelf}).text,
              goodstext::kChangeNotFound);
}

// Four kinds of record, one pattern: B reads, A saves, and B saves from what it read. B changes a
// different field than A each time, so a clash is judged on the whole record and not on the edited
// field.
TEST_F(ConcurrentEdits, PartnersStaffFundsAndTheCompanyRefuseAChangeOverAnotherUsersChange) {
    // Partners.
    Partner supplier;
    supplier.Name() = "甲公司";
    *supplier.Field("phone1") = "010-1";
    ASSERT_TRUE(AddPartner(a->db, true, PartnerType::Supplier, supplier, {}).ok);
    // Read through B before A's change; both sides then pass this copy as the state they started
    // from.
    const Partner read = ListPartners(b->db, PartnerType::Supplier).at(0);
    Partner byA = read;
    *byA.Field("phone1") = "010-2";
    ASSERT_TRUE(
        ChangePartner(a->db, PartnerType::Supplier, "甲公司", byA, {"甲公司"}, 0, &read).ok);
    Partner byB = read;
    *byB.Field("address") = "北京";
    const PartnerResult partner =
        ChangePartner(b->db, PartnerType::Supplier, "甲公司", byB, {"甲公司"}, 0, &read);
    EXPECT_EQ(partner.text, master::kChangedByOther);
    ASSERT_TRUE(partner.current);
    EXPECT_EQ(*partner.current->Field("phone1"), "010-2");
    // The refused save left nothing behind, not even the address, which A had not touched.
    EXPECT_EQ(*ListPartners(a->db, PartnerType::Supplier).at(0).Field("address"), "");

    // Staff.
    StaffMember seller;
    seller.Name() = "李四";
    ASSERT_TRUE(AddStaff(a->db, StaffKind::Seller, seller, {}).ok);
    const StaffMember readMember = ListStaff(b->db, StaffKind::Seller).at(0);
    StaffMember duty = readMember;
    // A edits fields[1] and B fields[2] of the same member.
    duty.fields[1] = "店长";
    ASSERT_TRUE(ChangeStaff(a->db, StaffKind::Seller, "李四", duty, {"李四"}, 0, &readMember).ok);
    StaffMember mobile = readMember;
    mobile.fields[2] = "139";
    const StaffResult staff =
        ChangeStaff(b->db, StaffKind::Seller, "李四", mobile, {"李四"}, 0, &readMember);
    EXPECT_EQ(staff.text, master::kChangedByOther);
    ASSERT_TRUE(staff.current);
    EXPECT_EQ(staff.current->fields[1], "店长");

    // Funds.
    const long clientId = ListPartners(a->db, PartnerType::Supplier).at(0).clientId;
    const DateTime day = DateTime::Make(2024, 3, 5);
    const FundResult added =
        AddFundEntry(a->db, PartnerType::Supplier, 100, true, clientId, "甲公司", day, "预付");
    ASSERT_TRUE(added.done) << added.text;
    // B's copy, with a total of 100, is taken before A raises it to 120.
    const std::optional<FundEntry> entry = LoadFundEntry(b->db, PartnerType::Supplier, added.no);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(
        ChangeFundEntry(a->db, PartnerType::Supplier, added.no, day, 120, "预付", &*entry).done);
    // B wants a new remark only, but the call passes the total as well, so going through it would
    // set 120 back to 100.
    const FundResult fund =
        ChangeFundEntry(b->db, PartnerType::Supplier, added.no, day, 100, "订金", &*entry);
    EXPECT_FALSE(fund.done);
    EXPECT_EQ(fund.text, master::kChangedByOther);
    ASSERT_TRUE(fund.current);
    EXPECT_EQ(fund.current->total, 120);

    // The company profile.
    const CompanyProfile readProfile = LoadCompany(b->db);
    CompanyProfile named = readProfile;
    named.name = "一号店";
    // A passes no place for the current profile, as it expects no clash; B passes one below and
    // gets A's name in it.
    ASSERT_EQ(SaveCompany(a->db, named, readProfile, nullptr), CompanySave::Saved);
    CompanyProfile phoned = readProfile;
    phoned.phone = "010-9";
    CompanyProfile current;
    EXPECT_EQ(SaveCompany(b->db, phoned, readProfile, &current), CompanySave::ChangedByOther);
    EXPECT_EQ(current.name, "一号店");
    // B's phone number was not written, although A had left that field alone.
    EXPECT_EQ(LoadCompany(a->db).phone, "");
}

// The form's list can be out of date by the time of the posting, so the posting itself has to look
// for the goods line.
TEST_F(ConcurrentEdits, AStockInOfAGoodsDeletedMeanwhileIsRefusedAndLeavesNoStock) {
    GoodsCatalog atB(b->db);
    ASSERT_TRUE(atB.Add(SoySauce()).ok);
    // A's form read the goods list; B deletes the line (it has no stock yet).
    ASSERT_TRUE(atB.Delete({"调味", "生抽酱油"}).ok);

    StockLedger ledger(a->db, a->catalog);
    JournalLine line;
    line.date = DateTime::Make(2024, 3, 5);
    line.category = "调味";
    line.goods = "生抽酱油";
    line.unit = "瓶";
    line.quantity = 10;
    line.price = 8;
    line.amount = 80;
    // Asks the posting to refuse a line whose goods are not in the catalogue. The category and the
    // goods name together are the key it looks for.
    line.goodsMustExist = true;
    const PostResult r = ledger.PostStockInLine(line);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "该货品已被其他用户删除，入库失败！");
    CADORecordset stock(a->db);
    ASSERT_TRUE(stock.OpenQuery("SELECT * FROM warehouse"));
    // The stock line would have been made by this posting, so any row here would be left over from
    // it.
    EXPECT_EQ(stock.RowCount(), 0);
    // The month's journal, named after the date 2024-03, may not exist at all. The && asks for the
    // table first and runs the query only when it is there; a table without rows is accepted too.
    EXPECT_FALSE(a->catalog.HasTable("input202403") && [&] {
        CADORecordset j(a->db);
        return j.OpenQuery("SELECT * FROM input202403") && j.RowCount() > 0;
    }());

    // With the goods back, the same line goes in.
    ASSERT_TRUE(atB.Add(SoySauce()).ok);
    // The same object posts unchanged, so the missing goods line was the sole reason for the
    // refusal.
    EXPECT_TRUE(ledger.PostStockInLine(line).ok);
}

}  // namespace
}  // namespace kestrel
