#include "core/stock/LedgerCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Engine.h"
#include "core/data/EngineValue.h"
#include "core/data/JournalColumn.h"
#include "core/data/QueryTexts.h"
#include "core/data/ReadSnapshot.h"
#include "core/data/Schema.h"
#include "core/stock/StockLedger.h"

namespace kestrel {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

using Key = std::tuple<std::string, std::string, std::string>;  // group, goods, spec

struct Balance {
    double in = 0, out = 0;
    double moved = 0;      // what renamed goods took away from this key (-) or brought to it (+)
    double magnitude = 0;  // sum of the absolute quantities, for the rounding allowance
    double stock = 0;
    int stockRows = 0;
};

std::string Describe(const Key& k) {
    return "category \"" + std::get<0>(k) + "\", goods \"" + std::get<1>(k) + "\", batch \"" +
           std::get<2>(k) + "\"";
}

std::string Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.12g", v);
    return buffer;
}

// Reads a number column of the current row. A value that is missing (an engine stores a NaN as
// null), not a number or not finite is a problem: the ledger never writes one. Such a value counts
// as 0 in the sums.
double CheckedNumber(CADORecordset& rs, const char* column, const std::string& where,
                     std::vector<std::string>& problems) {
    EngineValue v;
    double d = 0;
    const bool present =
        rs.ReadValue(column, v) && v.kind != ValueKind::Null && v.kind != ValueKind::Empty;
    if (!present) {
        problems.push_back(where + ": " + column + " is empty (not a number)");
        return 0;
    }
    if (!ConvertToDouble(v, d)) {
        problems.push_back(where + ": " + column + " is not a number");
        return 0;
    }
    if (!std::isfinite(d)) {
        problems.push_back(where + ": " + column + " is not finite (" + Number(d) + ")");
        return 0;
    }
    return d;
}

// A journal line's date: the ledger writes a real day of its table's month ("input202403":
// March 2024). A line without one, or with another, is left out of the listings and the stock
// on a day, so it is a problem here, named by its table and line. (A stored day past its month's
// end, "2024-03-32", is read as the next month's: another month's date.)
void CheckDate(CADORecordset& rs, const std::string& table, const std::string& where,
               std::vector<std::string>& problems) {
    EngineValue v;
    if (!rs.ReadValue("date", v) || v.kind == ValueKind::Null || v.kind == ValueKind::Empty) {
        problems.push_back(where + ": the date is empty");
        return;
    }
    DateTime date;
    if (!ConvertToDate(v, date) || !date.IsValid()) {
        std::string shown;
        rs.ReadField("date", shown);
        problems.push_back(where + ": the date \"" + shown + "\" is not a date");
        return;
    }
    const std::string digits = table.substr(table.size() >= 6 ? table.size() - 6 : 0);
    char month[16];
    std::snprintf(month, sizeof month, "%04d%02d", date.year % 10000, date.month % 100);
    if (digits != month)
        problems.push_back(where + ": the date " + date.Format("%Y-%m-%d") +
                           " is not in the month of its journal");
}

}  // namespace

