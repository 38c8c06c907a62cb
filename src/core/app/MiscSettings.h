#pragma once
// The work of the miscellaneous settings dialog: its values from the application state, the
// save steps to tables decimal and misc and to setup.ini, and the skin list.
#include <string>
#include <vector>

#include "core/app/UserAdmin.h"

namespace kestrel {

struct AppState;

// The dialog's fields as the user left them.
struct MiscForm {
    std::string quantityDecimals;     // text of the quantity combo ("0" to "9")
    std::string priceDecimals;        // text of the unit price combo
    bool batchNumbers = false;        // decimal.spec
    bool loginIsOperator = false;     // decimal.user
    bool userVoucherNumbers = false;  // decimal.paper1
    bool negativeStock = false;       // decimal.stocks_minus
    bool voucherRequired = false;     // decimal.havepaper
    bool alarmAtStartup = false;      // misc.alarmstartup
    std::string soundPath;            // misc.soundpath
    std::string picturePath;          // setup.ini [Settings] PicPath
    bool scanPosts = false;           // setup.ini [Settings] ScanPosts (扫描即录入)
};

// The number at the start of a combo text; text without one counts as 0.
int DecimalPlacesOf(const std::string& text);

// A folder path with one trailing "/" (an empty path stays empty).
std::string WithTrailingSeparator(const std::string& path);

// 保存: decimal, then misc, then setup.ini PicPath, each step putting its values into the
// state when it has succeeded. A failing step stops the save with its text; the steps before
// it stay done. Success: "保存成功！".
AdminResult SaveMiscSettings(AppState& state, const MiscForm& form);

// The entry that begins with the current skin file's name up to its first "." (without regard
// to case), or -1.
int FindSkinEntry(const std::vector<std::string>& titles, const std::string& skinFile);

// Writes the skin file name to setup.ini [Settings] Skin.
bool SaveSkinSetting(const AppState& state, const std::string& skinFile);

}  // namespace kestrel
