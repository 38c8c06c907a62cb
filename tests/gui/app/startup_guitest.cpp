// Start-up of the program: skin, database location, free space, connection, login, main window,
// and each way start-up ends early.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/app/ProgramLog.h"
#include "core/app/ServerAddress.h"
#include "core/app/ServerUsers.h"
#include "core/app/Settings.h"
#include "core/app/UserAdmin.h"
#include "core/common/AppState.h"
#include "core/data/CADORecordset.h"
#include "core/data/ServerRoles.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"
#include "gui/app/CDepotApp.h"
#include "gui/app/CLoginDlg.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/CPathDlg.h"
#include "gui/app/CSkin.h"
#include "gui/app/IdleSpaceReclaimer.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/ui/MessageService.h"

namespace fs = std::filesystem;
using kestrel::ui::FindControl;
using kestrel::ui::MessageService;

namespace kestrel {
namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir_.Path().string())));
        fs::create_directories(dir_.Path() / "program");
        fs::create_directories(dir_.Path() / "skin");
        std::ofstream(dir_.Path() / "skin" / "plain.smf")
            << "[Skin]\nName=Plain\n[Dialog]\n\n[MainFrame]\n";
        // The user's folders of this test alone.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            previousEnv_.emplace_back(name, qgetenv(name));
            qputenv(name, QByteArray::fromStdString(File(std::string("home/") + name)));
        }
        MessageService::BeginScript();
    }
    void TearDown() override {
        for (const auto& [name, value] : previousEnv_) qputenv(name, value);
        MessageService::EndScript();
        CSkin::Instance().SetSearchFolders({});
        QDir::setCurrent(previousDir_);
    }
    QString ProgramDir() const {
        return QString::fromStdString((dir_.Path() / "program").string());
    }
    std::string File(const std::string& name) const { return dir_.File(name); }
    // setup.ini beside the program once a test put one there (a portable install), else the
    // user's.
    IniFile Setup() const {
        const fs::path beside = dir_.Path() / "program" / "setup.ini";
        return IniFile(fs::exists(beside) ? beside.string() : UserSetup());
    }
    std::string UserSetup() const { return File("home/XDG_CONFIG_HOME/kestrel/setup.ini"); }
    std::string UserDatabase() const { return File("home/XDG_DATA_HOME/kestrel/Depot.mdb"); }

    static void LogIn(const QString& user, const QString& password) {
        test::WhenModal<CLoginDlg>([user, password](CLoginDlg* dlg) {
            FindControl<QComboBox>(dlg, CLoginDlg::IdUserName)->setEditText(user);
            FindControl<QLineEdit>(dlg, CLoginDlg::IdPassword)->setText(password);
            test::ClickControl(dlg, CLoginDlg::IdLogin);
        });
    }

    test::TempDir dir_;
    QString previousDir_;
    std::vector<std::pair<const char*, QByteArray>> previousEnv_;
};

TEST_F(StartupTest, NoSkinAnywhereEndsTheProgram) {
    fs::remove_all(dir_.Path() / "skin");
    fs::create_directories(dir_.Path() / "empty");
    CSkin::Instance().SetSearchFolders({QString::fromStdString(File("empty"))});
    test::MakeDatabase(File("Depot.mdb"));
    CDepotApp app(ProgramDir());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(MessageService::LastText(), "Can not find any skin");
    EXPECT_EQ(app.MainFrame(), nullptr);
}

TEST_F(StartupTest, SkinSettingPresentButEmptyTakesTheFirstSkinFound) {
    Setup().Set("Settings", "Skin", "");
    test::MakeDatabase(File("Depot.mdb"));
    CDepotApp app(ProgramDir());
    LogIn("管理员", "");
    ASSERT_TRUE(app.InitInstance());
    // No xpsteel.smf in the current folder's skin/: the first skin found anywhere is used.
    EXPECT_FALSE(app.State().skinFile.empty());
    EXPECT_TRUE(CSkin::Instance().IsLoaded());
}

