#include "core/stock/StockLedger.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Engine.h"
#include "core/data/EngineErrors.h"
#include "core/data/QueryTexts.h"
#include "core/data/Schema.h"
#include "core/data/SchemaInTransaction.h"
#include "core/data/TransactionGuard.h"
#include "core/stock/JournalLineColumns.h"

namespace kestrel {

namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof buffer)
        return std::string(buffer, n);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(n);
    return out;
}

// What a posting says about a line that its key shows stored, and after a commit whose answer
// was lost: the key was asked after over a new connection.
constexpr const char* kAlreadyPostedText = "此行已保存（单号 %s），没有再次保存。";
constexpr const char* kConfirmedSaved = "提交的应答丢失了，重新连接后核实：已保存。";
constexpr const char* kConfirmedNotSaved = "重新连接后核实：未保存。";
constexpr const char* kNotConfirmed =
    "无法核实是否已保存：恢复连接后再提交一次，已保存的行不会重复保存。";

double SnapZero(double v) {
    return CountsAsZero(v) ? 0.0 : v;
}

const char* CounterColumn(StockDirection d) {
    return d == StockDirection::In ? "input" : "output";
}

// The read of the stock lines of one goods name and category: only their rows are read (the stock
// line index serves the condition); an empty category is stored as null.
CADORecordset::Opening StockLineOpening(CADORecordset& rs, const std::string& category,
                                        const std::string& goods) {
    if (category.empty())
        return {&rs, query::kStockLineNoCategory, {goods}};
    return {&rs, query::kStockLine, {category, goods}};
}

// The read of the goods line of a category and name (an empty category is stored as null).
CADORecordset::Opening GoodsOpening(CADORecordset& rs, const std::string& category,
                                    const std::string& goods) {
    if (category.empty())
        return {&rs, query::FillQuery(query::kKeyNoCategory, "goods", "group", "name"), {goods}};
    return {&rs, query::FillQuery(query::kKey, "goods", "group", "name"), {category, goods}};
}

// Of the stock lines read, in table order, the first whose category and batch number match
// (byte for byte) becomes the current row; false when there is none.
bool FindStockLineRow(CADORecordset& rs, const std::string& category, const std::string& goods,
                      const std::string& batch) {
    long count = rs.RowCount();
    if (count == 0)
        return false;
    rs.ToFirst();
    for (long i = 0; i < count; ++i, rs.ToNext()) {
        std::string g, c, b;
        rs.ReadField("goods", g);
        rs.ReadField("group", c);
        rs.ReadField("spec", b);
        if (g == goods && c == category && b == batch)
            return true;
    }
    return false;
}

// Reads the stock line (see FindStockLineRow). False when the stock table cannot be read.
bool OpenStockLine(CADORecordset& rs, const std::string& category, const std::string& goods,
                   const std::string& batch, bool& found) {
    found = false;
    if (!CADORecordset::OpenTogether({StockLineOpening(rs, category, goods)}))
        return false;
    found = FindStockLineRow(rs, category, goods, batch);
    return true;
}

// Whether the table has every column of a journal of the direction. A table of the month's name
// without them would silently drop the values written to it.
std::vector<std::string> JournalColumnNames(StockDirection direction) {
    std::vector<std::string> names;
    // The posting key column comes with the first keyed line where an older journal lacks it.
    for (const ColumnDef& c : JournalColumns(direction == StockDirection::Out))
        if (c.name != kPostingKeyColumn)
            names.push_back(c.name);
    return names;
}

// Inside the caller's transaction: the journal gets the posting key column and its unique index
// where it has not got them yet (a journal of an older version).
// Once the index is known to be there (until the schema changes) nothing is asked of the engine:
// making sure of it on every line cost a statement of its own, and on the server the prepared
// statements with it.
bool EnsurePostingKeyColumn(CADODataBase& db, const std::string& table) {
    const bool hasColumn = TableHasColumn(db, table, kPostingKeyColumn);
    if (hasColumn && IndexKnownOver(db, PostingKeyIndexName(table)))
        return true;
    if (!hasColumn && !AddColumnOver(db, table, kPostingKeyColumn, ColumnType::Text))
        return false;
    return CreateUniqueIndexOver(db, table, PostingKeyIndexName(table), kPostingKeyColumn);
}

bool HasJournalColumns(CADODataBase& db, const std::string& table, StockDirection direction) {
    static const std::vector<std::string> names[2] = {JournalColumnNames(StockDirection::In),
                                                      JournalColumnNames(StockDirection::Out)};
    return TableHasColumns(db, table, names[direction == StockDirection::Out]);
}

struct StockValues {
    double amount = 0;
    double total = 0;
};

StockValues ReadStockValues(CADORecordset& rs) {
    StockValues v;
    rs.ReadField("amount", v.amount);
    rs.ReadField("total", v.total);
    return v;
}

// Adds a stock line's row on the row set, to be saved by the caller: AppendFailed when no row
// can be added, GroupFailed when its category cannot be set.
enum class NewLineResult { Ok, AppendFailed, GroupFailed, SaveFailed };
NewLineResult WriteNewStockLine(CADORecordset& rs, const std::string& category,
                                const std::string& goods, const std::string& batch,
                                const std::string& unit, double amount, double total) {
    if (!rs.BeginAppend())
        return NewLineResult::AppendFailed;
    if (!rs.WriteField("group", category)) {
        rs.CancelRow();
        return NewLineResult::GroupFailed;
    }
    rs.WriteField("goods", goods);
    rs.WriteField("spec", batch);
    rs.WriteField("unit", unit);
    rs.WriteField("amount", amount);
    rs.WriteField("total", total);
    return NewLineResult::Ok;
}

