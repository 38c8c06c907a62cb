// Every right's commands work on a server for a user who holds that right alone: each user logs
// in as their own role, whose privileges are only those of the right (and what every user may
// do), and runs through the core what the right's forms, reports and charts do. A privilege
// missing from the right's grants shows here as a failed save or report; one the right does not
// need shows as an operation of another right that the server lets through.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

#include "core/app/Login.h"
#include "core/app/MiscSettings.h"
#include "core/app/ServerAddress.h"
#include "core/app/UserAdmin.h"
#include "core/charts/ChartFigures.h"
#include "core/common/AppState.h"
#include "core/common/ReportCatalogue.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Schema.h"
#include "core/data/ServerRoles.h"
#include "core/master/Company.h"
#include "core/master/Funds.h"
#include "core/master/GoodsCatalog.h"
#include "core/master/GoodsCsv.h"
#include "core/master/ModeCsv.h"
#include "core/master/Modes.h"
#include "core/master/PartnerCsv.h"
#include "core/master/Partners.h"
#include "core/master/Staff.h"
#include "core/print/PrintFormat.h"
#include "core/reports/ReportRequest.h"
#include "core/stock/StockLedger.h"
#include "core/stock/VoucherImport.h"
#include "core/stock/VoucherValue.h"
#include "fixtures/AdminRun.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// The seed, Line, RequestFor and the CSV rows in the tests all speak of these same goods and
// people. The CSV rows spell the texts out again, so a change here has to be made there too, or an
// imported line names goods the seed did not add.
constexpr const char* kCategory = "饮料";
constexpr const char* kGoods = "可乐";
constexpr const char* kSupplier = "甲公司";
constexpr const char* kCustomer = "乙公司";
constexpr const char* kSeller = "张三";

// A session of the program's own, logged in as one person.
struct Session {
    // Two handles on one login: statements go through db, the catalogue of tables through catalog,
    // and both are opened from the same connection text.
    CADODataBase db;
    CADOXCatalog catalog;
    // Kept because changing one's own password, the last step of each case, asks for the current
    // one.
    std::string user, password;
    // Holds the setup.ini that saving the settings is pointed at, one folder per session.
    TempDir dir;
    Session(const std::string& serverText, const std::string& name, const std::string& pw)
        : user(name), password(pw) {
        // The person's name and password go into the server's text here, so whatever the session
        // does later runs with the privileges of that person's role.
        const std::string text = PersonConnectionText(serverText, name, pw);
        // EXPECT and not ASSERT: ASSERT returns from the function it stands in, which a
        // constructor does not allow. A failed login is therefore only recorded and the object
        // still exists, so callers test db.IsConnected() before they go on.
        EXPECT_TRUE(catalog.OpenCatalog(text));
        EXPECT_TRUE(db.Connect(text)) << db.LastErrorText();
    }
};

// A line of the seeded goods at price 2, the amount following from the quantity: 10 bottles give
// 20. The defaults are those of a stock-in, and a stock-out made from it keeps the stock-in mode
// and price unless the caller overwrites them, as Seed does for the price and the amount.
JournalLine Line(const DateTime& date, double quantity, const std::string& partner) {
    JournalLine l;
    l.date = date;
    l.partner = partner;
    l.category = kCategory;
    l.goods = kGoods;
    l.unit = "瓶";
    l.mode = "采购入库";
    l.price = 2;
    l.quantity = quantity;
    l.amount = 2 * quantity;
    l.operatorName = kSeller;
    l.person1 = kSeller;
    l.batch = "A1";
    return l;
}

// The lines of a file, imported as kestrel-admin's import commands do (a shop's set-up
// scripts them): every one added.
template <class Summary>
void ExpectImported(const Summary& summary, const std::ostringstream& report, long lines) {
    // The voucher import counts its lines in posted, the master data imports in added. The branch
    // whose member is missing is dropped when the template is instantiated, so one function serves
    // both kinds of summary; as a plain if, it would not compile for either.
    if constexpr (requires { summary.posted; }) {
        EXPECT_EQ(summary.posted, lines) << report.str();
    } else {
        EXPECT_EQ(summary.added, lines) << report.str();
    }
    // The count alone would not show a file that added the expected lines and refused another, so
    // refusals must be zero as well. The import's own report is printed with a failure.
    EXPECT_EQ(summary.refused, 0) << report.str();
    EXPECT_FALSE(summary.malformed || summary.stopped) << report.str();
}

