// The rights dialog and the password dialog on real database files, driven through their
// controls offscreen; screenshots go to the build folder's screenshots/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/app/UserAdmin.h"
#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "core/data/PasswordHash.h"
#include "core/data/Schema.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "gui/app/CPasswordDlg.h"
#include "gui/app/CPowerDlg.h"
#include "gui/app/CSkin.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {
namespace {

using ui::FindControl;
using ui::MessageService;

// Runs the two dialogs against a database file made afresh for each test. The base fixture opens
// the file, hands it to the dialogs through state_ with the administrator logged in, and records
// messages. The rights tests share a CPowerDlg built in SetUp and read its status line; the
// password tests build their own CPasswordDlg and read the recorded messages. Effects are then
// checked past the dialogs, with UserAdmin or a direct query on the same open database.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // state_ only points at the database, which open_ holds; open_ is declared earlier and so
        // outlives state_.
        state_.database = &open_.db;
        state_.loginName = kAdministrator;
        MessageService::BeginScript();
    }
    void TearDown() override { MessageService::EndScript(); }

    // Makes the file and hands its path back, so that path_ can be initialised and the file exists
    // before open_, the next member, opens it.
    static std::string Made(const std::string& path) {
        test::MakeDatabase(path);
        return path;
    }
    // Returns the password column as it is stored, so a test can tell plain text from a hash. The
    // name goes in as a parameter and needs no quoting.
    std::string StoredPassword(const std::string& user) {
        CADORecordset rs(open_.db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM power WHERE [user] = ?", 0, {user}));
        std::string stored;
        rs.ReadField("password", stored);
        return stored;
    }

    test::TempDir dir_;
    std::string path_ = Made(dir_.File("Depot.mdb"));
    test::OpenDatabase open_{path_};
    AppState state_;
};

// The base SetUp must run first, because the dialog takes state_. The extra user is added before
// the dialog is built, so the list already holds two names when a test starts. The dialog is built
// but not shown here.
class PowerDlgTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The braces clear all the flags; without them the rights not set below would be
        // indeterminate.
        RightFlags flags{};
        flags[RightInput] = flags[RightStocks] = true;
        // No password is given, so this user starts with an empty one, which the password test
        // relies on.
        ASSERT_TRUE(UserAdmin(open_.db).AddUser("张三", flags).ok);
        dlg_ = std::make_unique<CPowerDlg>(state_, nullptr);
        users_ = FindControl<QTableWidget>(dlg_.get(), CPowerDlg::IdUserList);
        rights_ = FindControl<QTableWidget>(dlg_.get(), CPowerDlg::IdRightsList);
        name_ = FindControl<QLineEdit>(dlg_.get(), CPowerDlg::IdUserName);
        status_ = FindControl<QLineEdit>(dlg_.get(), CPowerDlg::IdStatus);
        ASSERT_TRUE(users_ && rights_ && name_ && status_);
    }
    // A failed ASSERT leaves only this helper, not the calling test, but it does keep a null
    // button from being clicked.
    void Click(int id) {
        QPushButton* b = FindControl<QPushButton>(dlg_.get(), id);
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }
    // Names in row order. The tests count on that order: row 0 is the administrator, row 1 the
    // user added in SetUp, and a user added later comes last.
    QStringList ListedUsers() const {
        QStringList names;
        for (int i = 0; i < users_->rowCount(); ++i) names << users_->item(i, 0)->text();
        return names;
    }
    // The right's number doubles as its row in the rights list, so RightInput is looked up
    // directly as a row.
    bool Checked(int right) const { return rights_->item(right, 0)->checkState() == Qt::Checked; }
    void SetChecked(int right, bool on) {
        rights_->item(right, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QString Status() const { return status_->text(); }

    std::unique_ptr<CPowerDlg> dlg_;
    // These four pointers are borrowed from dlg_, which owns the controls; they are valid only as
    // long as it lives.
    QTableWidget* users_ = nullptr;
    QTableWidget* rights_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* status_ = nullptr;
};

TEST_F(PowerDlgTest, OpensWithUsersAndFiftyUncheckedRights) {
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("权限分配"));
    EXPECT_EQ(ListedUsers(), (QStringList{QStringLiteral("管理员"), QStringLiteral("张三")}));
    EXPECT_EQ(users_->horizontalHeaderItem(0)->text(), QStringLiteral("姓名"));
    EXPECT_EQ(users_->columnWidth(0), 150);
    EXPECT_EQ(rights_->horizontalHeaderItem(0)->text(), QStringLiteral("权限"));
    EXPECT_EQ(rights_->columnWidth(0), 300);
    // An ASSERT, because with fewer rows item(49, 0) would be null and reading its text would
    // crash.
    ASSERT_EQ(rights_->rowCount(), 50);
    EXPECT_EQ(rights_->item(0, 0)->text(), QStringLiteral("入库"));
    EXPECT_EQ(rights_->item(49, 0)->text(), QStringLiteral("货品流水帐对比表"));
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(Checked(i)) << i;
    EXPECT_TRUE(status_->isReadOnly());
    // The rights shown are nobody's: no user is highlighted, also once the window shows.
    dlg_->show();
    // Showing a window can move focus into a table and make a row current; the pending events have
    // to run before the check means anything.
    QApplication::processEvents();
    EXPECT_TRUE(users_->selectedItems().isEmpty());
    EXPECT_EQ(users_->currentRow(), -1);

    // Clicking a user shows the name and the rights.
    users_->setCurrentCell(1, 0);
    EXPECT_EQ(name_->text(), QStringLiteral("张三"));
    EXPECT_TRUE(Checked(RightInput));
    EXPECT_TRUE(Checked(RightStocks));
    EXPECT_FALSE(Checked(RightOutput));
    EXPECT_TRUE(test::SaveScreenshot(dlg_.get(), QStringLiteral("power_dialog.png"),
                                     test::ShotSkin::Shipped));
}

