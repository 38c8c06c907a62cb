// The server enforces who may do what: kestrel-admin upgrade hands the tables to the owner role
// and gives every user a login role; kestrel-admin user manages users on both engines; a clerk
// logged in as their own role posts through the ledger within their rights and is refused by the
// server outside them, whatever program they use.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "core/app/Login.h"
#include "core/app/ServerAddress.h"
#include "core/app/ServerUsers.h"
#include "core/app/UserAdmin.h"
#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/ServerRoles.h"
#include "core/master/GoodsCatalog.h"
#include "core/stock/StockLedger.h"
#include "fixtures/AdminRun.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

TEST(ServerRoleNamesTest, NamesAreDeterministicDistinctAndFitTheServer) {
    EXPECT_EQ(roles::PersonRole("depot", "张三"), "depot/张三");
    EXPECT_EQ(roles::OwnerRole("depot"), "depot:owner");
    EXPECT_EQ(roles::RightRole("depot", "input"), "depot:input");
    // A user called "owner" is not the owner role; quotes and spaces are kept as they are.
    EXPECT_NE(roles::PersonRole("depot", "owner"), roles::OwnerRole("depot"));
    EXPECT_EQ(roles::PersonRole("depot", "a \"b\""), "depot/a \"b\"");
    // Long names keep whole characters and stay apart by their digest.
    const std::string longName(30, 'x');
    const std::string a =
        roles::PersonRole("depot", "收银员第一号收银员第一号收银员第一号收银员第一号A");
    const std::string b =
        roles::PersonRole("depot", "收银员第一号收银员第一号收银员第一号收银员第一号B");
    for (const std::string& name : {a, b}) {
        EXPECT_LE(name.size(), roles::kMaxRoleBytes);
        EXPECT_EQ(name.rfind("depot/收银员", 0), 0u) << name;
        const size_t tilde = name.find('~');
        ASSERT_NE(tilde, std::string::npos) << name;
        EXPECT_EQ(name.size() - tilde, 9u) << name;
        // No character cut in two before the digest.
        EXPECT_NE(static_cast<unsigned char>(name[tilde - 1]) & 0xC0, 0xC0) << name;
    }
    EXPECT_NE(a, b);
    EXPECT_EQ(a, roles::PersonRole("depot", "收银员第一号收银员第一号收银员第一号收银员第一号A"));
}

// The user tool on a file: the rows of power, through the rights dialog's checks.
TEST(AdminUserTest, ManagesTheRowsOfPowerOnAFile) {
    TestDatabase file(Engine::File);
    TempDir dir;
    const std::string db = file.Source();
    AdminOutcome o = RunAdmin({"user", "add", "张三", "--rights", "input,出库", "--db", db}, dir);
    ASSERT_EQ(o.status, 0) << o.err;
    o = RunAdmin({"user", "add", "张三", "--db", db}, dir);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("此用户名已经存在"), std::string::npos) << o.err;
    o = RunAdmin({"user", "rights", "张三", "--grant", "stocks", "--revoke", "output", "--db", db},
                 dir);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "张三: input,stocks\n修改成功！\n");
    o = RunAdmin({"user", "rights", "张三", "--rights", "inptu", "--db", db}, dir);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("\"inptu\""), std::string::npos) << o.err;
    o = RunAdminWithInput({"user", "password", "张三", "--db", db}, dir, "秘密 1\n");
    ASSERT_EQ(o.status, 0) << o.err;
    {
        OpenDatabase d(db);
        EXPECT_EQ(UserAdmin(d.db).CheckLogin("张三", "秘密 1").status, LoginStatus::Accepted);
        EXPECT_EQ(UserAdmin(d.db).CheckLogin("张三", "秘密").status, LoginStatus::Rejected);
    }
    o = RunAdmin({"user", "remove", "管理员", "--db", db}, dir);
    EXPECT_EQ(o.status, 1);
    o = RunAdmin({"user", "remove", "张三", "--db", db}, dir);
    ASSERT_EQ(o.status, 0) << o.err;
    OpenDatabase d(db);
    std::vector<std::string> users;
    ASSERT_TRUE(UserAdmin(d.db).ListUsers(users));
    EXPECT_EQ(users, std::vector<std::string>{kAdministrator});
}

// A connection of libpq's own, as psql would make it.
class Psql {
public:
    explicit Psql(const std::string& connectionText)
        : conn_(PQconnectdbParams(Keys(), Values(connectionText), 1)) {}
    ~Psql() { PQfinish(conn_); }
    bool Ok() const { return PQstatus(conn_) == CONNECTION_OK; }
    std::string Error() const { return PQerrorMessage(conn_); }
    // Empty when the statement ran, else the server's reason.
    std::string Run(const std::string& sql) {
        PGresult* r = PQexec(conn_, sql.c_str());
        const ExecStatusType s = PQresultStatus(r);
        std::string why = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK
                              ? ""
                              : std::string(PQresultErrorMessage(r));
        PQclear(r);
        return why;
    }

