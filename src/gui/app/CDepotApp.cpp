#include "gui/app/CDepotApp.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <filesystem>

#include "core/app/Login.h"
#include "core/app/ProgramLog.h"
#include "core/app/ServerAddress.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Compaction.h"
#include "core/data/DatabaseCheck.h"
#include "core/data/Engine.h"
#include "core/data/EngineErrors.h"
#include "core/data/Schema.h"
#include "gui/app/CLoginDlg.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/CPasswordDlg.h"
#include "gui/app/CPathDlg.h"
#include "gui/app/CSkin.h"
#include "gui/app/CSkinOutBar.h"
#include "gui/app/IdleSpaceReclaimer.h"
#include "gui/app/ResourcePaths.h"
#include "gui/app/UserPaths.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/ServerWaitIndicator.h"

namespace kestrel {

using ui::MessageService;

CDepotApp::CDepotApp(QString programDir) : programDir_(std::move(programDir)) {
    if (programDir_.isEmpty())
        programDir_ = QCoreApplication::applicationDirPath();
}

CDepotApp::~CDepotApp() {
    ExitInstance();
}

bool CDepotApp::InitInstance() {
    // 1. Nothing open yet, no alarm shown.
    state_.databaseOpen = false;
    state_.alarmShown = false;

    // 2. The configuration file.
    state_.configPath = ChooseConfigPath(programDir_.toStdString(),
                                         QFile::encodeName(UserConfigPath()).toStdString());
    ini_ = IniFile(state_.configPath);
    if (!ini_.ReadProblem().empty())
        ProgramLog() << "kestrel: warning: " << ini_.ReadProblem() << "\n";
    state_.configuredPath = ini_.Get(ini::kSection, ini::kPath, "");
    state_.databasePassword =
        ini_.Get(ini::kSection, ini::kDatabasePassword, state_.databasePassword);
    if (const std::string exposed =
            DatabasePasswordExposure(state_.configPath, state_.databasePassword);
        !exposed.empty()) {
        ProgramLog() << "kestrel: warning: " << exposed << "\n";
        // Said in the program too, once the main window is up.
        passwordWarning_ = DatabasePasswordExposureText(state_.configPath);
    }
    state_.backupsKept = ReadBackupsKept(ini_);
    SetServerSessionSettings(ReadServerSessionSettings(ini_));
    waitIndicator_ = std::make_unique<ui::ServerWaitIndicator>();

    // 3. and 4. The skin layer and the skin.
    CSkin::Instance().Init(qApp);
    CSkinOutBar::InstallAsDefault();
    if (!ApplySkin())
        return false;

    // 5. Local or client mode.
    if (!LocateDatabase())
        return false;

    ProgramLog() << "kestrel " KESTREL_VERSION ": starting with the settings " << state_.configPath
                 << " and "
                 << (IsServerText(state_.databasePath)
                         ? std::string("a database server")
                         : (localMode_ ? "the database " : "the shared database ") +
                               std::filesystem::absolute(state_.databasePath).string())
                 << "\n";

    // 6. The connection text.
    state_.connectionText = MakeConnectionText(state_.databasePath, state_.databasePassword);

    // 7. Local mode: a compaction target an earlier version left behind (beside the database) is
    // removed. The file itself is not rewritten, however much of it is free: that would hold the
    // user for seconds on a large file. Its free pages are given back in small steps once the
    // user is idle (12.).
    if (localMode_) {
        const std::string target =
            (std::filesystem::path(state_.databasePath).parent_path() / kCompactTarget).string();
        for (const std::string& note : RemoveStaleCompactionTarget(target))
            ProgramLog() << "kestrel: " << note << "\n";
    }

    // A server whose login the till holds no password for: each person logs in as their own
    // role, and the login connects (the program's connection and catalog wait for it).
    catalog_ = std::make_unique<CADOXCatalog>();
    database_ = std::make_unique<CADODataBase>();
    if (IsServerText(state_.databasePath) && state_.databasePassword.empty() &&
        NeedsPersonLogin()) {
        state_.personLogin = true;
        state_.catalog = catalog_.get();
        state_.database = database_.get();
        state_.loginName = ini_.Get(ini::kSection, ini::kLastLogin, "");
        ProgramLog() << "kestrel: the database server asks every user for their own password\n";
        return LoginAndShow();
    }

    // 8. The schema catalog; start-up goes on whatever its result.
    if (!catalog_->OpenCatalog(state_.connectionText))
        ProgramLog() << "kestrel: the schema catalog of " << state_.databasePath
                     << " cannot be opened: "
                     << EngineReasonLogText(
                            catalog_->LastErrorCode(), catalog_->LastErrorDescription(),
                            IsServerSource(state_.connectionText) ? ReasonOrigin::Server
                                                                  : ReasonOrigin::File)
                     << "\n";
    state_.catalog = catalog_.get();

    // 9. The connection.
    // A failure says why: the engine's reason, or that the file is empty or not ours.
    const bool connected = database_->Connect(state_.connectionText, "", "");
    const std::string unusable = UnusableDatabaseText(*database_, connected);
    if (!unusable.empty()) {
        ProgramLog() << "kestrel: cannot open the database " << state_.databasePath << ": "
                     << UnusableDatabaseLogText(*database_, connected) << "\n";
        MessageService::Warn(nullptr, QString::fromUtf8(kDatabaseFailedText) + QChar('\n') +
                                          QString::fromStdString(unusable));
        database_->Disconnect();
        return false;
    }
    state_.database = database_.get();
    state_.databaseOpen = true;
    if (IsServerSource(state_.connectionText) && !state_.databasePassword.empty()) {
        ProgramLog() << "kestrel: warning: " << state_.configPath
                     << " [Settings] DatabasePassword is a password every user of this till "
                        "shares: with it the database can be changed past every right. Run "
                        "kestrel-admin upgrade on the server, set each user's password "
                        "(kestrel-admin user password NAME) and remove DatabasePassword\n";
        sharedPasswordWarning_ = true;
    }
    return LoginAndShow();
}

// Whether the server refuses the configured login for want of a password: the till holds none,
// so each user logs in with their own.
bool CDepotApp::NeedsPersonLogin() const {
    std::shared_ptr<engine::Connection> probe;
    std::string why;
    return OpenEngineConnection(state_.connectionText, probe, &why) == SQLITE_AUTH;
}

bool CDepotApp::LoginAndShow() {
    // 10. Login.
    {
        CLoginDlg login(state_);
        if (login.exec() != QDialog::Accepted)
            return false;
        emptyPasswordLogin_ = login.EmptyPasswordLogin();
    }
    if (state_.personLogin)
        ini_.Set(ini::kSection, ini::kLastLogin, state_.loginName);

    // 11. Rights.
    LoadRightsAtStartup(state_);

    // 12. and 13. The main window, skinned and shown maximised.
    frame_ = std::make_unique<CMainFrame>(state_, ini_);
    CSkin::Instance().SkinWindow(frame_.get(), QStringLiteral("MainFrame"));
    // Without a window manager (a bare X server) nothing maximises the window: give it the
    // screen's working area first, so it fills the screen either way.
    if (QScreen* screen = frame_->screen())
        frame_->setGeometry(screen->availableGeometry());
    frame_->showMaximized();
    frame_->update();
    if (!IsServerSource(state_.connectionText))
        reclaimer_ = std::make_unique<IdleSpaceReclaimer>(state_.databasePath);
    if (!passwordWarning_.empty()) {
        QTimer::singleShot(0, frame_.get(), [this] {
            MessageService::Warn(frame_.get(), QString::fromStdString(passwordWarning_));
        });
    }
    if (emptyPasswordLogin_ && state_.loginName == kAdministrator) {
        QTimer::singleShot(0, frame_.get(), [this] { OfferPasswordAfterEmptyLogin(); });
    }
    if (sharedPasswordWarning_) {
        QTimer::singleShot(0, frame_.get(), [this] {
            MessageService::Warn(frame_.get(), QString::fromUtf8(kSharedDatabasePasswordText));
        });
    }
    return true;
}

bool CDepotApp::ApplySkin() {
    CSkin& skin = CSkin::Instance();
    const QString setting = ini_.Has(ini::kSection, ini::kSkin)
                                ? QString::fromStdString(ini_.Get(ini::kSection, ini::kSkin, ""))
                                : CSkin::DefaultSkinFileName();
    const SkinFileEntry choice = skin.ChooseStartupSkin(setting);
    if (choice.path.isEmpty()) {
        MessageService::Warn(nullptr, QString::fromUtf8(kNoSkinText));
        return false;
    }
    skin.LoadSkinFile(choice.path);
    state_.skinFile = choice.fileName.toStdString();
    skin.SkinDialogs(QStringLiteral("Dialog"));
    return true;
}

bool CDepotApp::LocateDatabase() {
    // A database named on the command line is taken as it is, as a configured path would be.
    if (!commandLineDatabase_.empty()) {
        if (IsServerText(commandLineDatabase_))
            return UseServer(commandLineDatabase_, "--db");
        localMode_ = false;
        state_.databasePath = commandLineDatabase_;
        return true;
    }
    // A configured server comes first: a Depot.mdb still in the current folder after the shop
    // moved its data to the server must not be taken instead of it.
    if (IsServerText(state_.configuredPath))
        return UseServer(state_.configuredPath, nullptr);
    // A Depot.mdb in the current folder: where earlier versions kept it, and where scripts/run
    // starts the program.
    QFile local(QString::fromUtf8(kLocalDatabase));
    if (local.open(QIODevice::ReadOnly)) {
        local.close();
        localMode_ = true;
        state_.databasePath = kLocalDatabase;
        return true;
    }
    // The user's own database, where a new shop is made.
    const QString userDatabase = DefaultDatabaseFile();
    if (state_.configuredPath.empty() && QFileInfo(userDatabase).isFile()) {
        localMode_ = true;
        state_.databasePath = QFile::encodeName(userDatabase).toStdString();
        return true;
    }
    if (state_.configuredPath.empty()) {
        CPathDlg dialog(state_, ini_);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (dialog.Result() == CPathDlg::Outcome::NewLocalDatabase) {
            localMode_ = true;
            state_.databasePath = dialog.NewDatabasePath().toStdString();
            return true;
        }
        if (dialog.Result() == CPathDlg::Outcome::ServerPath)
            return UseServer(state_.configuredPath, nullptr);
    }
    localMode_ = false;
    state_.databasePath = state_.configuredPath;
    return true;
}

// A server in setup.ini Path (from == nullptr) or on the command line (from == "--db"): no local
// file to look for or compact; start-up connects and goes on to the login. A text this program
// would not write (a password in it, a bad port) ends start-up with the reason; the text itself
// is neither shown nor logged, as it may hold a password.
bool CDepotApp::UseServer(const std::string& text, const char* from) {
    localMode_ = false;
    ServerAddress address;
    const ServerAddressError error = ParseServerText(text, &address);
    if (error != ServerAddressError::None) {
        ProgramLog() << "kestrel: the server in "
                     << (from ? std::string(from) : state_.configPath + " [Settings] Path")
                     << " cannot be used: " << ServerAddressReason(error) << "\n";
        MessageService::Warn(nullptr, QString::fromUtf8(kDatabaseFailedText) + QChar('\n') +
                                          QString::fromStdString(ServerAddressMessage(error)));
        return false;
    }
    state_.databasePath = text;
    return true;
}

void CDepotApp::OfferPasswordAfterEmptyLogin() {
    if (!frame_)
        return;
    if (!MessageService::AskYesNo(
            frame_.get(),
            QStringLiteral("管理员的登录密码还是空的，任何人都可以用它登录。\n"
                           "现在设置一个密码吗？"),
            QStringLiteral("警告"))) {
        return;
    }
    CPasswordDlg dialog(state_, frame_.get());
    dialog.exec();
}

int CDepotApp::ExitInstance() {
    if (exited_)
        return 0;
    exited_ = true;
    reclaimer_.reset();
    frame_.reset();
    waitIndicator_.reset();
    CSkin::Instance().Exit();
    if (state_.databaseOpen && database_ && database_->IsConnected())
        database_->Disconnect();
    state_.databaseOpen = false;
    if (catalog_)
        catalog_->CloseCatalog();
    state_.database = nullptr;
    state_.catalog = nullptr;
    return 0;
}

}  // namespace kestrel