// The line has to follow the header's column order and stand for exactly one voucher line. The
// form settings are loaded through the clerk's session too, so a right that imports must also be
// able to read them.
void ImportVoucherLine(Session& s, const char* line) {
    std::istringstream file(std::string("direction,date,mode,partner,category,goods,batch,"
                                        "quantity,price\n") +
                            line);
    std::ostringstream report;
    ExpectImported(ImportVouchersCsv(s.db, s.catalog, file, "v.csv", report,
                                     LoadStockFormSettings(s.db, s.catalog)),
                   report, 1);
}

// Posts one line and takes it back as the form does: through the open voucher's row, or (with
// the undo right) through the voucher loaded again by its number. The date's month has no
// journal yet, so the posting makes it.
void PostAndUndo(Session& s, StockDirection direction, const DateTime& date, bool loaded) {
    // The direction picks the partner, the ledger call and the matching undo. An ASSERT that fails
    // below leaves this function only: the calling case goes on to its reports and its password
    // change.
    const bool in = direction == StockDirection::In;
    StockLedger ledger(s.db, s.catalog);
    const JournalLine line = Line(date, 1, in ? kSupplier : kCustomer);
    const PostResult posted = in ? ledger.PostStockInLine(line) : ledger.PostStockOutLine(line);
    ASSERT_TRUE(posted.ok) << posted.text;
    // The journal is chosen by the line's own date, not by today's: a line of 2 May 2024 has to
    // land in the table for May 2024.
    EXPECT_EQ(posted.journalTable, StockLedger::JournalTableName(direction, date));
    VoucherValue voucher(direction);
    if (loaded) {
        // Loading reads the journal back from the server, so this path also needs the privilege to
        // read it. The other path builds the row from the line in memory and from what the posting
        // returned, and reads nothing here.
        voucher = LoadVoucher(s.db, s.catalog, direction, posted.voucher, {}, DisplayDecimals{});
        // UndoOf(0) below takes the first row, so an empty voucher must stop here.
        ASSERT_EQ(voucher.LineCount(), 1u);
    } else {
        voucher.Append(PostedVoucherLine(line, posted));
    }
    // The undo takes the same direction as the posting. Once it has succeeded the posted unit is
    // taken back, and the cases that follow do not depend on it.
    const UndoResult undone =
        in ? ledger.UndoStockInLine(voucher.UndoOf(0)) : ledger.UndoStockOutLine(voucher.UndoOf(0));
    EXPECT_TRUE(undone.ok) << undone.text;
}

// Works first on goods of its own, which it adds, changes, gives a picture and deletes, and only
// then on the seeded goods. Those must end under their old name, because later cases share the
// database and look for them by it.
void KeepGoods(Session& s) {
    GoodsCatalog goods(s.db);
    GoodsFields f;
    f.group = kCategory;
    f.name = "雪碧";
    f.unit = "瓶";
    const GoodsResult added = goods.Add(f);
    ASSERT_TRUE(added.ok) << added.text;
    f.remark = "冷藏";
    EXPECT_TRUE(goods.Change(f, GoodsKey{kCategory, "雪碧"}).ok);
    // The picture hangs on the id that Add returned for the new goods. It is recorded by its path
    // alone, the test makes no such file, and it is removed again by the number Add put into no,
    // before the goods themselves go.
    GoodsPictures pictures(s.db, &s.catalog);
    long no = 0;
    EXPECT_EQ(pictures.Add(added.goodsId, "drinks/sprite.png", no),
              GoodsPictures::AddOutcome::Added);
    EXPECT_EQ(pictures.Delete(no), GoodsPictures::DeleteOutcome::Deleted);
    const GoodsResult deleted = goods.Delete(GoodsKey{kCategory, "雪碧"});
    EXPECT_TRUE(deleted.ok) << deleted.text;
    // A goods with stock renamed takes its stock lines along, and back again.
    std::vector<GoodsRow> rows;
    // Exactly one row must match: rows[0] supplies the fields to rename and, later, the fields to
    // go back to.
    ASSERT_TRUE(goods.Find(GoodsCatalog::Search::ByName, kGoods, rows));
    ASSERT_EQ(rows.size(), 1u);
    GoodsFields renamed = rows[0].fields;
    renamed.name = "可口可乐";
    // The first argument carries the new values, the key names the row as it stands now. The way
    // back therefore uses the new name in the key and the untouched rows[0].fields as the values.
    GoodsResult changed = goods.Change(renamed, GoodsKey{kCategory, kGoods});
    ASSERT_TRUE(changed.ok) << changed.text;
    changed = goods.Change(rows[0].fields, GoodsKey{kCategory, "可口可乐"});
    EXPECT_TRUE(changed.ok) << changed.text;
    std::istringstream file("category,name,unit\n零食,薯片,袋\n");
    std::ostringstream report;
    ExpectImported(ImportGoodsCsv(s.db, file, "g.csv", report), report, 1);
}

