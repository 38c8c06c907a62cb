// The save steps of the miscellaneous settings on real database files and a real setup.ini.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/app/MiscSettings.h"
#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

// Runs SaveMiscSettings on temporary files and compares what it leaves in the tables, in AppState
// and in setup.ini. The save works in stages: table decimal, then table misc, then the picture
// folder in setup.ini. A stage that fails ends the save with its own text, and the stages already
// done stay done; three tests each block one stage to show this. SampleForm supplies the input,
// and each test builds its own Fixture, so no test depends on another.
MiscForm SampleForm() {
    MiscForm form;
    form.quantityDecimals = "3";
    form.priceDecimals = "4";
    form.batchNumbers = true;
    form.loginIsOperator = false;
    form.userVoucherNumbers = true;
    form.negativeStock = true;
    form.voucherRequired = false;
    form.alarmAtStartup = true;
    form.soundPath = "/usr/share/sounds/报警.wav";
    form.picturePath = "/srv/Pictures";
    return form;
}

// Gives the raw text, which is needed to look for comment lines rather than keys. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A database, a setup.ini and the AppState that refers to both. The shape names the tables to
// leave out, as in {{"misc"}, {}}; the default leaves out none. state holds a pointer into *open,
// so it is usable only as long as the fixture lives.
struct Fixture {
    explicit Fixture(const test::OlderShape& shape = {}) {
        test::MakeOlderDatabase(path, shape);
        open = std::make_unique<test::OpenDatabase>(path);
        state.database = &open->db;
        state.configPath = dir.File("setup.ini");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a test reads it. Its comment, its Skin key and the second PicPath under [Other]
        // are there to reveal a save that touches more than PicPath of [Settings].
        std::ofstream(state.configPath) << "; kept\n[Settings]\nSkin=xpsteel.smf\nPath=\n"
                                        << "[Other]\nPicPath=untouched\n";
    }
    // Opens a new recordset on each call, so the count reflects the table after the save and not
    // an earlier view of it.
    long Rows(const std::string& table) {
        CADORecordset rs(open->db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM [" + table + "]"));
        return rs.RowCount();
    }
    int IntOf(const std::string& table, const std::string& column) {
        CADORecordset rs(open->db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM [" + table + "]"));
        // The odd start value keeps a read that stores nothing from passing for a stored 0.
        int v = -99;
        rs.ReadField(column, v);
        return v;
    }
    std::string TextOf(const std::string& table, const std::string& column) {
        CADORecordset rs(open->db);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM [" + table + "]"));
        EngineValue v;
        rs.ReadValue(column, v);
        std::string text;
        ConvertToText(v, text);
        // Null gets a text of its own, so a test can tell a null column from one holding an empty
        // string.
        return v.kind == ValueKind::Null ? "<null>" : text;
    }

    // dir must come first because path is built from it. Members are destroyed in reverse, so the
    // database is released before its folder.
    test::TempDir dir;
    std::string path = dir.File("Depot.mdb");
    std::unique_ptr<test::OpenDatabase> open;
    AppState state;
};

TEST(MiscSettingsTest, SaveAddsMissingRowsWritesEverythingAndKeepsFolderCase) {
    Fixture f;
    // Both tables exist but have no row, so this save has to append one to each; the next test
    // covers editing rows already there.
    ASSERT_EQ(f.Rows("decimal"), 0);
    ASSERT_EQ(f.Rows("misc"), 0);

    const AdminResult r = SaveMiscSettings(f.state, SampleForm());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "保存成功！");

    EXPECT_EQ(f.Rows("decimal"), 1);
    // The columns are not named after the form's fields: amount takes quantityDecimals, spec
    // batchNumbers, user loginIsOperator, paper1 userVoucherNumbers, stocks_minus negativeStock
    // and havepaper voucherRequired.
    EXPECT_EQ(f.IntOf("decimal", "amount"), 3);
    EXPECT_EQ(f.IntOf("decimal", "price"), 4);
    // Flags that are on are compared with 0 and not with 1, so any nonzero form of true passes,
    // such as the -1 that Access uses.
    EXPECT_NE(f.IntOf("decimal", "spec"), 0);
    EXPECT_EQ(f.IntOf("decimal", "user"), 0);
    EXPECT_NE(f.IntOf("decimal", "paper1"), 0);
    EXPECT_NE(f.IntOf("decimal", "stocks_minus"), 0);
    EXPECT_EQ(f.IntOf("decimal", "havepaper"), 0);
    EXPECT_EQ(f.Rows("misc"), 1);
    EXPECT_EQ(f.TextOf("misc", "soundpath"), "/usr/share/sounds/报警.wav");
    EXPECT_NE(f.IntOf("misc", "alarmstartup"), 0);

    EXPECT_EQ(f.state.quantityDecimals, 3);
    EXPECT_EQ(f.state.priceDecimals, 4);
    EXPECT_TRUE(f.state.batchNumbers);
    EXPECT_FALSE(f.state.loginIsOperator);
    EXPECT_TRUE(f.state.userVoucherNumbers);
    EXPECT_TRUE(f.state.negativeStock);
    EXPECT_FALSE(f.state.voucherRequired);
    EXPECT_TRUE(f.state.alarmAtStartup);
    EXPECT_EQ(f.state.alarmSoundPath, "/usr/share/sounds/报警.wav");
    // The folder as chosen, with one trailing "/".
    EXPECT_EQ(f.state.picturePath, "/srv/Pictures/");

    IniFile ini(f.state.configPath);
    EXPECT_EQ(ini.Get("Settings", "PicPath"), "/srv/Pictures/");
    EXPECT_EQ(ini.Get("Settings", "Skin"), "xpsteel.smf");
    EXPECT_EQ(ini.Get("Other", "PicPath"), "untouched");
    // Keys alone would not show this: the rewritten file must keep its comment line as well.
    EXPECT_NE(ReadFile(f.state.configPath).find("; kept"), std::string::npos);
    // 扫描即录入 is off until chosen, and kept for this till in setup.ini.
    EXPECT_FALSE(f.state.scanPosts);
    EXPECT_EQ(ini.Get("Settings", "ScanPosts"), "0");
    MiscForm scanning = SampleForm();
    scanning.scanPosts = true;
    ASSERT_TRUE(SaveMiscSettings(f.state, scanning).ok);
    EXPECT_TRUE(f.state.scanPosts);
    EXPECT_EQ(IniFile(f.state.configPath).Get("Settings", "ScanPosts"), "1");
}

TEST(MiscSettingsTest, SecondSaveEditsTheSameRowsAndEmptySoundPathIsNull) {
    Fixture f;
    // The first save fills every column, so the zeros and the null expected below can only come
    // from the second one overwriting them.
    ASSERT_TRUE(SaveMiscSettings(f.state, SampleForm()).ok);
    MiscForm form = SampleForm();
    form.quantityDecimals = "x";  // not a number: 0
    form.priceDecimals = "";
    form.batchNumbers = false;
    form.voucherRequired = true;
    form.alarmAtStartup = false;
    form.soundPath = "";
    form.picturePath = "/srv/Pictures/";
    ASSERT_TRUE(SaveMiscSettings(f.state, form).ok);

    // A count of 2 would mean that the second save appended a row instead of editing the first.
    EXPECT_EQ(f.Rows("decimal"), 1);
    EXPECT_EQ(f.Rows("misc"), 1);
    EXPECT_EQ(f.IntOf("decimal", "amount"), 0);
    EXPECT_EQ(f.IntOf("decimal", "price"), 0);
    EXPECT_EQ(f.IntOf("decimal", "spec"), 0);
    EXPECT_NE(f.IntOf("decimal", "havepaper"), 0);
    // An empty sound path is null in the table but an empty string in AppState.
    EXPECT_EQ(f.TextOf("misc", "soundpath"), "<null>");
    EXPECT_EQ(f.IntOf("misc", "alarmstartup"), 0);
    EXPECT_EQ(f.state.alarmSoundPath, "");
    EXPECT_EQ(f.state.picturePath, "/srv/Pictures/");  // no second separator
    EXPECT_EQ(IniFile(f.state.configPath).Get("Settings", "PicPath"), "/srv/Pictures/");
}

TEST(MiscSettingsTest, MissingDecimalTableStopsAtOnceAndChangesNothing) {
    Fixture f({{"decimal"}, {}});
    // A copy taken before the call, since the point is that a save failing at its first stage
    // leaves these fields as they were.
    const AppState before = f.state;
    const AdminResult r = SaveMiscSettings(f.state, SampleForm());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "小数点位数无法打开！保存失败！");
    EXPECT_EQ(f.state.quantityDecimals, before.quantityDecimals);
    EXPECT_EQ(f.state.batchNumbers, before.batchNumbers);
    EXPECT_EQ(f.state.alarmSoundPath, "");
    EXPECT_EQ(f.Rows("misc"), 0);
    EXPECT_FALSE(IniFile(f.state.configPath).Has("Settings", "PicPath"));
}

