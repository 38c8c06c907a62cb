#pragma once
// The login check against table power, loading the login user's rights, and the upgrade of
// plain-text passwords of older files to their hashed form. Plain C++, no Qt.
#include <optional>
#include <string>
#include <vector>

#include "app/Rights.h"

namespace kestrel {

class CADODataBase;
struct AppState;

// Every user of table power in table order; nullopt when the table cannot be opened.
std::optional<std::vector<std::string>> ListUsers(CADODataBase& database);

struct LoginCheck {
    enum Outcome { Accepted, Refused, TableFailed } outcome = Refused;
    bool passwordUpgraded = false;  // a plain-text password was replaced by its hashed form
    bool emptyPassword = false;     // accepted with an empty stored password
};

// Walks power in table order: the first row whose user equals name exactly (case-sensitive,
// untrimmed) and whose stored password matches is accepted. A stored password that is not in
// hashed form is compared as plain text and, on success, replaced by its hashed form. An
// empty stored password matches only an empty typed password.
LoginCheck CheckLogin(CADODataBase& database, const std::string& name,
                      const std::string& password);

// The rights of a login name: all set for the administrator; otherwise the 50 right columns
// of the first row whose user equals the name exactly, and the 51st flag from gather.
// nullopt when no row matches or the table cannot be opened.
std::optional<Rights> LoadRights(CADODataBase& database, const std::string& loginName);

// Start-up: the login user's rights, all clear when no row matches.
void LoadRightsAtStartup(AppState& state);
// Switch of operator: the new user's rights; left as they were when no row matches. Returns
// whether the flags were replaced.
bool LoadRightsOnSwitch(AppState& state);

inline constexpr const char* kLoginFailedText = "登陆失败！";
inline constexpr const char* kDatabaseFailedText = "数据库无法打开！";

}  // namespace kestrel
