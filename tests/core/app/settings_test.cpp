// setup.ini, where it lives, the helper-program settings, and the settings loaded from the
// database when the main window is created.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace fs = std::filesystem;

namespace kestrel {
namespace {

// Returns the file's whole text, line ends included, or "" when it cannot be opened.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(IniFileTest, KeepsOtherLinesAndTellsAbsentFromEmpty) {
    test::TempDir dir;
    const std::string path = dir.File("setup.ini");
    // The section and key are in lower case, with spaces around '=' and CRLF line ends, while the
    // lookups below ask for "Settings" and "Skin". Matching must ignore case, and the value must
    // come back without the space or the carriage return.
    std::ofstream(path) << "; written by hand\r\n[Other]\r\nSkin=other.smf\r\n\r\n[settings]\r\n"
                           "skin = \r\nPath=/srv/shop/Depot.mdb\r\n";
    IniFile ini(path);
    EXPECT_TRUE(ini.Has("Settings", "Skin"));
    // The default is for absent keys only. A user who clears a value keeps it cleared, so "" comes
    // back here and not "xpsteel.smf".
    EXPECT_EQ(ini.Get("Settings", "Skin", "xpsteel.smf"), "");  // present but empty
    EXPECT_EQ(ini.Get("Settings", "PicPath", "none"), "none");  // absent
    EXPECT_EQ(ini.Get("Settings", "PATH"), "/srv/shop/Depot.mdb");
    EXPECT_EQ(ini.Get("Other", "Skin"), "other.smf");

    ASSERT_TRUE(ini.Set("Settings", "Skin", "blue.smf"));
    ASSERT_TRUE(ini.Set("Settings", "PicPath", "/home/李/图片/"));
    ASSERT_TRUE(ini.Set("New", "Key", "1"));
    // A line break in a value would put "lines" on a line of its own and damage the file, so Set
    // refuses it; the old Path is still there when the file is read again below.
    EXPECT_FALSE(ini.Set("Settings", "Path", "two\nlines"));