TEST_F(StartupTest, NoDatabaseAndPathDialogCancelledEndsSilently) {
    CDepotApp app(ProgramDir());
    bool pathDialogShown = false;
    test::WhenModal<CPathDlg>([&](CPathDlg* dlg) {
        pathDialogShown = true;
        test::ClickControl(dlg, CPathDlg::IdCancel);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(pathDialogShown);
    EXPECT_TRUE(MessageService::Shown().empty());
}

TEST_F(StartupTest, FirstStartMakesALocalDatabaseAndTheAdministratorLogsInWithoutPassword) {
    CDepotApp app(ProgramDir());
    QString shownPath;
    test::WhenModal<CPathDlg>([&](CPathDlg* dlg) {
        EXPECT_TRUE(test::SaveScreenshot(dlg, "path_dialog"));
        shownPath = FindControl<QLabel>(dlg, CPathDlg::IdLocalFolder)->text();
        test::ClickControl(dlg, CPathDlg::IdNewLocal);
    });
    QStringList users;
    test::WhenModal<CLoginDlg>([&](CLoginDlg* dlg) {
        auto* combo = FindControl<QComboBox>(dlg, CLoginDlg::IdUserName);
        for (int i = 0; i < combo->count(); ++i) users << combo->itemText(i);
        EXPECT_TRUE(test::SaveScreenshot(dlg, "login_dialog"));
        test::ClickControl(dlg, CLoginDlg::IdLogin);
    });
    ASSERT_TRUE(app.InitInstance());
    // In the user's data folder, as the dialog said; nothing in the current folder, and no Path
    // in setup.ini: the next start finds it there.
    EXPECT_TRUE(shownPath.endsWith(QString::fromStdString("\n" + UserDatabase())))
        << shownPath.toStdString();
    EXPECT_TRUE(fs::exists(UserDatabase()));
    EXPECT_FALSE(fs::exists(File("Depot.mdb")));
    EXPECT_FALSE(Setup().Has("Settings", "Path"));
    EXPECT_TRUE(
        MessageService::Shown().front().text.contains(QString::fromStdString(UserDatabase())));
    EXPECT_EQ(users, QStringList{"管理员"});
    EXPECT_EQ(app.State().databasePath, UserDatabase());
    EXPECT_EQ(app.State().loginName, "管理员");
    for (bool right : app.State().rights) EXPECT_TRUE(right);
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_EQ(app.MainFrame()->windowTitle(), "Kestrel  当前用户：管理员");
    EXPECT_TRUE(app.MainFrame()->windowState() & Qt::WindowMaximized);
    // The offer to set a password after an empty-password login; answered No.
    test::RunPosted();
    ASSERT_FALSE(MessageService::Shown().empty());
    EXPECT_EQ(MessageService::Shown().back().kind, ui::ShownMessage::Question);
    app.ExitInstance();
    EXPECT_FALSE(app.State().databaseOpen);

    MessageService::BeginScript();
    CDepotApp again(ProgramDir());
    LogIn("管理员", "");
    ASSERT_TRUE(again.InitInstance()) << MessageService::LastText().toStdString();
    EXPECT_EQ(again.State().databasePath, UserDatabase());
}

// The demo shop and a folder of the user's choice: the shop is made by the command-line tool in
// that folder (on a memory file system where there is one: the demo writes a year of vouchers
// one by one), and setup.ini Path names it so that the next start opens it; a folder where a
// database cannot be made is said and nothing is kept.
TEST_F(StartupTest, TheFirstStartMakesTheDemoShopInAChosenFolder) {
    const fs::path base = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : dir_.Path();
    std::string made = (base / "kestrel-demo-XXXXXX").string();
    ASSERT_NE(::mkdtemp(made.data()), nullptr);
    struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removed{made};
    const std::string folder = made + "/shop";
    std::ofstream(File("blocked")) << "a file, not a folder";
    CDepotApp app(ProgramDir());
    test::WhenModal<CPathDlg>([&](CPathDlg* dlg) {
        MessageService::QueuePath(QString::fromStdString(File("blocked/sub")));
        test::ClickControl(dlg, CPathDlg::IdChooseFolder);
        test::ClickControl(dlg, CPathDlg::IdDemo);
        EXPECT_TRUE(MessageService::LastText().startsWith(QStringLiteral("新建数据库失败！")))
            << MessageService::LastText().toStdString();
        EXPECT_TRUE(dlg->isVisible());
        MessageService::QueuePath(QString::fromStdString(folder));
        test::ClickControl(dlg, CPathDlg::IdChooseFolder);
        EXPECT_TRUE(FindControl<QLabel>(dlg, CPathDlg::IdLocalFolder)
                        ->text()
                        .endsWith(QString::fromStdString(folder + "/Depot.mdb")));
        test::ClickControl(dlg, CPathDlg::IdDemo);
    });
    LogIn("管理员", "");
    ASSERT_TRUE(app.InitInstance()) << MessageService::LastText().toStdString();
    const std::string shop = folder + "/Depot.mdb";
    EXPECT_EQ(app.State().databasePath, shop);
    EXPECT_EQ(Setup().Get("Settings", "Path"), shop);
    EXPECT_FALSE(fs::exists(shop + ".demo-new"));
    EXPECT_FALSE(fs::exists(UserDatabase()));
    CADORecordset goods(*app.State().database);
    ASSERT_TRUE(goods.OpenQuery("SELECT * FROM goods"));
    EXPECT_GT(goods.RowCount(), 10);
}

// What start-up did goes to the log file: the settings and database it took, the compaction's
// decision, and the failure that ended it.
TEST_F(StartupTest, StartUpAndItsFailuresAreInTheLogFile) {
    const std::string log = File("home/XDG_STATE_HOME/kestrel/kestrel.log");
    ASSERT_TRUE(OpenProgramLog(log));
    test::MakeDatabase(File("Depot.mdb"));
    {
        CDepotApp app(ProgramDir());
        LogIn("管理员", "");
        ASSERT_TRUE(app.InitInstance());
    }
    std::ofstream(File("Depot.mdb"), std::ios::binary | std::ios::trunc) << "";
    {
        CDepotApp app(ProgramDir());
        EXPECT_FALSE(app.InitInstance());
    }
    OpenProgramLog("");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    for (const std::string& expected :
         {std::string("starting with the settings ") + UserSetup() + " and the database " +
              File("Depot.mdb"),
          std::string("kestrel: cannot open the database Depot.mdb: "),
          std::string("kestrel: shown: 数据库无法打开！ / 这个文件是空的")}) {
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    }
}

TEST_F(StartupTest, ConfiguredPathToAMissingFileEndsWithDatabaseMessage) {
    const std::string missing = File("elsewhere/Depot.mdb");
    Setup().Set("Settings", "Path", missing);
    CDepotApp app(ProgramDir());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(MessageService::LastText().toStdString(),
              "数据库无法打开！\n数据库文件无法打开：文件不存在、没有访问权限，或所在文件夹不可写"
              "（unable to open database file）");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(app.State().databasePath, missing);
}

// A local file that is no database of ours ends start-up with the reason, and is left as it was.
TEST_F(StartupTest, ALocalFileThatIsNoDatabaseSaysWhy) {
    struct Case {
        std::string contents;
        const char* reason;
    };
    for (const Case& c :
         {Case{"", "这个文件是空的，不是数据库文件"},
          Case{std::string(5000, 'x'), "这个文件不是数据库文件，或者文件头已损坏"}}) {
        std::ofstream(File("Depot.mdb"), std::ios::binary | std::ios::trunc) << c.contents;
        CDepotApp app(ProgramDir());
        EXPECT_FALSE(app.InitInstance());
        EXPECT_TRUE(MessageService::LastText().startsWith(QString::fromUtf8("数据库无法打开！\n") +
                                                          QString::fromUtf8(c.reason)))
            << MessageService::LastText().toStdString();
        EXPECT_EQ(fs::file_size(File("Depot.mdb")), c.contents.size());
        EXPECT_EQ(app.MainFrame(), nullptr);
    }
}

TEST_F(StartupTest, PathDialogRefusesAMissingFileThenKeepsAWritableOne) {
    const std::string shared = File("shared.mdb");
    test::MakeDatabase(shared);
    CDepotApp app(ProgramDir());
    test::WhenModal<CPathDlg>([&](CPathDlg* dlg) {
        auto* edit = FindControl<QLineEdit>(dlg, CPathDlg::IdDatabaseFile);
        edit->setText(QString::fromStdString(File("nothing.mdb")));
        test::ClickControl(dlg, CPathDlg::IdOk);
        EXPECT_EQ(MessageService::LastText(), "文件配置有误，不存在或不可写！");
        EXPECT_TRUE(dlg->isVisible());
        edit->setText(QString::fromStdString(shared));
        test::ClickControl(dlg, CPathDlg::IdOk);
    });
    LogIn("管理员", "");
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.State().databasePath, shared);
    EXPECT_EQ(Setup().Get("Settings", "Path"), shared);
    // Client mode: no compaction target is made.
    EXPECT_FALSE(fs::exists(File("Depot.tmp")));
}

// kestrel --db PATH: that database for this run, before a Depot.mdb in the current folder and a
// configured Path, neither of which is opened or changed; a server's text with a password in it
// is refused there as in setup.ini.
TEST_F(StartupTest, ADatabaseOnTheCommandLineIsUsedForTheRunOnly) {
    test::MakeDatabase(File("Depot.mdb"));
    const std::string other = File("other.mdb");
    test::MakeDatabase(other);
    Setup().Set("Settings", "Path", File("configured.mdb"));
    {
        CDepotApp app(ProgramDir());
        app.SetDatabaseFromCommandLine(other);
        LogIn("管理员", "");
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.State().databasePath, other);
        app.ExitInstance();
    }
    EXPECT_EQ(Setup().Get("Settings", "Path"), File("configured.mdb"));
    EXPECT_FALSE(fs::exists(File("configured.mdb")));

    MessageService::BeginScript();
    CDepotApp app(ProgramDir());
    app.SetDatabaseFromCommandLine("postgresql://clerk:hunter2@db.shop.lan:5432/kestrel");
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(MessageService::LastText().startsWith(QStringLiteral("数据库无法打开！")));
    EXPECT_FALSE(MessageService::LastText().contains(QStringLiteral("hunter2")));
}

