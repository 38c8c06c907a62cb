/*
 * Keeps the program's settings, from setup.ini and from the database's own tables. IniFile holds
 * the file as a list of lines: lookups and changes work on that list, and saving writes it back
 * whole. The readers after it turn single values into checked numbers or texts with defaults. The
 * window creation steps work on the shared AppState: missing columns and tables are added through
 * the catalog, the data connection is remade to see them, and only then are the values loaded. The
 * schema upgrade and the layout rewrite also reconnect after a successful change, and can make a
 * backup first.
 */
#include "core/app/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/common/AppState.h"
#include "core/data/Backup.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/DatabaseUpgrade.h"
#include "core/data/OutputFile.h"
#include "core/data/QueryTexts.h"
#include "core/data/Schema.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

std::string Trim(const std::string& s) {
    // b and e close in on the text from both ends. For a string of blanks b reaches e first, so
    // the second loop does not run and the result is empty.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, and the bytes of Chinese
    // text in UTF-8 are negative where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool SameName(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

}  // namespace

// ---- IniFile ----------------------------------------------------------------------------

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    Reload();
}

// Builds the line list in two stages: the whole file is first read into content under the size
// limit, then split into lines. Old lines and the old problem text are dropped first, so a problem
// that has gone away no longer blocks Save.
void IniFile::Reload() {
    lines_.clear();
    readProblem_.clear();
    // Only a regular file of a settings file's size is read: a named pipe would hold the
    // program before any window, a link to a device would be read without end.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;  // no file: an empty profile
    struct stat st {};
    std::string content;
    // The check is made on the open descriptor and not on the path, so it describes the very file
    // that is read below. A file of exactly 1048576 bytes still passes the size test; one byte
    // more is refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        readProblem_ = path_ + " is not a regular file; its settings were not read";
    } else if (st.st_size > kIniSizeLimit) {
        readProblem_ = path_ + " is larger than " + std::to_string(kIniSizeLimit / 1024) +
                       " KB; its settings were not read";
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A signal that interrupts the read is no error and no end of file: the same read is
            // tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            content.append(buffer, static_cast<size_t>(n));
            // The size from fstat was true only at that moment. Another program may still be
            // appending, so the limit is checked again on what was really read, and a file that
            // outgrew it counts as not read at all.
            if (content.size() > static_cast<size_t>(kIniSizeLimit)) {
                readProblem_ = path_ + " grew beyond its size limit; its settings were not read";
                content.clear();
                break;
            }
        }
    }
    ::close(fd);
    std::istringstream in(content);
    std::string text, section;
    bool first = true;
    while (std::getline(in, text)) {
        // Files with Windows line ends keep a carriage return at the end of each line after
        // getline. It is taken off here, so Save later writes such a file with plain line feeds.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        // A UTF-8 byte order mark would stand before the bracket of a first header, and the
        // section would not be recognised. It is not kept for saving.
        if (first && text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        first = false;
        Line line{text, section, {}, {}};
        const std::string t = Trim(text);
        if (!t.empty() && t.front() == '[' && t.back() == ']') {
            // The header line itself is counted to the section it opens. Set relies on this: a
            // section without any key is still found, and a new key lands below its header.
            section = Trim(t.substr(1, t.size() - 2));
            line.section = section;
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            const size_t eq = t.find('=');
            // A line such as "=5" has no name before the sign. It gets no key, so lookups pass it
            // by, but its text stays in the list and is written back. Only the first sign splits
            // the line: "Mail=a=b" gives the key Mail and the value "a=b".
            if (eq != std::string::npos && eq > 0) {
                line.key = Trim(t.substr(0, eq));
                line.value = Trim(t.substr(eq + 1));
            }
        }
        lines_.push_back(std::move(line));
    }
}

bool IniFile::Has(const std::string& section, const std::string& key) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) {
        return !l.key.empty() && SameName(l.section, section) && SameName(l.key, key);
    });
}

std::string IniFile::Get(const std::string& section, const std::string& key,
                         const std::string& fallback) const {
    // When a key stands twice in a section the first one counts. Set changes that same first one,
    // so a value just set is the value read next.
    for (const Line& l : lines_) {
        if (!l.key.empty() && SameName(l.section, section) && SameName(l.key, key)) {
            return l.value;
        }
    }
    return fallback;
}