// 设置密码 sets the selected user's password (asked twice); 改名 renames the selected user to
// the name in the field, after a question.
TEST_F(PowerDlgTest, SetPasswordAndRenameTheSelectedUser) {
    // No reply to a password question is prepared for this click, so the missing selection has to
    // be reported before anything is asked.
    Click(CPowerDlg::IdSetPassword);
    EXPECT_EQ(Status(), QStringLiteral("您还没有选择一个记录"));
    users_->setCurrentCell(1, 0);
    // Must be called before the click: the click runs the question as a modal dialog and returns
    // only once it is closed. The handler runs after this lambda has returned, so it captures the
    // texts by value.
    auto answer = [](const QString& first, const QString& second, bool shot) {
        test::WhenModal<QDialog>([=](QDialog* ask) {
            const QList<QLineEdit*> fields = ask->findChildren<QLineEdit*>();
            ASSERT_EQ(fields.size(), 2);
            fields[0]->setText(first);
            fields[1]->setText(second);
            if (shot) {
                EXPECT_TRUE(test::SaveScreenshot(ask, QStringLiteral("set_password_dialog.png"),
                                                 test::ShotSkin::Shipped));
            }
            ask->accept();
        });
    };
    answer("one", "two", false);
    Click(CPowerDlg::IdSetPassword);
    EXPECT_EQ(Status(), QStringLiteral("两次输入的密码不一致！"));
    // The two differing entries changed nothing: the empty password from SetUp still logs in.
    EXPECT_EQ(UserAdmin(open_.db).CheckLogin("张三", "").status, LoginStatus::Accepted);
    answer("秘密", "秘密", true);
    Click(CPowerDlg::IdSetPassword);
    EXPECT_EQ(Status(), QStringLiteral("密码修改成功！"));
    EXPECT_EQ(UserAdmin(open_.db).CheckLogin("张三", "秘密").status, LoginStatus::Accepted);
    // The old password must stop working, which shows that it was replaced.
    EXPECT_EQ(UserAdmin(open_.db).CheckLogin("张三", "").status, LoginStatus::Rejected);

    name_->setText(QStringLiteral("张三丰"));
    // Queued before the click, since the question is asked and answered while the click is being
    // handled.
    MessageService::QueueAnswer(true);
    Click(CPowerDlg::IdRename);
    EXPECT_EQ(Status(), QStringLiteral("改名成功！"));
    EXPECT_EQ(ListedUsers(), (QStringList{QStringLiteral("管理员"), QStringLiteral("张三丰")}));
    // The password set above works under the new name, so a rename keeps the rest of the user's
    // row.
    EXPECT_EQ(UserAdmin(open_.db).CheckLogin("张三丰", "秘密").status, LoginStatus::Accepted);
    // The administrator keeps their name.
    users_->setCurrentCell(0, 0);
    name_->setText(QStringLiteral("老板"));
    // A Yes is queued here too, so a refusal cannot be mistaken for a No to the question.
    MessageService::QueueAnswer(true);
    Click(CPowerDlg::IdRename);
    EXPECT_EQ(Status(), QStringLiteral("管理员用户不能改名！"));
}

