/*
 * Saves the miscellaneous settings to two database tables and the ini file, and finds and stores
 * the chosen skin. SaveMiscSettings goes through its targets in a fixed order and copies values
 * into the state only after they have been stored, so the running program follows what was saved
 * even when a later step fails. There is no rollback across the steps.
 */
#include "core/app/MiscSettings.h"

#include <cctype>
#include <cstdlib>

#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/QueryTexts.h"

namespace kestrel {

namespace {

// Opens the first row of a single-row settings table for writing: edits it, or appends one
// when the table has none.
bool BeginFirstRow(CADORecordset& rs) {
    // A false result ends the caller's && chain before any field is written.
    if (rs.RowCount() == 0)
        return rs.BeginAppend();
    rs.ToFirst();
    rs.BeginEdit();
    return true;
}

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which bytes of UTF-8 text
    // are where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int DecimalPlacesOf(const std::string& text) {
    // Parsing stops at the first character that is no digit: "2 x" gives 2, while "" and "x" give
    // 0.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string WithTrailingSeparator(const std::string& path) {
    if (path.empty() || path.back() == '/')
        return path;
    return path + "/";
}

AdminResult SaveMiscSettings(AppState& state, const MiscForm& form) {
    const int quantity = DecimalPlacesOf(form.quantityDecimals);
    const int price = DecimalPlacesOf(form.priceDecimals);

    if (state.database == nullptr)
        return {false, "小数点位数无法打开！保存失败！"};
    {
        CADORecordset rs(*state.database);
        if (!rs.OpenQuery(query::kDecimal)) {
            return {false, "小数点位数无法打开！保存失败！"};
        }
        // The chain stops at the first failing write, so SaveRow runs only when every field was
        // accepted; otherwise CancelRow below drops the begun row.
        const bool written =
            BeginFirstRow(rs) && rs.WriteField("amount", quantity) &&
            rs.WriteField("price", price) && rs.WriteField("spec", form.batchNumbers ? 1 : 0) &&
            rs.WriteField("paper1", form.userVoucherNumbers ? 1 : 0) &&
            rs.WriteField("user", form.loginIsOperator ? 1 : 0) &&
            rs.WriteField("stocks_minus", form.negativeStock ? 1 : 0) &&
            rs.WriteField("havepaper", form.voucherRequired ? 1 : 0) && rs.SaveRow();
        if (!written) {
            rs.CancelRow();
            return {false, "小数点位数表无法更新！保存失败！"};
        }
    }
    // The decimal row is stored by now. These values stay in force even if the misc table or the
    // ini file fails below.
    state.quantityDecimals = quantity;
    state.priceDecimals = price;
    state.batchNumbers = form.batchNumbers;
    state.userVoucherNumbers = form.userVoucherNumbers;
    state.loginIsOperator = form.loginIsOperator;
    state.negativeStock = form.negativeStock;
    state.voucherRequired = form.voucherRequired;

    {
        CADORecordset rs(*state.database);
        if (!rs.OpenQuery(query::kMisc))
            return {false, "杂项配置表无法打开！保存失败！"};
        // An empty sound path goes through WriteFieldEmpty rather than being written as a string.
        const bool written =
            BeginFirstRow(rs) &&
            (form.soundPath.empty() ? rs.WriteFieldEmpty("soundpath")
                                    : rs.WriteField("soundpath", form.soundPath)) &&
            rs.WriteField("alarmstartup", form.alarmAtStartup ? 1 : 0) && rs.SaveRow();
        if (!written) {
            rs.CancelRow();
            return {false, "杂项配置表无法更新！保存失败！"};
        }
    }
    state.alarmSoundPath = form.soundPath;
    state.alarmAtStartup = form.alarmAtStartup;

    // File names are case-sensitive here: the folder is kept exactly as chosen.
    const std::string picturePath = WithTrailingSeparator(form.picturePath);
    IniFile ini(state.configPath);
    // The two ini keys are separate steps: if ScanPosts fails after this one, the new picture
    // folder remains saved and in use.
    if (!ini.Set(ini::kSection, ini::kPicPath, picturePath)) {
        return {false, "配置文件无法写入！图片主目录保存失败！"};
    }
    state.picturePath = picturePath;
    if (!ini.Set(ini::kSection, ini::kScanPosts, form.scanPosts ? "1" : "0"))
        return {false, "配置文件无法写入！扫描即录入保存失败！"};
    state.scanPosts = form.scanPosts;
    return {true, "保存成功！"};
}

int FindSkinEntry(const std::vector<std::string>& titles, const std::string& skinFile) {
    // For "Blue.x" the prefix is "blue", which matches an entry "Blue Sky". Without a "." find
    // returns npos and substr takes the whole name.
    const std::string prefix = Lower(skinFile.substr(0, skinFile.find('.')));
    for (size_t i = 0; i < titles.size(); ++i) {
        // A title shorter than the prefix compares unequal, so it is passed over. The first match
        // in list order wins.
        if (Lower(titles[i]).compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool SaveSkinSetting(const AppState& state, const std::string& skinFile) {
    // Only the ini file changes; the state is const here and keeps its values.
    IniFile ini(state.configPath);
    return ini.Set(ini::kSection, ini::kSkin, skinFile);
}

}  // namespace kestrel
