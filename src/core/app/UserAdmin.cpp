/*
 * Manages the users in table power: their rights, names, passwords and logins. The changes made by
 * an administrator share one pattern: check the input, open a transaction, find and write the row,
 * repeat the change on the server's roles, and commit last. A failure on the way returns before
 * the commit, so table and roles do not drift apart. On a database file, or a server without its
 * owner role, the role step succeeds without doing anything. Users who log in to the server as
 * themselves change their password through a separate path, and the login functions read the table
 * without a transaction.
 */
#include "core/app/UserAdmin.h"

#include "core/app/ServerUsers.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/app/CommandTable.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/Engine.h"
#include "core/data/PasswordHash.h"
#include "core/data/QueryTexts.h"
#include "core/data/Schema.h"
#include "core/data/ServerRoles.h"
#include "core/data/TransactionGuard.h"

namespace kestrel {

namespace {

// Opens the rows of one user name and moves to the first whose name is exactly that name
// (the engine's comparison need not be byte for byte). False when the query fails; found tells
// whether such a row is the current one.
// The user names and right columns of power, never its password column: on a server a user
// other than the administrator may read only those.
const std::string& UserRightsQuery() {
    // Built once, on the first call, from RightColumns, so the query follows the list of rights.
    // The brackets keep names such as user from being read as SQL keywords.
    static const std::string text = [] {
        std::string columns = "[user]";
        for (const std::string& right : RightColumns()) columns += ", [" + right + "]";
        return "SELECT " + columns + " FROM power";
    }();
    return text;
}

// Passing false for withPassword reads through UserRightsQuery, for callers that just look at a
// row. Those that go on to write or delete the row use the full query. The row found stays current
// in rs, ready for BeginEdit or DeleteRow.
bool OpenUserRow(CADORecordset& rs, const std::string& user, bool& found,
                 bool withPassword = true) {
    found = false;
    if (!(withPassword ? rs.OpenQuery(query::kUser, 0, {user})
                       : rs.OpenQuery(UserRightsQuery() + " WHERE [user] = ?", 0, {user})))
        return false;
    for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
        std::string name;
        rs.ReadField("user", name);
        // If the engine compares without regard to case, a search for "Anna" may also return
        // "anna". The exact test passes over that row, so no other user's row is changed.
        if (name == user) {
            found = true;
            return true;
        }
    }
    // The query worked but no row fits: true with found still false, which lets callers tell an
    // unknown user from a failed query.
    return true;
}

// Expects a row already opened by BeginAppend or BeginEdit and does not save it. It stops at the
// first column that fails; the caller then cancels the row, so a half-written set of rights is not
// kept.
bool WriteRights(CADORecordset& rs, const RightFlags& flags) {
    const auto& columns = RightColumns();
    for (int i = 0; i < kRightColumnCount; ++i) {
        if (!rs.WriteField(columns[i], flags[i] ? 1 : 0))
            return false;
    }
    return true;
}

void ReadRights(CADORecordset& rs, RightFlags& flags) {
    const auto& columns = RightColumns();
    for (int i = 0; i < kRightColumnCount; ++i) {
        // Reset for each column, so the value of one right cannot carry over to the next.
        int value = 0;
        rs.ReadField(columns[i], value);
        flags[i] = value != 0;
    }
}

}  // namespace