// One long sequence on one database: the list grows from two names to three and shrinks back to
// two, and each step builds on what the previous one left in the fields.
TEST_F(PowerDlgTest, AddChangeAndDeleteThroughTheControls) {
    // Add with two rights.
    name_->setText(QStringLiteral("李四"));
    SetChecked(RightMisc, true);
    SetChecked(RightSeller, true);
    Click(CPowerDlg::IdAdd);
    EXPECT_EQ(Status(), QStringLiteral("添加成功！"));
    // The user added is the one highlighted, with the rights shown.
    ASSERT_EQ(users_->selectedItems().size(), 1);
    EXPECT_EQ(users_->selectedItems().first()->text(), QStringLiteral("李四"));
    EXPECT_TRUE(Checked(RightMisc));
    EXPECT_EQ(ListedUsers().last(), QStringLiteral("李四"));
    // The name is still in the field, so this second click tries to add a duplicate. The count
    // stays at three.
    Click(CPowerDlg::IdAdd);
    EXPECT_EQ(Status(), QStringLiteral("此用户名已经存在，不能重复添加！"));
    EXPECT_EQ(ListedUsers().size(), 3);

    RightFlags stored{};
    ASSERT_TRUE(UserAdmin(open_.db).LoadRights("李四", stored).ok);
    EXPECT_TRUE(stored[RightMisc]);
    EXPECT_TRUE(stored[RightSeller]);
    EXPECT_FALSE(stored[RightInput]);

    // Change: needs a selection, and the name cannot be edited.
    users_->clearSelection();
    Click(CPowerDlg::IdChange);
    EXPECT_EQ(Status(), QStringLiteral("您还没有选择一个记录"));
    users_->setCurrentCell(2, 0);
    EXPECT_TRUE(Checked(RightMisc));
    name_->setText(QStringLiteral("李五"));
    Click(CPowerDlg::IdChange);
    EXPECT_EQ(Status(), QStringLiteral("用户名不能修改！"));
    name_->setText(QStringLiteral("李四"));
    // One right is removed and another granted, so the change is checked in both directions.
    SetChecked(RightMisc, false);
    SetChecked(RightPaper, true);
    Click(CPowerDlg::IdChange);
    EXPECT_EQ(Status(), QStringLiteral("修改成功！"));
    // The array still holds RightMisc as true from the earlier load, so the check below also shows
    // that loading overwrites old flags.
    ASSERT_TRUE(UserAdmin(open_.db).LoadRights("李四", stored).ok);
    EXPECT_FALSE(stored[RightMisc]);
    EXPECT_TRUE(stored[RightPaper]);
    // The running program's rights are not touched.
    EXPECT_FALSE(state_.rights[RightPaper]);

    // Delete: the administrator never; No keeps the user; Yes deletes.
    name_->setText(QStringLiteral("管理员"));
    Click(CPowerDlg::IdDelete);
    EXPECT_EQ(Status(), QStringLiteral("管理员用户不能删除！"));
    // The refusal comes before any question, so nothing has been shown so far and the count of one
    // further down belongs to the next click alone.
    EXPECT_TRUE(MessageService::Shown().empty());

    name_->setText(QStringLiteral("李四"));
    MessageService::QueueAnswer(false);
    Click(CPowerDlg::IdDelete);
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown().back().text, QStringLiteral("您确定要删除李四吗？"));
    EXPECT_EQ(MessageService::Shown().back().caption, QStringLiteral("警告"));
    EXPECT_EQ(ListedUsers().size(), 3);

    MessageService::QueueAnswer(true);
    Click(CPowerDlg::IdDelete);
    EXPECT_EQ(Status(), QStringLiteral("删除成功！"));
    EXPECT_EQ(ListedUsers(), (QStringList{QStringLiteral("管理员"), QStringLiteral("张三")}));
    EXPECT_TRUE(users_->selectedItems().isEmpty());
    EXPECT_EQ(name_->text(), QStringLiteral("李四"));  // no other user loaded by the removal
    std::vector<std::string> users;
    // Read from the database, so the deletion is shown to have reached the table and not just the
    // list on screen.
    UserAdmin(open_.db).ListUsers(users);
    EXPECT_EQ(users, (std::vector<std::string>{kAdministrator, "张三"}));

    // A name not in the list (after Yes).
    name_->setText(QStringLiteral("张"));
    // The single character is the beginning of an existing name, so a search by prefix would find
    // 张三 and delete it; only a whole name may match.
    MessageService::QueueAnswer(true);
    Click(CPowerDlg::IdDelete);
    EXPECT_EQ(Status(), QStringLiteral("没有找到您要删除的用户名"));
    name_->clear();
    for (int id : {CPowerDlg::IdAdd, CPowerDlg::IdChange, CPowerDlg::IdDelete}) {
        // Cleared each time, or the text left by the previous button would satisfy the check.
        status_->clear();
        Click(id);
        EXPECT_EQ(Status(), QStringLiteral("用户名必须填写！")) << id;
    }
}

