// Logging in: exact user names, the administrator, empty and legacy plain-text passwords, and
// loading the login user's rights at start-up and at a switch of operator.
#include <gtest/gtest.h>

#include "core/app/Login.h"
#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "core/data/PasswordHash.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

// Runs logins and rights loading against a database file made afresh for each test. AddUser writes
// rows of table power directly, StoredPassword reads the password column back, and the calls under
// test work on state_, which points into the open database. That lets a test compare three things
// after a call: the returned attempt, the login name or rights in state_, and what the table now
// holds.
class LoginTest : public ::testing::Test {
protected:
    // The database is made at path_ before it is opened there. state_ then receives plain pointers
    // into *db_, so db_ must not be replaced while state_ is in use.
    void SetUp() override {
        test::MakeDatabase(path_);
        db_ = std::make_unique<test::OpenDatabase>(path_);
        state_.database = &db_->db;
        state_.catalog = &db_->catalog;
    }
    // Stores the password exactly as given: pass HashPassword(...) for a hashed row, or plain text
    // for a legacy one. Each name in rights is a column of power that is set to 1. A failed ASSERT
    // here leaves only this helper, and the calling test runs on.
    void AddUser(const std::string& user, const std::string& password,
                 const std::vector<std::string>& rights) {
        CADORecordset rs(db_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM power"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("user", user);
        if (!password.empty())
            rs.WriteField("password", password);
        for (const auto& r : rights) rs.WriteField(r, 1);
        ASSERT_TRUE(rs.SaveRow());
    }
    std::string StoredPassword(const std::string& user) {
        CADORecordset rs(db_->db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM power WHERE [user] = ?", 0, {user}));
        std::string value;
        rs.ReadField("password", value);
        return value;
    }

    // The order of these members matters. path_ is built from dir_, and destruction runs
    // backwards, so state_ goes before the database it points into, and the database before its
    // folder.
    test::TempDir dir_;
    std::string path_ = dir_.File("Depot.mdb");
    std::unique_ptr<test::OpenDatabase> db_;
    AppState state_;
};

TEST_F(LoginTest, NamesMatchExactlyAndPasswordsMustMatch) {
    AddUser("Clerk", HashPassword("pw"), {});
    struct Case {
        const char* name;
        const char* password;
        bool accepted;
    } cases[] = {
        {"Clerk", "pw", true},   {"clerk", "pw", false}, {"Clerk ", "pw", false},
        {" Clerk", "pw", false}, {"Clerk", "PW", false}, {"Clerk", "", false},
        {"管理员", "", true},    {"管理员", "x", false}, {"nobody", "", false},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a refusal can be seen to leave the name alone: "clerk" with
        // "pw" must still read "before", while "Clerk" with "pw" replaces it.
        state_.loginName = "before";
        const LoginAttempt attempt = AttemptLogin(state_, c.name, c.password);
        EXPECT_EQ(attempt.accepted, c.accepted) << c.name << "/" << c.password;
        EXPECT_EQ(state_.loginName, c.accepted ? c.name : "before") << c.name;
        EXPECT_EQ(attempt.text, c.accepted ? "" : "登录失败！") << c.name;
    }
    EXPECT_TRUE(AttemptLogin(state_, "管理员", "").emptyPassword);
    EXPECT_FALSE(AttemptLogin(state_, "Clerk", "pw").emptyPassword);
}

TEST_F(LoginTest, LegacyPlainPasswordIsUpgradedAtTheNextLogin) {
    AddUser("old", "secret", {});
    EXPECT_FALSE(AttemptLogin(state_, "old", "wrong").accepted);
    EXPECT_EQ(StoredPassword("old"), "secret");  // a failed login changes nothing
    EXPECT_TRUE(AttemptLogin(state_, "old", "secret").accepted);
    const std::string stored = StoredPassword("old");
    EXPECT_TRUE(IsHashedPassword(stored));
    // Rules out a stored value that passes as hashed yet still contains the plain text.
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    // This login is checked against the upgraded value, so it shows that the password survives the
    // change of form.
    EXPECT_TRUE(AttemptLogin(state_, "old", "secret").accepted);
    EXPECT_FALSE(AttemptLogin(state_, "old", "Secret").accepted);
}

TEST_F(LoginTest, UserAddedWithoutPasswordLogsInWithEmptyPassword) {
    AddUser("new", "", {});
    EXPECT_FALSE(AttemptLogin(state_, "new", "anything").accepted);
    const LoginAttempt attempt = AttemptLogin(state_, "new", "");
    EXPECT_TRUE(attempt.accepted);
    EXPECT_TRUE(attempt.emptyPassword);
    // Unlike a legacy plain password, an empty one is not rewritten as a hash by an accepted
    // login.
    EXPECT_EQ(StoredPassword("new"), "");
}

TEST_F(LoginTest, RightsAtStartUpAndAtASwitchOfOperator) {
    AddUser("clerk", "", {"input", "gather", "wasteaccount"});
    // The administrator gets every right whatever the row says.
    state_.loginName = "管理员";
    // Loading the administrator first sets every flag, so the flags found clear for the clerk
    // below must have been cleared by the second load.
    LoadRightsAtStartup(state_);
    for (bool r : state_.rights) EXPECT_TRUE(r);

    state_.loginName = "clerk";
    LoadRightsAtStartup(state_);
    EXPECT_TRUE(state_.rights[RightInput]);
    EXPECT_TRUE(state_.rights[RightWasteaccount]);
    EXPECT_TRUE(state_.rights[RightGather]);
    EXPECT_TRUE(state_.rights[RightGoodsFlowDetail]);  // follows gather
    EXPECT_FALSE(state_.rights[RightOutput]);
    EXPECT_FALSE(state_.rights[RightSeller]);

    // A login name without a row: all clear at start-up, unchanged at a switch.
    state_.loginName = "ghost";
    // These are still the clerk's flags, some set and some clear, so an unchanged result cannot be
    // mistaken for a cleared or a filled one.
    const Rights before = state_.rights;
    EXPECT_FALSE(LoadRightsOnSwitch(state_));
    EXPECT_EQ(state_.rights, before);
    LoadRightsAtStartup(state_);
    for (bool r : state_.rights) EXPECT_FALSE(r);
}

TEST_F(LoginTest, ListsUsersInTableOrderAndReportsAMissingTable) {
    // "b" goes in before "a" so that a sorted list would fail. The administrator's row comes with
    // the new database.
    AddUser("b", "", {});
    AddUser("a", "", {});
    const auto users = ListLoginUsers(state_);
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(*users, (std::vector<std::string>{"管理员", "b", "a"}));

    test::TempDir other;
    test::MakeOlderDatabase(other.File("old.mdb"), {{"power"}, {}});
    test::OpenDatabase old(other.File("old.mdb"));
    AppState oldState;
    oldState.database = &old.db;
    // A missing table gives no value at all, which a caller can tell from an empty list of users.
    EXPECT_FALSE(ListLoginUsers(oldState).has_value());
    EXPECT_FALSE(AttemptLogin(oldState, "管理员", "").accepted);
}

}  // namespace
}  // namespace kestrel