// Returns the label of each right at the index of its column. A right takes its own label if it
// has one, otherwise the label of the first command that asks for it, and an empty text when there
// is neither.
const std::array<const char*, kRightColumnCount>& RightLabels() {
    // A right is named as the command it allows (the reports' names are the catalogue's),
    // except these: the four rights of features inside the stock forms, and the sales
    // comparisons, which the rights dialog has always called 汇总.
    static const std::map<Right, const char*> ownLabels = {
        {RightGainday, "日销售汇总表"},
        {RightGainmonth, "月销售汇总表"},
        {RightGainyear, "年销售汇总表"},
        {RightGraphday, "日销售汇总图"},
        {RightGraphmonth, "月销售汇总图"},
        {RightGraphyear, "年销售汇总图"},
        {RightInputundo, "入库单据导入后具备撤消功能"},
        {RightOutputundo, "出库单据导入后具备撤消功能"},
        {RightStockprice, "出库窗口中显示库存均价"},
        {RightStockamount, "出库窗口中显示库存数量"},
    };
    static const std::array<std::string, kRightColumnCount> texts = [] {
        std::array<std::string, kRightColumnCount> t;
        for (int i = 0; i < kRightColumnCount; ++i) {
            const Right right = static_cast<Right>(i);
            if (auto own = ownLabels.find(right); own != ownLabels.end()) {
                t[i] = own->second;
                continue;
            }
            for (const CommandInfo& c : Commands()) {
                if (c.access == Access::Right && c.right == right) {
                    t[i] = CommandLabel(c);
                    break;
                }
            }
        }
        return t;
    }();
    // These pointers lead into texts, which has to be made first and is never changed afterwards,
    // so they stay valid until the program ends.
    static const std::array<const char*, kRightColumnCount> labels = [] {
        std::array<const char*, kRightColumnCount> l;
        for (int i = 0; i < kRightColumnCount; ++i) l[i] = texts[i].c_str();
        return l;
    }();
    return labels;
}

// Runs work on the server's roles, inside the transaction the caller has open. Success without
// calling work means there are no roles to keep in step. The error text comes in its own brackets
// because callers append it to their own message.
AdminResult UserAdmin::OnServerRoles(
    const std::function<bool(roles::ServerRoleSession&, std::string*)>& work) {
    if (!db_.OnServer())
        return {true, ""};
    roles::ServerRoleSession session(db_);
    if (!session.Ok())
        return {false, "（无法连接数据库服务器）"};
    if (!session.HasOwnerRole())
        return {true, ""};  // a database not yet set up with its roles: power alone
    std::string why;
    if (!work(session, &why))
        return {false, "（数据库服务器：" + why + "）"};
    return {true, ""};
}

bool UserAdmin::ListUsers(std::vector<std::string>& users) {
    // Cleared before the query, so a failure leaves an empty list and not the names of an earlier
    // call.
    users.clear();
    CADORecordset rs(db_);
    if (!rs.OpenQuery(UserRightsQuery()))
        return false;
    for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
        std::string name;
        rs.ReadField("user", name);
        users.push_back(name);
    }
    return true;
}

AdminResult UserAdmin::LoadRights(const std::string& user, RightFlags& flags) {
    // All rights are taken away first: when the user is not found or the query fails, the caller
    // is left with none and not with those of the user shown before.
    flags.fill(false);
    CADORecordset rs(db_);
    bool found = false;
    if (!OpenUserRow(rs, user, found, false) || !found)
        return {false, "没有找到该用户！"};
    ReadRights(rs, flags);
    return {true, ""};
}

AdminResult UserAdmin::AddUser(const std::string& user, const RightFlags& flags) {
    if (user.empty())
        return {false, "用户名必须填写！"};
    // The lookup and the new row under one lock: two machines never add the same user.
    TransactionGuard tx(db_);
    if (!tx.Active())
        return {false, "添加失败！" + tx.FailureText()};
    CADORecordset rs(db_);
    bool found = false;
    if (!OpenUserRow(rs, user, found))
        return {false, "添加失败！"};
    if (found)
        return {false, "此用户名已经存在，不能重复添加！"};
    if (!rs.BeginAppend())
        return {false, "添加失败！"};
    if (!rs.WriteField("user", user) || !WriteRights(rs, flags) || !rs.SaveRow()) {
        // The half-filled row is given up before the return, as is done after each failed write in
        // the functions below.
        rs.CancelRow();
        return {false, "添加失败！"};
    }
    // The role is made after the row and before the commit. If the server refuses it, for example
    // because the role exists already, the function returns without a commit and the new row does
    // not stay.
    if (const AdminResult role = OnServerRoles([&](roles::ServerRoleSession& s, std::string* why) {
            return CreateUserRole(s, user, flags, why);
        });
        !role.ok)
        return {false, "添加失败！" + role.text};
    if (!tx.Commit())
        return {false, "添加失败！" + tx.FailureText()};
    return {true, "添加成功！"};
}