// Adds a stock line on the row set and saves it (SaveFailed when it cannot be saved).
NewLineResult AppendStockLine(CADORecordset& rs, const std::string& category,
                              const std::string& goods, const std::string& batch,
                              const std::string& unit, double amount, double total) {
    const NewLineResult written =
        WriteNewStockLine(rs, category, goods, batch, unit, amount, total);
    if (written != NewLineResult::Ok)
        return written;
    return rs.SaveRow() ? NewLineResult::Ok : NewLineResult::SaveFailed;
}

// What a posting does to its stock line, worked out before anything is written.
struct StockPlan {
    bool refusedForNegativeStock = false;
    bool remove = false;    // the found stock line goes (stock-out that uses it up)
    bool revalued = false;  // a receipt valued the line at its own price, not by adding
    double amount = 0;      // the stock line's new quantity and value (found or new)
    double total = 0;
};

// Stock-in: the found (or missing) stock line takes quantity and amount. A receipt onto a line
// at or below zero values the resulting quantity at the receipt's own price: the value of a
// negative line was counted at earlier prices, and adding across the sign change would give an
// average outside every price that made the line.
StockPlan PlanStockIn(bool found, const StockValues& v, double quantity, double amount,
                      bool negativeStock) {
    StockPlan plan;
    if (found) {
        plan.amount = v.amount + quantity;
        plan.revalued = quantity > kZeroTolerance && v.amount <= kZeroTolerance;
        if (plan.revalued)
            plan.total = amount * (plan.amount / quantity);
        else
            plan.total = v.total + amount;
        plan.refusedForNegativeStock = IsNegativeValue(plan.amount) && !negativeStock;
        return plan;
    }
    plan.refusedForNegativeStock = IsNegativeValue(quantity) && !negativeStock;
    plan.amount = quantity;
    plan.total = amount;
    return plan;
}

// Stock-out: the found (or missing) stock line gives up quantity at its average price.
StockPlan PlanStockOut(bool found, const StockValues& v, double quantity, double defaultInPrice) {
    StockPlan plan;
    if (found) {
        const double average = CountsAsZero(v.amount) ? defaultInPrice : v.total / v.amount;
        plan.total = SnapZero(v.total - average * quantity);
        plan.amount = SnapZero(v.amount - quantity);
        // The stock line is used up and goes; whatever value remains on it is dropped.
        plan.remove = plan.amount == 0;
        return plan;
    }
    plan.amount = SnapZero(-quantity);
    plan.total = SnapZero(-(quantity * defaultInPrice));
    return plan;
}

// Writes the plan to the found (or missing) stock line's row, to be saved by the caller (a plan
// that removes the line is a delete, not written here).
bool WriteStockPlan(CADORecordset& rs, bool found, const StockPlan& plan, bool writeUnit,
                    const std::string& category, const std::string& goods, const std::string& batch,
                    const std::string& unit) {
    if (!found)
        return WriteNewStockLine(rs, category, goods, batch, unit, plan.amount, plan.total) ==
               NewLineResult::Ok;
    rs.BeginEdit();
    if (writeUnit)
        rs.WriteField("unit", unit);
    if (!rs.WriteField("amount", plan.amount) || !rs.WriteField("total", plan.total)) {
        rs.CancelRow();
        return false;
    }
    return true;
}

// Writes the plan to the found (or missing) stock line. A delete the engine refuses fails the
// posting: the stock table would otherwise keep a quantity the journals no longer account for.
bool ApplyStockPlan(CADORecordset& rs, bool found, const StockPlan& plan, bool writeUnit,
                    const std::string& category, const std::string& goods, const std::string& batch,
                    const std::string& unit) {
    if (found && plan.remove)
        return rs.DeleteRow();
    return WriteStockPlan(rs, found, plan, writeUnit, category, goods, batch, unit) && rs.SaveRow();
}

// Facts a posting leaves for the next one on the same connection (kept while nothing has changed
// the database since, Engine.h): the partner every line under a voucher number carries, and the
// highest plain voucher number in the journals of a direction. Either spares a read over every
// journal of the direction, which at ten years of months is most of what a line costs.
std::string PartnerFact(StockDirection d, long number) {
    return std::string(JournalPrefix(d)) + " partner of " + std::to_string(number);
}
std::string HighestFact(StockDirection d) {
    return std::string(JournalPrefix(d)) + " highest number";
}
std::optional<std::string> KeptFactOver(CADODataBase& db, const std::string& key) {
    const auto connection = db.EngineConnection();
    return connection ? connection->KeptFact(key) : std::nullopt;
}

bool InRange(double v) {
    return std::isfinite(v) && std::fabs(v) <= kLargestValue;
}

// The refusal of a value that is not a number or lies outside the range the ledger keeps.
std::string OutOfRangeText(const char* what, bool in) {
    return Printf("%s不是有效的数值或超出范围（绝对值不能超过%.0f），%s", what, kLargestValue,
                  in ? "入库操作失败！" : "出库操作失败！");
}

// A voucher number as the counters and the journals hold it: decimal digits only, 1 and up.
constexpr long kLargestVoucherNumber = 2147483646L;  // the counter column is a long integer

std::optional<long> PlainVoucherNumber(const std::string& text) {
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kLargestVoucherNumber)
        return std::nullopt;
    return n;
}

