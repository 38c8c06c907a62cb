#pragma once
// The checks a voucher line passes before it is posted, in the order of the stock-in and
// stock-out forms and with their texts. Plain values in, a result out: the forms and
// kestrel-admin's voucher import run the same checks.
#include <optional>
#include <string>
#include <vector>

#include "core/data/DateTime.h"
#include "core/stock/StockLedger.h"

namespace kestrel {

class CADODataBase;

// An entry of the form's goods list (table goods).
struct GoodsEntry {
    std::string category;  // group
    std::string name;
    std::string code;  // number
    std::string unit;
    double inPrice = 0;   // default stock-in price
    double outPrice = 0;  // default stock-out price
    std::string barcode;  // entry
};

// An entry of the stock-out form's stock list (table warehouse).
struct StockEntry {
    std::string category;  // group
    std::string goods;
    std::string batch;  // spec
    std::string unit;
    double amount = 0;
    double total = 0;
};

struct VoucherCheckSettings {
    bool userVoucherNumbers = false;  // decimal.paper1
    bool voucherRequired = false;     // decimal.havepaper
    bool negativeStock = false;       // decimal.stocks_minus

    static VoucherCheckSettings FromState(const AppState& state);
};

struct VoucherCheckResult {
    bool ok = false;
    std::string failureText;            // the status-line text when !ok
    const GoodsEntry* goods = nullptr;  // the goods entry found (category, name)
    double defaultInPrice = 0;          // its default stock-in price
    // The voucher date lies at least one day after today: the form asks futureDateQuestion
    // (caption kFutureDateCaption, Yes/No) before posting; No ends without a text.
    bool askFutureDate = false;
    std::string futureDateQuestion;
};

inline constexpr const char* kFutureDateCaption = "录入日期超过当前日期";

// The lists a line's mode and partner must come from: on the forms, the drop-down lists they
// offer; on the import, the tables those lists are filled from.
struct VoucherChoices {
    std::vector<std::string> modes;     // modein (stock-in) or modeout (stock-out)
    std::vector<std::string> partners;  // suppliers, clientin (stock-in); customers, clientout
};
// The choices as a form of the direction reads them when it opens.
VoucherChoices LoadVoucherChoices(CADODataBase& database, StockDirection direction);

// Texts of the checks that a form's lists make before its posting checks.
namespace voucher_text {
inline constexpr const char* kInModeUnknown = "此入库方式不在您的入库方式列表中，无法入库！";
inline constexpr const char* kOutModeUnknown = "此出库方式不在您的出库方式列表中，无法出库！";
inline constexpr const char* kSupplierUnknown = "此对方单位不在您的供应商列表中，无法入库！";
inline constexpr const char* kCustomerUnknown = "此对方单位不在您的客户列表中，无法出库！";
inline constexpr const char* kInCodeMismatch = "货品编号与货品名称不符，无法入库！";
inline constexpr const char* kOutCodeMismatch = "货品编号与货品名称不符，无法出库！";
inline constexpr const char* kInUnitMismatch = "单位与货品资料中的单位不符，无法入库！";
inline constexpr const char* kOutUnitMismatch = "单位与货品资料中的单位不符，无法出库！";
}  // namespace voucher_text

// The fields of the line that the checks read: mode, partner, goods, category, code, unit, batch,
// quantity, voucher, date. After the filled fields (and the voucher number), the mode and the
// partner must be in the choices, the goods (category and name) in the goods list, and the code
// and the unit must be those of that goods entry.
VoucherCheckResult CheckStockInLine(const JournalLine& line, const std::vector<GoodsEntry>& goods,
                                    const VoucherChoices& choices,
                                    const VoucherCheckSettings& settings, const DateTime& today);
// stock: the stock list as just read again (only the entries of this goods are needed).
VoucherCheckResult CheckStockOutLine(const JournalLine& line, const std::vector<GoodsEntry>& goods,
                                     const VoucherChoices& choices,
                                     const std::vector<StockEntry>& stock,
                                     const VoucherCheckSettings& settings, const DateTime& today);

// The stock check of a stock-out line against its stock entry (null = none): empty when it
// passes, else "出库量大于当前库存量，出库操作失败！" or "该货品还没有库存量，无法出库！".
std::string StockOutStockCheck(const StockEntry* entry, double quantity, bool negativeStock);

// Whether date lies at least one day after today (both at 00:00:00), and the question asked then.
bool IsAfterToday(const DateTime& date, const DateTime& today);
std::string FutureDateQuestion(const DateTime& today, const DateTime& date);

// Blanks trimmed at both ends.
std::string TrimBlanks(const std::string& text);

// The first entry with this category and name (byte for byte), or null.
const GoodsEntry* FindGoods(const std::vector<GoodsEntry>& goods, const std::string& category,
                            const std::string& name);
const StockEntry* FindStock(const std::vector<StockEntry>& stock, const std::string& category,
                            const std::string& goods, const std::string& batch);

// The goods list as the forms read it ("SELECT * FROM goods ORDER BY group, number, name").
std::vector<GoodsEntry> LoadGoodsList(CADODataBase& database);
// The entry of the goods list that FindGoods would find for this category and name, read
// through the goods' index (for one line at a time, however large the catalogue). None when
// there is no such goods or, where error is given, when the goods cannot be read (it then says
// why: "无法读取货品资料：…").
std::optional<GoodsEntry> LoadGoodsNamed(CADODataBase& database, const std::string& category,
                                         const std::string& name, std::string* error = nullptr);
// The goods whose barcode (entry) is the code, in the goods list's order, read through the index
// on the barcode (a scan at the counter, however large the catalogue). Empty when there are none
// or, where error is given, when the goods cannot be read (it then says why).
std::vector<GoodsEntry> LoadGoodsWithBarcode(CADODataBase& database, const std::string& code,
                                             std::string* error = nullptr);
// The stock list ("SELECT * FROM warehouse ORDER BY group, goods, spec").
std::vector<StockEntry> LoadStockList(CADODataBase& database);
// The stock lines of one goods name, in table order (a quick re-read for one posting). When
// they cannot be read the list is empty and, where error is given, it says why ("无法读取库存：…"):
// a failed read is not "no stock".
std::vector<StockEntry> LoadStockOfGoods(CADODataBase& database, const std::string& goods,
                                         std::string* error = nullptr);

}  // namespace kestrel