// Each side goes through add, rename and delete in that order. The delete asks for the name the
// rename gave, so it also fails if the rename did not reach the table.
void KeepPartners(Session& s) {
    for (PartnerType type : {PartnerType::Supplier, PartnerType::Customer}) {
        Partner p;
        p.Name() = "丙商行";
        const PartnerResult added = AddPartner(s.db, HasFundTables(s.catalog), type, p, {});
        ASSERT_TRUE(added.ok) << added.text;
        Partner changed = p;
        changed.Name() = "丁商行";
        EXPECT_TRUE(ChangePartner(s.db, type, "丙商行", changed, {"丙商行"}, 0).ok);
        const PartnerResult deleted = DeletePartner(s.db, type, "丁商行", true);
        EXPECT_TRUE(deleted.ok) << deleted.text;
    }
    // One row for each side, hence two lines expected. These two partners stay in the database for
    // the cases that come after.
    std::istringstream file("type,name\nsupplier,戊公司\ncustomer,己商店\n");
    std::ostringstream report;
    ExpectImported(ImportPartnersCsv(s.db, HasFundTables(s.catalog), file, "p.csv", report), report,
                   2);
}

// The three kinds are kept one after the other with the same two names, and each is deleted before
// the next begins, so the seeded seller is again the only member of staff at the end.
void KeepStaff(Session& s) {
    for (StaffKind kind : {StaffKind::Approver, StaffKind::Seller, StaffKind::Purchaser}) {
        StaffMember m;
        m.Name() = "王五";
        const StaffResult added = AddStaff(s.db, kind, m, {});
        ASSERT_TRUE(added.ok) << added.text;
        StaffMember changed = m;
        changed.Name() = "王六";
        EXPECT_TRUE(ChangeStaff(s.db, kind, "王五", changed, {"王五"}, 0).ok);
        EXPECT_TRUE(DeleteStaff(s.db, kind, "王六").ok);
    }
}

// The added mode is renamed and then deleted by its new name, in the table of each direction. The
// import afterwards adds one mode to each table, which stay.
void KeepModes(Session& s) {
    for (ModeTable table : {ModeTable::StockIn, ModeTable::StockOut}) {
        const ModeResult added = AddMode(s.db, table, "调拨", {});
        ASSERT_TRUE(added.ok) << added.text;
        EXPECT_TRUE(ChangeMode(s.db, table, "调拨", "调拨二", {"调拨"}, 0).ok);
        EXPECT_TRUE(DeleteMode(s.db, table, "调拨二", 0).ok);
    }
    std::istringstream file("direction,name\nin,退货入库\nout,报损出库\n");
    std::ostringstream report;
    ExpectImported(ImportModesCsv(s.db, file, "m.csv", report), report, 2);
}

// The save gets both the changed profile and the profile as it was read, which differ in the
// address alone. Reading comes first, so the right needs to read the company's data as well as
// write it.
void KeepCompany(Session& s) {
    const CompanyProfile read = LoadCompany(s.db);
    CompanyProfile changed = read;
    changed.address = "新街 1 号";
    EXPECT_EQ(SaveCompany(s.db, changed, read, nullptr), CompanySave::Saved);
}