    // The first value of a query's first row as a number (-1 when it fails).
    long Count(const std::string& sql) {
        PGresult* r = PQexec(conn_, sql.c_str());
        const long n = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                           ? std::atol(PQgetvalue(r, 0, 0))
                           : -1;
        PQclear(r);
        return n;
    }
    std::string Literal(const std::string& text) {
        char* quoted = PQescapeLiteral(conn_, text.c_str(), text.size());
        std::string out = quoted ? quoted : "";
        PQfreemem(quoted);
        return out;
    }
    std::string Database() const { return PQdb(conn_); }

private:
    const char* const* Keys() {
        static const char* keys[] = {"dbname", "password", nullptr};
        return keys;
    }
    const char* const* Values(const std::string& text) {
        uri_ = DataSourceOf(text);
        password_ = DatabasePasswordOf(text);
        values_[0] = uri_.c_str();
        values_[1] = password_.c_str();
        values_[2] = nullptr;
        return values_;
    }
    std::string uri_, password_;
    const char* values_[3] = {};
    PGconn* conn_;
};

class ServerRolesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER(Engine::Server);
        uri_ = ServerCluster::Get().NewDatabase();
        ASSERT_FALSE(uri_.empty()) << ServerCluster::Get().Error();
        const AdminOutcome o = RunAdmin({"upgrade", "--no-backup", "--db", uri_}, dir_);
        ASSERT_EQ(o.status, 0) << o.err;
        ASSERT_NE(o.out.find("roles: "), std::string::npos) << o.out;
        ServerAddress address;
        ASSERT_EQ(ParseServerText(uri_, &address), ServerAddressError::None);
        ASSERT_TRUE(ServerCluster::Get().RequirePasswords(roles::EveryUserRole(address.database)));
    }
    AdminOutcome Tool(std::vector<std::string> args, const std::string* input = nullptr) {
        args.push_back("--db");
        args.push_back(uri_);
        return input ? RunAdminWithInput(args, dir_, *input) : RunAdmin(args, dir_);
    }
    void AddUser(const std::string& name, const std::string& rights, const std::string& password) {
        AdminOutcome o = Tool({"user", "add", name, "--rights", rights});
        ASSERT_EQ(o.status, 0) << o.err;
        const std::string line = password + "\n";
        o = Tool({"user", "password", name}, &line);
        ASSERT_EQ(o.status, 0) << o.err;
    }
    std::string As(const std::string& user, const std::string& password) const {
        return PersonConnectionText(uri_, user, password);
    }
    TempDir dir_;
    std::string uri_;
};

// The program's connection and catalog, logged in as a person (a connection text of theirs).
struct PersonDatabase {
    CADODataBase db;
    CADOXCatalog catalog;
    explicit PersonDatabase(const std::string& text) {
        EXPECT_TRUE(catalog.OpenCatalog(text));
        EXPECT_TRUE(db.Connect(text)) << db.LastErrorText();
    }
};

JournalLine Line(double quantity) {
    JournalLine l;
    l.date = DateTime::Make(2024, 3, 5);
    l.category = "饮料";
    l.goods = "可乐";
    l.unit = "瓶";
    l.mode = "采购入库";
    l.price = 2;
    l.quantity = quantity;
    l.amount = 2 * quantity;
    l.operatorName = "张三";
    return l;
}

