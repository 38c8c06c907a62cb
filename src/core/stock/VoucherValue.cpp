/*
 * Keeps a voucher's lines as stored and turns them into display texts only on request, so rounding
 * never reaches the kept values. Lines enter through Append, either read from the journal tables
 * by LoadVoucher or built by PostedVoucherLine from a ledger result. The partner's address and
 * phones are state of the whole voucher: set with the first line, they are laid over whichever row
 * is at index 0.
 */
#include "core/stock/VoucherValue.h"

#include <cctype>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/QueryTexts.h"
#include "core/stock/JournalLineColumns.h"

namespace kestrel {

VoucherValue::VoucherValue(StockDirection direction, DisplayDecimals decimals)
    : direction_(direction), decimals_(decimals) {}

void VoucherValue::Append(VoucherLine line, const std::vector<PartnerEntry>& partners) {
    // Only a line that enters an empty voucher looks up the partner. The fields are cleared first
    // because Remove can empty the list and leave the old partner's texts behind, and the new
    // partner may not be found.
    if (lines_.empty()) {
        partnerAddress_.clear();
        partnerPhones_.clear();
        if (const PartnerEntry* p = FindPartner(partners, line.values.partner)) {
            partnerAddress_ = p->address;
            partnerPhones_ = JoinPhones(direction_, *p);
        }
    }
    lines_.push_back(std::move(line));
}

void VoucherValue::Remove(std::size_t index) {
    // An index past the end is ignored here, whereas RowTexts and UndoOf use at(), which throws
    // std::out_of_range.
    if (index < lines_.size())
        lines_.erase(lines_.begin() + std::ptrdiff_t(index));
}

void VoucherValue::Clear() {
    lines_.clear();
    partnerAddress_.clear();
    partnerPhones_.clear();
}

VoucherRow VoucherValue::RowTexts(std::size_t index) const {
    const VoucherLine& l = lines_.at(index);
    VoucherRow row = PostedRow(direction_, l.values, l.lineNumber, l.costTotal, decimals_);
    if (index == 0) {
        row[size_t(AddressColumn(direction_))] = partnerAddress_;
        row[size_t(PhonesColumn(direction_))] = partnerPhones_;
    }
    return row;
}

// Each quantity goes through its shown text and back before it is added, so the total agrees with
// the column above it. With two decimal places, three lines of 0.333 show 0.33 each and add up to
// 0.99, where the stored values would give 1.00.
double VoucherValue::TotalQuantity() const {
    double sum = 0;
    for (const VoucherLine& l : lines_)
        sum += NumberOfText(FormatWithDecimals(l.values.quantity, decimals_.quantity));
    return sum;
}

double VoucherValue::TotalAmount() const {
    double sum = 0;
    for (const VoucherLine& l : lines_) sum += NumberOfText(FormatAmountText(l.values.amount));
    return sum;
}

VoucherRow VoucherValue::TotalsTexts() const {
    VoucherRow totals(static_cast<size_t>(ColumnCount()));
    totals[voucher_col::Goods] = "合计";
    totals[voucher_col::Quantity] = FormatWithDecimals(TotalQuantity(), decimals_.quantity);
    totals[voucher_col::Amount] = FormatAmountText(TotalAmount());
    return totals;
}

UndoRow VoucherValue::UndoOf(std::size_t index) const {
    const VoucherLine& l = lines_.at(index);
    UndoRow u;
    u.journalTable = l.journalTable;
    u.lineNumber = l.lineNumber;
    u.dateText = ListDateText(l.values.date);
    u.category = l.values.category;
    u.goods = l.values.goods;
    u.batch = l.values.batch;
    u.unit = l.values.unit;
    u.priceText = FormatWithDecimals(l.values.price, decimals_.price);
    u.quantityText = FormatWithDecimals(l.values.quantity, decimals_.quantity);
    u.amountText = FormatAmountText(l.values.amount);
    u.lineNumberText = std::to_string(l.lineNumber);
    // On stock-in the cost total text keeps the default of UndoRow.
    if (direction_ == StockDirection::Out)
        u.costTotalText = FormatCostTotal(l.costTotal);
    return u;
}

VoucherLine PostedVoucherLine(const JournalLine& line, const PostResult& result) {
    VoucherLine l;
    l.journalTable = result.journalTable;
    l.lineNumber = result.lineNumber;
    l.values = line;
    // The number in the result wins over the one the line was posted with; an empty one leaves the
    // line's own in place.
    if (!result.voucher.empty())
        l.values.voucher = result.voucher;
    l.costTotal = result.costTotal;
    return l;
}

VoucherValue LoadVoucher(CADODataBase& database, CADOXCatalog& catalog, StockDirection direction,
                         const std::string& number, const std::vector<PartnerEntry>& partners,
                         const DisplayDecimals& decimals) {
    VoucherValue voucher(direction, decimals);
    for (const std::string& table : JournalTables(catalog, direction)) {
        // The name comes from the catalog; the number typed by the user is a parameter value.
        CADORecordset rs(database);
        // A journal whose query does not open adds no lines, and the loop goes on with the next
        // table.
        if (!rs.OpenQuery(query::FillQuery(query::kJournalVoucher, table.c_str()), 0, {number}))
            continue;
        for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
            VoucherLine l;
            l.journalTable = table;
            JournalLine& line = l.values;
            ReadJournalLine(rs, line);
            // Set after ReadJournalLine so that the number asked for stands whatever the read put
            // there.
            line.voucher = number;
            rs.ReadField(JournalColumnName(JournalColumn::No), l.lineNumber);
            if (direction == StockDirection::Out)
                rs.ReadField(JournalColumnName(JournalColumn::InTotal), l.costTotal);
            // The reference line points into l, so it must not be used after this move.
            voucher.Append(std::move(l), partners);
        }
        rs.CloseQuery();
    }
    return voucher;
}

}  // namespace kestrel
