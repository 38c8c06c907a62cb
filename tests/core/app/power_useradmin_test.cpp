// Users and rights in table power on a real database file: the rights dialog's operations, the
// password change and the login check with its upgrade of plain-text passwords.
#include <gtest/gtest.h>

#include "core/app/UserAdmin.h"
#include "core/data/CADORecordset.h"
#include "core/data/PasswordHash.h"
#include "core/data/Schema.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

// Each test gets its own new database file in a temporary folder and works through one connection,
// open_, which admin_ and the helpers share. StoredPassword and StorePlainPassword go past
// UserAdmin straight to table power, so a test can see the raw stored text or plant a plain-text
// password that UserAdmin itself would store as a hash. Users reads the names back through
// UserAdmin, in the order it lists them.
class UserAdminTest : public ::testing::Test {
protected:
    // Hands the path back so that the file is made inside the initializer of path_, before open_
    // opens it. Static, because it runs while the fixture's members are still being constructed.
    static std::string Made(const std::string& path) {
        test::MakeDatabase(path);
        return path;
    }

    // Gives "" both for an empty password and for a user with no row, so a check against "" proves
    // something only where the user is known to exist.
    std::string StoredPassword(const std::string& user) {
        CADORecordset rs(open_.db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM power WHERE [user] = ?", 0, {user}));
        std::string stored;
        if (rs.RowCount() > 0)
            rs.ReadField("password", stored);
        return stored;
    }
    // Exactly one row must match, as the edit goes to the recordset's current row. A failed ASSERT
    // here leaves only this helper; the calling test carries on.
    void StorePlainPassword(const std::string& user, const std::string& plain) {
        CADORecordset rs(open_.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM power WHERE [user] = ?", 0, {user}));
        ASSERT_EQ(rs.RowCount(), 1);
        rs.BeginEdit();
        ASSERT_TRUE(rs.WriteField("password", plain));
        ASSERT_TRUE(rs.SaveRow());
    }
    std::vector<std::string> Users() {
        std::vector<std::string> users;
        EXPECT_TRUE(admin_.ListUsers(users));
        return users;
    }

    // The order of these members matters: the folder comes first, then the file in it, the
    // connection, and the UserAdmin on that connection. Destruction runs backwards, so the
    // connection goes before its folder.
    test::TempDir dir_;
    std::string path_ = Made(dir_.File("Depot.mdb"));
    test::OpenDatabase open_{path_};
    UserAdmin admin_{open_.db};
};

// Four rights set and the others false through the empty braces, so a comparison shows a right
// that was lost as well as one that was added.
RightFlags SomeRights() {
    RightFlags flags{};
    flags[RightInput] = flags[RightGather] = flags[RightSeller] = flags[RightWasteaccount] = true;
    return flags;
}

// Labels and columns are parallel lists under one index. Checking both at 49 catches an entry put
// into one list and not the other, which would shift the rights behind it.
TEST(RightLabelsTest, FiftyLabelsInDialogOrder) {
    ASSERT_EQ(RightColumns().size(), 50u);
    EXPECT_STREQ(RightLabels()[0], "入库");
    EXPECT_STREQ(RightLabels()[RightPower], "权限分配");
    EXPECT_STREQ(RightLabels()[RightSeller], "采购员/销售员业务报表");
    EXPECT_STREQ(RightLabels()[49], "货品流水帐对比表");
    EXPECT_EQ(RightColumns()[49], "wasteaccount");
}

TEST_F(UserAdminTest, AddedUserKeepsItsRightsAndHasNoPassword) {
    // A new database already holds the administrator's row, so the expected lists begin with that
    // name.
    EXPECT_EQ(Users(), std::vector<std::string>{kAdministrator});
    const AdminResult added = admin_.AddUser("张三", SomeRights());
    EXPECT_TRUE(added.ok);
    EXPECT_EQ(added.text, "添加成功！");
    EXPECT_EQ(Users(), (std::vector<std::string>{kAdministrator, "张三"}));

    RightFlags loaded{};
    // Starts with every flag true, so LoadRights has to clear the 46 rights the user lacks and not
    // merely set the four it has.
    loaded.fill(true);
    EXPECT_TRUE(admin_.LoadRights("张三", loaded).ok);
    EXPECT_EQ(loaded, SomeRights());
    EXPECT_EQ(StoredPassword("张三"), "");

    // A user without a password gets in with an empty one; emptyPassword lets the caller tell this
    // from an ordinary login.
    const LoginResult login = admin_.CheckLogin("张三", "");
    EXPECT_EQ(login.status, LoginStatus::Accepted);
    EXPECT_TRUE(login.emptyPassword);
}

TEST_F(UserAdminTest, AddRefusesEmptyAndDuplicateNamesButNamesAreExact) {
    EXPECT_EQ(admin_.AddUser("", {}).text, "用户名必须填写！");
    ASSERT_TRUE(admin_.AddUser("Li", {}).ok);
    EXPECT_EQ(admin_.AddUser("Li", SomeRights()).text, "此用户名已经存在，不能重复添加！");
    EXPECT_EQ(admin_.AddUser(kAdministrator, {}).text, "此用户名已经存在，不能重复添加！");
    // Different case and a trailing space make other names.
    EXPECT_TRUE(admin_.AddUser("li", {}).ok);
    EXPECT_TRUE(admin_.AddUser("Li ", {}).ok);
    // The names come back in the order they were added, with the trailing space kept.
    EXPECT_EQ(Users(), (std::vector<std::string>{kAdministrator, "Li", "li", "Li "}));

    RightFlags flags{};
    // "LI" equals none of the stored spellings, so a lookup that ignored case would wrongly find a
    // row here.
    EXPECT_EQ(admin_.LoadRights("LI", flags).text, "没有找到该用户！");
}

TEST_F(UserAdminTest, QuoteInNameIsPlainData) {
    // Both kinds of quote and the SQL comment mark: pasted into a statement's text, the name would
    // end the literal early. Adding, loading and deleting must each take it as a value.
    const std::string name = "O'Brien\" --";
    ASSERT_TRUE(admin_.AddUser(name, SomeRights()).ok);
    RightFlags flags{};
    EXPECT_TRUE(admin_.LoadRights(name, flags).ok);
    EXPECT_EQ(flags, SomeRights());
    EXPECT_TRUE(admin_.DeleteUser(name, Users()).ok);
    EXPECT_EQ(Users(), std::vector<std::string>{kAdministrator});
}

TEST_F(UserAdminTest, ChangeRightsChecksSelectionAndName) {
    ASSERT_TRUE(admin_.AddUser("王五", {}).ok);
    // The pointer stands for the row selected in the dialog, and nullptr means that none is. A
    // change goes through only when the typed name equals the selected one.
    const std::string selected = "王五";
    EXPECT_EQ(admin_.ChangeRights("", &selected, SomeRights()).text, "用户名必须填写！");
    EXPECT_EQ(admin_.ChangeRights("王五", nullptr, SomeRights()).text, "您还没有选择一个记录");
    EXPECT_EQ(admin_.ChangeRights("王六", &selected, SomeRights()).text, "用户名不能修改！");
    RightFlags flags{};
    admin_.LoadRights("王五", flags);
    EXPECT_EQ(flags, RightFlags{});  // nothing written by the refused changes

    const AdminResult changed = admin_.ChangeRights("王五", &selected, SomeRights());
    EXPECT_TRUE(changed.ok);
    EXPECT_EQ(changed.text, "修改成功！");
    admin_.LoadRights("王五", flags);
    EXPECT_EQ(flags, SomeRights());

    // The administrator's rights can be changed as well.
    const std::string admin = kAdministrator;
    EXPECT_TRUE(admin_.ChangeRights(admin, &admin, SomeRights()).ok);
}

TEST_F(UserAdminTest, ChangeOrDeleteOfRowGoneMeanwhileFails) {
    ASSERT_TRUE(admin_.AddUser("赵六", {}).ok);
    // Taken before the other connection deletes the row, so the name still passes DeleteUser's
    // check against the list and the failure comes from the missing row: "删除失败！" and not the text
    // for an unlisted name.
    const std::vector<std::string> listed = Users();
    {
        // Another machine deletes the user.
        test::OpenDatabase other(path_);
        UserAdmin otherAdmin(other.db);
        ASSERT_TRUE(otherAdmin.DeleteUser("赵六", listed).ok);
    }
    const std::string selected = "赵六";
    EXPECT_EQ(admin_.ChangeRights("赵六", &selected, SomeRights()).text, "修改失败！");
    EXPECT_EQ(admin_.DeleteUser("赵六", listed).text, "删除失败！");
}

TEST_F(UserAdminTest, DeleteChecks) {
    ASSERT_TRUE(admin_.AddUser("钱七", {}).ok);
    EXPECT_EQ(admin_.CheckDelete(""), "用户名必须填写！");
    // CheckDelete returns the reason for refusing, or "" when the user may be deleted. DeleteUser
    // refuses the administrator with the same text, so it does not depend on the caller asking
    // first.
    EXPECT_EQ(admin_.CheckDelete(kAdministrator), "管理员用户不能删除！");
    EXPECT_EQ(admin_.DeleteUser(kAdministrator, Users()).text, "管理员用户不能删除！");
    EXPECT_EQ(admin_.CheckDelete("钱七"), "");
    // The name must be one of the listed users, exactly.
    EXPECT_EQ(admin_.DeleteUser("钱七", {kAdministrator}).text, "没有找到您要删除的用户名");
    EXPECT_EQ(admin_.DeleteUser("钱七 ", Users()).text, "没有找到您要删除的用户名");
    const AdminResult deleted = admin_.DeleteUser("钱七", Users());
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.text, "删除成功！");
    EXPECT_EQ(Users(), std::vector<std::string>{kAdministrator});
}

TEST_F(UserAdminTest, PasswordChangeChecksInOrderAndChangesNothingOnFailure) {
    StorePlainPassword(kAdministrator, "old");
    // An empty field is reported before a mismatch: "abc" with an empty confirmation gives the
    // text for a missing password, not the one for two different entries.
    struct Case {
        const char *old, *next, *confirm, *text;
    } cases[] = {
        {"old", "", "", "新密码必须填写！"},       {"old", "abc", "", "新密码必须填写！"},
        {"old", "", "abc", "新密码必须填写！"},    {"old", "abc", "abd", "两次输入的密码不一致！"},
        {"wrong", "abc", "abc", "原密码不正确！"}, {"", "abc", "abc", "原密码不正确！"},
    };
    for (const Case& c : cases) {
        const AdminResult r = admin_.ChangePassword(kAdministrator, c.old, c.next, c.confirm);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.text, c.text);
    }
    EXPECT_EQ(StoredPassword(kAdministrator), "old");
    // An unknown user gets the general failure text, not the one for a wrong old password.
    EXPECT_EQ(admin_.ChangePassword("nobody", "", "abc", "abc").text, "密码修改失败！");
}

