#pragma once
// The values the whole program shares: the application object's group (files, login, rights,
// the connection and the catalog) and the main window's group (settings loaded from the
// database and setup.ini when the main window is created). Plain data, no Qt.
#include <string>

#include "core/common/Rights.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

struct CompanyProfile {
    std::string name, address, zip, phone;
};

struct AppState {
    // Held by the application object.
    std::string databasePath;  // "Depot.mdb" in local mode, else the configured path
    bool databaseOpen = false;
    std::string configuredPath;  // setup.ini [Settings] Path
    std::string skinFile;        // current skin file name
    std::string configPath;      // full path of setup.ini
    // setup.ini [Settings] DatabasePassword; completes the connection text. No built-in value:
    // the embedded engine keeps no file password, and a secret does not belong in the program.
    std::string databasePassword;
    std::string connectionText;  // of the database
    // On a server whose users are its roles, each person logs in as their own (no shared
    // password on the till): the login connects, and a switch of operator connects anew.
    bool personLogin = false;
    std::string loginName;
    Rights rights{};
    bool alarmShown = false;
    bool alarmTimerFired = false;      // the start-up alarm's one tick of this run has come
    CADODataBase* database = nullptr;  // owned by the application object
    CADOXCatalog* catalog = nullptr;   // owned by the application object

    // Held by the main window (defaults until the tables are read).
    CompanyProfile company;
    std::string picturePath;  // picture root folder, with a trailing "/" when set
    int quantityDecimals = 2;
    int priceDecimals = 2;
    bool batchNumbers = false;        // decimal.spec
    bool userVoucherNumbers = false;  // decimal.paper1
    bool loginIsOperator = false;     // decimal.user
    bool negativeStock = false;       // decimal.stocks_minus
    bool voucherRequired = false;     // decimal.havepaper
    bool stockIgnoreZero = false;     // decimal.stocks_zero
    bool stockShowLocation = false;   // decimal.stocks_location
    bool stockQueryCloses = true;     // decimal.stocks_close
    bool alarmAtStartup = false;      // misc.alarmstartup
    std::string alarmSoundPath;       // misc.soundpath
    bool scanPosts = false;           // setup.ini [Settings] ScanPosts: a scan posts the line
    // setup.ini [Settings] BackupsKept: copies kept in the backup folder beside the database.
    int backupsKept = 10;

    bool HasRight(Right r) const { return rights[r]; }
};

}  // namespace kestrel