// selectedUser is the entry chosen in the list, null when there is none. It has to equal the typed
// name, because this function changes rights alone; a new name goes through RenameUser.
AdminResult UserAdmin::ChangeRights(const std::string& user, const std::string* selectedUser,
                                    const RightFlags& flags) {
    if (user.empty())
        return {false, "用户名必须填写！"};
    if (selectedUser == nullptr)
        return {false, "您还没有选择一个记录"};
    if (*selectedUser != user)
        return {false, "用户名不能修改！"};
    // The row and the server's grants change together or not at all.
    TransactionGuard tx(db_);
    if (!tx.Active())
        return {false, "修改失败！" + tx.FailureText()};
    CADORecordset rs(db_);
    bool found = false;
    if (!OpenUserRow(rs, user, found) || !found)
        return {false, "修改失败！"};
    rs.BeginEdit();
    if (!WriteRights(rs, flags) || !rs.SaveRow()) {
        rs.CancelRow();
        return {false, "修改失败！"};
    }
    rs.CloseQuery();
    if (const AdminResult role = OnServerRoles([&](roles::ServerRoleSession& s, std::string* why) {
            return SetUserRoleRights(s, user, flags, why);
        });
        !role.ok)
        return {false, "修改失败！" + role.text};
    if (!tx.Commit())
        return {false, "修改失败！" + tx.FailureText()};
    return {true, "修改成功！"};
}

AdminResult UserAdmin::RenameUser(const std::string& from, const std::string& to) {
    if (to.empty())
        return {false, "用户名必须填写！"};
    // The name itself carries the power: LoadLoginRights grants every right to kAdministrator
    // without reading the table. Renaming a user to it would hand out all rights, and renaming it
    // away would leave no such row.
    if (from == kAdministrator || to == kAdministrator)
        return {false, "管理员用户不能改名！"};
    if (from == to)
        return {false, "新用户名与原用户名相同！"};
    TransactionGuard tx(db_);
    if (!tx.Active())
        return {false, "改名失败！" + tx.FailureText()};
    {
        // Looks for the new name inside the transaction, so it cannot be taken between this check
        // and the write. The block ends this recordset before the row to be renamed is opened.
        CADORecordset taken(db_);
        bool found = false;
        if (!OpenUserRow(taken, to, found, false))
            return {false, "改名失败！"};
        if (found)
            return {false, "此用户名已经存在，不能重复添加！"};
    }
    CADORecordset rs(db_);
    bool found = false;
    if (!OpenUserRow(rs, from, found))
        return {false, "改名失败！"};
    if (!found)
        return {false, "没有找到该用户！"};
    rs.BeginEdit();
    if (!rs.WriteField("user", to) || !rs.SaveRow()) {
        rs.CancelRow();
        return {false, "改名失败！"};
    }
    rs.CloseQuery();
    if (const AdminResult role = OnServerRoles([&](roles::ServerRoleSession& s, std::string* why) {
            return RenameUserRole(s, from, to, why);
        });
        !role.ok)
        return {false, "改名失败！" + role.text};
    if (!tx.Commit())
        return {false, "改名失败！" + tx.FailureText()};
    return {true, "改名成功！"};
}

// Checks the name alone, without reading the table, so it can be asked before the user is made to
// confirm. An empty text means the deletion may go on; DeleteUser asks again itself.
std::string UserAdmin::CheckDelete(const std::string& user) const {
    if (user.empty())
        return "用户名必须填写！";
    if (user == kAdministrator)
        return "管理员用户不能删除！";
    return {};
}

AdminResult UserAdmin::DeleteUser(const std::string& user, const std::vector<std::string>& listed) {
    if (std::string check = CheckDelete(user); !check.empty())
        return {false, check};
    // listed holds the names the caller knows of; one that is not among them is refused before a
    // transaction is opened.
    if (std::find(listed.begin(), listed.end(), user) == listed.end()) {
        return {false, "没有找到您要删除的用户名"};
    }
    TransactionGuard tx(db_);
    if (!tx.Active())
        return {false, "删除失败！" + tx.FailureText()};
    CADORecordset rs(db_);
    bool found = false;
    // The conditions are tested from left to right, so DeleteRow runs only when the exact row has
    // been found and is current.
    if (!OpenUserRow(rs, user, found) || !found || !rs.DeleteRow()) {
        return {false, "删除失败！"};
    }
    rs.CloseQuery();
    if (const AdminResult role = OnServerRoles([&](roles::ServerRoleSession& s, std::string* why) {
            return DropUserRole(s, user, why);
        });
        !role.ok)
        return {false, "删除失败！" + role.text};
    if (!tx.Commit())
        return {false, "删除失败！" + tx.FailureText()};
    return {true, "删除成功！"};
}

