#pragma once
// The print format of the vouchers: which of the nine optional columns a printed voucher's line
// table shows, kept in table print_input (stock-in) or print_output (stock-out). The stock forms
// read it before printing, CPrintFormatDlg edits it, kestrel-admin print voucher reads it.
#include <array>
#include <string>

#include "core/stock/StockLedger.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

// The optional columns in the order they print.
enum PrintItem : int {
    ItemCategory,
    ItemGoods,
    ItemCode,
    ItemBatch,
    ItemPrice,
    ItemQuantity,
    ItemUnit,
    ItemAmount,
    ItemRemark,
    kPrintItemCount
};

struct PrintItems {
    std::array<bool, kPrintItemCount> on{true, true, true, true, true, true, true, true, true};
    bool operator==(const PrintItems&) const = default;
};

// The name of each item as the print format dialog lists it ("所属分类", ..., "货品编码", ...).
const char* PrintItemLabel(int item);
// The header text of the item's printed column ("货品编号" for the goods code).
const char* PrintItemHeading(int item);
// The voucher list column the item prints (1, 2, 3, 4, 7, 8, 6, 9, 14).
int PrintItemListColumn(int item);

// "print_input" or "print_output".
const char* PrintFormatTable(StockDirection direction);

struct PrintItemsRead {
    bool tableExists = false;  // false: an older database without the table; items all on
    PrintItems items;          // a table without a row: all on
};
// Reads the first row of the direction's table. The batch-number flag is in column spec when
// that column is of the yes/no type, else in spec1.
PrintItemsRead LoadPrintItems(CADODataBase& db, CADOXCatalog& catalog, StockDirection direction);

// Writes the nine states (0 or 1) into the first row, adding the row when there is none; the
// batch-number state goes to both spec and spec1. False (with the reason) when the row could not
// be saved.
bool SavePrintItems(CADODataBase& db, StockDirection direction, const PrintItems& items,
                    std::string* error = nullptr);

}  // namespace kestrel
