#pragma once
// Receivables and payables: dated amounts per trading partner, for suppliers in table fundin and
// for customers in table fundout. The checks of the form in their order, its lookups, writes,
// display formats and result texts.
#include <optional>
#include <string>
#include <vector>

#include "core/data/DateTime.h"
#include "core/master/Partners.h"

namespace kestrel {

class CADODataBase;

const char* FundTableName(PartnerType side);  // "fundin" or "fundout"

struct FundEntry {
    DateTime date;
    double total = 0;
    std::string remark;
    long no = 0;  // entry number, assigned by the database

    bool operator==(const FundEntry&) const = default;
};

struct FundResult {
    bool done = false;  // the database was changed
    bool stop = false;  // the action ends here (with text, which may be empty)
    std::string text;   // for the status line; empty: nothing is shown
    long no = 0;        // the new entry's number after an add
    // A change refused because another user changed the entry since the form read it: the entry
    // as it is now.
    std::optional<FundEntry> current;
};

namespace fund_text {
inline constexpr const char* kZero = "金额不能为零！";
inline constexpr const char* kAddOpenFailed = "往来账表无法打开，添加失败！";
inline constexpr const char* kRowError = "行出错，记录无法添加！";
inline constexpr const char* kAdded = "%s 的记录添加成功！";
inline constexpr const char* kAddFailed = "%s 的记录无法更新，添加失败！";
inline constexpr const char* kTotalsNoChange = "请选择正确的记录，合计行不能修改！";
inline constexpr const char* kChangeQuestion = "您是否要修改 %s 的记录？";
inline constexpr const char* kChangeStopped = "用户停止修改！";
inline constexpr const char* kChangeOpenFailed = "往来账表无法打开，修改失败！";
inline constexpr const char* kChangeNotFound = "没有找到要修改的记录，修改失败！";
inline constexpr const char* kChanged = "记录修改成功！";
inline constexpr const char* kChangeFailed = "记录无法更新，修改失败！";
inline constexpr const char* kTotalsNoDelete = "请选择正确的记录，合计行不能删除！";
inline constexpr const char* kDeleteQuestion = "您是否要删除 %s 的记录？";
inline constexpr const char* kDeleteStopped = "用户停止删除！";
inline constexpr const char* kDeleteOpenFailed = "往来账表无法打开，删除失败！";
inline constexpr const char* kDeleteNotFound = "没有找到要删除的记录，删除失败！";
inline constexpr const char* kDeleted = "记录删除成功！";
inline constexpr const char* kDeleteFailed = "记录无法更新，删除失败！";
inline constexpr const char* kTotals = "合计";
}  // namespace fund_text

// Display formats of the form: dates "%d年%02d月%02d日", amounts "%.02lf", numbers and ids
// as decimal digits.
std::string FormatFundDate(const DateTime& d);
std::string FormatMoney(double value);
// An amount as the amount edit shows it (shortest exact form, "0" for zero).
std::string FormatAmountForEdit(double value);
// Whether an amount counts as zero (within +-1e-11).
bool IsZeroAmount(double value);

// The sum the totals row shows after an add, change or delete: the displayed amount texts of
// every row but the totals row, read as numbers.
double SumShownAmounts(const std::vector<std::string>& amountTexts);

// The entries of the partner (its id as decimal text) dated from the start day 0:00:00 to the
// end day 23:59:59, both inclusive, in the order the table returns them.
std::vector<FundEntry> ListFundEntries(CADODataBase& db, PartnerType side,
                                       const std::string& clientIdText, const DateTime& start,
                                       const DateTime& end);
// The entry of that number, if any (number 0, the totals row, finds nothing).
std::optional<FundEntry> LoadFundEntry(CADODataBase& db, PartnerType side, long no);

// Add. partnerSelected false: nothing happens (done and stop false, no text) unless the amount
// check fails first. The date is stored as a day (00:00:00); dzdate gets the same, dz 0.
FundResult AddFundEntry(CADODataBase& db, PartnerType side, double amount, bool partnerSelected,
                        long clientId, const std::string& partnerName, const DateTime& date,
                        const std::string& remark);

// The checks of a change before its question: the amount, a selected entry (none: stop without
// text), not the totals row. stop false: ask the question, then call ChangeFundEntry.
FundResult ChangeFundEntryPrecheck(double amount, bool entrySelected, bool totalsRowSelected);
// asRead: the entry as the form read it; the change is refused (master::kChangedByOther, current
// set) when the row holds anything else now.
FundResult ChangeFundEntry(CADODataBase& db, PartnerType side, long no, const DateTime& date,
                           double amount, const std::string& remark,
                           const FundEntry* asRead = nullptr);

FundResult DeleteFundEntryPrecheck(bool entrySelected, bool totalsRowSelected);
FundResult DeleteFundEntry(CADODataBase& db, PartnerType side, long no);

}  // namespace kestrel