// Adds nothing to the base: each test builds its own dialog, because the row or the login name has
// to be changed first.
class PasswordDlgTest : public DialogTest {};

TEST_F(PasswordDlgTest, ChecksAndUpgradesLegacyPassword) {
    {
        // The inner block closes this recordset before the dialog works on the same row.
        CADORecordset rs(open_.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM power WHERE [user] = ?", 0, {kAdministrator}));
        rs.BeginEdit();
        // Stored as bare text, the older form that the dialog must still accept as the old
        // password.
        ASSERT_TRUE(rs.WriteField("password", "plain"));
        ASSERT_TRUE(rs.SaveRow());
    }
    CPasswordDlg dlg(state_, nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("修改登录密码"));
    auto* old = FindControl<QLineEdit>(&dlg, CPasswordDlg::IdOldPassword);
    auto* next = FindControl<QLineEdit>(&dlg, CPasswordDlg::IdNewPassword);
    auto* confirm = FindControl<QLineEdit>(&dlg, CPasswordDlg::IdConfirmation);
    auto* change = FindControl<QPushButton>(&dlg, CPasswordDlg::IdChange);
    ASSERT_TRUE(old && next && confirm && change);
    EXPECT_EQ(next->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(
        test::SaveScreenshot(&dlg, QStringLiteral("password_dialog.png"), test::ShotSkin::Shipped));

    // Each row fails for one reason. The first has equal but empty new passwords, the second a
    // correct old password with two different new ones, and the third only a wrong old password.
    struct Case {
        QString old, next, confirm, text;
    } cases[] = {
        {"plain", "", "", QStringLiteral("新密码必须填写！")},
        {"plain", "a1", "a2", QStringLiteral("两次输入的密码不一致！")},
        {"wrong", "a1", "a1", QStringLiteral("原密码不正确！")},
    };
    for (const Case& c : cases) {
        old->setText(c.old);
        next->setText(c.next);
        confirm->setText(c.confirm);
        MessageService::ClearShown();
        change->click();
        ASSERT_EQ(MessageService::Shown().size(), 1u) << c.text.toStdString();
        EXPECT_EQ(MessageService::Shown().back().kind, ui::ShownMessage::Warning);
        EXPECT_EQ(MessageService::Shown().back().text, c.text);
    }
    // Two of the refused attempts gave the right old password, yet the row is still plain text:
    // only a completed change turns it into a hash.
    EXPECT_EQ(StoredPassword(kAdministrator), "plain");

    old->setText("plain");
    next->setText(QStringLiteral("新的"));
    confirm->setText(QStringLiteral("新的"));
    MessageService::ClearShown();
    change->click();
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown().back().kind, ui::ShownMessage::Information);
    EXPECT_EQ(MessageService::Shown().back().text, QStringLiteral("密码修改成功！"));
    EXPECT_TRUE(dlg.isVisible());  // stays open
    EXPECT_TRUE(next->text().isEmpty());
    const std::string stored = StoredPassword(kAdministrator);
    EXPECT_TRUE(IsHashedPassword(stored));
    // The new password is checked through VerifyPassword, since the stored text is a hash and
    // cannot be compared with it directly.
    EXPECT_TRUE(VerifyPassword(stored, "新的"));
}

TEST_F(PasswordDlgTest, LoginUserWithoutRowFails) {
    // Set before the dialog is built. The new passwords below are equal and not empty, so they
    // pass the entry checks and the failure comes from the user having no row.
    state_.loginName = "没有这个人";
    CPasswordDlg dlg(state_, nullptr);
    FindControl<QLineEdit>(&dlg, CPasswordDlg::IdNewPassword)->setText("x");
    FindControl<QLineEdit>(&dlg, CPasswordDlg::IdConfirmation)->setText("x");
    FindControl<QPushButton>(&dlg, CPasswordDlg::IdChange)->click();
    EXPECT_EQ(MessageService::LastText(), QStringLiteral("密码修改失败！"));
}

}  // namespace
}  // namespace kestrel
