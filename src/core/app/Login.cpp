#include "core/app/Login.h"

#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/Schema.h"

namespace kestrel {

std::optional<std::vector<std::string>> ListLoginUsers(AppState& state) {
    if (!state.database)
        return std::nullopt;
    std::vector<std::string> users;
    if (!UserAdmin(*state.database).ListUsers(users))
        return std::nullopt;
    return users;
}

LoginAttempt AttemptLogin(AppState& state, const std::string& name, const std::string& password) {
    LoginAttempt attempt;
    attempt.text = kLoginFailedText;
    if (!state.database)
        return attempt;
    const LoginResult result = UserAdmin(*state.database).CheckLogin(name, password);
    if (result.status != LoginStatus::Accepted)
        return attempt;
    state.loginName = name;
    attempt.accepted = true;
    attempt.emptyPassword = result.emptyPassword;
    attempt.text.clear();
    return attempt;
}

void LoadRightsAtStartup(AppState& state) {
    Rights rights{};
    if (state.loginName == kAdministrator) {
        rights.fill(true);
    } else if (state.database) {
        Rights loaded{};
        if (UserAdmin(*state.database).LoadLoginRights(state.loginName, loaded))
            rights = loaded;
    }
    state.rights = rights;
}

bool LoadRightsOnSwitch(AppState& state) {
    if (state.loginName == kAdministrator) {
        state.rights.fill(true);
        return true;
    }
    if (!state.database)
        return false;
    Rights loaded{};
    if (!UserAdmin(*state.database).LoadLoginRights(state.loginName, loaded))
        return false;
    state.rights = loaded;
    return true;
}

}  // namespace kestrel