TEST_F(ServerRolesTest, AClerkPostsWithinTheirRightsAndTheServerRefusesTheRest) {
    AddUser("张三", "input", "clerk-pw");
    // The password is the server's: a wrong one is refused before any table is read.
    EXPECT_FALSE(Psql(As("张三", "wrong")).Ok());
    // The path dialog takes a server that asks for a password the till does not hold: each
    // user brings their own at the login.
    const std::string tillText = DataSourceOf(As("张三", ""));
    EXPECT_EQ(ServerDatabaseProblem(tillText, ""), "");
    EXPECT_NE(ServerDatabaseProblem(tillText, "wrong"), "");
    {
        PersonDatabase clerk(As("张三", "clerk-pw"));
        ASSERT_TRUE(clerk.db.IsConnected());
        StockLedger ledger(clerk.db, clerk.catalog);
        // The month's journal is made by the owner's function: the clerk makes no table.
        const PostResult in = ledger.PostStockInLine(Line(10));
        ASSERT_TRUE(in.ok) << in.text;
        EXPECT_EQ(in.journalTable, "input202403");
        EXPECT_FALSE(ledger.PostStockOutLine(Line(1)).ok);
    }
    Psql psql(As("张三", "clerk-pw"));
    ASSERT_TRUE(psql.Ok()) << psql.Error();
    EXPECT_EQ(psql.Run("SELECT \"user\", input FROM power"), "");
    const char* denied = "permission denied";
    struct Refused {
        const char* sql;
        const char* says;
    };
    for (const Refused& r : {
             Refused{"SELECT password FROM power", denied},
             Refused{"SELECT * FROM power", denied},
             Refused{"UPDATE power SET password = NULL WHERE \"user\" = '管理员'", denied},
             Refused{"UPDATE power SET output = -1", denied},
             Refused{"INSERT INTO power (\"user\") VALUES ('x')", denied},
             Refused{"UPDATE input202403 SET amount = 0", denied},
             Refused{"DELETE FROM warehouse", denied},
             Refused{"CREATE TABLE input209901 (x int)", denied},
             Refused{"DROP TABLE input202403", "must be owner"},
             Refused{"SELECT kestrel_create_journal('power')", "not a journal table name"},
         }) {
        SCOPED_TRACE(r.sql);
        EXPECT_NE(psql.Run(r.sql).find(r.says), std::string::npos) << psql.Run(r.sql);
    }
    // Within the rights a change is allowed, and the trail names the clerk's role; the trail
    // itself no clerk can read or change.
    EXPECT_EQ(psql.Run("UPDATE warehouse SET amount = amount"), "");
    // The stock-in form's 撤消 takes a line out of the journal: the trail keeps it.
    EXPECT_EQ(psql.Run("DELETE FROM input202403"), "");
    EXPECT_NE(psql.Run("SELECT * FROM kestrel_audit"), "");
    EXPECT_NE(psql.Run("DELETE FROM kestrel_audit"), "");
    Psql super(MakeConnectionText(uri_, ""));
    const std::string role = roles::PersonRole(psql.Database(), "张三");
    EXPECT_EQ(super.Count("SELECT count(*) FROM kestrel_audit WHERE role = " + super.Literal(role) +
                          " AND tablename = 'input202403' AND operation = 'INSERT'"),
              1);
    EXPECT_EQ(super.Count("SELECT count(*) FROM kestrel_audit WHERE role = " + super.Literal(role) +
                          " AND tablename = 'warehouse' AND operation = 'UPDATE'"),
              1);  // the one above: the posting added its stock line
    EXPECT_EQ(super.Count("SELECT count(*) FROM kestrel_audit WHERE role = " + super.Literal(role) +
                          " AND tablename = 'input202403' AND operation = 'DELETE'"),
              1);
}

TEST_F(ServerRolesTest, RightsGrantedAndRevokedThroughTheToolChangeWhatTheServerAllows) {
    AddUser("李四", "input", "pw-李四");
    {
        PersonDatabase clerk(As("李四", "pw-李四"));
        StockLedger ledger(clerk.db, clerk.catalog);
        ASSERT_TRUE(ledger.PostStockInLine(Line(10)).ok);
        EXPECT_FALSE(ledger.PostStockOutLine(Line(1)).ok);
    }
    // A seller alone: stock-out without stock-in.
    ASSERT_EQ(Tool({"user", "rights", "李四", "--grant", "output", "--revoke", "input"}).status, 0);
    {
        PersonDatabase clerk(As("李四", "pw-李四"));
        StockLedger ledger(clerk.db, clerk.catalog);
        const PostResult out = ledger.PostStockOutLine(Line(1));
        EXPECT_TRUE(out.ok) << out.text;
        EXPECT_FALSE(ledger.PostStockInLine(Line(1)).ok);
    }
    ASSERT_EQ(Tool({"user", "rights", "李四", "--revoke", "output"}).status, 0);
    {
        PersonDatabase clerk(As("李四", "pw-李四"));
        StockLedger ledger(clerk.db, clerk.catalog);
        EXPECT_FALSE(ledger.PostStockInLine(Line(1)).ok);
        EXPECT_FALSE(ledger.PostStockOutLine(Line(1)).ok);
    }
    // A removed user's role is gone with the row.
    ASSERT_EQ(Tool({"user", "remove", "李四"}).status, 0);
    EXPECT_FALSE(Psql(As("李四", "pw-李四")).Ok());
}