// A counter of table paper that can be trusted: a whole number from 1 to the largest voucher
// number, stored as an integer, a whole real or decimal text. Anything else (empty, null, other
// text, a value out of range) is ignored: the journals then decide.
std::optional<long> SaneCounter(const EngineValue& v) {
    switch (v.kind) {
        case ValueKind::Int16:
        case ValueKind::Int32:
        case ValueKind::UInt8:
        case ValueKind::UInt32:
        case ValueKind::MachineInt:
            if (v.integer >= 1 && v.integer <= kLargestVoucherNumber)
                return static_cast<long>(v.integer);
            return std::nullopt;
        case ValueKind::Real32:
        case ValueKind::Real64:
            if (std::isfinite(v.real) && v.real >= 1 && v.real <= kLargestVoucherNumber &&
                v.real == std::floor(v.real))
                return static_cast<long>(v.real);
            return std::nullopt;
        case ValueKind::Text:
            return PlainVoucherNumber(v.text);
        default:
            return std::nullopt;
    }
}

}  // namespace

LedgerSettings LedgerSettings::FromState(const AppState& state) {
    LedgerSettings s;
    s.negativeStock = state.negativeStock;
    s.userVoucherNumbers = state.userVoucherNumbers;
    return s;
}

StockLedger::StockLedger(CADODataBase& database, CADOXCatalog& catalog, LedgerSettings settings)
    : db_(database), catalog_(catalog), settings_(settings) {}

StockLedger::StockLedger(AppState& state)
    : db_(*state.database), catalog_(*state.catalog), settings_(LedgerSettings::FromState(state)) {}

std::string StockLedger::JournalTableName(StockDirection direction, const DateTime& date) {
    return Printf(direction == StockDirection::In ? "input%04d%02d" : "output%04d%02d", date.year,
                  date.month);
}

std::string JournalTableOfDateText(StockDirection direction, const std::string& dateText) {
    static const std::string kYear = "年", kMonth = "月";
    size_t y = dateText.find(kYear);
    if (y == std::string::npos)
        return {};
    size_t m = dateText.find(kMonth, y + kYear.size());
    if (m == std::string::npos)
        return {};
    return std::string(direction == StockDirection::In ? "input" : "output") +
           dateText.substr(0, y) + dateText.substr(y + kYear.size(), m - y - kYear.size());
}

bool StockLedger::EnsureJournalTable(StockDirection direction, const std::string& name) {
    TransactionGuard tx(db_);
    return tx.Active() && EnsureJournalTableIn(direction, name) && tx.Commit();
}

// Inside the caller's transaction: the month's table is made over the data connection, so a
// line that is then refused leaves no table behind.
bool StockLedger::EnsureJournalTableIn(StockDirection direction, const std::string& name) {
    return EnsureJournalTableOver(db_, catalog_, direction, name);
}

// The highest plain voucher number in the journals of the direction (0 when there is none).
// Read inside the caller's write transaction, so no other machine can post between the read and
// the counter's update. Nothing of it is kept between transactions: another machine may post at
// any moment, so the number is found afresh each time, in one statement over the index of every
// journal (a step per journal, however many lines they hold).
bool StockLedger::HighestJournalNumber(StockDirection direction, long& highest) {
    highest = 0;
    std::optional<long> n = KeptHighest(direction);
    if (!n)
        n = HighestPlainNumber(db_, JournalTables(db_, direction), "paper",
                               kLargestVoucherNumber - 1);
    if (!n)
        return false;
    highest = *n;
    lastHighest_ = n;
    return true;
}

std::optional<long> StockLedger::KeptHighest(StockDirection direction) {
    const std::optional<std::string> kept = KeptFactOver(db_, HighestFact(direction));
    if (!kept)
        return std::nullopt;
    return std::atol(kept->c_str());
}

// Inside the line's transaction, its writes made: what the next posting on this connection may
// take as known. Every line under the voucher's number now carries the line's partner (the
// number was new, or the voucher's check found every line under it the partner's); the highest
// number is the one before, or this line's.
void StockLedger::KeepVoucherFacts(StockDirection direction, const std::string& voucher,
                                   const std::string& partner, std::optional<long> highestBefore) {
    const auto connection = db_.EngineConnection();
    if (!connection)
        return;
    std::map<std::string, std::string> facts;
    const std::optional<long> number = PlainVoucherNumber(voucher);
    if (!settings_.userVoucherNumbers && number) {
        facts[PartnerFact(direction, *number)] = partner;
        if (highestBefore) {
            // Numbers past the largest are not counted as the journals' highest.
            const long highest = *number <= kLargestVoucherNumber - 1
                                     ? std::max(*highestBefore, *number)
                                     : *highestBefore;
            facts[HighestFact(direction)] = std::to_string(highest);
        }
    }
    connection->KeepFacts(std::move(facts));
}

// Inside the caller's transaction: the number the counter gives next, above every number in the
// journals of the direction whatever the counter holds. 0 when the tables cannot be read or the
// numbers are used up.
long StockLedger::NextVoucherNumber(StockDirection direction, CADORecordset& paper,
                                    const std::vector<CADORecordset::Opening>& alongside) {
    // A counter the caller read already, in this transaction, is not read again.
    if (!paper.IsQueryOpen()) {
        std::vector<CADORecordset::Opening> reads = alongside;
        reads.push_back({&paper, query::kCounters, {}});
        if (!CADORecordset::OpenTogether(reads))
            return 0;
    }
    long highest = 0;
    if (!HighestJournalNumber(direction, highest) || highest >= kLargestVoucherNumber)
        return 0;
    long next = highest + 1;
    if (paper.RowCount() > 0) {
        paper.ToFirst();
        EngineValue v;
        if (paper.ReadValue(CounterColumn(direction), v))
            if (std::optional<long> counter = SaneCounter(v))
                next = std::max(next, *counter);
    }
    return next;
}