// One entry of 50 for each side is changed to 60 and then deleted, each step finding it by the
// number the add returned, so no entry of this function is left behind.
void KeepFunds(Session& s) {
    for (PartnerType side : {PartnerType::Supplier, PartnerType::Customer}) {
        const std::vector<Partner> partners = ListPartners(s.db, side);
        ASSERT_FALSE(partners.empty());
        // Whichever partner is listed first will do. It need not be the seeded one, since the
        // partner case before this one leaves an imported partner on each side.
        const Partner& p = partners[0];
        const FundResult added = AddFundEntry(s.db, side, 50, true, p.clientId, p.Name(),
                                              DateTime::Make(2024, 3, 9), "");
        ASSERT_TRUE(added.done) << added.text;
        const FundResult changed =
            ChangeFundEntry(s.db, side, added.no, DateTime::Make(2024, 3, 9), 60, "改");
        EXPECT_TRUE(changed.done) << changed.text;
        const FundResult deleted = DeleteFundEntry(s.db, side, added.no);
        EXPECT_TRUE(deleted.done) << deleted.text;
    }
}

// Turns one item off for each direction, so the save has something to store that differs from the
// default PrintItems.
void KeepPrintFormats(Session& s) {
    for (StockDirection direction : {StockDirection::In, StockDirection::Out}) {
        PrintItems items;
        items.on[ItemRemark] = false;
        std::string error;
        EXPECT_TRUE(SavePrintItems(s.db, direction, items, &error)) << error;
    }
}

// The state only borrows the session's database and catalogue, so the session has to outlive it.
// The settings file lies in the session's temporary folder, which keeps the test away from a real
// setup.ini.
void KeepSettings(Session& s) {
    AppState state;
    state.database = &s.db;
    state.catalog = &s.catalog;
    state.configPath = s.dir.File("setup.ini");
    MiscForm form;
    form.quantityDecimals = "3";
    form.priceDecimals = "2";
    form.negativeStock = true;
    const AdminResult saved = SaveMiscSettings(state, form);
    EXPECT_TRUE(saved.ok) << saved.text;
}

// One request that fits the reports of the catalogue, whichever fields they read: the period is
// given as dates, as months and days, and as years, and the partner, goods and person are seeded
// ones. Only the report's own request differs from one call to the next.
ReportRequest RequestFor(const ReportInfo& report) {
    ReportRequest r;
    r.request = report.request;
    r.from = DateTime::Make(2024, 1, 1);
    r.to = DateTime::Make(2024, 12, 31);
    r.year = 2024;
    r.firstMonth = 1;
    r.lastMonth = 12;
    r.firstDay = 1;
    r.lastDay = 31;
    r.firstYear = 2023;
    r.lastYear = 2024;
    r.partner = kCustomer;
    r.category = kCategory;
    r.goods = kGoods;
    r.person = kSeller;
    r.high = 100;
    r.text = kGoods;
    return r;
}

// Every report of the catalogue whose command needs the right, and the past day's stock; how
// many reports that was.
size_t RunReportsOf(Session& s, Right right) {
    size_t run = 0;
    for (const ReportInfo& report : ReportCatalogue()) {
        if (report.right != right)
            continue;
        SCOPED_TRACE(report.name);
        // Counts reports, not runs: a report that is made a second time below for a past day still
        // counts once. The caller compares the sum with the size of the catalogue and relies on
        // this.
        ++run;
        ReportRequest r = RequestFor(report);
        ReportResult made = RunReport(s.db, s.catalog, r);
        EXPECT_TRUE(made.ok) << made.error;
        if (report.stockOnDay) {
            // A day between the seeded stock-in of 5 March and the stock-out of 7 March. By the
            // seed alone 10 bottles were there that day, against 6 after the 7th. Only the success
            // of the report is checked, not its figures.
            r.stockAt = DateTime::Make(2024, 3, 6);
            made = RunReport(s.db, s.catalog, r);
            EXPECT_TRUE(made.ok) << made.error;
        }
    }
    if (right == RightStocks) {  // the stock dialog keeps its choices
        EXPECT_TRUE(SaveStockQueryOptions(s.db, true, true, false));
    }
    return run;
}