// Changes the line in place when the key exists, otherwise inserts one, and then saves the whole
// list. The result is false for a value with a line break or when the file could not be written.
bool IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
    if (value.find('\n') != std::string::npos || value.find('\r') != std::string::npos) {
        return false;  // one line per value
    }
    for (Line& l : lines_) {
        if (!l.key.empty() && SameName(l.section, section) && SameName(l.key, key)) {
            l.value = value;
            // The key keeps the spelling found in the file, whatever case the caller used; blanks
            // around the equals sign are not kept.
            l.text = l.key + "=" + value;
            return Save();
        }
    }
    // A new key goes after the last line of its section, or into a new section at the end.
    size_t insertAt = lines_.size();
    bool sectionFound = false;
    // Finds the place behind the last line of the section that is not blank, so blank lines before
    // the next header stay there. With "[Settings]", "Skin=a", a blank line and "[Other]",
    // insertAt ends as 2 and the new key goes directly below Skin.
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (SameName(lines_[i].section, section)) {
            sectionFound = true;
            if (!Trim(lines_[i].text).empty())
                insertAt = i + 1;
        }
    }
    if (!sectionFound) {
        // A blank line sets the new section off from the text before it, unless the file is empty
        // or already ends in one. It is counted to the section before it, as it would be after a
        // reload.
        if (!lines_.empty() && !Trim(lines_.back().text).empty()) {
            lines_.push_back(Line{"", lines_.back().section, {}, {}});
        }
        lines_.push_back(Line{"[" + section + "]", section, {}, {}});
        insertAt = lines_.size();
    }
    lines_.insert(lines_.begin() + static_cast<long>(insertAt),
                  Line{key + "=" + value, section, key, value});
    return Save();
}

bool IniFile::Save() const {
    // A file that was not read (not a regular file, too large) is not written over either.
    if (path_.empty() || !readProblem_.empty())
        return false;
    std::error_code ec;
    const fs::path target(path_);
    // The configuration folder may not exist before the first setting is written. The error code
    // keeps create_directories from throwing.
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    // Whole or not at all, through a link to the file the link names, with the file's own
    // permissions kept (it may hold the database password).
    OutputFile output(path_);
    if (!output.Open(nullptr))
        return false;
    {
        // The stream lives in a block of its own so that it is closed before Commit puts the file
        // in place. The flush forces out what is still buffered; without it a full disk could go
        // unnoticed by the test that follows.
        std::ofstream out(output.WritePath(), std::ios::binary | std::ios::trunc);
        for (const Line& l : lines_) out << l.text << "\n";
        out.flush();
        if (!out)
            return false;
    }
    return output.Commit(nullptr);
}

std::string ChooseConfigPath(const std::string& programDir, const std::string& userConfigFolder) {
    // A setup.ini put beside the program makes a portable install: it wins, writable or not.
    if (!programDir.empty()) {
        // With an error code is_regular_file answers false instead of throwing, for example when
        // the folder cannot be searched, and the choice falls to the user's folder.
        std::error_code ec;
        const fs::path besideProgram = fs::path(programDir) / "setup.ini";
        if (fs::is_regular_file(besideProgram, ec))
            return besideProgram.string();
    }
    // Without a configuration folder the settings go to a folder below the system's temporary one,
    // so the result is a usable path in each case.
    const fs::path folder = !userConfigFolder.empty() ? fs::path(userConfigFolder)
                                                      : fs::temp_directory_path() / "kestrel";
    return (folder / "setup.ini").string();
}

// ---- helper programs ----------------------------------------------------------------------

const std::vector<std::string>& CalculatorCandidates() {
    // The order is the order of preference: FindProgramOnPath takes the first name it finds
    // anywhere on PATH.
    static const std::vector<std::string> names = {
        "gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"};
    return names;
}

const std::vector<std::string>& EditorCandidates() {
    static const std::vector<std::string> names = {
        "gnome-text-editor", "gedit",  "kate", "kwrite", "mousepad", "pluma", "xed",
        "featherpad",        "leafpad"};
    return names;
}

// The names are the outer loop and the folders the inner one, so the order of the candidates
// outweighs the order of PATH. With kcalc in the first folder and gnome-calculator in the last,
// the calculator list still gives gnome-calculator.
std::string FindProgramOnPath(const std::vector<std::string>& names) {
    const char* pathEnv = std::getenv("PATH");
    if (!pathEnv)
        return {};
    std::vector<std::string> dirs;
    std::stringstream ss(pathEnv);
    for (std::string dir; std::getline(ss, dir, ':');) {
        // An empty entry in PATH means the current folder to a shell. Here it is skipped, so the
        // result does not depend on where the program was started.
        if (!dir.empty())
            dirs.push_back(dir);
    }
    for (const auto& name : names) {
        for (const auto& dir : dirs) {
            const fs::path candidate = fs::path(dir) / name;
            std::error_code ec;
            // Folders usually carry the execute permission too, so access alone would accept a
            // folder of that name; the test for a regular file rules it out.
            if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate.string();
            }
        }
    }
    return {};
}