// Checks the new password first, then takes one of two ways: a user logged in to the server under
// their own role changes that role's password, all others the hash in power.
AdminResult UserAdmin::ChangePassword(const std::string& loginName, const std::string& oldPassword,
                                      const std::string& newPassword,
                                      const std::string& confirmation) {
    if (newPassword.empty() || confirmation.empty())
        return {false, "新密码必须填写！"};
    if (newPassword != confirmation)
        return {false, "两次输入的密码不一致！"};
    if (IsOwnServerLogin(loginName))
        return ChangeOwnServerPassword(loginName, oldPassword, newPassword);
    // The old password is checked and the new one written under one lock.
    TransactionGuard tx(db_);
    if (!tx.Active())
        return {false, "密码修改失败！" + tx.FailureText()};
    CADORecordset rs(db_);
    if (!rs.OpenQuery(query::kUsers))
        return {false, "密码修改失败！"};
    for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
        std::string name;
        rs.ReadField("user", name);
        if (name != loginName)
            continue;
        std::string stored;
        rs.ReadField("password", stored);
        // The first row with this name decides. A wrong old password ends the function here,
        // before anything is written.
        if (!VerifyPassword(stored, oldPassword))
            return {false, "原密码不正确！"};
        const std::string hashed = HashPassword(newPassword);
        // An empty hash means that hashing failed. Storing it would leave the user with an empty
        // password, so the old one is kept.
        if (hashed.empty())
            return {false, "密码修改失败！"};
        rs.BeginEdit();
        if (!rs.WriteField("password", hashed) || !rs.SaveRow()) {
            rs.CancelRow();
            return {false, "密码修改失败！"};
        }
        rs.CloseQuery();
        if (!tx.Commit())
            return {false, "密码修改失败！" + tx.FailureText()};
        return {true, "密码修改成功！"};
    }
    return {false, "密码修改失败！"};
}

// True when the session's role is the one that belongs to loginName in this database. A session
// opened under a shared or other role gives false, and so does a database file.
bool UserAdmin::IsOwnServerLogin(const std::string& loginName) {
    if (!db_.OnServer())
        return false;
    roles::ServerRoleSession session(db_);
    return session.Ok() &&
           session.SessionRole() == roles::PersonRole(session.Database(), loginName);
}

AdminResult UserAdmin::ChangeOwnServerPassword(const std::string& loginName,
                                               const std::string& oldPassword,
                                               const std::string& newPassword) {
    // The server checks the old password: a second connection is made with it.
    {
        // The new connection serves as the test alone and is released at the end of the block,
        // before the transaction begins. SQLITE_AUTH stands for a refused password; any other
        // failure, such as a server that cannot be reached, is reported with its reason.
        std::shared_ptr<engine::Connection> probe;
        std::string why;
        const int rc = OpenEngineConnection(
            MakeConnectionText(DataSourceOf(db_.ConnectionText()), oldPassword), probe, &why);
        if (rc == SQLITE_AUTH)
            return {false, "原密码不正确！"};
        if (rc != SQLITE_OK)
            return {false, "密码修改失败！" + why};
    }
    TransactionGuard tx(db_);
    if (!tx.Active())
        return {false, "密码修改失败！" + tx.FailureText()};
    // The administrator's row keeps the password's hash too (for a copy onto a file); the other
    // users cannot change power, and their server role is what logs them in.
    if (loginName == kAdministrator) {
        CADORecordset rs(db_);
        bool found = false;
        const std::string hashed = HashPassword(newPassword);
        if (hashed.empty() || !OpenUserRow(rs, loginName, found) || !found)
            return {false, "密码修改失败！"};
        rs.BeginEdit();
        if (!rs.WriteField("password", hashed) || !rs.SaveRow()) {
            rs.CancelRow();
            return {false, "密码修改失败！"};
        }
        rs.CloseQuery();
    }
    roles::ServerRoleSession session(db_);
    std::string why;
    // Comes after the administrator's row and before the commit, so hash and server password
    // change together. When the role's password cannot be set, the new hash is not committed
    // either.
    if (!SetUserRolePassword(session, loginName, newPassword, &why))
        return {false, "密码修改失败！（数据库服务器：" + why + "）"};
    if (!tx.Commit())
        return {false, "密码修改失败！" + tx.FailureText()};
    return {true, "密码修改成功！"};
}