// The period is March 2024, the month of the seeded stock-in and stock-out, given for daily,
// monthly and yearly charts alike. A chart without figures fails as well: an empty answer could
// otherwise pass for a working one.
void GatherChart(Session& s, ChartKind kind) {
    ChartPeriod period;
    period.year = 2024;
    period.firstMonth = 3;
    period.lastMonth = 3;
    period.firstDay = 1;
    period.lastDay = 31;
    period.firstYear = 2024;
    period.lastYear = 2024;
    const ChartFigures figures = GatherChartFigures(s.db, s.catalog, kind, period);
    EXPECT_TRUE(figures.ok) << figures.error;
    EXPECT_TRUE(HasChartFigures(figures));
}

class ServerRightPrivilegesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER(Engine::Server);
        // Each test gets a database of its own. The order from here on matters: the upgrade comes
        // before the roles are used, the administrator's password is set before the administrator
        // logs in, and the seed needs that session.
        uri_ = ServerCluster::Get().NewDatabase();
        ASSERT_FALSE(uri_.empty()) << ServerCluster::Get().Error();
        const AdminOutcome o = RunAdmin({"upgrade", "--no-backup", "--db", uri_}, dir_);
        ASSERT_EQ(o.status, 0) << o.err;
        ServerAddress address;
        // The roles are named after the database, so its name is taken out of the address before
        // the server is told which role must give a password. Clerks then log in with the password
        // they were given.
        ASSERT_EQ(ParseServerText(uri_, &address), ServerAddressError::None);
        ASSERT_TRUE(ServerCluster::Get().RequirePasswords(roles::EveryUserRole(address.database)));
        const std::string pw = "admin-pw\n";
        // The password goes in through standard input, ended by a line break that is not part of
        // it: the session below logs in without one.
        ASSERT_EQ(
            RunAdminWithInput({"user", "password", kAdministrator, "--db", uri_}, dir_, pw).status,
            0);
        database_ = address.database;
        admin_ = std::make_unique<Session>(uri_, kAdministrator, "admin-pw");
        // The session's constructor only records a failed login. This ASSERT, like one that fails
        // in Seed, is a fatal failure in SetUp, after which the test's body does not run.
        ASSERT_TRUE(admin_->db.IsConnected());
        Seed(*admin_);
    }

    // The goods, a partner of each side, a seller, and March's stock-in and stock-out.
    static void Seed(Session& s) {
        // Goods, partners, staff and modes come first because the two postings at the end name
        // them.
        GoodsFields f;
        f.group = kCategory;
        f.name = kGoods;
        f.unit = "瓶";
        f.limitup = 5;
        ASSERT_TRUE(GoodsCatalog(s.db).Add(f).ok);
        Partner supplier, customer;
        supplier.Name() = kSupplier;
        customer.Name() = kCustomer;
        const bool funds = HasFundTables(s.catalog);
        ASSERT_TRUE(AddPartner(s.db, funds, PartnerType::Supplier, supplier, {}).ok);
        ASSERT_TRUE(AddPartner(s.db, funds, PartnerType::Customer, customer, {}).ok);
        StaffMember seller;
        seller.Name() = kSeller;
        ASSERT_TRUE(AddStaff(s.db, StaffKind::Seller, seller, {}).ok);
        ASSERT_TRUE(AddMode(s.db, ModeTable::StockIn, "采购入库", {}).ok);
        ASSERT_TRUE(AddMode(s.db, ModeTable::StockOut, "销售出库", {}).ok);
        StockLedger ledger(s.db, s.catalog);
        // The stock-in of 10 comes before the stock-out of 4, which leaves 6 bottles for the
        // clerks to work with. The two postings also make March's journals, input202403 and
        // output202403, whose privileges are asked for further down.
        const JournalLine in = Line(DateTime::Make(2024, 3, 5), 10, kSupplier);
        ASSERT_TRUE(ledger.PostStockInLine(in).ok);
        JournalLine out = Line(DateTime::Make(2024, 3, 7), 4, kCustomer);
        // Line worked out 2 * 4 = 8 at the purchase price. Sold at 3, the amount has to be set
        // along with the price, to 12.
        out.price = 3;
        out.amount = 12;
        ASSERT_TRUE(ledger.PostStockOutLine(out).ok);
    }

    // A user holding exactly these rights, logged in as their own role.
    std::unique_ptr<Session> Clerk(const std::string& name, const std::vector<Right>& rights) {
        // All flags start as false, so the clerk holds the listed rights and no other.
        RightFlags flags{};
        for (Right r : rights) flags[r] = true;
        // The administrator's session makes the user, then sets the password, and only then can
        // the clerk log in with it. Failures here are not fatal and the caller gets a session in
        // any case, so it checks the connection itself. Names must be new within the test.
        UserAdmin admin(admin_->db);
        const AdminResult added = admin.AddUser(name, flags);
        EXPECT_TRUE(added.ok) << added.text;
        EXPECT_TRUE(admin.SetPassword(name, "pw-" + name).ok);
        return std::make_unique<Session>(uri_, name, "pw-" + name);
    }

    // Whether the right's role holds the privilege, as the server answers it (for the cluster's
    // superuser): "t", "f", or the server's error.
    std::string Holds(Right right, const std::string& table, const std::string& privilege,
                      const std::string& column = "") {
        const std::string text = MakeConnectionText(uri_, "");
        // libpq reads names and values as two parallel arrays that end at a null pointer. The 1
        // passed with them lets the value of dbname be a whole connection string, which is then
        // taken apart. The text is held in a variable so that its c_str() is still valid during
        // the call.
        const char* keys[] = {"dbname", nullptr};
        const std::string source = DataSourceOf(text);
        const char* values[] = {source.c_str(), nullptr};
        PGconn* conn = PQconnectdbParams(keys, values, 1);
        const std::string role = roles::RightRole(database_, RightColumns()[right]);
        // The order is that of $1 to $4 in the statements below: role, table, column, privilege.
        const char* params[] = {role.c_str(), table.c_str(), column.c_str(), privilege.c_str()};
        // Both statements take the same four parameters. The table form has no use for the column
        // but still selects $3, since the server cannot work out the type of a parameter that the
        // statement does not mention. It comes back as a second field, which is not read.
        PGresult* r = PQexecParams(
            conn,
            column.empty() ? "SELECT has_table_privilege($1::text, $2::text, $4::text), $3::text"
                           : "SELECT has_column_privilege($1::text, $2::text, $3::text, $4::text)",
            4, nullptr, params, nullptr, nullptr, 0);
        // The answer is copied into a string before PQclear frees the result it points into. A
        // failed connection or an unknown table or role yields the error text, which equals
        // neither "t" nor "f", so it cannot pass for a missing privilege.
        const std::string answer = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                                       ? PQgetvalue(r, 0, 0)
                                       : PQerrorMessage(conn);
        PQclear(r);
        PQfinish(conn);
        return answer;
    }

    TempDir dir_;
    std::string uri_, database_;
    // Declared last and so destroyed first: the administrator's session goes before the folder and
    // the address it was made from.
    std::unique_ptr<Session> admin_;
};