// A setup.ini that other users can read and that holds the database password: the log says so,
// and so does the program, once, over its main window.
TEST_F(StartupTest, AReadablePasswordInSetupIsSaidInTheProgramOnce) {
    test::MakeDatabase(File("Depot.mdb"));
    const fs::path setup = dir_.Path() / "program" / "setup.ini";
    IniFile(setup.string()).Set("Settings", "DatabasePassword", "s3cret");
    ASSERT_EQ(::chmod(setup.c_str(), 0644), 0);
    CDepotApp app(ProgramDir());
    LogIn("管理员", "");
    ASSERT_TRUE(app.InitInstance()) << MessageService::LastText().toStdString();
    test::RunPosted();
    test::RunPosted();
    int warnings = 0;
    for (const ui::ShownMessage& m : MessageService::Shown()) {
        if (m.kind != ui::ShownMessage::Warning)
            continue;
        ++warnings;
        EXPECT_TRUE(m.text.startsWith("设置文件 " + QString::fromStdString(setup.string()) +
                                      " 中保存着数据库密码（DatabasePassword），本机的其他用户都能"
                                      "读取它"))
            << m.text.toStdString();
        EXPECT_FALSE(m.text.contains("s3cret"));
    }
    EXPECT_EQ(warnings, 1);
    app.ExitInstance();

    // Readable by its owner alone: nothing is said.
    ASSERT_EQ(::chmod(setup.c_str(), 0600), 0);
    MessageService::BeginScript();
    CDepotApp quiet(ProgramDir());
    LogIn("管理员", "");
    ASSERT_TRUE(quiet.InitInstance());
    test::RunPosted();
    for (const ui::ShownMessage& m : MessageService::Shown())
        EXPECT_NE(m.kind, ui::ShownMessage::Warning) << m.text.toStdString();
}

