/*
 * Turns ledger data into the texts that the voucher list shows, and turns those texts back into
 * numbers and undo input. PostedRow builds a list row from a journal line, FillPartnerColumns
 * completes it from the list that LoadPartnerList read, and TotalsRow and UndoRowOf later work
 * from the row's texts alone. Display rounding therefore carries into the totals. The loaders read
 * through a recordset of their own, and no state is kept between calls.
 */
#include "core/stock/StockFormData.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Collation.h"
#include "core/data/QueryTexts.h"

namespace kestrel {

namespace {

// The buffer holds the longest text the formats here can give: a double has at most 309 digits
// before the point, and FormatWithDecimals allows 15 after it.
std::string Printf(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::vector<PartnerEntry> LoadPartnerList(CADODataBase& database, StockDirection direction) {
    std::vector<PartnerEntry> partners;
    CADORecordset rs(database);
    // A query that fails gives an empty list, which the caller cannot tell from an empty table.
    if (!rs.OpenQuery(query::FillQuery(query::kPartnersByName,
                                       direction == StockDirection::In ? "clientin" : "clientout")))
        return partners;
    for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
        PartnerEntry p;
        rs.ReadField("name", p.name);
        rs.ReadField("address", p.address);
        rs.ReadField("phone1", p.phone1);
        rs.ReadField("phone2", p.phone2);
        partners.push_back(std::move(p));
    }
    rs.CloseQuery();
    return partners;
}

// Names must match byte for byte, and the first of several equal names wins. The result points
// into the caller's vector, so it is valid only while that vector is unchanged.
const PartnerEntry* FindPartner(const std::vector<PartnerEntry>& partners,
                                const std::string& name) {
    for (const PartnerEntry& p : partners)
        if (p.name == name)
            return &p;
    return nullptr;
}

// The blanks stay even when a phone is empty.
std::string JoinPhones(StockDirection direction, const PartnerEntry& partner) {
    return partner.phone1 + (direction == StockDirection::In ? "   " : "  ") + partner.phone2;
}

std::vector<std::string> LoadModeNames(CADODataBase& database, StockDirection direction) {
    std::vector<std::string> names;
    CADORecordset rs(database);
    if (!rs.OpenQuery(query::FillQuery(query::kTable,
                                       direction == StockDirection::In ? "modein" : "modeout")))
        return names;
    for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
        std::string name;
        rs.ReadField("name", name);
        names.push_back(std::move(name));
    }
    rs.CloseQuery();
    return names;
}

std::vector<std::string> LoadStaffNames(CADODataBase& database, StaffRole role) {
    std::vector<std::string> names;
    CADORecordset rs(database);
    if (!rs.OpenQuery(query::FillQuery(query::kStaffNames, int(role))))
        return names;
    for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
        std::string name;
        rs.ReadField("name", name);
        names.push_back(std::move(name));
    }
    rs.CloseQuery();
    // The names are put in GbkLess order here, whatever order the query gave; names that compare
    // equal keep the query's order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return GbkLess(a, b); });
    return names;
}

// Builds the format first, then applies it: 2 decimals give "%.02lf", which shows 1.5 as "1.50".
// Counts outside 0 to 15 are moved to the nearer limit.
std::string FormatWithDecimals(double value, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 15)
        decimals = 15;
    char format[16];
    std::snprintf(format, sizeof format, "%%.0%dlf", decimals);
    return Printf(format, value);
}

std::string FormatAmountText(double value) {
    return Printf("%.02lf", value);
}

std::string FormatCostTotal(double value) {
    return Printf("%lf", value);
}

// JournalTableOfDateText cuts the year and month out of this text to find the journal, so the zero
// padding matters: "2024年03月05日" leads to input202403, the name JournalTableName gives.
std::string ListDateText(const DateTime& date) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日", date.year, date.month, date.day);
    return buffer;
}