// Inside the caller's transaction: the counter of the direction becomes value (the paper row is
// made when the table has none).
bool StockLedger::SetVoucherCounter(StockDirection direction, CADORecordset& paper, long value) {
    if (paper.RowCount() == 0) {
        if (!paper.BeginAppend())
            return false;
        const bool in = direction == StockDirection::In;
        paper.WriteField("input", in ? value : 2L);
        paper.WriteField("output", in ? 2L : value);
        if (in) {
            paper.WriteField("clientin", 1);
            paper.WriteField("clientout", 1);
        }
    } else {
        paper.ToFirst();
        paper.BeginEdit();
        if (!paper.WriteField(CounterColumn(direction), value)) {
            paper.CancelRow();
            return false;
        }
    }
    return paper.SaveRow();
}

std::string StockLedger::AllocateVoucherNumber(
    StockDirection direction, const std::vector<CADORecordset::Opening>& alongside) {
    CADORecordset paper(db_);
    return TakeVoucherNumber(direction, paper, alongside);
}

std::string StockLedger::TakeVoucherNumber(StockDirection direction, CADORecordset& paper,
                                           const std::vector<CADORecordset::Opening>& alongside) {
    const long number = NextVoucherNumber(direction, paper, alongside);
    if (number <= 0 || !SetVoucherCounter(direction, paper, number + 1))
        return {};
    return Printf("%ld", number);
}

// Inside the line's transaction: whether the voucher still owns the number it carries. Every
// line already stored under the number must be the voucher's own (its partner: a voucher may
// run over several days and months, but it has one partner), and the counter must have passed
// the number (it is raised when it has not, so that it never gives the number out again).
std::optional<bool> StockLedger::OwnsVoucherNumber(
    StockDirection direction, const JournalLine& line,
    const std::vector<CADORecordset::Opening>& alongside) {
    const std::optional<long> number = PlainVoucherNumber(line.voucher);
    if (!number)
        return true;  // not a number the counter gives out (a loaded voucher of other days)
    // The partners of the lines under the number in every journal of the direction, read in one
    // query (each journal's index of voucher numbers serves its part).
    // The counter is read with them, in the same exchange with the server.
    // The partner the voucher's lines carry, where the last posting on this connection left it
    // and nothing has changed since: the journals need not be read.
    const std::optional<std::string> keptPartner =
        KeptFactOver(db_, PartnerFact(direction, *number));
    if (keptPartner && *keptPartner != line.partner)
        return false;
    const std::vector<std::string> tables =
        keptPartner ? std::vector<std::string>{} : JournalTables(db_, direction);
    CADORecordset paper(db_), rs(db_);
    std::vector<CADORecordset::Opening> reads = alongside;
    if (!tables.empty()) {
        std::string text;
        for (const std::string& table : tables)
            text += query::FillQuery(
                text.empty() ? query::kJournalVoucherPartners : query::kJournalVoucherPartnersMore,
                table.c_str());
        reads.push_back({&rs, text, std::vector<std::string>(tables.size(), line.voucher)});
    }
    reads.push_back({&paper, query::kCounters, {}});
    if (!CADORecordset::OpenTogether(reads)) {
        for (const CADORecordset::Opening& read : alongside)
            if (!read.rows->IsQueryOpen())
                return std::nullopt;
        return false;
    }
    if (!tables.empty()) {
        for (rs.ToFirst(); !rs.AtEnd(); rs.ToNext()) {
            std::string partner;
            rs.ReadField("client", partner);
            if (partner != line.partner)
                return false;
        }
    }
    // The counter alone tells whether it has passed the number (the journals were looked at
    // when the number was given).
    if (paper.RowCount() > 0) {
        paper.ToFirst();
        EngineValue v;
        if (paper.ReadValue(CounterColumn(direction), v))
            if (std::optional<long> counter = SaneCounter(v); counter && *counter > *number)
                return true;
    }
    return SetVoucherCounter(direction, paper, *number + 1);
}

// Voucher numbers and rollbacks. A number is taken inside the line's transaction, so a line
// that fails rolls the counter back while the form keeps the number in its voucher-number field
// for the next attempt. The failed line then claims the number in a short transaction of its
// own: the number is still this voucher's only if the counter would give exactly it (or less)
// now; when it would give more, another voucher has taken the number in the meantime, and it is
// handed back (the result's voucher number is left empty, so the next attempt takes a new one).
// Lines that succeed pay nothing extra. A process killed inside the transaction needs no claim:
// the engine rolls the counter back and nobody holds the number.
bool StockLedger::ClaimVoucherNumber(StockDirection direction, const std::string& number) {
    const std::optional<long> n = PlainVoucherNumber(number);
    if (!n)
        return false;
    TransactionGuard tx(db_);
    if (!tx.Active())
        return false;
    CADORecordset paper(db_);
    const long next = NextVoucherNumber(direction, paper);
    if (next <= 0 || next > *n || !SetVoucherCounter(direction, paper, *n + 1))
        return false;
    return tx.Commit();
}