    // A second object reads from the disk, so these checks cover what was written and not what the
    // first one holds in memory.
    IniFile again(path);
    EXPECT_EQ(again.Get("Settings", "Skin"), "blue.smf");
    EXPECT_EQ(again.Get("Settings", "PicPath"), "/home/李/图片/");
    EXPECT_EQ(again.Get("Settings", "Path"), "/srv/shop/Depot.mdb");
    EXPECT_EQ(again.Get("New", "Key"), "1");
    EXPECT_EQ(again.Get("Other", "Skin"), "other.smf");
    EXPECT_NE(ReadAll(path).find("; written by hand"), std::string::npos);
    EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST(IniFileTest, MissingFileIsEmptyAndIsCreatedOnFirstSet) {
    test::TempDir dir;
    // The folder "sub" does not exist either; the first Set has to create it along with the file.
    const std::string path = dir.File("sub/setup.ini");
    IniFile ini(path);
    EXPECT_FALSE(ini.Has("Settings", "Skin"));
    ASSERT_TRUE(ini.Set("Settings", "Skin", "xpsteel.smf"));
    EXPECT_EQ(ReadAll(path), "[Settings]\nSkin=xpsteel.smf\n");
}

TEST(IniFileTest, OnlyARegularFileOfASettingsFilesSizeIsReadOrWritten) {
    test::TempDir dir;
    const std::string fifo = dir.File("fifo.ini"), zero = dir.File("zero.ini"),
                      big = dir.File("big.ini");
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so an
    // IniFile that simply opened and read its path would hang on either.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", zero);
    {
        std::ofstream out(big);
        // A valid Path stands at the top and the filler alone is as long as the limit, which puts
        // the file 30 bytes over it. A reader that merely stopped at the limit would still find
        // Path; the "none" expected below shows that the file is refused whole.
        out << "[Settings]\nPath=/srv/shop.mdb\n" << std::string(IniFile::kIniSizeLimit, ';');
    }
    for (const std::string& path : {fifo, zero, big}) {
        SCOPED_TRACE(path);
        IniFile ini(path);  // returns at once: a pipe is not waited on, a device not read
        EXPECT_FALSE(ini.ReadProblem().empty());
        EXPECT_EQ(ini.Get("Settings", "Path", "none"), "none");
        EXPECT_FALSE(ini.Set("Settings", "Skin", "x.smf"));  // and not written over
    }
    // Set must not have put a regular file in place of the pipe or the link, nor cut the big file
    // short.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(zero));
    EXPECT_GT(fs::file_size(big), static_cast<uintmax_t>(IniFile::kIniSizeLimit));

    // A link to a regular file is read and written through; the file keeps its permissions.
    const std::string real = dir.File("real.ini"), link = dir.File("link.ini");
    std::ofstream(real) << "[Settings]\nPath=/srv/shop.mdb\n";
    ::chmod(real.c_str(), 0600);
    fs::create_symlink(real, link);
    IniFile ini(link);
    EXPECT_TRUE(ini.ReadProblem().empty());
    EXPECT_EQ(ini.Get("Settings", "Path"), "/srv/shop.mdb");
    ASSERT_TRUE(ini.Set("Settings", "Skin", "x.smf"));
    // Putting a new file at the link's own path would turn the link into a regular file and leave
    // real.ini without the change.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(IniFile(real).Get("Settings", "Skin"), "x.smf");
    // Mode 0600 has to survive the write, since the file may hold the database password.
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// The user's configuration folder, unless a setup.ini was put beside the program (a portable
// install, which wins even when the program's folder is not writable); a writable program
// folder without one no longer gets one.
TEST(ConfigPathTest, ASetupIniBesideTheProgramWinsElseTheUserFolder) {
    test::TempDir dir;
    const std::string program = dir.File("bin");
    const std::string user = dir.File("config/kestrel");
    fs::create_directories(program);
    // Neither file exists yet and the user folder has not been created; the function only chooses
    // a path.
    EXPECT_EQ(ChooseConfigPath(program, user), user + "/setup.ini");
    EXPECT_EQ(ChooseConfigPath("", user), user + "/setup.ini");

    std::ofstream(program + "/setup.ini") << "[Settings]\n";
    EXPECT_EQ(ChooseConfigPath(program, user), program + "/setup.ini");
    chmod(program.c_str(), 0555);
    EXPECT_EQ(ChooseConfigPath(program, user), program + "/setup.ini");
    // Removing a file needs write permission on its folder, so the mode is put back before
    // setup.ini is deleted.
    chmod(program.c_str(), 0755);

    // A folder named setup.ini is no settings file.
    fs::remove(program + "/setup.ini");
    fs::create_directories(program + "/setup.ini");
    EXPECT_EQ(ChooseConfigPath(program, user), user + "/setup.ini");
    // Without any user folder (no HOME) the settings still have a place.
    EXPECT_EQ(fs::path(ChooseConfigPath(program, "")).filename(), "setup.ini");
}

// A password in setup.ini that other users may read is warned of in the log, with what to do.
TEST(ConfigPathTest, ADatabasePasswordOthersCanReadIsWarnedOf) {
    test::TempDir dir;
    const std::string path = dir.File("setup.ini");
    { std::ofstream(path) << "[Settings]\nDatabasePassword=s3cret\n"; }
    // Read permission for the group alone (0640) or for others alone (0604) is enough for a
    // warning. The last row has an open mode but an empty password argument: the file's text still
    // holds one, yet the argument decides, so there is no warning.
    const struct {
        mode_t mode;
        const char* password;
        bool warned;
    } cases[] = {
        {0644, "s3cret", true},  {0640, "s3cret", true}, {0604, "s3cret", true},
        {0600, "s3cret", false}, {0644, "", false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const std::string warning = DatabasePasswordExposure(path, c.password);
        EXPECT_EQ(!warning.empty(), c.warned) << std::oct << c.mode << " " << warning;
        if (c.warned) {
            // The warning gives the complete command, path included, so it can be copied from the
            // log.
            EXPECT_NE(warning.find("chmod 600 " + path), std::string::npos) << warning;
            EXPECT_EQ(warning.find("s3cret"), std::string::npos) << warning;  // never the secret
        }
    }
    EXPECT_EQ(DatabasePasswordExposure(dir.File("none.ini"), "s3cret"), "");
}

TEST(ServerSessionSettingsTest, DefaultsConfiguredValuesAndValuesThatAreNoNumberOfSeconds) {
    test::TempDir dir;
    IniFile ini(dir.File("setup.ini"));
    // No setup.ini exists yet, so these five numbers are the built-in defaults.
    const ServerSessionSettings defaults = ReadServerSessionSettings(ini);
    EXPECT_EQ(defaults.lockWaitSeconds, 10);
    EXPECT_EQ(defaults.idleInTransactionSeconds, 30);
    EXPECT_EQ(defaults.statementSeconds, 300);
    EXPECT_EQ(defaults.networkTimeoutSeconds, 60);
    EXPECT_EQ(defaults.reconnectWaitSeconds, 60);
    // (text in setup.ini, value read): a bad value keeps the default.
    const std::pair<const char*, int> cases[] = {
        {"5", 5}, {"86400", 86400}, {"0", 30}, {"-3", 30}, {"86401", 30}, {"12s", 30}, {"", 30}};
    for (const auto& [text, expected] : cases) {
        ini.Set("Settings", "ServerIdleInTransaction", text);
        EXPECT_EQ(ReadServerSessionSettings(ini).idleInTransactionSeconds, expected) << text;
    }
    ini.Set("Settings", "ServerLockWait", "2");
    ini.Set("Settings", "ServerStatementTimeout", "60");
    ini.Set("Settings", "ServerNetworkTimeout", "20");
    ini.Set("Settings", "ServerReconnectWait", "90");
    const ServerSessionSettings s = ReadServerSessionSettings(ini);
    EXPECT_EQ(s.reconnectWaitSeconds, 90);
    EXPECT_EQ(s.lockWaitSeconds, 2);
    EXPECT_EQ(s.statementSeconds, 60);
    EXPECT_EQ(s.networkTimeoutSeconds, 20);
    // The setting is in seconds and PostgreSQL reads a bare lock_timeout as milliseconds, so 2
    // becomes 2000. rfind with position 0 looks only at the start, which makes it a test that the
    // text begins this way.
    EXPECT_EQ(SessionOptions(s, "-c lock_timeout=500").rfind("-c lock_timeout=2000 ", 0), 0u);
    EXPECT_NE(SessionOptions(s, "-c lock_timeout=500").find(" -c lock_timeout=500"),
              std::string::npos);  // the user's comes last and wins
}

TEST(ExternalSettingsTest, DefaultsAndConfiguredValues) {
    test::TempDir dir;
    IniFile ini(dir.File("setup.ini"));
    ExternalSettings s = ReadExternalSettings(ini, "/opt/kestrel/help/index.html");
    // Without a WebPage setting, the address is built from the help file's path as a file URL with
    // "#contact" added.
    EXPECT_EQ(s.webPage, "file:///opt/kestrel/help/index.html#contact");
    EXPECT_FALSE(s.mail.empty());
    EXPECT_EQ(s.calculator, "");
    ini.Set("Settings", "WebPage", "https://example.org/");
    ini.Set("Settings", "Editor", "mousepad --new");
    s = ReadExternalSettings(ini, "");
    EXPECT_EQ(s.webPage, "https://example.org/");
    // The value comes back with its arguments, so it is a command line and not just a program's
    // path.
    EXPECT_EQ(s.editor, "mousepad --new");

    fs::create_directories(dir.File("path"));
    const std::string tool = dir.File("path/kcalc");
    std::ofstream(tool) << "#!/bin/sh\n";
    chmod(tool.c_str(), 0755);
    // A candidate's name without execute permission: the search has to pass over it and return
    // kcalc.
    std::ofstream(dir.File("path/gnome-calculator")) << "not executable";
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // PATH holds only the test's folder, so a calculator installed on the machine cannot be found
    // instead. The variable belongs to the whole process and is put back at the end for the tests
    // that follow.
    setenv("PATH", dir.File("path").c_str(), 1);
    EXPECT_EQ(FindProgramOnPath(CalculatorCandidates()), tool);
    EXPECT_EQ(FindProgramOnPath({"no-such-program"}), "");
    setenv("PATH", oldPath.c_str(), 1);
}

// Tests create the database file themselves and then call Open, because some need a current file
// and one an older file. state_ keeps plain pointers into *db_, so db_ must stay open for as long
// as state_ is used.
class MainSettingsTest : public ::testing::Test {
protected:
    void Open() {
        db_ = std::make_unique<test::OpenDatabase>(path_);
        state_.database = &db_->db;
        state_.catalog = &db_->catalog;
        state_.connectionText = db_->connectionText;
    }
    // Appends one row, leaving the columns not named as the new row has them. The table name is
    // joined into the SQL because a parameter can stand only for a value, and the brackets allow
    // names such as "decimal" that are SQL words.
    void WriteRow(const std::string& table, const std::vector<std::pair<std::string, int>>& ints,
                  const std::vector<std::pair<std::string, std::string>>& texts = {}) {
        CADORecordset rs(db_->db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM [" + table + "]"));
        ASSERT_TRUE(rs.BeginAppend());
        for (const auto& [c, v] : ints) rs.WriteField(c, v);
        for (const auto& [c, v] : texts) rs.WriteField(c, v);
        ASSERT_TRUE(rs.SaveRow());
    }
    test::TempDir dir_;
    std::string path_ = dir_.File("Depot.mdb");
    std::unique_ptr<test::OpenDatabase> db_;
    AppState state_;
    IniFile ini_{dir_.File("setup.ini")};
};

TEST_F(MainSettingsTest, CurrentDatabaseLoadsEverySetting) {
    test::MakeDatabase(path_);
    Open();
    // The numbers are carried over as they stand: amount 0 gives quantityDecimals 0 and price 3
    // gives priceDecimals 3. stocks_close is the one switch written as 0, so a loader that turned
    // every switch on would fail.
    WriteRow("decimal", {{"amount", 0},
                         {"price", 3},
                         {"spec", 1},
                         {"paper1", 1},
                         {"user", 1},
                         {"stocks_minus", 1},
                         {"havepaper", 1},
                         {"stocks_zero", 1},
                         {"stocks_location", 1},
                         {"stocks_close", 0}});
    WriteRow("misc", {{"alarmstartup", 1}}, {{"soundpath", "/usr/share/sounds/alarm.wav"}});
    WriteRow("name", {}, {{"name", "星光五金"}, {"phone", "010-1234"}});
    // These two settings come from setup.ini and not from the database, and the same call loads
    // both kinds.
    ini_.Set("Settings", "PicPath", "/srv/Pictures/");
    ini_.Set("Settings", "ScanPosts", "1");

    EXPECT_TRUE(UpgradeAndLoadMainSettings(state_, ini_).empty());
    EXPECT_TRUE(state_.scanPosts);
    EXPECT_EQ(state_.quantityDecimals, 0);
    EXPECT_EQ(state_.priceDecimals, 3);
    EXPECT_TRUE(state_.batchNumbers && state_.userVoucherNumbers && state_.loginIsOperator);
    EXPECT_TRUE(state_.negativeStock && state_.voucherRequired);
    EXPECT_TRUE(state_.stockIgnoreZero && state_.stockShowLocation);
    EXPECT_FALSE(state_.stockQueryCloses);
    EXPECT_TRUE(state_.alarmAtStartup);
    EXPECT_EQ(state_.alarmSoundPath, "/usr/share/sounds/alarm.wav");
    EXPECT_EQ(state_.company.name, "星光五金");
    EXPECT_EQ(state_.company.phone, "010-1234");
    // The row was written without a zip, which must reach the state as empty text.
    EXPECT_EQ(state_.company.zip, "");
    EXPECT_EQ(state_.picturePath, "/srv/Pictures/");
}

TEST_F(MainSettingsTest, EmptySettingsTablesKeepTheDefaults) {
    test::MakeDatabase(path_);
    Open();
    EXPECT_TRUE(UpgradeAndLoadMainSettings(state_, ini_).empty());
    // A newly constructed AppState serves as the yardstick, so the test still holds when a default
    // is changed there.
    const AppState defaults;
    EXPECT_EQ(state_.quantityDecimals, defaults.quantityDecimals);
    EXPECT_EQ(state_.priceDecimals, defaults.priceDecimals);
    EXPECT_EQ(state_.stockQueryCloses, defaults.stockQueryCloses);
    EXPECT_EQ(state_.alarmAtStartup, defaults.alarmAtStartup);
    EXPECT_EQ(state_.company.name, "");
}

TEST_F(MainSettingsTest, UpgradeCommandCompletesAnOlderFileOnceAndLetsTheAdministratorIn) {
    // The first list names whole tables left out of the file, the second single columns left out
    // of tables that are there.
    test::MakeOlderDatabase(
        path_, {{"decimal", "misc", "power", "log"}, {{"name", "zip"}, {"goods", "remark"}}});
    Open();
    bool ok = false;
    std::vector<std::string> added = UpgradeDatabaseSchema(state_, ok);
    EXPECT_TRUE(ok);
    // Added tables are reported by name and added columns as table.column. The order is not
    // checked, only that each one is listed.
    for (const char* name : {"decimal", "misc", "power", "log", "name.zip", "goods.remark"}) {
        EXPECT_NE(std::find(added.begin(), added.end(), name), added.end()) << name;
    }
    CADORecordset rs(db_->db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM power"));
    // The power table was missing, so its one row was put in by the upgrade; with the table empty
    // there would be no user to log in as.
    EXPECT_EQ(rs.RowCount(), 1);
    rs.CloseQuery();
    // The second run has to succeed and report nothing, so repeating the command on an upgraded
    // file adds nothing more.
    added = UpgradeDatabaseSchema(state_, ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(UpgradeAndLoadMainSettings(state_, ini_).empty());
}

}  // namespace
}  // namespace kestrel
