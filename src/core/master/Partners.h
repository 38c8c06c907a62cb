#pragma once
// Trading partners: suppliers (table clientin) and customers (table clientout). The checks of
// the partner form in their order, its lookups, writes and result texts, shared by the form and
// by kestrel-admin.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/common/ReportTable.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

enum class PartnerType : int { Supplier = 0, Customer = 1 };

// "clientin" for suppliers, "clientout" for customers.
const char* PartnerTableName(PartnerType type);

// The seventeen text columns of a partner, in the order of the partner list.
inline constexpr int kPartnerFieldCount = 17;
const std::array<const char*, kPartnerFieldCount>& PartnerColumns();

struct Partner {
    // Indexed like PartnerColumns(): name, user, duty, phone1, phone2, mobile1, mobile2, call,
    // fax, zip, address, bank, account, tax, site, email1, email2.
    std::array<std::string, kPartnerFieldCount> fields;
    long clientId = 0;  // partner id, written once when the partner is added

    const std::string& Name() const { return fields[0]; }
    std::string& Name() { return fields[0]; }
    // The field of the named column ("name", "user", ...); nullptr for an unknown name.
    std::string* Field(const std::string& column);
    const std::string* Field(const std::string& column) const;
};

// Result of an add, change or delete: whether it was done and the text for the status line.
struct PartnerResult {
    bool ok = false;
    std::string text;
    long newId = -1;  // the partner id given by an add (-1 when nothing was added)
    // A change refused because another user changed the partner since the form read it: the
    // partner as it is now.
    std::optional<Partner> current;
};

// Search fields of the partner form, in the order of its search list.
enum class PartnerSearchField : int {
    Name = 0,     // 单位名称
    Contact = 1,  // 联系人
    Phone = 2,    // 电话、传真、小灵通
    Mobile = 3,   // 手机
    Email = 4,    // Email
    Account = 5,  // 帐号、税号
};
// The columns a search field compares.
std::vector<std::string> PartnerSearchColumns(PartnerSearchField field);

// True when the name holds a character that partner names may not contain: ' " [ ].
bool HasForbiddenNameCharacter(const std::string& name);

// Fixed texts of the partner form.
namespace partner_text {
inline constexpr const char* kNameRequired = "客户名称必须填写！";
inline constexpr const char* kDuplicate = "客户名称不能重复添加！";
// "客户名称不能含有'," then a double quote, then ",[,]等符号！".
inline constexpr const char* kForbidden = "客户名称不能含有',\",[,]等符号！";
inline constexpr const char* kUpgrade = "请先升级数据库！";
inline constexpr const char* kOutdated = "数据库版本落后于软件的版本，请先升级数据库！";
inline constexpr const char* kNoCounterTable = "无法打开客户ID表，添加失败！";
inline constexpr const char* kCounterNotSaved = "无法更新客户ID！添加失败！";
inline constexpr const char* kAddFailed = "添加失败！";
inline constexpr const char* kNoNewRow = "不允许增加新记录！添加失败！";
inline constexpr const char* kNameNotWritten = "不允许编辑段内容！添加失败！";
inline constexpr const char* kAdded = "添加成功！";
inline constexpr const char* kNoSelection = "您还没有选择一个项目！";
inline constexpr const char* kChangeNameNotWritten = "不允许编辑段记录内容！修改失败！";
inline constexpr const char* kChanged = "修改成功！";
inline constexpr const char* kChangeFailed = "修改失败！";
inline constexpr const char* kDeleted = "删除成功！";
inline constexpr const char* kDeleteFailed = "删除失败！";
inline constexpr const char* kDeleteQuestion = "您确定要删除%s吗？";
inline constexpr const char* kHint =
    "    此处的打印只能用于打印当前选中的客户资料，如果想打印全部客户资料，请选择浏览模式，"
    "再用菜单中的打印功能进行打印。";
}  // namespace partner_text

