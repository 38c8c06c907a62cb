#pragma once
// An open voucher: the lines a stock form has posted or loaded since it opened or since its last
// new voucher, each with the journal table and line number it is stored under and the values as
// they were stored. The form shows it through a table model, undo takes a line's journal table
// and line number from it, and the printed voucher reads it. Row texts and the totals row are
// worked out here, from the values, in the display formats of the forms. Plain C++, no Qt.
#include <cstddef>
#include <string>
#include <vector>

#include "core/stock/StockFormData.h"
#include "core/stock/StockLedger.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

// One line of an open voucher.
struct VoucherLine {
    std::string journalTable;  // e.g. "input202403"
    long lineNumber = 0;       // the journal row's `no`
    // The stored values: date, category, goods, code, batch, mode, unit, unit price, quantity,
    // line amount, partner, operator, purchaser or seller, approver, remark, voucher number.
    JournalLine values;
    double costTotal = 0;  // stock-out: the line's cost total (`intotal`)
};

class VoucherValue {
public:
    explicit VoucherValue(StockDirection direction = StockDirection::In,
                          DisplayDecimals decimals = {});

    StockDirection Direction() const { return direction_; }
    const DisplayDecimals& Decimals() const { return decimals_; }
    void SetDecimals(const DisplayDecimals& decimals) { decimals_ = decimals; }

    const std::vector<VoucherLine>& Lines() const { return lines_; }
    std::size_t LineCount() const { return lines_.size(); }
    bool Empty() const { return lines_.empty(); }
    const VoucherLine& Line(std::size_t index) const { return lines_.at(index); }

    // Appends a line; the voucher's first line takes the partner's address and phones from the
    // list when its partner is in it.
    void Append(VoucherLine line, const std::vector<PartnerEntry>& partners = {});
    // Removes a line; the partner's address and phones stay with the voucher (and so show on
    // whichever line is first now).
    void Remove(std::size_t index);
    // No lines and no partner fields.
    void Clear();

    // The partner fields the voucher shows and prints on its first row: the partner's address and
    // its two phones joined ("%s   %s" on stock-in, "%s  %s" on stock-out).
    const std::string& PartnerAddress() const { return partnerAddress_; }
    const std::string& PartnerPhones() const { return partnerPhones_; }

    // The texts of a line in the list's columns (VoucherColumnCount of the direction): date
    // "%04d年%02d月%02d日", unit price and quantity with their decimal places, amount "%.02lf",
    // line number in decimal, stock-out's cost total "%lf", and on the first line the partner
    // fields.
    VoucherRow RowTexts(std::size_t index) const;
    // Column count of the list.
    int ColumnCount() const { return VoucherColumnCount(direction_); }

    // Sums as the totals row shows them: each line's quantity and amount as its row shows them
    // (rounded to the shown decimal places), added up.
    double TotalQuantity() const;
    double TotalAmount() const;
    // The totals row: column 2 "合计", column 8 the total quantity (quantity format), column 9
    // the total amount ("%.02lf"); the other columns empty.
    VoucherRow TotalsTexts() const;

    // What undoing a line needs: its journal table and line number, and the texts of its
    // question taken from the stored values.
    UndoRow UndoOf(std::size_t index) const;

private:
    StockDirection direction_;
    DisplayDecimals decimals_;
    std::vector<VoucherLine> lines_;
    std::string partnerAddress_, partnerPhones_;
};

// The lines of a posted line's result, as the voucher keeps them.
VoucherLine PostedVoucherLine(const JournalLine& line, const PostResult& result);

// Every stored line whose voucher number is `number`: the journals of the direction
// (JournalTables.h) in name order, each by line number; the number is passed to the queries as a
// parameter value. The voucher's first line gets the partner's address and phones when the partner
// is in the list.
VoucherValue LoadVoucher(CADODataBase& database, CADOXCatalog& catalog, StockDirection direction,
                         const std::string& number, const std::vector<PartnerEntry>& partners,
                         const DisplayDecimals& decimals);

}  // namespace kestrel