// What a right's forms and charts do; its reports run for every right.
struct RightCase {
    Right right;
    // Left empty for a right that has only reports; the loop then skips this step.
    std::function<void(Session&)> run = {};
    // Undoing needs a posted line to undo, and posting belongs to the input or output right, so
    // the undo cases hold that one as well.
    std::vector<Right> alongside = {};  // rights the commands need as well
};

// The cases run in turn on one database, each as a new user, so what one leaves behind is there
// for the next. Each must keep the seeded goods, partners and seller usable under their names.
TEST_F(ServerRightPrivilegesTest, EachRightAloneDoesWhatItsCommandsDo) {
    using D = StockDirection;
    std::vector<RightCase> cases = {
        {RightInput,
         [](Session& s) {
             // Each posting in this list has a month of its own, May to August, and the imports
             // take October and November. The clerk's role must therefore be able to make a new
             // month's journal, not just write to an existing one.
             PostAndUndo(s, D::In, DateTime::Make(2024, 5, 2), false);
             ImportVoucherLine(s, "in,2024-10-02,采购入库,甲公司,饮料,可乐,A1,2,2\n");
         }},
        {RightOutput,
         [](Session& s) {
             // There is stock to take from: 6 bottles from the seed and 2 from the import before.
             // The bottle posted here is put back, the one imported below is not, which leaves 7.
             PostAndUndo(s, D::Out, DateTime::Make(2024, 6, 2), false);
             ImportVoucherLine(s, "out,2024-11-02,销售出库,乙公司,饮料,可乐,A1,1,3\n");
         }},
        {RightName, KeepCompany},
        {RightClient, KeepPartners},
        {RightGoods, KeepGoods},
        {RightTaster, KeepStaff},
        {RightFund, KeepFunds},
        {RightMode, KeepModes},
        {RightPrnt, KeepPrintFormats},
        {RightMisc, KeepSettings},
        {RightInputundo,
         [](Session& s) { PostAndUndo(s, D::In, DateTime::Make(2024, 7, 2), true); },
         {RightInput}},
        {RightOutputundo,
         [](Session& s) { PostAndUndo(s, D::Out, DateTime::Make(2024, 8, 2), true); },
         {RightOutput}},
        {RightStocksnum, [](Session& s) { GatherChart(s, ChartKind::StockQuantity); }},
        {RightStocksvalue, [](Session& s) { GatherChart(s, ChartKind::StockValue); }},
        {RightGraphday, [](Session& s) { GatherChart(s, ChartKind::DailySales); }},
        {RightGraphmonth, [](Session& s) { GatherChart(s, ChartKind::MonthlySales); }},
        {RightGraphyear, [](Session& s) { GatherChart(s, ChartKind::YearlySales); }},
    };
    // Every right not named above has only its reports (or needs nothing of its own: the users
    // on a server are the administrator's, the stock-out form's figures are the stock lines').
    for (int r = 0; r < kRightColumnCount; ++r) {
        // Adds the rights that are missing from the list, so a right added to the program later is
        // covered by its reports without a change here.
        const Right right = static_cast<Right>(r);
        if (std::none_of(cases.begin(), cases.end(),
                         [right](const RightCase& c) { return c.right == right; }))
            cases.push_back({right});
    }

    size_t reports = 0;
    int n = 0;
    for (const RightCase& c : cases) {
        const std::string column = RightColumns()[c.right];
        SCOPED_TRACE(column);
        std::vector<Right> rights = c.alongside;
        rights.push_back(c.right);
        // The running number keeps the names apart: u0, u1 and so on, one for each case.
        std::unique_ptr<Session> clerk = Clerk("u" + std::to_string(n++), rights);
        ASSERT_TRUE(clerk->db.IsConnected());
        if (c.run)
            c.run(*clerk);
        reports += RunReportsOf(*clerk, c.right);
        // The goods in/out detail report's flag shares gather's column.
        if (c.right == RightGather)
            reports += RunReportsOf(*clerk, RightGoodsFlowDetail);
        // Every user changes their own password.
        const AdminResult pw =
            UserAdmin(clerk->db).ChangePassword(clerk->user, clerk->password, "new", "new");
        // The password is changed last because clerk->password still holds the old one afterwards.
        EXPECT_TRUE(pw.ok) << pw.text;
    }
    // The sum is right only if each report was run under exactly one case. A report whose right no
    // case covers makes it too small, one run under two cases too large.
    EXPECT_EQ(reports, ReportCatalogue().size());
}

