#pragma once
// The application object: the start-up sequence (setup.ini, skin, database location,
// connection, login, rights, main window) and the exit steps. It owns the
// application state, the connection, the schema catalog and the main window for the run.
#include <QString>
#include <memory>

#include "core/app/Settings.h"
#include "core/common/AppState.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;
class CMainFrame;
class IdleSpaceReclaimer;
namespace ui {
class ServerWaitIndicator;
}

class CDepotApp {
public:
    // programDir: the folder setup.ini is looked for in first (default: the program's own).
    explicit CDepotApp(QString programDir = {});
    ~CDepotApp();
    CDepotApp(const CDepotApp&) = delete;
    CDepotApp& operator=(const CDepotApp&) = delete;

    // kestrel --db PATH: this database (a file or a server) instead of the configured one, for
    // this run; the settings are not changed. Empty: the usual choice.
    void SetDatabaseFromCommandLine(std::string path) { commandLineDatabase_ = std::move(path); }

    // Start-up: true to run the event loop, false to end the process.
    bool InitInstance();
    // Exit: shuts the skin layer down and closes the connection; returns the exit code.
    int ExitInstance();

    AppState& State() { return state_; }
    IniFile& Ini() { return ini_; }
    CMainFrame* MainFrame() const { return frame_.get(); }
    // Gives the database file's free pages back while the user is idle (null on a server).
    IdleSpaceReclaimer* Reclaimer() const { return reclaimer_.get(); }

    static constexpr const char* kLocalDatabase = "Depot.mdb";
    // What earlier versions compacted into; a stale one is removed at start-up.
    static constexpr const char* kCompactTarget = "Depot.tmp";
    static constexpr const char* kNoSkinText = "Can not find any skin";

private:
    bool ApplySkin();
    bool LocateDatabase();
    bool UseServer(const std::string& text, const char* from);
    void OfferPasswordAfterEmptyLogin();
    bool NeedsPersonLogin() const;
    // 10. to 13.: the login, the rights and the main window.
    bool LoginAndShow();

    QString programDir_;
    std::string commandLineDatabase_;
    AppState state_;
    IniFile ini_;
    std::unique_ptr<CADODataBase> database_;
    std::unique_ptr<CADOXCatalog> catalog_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<IdleSpaceReclaimer> reclaimer_;
    std::unique_ptr<ui::ServerWaitIndicator> waitIndicator_;  // the busy cursor of server waits
    std::string passwordWarning_;  // setup.ini shows the database password to others
    bool localMode_ = false;
    bool emptyPasswordLogin_ = false;
    bool sharedPasswordWarning_ = false;  // DatabasePassword on a server: said once at start-up
    bool exited_ = false;
};

}  // namespace kestrel