// A server in Path comes before a Depot.mdb in the current folder (one left behind when the shop
// moved to the server), which is neither opened nor compacted. A text with a password in it
// ends start-up with the reason, without showing the text.
TEST_F(StartupTest, AServerPathIsUsedBeforeALocalFileAndAPasswordInItIsRefused) {
    test::MakeDatabase(File("Depot.mdb"));
    test::AddFillerAndFreeSpace(File("Depot.mdb"), 200'000, 3'000'000);
    const auto size = fs::file_size(File("Depot.mdb"));
    const auto listing = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_.Path()))
            names.insert(e.path().string());
        return names;
    };
    Setup().Set("Settings", "Path", "postgresql://clerk:hunter2@db.shop.lan:5432/kestrel");
    const auto before = listing();
    // A watch of this test's own (not WhenModal, whose wait would outlive the test and answer
    // the next test's login).
    bool loginShown = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget())) {
            loginShown = true;
            test::ClickControl(dlg, CLoginDlg::IdClose);
        }
    });
    watch.start();
    CDepotApp app(ProgramDir());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(loginShown);
    EXPECT_EQ(MessageService::LastText().toStdString(),
              "数据库无法打开！\n连接文本中不能写密码！密码请写在 DatabasePassword 设置或密码文件 "
              "~/.pgpass 中。");
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_FALSE(app.State().databaseOpen);
    EXPECT_EQ(fs::file_size(File("Depot.mdb")), size);
    EXPECT_EQ(listing(), before);
}

