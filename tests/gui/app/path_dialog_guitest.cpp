// The path dialog's server choice: each field's check and its message, what is written to
// setup.ini (the connection text, never a password), and the fields greyed out by the choice.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QRadioButton>

#include <fstream>
#include <map>
#include <sstream>

#include "core/app/ServerAddress.h"
#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"
#include "gui/app/CPathDlg.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/ui/MessageService.h"

namespace kestrel {
namespace {

using ui::FindControl;
using ui::MessageService;

// Drives CPathDlg through its controls and reads the outcome in three places: the messages
// recorded by MessageService, the dialog's visibility and Result, and the Settings/Path key of an
// ini file in a temporary folder. A test picks the shared file or the server with a radio button,
// fills the fields and presses OK. A refusal must leave the dialog open and the key absent, which
// is why one dialog can take several bad entries in a row. Only the test that accepts a server
// needs a running cluster.
class PathDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageService::BeginScript();
        // A distinctive text, so that a search of setup.ini can show that it was not written
        // there.
        state_.databasePassword = "s3cret-pw";
    }
    void TearDown() override { MessageService::EndScript(); }

    // Sets all four server fields at once, so a case inherits nothing from the one before it. The
    // texts are taken as UTF-8.
    void Fill(CPathDlg& dlg, const char* host, const char* port, const char* database,
              const char* user) {
        FindControl<QLineEdit>(&dlg, CPathDlg::IdServerHost)->setText(QString::fromUtf8(host));
        FindControl<QLineEdit>(&dlg, CPathDlg::IdServerPort)->setText(QString::fromUtf8(port));
        FindControl<QLineEdit>(&dlg, CPathDlg::IdServerDatabase)
            ->setText(QString::fromUtf8(database));
        FindControl<QLineEdit>(&dlg, CPathDlg::IdServerUser)->setText(QString::fromUtf8(user));
    }
    // Reads the raw file instead of asking ini_ for a key, so text under any key would be seen. A
    // file that cannot be opened gives an empty string.
    std::string SetupText() const {
        std::ifstream in(ini_.Path());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Declared before ini_, whose initializer calls dir_.File(); members are built in this order
    // and destroyed in reverse.
    test::TempDir dir_;
    AppState state_;
    IniFile ini_{dir_.File("setup.ini")};
};

TEST_F(PathDialogTest, ServerFieldsAreCheckedInOrderAndTheServerMustAnswer) {
    CPathDlg dlg(state_, ini_);
    dlg.show();
    FindControl<QRadioButton>(&dlg, CPathDlg::IdServer)->click();
    struct Case {
        const char *host, *port, *database, *user, *message, *focused;
    };
    // Each row breaks one field and keeps the other three well formed, so the message and the
    // focus can only be due to that field. The port has two rows: 70000 is a number above 65535,
    // while 54a begins with digits but is no whole number.
    const Case refused[] = {
        {"", "5432", "kestrel", "clerk", "请输入服务器的主机名或地址！", "host"},
        {"shop:5432", "5432", "kestrel", "clerk",
         "服务器的主机名有误：只能写一台服务器的名称或地址，不能含空格和逗号，端口号请写在“端口”"
         "一栏！",
         "host"},
        {"shop", "70000", "kestrel", "clerk", "端口号有误，应为 1 到 65535 之间的整数！", "port"},
        {"shop", "54a", "kestrel", "clerk", "端口号有误，应为 1 到 65535 之间的整数！", "port"},
        {"shop", "5432", "", "clerk", "请输入数据库名！", "database"},
        {"shop", "5432", "kestrel", "", "请输入数据库用户名！", "user"},
    };
    const std::map<std::string, int> ids = {{"host", CPathDlg::IdServerHost},
                                            {"port", CPathDlg::IdServerPort},
                                            {"database", CPathDlg::IdServerDatabase},
                                            {"user", CPathDlg::IdServerUser}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message);
        // Without this the count of one below would include the messages of earlier rows.
        MessageService::ClearShown();
        Fill(dlg, c.host, c.port, c.database, c.user);
        test::ClickControl(&dlg, CPathDlg::IdOk);
        ASSERT_EQ(MessageService::Shown().size(), 1u);
        EXPECT_EQ(MessageService::LastText().toStdString(), c.message);
        EXPECT_TRUE(dlg.isVisible());
        // Cancelled is also what a dialog reports before anything was accepted, so here it means
        // that nothing was taken.
        EXPECT_EQ(dlg.Result(), CPathDlg::Outcome::Cancelled);
        auto* field = FindControl<QLineEdit>(&dlg, ids.at(c.focused));
        // focusWidget() gives the dialog's own focus child even when its window is not the active
        // one, which hasFocus() would require.
        EXPECT_EQ(dlg.focusWidget(), field);
        EXPECT_FALSE(ini_.Has("Settings", "Path"));
    }

    // Well formed, but no server answers there: said in words, the client library's after them.
    MessageService::ClearShown();
    // Port 1 is the lowest number the field check allows, so the entry passes it and a connection
    // is really tried; the test counts on nothing listening there.
    Fill(dlg, "127.0.0.1", "1", "kestrel", "clerk");
    test::ClickControl(&dlg, CPathDlg::IdOk);
    const QString noServer = MessageService::LastText();
    EXPECT_TRUE(
        noServer.startsWith("无法使用这个数据库服务器！\n无法连接数据库服务器："
                            "数据库服务器没有在运行，或者地址、端口不对"))
        << noServer.toStdString();
    EXPECT_TRUE(noServer.contains("Connection refused")) << noServer.toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(ini_.Has("Settings", "Path"));
}

