#pragma once
// Logging in at start-up and at a switch of operator: the login check of table power (through
// UserAdmin, which also upgrades plain-text passwords of older files) and loading the login
// user's rights into the application state. Plain C++, no Qt.
#include <optional>
#include <string>
#include <vector>

#include "core/app/UserAdmin.h"

namespace kestrel {

struct AppState;

inline constexpr const char* kLoginFailedText = "登录失败！";
inline constexpr const char* kDatabaseFailedText = "数据库无法打开！";
// The hint of the login to a server whose users are its roles: the password is the user's own,
// checked by the server.
inline constexpr const char* kServerLoginHintText =
    "请选择或输入用户名，再输入您自己的密码。\n密码由数据库服务器核对；忘记了请找管理员重设。";
inline constexpr const char* kLoginHintText =
    "请选择用户名，输入密码后点击“登录”。\n第一次使用时请以“管理员”登录，初始密码为空。";

// Every user of table power in table order; nullopt when the table cannot be opened.
std::optional<std::vector<std::string>> ListLoginUsers(AppState& state);
// What the login dialog says when the users cannot be listed: "数据库无法打开！" and the engine's
// reason for the read that failed, in words (a server that is not running, ...).
std::string LoginUsersFailureText(const AppState& state);

// The login check for the typed name and password. When accepted, the name becomes the login
// name of state. Text is empty when accepted, else "登录失败！".
struct LoginAttempt {
    bool accepted = false;
    bool emptyPassword = false;  // accepted with an empty stored password
    std::string text;
};
LoginAttempt AttemptLogin(AppState& state, const std::string& name, const std::string& password);

// The connection text that logs in to the database server of serverText as the user's own role
// (ServerRoles.h: the database's name and the user's), with the password given apart from the
// address. Empty when serverText is not a server's text this program accepts.
std::string PersonConnectionText(const std::string& serverText, const std::string& user,
                                 const std::string& password);

// The login on a server whose users are its roles (AppState::personLogin): the server checks the
// password. A connection is made as the user first; only when it is accepted, and the user has a
// row in power, do the program's connection and catalog move to it (the previous login's stay
// as they were otherwise). Text: "登录失败！", or why the server could not be used.
LoginAttempt AttemptServerLogin(AppState& state, const std::string& name,
                                const std::string& password);

// After the user changed their own password on such a server: the program's connection and
// catalog log in with the new one from now on (a connection made again after a lost one too).
void KeepNewServerPassword(AppState& state, const std::string& newPassword);

// Start-up: the login user's rights; all clear when no row matches.
void LoadRightsAtStartup(AppState& state);
// Switch of operator: the new login user's rights; left as they were when no row matches.
// Returns whether the flags were replaced.
bool LoadRightsOnSwitch(AppState& state);

}  // namespace kestrel