// A server in Path: no local file is looked for, nothing is compacted or backed up beside the
// program, and start-up goes on to the login on the server's users.
// A server whose users are its roles, and a till without a password for its Path's login: the
// login dialog logs in to the server as the person, and offers the name last used here.
TEST_F(StartupTest, AServerWhoseUsersAreRolesLogsInAsThePerson) {
    SKIP_WITHOUT_SERVER(test::Engine::Server);
    test::TestDatabase shop(test::Engine::Server);
    ASSERT_TRUE(shop.Ready());
    {
        test::OpenDatabase open(shop.Source());
        RightFlags flags{};
        flags[RightInput] = true;
        ASSERT_TRUE(UserAdmin(open.db).AddUser("张三", flags).ok);
        const RoleSetUpResult roles = SetUpServerRoles(open.db);
        ASSERT_TRUE(roles.ok) << roles.error;
        ASSERT_TRUE(UserAdmin(open.db).SetPassword("张三", "pw3").ok);
    }
    // The till's login ("till") has no password here: each person brings their own.
    ServerAddress address;
    ASSERT_EQ(ParseServerText(shop.Source(), &address), ServerAddressError::None);
    ASSERT_TRUE(
        test::ServerCluster::Get().RequirePasswords(roles::EveryUserRole(address.database)));
    ASSERT_TRUE(test::ServerCluster::Get().Run(
        "postgres",
        "DO $$BEGIN CREATE ROLE till LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END$$"));
    ASSERT_TRUE(test::ServerCluster::Get().RequirePasswords("till"));
    address.user = "till";
    Setup().Set("Settings", "Path", ServerText(address));
    Setup().Set("Settings", "LastLogin", "张三");
    QStringList users;
    test::WhenModal<CLoginDlg>([&](CLoginDlg* dlg) {
        auto* combo = FindControl<QComboBox>(dlg, CLoginDlg::IdUserName);
        for (int i = 0; i < combo->count(); ++i) users << combo->itemText(i);
        FindControl<QLineEdit>(dlg, CLoginDlg::IdPassword)->setText("wrong");
        test::ClickControl(dlg, CLoginDlg::IdLogin);
        // Refused by the server: the dialog stays for another try.
        EXPECT_EQ(MessageService::LastText(), QStringLiteral("登录失败！"));
        FindControl<QLineEdit>(dlg, CLoginDlg::IdPassword)->setText("pw3");
        EXPECT_TRUE(test::SaveScreenshot(dlg, "login_dialog_server"));
        test::ClickControl(dlg, CLoginDlg::IdLogin);
    });
    CDepotApp app(ProgramDir());
    ASSERT_TRUE(app.InitInstance()) << MessageService::LastText().toStdString();
    EXPECT_EQ(users, (QStringList{"张三", "管理员"}));
    EXPECT_TRUE(app.State().personLogin);
    EXPECT_EQ(app.State().loginName, "张三");
    EXPECT_TRUE(app.State().rights[RightInput]);
    EXPECT_FALSE(app.State().rights[RightOutput]);
    roles::ServerRoleSession session(*app.State().database);
    EXPECT_EQ(session.SessionRole(), roles::PersonRole(address.database, "张三"));
}

// An older till's shared DatabasePassword still logs in, and the program says once that it is
// no longer needed and why it is a danger.
TEST_F(StartupTest, ADatabasePasswordOnAServerStillWorksAndIsWarnedOfOnce) {
    SKIP_WITHOUT_SERVER(test::Engine::Server);
    test::TestDatabase shop(test::Engine::Server);
    ASSERT_TRUE(shop.Ready());
    Setup().Set("Settings", "Path", shop.Source());
    Setup().Set("Settings", "DatabasePassword", "shared");
    LogIn("管理员", "");
    CDepotApp app(ProgramDir());
    ASSERT_TRUE(app.InitInstance()) << MessageService::LastText().toStdString();
    EXPECT_FALSE(app.State().personLogin);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    int warned = 0;
    for (const ui::ShownMessage& shown : MessageService::Shown())
        warned += shown.text.contains(QStringLiteral("DatabasePassword 已不再需要"));
    EXPECT_EQ(warned, 1);
}