// A server is taken when it holds a database of ours; an empty database on it is refused with
// what to do. The password setting is used to connect, never written with the path.
TEST_F(PathDialogTest, AServerWithOurDatabaseIsKeptInSetupIni) {
    SKIP_WITHOUT_SERVER(test::Engine::Server);
    test::ServerCluster& cluster = test::ServerCluster::Get();
    const std::string empty = cluster.NewDatabase(false);
    const std::string shop = cluster.NewDatabase(true);
    ASSERT_FALSE(empty.empty() || shop.empty()) << cluster.Error();
    // Splits a connection text into the parts to type into the fields. It returns a value, so it
    // must use EXPECT: ASSERT works only in functions returning void.
    const auto name = [](const std::string& uri) {
        ServerAddress a;
        EXPECT_EQ(ParseServerText(uri, &a), ServerAddressError::None);
        return a;
    };
    const ServerAddress emptyAddress = name(empty), shopAddress = name(shop);
    const QByteArray folder = QByteArray::fromStdString(shopAddress.host);
    const QByteArray port = QByteArray::number(shopAddress.port);

    CPathDlg dlg(state_, ini_);
    dlg.show();
    FindControl<QRadioButton>(&dlg, CPathDlg::IdServer)->click();
    Fill(dlg, folder.constData(), port.constData(), emptyAddress.database.c_str(),
         emptyAddress.user.c_str());
    test::ClickControl(&dlg, CPathDlg::IdOk);
    EXPECT_EQ(
        MessageService::LastText().toStdString(),
        "无法使用这个数据库服务器！\n服务器上的这个数据库是空的：请先用 kestrel-admin init 或 "
        "copy 建立数据库");
    EXPECT_TRUE(dlg.isVisible());

    // The refused dialog is used again, so a refusal must leave it able to accept a correct entry.
    MessageService::ClearShown();
    Fill(dlg, folder.constData(), port.constData(), shopAddress.database.c_str(),
         shopAddress.user.c_str());
    test::ClickControl(&dlg, CPathDlg::IdOk);
    EXPECT_TRUE(MessageService::Shown().empty()) << MessageService::LastText().toStdString();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.Result(), CPathDlg::Outcome::ServerPath);
    const std::string text = ServerText(shopAddress);
    EXPECT_EQ(state_.configuredPath, text);
    // A new IniFile on the same path shows that the text reached the disk, whatever ini_ itself
    // holds.
    EXPECT_EQ(IniFile(ini_.Path()).Get("Settings", "Path"), text);
    EXPECT_EQ(SetupText().find("s3cret-pw"), std::string::npos);
}

TEST_F(PathDialogTest, TheChoiceGreysOutTheOtherFieldsAndTheFileCheckStays) {
    CPathDlg dlg(state_, ini_);
    dlg.show();
    auto* path = FindControl<QLineEdit>(&dlg, CPathDlg::IdDatabaseFile);
    auto* host = FindControl<QLineEdit>(&dlg, CPathDlg::IdServerHost);
    EXPECT_TRUE(FindControl<QRadioButton>(&dlg, CPathDlg::IdSharedFile)->isChecked());
    EXPECT_TRUE(path->isEnabled());
    EXPECT_FALSE(host->isEnabled());
    EXPECT_EQ(FindControl<QLineEdit>(&dlg, CPathDlg::IdServerPort)->text(), "5432");

    // Server fields filled but the file chosen: the file is what is checked.
    FindControl<QRadioButton>(&dlg, CPathDlg::IdServer)->click();
    EXPECT_FALSE(path->isEnabled());
    EXPECT_TRUE(host->isEnabled());
    // Well-formed server fields make the next step telling: a dialog still set to the server would
    // try to connect instead of complaining about the file.
    Fill(dlg, "shop", "5432", "kestrel", "clerk");
    FindControl<QRadioButton>(&dlg, CPathDlg::IdSharedFile)->click();
    // This name was never created in the temporary folder, so the file check has to fail.
    path->setText(QString::fromStdString(dir_.File("none.mdb")));
    test::ClickControl(&dlg, CPathDlg::IdOk);
    EXPECT_EQ(MessageService::LastText(), "文件配置有误，不存在或不可写！");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(ini_.Has("Settings", "Path"));
}

TEST_F(PathDialogTest, PathDialogScreenshot) {
    CPathDlg dlg(state_, ini_);
    dlg.show();
    FindControl<QRadioButton>(&dlg, CPathDlg::IdServer)->click();
    Fill(dlg, "db.shop.lan", "5432", "kestrel", "clerk");
    // Lets pending events run before the picture is taken. OK is not pressed here, so no server is
    // contacted.
    test::RunPosted();
    ASSERT_TRUE(test::SaveScreenshot(&dlg, "path_dialog_server"));
    EXPECT_FALSE(QImage(test::ScreenshotPath("path_dialog_server")).isNull());
}

}  // namespace
}  // namespace kestrel
