#pragma once
// Users and their rights in table power: the work of the rights dialog (list, add, change
// rights, delete), the password change and the login check. Every user name is passed to the
// queries as a parameter value and compared byte for byte.
//
// Passwords are stored as Argon2id strings. A stored value in any other form is a password
// kept as plain text by an older file: it is compared as plain text and replaced by its hashed
// form at that user's next successful login or password change. An empty (null) password is
// the password of a user added by the rights dialog.
//
// On a server set up with its roles (ServerUsers.h) every change here changes the user's server
// role in the same transaction: adding makes it, a change of rights grants and revokes, deleting
// drops it, a password is also set as the role's. There a user logs in as that role and the
// server checks the password; only the administrator's session can manage other users.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/common/Rights.h"

namespace kestrel {

class CADODataBase;
namespace roles {
class ServerRoleSession;
}

inline constexpr int kRightColumnCount = 50;

// The labels of the 50 rights in the order of the rights dialog; the columns are RightColumns().
const std::array<const char*, kRightColumnCount>& RightLabels();

// The 50 right columns of one user, in the order of the rights dialog.
using RightFlags = std::array<bool, kRightColumnCount>;

// Outcome of one operation: ok, and the text shown for it (status line or message box).
struct AdminResult {
    bool ok = false;
    std::string text;
};

enum class LoginStatus { Accepted, Rejected, TableFailed };

struct LoginResult {
    LoginStatus status = LoginStatus::Rejected;
    bool emptyPassword = false;  // accepted with an empty stored password
};

class UserAdmin {
public:
    explicit UserAdmin(CADODataBase& database) : db_(database) {}

    // Every user of table power in table order. False when the table cannot be opened.
    bool ListUsers(std::vector<std::string>& users);

    // The right columns of a user clicked in the list. Not ok with "没有找到该用户！" when no row
    // has that name (the flags are then all clear).
    AdminResult LoadRights(const std::string& user, RightFlags& flags);

    // 添加: a new row with the name and the flags, and an empty password.
    AdminResult AddUser(const std::string& user, const RightFlags& flags);

    // 修改: writes the flags of the selected user. selectedUser is the name of the row selected
    // in the list, or null when none is selected; the edit's name must still be that name.
    AdminResult ChangeRights(const std::string& user, const std::string* selectedUser,
                             const RightFlags& flags);

    // 改名: the user's row takes the new name (the administrator keeps theirs); on a server the
    // user's role is renamed with it and keeps its password.
    AdminResult RenameUser(const std::string& from, const std::string& to);

    // 删除, before the question: the checks on the name alone (empty text when it may go on).
    std::string CheckDelete(const std::string& user) const;
    // 删除, after the user said Yes: the name must be one of the listed users (exact), then its
    // row is deleted.
    AdminResult DeleteUser(const std::string& user, const std::vector<std::string>& listed);

    // 修改 of the password dialog for the login user: the current password must match the
    // stored one, both new fields filled and equal; the new password is stored hashed.
    AdminResult ChangePassword(const std::string& loginName, const std::string& oldPassword,
                               const std::string& newPassword, const std::string& confirmation);

    // The administrator's (or the tool's) setting of a user's password: stored hashed in the
    // user's row and, on a server set up with its roles, as the user's server password.
    AdminResult SetPassword(const std::string& user, const std::string& newPassword);

    // The login check: the first row in table order whose user equals the name exactly and
    // whose password matches. A matching plain-text password is replaced by its hashed form
    // (a failure to store it does not refuse the login).
    LoginResult CheckLogin(const std::string& user, const std::string& password);

    // The login user's 51 rights flags: all set for the administrator; otherwise the right
    // columns of the first row with that name (the 51st from gather). False, with the flags
    // untouched, when no row matches or the table cannot be read.
    bool LoadLoginRights(const std::string& user, Rights& rights);

private:
    // Whether the session is logged in to the server as that user's own role.
    bool IsOwnServerLogin(const std::string& loginName);
    AdminResult ChangeOwnServerPassword(const std::string& loginName,
                                        const std::string& oldPassword,
                                        const std::string& newPassword);
    // On a server set up with its roles, runs the work on a user's role inside the open
    // transaction; elsewhere nothing is to be done. Not ok with the server's reason.
    AdminResult OnServerRoles(
        const std::function<bool(roles::ServerRoleSession&, std::string*)>& work);
    CADODataBase& db_;
};

}  // namespace kestrel