bool StockLedger::ReserveVoucherNumber(StockDirection direction, const std::string& number) {
    const std::optional<long> n = PlainVoucherNumber(number);
    if (!n)
        return false;
    TransactionGuard tx(db_);
    if (!tx.Active())
        return false;
    CADORecordset paper(db_);
    const long next = NextVoucherNumber(direction, paper);
    if (next <= 0)
        return false;
    if (next > *n)
        return true;
    return SetVoucherCounter(direction, paper, *n + 1) && tx.Commit();
}

bool StockLedger::AddToStock(const std::string& category, const std::string& goods,
                             const std::string& batch, const std::string& unit, double quantity,
                             double amount, bool* refusedForNegativeStock) {
    if (refusedForNegativeStock)
        *refusedForNegativeStock = false;
    CADORecordset rs(db_);
    bool found = false;
    if (!OpenStockLine(rs, category, goods, batch, found))
        return false;
    const StockPlan plan = PlanStockIn(found, found ? ReadStockValues(rs) : StockValues{}, quantity,
                                       amount, settings_.negativeStock);
    if (plan.refusedForNegativeStock) {
        if (refusedForNegativeStock)
            *refusedForNegativeStock = true;
        return false;
    }
    if (!InRange(plan.amount) || !InRange(plan.total))
        return false;
    return ApplyStockPlan(rs, found, plan, true, category, goods, batch, unit);
}

bool StockLedger::TakeFromStock(const std::string& category, const std::string& goods,
                                const std::string& batch, double quantity, double defaultInPrice,
                                const std::string& unit) {
    CADORecordset rs(db_);
    bool found = false;
    if (!OpenStockLine(rs, category, goods, batch, found))
        return false;
    const StockPlan plan =
        PlanStockOut(found, found ? ReadStockValues(rs) : StockValues{}, quantity, defaultInPrice);
    if (!InRange(plan.amount) || !InRange(plan.total))
        return false;
    return ApplyStockPlan(rs, found, plan, false, category, goods, batch, unit);
}

StockCost StockLedger::StockOutCostOf(bool found, double stockAmount, double stockTotal,
                                      double quantity, double defaultInPrice) {
    StockCost cost;
    if (found && !CountsAsZero(stockAmount)) {
        cost.costPrice = SnapZero(stockTotal / stockAmount);
        cost.costTotal = SnapZero(cost.costPrice * quantity);
    } else {
        cost.costPrice = defaultInPrice;
        cost.costTotal = defaultInPrice * quantity;
    }
    return cost;
}

StockCost StockLedger::StockOutCost(const std::string& category, const std::string& goods,
                                    const std::string& batch, double quantity,
                                    double defaultInPrice) {
    CADORecordset rs(db_);
    bool found = false;
    StockValues v;
    if (OpenStockLine(rs, category, goods, batch, found) && found)
        v = ReadStockValues(rs);
    return StockOutCostOf(found, v.amount, v.total, quantity, defaultInPrice);
}

PostedLine StockLedger::FindPostedLine(StockDirection direction, const DateTime& date,
                                       const std::string& key) {
    PostedLine found;
    const std::string table = JournalTableName(direction, date);
    // A month without its journal, or a journal without keys, holds none; a list that cannot be
    // read (the server cannot be reached) tells nothing.
    const auto connection = db_.EngineConnection();
    if (!connection)
        return found;
    bool whole = false;
    const std::vector<std::string> names = connection->TableNames(&whole);
    if (!whole)
        return found;
    const bool hasTable = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return engine::EqualsNoCase(n, table);
    });
    const engine::TableColumns* columns = hasTable ? connection->Columns(table) : nullptr;
    if (hasTable && !columns)
        return found;
    if (!hasTable || columns->Find(kPostingKeyColumn) < 0) {
        found.presence = KeyPresence::NotSaved;
        return found;
    }
    CADORecordset rs(db_);
    if (!CADORecordset::OpenTogether(
            {{&rs, query::FillQuery(query::kJournalPostingKey, table.c_str()), {key}}}))
        return found;
    if (rs.RowCount() == 0) {
        found.presence = KeyPresence::NotSaved;
        return found;
    }
    rs.ToFirst();
    found.presence = KeyPresence::Saved;
    rs.ReadField("no", found.lineNumber);
    rs.ReadField("paper", found.voucher);
    return found;
}

PostResult StockLedger::PostStockInLine(const JournalLine& line) {
    return Post(StockDirection::In, line);
}

PostResult StockLedger::PostStockOutLine(const JournalLine& line) {
    return Post(StockDirection::Out, line);
}