TEST_F(StartupTest, AServerPathGoesStraightToTheLogin) {
    SKIP_WITHOUT_SERVER(test::Engine::Server);
    test::TestDatabase shop(test::Engine::Server);
    ASSERT_TRUE(shop.Ready());
    {
        test::OpenDatabase open(shop.Source());
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM power"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("user", "counter");
        rs.WriteField("input", 1);
        ASSERT_TRUE(rs.SaveRow());
    }
    Setup().Set("Settings", "Path", shop.Source());
    QStringList users;
    test::WhenModal<CLoginDlg>([&](CLoginDlg* dlg) {
        auto* combo = FindControl<QComboBox>(dlg, CLoginDlg::IdUserName);
        for (int i = 0; i < combo->count(); ++i) users << combo->itemText(i);
        combo->setEditText("counter");
        test::ClickControl(dlg, CLoginDlg::IdLogin);
    });
    CDepotApp app(ProgramDir());
    ASSERT_TRUE(app.InitInstance()) << MessageService::LastText().toStdString();
    EXPECT_EQ(users, (QStringList{"管理员", "counter"}));
    EXPECT_EQ(app.State().databasePath, shop.Source());
    EXPECT_TRUE(app.State().database->OnServer());
    EXPECT_TRUE(app.State().rights[RightInput]);
    EXPECT_FALSE(app.State().rights[RightOutput]);
    // Nothing was made in the current folder: no database, no compaction target, no backups.
    std::set<std::string> made;
    for (const auto& e : fs::directory_iterator(dir_.Path())) made.insert(e.path().filename());
    // (home/ holds the test's user folders.)
    EXPECT_EQ(made, (std::set<std::string>{"home", "program", "skin"}));
}

// However much of the file is free, start-up neither rewrites it nor copies it (seconds for a
// large file); its free pages are given back in steps once the program is running, and an older
// file's layout is left for the upgrade.
TEST_F(StartupTest, StartUpLeavesTheFileAsItIsAndFreePagesGoBackInSteps) {
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older file" : "a file of this version");
        fs::remove_all(File("Depot.bak"));
        fs::remove(File("Depot.mdb"));
        test::MakeDatabase(File("Depot.mdb"));
        if (older)
            test::MakeOlderLayout(File("Depot.mdb"));
        test::AddFillerAndFreeSpace(File("Depot.mdb"), 200'000, 3'000'000);
        struct stat before {};
        ASSERT_EQ(::stat(File("Depot.mdb").c_str(), &before), 0);
        CDepotApp app(ProgramDir());
        LogIn("管理员", "");
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(app.State().databaseOpen);
        struct stat after {};
        ASSERT_EQ(::stat(File("Depot.mdb").c_str(), &after), 0);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_FALSE(fs::exists(File("Depot.bak")));
        EXPECT_FALSE(fs::exists(File("Depot.tmp")));

        ASSERT_NE(app.Reclaimer(), nullptr);
        FreeStep step;
        for (int i = 0;
             i < 100 && (step = app.Reclaimer()->StepNow()).outcome == FreeStepOutcome::Freed;
             ++i) {
        }
        ASSERT_EQ(::stat(File("Depot.mdb").c_str(), &after), 0);
        EXPECT_EQ(before.st_ino, after.st_ino);
        if (older) {
            EXPECT_EQ(step.outcome, FreeStepOutcome::NotIncremental);
            EXPECT_EQ(after.st_size, before.st_size);
        } else {
            EXPECT_EQ(step.outcome, FreeStepOutcome::NothingFree) << step.reason;
            EXPECT_LT(after.st_size + 2'500'000, before.st_size);
            EXPECT_GT(app.Reclaimer()->FreedPages() * 4096, 2'500'000);
        }
        EXPECT_FALSE(fs::exists(File("Depot.mdb-journal")));
        // The program's own connection goes on working on the file.
        CADORecordset rs(*app.State().database);
        EXPECT_TRUE(rs.OpenQuery("SELECT * FROM goods"));
    }
}