// The privileges a right does not need are not granted, on the tables of the set-up and on a
// month's journal that a clerk's posting made later.
TEST_F(ServerRightPrivilegesTest, ARightHoldsNoPrivilegeItsCommandsDoNotUse) {
    {
        // The journal for September is made by this clerk, not by the administrator, so the checks
        // below show whether the other rights' roles get their privileges on a table made that
        // way. The block ends the session before they begin.
        std::unique_ptr<Session> clerk = Clerk("poster", {RightInput});
        StockLedger ledger(clerk->db, clerk->catalog);
        ASSERT_TRUE(ledger.PostStockInLine(Line(DateTime::Make(2024, 9, 1), 1, kSupplier)).ok);
    }
    // With a column the question is about that column, without one about the whole table. That is
    // how the stocks right can hold UPDATE on one column of decimal and not on another. The answer
    // is compared as the server's text, "t" or "f".
    struct Held {
        Right right;
        const char* table;
        const char* privilege;
        const char* column;
        const char* answer;
    };
    for (const Held& h : {
             Held{RightInput, "input202409", "DELETE", "", "t"},
             Held{RightInput, "input202409", "UPDATE", "", "f"},
             Held{RightInput, "output202403", "SELECT", "", "f"},
             Held{RightInput, "warehouse", "DELETE", "", "f"},
             Held{RightOutput, "output202403", "DELETE", "", "t"},
             Held{RightOutput, "output202403", "UPDATE", "", "f"},
             Held{RightInputundo, "input202409", "DELETE", "", "f"},
             Held{RightOutputundo, "warehouse", "DELETE", "", "f"},
             Held{RightStocks, "decimal", "UPDATE", "stocks_zero", "t"},
             Held{RightStocks, "decimal", "UPDATE", "amount", "f"},
             Held{RightStocks, "input202409", "SELECT", "", "t"},
             Held{RightName, "name", "DELETE", "", "f"},
             Held{RightPrnt, "print_input", "DELETE", "", "f"},
             Held{RightGoods, "goodsimage", "UPDATE", "", "f"},
             Held{RightGoods, "warehouse", "INSERT", "", "f"},
             Held{RightGoods, "goodsmove", "INSERT", "", "t"},
             Held{RightGoods, "goodsmove", "UPDATE", "", "f"},
             Held{RightIndetail, "output202403", "SELECT", "", "f"},
             Held{RightStocksnum, "input202403", "SELECT", "", "f"},
         }) {
        SCOPED_TRACE(std::string(RightColumns()[h.right]) + " " + h.table + " " + h.privilege +
                     " " + h.column);
        // An error text fails both kinds of row, so an "f" that passes means that the role and the
        // table exist and the privilege is not held.
        EXPECT_EQ(Holds(h.right, h.table, h.privilege, h.column), h.answer);
    }
}

