/*
 * Checks a name and password against table power and loads the rights that go with a login name.
 * Each function reads the whole table and compares names in C++, so matching is exact and follows
 * table order. CheckLogin may also write to the row it accepts, and the two LoadRights wrappers
 * differ in what they leave in AppState when no rights are found.
 */
#include "app/Login.h"

#include "app/AppState.h"
#include "data/CADODataBase.h"
#include "data/CADORecordset.h"
#include "data/PasswordHash.h"
#include "data/Schema.h"

namespace kestrel {

namespace {

// A field that cannot be read gives an empty string, the same as an empty field.
std::string ReadText(CADORecordset& rs, const std::string& column) {
    std::string value;
    if (!rs.ReadField(column, value)) value.clear();
    return value;
}

bool PasswordMatches(const std::string& stored, const std::string& typed) {
    // The order of the tests matters: an empty password is settled first, and a hashed one goes to
    // VerifyPassword before the plain comparison is reached. Stored empty and typed "abc" is a
    // refusal.
    if (stored.empty()) return typed.empty();
    if (IsHashedPassword(stored)) return VerifyPassword(stored, typed);
    return stored == typed;  // plain text kept by an older file
}

}  // namespace

std::optional<std::vector<std::string>> ListUsers(CADODataBase& database) {
    CADORecordset rs(database);
    if (!rs.OpenQuery("SELECT * FROM power")) return std::nullopt;
    std::vector<std::string> users;
    const long count = rs.RowCount();
    rs.ToFirst();
    for (long i = 0; i < count && !rs.AtEnd(); ++i) {
        users.push_back(ReadText(rs, "user"));
        rs.ToNext();
    }
    rs.CloseQuery();
    return users;
}

LoginCheck CheckLogin(CADODataBase& database, const std::string& name,
                      const std::string& password) {
    LoginCheck result;
    CADORecordset rs(database);
    if (!rs.OpenQuery("SELECT * FROM power")) {
        result.outcome = LoginCheck::TableFailed;
        return result;
    }
    const long count = rs.RowCount();
    rs.ToFirst();
    for (long i = 0; i < count && !rs.AtEnd(); ++i, rs.ToNext()) {
        if (ReadText(rs, "user") != name) continue;
        const std::string stored = ReadText(rs, "password");
        // A row with the right name but another password does not end the search; a later row of
        // the same name can still match.
        if (!PasswordMatches(stored, password)) continue;
        result.outcome = LoginCheck::Accepted;
        result.emptyPassword = stored.empty();
        if (!stored.empty() && !IsHashedPassword(stored)) {
            // Replace the plain-text password by its hashed form. The login stands even when
            // the row cannot be written now; the upgrade is tried again next time.
            const std::string hashed = HashPassword(password);
            if (!hashed.empty()) {
                rs.BeginEdit();
                if (rs.WriteField("password", hashed) && rs.SaveRow()) {
                    result.passwordUpgraded = true;
                } else {
                    // Drops the edit begun above, so the row keeps its plain-text password.
                    rs.CancelRow();
                }
            }
        }
        break;
    }
    rs.CloseQuery();
    return result;
}

std::optional<Rights> LoadRights(CADODataBase& database, const std::string& loginName) {
    Rights rights{};
    if (loginName == kAdministrator) {
        rights.fill(true);
        return rights;
    }
    CADORecordset rs(database);
    if (!rs.OpenQuery("SELECT * FROM power")) return std::nullopt;
    const auto& columns = RightColumns();
    const long count = rs.RowCount();
    rs.ToFirst();
    for (long i = 0; i < count && !rs.AtEnd(); ++i, rs.ToNext()) {
        if (ReadText(rs, "user") != loginName) continue;
        // The loop stops before RightGoodsFlowDetail because that flag has no column of its own;
        // it is copied from RightGather below.
        for (size_t r = 0; r < columns.size() && r < RightGoodsFlowDetail; ++r) {
            int value = 0;
            // An unreadable right column counts as not granted.
            if (!rs.ReadField(columns[r], value)) value = 0;
            rights[r] = value != 0;
        }
        rights[RightGoodsFlowDetail] = rights[RightGather];
        rs.CloseQuery();
        return rights;
    }
    rs.CloseQuery();
    return std::nullopt;
}

void LoadRightsAtStartup(AppState& state) {
    // Cleared first, so a missing database, an unopened table or an unknown name all leave no
    // rights set.
    state.rights = Rights{};
    if (state.loginName == kAdministrator) {
        state.rights.fill(true);
        return;
    }
    if (!state.database) return;
    if (auto rights = LoadRights(*state.database, state.loginName)) state.rights = *rights;
}

// Writes state.rights only once the new rights are known. The administrator needs no database.
bool LoadRightsOnSwitch(AppState& state) {
    if (state.loginName == kAdministrator) {
        state.rights.fill(true);
        return true;
    }
    if (!state.database) return false;
    if (auto rights = LoadRights(*state.database, state.loginName)) {
        state.rights = *rights;
        return true;
    }
    return false;
}

}  // namespace kestrel