TEST(MiscSettingsTest, MissingMiscTableKeepsTheDecimalStep) {
    Fixture f({{"misc"}, {}});
    const AdminResult r = SaveMiscSettings(f.state, SampleForm());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "杂项配置表无法打开！保存失败！");
    EXPECT_EQ(f.Rows("decimal"), 1);
    EXPECT_EQ(f.state.quantityDecimals, 3);
    EXPECT_TRUE(f.state.negativeStock);
    // The form asks for the alarm, but this flag belongs to the misc stage, which failed, so it
    // keeps its starting value while the decimal fields above are already new.
    EXPECT_FALSE(f.state.alarmAtStartup);
    EXPECT_EQ(f.state.alarmSoundPath, "");
    EXPECT_EQ(f.state.picturePath, "");
    EXPECT_FALSE(IniFile(f.state.configPath).Has("Settings", "PicPath"));
}

TEST(MiscSettingsTest, UnwritableSetupIniIsReportedNotSaved) {
    Fixture f;
    // A plain file stands where the path needs a folder, so setup.ini cannot be created below it,
    // whatever rights the user running the tests has.
    std::ofstream(f.dir.File("blocker")) << "a file, not a folder";
    f.state.configPath = f.dir.File("blocker") + "/setup.ini";
    const AdminResult r = SaveMiscSettings(f.state, SampleForm());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, "配置文件无法写入！图片主目录保存失败！");
    // The folder reaches AppState only once setup.ini has been written, so memory and file do not
    // disagree after a failure.
    EXPECT_EQ(f.state.picturePath, "");
    EXPECT_TRUE(f.state.alarmAtStartup);  // the table steps stay done
}