// The text depends on the read bits for the group and for others. Mode 640 gives the warning, mode
// 600 gives an empty text, and so does a file whose status cannot be read.
std::string DatabasePasswordExposure(const std::string& configPath, const std::string& password) {
    namespace fs = std::filesystem;
    if (password.empty())
        return {};
    std::error_code error;
    const fs::perms perms = fs::status(configPath, error).permissions();
    if (error || (perms & (fs::perms::group_read | fs::perms::others_read)) == fs::perms::none)
        return {};
    return configPath +
           " holds the database password (DatabasePassword) and other users of this machine "
           "can read it: make it readable by its owner alone (chmod 600 " +
           configPath + "), or keep the password in ~/.pgpass instead";
}

std::string DatabasePasswordExposureText(const std::string& configPath) {
    return "设置文件 " + configPath +
           " 中保存着数据库密码（DatabasePassword），本机的其他用户都能读取它。请让它只有自己能读"
           "（chmod 600 " +
           configPath + "），或者把密码改存在 ~/.pgpass 中。";
}

int ReadBackupsKept(const IniFile& ini) {
    const std::string text = ini.Get(ini::kSection, ini::kBackupsKept, "");
    char* end = nullptr;
    // strtol stops at the first character that is no digit, and end shows where. "7" gives 7; "7x"
    // leaves end on the x and gives the default, as do "0" and "1001". A number too large for long
    // comes back as the largest long and fails the upper limit as well.
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < 1 || n > 1000)
        return kDefaultBackupsKept;
    return static_cast<int>(n);
}

ServerSessionSettings ReadServerSessionSettings(const IniFile& ini) {
    ServerSessionSettings s;
    // Writes to the target only when the whole text is a number within the range. For a missing
    // key, for "90s" or for 0 the field keeps the default that ServerSessionSettings gave it.
    auto read = [&](const char* key, int& target) {
        const std::string text = ini.Get(ini::kSection, key, "");
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && *end == '\0' && n >= 1 && n <= 86400)
            target = static_cast<int>(n);
    };
    read("ServerLockWait", s.lockWaitSeconds);
    read("ServerIdleInTransaction", s.idleInTransactionSeconds);
    read("ServerStatementTimeout", s.statementSeconds);
    read("ServerNetworkTimeout", s.networkTimeoutSeconds);
    read("ServerReconnectWait", s.reconnectWaitSeconds);
    return s;
}

ExternalSettings ReadExternalSettings(const IniFile& ini, const std::string& helpPage) {
    ExternalSettings s;
    // Until a site is configured, the web page command opens the local help's contact page.
    std::string fallbackPage;
    // Without a help page the fallback stays empty, so webPage is empty too when the key is
    // absent.
    if (!helpPage.empty())
        fallbackPage = "file://" + helpPage + "#contact";
    s.webPage = ini.Get(ini::kSection, ini::kWebPage, fallbackPage);
    s.mail = ini.Get(ini::kSection, ini::kMail, "kestrel-support@localhost");
    s.calculator = ini.Get(ini::kSection, ini::kCalculator, "");
    s.editor = ini.Get(ini::kSection, ini::kEditor, "");
    return s;
}

// ---- window creation: upgrades and settings --------------------------------------------