PostResult StockLedger::Post(StockDirection direction, const JournalLine& line) {
    const bool in = direction == StockDirection::In;
    PostResult result;
    result.voucher = line.voucher;
    result.journalTable = JournalTableName(direction, line.date);

    const char* stockFailure = in ? "入库操作失败！" : "出库操作失败！";

    // Values that are not numbers, or too large to add up, are refused before anything is
    // written.
    for (auto [what, value] :
         {std::pair{"单价", line.price}, std::pair{"数量", line.quantity},
          std::pair{"金额", line.amount}, std::pair{"默认进价", in ? 0.0 : line.defaultInPrice}}) {
        if (!InRange(value)) {
            result.text = OutOfRangeText(what, in);
            return result;
        }
    }

    std::string allocated;          // a number taken in this attempt
    bool savedDespiteLoss = false;  // the commit's answer was lost, and the key found stored

    // One attempt in one transaction: true when committed. Every early return rolls back
    // through the guard, and with it every table, column, counter and row written so far.
    auto attempt = [&]() -> bool {
        TransactionGuard tx(db_);
        if (!tx.Active()) {
            // The first line of a month fails where its table would be made, unless the database
            // is only busy for the moment. Over a lost connection to a server the catalog cannot
            // tell whether the month's table is there.
            const bool serverLost = ReasonOriginOf(db_) == ReasonOrigin::Server &&
                                    IsIoFaultCode(static_cast<int>(db_.LastErrorCode()));
            const bool tableFirst = tx.FailureReason() != TransactionFailure::Busy && !serverLost &&
                                    !catalog_.HasTable(result.journalTable);
            result.text = (tableFirst ? "新库创建失败！" : stockFailure) + tx.FailureText();
            return false;
        }
        auto rollback = [&](const std::string& text) {
            tx.Rollback();
            result.text = text;
            return false;
        };

        if (!EnsureJournalTableIn(direction, result.journalTable)) {
            // Say why: a read-only file or folder, a full disk.
            const std::string reason = SchemaFailureReason(db_);
            return rollback("新库创建失败！" + reason);
        }
        if (!HasJournalColumns(db_, result.journalTable, direction))
            return rollback(in ? "入库操作失败！无法保存入库记录。"
                               : "出库操作失败！无法保存出库记录。");
        // Under the write lock, so no other program can store the key, or delete the goods, or
        // change the stock line, before this posting commits. These reads go to the server in one
        // exchange with the voucher number's where there are any; what they found is looked at
        // before anything the posting writes can be committed (the counter a voucher number's
        // check may raise is rolled back with the rest when the line is not posted).
        if (!line.key.empty() && !EnsurePostingKeyColumn(db_, result.journalTable))
            return rollback(in ? "入库操作失败！无法保存入库记录。"
                               : "出库操作失败！无法保存出库记录。");
        CADORecordset keyed(db_), goodsRow(db_), stock(db_), paper(db_);
        std::vector<CADORecordset::Opening> reads;
        if (!line.key.empty())
            reads.push_back(
                {&keyed,
                 query::FillQuery(query::kJournalPostingKey, result.journalTable.c_str()),
                 {line.key}});
        if (line.goodsMustExist)
            reads.push_back(GoodsOpening(goodsRow, line.category, line.goods));
        reads.push_back(StockLineOpening(stock, line.category, line.goods));
        // A voucher's first line reads the counter with them, for the number it takes below.
        if (!settings_.userVoucherNumbers && line.voucher.empty())
            reads.push_back({&paper, query::kCounters, {}});
        // A voucher that goes on under its number must still own it; one whose number was given
        // to another voucher takes a new one for this and its remaining lines.
        if (!settings_.userVoucherNumbers && !line.voucher.empty()) {
            const std::optional<bool> owned = OwnsVoucherNumber(direction, line, reads);
            if (!owned)
                return rollback(stockFailure);
            if (!*owned) {
                result.lostVoucher = line.voucher;
                result.voucher.clear();
            }
        }
        if (!stock.IsQueryOpen() && !CADORecordset::OpenTogether(reads))
            return rollback(stockFailure);
        if (!line.key.empty() && keyed.RowCount() > 0) {
            keyed.ToFirst();
            result.alreadyPosted = true;
            keyed.ReadField("no", result.lineNumber);
            keyed.ReadField("paper", result.voucher);
            result.lostVoucher.clear();
            tx.Rollback();  // nothing was written but, maybe, the key column and the counter
            return true;
        }
        if (line.goodsMustExist && goodsRow.RowCount() == 0)
            return rollback(in ? "该货品已被其他用户删除，入库失败！"
                               : "该货品已被其他用户删除，出库失败！");
        if (!settings_.userVoucherNumbers && result.voucher.empty()) {
            lastHighest_.reset();
            allocated = TakeVoucherNumber(direction, paper);
            // Without a number the line could never be found again as part of its voucher.
            if (allocated.empty())
                return rollback(stockFailure);
            result.voucher = allocated;
        }
        // The highest number in the journals before this line: read for the number just taken,
        // or kept by the last posting (while nothing has been written in this one).
        const std::optional<long> highestBefore =
            !allocated.empty() ? lastHighest_ : KeptHighest(direction);
        const bool found = FindStockLineRow(stock, line.category, line.goods, line.batch);
        StockValues current;
        if (found)
            current = ReadStockValues(stock);

        if (!in && !settings_.negativeStock) {
            // The form checked the stock before; another machine may have issued goods since.
            if (found && line.quantity - current.amount > kZeroTolerance)
                return rollback("出库量大于当前库存量，出库操作失败！");
            if (!found && line.quantity > 0)
                return rollback("该货品还没有库存量，无法出库！");
        }
        StockPlan plan;
        if (in) {
            plan = PlanStockIn(found, current, line.quantity, line.amount, settings_.negativeStock);
            if (plan.refusedForNegativeStock) {
                result.refusedForNegativeStock = true;
                return rollback("入库操作将会导致负库存，入库失败！");
            }
        } else {
            const StockCost cost = StockOutCostOf(found, current.amount, current.total,
                                                  line.quantity, line.defaultInPrice);
            result.costPrice = cost.costPrice;
            result.costTotal = cost.costTotal;
            if (!InRange(cost.costPrice))
                return rollback(OutOfRangeText("成本价", in));
            if (!InRange(cost.costTotal))
                return rollback(OutOfRangeText("成本金额", in));
            plan = PlanStockOut(found, current, line.quantity, line.defaultInPrice);
        }
        if (!InRange(plan.amount))
            return rollback(OutOfRangeText("库存数量", in));
        if (!InRange(plan.total))
            return rollback(OutOfRangeText("库存金额", in));

        // A receipt valued apart from its line amount keeps the change it made, for its undo.
        // One that added its amount keeps nothing: the change it made differs from the amount
        // only by the rounding of the sum, and keeping that added the column to the month's
        // journal (a schema change, with every statement prepared again) at nearly every
        // month's first receipt onto stock.
        const double valueChange = plan.total - (found ? current.total : 0.0);
        const bool keepValueChange = in && found && plan.revalued && valueChange != line.amount;
        if (keepValueChange && !TableHasColumn(db_, result.journalTable, kStockValueColumn) &&
            !AddColumnOver(db_, result.journalTable, kStockValueColumn, ColumnType::Double))
            return rollback(in ? "入库记录无法保存！" : "数据导入仓库时失败！");

        CADORecordset journal(db_);
        // An empty selection: the row set is only used to add the line.
        if (!journal.OpenToAppend(
                query::FillQuery(query::kJournalNone, result.journalTable.c_str())))
            return rollback(in ? "入库操作失败！无法保存入库记录。"
                               : "出库操作失败！无法保存出库记录。");
        // Of the added line only its number is read: where the engine gives it as the row id the
        // line is not read back (nor, ever, the stock line).
        journal.SetReadBackAppended(!journal.HoldsRowIdIn("no"));
        stock.SetReadBackAppended(false);
        if (!journal.BeginAppend())
            return rollback("增加记录失败！");
        if (!WriteJournalLine(journal, line)) {
            journal.CancelRow();
            return rollback("无法增加段内容！");
        }
        journal.WriteField(JournalColumnName(JournalColumn::Paper), result.voucher);
        if (!line.key.empty())
            journal.WriteField(JournalColumnName(JournalColumn::PostKey), line.key);
        if (!in) {
            journal.WriteField(JournalColumnName(JournalColumn::InPrice), result.costPrice);
            journal.WriteField(JournalColumnName(JournalColumn::InTotal), result.costTotal);
        }
        if (keepValueChange)
            journal.WriteField(kStockValueColumn, valueChange);
        const char* journalFailure = in ? "入库记录无法保存！" : "数据导入仓库时失败！";
        if (found && plan.remove) {
            if (!journal.SaveRow()) {
                journal.CancelRow();
                return rollback(journalFailure);
            }
            if (!stock.DeleteRow())
                return rollback(stockFailure);
        } else {
            // The journal line and the stock line's change go to the server in one exchange.
            if (!WriteStockPlan(stock, found, plan, in, line.category, line.goods, line.batch,
                                line.unit)) {
                journal.CancelRow();
                return rollback(stockFailure);
            }
            size_t failedAt = 0;
            if (!CADORecordset::SaveTogether({&journal, &stock}, &failedAt))
                return rollback(failedAt == 0 ? journalFailure : stockFailure);
        }

        long no = 0;
        journal.ReadField("no", no);
        result.lineNumber = no;
        KeepVoucherFacts(direction, result.voucher, line.partner, highestBefore);
        if (!tx.Commit()) {
            result.text = stockFailure + tx.FailureText();
            // A commit whose answer did not come back (the connection went) may have been made:
            // the key says which, asked again over a new connection.
            if (!line.key.empty() && db_.TransactionLevel() == 0) {
                const PostedLine posted = FindPostedLine(direction, line.date, line.key);
                if (posted.presence == KeyPresence::Saved) {
                    savedDespiteLoss = true;
                    result.lineNumber = posted.lineNumber;
                    return true;
                }
                result.text +=
                    posted.presence == KeyPresence::NotSaved ? kConfirmedNotSaved : kNotConfirmed;
            }
            return false;
        }
        return true;
    };

    if (attempt()) {
        result.ok = true;
        if (result.alreadyPosted) {
            result.text = Printf(kAlreadyPostedText, result.voucher.c_str());
            return result;
        }
        result.text = in ? "入库操作成功！" : "出库操作成功！";
        if (savedDespiteLoss)
            result.text += kConfirmedSaved;
        if (!result.lostVoucher.empty())
            result.text += Printf("单号 %s 已被其他单据使用，本单改用单号 %s。",
                                  result.lostVoucher.c_str(), result.voucher.c_str());
        return result;
    }
    result.ok = false;
    result.lineNumber = 0;
    if (!allocated.empty() && !ClaimVoucherNumber(direction, allocated))
        result.voucher.clear();
    return result;
}

