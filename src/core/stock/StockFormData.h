#pragma once
// What the stock-in and stock-out forms read and show besides the ledger: the partner, mode and
// staff lists, the voucher list's row texts and totals row in the display formats, and a stored
// voucher loaded back by its number across the monthly journals. Plain C++, no Qt, so that
// kestrel-admin and the tests use the same texts as the forms.
#include <string>
#include <vector>

#include "core/data/DateTime.h"
#include "core/stock/StockLedger.h"
#include "core/stock/VoucherChecks.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

// Columns of the voucher list. Both directions share 0 to 16; stock-in then has the supplier's
// address and phones, stock-out the line's cost total and then the customer's address and phones.
namespace voucher_col {
inline constexpr int Date = 0, Category = 1, Goods = 2, Code = 3, Batch = 4, Mode = 5, Unit = 6,
                     Price = 7, Quantity = 8, Amount = 9, Partner = 10, Operator = 11, Person1 = 12,
                     Approver = 13, Remark = 14, Voucher = 15, LineNumber = 16;
// Stock-in.
inline constexpr int InAddress = 17, InPhones = 18, InCount = 19;
// Stock-out.
inline constexpr int OutCostTotal = 17, OutAddress = 18, OutPhones = 19, OutCount = 20;
}  // namespace voucher_col

inline int VoucherColumnCount(StockDirection d) {
    return d == StockDirection::In ? voucher_col::InCount : voucher_col::OutCount;
}
inline int AddressColumn(StockDirection d) {
    return d == StockDirection::In ? voucher_col::InAddress : voucher_col::OutAddress;
}
inline int PhonesColumn(StockDirection d) {
    return d == StockDirection::In ? voucher_col::InPhones : voucher_col::OutPhones;
}

using VoucherRow = std::vector<std::string>;

// A supplier (clientin) or customer (clientout) as the forms keep it.
struct PartnerEntry {
    std::string name, address, phone1, phone2;
};

// "SELECT * FROM clientin ORDER BY name" (stock-in) or clientout (stock-out).
std::vector<PartnerEntry> LoadPartnerList(CADODataBase& database, StockDirection direction);
const PartnerEntry* FindPartner(const std::vector<PartnerEntry>& partners, const std::string& name);
// The two phones joined as the voucher prints them: three blanks on stock-in, two on stock-out.
std::string JoinPhones(StockDirection direction, const PartnerEntry& partner);

// Names of modein / modeout, in table order.
std::vector<std::string> LoadModeNames(CADODataBase& database, StockDirection direction);

enum class StaffRole : int { Approver = 0, Seller = 1, Purchaser = 2 };
// Names of the staff with the role, "SELECT * FROM taster WHERE [person] = %d ORDER BY name".
std::vector<std::string> LoadStaffNames(CADODataBase& database, StaffRole role);

// Display formats: a number with the given decimal places ("%.0Nlf"), money "%.02lf", the cost
// total "%lf", a list date "%04d年%02d月%02d日".
std::string FormatWithDecimals(double value, int decimals);
std::string FormatAmountText(double value);
std::string FormatCostTotal(double value);
std::string ListDateText(const DateTime& date);
// The number a shown text holds (leading number, as the C library reads it); 0 when none.
double NumberOfText(const std::string& text);
// Whether the whole text (blanks around allowed) is a decimal number; an empty text counts as 0
// and so as a number.
bool IsNumberText(const std::string& text);
// A value as the forms' decimal-number fields show it (up to 15 significant digits).
std::string FieldNumberText(double value);

struct DisplayDecimals {
    int quantity = 2;
    int price = 2;
};

// The list row of a posted line (columns 0 to 16, and on stock-out 17 the cost total); the
// partner columns are left empty.
VoucherRow PostedRow(StockDirection direction, const JournalLine& line, long lineNumber,
                     double costTotal, const DisplayDecimals& decimals);
// Fills the partner's address and phones into a voucher's first row when the partner is known.
void FillPartnerColumns(StockDirection direction, VoucherRow& row,
                        const std::vector<PartnerEntry>& partners);

// The totals row: column 2 "合计", column 8 the sum of the numbers shown in column 8 of the rows
// (quantity format), column 9 the sum of column 9 ("%.02lf"); the rest empty.
VoucherRow TotalsRow(StockDirection direction, const std::vector<VoucherRow>& rows,
                     const DisplayDecimals& decimals);

// The undo input of a list row.
UndoRow UndoRowOf(StockDirection direction, const VoucherRow& row);

// Current stock and cost price as the stock-out form shows them: the stock line's quantity in
// the quantity format read back, its average price in the price format read back (0 when the
// quantity counts as zero), both 0 without a stock line; 0 without the right to see each.
struct ShownStock {
    double quantity = 0;
    double costPrice = 0;
};
ShownStock StockToShow(const StockEntry* entry, const DisplayDecimals& decimals, bool mayShowAmount,
                       bool mayShowPrice);

}  // namespace kestrel