namespace {

// Compares without regard to case, as SQLite does for column names: adding "Phone" to a table that
// has "phone" would be refused as a duplicate.
bool TableHasColumn(const CADOXTable& table, const std::string& column) {
    const long count = table.ColumnCount();
    for (long i = 0; i < count; ++i) {
        if (Lower(table.ColumnNameAt(i)) == Lower(column))
            return true;
    }
    return false;
}

// Adds column to an opened table when the table has at least one column and none of that name.
bool AddMissingColumn(CADOXTable& table, const std::string& column, ColumnType type,
                      bool* added = nullptr) {
    if (added)
        *added = false;
    // Nothing to add counts as success. The added flag tells this case from a column really made,
    // and the caller uses it to decide whether a reconnect is needed.
    if (table.ColumnCount() < 1 || TableHasColumn(table, column))
        return true;
    CADOXField field(table);
    field.SetFieldName(column);
    field.SetFieldType(type);
    if (type == ColumnType::Text) {
        field.SetFieldSize(255);
        field.SetAllowZeroLength(true);
    }
    const bool ok = table.AppendField(field);
    if (added)
        *added = ok;
    return ok;
}

// A column that cannot be read gives an empty text, so the company profile loads even when a
// column could not be added.
std::string ReadText(CADORecordset& rs, const std::string& column) {
    std::string value;
    if (!rs.ReadField(column, value))
        value.clear();
    return value;
}

// Any number other than 0 means yes, so -1 counts as well as 1. The callers pass the state's
// present value as fallback, and a column that cannot be read therefore changes nothing.
bool ReadFlag(CADORecordset& rs, const std::string& column, bool fallback) {
    int value = 0;
    if (!rs.ReadField(column, value))
        return fallback;
    return value != 0;
}

void Reconnect(AppState& state) {
    if (!state.database)
        return;
    state.database->Disconnect();
    state.database->Connect(state.connectionText);
}

}  // namespace

// The steps depend on their order: columns are added before the rows holding them are read, and
// each recordset ends with its block before the connection is remade. An early return leaves the
// later settings in state as they were, the picture folder and the scan setting included.
std::vector<std::string> UpgradeAndLoadMainSettings(AppState& state, const IniFile& ini) {
    std::vector<std::string> messages;
    if (!state.database || !state.catalog)
        return messages;
    CADOXCatalog& catalog = *state.catalog;
    CADODataBase& db = *state.database;

    // 6. Columns address, zip and phone of the company profile.
    {
        CADOXTable table(catalog);
        if (table.OpenTable("name")) {
            for (const char* column : {"address", "zip", "phone"}) {
                CADOXTable fresh(catalog);
                if (fresh.OpenTable("name"))
                    AddMissingColumn(fresh, column, ColumnType::Text);
            }
        }
    }
    // 7. Company profile.
    {
        CADORecordset rs(db);
        if (rs.OpenQuery(query::kCompany) && rs.RowCount() > 0) {
            rs.ToFirst();
            state.company.name = ReadText(rs, "name");
            state.company.address = ReadText(rs, "address");
            state.company.zip = ReadText(rs, "zip");
            state.company.phone = ReadText(rs, "phone");
        }
    }
    // 8. Without table decimal the older file must be upgraded first.
    if (!catalog.HasTable("decimal")) {
        messages.push_back(kUpgradeFirstText);
        return messages;
    }
    // 9. Yes/No columns of decimal.
    bool columnsAdded = false;
    for (const char* column : {"spec", "paper1", "user", "stocks_close", "stocks_zero",
                               "stocks_location", "stocks_minus", "havepaper"}) {
        CADOXTable table(catalog);
        bool added = false;
        if (table.OpenTable("decimal"))
            AddMissingColumn(table, column, ColumnType::YesNo, &added);
        // One added column is enough for a reconnect, and a later column that already existed must
        // not clear the flag again.
        columnsAdded = columnsAdded || added;
    }
    // Columns added over the catalog's connection are read through a fresh connection.
    if (columnsAdded)
        Reconnect(state);
    // 10. Decimal places and voucher settings.
    {
        CADORecordset rs(db);
        if (rs.OpenQuery(query::kDecimal) && rs.RowCount() > 0) {
            rs.ToFirst();
            int places = 0;
            // places is taken over only after a successful read, so a missing column leaves the
            // number of decimals in state alone.
            if (rs.ReadField("amount", places))
                state.quantityDecimals = places;
            if (rs.ReadField("price", places))
                state.priceDecimals = places;
            state.batchNumbers = ReadFlag(rs, "spec", state.batchNumbers);
            state.userVoucherNumbers = ReadFlag(rs, "paper1", state.userVoucherNumbers);
            state.loginIsOperator = ReadFlag(rs, "user", state.loginIsOperator);
            state.stockQueryCloses = ReadFlag(rs, "stocks_close", state.stockQueryCloses);
            state.stockIgnoreZero = ReadFlag(rs, "stocks_zero", state.stockIgnoreZero);
            state.stockShowLocation = ReadFlag(rs, "stocks_location", state.stockShowLocation);
            state.negativeStock = ReadFlag(rs, "stocks_minus", state.negativeStock);
            state.voucherRequired = ReadFlag(rs, "havepaper", state.voucherRequired);
        }
    }
    // 11. Table misc.
    if (!catalog.HasTable("misc")) {
        CADOXTable table(catalog);
        // The table is first described in memory with both its columns and then handed to the
        // catalog as a whole. The chain stops at the first step that fails. No row is written
        // here, so after a new table step 13 finds nothing and the alarm settings stay as they
        // are.
        bool ok = table.DefineTable("misc");
        if (ok) {
            CADOXField sound(table);
            sound.SetFieldName("soundpath");
            sound.SetFieldType(ColumnType::Text);
            sound.SetFieldSize(255);
            sound.SetAllowZeroLength(true);
            CADOXField startup(table);
            startup.SetFieldName("alarmstartup");
            startup.SetFieldType(ColumnType::YesNo);
            ok = table.AppendField(sound) && table.AppendField(startup) &&
                 catalog.AppendTable(table);
        }
        if (!ok) {
            messages.push_back(kMiscNotAddedText);
            return messages;
        }
    }
    // 12. Reconnect, so that the tables made over the catalog's connection are visible.
    Reconnect(state);
    // 13. Alarm settings.
    {
        CADORecordset rs(db);
        if (rs.OpenQuery(query::kMisc) && rs.RowCount() > 0) {
            rs.ToFirst();
            state.alarmSoundPath = ReadText(rs, "soundpath");
            state.alarmAtStartup = ReadFlag(rs, "alarmstartup", state.alarmAtStartup);
        }
    }
    // 14. Picture root folder.
    state.picturePath = ini.Get(ini::kSection, ini::kPicPath, "");
    // Whether a scan posts at once belongs to the till its scanner is attached to.
    state.scanPosts = ini.Get(ini::kSection, ini::kScanPosts, "0") == "1";
    return messages;
}