// The goods right renames a goods with stock: its stock line and the record of the move, which
// the audit trail (its own role's since the upgrade) takes, so check finds nothing to explain.
TEST_F(ServerRolesTest, TheGoodsRightRenamesAGoodsWithStockAndRecordsTheMove) {
    AddUser("王五", "input,goods", "pw-王五");
    {
        PersonDatabase keeper(As("王五", "pw-王五"));
        GoodsCatalog catalog(keeper.db);
        GoodsFields f;
        f.group = "饮料";
        f.name = "可乐";
        f.unit = "瓶";
        ASSERT_TRUE(catalog.Add(f).ok);
        ASSERT_TRUE(StockLedger(keeper.db, keeper.catalog).PostStockInLine(Line(10)).ok);
        f.name = "可乐330";
        const GoodsResult r = catalog.Change(f, GoodsKey{"饮料", "可乐"});
        ASSERT_TRUE(r.ok) << r.text;
    }
    const AdminOutcome o = Tool({"check"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_EQ(o.out.find("UNEXPLAINED"), std::string::npos) << o.out;
}

TEST_F(ServerRolesTest, TheAdministratorManagesUsersInTheirOwnSessionAndLogsInAsThemselves) {
    const std::string pw = "admin-pw\n";
    ASSERT_EQ(Tool({"user", "password", kAdministrator}, &pw).status, 0);
    {
        // The administrator reads the audit trail, but not even they can change it or switch
        // its guard off: it belongs to a role nobody logs in as.
        Psql admin(As(kAdministrator, "admin-pw"));
        ASSERT_TRUE(admin.Ok()) << admin.Error();
        EXPECT_GE(admin.Count("SELECT count(*) FROM kestrel_audit"), 0);
        for (const char* sql : {"DELETE FROM kestrel_audit", "UPDATE kestrel_audit SET role = 'x'",
                                "ALTER TABLE kestrel_audit DISABLE TRIGGER ALL",
                                "DROP TABLE kestrel_audit", "TRUNCATE kestrel_audit"}) {
            SCOPED_TRACE(sql);
            EXPECT_NE(admin.Run(sql), "");
        }
        // What the tables belong to.
        EXPECT_EQ(admin.Count("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND "
                              "tablename IN ('power', 'warehouse') AND tableowner = " +
                              admin.Literal(roles::OwnerRole(admin.Database()))),
                  2);
        EXPECT_EQ(admin.Count("SELECT count(*) FROM pg_tables WHERE tablename = 'kestrel_audit' "
                              "AND tableowner = " +
                              admin.Literal(roles::AuditRole(admin.Database()))),
                  1);
    }
    AppState state;
    CADODataBase db;
    CADOXCatalog catalog;
    state.database = &db;
    state.catalog = &catalog;
    state.databasePath = uri_;
    state.personLogin = true;
    EXPECT_FALSE(AttemptLogin(state, kAdministrator, "wrong").accepted);
    EXPECT_FALSE(db.IsConnected());
    const LoginAttempt login = AttemptLogin(state, kAdministrator, "admin-pw");
    ASSERT_TRUE(login.accepted) << login.text;
    EXPECT_EQ(state.loginName, kAdministrator);
    UserAdmin admin(db);
    RightFlags flags{};
    flags[RightStocks] = true;
    ASSERT_TRUE(admin.AddUser("王五", flags).ok);
    ASSERT_TRUE(admin.SetPassword("王五", "pw5").ok);
    // The new user logs in as themselves; a switch of operator moves the connection to them.
    const LoginAttempt clerk = AttemptLogin(state, "王五", "pw5");
    ASSERT_TRUE(clerk.accepted) << clerk.text;
    EXPECT_EQ(state.loginName, "王五");
    roles::ServerRoleSession session(db);
    EXPECT_EQ(session.SessionRole(), roles::PersonRole(session.Database(), "王五"));
    // A clerk cannot manage users: the server refuses, and nothing changes.
    EXPECT_FALSE(UserAdmin(db).AddUser("赵六", flags).ok);
    EXPECT_FALSE(UserAdmin(db).SetPassword(kAdministrator, "taken").ok);
    // Their own password they may change; the server checks the old one.
    EXPECT_EQ(UserAdmin(db).ChangePassword("王五", "bad", "new5", "new5").text, "原密码不正确！");
    EXPECT_TRUE(UserAdmin(db).ChangePassword("王五", "pw5", "new5", "new5").ok);
    EXPECT_TRUE(Psql(As("王五", "new5")).Ok());
    EXPECT_FALSE(Psql(As("王五", "pw5")).Ok());
    // The program's own connection logs in with the new password from then on.
    KeepNewServerPassword(state, "new5");
    EXPECT_EQ(DatabasePasswordOf(state.connectionText), "new5");
    EXPECT_TRUE(db.IsConnected());
    EXPECT_EQ(roles::ServerRoleSession(db).SessionRole(), session.SessionRole());
}

}  // namespace
