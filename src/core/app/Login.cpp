/*
 * Checks a typed name and password, makes the accepted user the login user of the application
 * state, and loads that user's rights. AttemptLogin branches on state.personLogin: either the
 * server judges the password when a connection is opened as the user's own role, or UserAdmin
 * checks it over the connection already open. Neither path touches state.rights. One of the two
 * rights loaders, which go by state.loginName, has to run after an accepted login, or the rights
 * stay those of the previous user.
 */
#include "core/app/Login.h"

#include "core/app/ServerAddress.h"
#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Engine.h"
#include "core/data/EngineErrors.h"
#include "core/data/Schema.h"
#include "core/data/ServerRoles.h"

namespace kestrel {

std::optional<std::vector<std::string>> ListLoginUsers(AppState& state) {
    if (!state.database)
        return std::nullopt;
    std::vector<std::string> users;
    if (!UserAdmin(*state.database).ListUsers(users))
        return std::nullopt;
    return users;
}

std::string LoginUsersFailureText(const AppState& state) {
    std::string text = kDatabaseFailedText;
    const std::shared_ptr<engine::Connection> connection =
        state.database ? state.database->EngineConnection() : nullptr;
    // Without a connection, or with one that reports no error, the text stays the general sentence
    // alone.
    if (connection && connection->ErrorCode() != SQLITE_OK)
        text += "\n" + EngineReasonText(connection->ErrorCode(), connection->ErrorMessage(),
                                        ReasonOriginOf(connection.get()));
    return text;
}

std::string PersonConnectionText(const std::string& serverText, const std::string& user,
                                 const std::string& password) {
    ServerAddress address;
    if (ParseServerText(serverText, &address) != ServerAddressError::None)
        return {};
    // Only the user is replaced: the address parsed from serverText keeps its other parts, and a
    // user already named there gives way to the role.
    address.user = roles::PersonRole(address.database, user);
    return MakeConnectionText(ServerText(address), password);
}

LoginAttempt AttemptServerLogin(AppState& state, const std::string& name,
                                const std::string& password) {
    LoginAttempt attempt;
    attempt.text = kLoginFailedText;
    // An empty password is refused here without asking the server, while the table check in
    // AttemptLogin can accept one and reports it through emptyPassword.
    if (name.empty() || password.empty() || !state.database)
        return attempt;
    const std::string text = PersonConnectionText(state.databasePath, name, password);
    if (text.empty())
        return attempt;
    {
        // The server's answer first, on a connection of its own: the program's connection stays
        // the previous login's until this one is accepted.
        CADODataBase probe;
        if (!probe.Connect(text)) {
            // SQLITE_AUTH means the login itself was refused, so the plain failure text set above
            // stays. Other codes say the server could not be used, and their reason is shown.
            if (probe.LastErrorCode() != SQLITE_AUTH)
                attempt.text = std::string(kDatabaseFailedText) + "\n" +
                               EngineReasonText(static_cast<int>(probe.LastErrorCode()),
                                                probe.LastErrorDescription(), ReasonOrigin::Server);
            return attempt;
        }
        // Loaded only to prove that the user has a row; the values are dropped, and state.rights
        // waits for the rights loaders.
        Rights rights{};
        if (!UserAdmin(probe).LoadLoginRights(name, rights))
            return attempt;  // a role without a user row is no user of the program
    }
    CADODataBase& db = *state.database;
    if (!db.Connect(text)) {
        attempt.text = std::string(kDatabaseFailedText) + "\n" +
                       EngineReasonText(static_cast<int>(db.LastErrorCode()),
                                        db.LastErrorDescription(), ReasonOrigin::Server);
        return attempt;
    }
    if (state.catalog)
        state.catalog->OpenCatalog(text);
    // Written only after the program's own connection has been accepted, so a failed attempt
    // leaves the login name and connection text as they were.
    state.connectionText = text;
    state.databaseOpen = true;
    state.loginName = name;
    attempt.accepted = true;
    attempt.text.clear();
    return attempt;
}

void KeepNewServerPassword(AppState& state, const std::string& newPassword) {
    if (!state.personLogin || !state.database)
        return;
    // The address comes from databasePath and the role from loginName, so this works only after
    // loginName has been set by a login.
    const std::string text = PersonConnectionText(state.databasePath, state.loginName, newPassword);
    if (text.empty() || !state.database->Connect(text))
        return;
    if (state.catalog)
        state.catalog->OpenCatalog(text);
    state.connectionText = text;
}

LoginAttempt AttemptLogin(AppState& state, const std::string& name, const std::string& password) {
    if (state.personLogin)
        return AttemptServerLogin(state, name, password);
    LoginAttempt attempt;
    attempt.text = kLoginFailedText;
    if (!state.database)
        return attempt;
    const LoginResult result = UserAdmin(*state.database).CheckLogin(name, password);
    // Any status but Accepted gives the same text, whatever the cause.
    if (result.status != LoginStatus::Accepted)
        return attempt;
    state.loginName = name;
    attempt.accepted = true;
    attempt.emptyPassword = result.emptyPassword;
    attempt.text.clear();
    return attempt;
}

void LoadRightsAtStartup(AppState& state) {
    // Starts with every flag clear, so a failed load replaces older rights with none.
    // LoadRightsOnSwitch keeps them instead.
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
    // Filled apart from the state, so that a failed load cannot leave state.rights half changed.
    Rights loaded{};
    if (!UserAdmin(*state.database).LoadLoginRights(state.loginName, loaded))
        return false;
    state.rights = loaded;
    return true;
}

}  // namespace kestrel
