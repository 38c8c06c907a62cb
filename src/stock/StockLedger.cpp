#include "stock/StockLedger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/AppState.h"
#include "data/CADODataBase.h"
#include "data/CADORecordset.h"
#include "data/CADOXCatalog.h"
#include "data/EngineErrors.h"
#include "data/Schema.h"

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

double SnapZero(double v) {
    return CountsAsZero(v) ? 0.0 : v;
}

// One transaction on the data connection that rolls back unless committed, so that an early
// return can never leave half a posting.
class TransactionGuard {
public:
    explicit TransactionGuard(CADODataBase& db) : db_(db) { active_ = db_.BeginWork() > 0; }
    ~TransactionGuard() { Rollback(); }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    bool Active() const { return active_; }
    // False when the engine could not commit; the transaction is then rolled back.
    bool Commit() {
        if (!active_)
            return false;
        active_ = false;
        return db_.CommitWork();
    }
    void Rollback() {
        if (!active_)
            return;
        active_ = false;
        db_.RollbackWork();
    }

private:
    CADODataBase& db_;
    bool active_ = false;
};

const char* CounterColumn(StockDirection d) {
    return d == StockDirection::In ? "input" : "output";
}

// Reads the stock lines of one goods name in table order; the first whose category and batch
// number match (byte for byte) becomes the current row. False when the stock table cannot be read.
bool OpenStockLine(CADORecordset& rs, const std::string& category, const std::string& goods,
                   const std::string& batch, bool& found) {
    found = false;
    // Only the rows of this category and goods name are read (the stock line index serves
    // the condition); an empty category is stored as null.
    const bool ok = category.empty() ? rs.OpenQuery(
                                           "SELECT * FROM warehouse WHERE [group] IS NULL AND "
                                           "[goods] = ? ORDER BY [no]",
                                           0, {goods})
                                     : rs.OpenQuery(
                                           "SELECT * FROM warehouse WHERE [group] = ? AND "
                                           "[goods] = ? ORDER BY [no]",
                                           0, {category, goods});
    if (!ok)
        return false;
    long count = rs.RowCount();
    if (count == 0)
        return true;
    rs.ToFirst();
    for (long i = 0; i < count; ++i, rs.ToNext()) {
        std::string g, c, b;
        rs.ReadField("goods", g);
        rs.ReadField("group", c);
        rs.ReadField("spec", b);
        if (g == goods && c == category && b == batch) {
            found = true;
            return true;
        }
    }
    return true;
}