UndoResult StockLedger::UndoStockInLine(const UndoRow& row, const ConfirmQuestion& confirm) {
    return Undo(StockDirection::In, row, confirm);
}

UndoResult StockLedger::UndoStockOutLine(const UndoRow& row, const ConfirmQuestion& confirm) {
    return Undo(StockDirection::Out, row, confirm);
}

// An undo reverses exactly what the posting did, from the journal line as stored: the quantity
// and amount (stock-out: cost total; a receipt valued apart from its amount: the value change it
// kept) of the line in the database, not the rounded texts of the form's list. With 0 decimal
// places a line of 1.5 shows "2"; its undo takes 1.5 back.
UndoResult StockLedger::Undo(StockDirection direction, const UndoRow& row,
                             const ConfirmQuestion& confirm) {
    const bool in = direction == StockDirection::In;
    UndoResult result;
    auto fail = [&](const std::string& text, bool box = false) {
        result.ok = false;
        result.text = text;
        result.messageBox = box;
        return result;
    };

    std::string table = row.journalTable.empty() ? JournalTableOfDateText(direction, row.dateText)
                                                 : row.journalTable;
    if (table.empty())
        return result;  // not a date text: nothing happens
    if (!catalog_.HasTable(table))
        return fail("未找到此记录所在表！");

    std::string question = Printf("您确定要撤消“%s %s 单价：%s 数量：%s 合计：%s”的记录吗？",
                                  row.goods.c_str(), row.batch.c_str(), row.priceText.c_str(),
                                  row.quantityText.c_str(), row.amountText.c_str());
    if (confirm && !confirm(question))
        return fail("用户停止撤消！");

    long lineNumber = row.lineNumber > 0 ? row.lineNumber : std::atol(row.lineNumberText.c_str());

    TransactionGuard tx(db_);
    if (!tx.Active())
        return fail("删除失败！" + tx.FailureText());

    CADORecordset journal(db_);
    // A journal that cannot be read at all leaves everything as it was.
    if (!journal.OpenQuery(query::FillQuery(query::kJournalLine, table.c_str(), lineNumber)) ||
        journal.RowCount() == 0)
        return fail("没有找到要删除的记录！");
    journal.ToFirst();

    JournalLine posted;
    ReadJournalLine(journal, posted);
    const std::string &category = posted.category, &goods = posted.goods, &batch = posted.batch,
                      &unit = posted.unit;
    const double quantity = posted.quantity, amount = posted.amount;
    double costTotal = 0;
    if (!in)
        journal.ReadField(JournalColumnName(JournalColumn::InTotal), costTotal);
    // The value the receipt put into stock: its amount, or the change it kept.
    double valueChange = amount;
    if (in && TableHasColumn(db_, table, kStockValueColumn)) {
        EngineValue kept;
        if (journal.ReadValue(kStockValueColumn, kept) && kept.kind != ValueKind::Null &&
            kept.kind != ValueKind::Empty)
            journal.ReadField(kStockValueColumn, valueChange);
    }
    if (!InRange(quantity) || !InRange(in ? valueChange : costTotal))
        return fail("记录中的数值无效，撤消失败！");
    if (!journal.DeleteRow())
        return fail("删除失败！");

    CADORecordset stock(db_);
    bool found = false;
    if (!OpenStockLine(stock, category, goods, batch, found) || (in && !found))
        return fail(in ? "仓库中没有找到要删除的货品，撤消失败！"
                       : "仓库中没有找到要移除的货品，撤消失败！");

    const char* outOfRange = "撤消后的库存数值无效或超出范围，撤消失败！";
    if (in) {
        StockValues v = ReadStockValues(stock);
        double newAmount = SnapZero(v.amount - quantity);
        if (IsNegativeValue(newAmount) && !settings_.negativeStock)
            return fail("该撤消操作将会导致负库存，撤消失败！");
        const double newTotal = SnapZero(v.total - valueChange);
        if (!InRange(newAmount) || !InRange(newTotal))
            return fail(outOfRange);
        stock.BeginEdit();
        if (!stock.WriteField("amount", newAmount)) {
            stock.CancelRow();
            return fail("不允许更改段内容，撤消失败！");
        }
        stock.WriteField("total", newTotal);
        if (!stock.SaveRow())
            return fail("从仓库中删除货品时发生错误，无法移除货品，请与开发商联系！", true);
    } else if (found) {
        StockValues v = ReadStockValues(stock);
        double newAmount = SnapZero(v.amount + quantity);
        if (IsNegativeValue(newAmount) && !settings_.negativeStock)
            return fail("该撤消操作将会导致负库存，撤消失败！");
        // The posting took the cost total out of the stock value; it goes back in, whatever the
        // sign of the quantity. So for a negative quantity against a stock line whose quantity
        // counts as zero (where an average of the line cannot be taken) the value becomes
        // total + cost total: finite, and exactly the value the posting had added.
        const double newTotal = SnapZero(v.total + costTotal);
        if (!InRange(newAmount) || !InRange(newTotal))
            return fail(outOfRange);
        stock.BeginEdit();
        if (!stock.WriteField("amount", newAmount)) {
            stock.CancelRow();
            return fail("不允许更改段内容，撤消失败！");
        }
        stock.WriteField("total", newTotal);
        if (!stock.SaveRow())
            return fail("仓库中增加货品时发生错误，无法增加已出库的货品，请与作者联系！", true);
    } else {
        // The stock line went when its quantity reached zero: it comes back. A negative line
        // (the posting had put goods back) would leave negative stock.
        if (IsNegativeValue(quantity) && !settings_.negativeStock)
            return fail("该撤消操作将会导致负库存，撤消失败！");
        switch (AppendStockLine(stock, category, goods, batch, unit, SnapZero(quantity),
                                SnapZero(costTotal))) {
            case NewLineResult::Ok:
                break;
            case NewLineResult::AppendFailed:
                return fail("不允许增加记录，撤消失败！");
            case NewLineResult::GroupFailed:
                return fail("不允许编辑段内容，撤消失败！");
            case NewLineResult::SaveFailed:
                return fail("仓库中没有找到要移除的货品，撤消失败！");
        }
    }

    if (!tx.Commit())
        return fail("删除失败！" + tx.FailureText());
    result.ok = true;
    result.text = "撤消成功！";
    return result;
}

}  // namespace kestrel