TEST_F(StartupTest, StaleCompactionTargetIsRemovedAForeignOneKept) {
    test::MakeDatabase(File("Depot.mdb"));
    test::MakeDatabase(File("Depot.tmp"));  // as an earlier version's killed compaction left it
    std::ofstream(File("Depot.tmp-journal"));
    {
        CDepotApp app(ProgramDir());
        LogIn("管理员", "");
        ASSERT_TRUE(app.InitInstance());
    }
    EXPECT_FALSE(fs::exists(File("Depot.tmp")));
    EXPECT_FALSE(fs::exists(File("Depot.tmp-journal")));

    std::ofstream(File("Depot.tmp")) << "left over";
    CDepotApp app(ProgramDir());
    LogIn("管理员", "");
    ASSERT_TRUE(app.InitInstance());
    std::ifstream in(File("Depot.tmp"));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "left over");
    EXPECT_TRUE(MessageService::Shown().empty() ||
                MessageService::Shown().back().kind == ui::ShownMessage::Question);
}

TEST_F(StartupTest, WrongPasswordKeepsTheLoginDialogAndCancelEnds) {
    test::MakeDatabase(File("Depot.mdb"));
    CDepotApp app(ProgramDir());
    bool stayedOpen = false;
    test::WhenModal<CLoginDlg>([&](CLoginDlg* dlg) {
        FindControl<QLineEdit>(dlg, CLoginDlg::IdPassword)->setText("guess");
        test::ClickControl(dlg, CLoginDlg::IdLogin);
        EXPECT_EQ(MessageService::LastText(), "登录失败！");
        stayedOpen = dlg->isVisible();
        // A name that differs only in case is another user.
        FindControl<QComboBox>(dlg, CLoginDlg::IdUserName)->setEditText("管理员 ");
        FindControl<QLineEdit>(dlg, CLoginDlg::IdPassword)->clear();
        test::ClickControl(dlg, CLoginDlg::IdLogin);
        EXPECT_EQ(MessageService::Shown().size(), 2u);
        test::ClickControl(dlg, CLoginDlg::IdClose);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(app.MainFrame(), nullptr);
}

TEST_F(StartupTest, UserWithoutRowRightsGetsTheRightsOfTheRow) {
    test::MakeDatabase(File("Depot.mdb"));
    {
        test::OpenDatabase open(File("Depot.mdb"));
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM power"));
        ASSERT_TRUE(rs.BeginAppend());
        rs.WriteField("user", "clerk");
        rs.WriteField("password", "secret");  // plain text of an older file
        rs.WriteField("gather", 1);
        rs.WriteField("input", 1);
        ASSERT_TRUE(rs.SaveRow());
    }
    CDepotApp app(ProgramDir());
    LogIn("clerk", "secret");
    ASSERT_TRUE(app.InitInstance());
    const Rights& rights = app.State().rights;
    EXPECT_TRUE(rights[RightInput]);
    EXPECT_TRUE(rights[RightGather]);
    EXPECT_TRUE(rights[RightGoodsFlowDetail]);
    EXPECT_FALSE(rights[RightOutput]);
    EXPECT_FALSE(rights[RightPower]);
    EXPECT_EQ(app.MainFrame()->windowTitle(), "Kestrel  当前用户：clerk");
}

TEST_F(StartupTest, ShippedSkinsAreFoundFromAnyFolderAndXpsteelIsTheDefault) {
    // No skin/ below the current folder: the program's own data folder has the skins.
    fs::remove_all(dir_.Path() / "skin");
    test::MakeDatabase(File("Depot.mdb"));
    CDepotApp app(ProgramDir());
    test::WhenModal<CLoginDlg>([](CLoginDlg* dlg) {
        test::RunPosted();
        EXPECT_TRUE(test::SaveScreenshot(dlg, "login_dialog_xpsteel"));
        test::ClickControl(dlg, CLoginDlg::IdLogin);
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.State().skinFile, "xpsteel.smf");
    test::RunPosted();
    app.MainFrame()->resize(1280, 800);
    test::RunPosted();
    EXPECT_TRUE(test::SaveScreenshot(app.MainFrame(), "main_window_xpsteel"));
}

}  // namespace
}  // namespace kestrel
