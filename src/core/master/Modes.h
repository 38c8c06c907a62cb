#pragma once
// Stock-in modes (table modein) and stock-out modes (table modeout): the checks of the modes
// form in their order, its lookups, writes and result texts. The form reports with the partner
// form's texts.
#include <string>
#include <vector>

namespace kestrel {

class CADODataBase;

enum class ModeTable : int { StockIn = 0, StockOut = 1 };
const char* ModeTableName(ModeTable table);  // "modein" or "modeout"

struct ModeResult {
    bool ok = false;
    std::string text;
};

namespace mode_text {
// The form's own field (出入库方式), not the partner form's 客户名称.
inline constexpr const char* kNameRequired = "出入库方式必须填写！";
inline constexpr const char* kDuplicate = "出入库方式不能重复添加！";
inline constexpr const char* kNoSelection = "您还没有选择一个项目！";
inline constexpr const char* kAdded = "添加成功！";
inline constexpr const char* kAddFailed = "添加失败！";
inline constexpr const char* kChanged = "修改成功！";
inline constexpr const char* kNotFound = "未找到可修改项目！";
inline constexpr const char* kDeleted = "删除成功！";
inline constexpr const char* kDeleteFailed = "删除失败！";
inline constexpr const char* kDeleteQuestion = "您确定要删除%s吗？";
}  // namespace mode_text

// The mode names of the table, in the order the table returns them.
std::vector<std::string> ListModes(CADODataBase& db, ModeTable table);

// shownNames: the list as it stands; selectedRow: the selected list row (-1: none).
ModeResult AddMode(CADODataBase& db, ModeTable table, const std::string& name,
                   const std::vector<std::string>& shownNames);
ModeResult ChangeMode(CADODataBase& db, ModeTable table, const std::string& oldName,
                      const std::string& name, const std::vector<std::string>& shownNames,
                      int selectedRow);
// Deletes the first mode named name (the name edit, not necessarily the selected row).
ModeResult DeleteMode(CADODataBase& db, ModeTable table, const std::string& name, int selectedRow);

}  // namespace kestrel