std::string LowerText(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool HasJournalColumns(const CADORecordset& rs, StockDirection direction) {
    std::vector<std::string> have;
    for (int i = 0; i < rs.ColumnCount(); ++i) have.push_back(LowerText(rs.ColumnName(i)));
    for (const ColumnDef& c : JournalColumns(direction == StockDirection::Out)) {
        bool found = false;
        for (const std::string& h : have) found = found || h == c.name;
        if (!found)
            return false;
    }
    return true;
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

// Adds a stock line on the row set; false when the row cannot be added, its category cannot be
// set, or it cannot be saved.
enum class NewLineResult { Ok, AppendFailed, GroupFailed, SaveFailed };
NewLineResult AppendStockLine(CADORecordset& rs, const std::string& category,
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
    return rs.SaveRow() ? NewLineResult::Ok : NewLineResult::SaveFailed;
}

// Stock-in: the found (or missing) stock line takes quantity and amount.
bool AddToStockOn(CADORecordset& rs, bool found, const std::string& category,
                  const std::string& goods, const std::string& batch, const std::string& unit,
                  double quantity, double amount, bool negativeStock, bool* refused) {
    if (refused)
        *refused = false;
    if (found) {
        StockValues v = ReadStockValues(rs);
        double newAmount = v.amount + quantity;
        double newTotal = v.total + amount;
        if (IsNegativeValue(newAmount) && !negativeStock) {
            if (refused)
                *refused = true;
            return false;
        }
        rs.BeginEdit();
        rs.WriteField("unit", unit);
        rs.WriteField("amount", newAmount);
        if (!rs.WriteField("total", newTotal)) {
            rs.CancelRow();
            return false;
        }
        return rs.SaveRow();
    }
    if (IsNegativeValue(quantity) && !negativeStock) {
        if (refused)
            *refused = true;
        return false;
    }
    return AppendStockLine(rs, category, goods, batch, unit, quantity, amount) == NewLineResult::Ok;
}

// Stock-out: the found (or missing) stock line gives up quantity at its average price.
bool TakeFromStockOn(CADORecordset& rs, bool found, const std::string& category,
                     const std::string& goods, const std::string& batch, double quantity,
                     double defaultInPrice, const std::string& unit) {
    if (found) {
        StockValues v = ReadStockValues(rs);
        double average = CountsAsZero(v.amount) ? defaultInPrice : v.total / v.amount;
        double newTotal = SnapZero(v.total - average * quantity);
        double newAmount = SnapZero(v.amount - quantity);
        if (newAmount == 0) {
            // The stock line is used up and goes; whatever value remains on it is dropped. A
            // delete the engine refuses fails the posting: the stock table would otherwise keep
            // a quantity the journals no longer account for.
            return rs.DeleteRow();
        }
        rs.BeginEdit();
        if (!rs.WriteField("amount", newAmount) || !rs.WriteField("total", newTotal)) {
            rs.CancelRow();
            return false;
        }
        return rs.SaveRow();
    }
    return AppendStockLine(rs, category, goods, batch, unit, SnapZero(-quantity),
                           SnapZero(-(quantity * defaultInPrice))) == NewLineResult::Ok;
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
    if (catalog_.HasTable(name))
        return true;
    CADOXTable table(catalog_);
    if (!table.DefineTable(name))
        return false;
    for (const ColumnDef& column : JournalColumns(direction == StockDirection::Out)) {
        CADOXField field(table, column.name);
        field.SetFieldName(column.name);
        if (column.type == ColumnType::AutoNumber) {
            // The line number: a long integer that the database assigns.
            field.SetFieldType(ColumnType::Long);
            field.SetDefaultValue("1");
            field.SetAutoIncrement(true);
        } else {
            field.SetFieldType(column.type);
            if (column.type == ColumnType::Text)
                field.SetFieldSize(255);
            // Every text column except the goods name accepts the empty text.
            if ((column.type == ColumnType::Text || column.type == ColumnType::Memo) &&
                column.name != "goods")
                field.SetAllowZeroLength(true);
        }
        if (!table.AppendField(field))
            return false;
    }
    if (!catalog_.AppendTable(table)) {
        // Another machine may have made the month's table in the meantime: that one serves.
        return catalog_.HasTable(name) && db_.Connect("");
    }
    // Reports walk a month by date and the voucher lookup finds lines by number. An index is
    // only a help: the ledger never depends on it.
    catalog_.AppendIndex(name, name + "_date_paper", {"date", "paper"});
    // The table was made over the catalog's connection; reopen the data connection so that it
    // sees the new table.
    return db_.Connect("");
}

std::string StockLedger::AllocateVoucherNumber(StockDirection direction) {
    CADORecordset rs(db_);
    if (!rs.OpenQuery("SELECT * FROM paper"))
        return {};
    long number = 1;
    if (rs.RowCount() == 0) {
        if (!rs.BeginAppend())
            return {};
        rs.WriteField("input", 2L);
        rs.WriteField("output", 2L);
        if (direction == StockDirection::In) {
            rs.WriteField("clientin", 1);
            rs.WriteField("clientout", 1);
        }
    } else {
        rs.ToFirst();
        long n = 0;
        rs.ReadField(CounterColumn(direction), n);
        number = n;
        rs.BeginEdit();
        if (!rs.WriteField(CounterColumn(direction), n + 1)) {
            rs.CancelRow();
            return {};
        }
    }
    if (!rs.SaveRow())
        return {};
    return Printf("%ld", number);
}

// Voucher numbers and rollbacks. A number is taken inside the line's transaction, so a line
// that fails rolls the counter back while the form keeps the number in its voucher-number field
// for the next attempt. To keep that number from being given to another voucher (another form,
// another machine, a later voucher), a failed line reserves it afterwards in a short transaction
// of its own: the counter is raised to at least number + 1 (a high-water mark that only ever
// goes up). Lines that succeed pay nothing extra: one commit per line, as before. Should even the
// reservation fail, the number is handed back (the result's voucher number is left empty), so
// that no voucher holds a number the counter may give out again. A process killed inside the
// transaction needs no reservation: the engine rolls the counter back and nobody holds the number.
bool StockLedger::ReserveVoucherNumber(StockDirection direction, const std::string& number) {
    long n = std::atol(number.c_str());
    if (n <= 0)
        return false;
    TransactionGuard tx(db_);
    if (!tx.Active())
        return false;
    CADORecordset rs(db_);
    if (!rs.OpenQuery("SELECT * FROM paper"))
        return false;
    if (rs.RowCount() == 0) {
        if (!rs.BeginAppend())
            return false;
        rs.WriteField("input", n + 1);
        rs.WriteField("output", n + 1);
        if (direction == StockDirection::In) {
            rs.WriteField("clientin", 1);
            rs.WriteField("clientout", 1);
        }
    } else {
        rs.ToFirst();
        long current = 0;
        rs.ReadField(CounterColumn(direction), current);
        if (current > n)
            return tx.Commit();
        rs.BeginEdit();
        if (!rs.WriteField(CounterColumn(direction), n + 1)) {
            rs.CancelRow();
            return false;
        }
    }
    if (!rs.SaveRow())
        return false;
    return tx.Commit();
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
    return AddToStockOn(rs, found, category, goods, batch, unit, quantity, amount,
                        settings_.negativeStock, refusedForNegativeStock);
}

bool StockLedger::TakeFromStock(const std::string& category, const std::string& goods,
                                const std::string& batch, double quantity, double defaultInPrice,
                                const std::string& unit) {
    CADORecordset rs(db_);
    bool found = false;
    if (!OpenStockLine(rs, category, goods, batch, found))
        return false;
    return TakeFromStockOn(rs, found, category, goods, batch, quantity, defaultInPrice, unit);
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

    auto fail = [&](const char* text) {
        result.ok = false;
        result.text = text;
        return result;
    };

    if (!EnsureJournalTable(direction, result.journalTable)) {
        // The month's table could not be made: say why (a read-only file or folder, a lock).
        std::string text = "新库创建失败！";
        if (catalog_.LastErrorCode() != 0)
            text += EngineReasonText(catalog_.LastErrorCode(), catalog_.LastErrorDescription());
        else if (db_.LastErrorCode() != 0)
            text +=
                EngineReasonText(static_cast<int>(db_.LastErrorCode()), db_.LastErrorDescription());
        return fail(text.c_str());
    }

    CADORecordset journal(db_);
    // An empty selection: the row set is only used to add the line. A table of the month's name
    // without the journal's columns would silently drop the values written to it: refused.
    if (!journal.OpenQuery("SELECT * FROM " + result.journalTable + " WHERE [no] < 0") ||
        !HasJournalColumns(journal, direction))
        return fail(in ? "入库操作失败！无法保存入库记录。" : "出库操作失败！无法保存出库记录。");

    DateTime date = DateTime::Make(line.date.year, line.date.month, line.date.day);
    const char* stockFailure = in ? "入库操作失败！" : "出库操作失败！";

    std::string allocated;  // a number taken in this attempt

    // One attempt in one transaction: true when committed. Every early return rolls back
    // (explicitly, or through the guard).
    auto attempt = [&]() -> bool {
        TransactionGuard tx(db_);
        if (!tx.Active()) {
            result.text = stockFailure;
            return false;
        }
        auto rollback = [&](const char* text) {
            journal.CancelRow();
            tx.Rollback();
            result.text = text;
            return false;
        };

        if (line.voucher.empty() && !settings_.userVoucherNumbers) {
            allocated = AllocateVoucherNumber(direction);
            // Without a number the line could never be found again as part of its voucher.
            if (allocated.empty())
                return rollback(stockFailure);
            result.voucher = allocated;
        }

        // The stock line is read inside the transaction, which holds the database's write lock,
        // so no other connection can change it before this posting commits.
        CADORecordset stock(db_);
        bool found = false;
        StockValues current;
        const bool stockReadable =
            OpenStockLine(stock, line.category, line.goods, line.batch, found);
        if (stockReadable && found)
            current = ReadStockValues(stock);

        if (!in && stockReadable && !settings_.negativeStock) {
            // The form checked the stock before; another machine may have issued goods since.
            if (found && line.quantity - current.amount > kZeroTolerance)
                return rollback("出库量大于当前库存量，出库操作失败！");
            if (!found && line.quantity > 0)
                return rollback("该货品还没有库存量，无法出库！");
        }
        if (!in) {
            StockCost cost = StockOutCostOf(found, current.amount, current.total, line.quantity,
                                            line.defaultInPrice);
            result.costPrice = cost.costPrice;
            result.costTotal = cost.costTotal;
        }

        if (!journal.BeginAppend())
            return rollback("增加记录失败！");
        if (!journal.WriteField("date", date))
            return rollback("无法增加段内容！");
        journal.WriteField("group", line.category);
        journal.WriteField("goods", line.goods);
        journal.WriteField("number", line.code);
        journal.WriteField("spec", line.batch);
        journal.WriteField("mode", line.mode);
        journal.WriteField("unit", line.unit);
        journal.WriteField("price", line.price);
        journal.WriteField("amount", line.quantity);
        journal.WriteField("total", line.amount);
        journal.WriteField("client", line.partner);
        journal.WriteField("person", line.operatorName);
        journal.WriteField("person1", line.person1);
        journal.WriteField("taster", line.approver);
        journal.WriteField("remark", line.remark);
        journal.WriteField("paper", result.voucher);
        if (!in) {
            journal.WriteField("inprice", result.costPrice);
            journal.WriteField("intotal", result.costTotal);
        }
        if (!journal.SaveRow())
            return rollback(in ? "入库记录无法保存！" : "数据导入仓库时失败！");

        if (!stockReadable)
            return rollback(stockFailure);
        if (in) {
            bool refused = false;
            if (!AddToStockOn(stock, found, line.category, line.goods, line.batch, line.unit,
                              line.quantity, line.amount, settings_.negativeStock, &refused)) {
                result.refusedForNegativeStock = refused;
                return rollback(refused ? "入库操作将会导致负库存，入库失败！" : "入库操作失败！");
            }
        } else if (!TakeFromStockOn(stock, found, line.category, line.goods, line.batch,
                                    line.quantity, line.defaultInPrice, line.unit)) {
            return rollback("出库操作失败！");
        }

        long no = 0;
        journal.ReadField("no", no);
        result.lineNumber = no;
        if (!tx.Commit()) {
            result.text = stockFailure;
            return false;
        }
        return true;
    };

    if (attempt()) {
        result.ok = true;
        result.text = in ? "入库操作成功！" : "出库操作成功！";
        return result;
    }
    result.ok = false;
    result.lineNumber = 0;
    if (!allocated.empty() && !ReserveVoucherNumber(direction, allocated))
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
// and amount (stock-out: cost total) of the line in the database, not the rounded texts of the
// form's list. With 0 decimal places a line of 1.5 shows "2"; its undo takes 1.5 back.
UndoResult StockLedger::Undo(StockDirection direction, const UndoRow& row,
                             const ConfirmQuestion& confirm) {
    const bool in = direction == StockDirection::In;
    UndoResult result;
    auto fail = [&](const char* text, bool box = false) {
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
        return fail("删除失败！");

    CADORecordset journal(db_);
    // A journal that cannot be read at all leaves everything as it was.
    if (!journal.OpenQuery(
            Printf("SELECT * FROM %s WHERE [no] = %ld", table.c_str(), lineNumber)) ||
        journal.RowCount() == 0)
        return fail("没有找到要删除的记录！");
    journal.ToFirst();

    std::string category, goods, batch, unit;
    double quantity = 0, amount = 0, costTotal = 0;
    journal.ReadField("group", category);
    journal.ReadField("goods", goods);
    journal.ReadField("spec", batch);
    journal.ReadField("unit", unit);
    journal.ReadField("amount", quantity);
    journal.ReadField("total", amount);
    if (!in)
        journal.ReadField("intotal", costTotal);
    if (!journal.DeleteRow())
        return fail("删除失败！");

    CADORecordset stock(db_);
    bool found = false;
    if (!OpenStockLine(stock, category, goods, batch, found) || (in && !found))
        return fail(in ? "仓库中没有找到要删除的货品，撤消失败！"
                       : "仓库中没有找到要移除的货品，撤消失败！");

    if (in) {
        StockValues v = ReadStockValues(stock);
        double newAmount = SnapZero(v.amount - quantity);
        if (IsNegativeValue(newAmount) && !settings_.negativeStock)
            return fail("该撤消操作将会导致负库存，撤消失败！");
        stock.BeginEdit();
        if (!stock.WriteField("amount", newAmount)) {
            stock.CancelRow();
            return fail("不允许更改段内容，撤消失败！");
        }
        stock.WriteField("total", SnapZero(v.total - amount));
        if (!stock.SaveRow())
            return fail("从仓库中删除货品时发生错误，无法移除货品，请与开发商联系！", true);
    } else if (found) {
        StockValues v = ReadStockValues(stock);
        double newAmount = SnapZero(v.amount + quantity);
        if (IsNegativeValue(newAmount) && !settings_.negativeStock)
            return fail("该撤消操作将会导致负库存，撤消失败！");
        stock.BeginEdit();
        if (!stock.WriteField("amount", newAmount)) {
            stock.CancelRow();
            return fail("不允许更改段内容，撤消失败！");
        }
        // The posting took the cost total out of the stock value; it goes back in, whatever the
        // sign of the quantity. So for a negative quantity against a stock line whose quantity
        // counts as zero (where an average of the line cannot be taken) the value becomes
        // total + cost total: finite, and exactly the value the posting had added.
        stock.WriteField("total", SnapZero(v.total + costTotal));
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
        return fail("删除失败！");
    result.ok = true;
    result.text = "撤消成功！";
    return result;
}

}  // namespace kestrel