// Whether the database has the table fundin (asked of the schema catalog): databases without
// it are older than the program, and partners cannot be added to them.
bool HasFundTables(CADOXCatalog& catalog);

// All partners of the type, ordered by name, then contact. Empty when the query fails (ok, when
// given, tells which).
std::vector<Partner> ListPartners(CADODataBase& db, PartnerType type, bool* ok = nullptr);
// The partners of the type whose chosen field contains the text, as plain text (quotes,
// brackets, % and _ are no wildcards), ordered by name, then contact. An empty text lists
// every partner whose compared column is filled in.
std::vector<Partner> SearchPartners(CADODataBase& db, PartnerType type, PartnerSearchField field,
                                    const std::string& text);
// Whether the table of the type holds a partner of exactly this name (byte for byte). nullopt
// when the table cannot be read.
std::optional<bool> PartnerNameExists(CADODataBase& db, PartnerType type, const std::string& name);

// Takes the next partner id of the type from the counter row of table paper, creating the row
// (input 1, output 1, clientin 2, clientout 2, goodsid 1, id 1) when the table is empty. The id
// stays used whatever happens afterwards. On failure returns nullopt with the form's text.
std::optional<long> TakePartnerId(CADODataBase& db, PartnerType type, std::string& failureText);

// The partner ids taken by the added rows of one import batch, one run a partner type. The batch
// is one write transaction that holds the write lock from its first write on: a type's first
// added row takes its id from the counter as any row does, the rows after it count on from
// there, and the counters are written once, before the batch commits.
struct PartnerIdRun {
    struct Counter {
        bool open = false;  // a row of the batch has taken its id from the counter
        long next = 0;      // the id the next row takes
        long stored = 0;    // the counter as the batch has written it so far
    };
    Counter suppliers, customers;
    Counter& Of(PartnerType type) { return type == PartnerType::Customer ? customers : suppliers; }
};

// Before the batch commits: writes the counters past the ids the run took and closes the run.
// False (failureText set) when a counter cannot be written; the batch must then be rolled back.
bool FinishPartnerIdRun(CADODataBase& db, PartnerIdRun& run, std::string& failureText);

// Add. shownNames are the names in column 0 of the partner list as it stands (the form's own
// check); the whole table is checked as well, so a partner hidden by a search cannot be added a
// second time. fundTablesPresent: HasFundTables of the database.
// run: the ids of the import batch the row is added in (none: the row takes its id from the
// counter and writes it, as the form's row does).
PartnerResult AddPartner(CADODataBase& db, bool fundTablesPresent, PartnerType type,
                         const Partner& partner, const std::vector<std::string>& shownNames,
                         PartnerIdRun* run = nullptr);

// Change of the partner shown in list row selectedRow (-1: none) whose name is oldName to the
// values of partner (its clientId is ignored: ids never change). shownNames as for AddPartner;
// a new name that another partner of the table already has is refused too. asRead: the partner
// as the form read it; the change is refused (master::kChangedByOther, current set) when the
// row holds anything else now.
PartnerResult ChangePartner(CADODataBase& db, PartnerType type, const std::string& oldName,
                            const Partner& partner, const std::vector<std::string>& shownNames,
                            int selectedRow, const Partner* asRead = nullptr);

// Delete of the partner named name (the name edit). hasSelection: a list row is selected. The
// question is asked by the caller before; this only deletes.
PartnerResult DeletePartner(CADODataBase& db, PartnerType type, const std::string& name,
                            bool hasSelection);
// The checks of a delete before its question (empty name, nothing selected): a text, or empty
// when the delete may go on.
std::string DeletePartnerPrecheck(const std::string& name, bool hasSelection);

// The partner list report of the report view: all partners of the type, title "客户清单" or
// "供应商清单", print mode 2. When the partners cannot be read, error (when given) says why.
ReportTable BuildPartnerListReport(CADODataBase& db, PartnerType type,
                                   std::string* error = nullptr);
inline constexpr int kPartnerListPrintMode = 2;

}  // namespace kestrel