double NumberOfText(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// strtod finds where the number ends, and only blanks may follow: "12 " passes, "12a" does not.
// The letter e is let through for exponents such as "1e5".
bool IsNumberText(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return true;
    const char* begin = text.c_str() + first;
    char* end = nullptr;
    std::strtod(begin, &end);
    if (end == begin)
        return false;
    // Hexadecimal, infinity and NaN forms are not numbers a user types.
    for (const char* p = begin; p != end; ++p)
        if (std::isalpha(static_cast<unsigned char>(*p)) && *p != 'e' && *p != 'E')
            return false;
    for (const char* p = end; *p; ++p)
        if (*p != ' ' && *p != '\t')
            return false;
    return true;
}

std::string FieldNumberText(double value) {
    // Negative zero also ends here; "%.15g" would show it as "-0".
    if (CountsAsZero(value) && value == 0)
        return "0";
    return Printf("%.15g", value);
}

VoucherRow PostedRow(StockDirection direction, const JournalLine& line, long lineNumber,
                     double costTotal, const DisplayDecimals& decimals) {
    using namespace voucher_col;
    VoucherRow row(size_t(VoucherColumnCount(direction)));
    row[Date] = ListDateText(line.date);
    row[Category] = line.category;
    row[Goods] = line.goods;
    row[Code] = line.code;
    row[Batch] = line.batch;
    row[Mode] = line.mode;
    row[Unit] = line.unit;
    row[Price] = FormatWithDecimals(line.price, decimals.price);
    row[Quantity] = FormatWithDecimals(line.quantity, decimals.quantity);
    row[Amount] = FormatAmountText(line.amount);
    row[Partner] = line.partner;
    row[Operator] = line.operatorName;
    row[Person1] = line.person1;
    row[Approver] = line.approver;
    row[Remark] = line.remark;
    row[Voucher] = line.voucher;
    row[LineNumber] = std::to_string(lineNumber);
    // Column 17 is the cost total only on stock-out; on stock-in the same index is the supplier's
    // address.
    if (direction == StockDirection::Out)
        row[OutCostTotal] = FormatCostTotal(costTotal);
    return row;
}

void FillPartnerColumns(StockDirection direction, VoucherRow& row,
                        const std::vector<PartnerEntry>& partners) {
    // A row too short for the direction is left alone, since the writes below are not
    // bounds-checked.
    if (row.size() < size_t(VoucherColumnCount(direction)))
        return;
    const PartnerEntry* p = FindPartner(partners, row[voucher_col::Partner]);
    if (!p)
        return;
    row[size_t(AddressColumn(direction))] = p->address;
    row[size_t(PhonesColumn(direction))] = JoinPhones(direction, *p);
}

// Sums the shown texts, so the total agrees with the visible rows: with 0 decimals, two lines of
// 1.4 show "1" each and total "2", not "3".
VoucherRow TotalsRow(StockDirection direction, const std::vector<VoucherRow>& rows,
                     const DisplayDecimals& decimals) {
    double quantity = 0, amount = 0;
    for (const VoucherRow& r : rows) {
        if (r.size() > size_t(voucher_col::Amount)) {
            quantity += NumberOfText(r[voucher_col::Quantity]);
            amount += NumberOfText(r[voucher_col::Amount]);
        }
    }
    VoucherRow totals(size_t(VoucherColumnCount(direction)));
    totals[voucher_col::Goods] = "合计";
    totals[voucher_col::Quantity] = FormatWithDecimals(quantity, decimals.quantity);
    totals[voucher_col::Amount] = FormatAmountText(amount);
    return totals;
}

UndoRow UndoRowOf(StockDirection direction, const VoucherRow& row) {
    using namespace voucher_col;
    UndoRow u;
    // A column the row lacks gives an empty text instead of a read past its end.
    auto cell = [&](int column) {
        return size_t(column) < row.size() ? row[size_t(column)] : std::string();
    };
    u.dateText = cell(Date);
    u.category = cell(Category);
    u.goods = cell(Goods);
    u.batch = cell(Batch);
    u.priceText = cell(Price);
    u.quantityText = cell(Quantity);
    u.amountText = cell(Amount);
    u.lineNumberText = cell(LineNumber);
    u.unit = cell(Unit);
    if (direction == StockDirection::Out)
        u.costTotalText = cell(OutCostTotal);
    return u;
}

ShownStock StockToShow(const StockEntry* entry, const DisplayDecimals& decimals, bool mayShowAmount,
                       bool mayShowPrice) {
    ShownStock shown;
    if (!(mayShowAmount || mayShowPrice) || !entry)
        return shown;
    shown.quantity = NumberOfText(FormatWithDecimals(entry->amount, decimals.quantity));
    // The average uses the stored quantity, not the rounded one: quantity 1.5 and value 3 give 2,
    // even where the quantity is shown without decimals. A quantity that counts as zero is never
    // divided by.
    shown.costPrice =
        CountsAsZero(entry->amount)
            ? 0
            : NumberOfText(FormatWithDecimals(entry->total / entry->amount, decimals.price));
    // Each figure is blanked only after both are worked out, so hiding the quantity does not
    // disturb the price.
    if (!mayShowAmount)
        shown.quantity = 0;
    if (!mayShowPrice)
        shown.costPrice = 0;
    return shown;
}

}  // namespace kestrel
