#pragma once
// The administrator's maintenance of stored data outside the voucher forms: dropping a whole
// month of journals, deleting single journal lines, changing or deleting stock lines, and
// reading the operation log. Every change is one transaction together with its row in table
// `log`, so a database without that table is never changed. Neither side adjusts the other:
// deleting journal lines leaves the stock table as it is, and changing the stock table leaves
// the journals as they are.
//
// The dialogs "历史记录" and "超级管理" and kestrel-admin call exactly these functions.
#include <optional>
#include <string>
#include <vector>

#include "core/common/ReportTable.h"
#include "core/data/DateTime.h"
#include "core/data/JournalTables.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

// Messages shown by the maintenance dialogs.
namespace maintext {
inline constexpr const char* kSelectFirst = "请先选中一条记录！";
inline constexpr const char* kBadMonth = "时间格式不对！";
inline constexpr const char* kDropInQuestion = "您确定要删除%s年%s月的全部入库记录吗？";
inline constexpr const char* kDropOutQuestion = "您确定要删除%s年%s月的全部出库记录吗？";
inline constexpr const char* kDropSecondQuestion =
    "这个月份共有 %s 条记录，删除后无法恢复。删除之前会保存一份数据库备份。确实要删除吗？";
inline constexpr const char* kCannotDrop = "记录无法删除！";
inline constexpr const char* kMonthNotFound = "没有找到要删除的记录";
inline constexpr const char* kNoPeriod = "没有这段时间的记录！";
inline constexpr const char* kDeleteLineQuestion =
    "您确定要删除%s 单号：%s %s分类中%s %s的记录吗？";
inline constexpr const char* kTableCannotOpen = "数据表无法打开，删除失败！";
inline constexpr const char* kLineNotFound = "没有找到要删除的记录！";
inline constexpr const char* kLineNotDeleted = "删除记录失败！";
inline constexpr const char* kNoLogTable = "您还没有建立日志表，请先升级数据库！";
inline constexpr const char* kLogCannotOpenDelete = "日志表无法打开，删除失败！";
inline constexpr const char* kLogCannotOpenChange = "日志表无法打开，修改失败！";
inline constexpr const char* kLogNotSavedDelete = "删除操作无法记录，删除失败！";
inline constexpr const char* kLogNotSavedChange = "修改操作无法记录，修改失败！";
inline constexpr const char* kChangeStockQuestion = "您确定要修改%s分类中的%s %s的资料吗？";
inline constexpr const char* kDeleteStockQuestion = "您确定要删除%s分类中%s %s的资料吗？";
inline constexpr const char* kStockCannotOpenChange = "库存表无法打开，修改失败！";
inline constexpr const char* kStockNotFoundChange = "没有找到要修改的记录，修改失败！";
inline constexpr const char* kStockNotSaved = "记录无法更新，修改失败！";
inline constexpr const char* kStockCannotOpenDelete = "库存表无法打开，删除失败！";
inline constexpr const char* kStockNotFoundDelete = "没有找到要删除的库存记录，删除失败！";
inline constexpr const char* kStockNotDeleted = "库存记录无法删除，删除失败！";
inline constexpr const char* kAdjustHint =
    "出入库记录删除后，请在下表库存中修改相应的货品数量及总额。";
inline constexpr const char* kMonthCaption = "列表中的数字代表出入库的时间（年、月）";
// Log operations.
inline constexpr const char* kOpDeleteIn = "删除入库记录";
inline constexpr const char* kOpDeleteOut = "删除出库记录";
inline constexpr const char* kOpChangeStock = "修改库存记录";
inline constexpr const char* kOpDeleteStock = "删除库存记录";
inline constexpr const char* kOpDropInMonth = "删除入库月份";
inline constexpr const char* kOpDropOutMonth = "删除出库月份";
}  // namespace maintext

// A message with its "%s" places filled in order.
std::string FillText(const char* pattern, const std::vector<std::string>& values);