LedgerCheckReport CheckLedger(CADODataBase& database, CADOXCatalog& catalog) {
    LedgerCheckReport report;
    std::map<Key, Balance> balances;
    (void)catalog;
    // The journals and the stock table of one moment: a posting another program makes meanwhile
    // is seen whole or not at all (it would otherwise show as a disagreement). The tables and
    // their columns are read over the same connection, in the same snapshot.
    ReadSnapshot snapshot(database);
    const auto connection = database.EngineConnection();
    if (!snapshot.Active() || !connection) {
        report.readable = false;
        report.problems.push_back("the database cannot be read: " +
                                  database.LastErrorDescription());
        return report;
    }

    for (bool stockOut : {false, true}) {
        std::set<std::string> expected;
        for (const ColumnDef& c : JournalColumns(stockOut)) expected.insert(Lower(c.name));
        for (const std::string& table :
             JournalTables(database, stockOut ? StockDirection::Out : StockDirection::In)) {
            ++report.journalTables;
            const engine::TableColumns* columns = connection->Columns(table);
            if (!columns) {
                report.readable = false;
                report.problems.push_back("journal " + table + ": cannot be opened");
                continue;
            }
            std::set<std::string> have;
            for (const std::string& name : columns->names) have.insert(Lower(name));
            bool complete = true;
            for (const ColumnDef& c : JournalColumns(stockOut)) {
                // Journals of older versions hold no posting keys until a keyed line comes.
                if (!have.count(Lower(c.name)) && c.name != kPostingKeyColumn) {
                    report.problems.push_back("journal " + table + ": column " + c.name +
                                              " is missing");
                    complete = false;
                }
            }
            if (!complete)
                continue;

            CADORecordset rs(database);
            if (!rs.OpenQuery(query::FillQuery(query::kTable, table.c_str()))) {
                report.readable = false;
                report.problems.push_back("journal " + table + ": cannot be read");
                continue;
            }
            long count = rs.RowCount();
            if (count == 0)
                continue;
            rs.ToFirst();
            for (long i = 0; i < count; ++i, rs.ToNext()) {
                Key k;
                rs.ReadField(JournalColumnName(JournalColumn::Group), std::get<0>(k));
                rs.ReadField(JournalColumnName(JournalColumn::Goods), std::get<1>(k));
                rs.ReadField(JournalColumnName(JournalColumn::Spec), std::get<2>(k));
                long no = 0;
                rs.ReadField(JournalColumnName(JournalColumn::No), no);
                const std::string where = "journal " + table + " line " + std::to_string(no);
                CheckDate(rs, table, where, report.problems);
                // Every figure the journal holds must be a finite number.
                double quantity = 0;
                for (const JournalColumnDef& d : JournalColumnDefs()) {
                    if (!IsJournalFigure(d.column) || (d.stockOutOnly && !stockOut))
                        continue;
                    const double v = CheckedNumber(rs, d.name, where, report.problems);
                    if (d.column == JournalColumn::Amount)
                        quantity = v;
                }
                Balance& b = balances[k];
                (stockOut ? b.out : b.in) += quantity;
                b.magnitude += std::fabs(quantity);
                ++report.journalLines;
            }
        }
    }

    // A goods whose category or name changed took its stock lines to the new key; its journal
    // lines kept the old one. Each moved line counts out of the old key and into the new, so
    // the sums do not depend on the order of renames (a goods renamed back, a new goods under
    // an old name).
    if (!connection->TableName(kGoodsMoveTable).empty()) {
        CADORecordset moves(database);
        if (!moves.OpenQuery(query::kGoodsMoves)) {
            report.readable = false;
            report.problems.push_back("the table of moved stock " + std::string(kGoodsMoveTable) +
                                      " cannot be read");
            return report;
        }
        const long moveCount = moves.RowCount();
        if (moveCount > 0)
            moves.ToFirst();
        for (long i = 0; i < moveCount; ++i, moves.ToNext()) {
            Key from, to;
            moves.ReadField("group", std::get<0>(from));
            moves.ReadField("goods", std::get<1>(from));
            moves.ReadField("spec", std::get<2>(from));
            moves.ReadField("newgroup", std::get<0>(to));
            moves.ReadField("newgoods", std::get<1>(to));
            std::get<2>(to) = std::get<2>(from);
            const std::string where = "stock moved from " + Describe(from) + " to category \"" +
                                      std::get<0>(to) + "\", goods \"" + std::get<1>(to) + "\"";
            const double amount = CheckedNumber(moves, "amount", where, report.problems);
            CheckedNumber(moves, "total", where, report.problems);
            for (const auto& [key, sign] : {std::pair{from, -1.0}, std::pair{to, 1.0}}) {
                Balance& b = balances[key];
                b.moved += sign * amount;
                b.magnitude += std::fabs(amount);
            }
        }
    }

    CADORecordset stock(database);
    if (!stock.OpenQuery(query::kStock)) {
        report.readable = false;
        report.problems.push_back("the stock table warehouse cannot be read");
        return report;
    }
    long count = stock.RowCount();
    if (count > 0)
        stock.ToFirst();
    for (long i = 0; i < count; ++i, stock.ToNext()) {
        Key k;
        stock.ReadField("group", std::get<0>(k));
        stock.ReadField("goods", std::get<1>(k));
        stock.ReadField("spec", std::get<2>(k));
        const std::string where = "stock line of " + Describe(k);
        const double amount = CheckedNumber(stock, "amount", where, report.problems);
        CheckedNumber(stock, "total", where, report.problems);
        Balance& b = balances[k];
        b.stock += amount;
        b.magnitude += std::fabs(amount);
        ++b.stockRows;
        ++report.stockLines;
    }

    for (const auto& [key, b] : balances) {
        if (b.stockRows > 1)
            report.problems.push_back(Describe(key) + ": " + std::to_string(b.stockRows) +
                                      " stock lines (the ledger keeps one)");
        const double net = b.in - b.out + b.moved;
        // Within the zero tolerance; sums of many lines may differ in their last bits, so the
        // allowance grows with the quantities summed.
        const double allowance = kZeroTolerance * std::max(1.0, b.magnitude);
        if (!(std::fabs(b.stock - net) <= allowance)) {  // also when a sum is not finite
            report.disagreeing.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key)});
            report.problems.push_back(
                Describe(key) + ": stock " + Number(b.stock) + ", journals " + Number(net) +
                " (in " + Number(b.in) + ", out " + Number(b.out) +
                (b.moved != 0 ? ", moved by renames " + Number(b.moved) : "") + ")");
        }
    }
    return report;
}

}  // namespace kestrel
