#pragma once
// The configuration file "setup.ini", the main window's settings from tables name, decimal and
// misc, and the schema upgrades made when the main window is created. Plain C++, no Qt.
#include <string>
#include <utility>
#include <vector>

#include "core/data/FreeSpace.h"
#include "core/data/ServerSession.h"

namespace kestrel {

struct AppState;

// A profile file of [Section] headers and Key=Value lines. Every Set writes the file at once
// (through a temporary file renamed over it), keeping the other sections, keys and comments.
// Section and key names match case-insensitively, values are kept as written.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }
    // Reads the file again; a missing file is an empty profile, and so is one that is not a
    // regular file or is larger than kIniSizeLimit (ReadProblem says so).
    void Reload();
    const std::string& ReadProblem() const { return readProblem_; }
    static constexpr long long kIniSizeLimit = 1024 * 1024;
    bool Has(const std::string& section, const std::string& key) const;
    // The value, or fallback when the key is absent (a present empty value stays empty).
    std::string Get(const std::string& section, const std::string& key,
                    const std::string& fallback = "") const;
    bool Set(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Line {
        std::string text;     // the line as read (headers, comments, blank lines)
        std::string section;  // section the line belongs to
        std::string key;      // empty for anything but Key=Value
        std::string value;
    };
    bool Save() const;
    std::string path_;
    std::vector<Line> lines_;
    std::string readProblem_;
};

// The setup.ini beside the program when there is one (a portable install: it wins), else the
// one in the user's configuration folder (userConfigFolder: $XDG_CONFIG_HOME/kestrel, from
// UserConfigFolder() or the shell's QStandardPaths), made on the first setting written.
std::string ChooseConfigPath(const std::string& programDir, const std::string& userConfigFolder);

// Keys of the section [Settings].
namespace ini {
inline constexpr const char* kSection = "Settings";
inline constexpr const char* kSkin = "Skin";
inline constexpr const char* kPath = "Path";
inline constexpr const char* kPicPath = "PicPath";
// "1": a scanned barcode posts its line at once with quantity 1 (扫描即录入), on this till.
inline constexpr const char* kScanPosts = "ScanPosts";
inline constexpr const char* kDatabasePassword = "DatabasePassword";
inline constexpr const char* kBackupsKept = "BackupsKept";
// The name last logged in with on this till, offered first by the login to a server whose users
// log in as themselves (no user list can be read before someone has logged in).
inline constexpr const char* kLastLogin = "LastLogin";
inline constexpr const char* kWebPage = "WebPage";
inline constexpr const char* kMail = "Mail";
inline constexpr const char* kCalculator = "Calculator";
inline constexpr const char* kEditor = "Editor";
inline constexpr const char* kDefaultSkin = "xpsteel.smf";
}  // namespace ini

// The helper programs and addresses of the help menu and the toolbar, from [Settings] with
// defaults that work on a Linux desktop.
struct ExternalSettings {
    std::string webPage;     // opened with the desktop's URL handler
    std::string mail;        // support mail address, opened as a mailto: link
    std::string calculator;  // command line; empty: the first calculator found on PATH
    std::string editor;      // command line; empty: the first text editor found on PATH
};
ExternalSettings ReadExternalSettings(const IniFile& ini, const std::string& helpPage);
// The log's warning when the configuration file holds the database password and other users of
// the machine may read it (as the server's client library warns of a password file open to
// others); empty when there is no password or only the file's owner may read it.
// The warning for a shared DatabasePassword on a server: the users log in as themselves, so the
// setting is no longer needed, and whoever reads it can bypass every right. Chinese, for the
// message shown once at start-up; the log and standard error get it too.
inline constexpr const char* kSharedDatabasePasswordText =
    "setup.ini 中的 DatabasePassword "
    "已不再需要：数据库服务器上的每位用户都用自己的用户名和密码登录。"
    "这个共用的密码能绕过所有权限直接修改数据库，留在收银机上很不安全。\n"
    "请管理员在服务器上运行 kestrel-admin upgrade，为每位用户设置密码（kestrel-admin user password "
    "用户名），然后从各台机器的 setup.ini 删除 DatabasePassword。";
std::string DatabasePasswordExposure(const std::string& configPath, const std::string& password);
// The same warning as the program shows it, in Chinese.
std::string DatabasePasswordExposureText(const std::string& configPath);
// [Settings] BackupsKept: how many copies the backup folder keeps (default 10, at least 1).
int ReadBackupsKept(const IniFile& ini);
// [Settings] ServerLockWait, ServerIdleInTransaction, ServerStatementTimeout,
// ServerNetworkTimeout and ServerReconnectWait, in seconds (1 to 86400; anything else keeps the
// default): how long a session on a database server waits, and an import for a lost server
// (data/ServerSession.h).
ServerSessionSettings ReadServerSessionSettings(const IniFile& ini);
// The first of the given programs found on PATH (the full path), or empty.
std::string FindProgramOnPath(const std::vector<std::string>& names);
const std::vector<std::string>& CalculatorCandidates();
const std::vector<std::string>& EditorCandidates();

// Messages of the window creation steps.
inline constexpr const char* kUpgradeFirstText = "请先升级数据库！";
inline constexpr const char* kMiscNotAddedText = "杂项配置表无法增加！";

// Window creation, steps 6 to 14: adds the missing columns of name and decimal, creates a
// missing misc table, reconnects, and loads the company profile, the decimal settings, the
// alarm settings and the picture root folder into state. Needs state.database and
// state.catalog. Returns the messages to show, in order; failures leave defaults in place.
std::vector<std::string> UpgradeAndLoadMainSettings(AppState& state, const IniFile& ini);

// The command "升级数据库": after a backup of the database, creates every missing table of the
// current schema, adds every missing column (the monthly journals' too) and index, in one
// transaction, then reconnects. Returns what was added ("table", "table.column",
// "index name"); ok is false (with the reason in why) when nothing could be changed. backupFile
// receives the copy made before (none on a server).
std::vector<std::string> UpgradeDatabaseSchema(AppState& state, bool& ok,
                                               std::string* why = nullptr,
                                               std::string* backupFile = nullptr);

// The database file of the state's connection (empty on a server).
std::string DatabaseFilePath(const AppState& state);

// The upgrade's rewrite of a database file of an older layout, so that its free pages are given
// back in small steps (FreeSpace.h): after a backup (unless backupFirst is false: the schema
// upgrade just made one), then reconnects. A failure leaves the file as it was.
ConversionOutcome RewriteDatabaseLayout(AppState& state, bool backupFirst);

}  // namespace kestrel