// Outcome of a maintenance change: ok, or the message that says why nothing was changed.
struct MaintenanceResult {
    bool ok = false;
    std::string message;
    std::string backupFile;  // the copy made before an irreversible change
};

// ---- months --------------------------------------------------------------------------------

// The months ("YYYYMM") of the existing journal tables of the direction, newest first.
std::vector<std::string> JournalMonths(CADOXCatalog& catalog, StockDirection direction);

struct MonthSummary {
    long lines = 0;
    double quantity = 0;  // sum of amount
    double total = 0;     // sum of total
};
// The lines of one month's journal, for the second question before a drop. Empty when the
// month has no table.
std::optional<MonthSummary> SummarizeMonth(CADODataBase& db, StockDirection direction,
                                           const std::string& month);

// Whether the database has the operation log table, without which no maintenance change is
// made: the dialogs ask it before their questions.
bool HasOperationLog(CADODataBase& db);

// Drops the month's journal table, with a log row (operate "删除入库月份"/"删除出库月份", the table
// name in group, the line count in amount1 and the money total in total1) in the same
// transaction. A database without the log table is refused before anything else (no backup is
// made). When backupKeep > 0 a backup of the database is made first (and the drop refused when
// it cannot be made).
MaintenanceResult DropJournalMonth(CADODataBase& db, StockDirection direction,
                                   const std::string& month, int backupKeep);

// ---- journal lines -------------------------------------------------------------------------

struct JournalLineRow {
    DateTime date;
    std::string voucher, category, goods, code, batch, mode, unit, partner, remark;
    double price = 0, quantity = 0, total = 0;
    long no = 0;
};

// The lines of the month table of day whose date is that day and whose goods name contains
// goodsText (empty: all), ordered by date, client, group, goods. nullopt with kNoPeriod in
// message when the month has no table.
struct JournalSearch {
    std::optional<std::vector<JournalLineRow>> rows;
    std::string table;    // the month table searched, kept for deleting
    std::string message;  // when rows is empty
};
JournalSearch SearchJournal(CADODataBase& db, StockDirection direction, const DateTime& day,
                            const std::string& goodsText);

// Deletes one line of a journal table by its line number, with its log row.
MaintenanceResult DeleteJournalLine(CADODataBase& db, const std::string& table, long no);

// ---- stock lines ---------------------------------------------------------------------------

struct StockLineRow {
    std::string category, goods, batch, unit;
    double quantity = 0, total = 0;
    long no = 0;
};

// Stock lines whose group contains categoryText and whose goods contains goodsText (empty texts
// match all), ordered by group, goods, spec.
std::optional<std::vector<StockLineRow>> SearchStock(CADODataBase& db,
                                                     const std::string& categoryText,
                                                     const std::string& goodsText);

// Sets one stock line's quantity and/or value, with its log row (the stored values before in
// amount1/total1, after in amount/total). A field given as nullopt is not written: it keeps its
// stored value exactly, and the log row records that value as both old and new. A quantity of 0
// keeps the line.
MaintenanceResult ChangeStockLine(CADODataBase& db, long no, std::optional<double> quantity,
                                  std::optional<double> total);
// Deletes one stock line, with its log row.
MaintenanceResult DeleteStockLine(CADODataBase& db, long no);

// ---- operation log -------------------------------------------------------------------------

// Every log row whose date lies in [from, to] (whole days; a null date: no bound), newest
// first, as a report: title "超级管理操作日志记录" followed by the period when one is given, so
// that the printed log says which days it holds. A month-drop row shows its own words in the
// columns it reuses: "月份表：<table>" under 分类 and "行数：<n>" under 原数量.
struct LogReport {
    bool ok = false;
    std::string message;
    ReportTable table;
};
LogReport OperationLogReport(CADODataBase& db, const DateTime& from, const DateTime& to,
                             int quantityDecimals = 2);

}  // namespace kestrel