std::vector<std::string> UpgradeDatabaseSchema(AppState& state, bool& ok, std::string* why,
                                               std::string* backupFile) {
    // Failure is assumed from the start, so each early return reports it without further work. ok
    // turns true at two places: when nothing is missing, and after the upgrade has succeeded.
    ok = false;
    if (!state.database || !state.catalog) {
        if (why)
            *why = "数据库没有打开";
        return {};
    }
    // Looks first at what is missing. An up-to-date database gets no backup and no reconnect, and
    // the empty list together with ok tells the caller so.
    const SchemaUpgradeResult pending = PendingSchemaUpgrade(*state.database);
    if (!pending.ok) {
        if (why)
            *why = pending.error;
        return {};
    }
    if (pending.added.empty()) {
        ok = true;
        return {};
    }
    // The upgrade changes the file's shape: keep a copy to go back to, and change nothing
    // when none can be made. A database on a server is backed up by the server's own tools
    // (kServerBackupText); the upgrade runs in one transaction there.
    if (!state.database->OnServer()) {
        const BackupOutcome backup = MakeRotatingBackup(DatabaseFilePath(state), state.backupsKept);
        if (!backup.ok) {
            if (why)
                *why = "无法先做数据库备份：" + backup.error;
            return {};
        }
        // Set before the upgrade runs, so the caller can name the copy even when the upgrade then
        // fails.
        if (backupFile)
            *backupFile = backup.file;
    }
    const SchemaUpgradeResult done = UpgradeSchema(*state.database);
    if (!done.ok) {
        if (why)
            *why = done.error;
        return {};
    }
    ok = true;
    // The catalog's connection and the data connection both see the new shape.
    Reconnect(state);
    return done.added;
}

// The path in state goes before the one in the connection text. An empty result means there is no
// file to work on, and RewriteDatabaseLayout stops on it.
std::string DatabaseFilePath(const AppState& state) {
    if (!state.database || state.database->OnServer())
        return {};
    return state.databasePath.empty() ? DataSourceOf(state.database->ConnectionText())
                                      : state.databasePath;
}

// Order matters here: the path is settled first, then the backup if asked for, and only then is
// the file converted. A failed backup ends the work before the file is touched.
ConversionOutcome RewriteDatabaseLayout(AppState& state, bool backupFirst) {
    ConversionOutcome outcome;
    const std::string path = DatabaseFilePath(state);
    if (path.empty()) {
        outcome.reason = "the database is not a file";
        return outcome;
    }
    if (backupFirst) {
        const BackupOutcome backup = MakeRotatingBackup(path, state.backupsKept);
        if (!backup.ok) {
            outcome.reason = "无法先做数据库备份：" + backup.error;
            return outcome;
        }
    }
    outcome = ConvertToIncrementalLayout(path);
    // The connection is remade only after a successful conversion; otherwise the present one stays
    // in use.
    if (outcome.ok)
        Reconnect(state);
    return outcome;
}

}  // namespace kestrel