TEST(MiscSettingsTest, HelpersOfTheDialog) {
    EXPECT_EQ(DecimalPlacesOf("7"), 7);
    EXPECT_EQ(DecimalPlacesOf("abc"), 0);
    EXPECT_EQ(DecimalPlacesOf(""), 0);
    // An empty path stays empty; adding the separator would turn "no folder" into the root folder.
    EXPECT_EQ(WithTrailingSeparator(""), "");
    EXPECT_EQ(WithTrailingSeparator("/home/Ann/图片"), "/home/Ann/图片/");
    EXPECT_EQ(WithTrailingSeparator("/"), "/");

    const std::vector<std::string> titles = {"Aqua", "xpsteel", "XPBlue"};
    // The file name is cut before its first "." and compared without regard to case with the start
    // of each title. The result is an index counted from 0, or -1 when nothing matches.
    EXPECT_EQ(FindSkinEntry(titles, "xpsteel.smf"), 1);
    EXPECT_EQ(FindSkinEntry(titles, "XPSTEEL.SMF"), 1);
    EXPECT_EQ(FindSkinEntry(titles, "aqua.v2.smf"), 0);  // cut before the first "."
    // "xp" begins both "xpsteel" at 1 and "XPBlue" at 2, and the lower index wins.
    EXPECT_EQ(FindSkinEntry(titles, "xp.smf"), 1);       // first entry beginning with it
    EXPECT_EQ(FindSkinEntry(titles, "gone.smf"), -1);
    EXPECT_EQ(FindSkinEntry({}, "xpsteel.smf"), -1);
}

}  // namespace
}  // namespace kestrel
