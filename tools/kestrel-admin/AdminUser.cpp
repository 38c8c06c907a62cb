// kestrel-admin user add|rights|password|remove NAME ... --db PATH-OR-SERVER
// What the rights dialog (用户管理) does, for a shop's scripted set-up: on a file the rows of
// power; on a server set up with its roles also the user's login role and its grants, in the
// same transaction. Passwords are read from the terminal (asked twice, not shown) or, when
// standard input is not a terminal, from its first line: never from the command line, where
// other users of the machine (ps) and the shell's history would see them.
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "AdminSubcommand.h"
#include "core/app/UserAdmin.h"
#include "core/data/CADODataBase.h"
#include "core/data/Schema.h"

namespace kestrel::admin {
namespace {

// Right names: the column names of power ("input", "outdetail") or the dialog's labels ("入库"),
// comma separated; "all" and "none" as said.
bool ParseRights(const std::string& list, RightFlags& flags, std::string& unknown) {
    // These two words count only as the whole list: in "all,input" the "all" is looked up like a
    // right's name. An empty list reads no item, so flags stay as the caller set them and the
    // result is true; RunUser relies on this for options that were not given.
    if (list == "all" || list == "none") {
        flags.fill(list == "all");
        return true;
    }
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        // Doubled or trailing commas are harmless: "input,,output" reads as "input,output". Spaces
        // are not trimmed, so "input, output" fails on " output".
        if (item.empty())
            continue;
        bool found = false;
        for (int i = 0; i < kRightColumnCount; ++i) {
            if (item == RightColumns()[i] || item == RightLabels()[i]) {
                flags[i] = true;
                found = true;
            }
        }
        // Flags set by earlier items stay set on this return, so a caller must not use them after
        // false.
        if (!found) {
            unknown = item;
            return false;
        }
    }
    return true;
}

// Writes column names, not labels, joined as ParseRights reads them; no rights at all gives
// "none", so the printed text can be passed to --rights again.
std::string RightsText(const RightFlags& flags) {
    std::string text;
    for (int i = 0; i < kRightColumnCount; ++i)
        if (flags[i])
            text += (text.empty() ? "" : ",") + RightColumns()[i];
    return text.empty() ? "none" : text;
}

bool ReadLine(std::string& line, bool echo) {
    termios old{};
    // The settings are saved before anything changes, and if they cannot be read the terminal's
    // echo is left alone.
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (terminal && !echo) {
        termios quiet = old;
        // Only ECHO is cleared; line input stays on, so backspace still works while typing unseen.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    // Restored before ok is looked at, so a failed read or end of input does not leave the
    // terminal silent. The Enter key was not echoed either, hence the newline, on standard error
    // to keep standard output for results.
    if (terminal && !echo) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << "\n";
    }
    // A line piped with "\r\n" keeps its '\r' after getline, and it would become part of the
    // password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return ok;
}

// The new password: asked twice on a terminal, else the first line of standard input.
bool ReadNewPassword(const std::string& user, std::string& password) {
    // Piped input gets no prompt and no second entry. A last line without a newline is still
    // accepted; an empty one is refused.
    if (!isatty(STDIN_FILENO)) {
        if (!ReadLine(password, true) || password.empty()) {
            std::cerr << "kestrel-admin user: no password on standard input\n";
            return false;
        }
        return true;
    }
    std::cerr << "New password for " << user << ": " << std::flush;
    std::string again;
    if (!ReadLine(password, false))
        return false;
    std::cerr << "Again: " << std::flush;
    if (!ReadLine(again, false))
        return false;
    if (password.empty() || password != again) {
        std::cerr << "kestrel-admin user: "
                  << (password.empty() ? "empty password" : "the two passwords differ")
                  << ", nothing changed\n";
        return false;
    }
    return true;
}

// Turns a result into the exit code, 0 or 1; wrong usage and a database that does not open give 2
// in RunUser instead.
int Say(const AdminResult& result) {
    (result.ok ? std::cout : std::cerr)
        << (result.ok ? "" : "kestrel-admin user: ") << result.text << "\n";
    return result.ok ? 0 : 1;
}

int RunUser(const std::string& verb, const std::vector<std::string>& arguments) {
    // TakeOption erases each option with its value, so it works on a copy and only NAME may
    // remain. An option without a value, such as a final "--db", stays in args and leads to the
    // usage text.
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    const std::string rightsList = TakeOption(args, "--rights");
    const std::string grantList = TakeOption(args, "--grant");
    const std::string revokeList = TakeOption(args, "--revoke");
    const bool rightsVerb = verb == "rights";
    const bool takesRights = verb == "add" || rightsVerb;
    if (args.size() != 1 || dbPath.empty() || args[0].empty() ||
        (!takesRights && !(rightsList + grantList + revokeList).empty()) ||
        (rightsVerb && rightsList.empty() && grantList.empty() && revokeList.empty())) {
        std::cerr << "usage: kestrel-admin user add NAME [--rights LIST] --db PATH\n"
                     "       kestrel-admin user rights NAME (--rights LIST | --grant LIST | "
                     "--revoke LIST) --db PATH\n"
                     "       kestrel-admin user password NAME --db PATH\n"
                     "       kestrel-admin user remove NAME --db PATH\n";
        return 2;
    }
    const std::string& user = args[0];
    RightFlags rights{}, grant{}, revoke{};
    std::string unknown;
    // Checked before the database is opened. The first bad list ends the chain, so unknown names
    // the item that stopped it.
    if (!ParseRights(rightsList, rights, unknown) || !ParseRights(grantList, grant, unknown) ||
        !ParseRights(revokeList, revoke, unknown)) {
        std::cerr << "kestrel-admin user: no right is called \"" << unknown
                  << "\" (the column names of power, e.g. input,output,stocks, or the rights "
                     "dialog's labels)\n";
        return 2;
    }
    // Asked for before the database is opened, so it is not held open while someone types.
    std::string password;
    if (verb == "password" && !ReadNewPassword(user, password))
        return 1;
    CADODataBase db;
    if (!OpenDatabaseForWriting(dbPath, "user", db, nullptr, {"power"}))
        return 2;
    UserAdmin admin(db);
    if (verb == "add")
        return Say(admin.AddUser(user, rights));
    if (verb == "password")
        return Say(admin.SetPassword(user, password));
    if (verb == "remove") {
        std::vector<std::string> listed;
        admin.ListUsers(listed);
        return Say(admin.DeleteUser(user, listed));
    }
    // Reached by any verb without a branch above, so a newly registered verb needs its own.
    RightFlags flags{};
    // Without --rights the changes start from the stored rights, with it from the list alone.
    // "none" is not an empty text, so --rights none starts from no rights.
    if (rightsList.empty()) {
        if (const AdminResult found = admin.LoadRights(user, flags); !found.ok)
            return Say(found);
    } else {
        flags = rights;
    }
    // Revoke wins over grant. With input,output stored, --grant stocks --revoke input,stocks
    // leaves output.
    for (int i = 0; i < kRightColumnCount; ++i) flags[i] = (flags[i] || grant[i]) && !revoke[i];
    const AdminResult changed = admin.ChangeRights(user, &user, flags);
    if (changed.ok)
        std::cout << user << ": " << RightsText(flags) << "\n";
    return Say(changed);
}

const char* kRightsHelp =
    " LIST: right names, comma separated (the column names of power such as "
    "input,output,stocks, or the dialog's labels such as 入库), or all or none.";

// Runs during static initialization and enters the verb in the command map. RunSubcommand drops
// the object word before the call, so the lambda supplies the verb again and args[0] in RunUser is
// NAME.
const RegisterSubcommand userAdd(
    "user", "add",
    {"user add NAME [--rights LIST] --db PATH",
     std::string("Adds a user with the rights (none when not given) and no password; on a server "
                 "set up with its roles also the user's login role.") +
         kRightsHelp,
     [](const std::vector<std::string>& a) { return RunUser("add", a); }});
// The objects are kept in a map, so the help lists them by name (add, password, remove, rights),
// not in the order registered here.
const RegisterSubcommand userRights(
    "user", "rights",
    {"user rights NAME (--rights LIST | --grant LIST | --revoke LIST) --db PATH",
     std::string("Sets a user's rights (--rights), or adds (--grant) or takes away (--revoke) "
                 "some; on a server the role's grants follow.") +
         kRightsHelp,
     [](const std::vector<std::string>& a) { return RunUser("rights", a); }});
const RegisterSubcommand userPassword(
    "user", "password",
    {"user password NAME --db PATH",
     "Sets a user's password, asked twice on the terminal or read from the first line of "
     "standard input; on a server it is also the user's login password (SCRAM-SHA-256).",
     [](const std::vector<std::string>& a) { return RunUser("password", a); }});
const RegisterSubcommand userRemove(
    "user", "remove",
    {"user remove NAME --db PATH",
     "Removes a user (never the administrator); on a server also the user's login role.",
     [](const std::vector<std::string>& a) { return RunUser("remove", a); }});

}  // namespace
}  // namespace kestrel::admin