TEST_F(UserAdminTest, PasswordChangeStoresHashAndUpgradesLegacyPassword) {
    StorePlainPassword(kAdministrator, "legacy");
    const AdminResult r = admin_.ChangePassword(kAdministrator, "legacy", "新密码1", "新密码1");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "密码修改成功！");
    const std::string stored = StoredPassword(kAdministrator);
    EXPECT_TRUE(IsHashedPassword(stored)) << stored;
    EXPECT_EQ(stored.find("新密码1"), std::string::npos);
    EXPECT_EQ(admin_.CheckLogin(kAdministrator, "新密码1").status, LoginStatus::Accepted);
    EXPECT_EQ(admin_.CheckLogin(kAdministrator, "legacy").status, LoginStatus::Rejected);
    // A second change verifies against the hash.
    EXPECT_EQ(admin_.ChangePassword(kAdministrator, "legacy", "x", "x").text, "原密码不正确！");
    EXPECT_TRUE(admin_.ChangePassword(kAdministrator, "新密码1", "x", "x").ok);
}

TEST_F(UserAdminTest, LoginUpgradesPlainTextPasswordAndComparesExactly) {
    ASSERT_TRUE(admin_.AddUser("Sun", SomeRights()).ok);
    StorePlainPassword("Sun", "pw");
    EXPECT_EQ(admin_.CheckLogin("sun", "pw").status, LoginStatus::Rejected);
    EXPECT_EQ(admin_.CheckLogin("Sun", "PW").status, LoginStatus::Rejected);
    EXPECT_EQ(admin_.CheckLogin("Sun", "").status, LoginStatus::Rejected);
    EXPECT_EQ(StoredPassword("Sun"), "pw");  // a refused login changes nothing

    // Only an accepted login replaces the plain text with its hash, since only then is the typed
    // password known to be the right one. The second login below is checked against that hash.
    const LoginResult ok = admin_.CheckLogin("Sun", "pw");
    EXPECT_EQ(ok.status, LoginStatus::Accepted);
    EXPECT_FALSE(ok.emptyPassword);
    EXPECT_TRUE(IsHashedPassword(StoredPassword("Sun")));
    EXPECT_EQ(admin_.CheckLogin("Sun", "pw").status, LoginStatus::Accepted);
}

TEST_F(UserAdminTest, LoginRightsOfUserAdministratorAndUnknownName) {
    ASSERT_TRUE(admin_.AddUser("周八", SomeRights()).ok);
    Rights rights{};
    ASSERT_TRUE(admin_.LoadLoginRights("周八", rights));
    for (int i = 0; i < kRightColumnCount; ++i) EXPECT_EQ(rights[i], SomeRights()[i]) << i;
    EXPECT_TRUE(rights[RightGoodsFlowDetail]);  // follows gather

    Rights all{};
    ASSERT_TRUE(admin_.LoadLoginRights(kAdministrator, all));
    for (bool r : all) EXPECT_TRUE(r);

    // One flag is set beforehand to show that a failed load leaves the caller's array as it was.
    Rights kept{};
    kept[RightMisc] = true;
    EXPECT_FALSE(admin_.LoadLoginRights("nobody", kept));
    EXPECT_TRUE(kept[RightMisc]);
}

}  // namespace
}  // namespace kestrel
