#pragma once
// Staff: approvers, sellers and purchasers, all in table taster told apart by column person.
// The checks of the staff form in their order, its lookups, writes and result texts.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class CADODataBase;

// Kinds of staff, the value of column person.
enum class StaffKind : int { Approver = 0, Seller = 1, Purchaser = 2 };

inline constexpr int kStaffFieldCount = 7;
// Columns in the order of the staff list: name, duty, mobile, phone1, phone2, email, remark.
const std::array<const char*, kStaffFieldCount>& StaffColumns();

struct StaffMember {
    std::array<std::string, kStaffFieldCount> fields;  // indexed like StaffColumns()
    const std::string& Name() const { return fields[0]; }
    std::string& Name() { return fields[0]; }
};

struct StaffResult {
    bool ok = false;
    std::string text;
    // A change refused because another user changed the member since the form read it: the
    // member as it is now.
    std::optional<StaffMember> current;
};

namespace staff_text {
inline constexpr const char* kNameRequired = "姓名必须填写！";
inline constexpr const char* kDuplicate = "姓名不能重复！";
inline constexpr const char* kAdded = "添加成功！";
inline constexpr const char* kAddFailed = "添加失败！";
inline constexpr const char* kNoSelection = "您还没有选择一条记录！";
inline constexpr const char* kChanged = "修改成功！";
inline constexpr const char* kNotFound = "没有找到要修改的记录！";
inline constexpr const char* kDeleteQuestion = "您确定要删除%s的资料吗？";
inline constexpr const char* kDeleted = "删除成功！";
inline constexpr const char* kDeleteFailed = "删除失败！";
}  // namespace staff_text

// The staff of a kind, in the order the table returns them. Empty when the query fails.
std::vector<StaffMember> ListStaff(CADODataBase& db, StaffKind kind);

// Add a member of the kind; shownNames are the names of the list as it stands.
StaffResult AddStaff(CADODataBase& db, StaffKind kind, const StaffMember& member,
                     const std::vector<std::string>& shownNames);
// Change the member of list row selectedRow (-1: none), named oldName, to member's values; the
// kind is never changed. asRead: the member as the form read it; the change is refused
// (master::kChangedByOther, current set) when the row holds anything else now.
StaffResult ChangeStaff(CADODataBase& db, StaffKind kind, const std::string& oldName,
                        const StaffMember& member, const std::vector<std::string>& shownNames,
                        int selectedRow, const StaffMember* asRead = nullptr);
// Delete the member of the kind named name (the selected row's name); the question is asked
// by the caller.
StaffResult DeleteStaff(CADODataBase& db, StaffKind kind, const std::string& name);

}  // namespace kestrel