// What another right's command does is refused by the server itself, whatever the client.
TEST_F(ServerRightPrivilegesTest, AnotherRightsOperationIsRefusedByTheServer) {
    {
        // The core functions are called directly, with no form or menu in front of them that could
        // hold the command back, so the failure has to come from below.
        std::unique_ptr<Session> seller = Clerk("seller", {RightOutput});
        Partner p;
        p.Name() = "丙商行";
        EXPECT_FALSE(AddPartner(seller->db, true, PartnerType::Customer, p, {}).ok);
        EXPECT_FALSE(GoodsCatalog(seller->db).Delete(GoodsKey{kCategory, kGoods}).ok);
        StockLedger ledger(seller->db, seller->catalog);
        // The date lies in March, whose stock-in journal the seed has made already. The posting
        // would only have to write to existing tables, so the refusal does not hang on making a
        // new one.
        EXPECT_FALSE(ledger.PostStockInLine(Line(DateTime::Make(2024, 3, 8), 1, kSupplier)).ok);
        ReportRequest r = RequestFor(ReportOf(ReportId::StockInJournal));
        EXPECT_FALSE(RunReport(seller->db, seller->catalog, r).ok);
    }
    {
        // The goods right may add to goodsmove and rename goods that have stock, yet it must not
        // reach the stock-out journal, the print formats or the modes.
        std::unique_ptr<Session> keeper = Clerk("keeper", {RightGoods});
        StockLedger ledger(keeper->db, keeper->catalog);
        EXPECT_FALSE(ledger.PostStockOutLine(Line(DateTime::Make(2024, 3, 8), 1, kCustomer)).ok);
        EXPECT_FALSE(SavePrintItems(keeper->db, StockDirection::In, PrintItems{}));
        EXPECT_FALSE(AddMode(keeper->db, ModeTable::StockIn, "调拨", {}).ok);
    }
    {
        std::unique_ptr<Session> reader = Clerk("reader", {RightStocks});
        // Any outcome other than Saved counts as refused.
        EXPECT_FALSE(SaveCompany(reader->db, CompanyProfile{"x", "", "", ""},
                                 LoadCompany(reader->db), nullptr) == CompanySave::Saved);
        EXPECT_FALSE(AddFundEntry(reader->db, PartnerType::Supplier, 5, true, 1, kSupplier,
                                  DateTime::Make(2024, 3, 9), "")
                         .done);
        // Set up as in KeepSettings, where the same kind of save succeeds for the right that owns
        // it. What differs here is the user.
        AppState state;
        state.database = &reader->db;
        state.catalog = &reader->catalog;
        state.configPath = reader->dir.File("setup.ini");
        MiscForm form;
        form.quantityDecimals = "3";
        form.priceDecimals = "2";
        EXPECT_FALSE(SaveMiscSettings(state, form).ok);
    }
}

}  // namespace