// Sets a password without asking for the old one, unlike ChangePassword. The row gets the hash,
// while the role step is given the password itself, and both belong to the same transaction.
AdminResult UserAdmin::SetPassword(const std::string& user, const std::string& newPassword) {
    if (newPassword.empty())
        return {false, "新密码必须填写！"};
    TransactionGuard tx(db_);
    if (!tx.Active())
        return {false, "密码修改失败！" + tx.FailureText()};
    CADORecordset rs(db_);
    bool found = false;
    if (!OpenUserRow(rs, user, found))
        return {false, "密码修改失败！"};
    if (!found)
        return {false, "没有找到该用户！"};
    const std::string hashed = HashPassword(newPassword);
    if (hashed.empty())
        return {false, "密码修改失败！"};
    rs.BeginEdit();
    if (!rs.WriteField("password", hashed) || !rs.SaveRow()) {
        rs.CancelRow();
        return {false, "密码修改失败！"};
    }
    rs.CloseQuery();
    if (const AdminResult role = OnServerRoles([&](roles::ServerRoleSession& s, std::string* why) {
            return SetUserRolePassword(s, user, newPassword, why);
        });
        !role.ok)
        return {false, "密码修改失败！" + role.text};
    if (!tx.Commit())
        return {false, "密码修改失败！" + tx.FailureText()};
    return {true, "密码修改成功！"};
}

// Goes through all rows and accepts the first in which both name and password fit. An unknown name
// and a wrong password give the same Rejected, while TableFailed means the users could not be
// read.
LoginResult UserAdmin::CheckLogin(const std::string& user, const std::string& password) {
    CADORecordset rs(db_);
    if (!rs.OpenQuery(query::kUsers))
        return {LoginStatus::TableFailed, false};
    for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
        std::string name;
        rs.ReadField("user", name);
        if (name != user)
            continue;
        std::string stored;
        rs.ReadField("password", stored);
        if (!VerifyPassword(stored, password))
            continue;
        if (!stored.empty() && !IsHashedPassword(stored)) {
            // A plain-text password of an older file: keep only its hashed form from now on.
            const std::string hashed = HashPassword(password);
            if (!hashed.empty()) {
                // Runs only after the password has been verified. If the row cannot be written,
                // for instance in a read-only file, the change is dropped and the login still
                // succeeds; the next login tries again.
                rs.BeginEdit();
                if (!rs.WriteField("password", hashed) || !rs.SaveRow())
                    rs.CancelRow();
            }
        }
        // stored still holds what the row had before any rewriting, so the second value is true
        // only for a user whose password was empty.
        return {LoginStatus::Accepted, stored.empty()};
    }
    return {LoginStatus::Rejected, false};
}

// The administrator gets every right without a look at the table. For other users rights is
// changed only once their row is found, so a false result leaves it as the caller passed it.
bool UserAdmin::LoadLoginRights(const std::string& user, Rights& rights) {
    if (user == kAdministrator) {
        rights.fill(true);
        return true;
    }
    CADORecordset rs(db_);
    if (!rs.OpenQuery(UserRightsQuery()))
        return false;
    for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
        std::string name;
        rs.ReadField("user", name);
        if (name != user)
            continue;
        RightFlags flags{};
        ReadRights(rs, flags);
        for (int i = 0; i < kRightColumnCount; ++i) rights[i] = flags[i];
        // This right is not taken from a column of its own but follows RightGather. It is set
        // after the loop so that the loop cannot overwrite it.
        rights[RightGoodsFlowDetail] = flags[RightGather];
        return true;
    }
    return false;
}

}  // namespace kestrel
