#pragma once
// The stock ledger: monthly journals, the stock table `warehouse`, voucher numbers, and the
// posting and undoing of single voucher lines. Plain C++ over the access layer; the stock-in and
// stock-out forms and kestrel-admin call exactly these operations.
//
// Every posting and every undo is one transaction on the data connection. Whatever fails, the
// journals, the stock table and the counters are left as they were before the attempt; only a
// month's journal table created for the attempt stays (it is created before the transaction).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/CADORecordset.h"
#include "core/data/DateTime.h"
#include "core/data/JournalTables.h"
#include "core/stock/PostingKey.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;
class CADORecordset;
struct AppState;

// Quantities and amounts within plus or minus this count as zero.
inline constexpr double kZeroTolerance = 1e-11;
inline bool CountsAsZero(double v) {
    return v >= -kZeroTolerance && v <= kZeroTolerance;
}
inline bool IsNegativeValue(double v) {
    return v < -kZeroTolerance;
}
// Every quantity, price and amount the ledger posts or works out is a finite number within plus
// or minus this; a line that would store anything else is refused.
inline constexpr double kLargestValue = 1e13;

// The journal column that keeps the change a stock-in made to its stock line's value, where
// that is not the line amount (a receipt onto a line at or below zero). Journals get it when
// such a line is first posted to them; older journals and other lines go without (null), and
// their undo takes the line amount out, as always. The stock of a past day reads it too.
inline constexpr const char* kStockValueColumn = "stockvalue";

// The settings the ledger obeys (table `decimal`, read into the application state at login).
struct LedgerSettings {
    bool negativeStock = false;       // stocks_minus: stock may go below zero
    bool userVoucherNumbers = false;  // paper1: the user manages voucher numbers

    static LedgerSettings FromState(const AppState& state);
};

// One voucher line as the form (or an import file) holds it.
struct JournalLine {
    DateTime date;         // voucher date; only year, month and day are used
    std::string category;  // group
    std::string goods;     // goods name
    std::string code;      // goods code (number)
    std::string batch;     // batch number (spec), empty when batch numbers are not used
    std::string mode;      // stock-in / stock-out mode
    std::string unit;
    double price = 0;          // unit price (stock-out: sale unit price)
    double quantity = 0;       // may be negative
    double amount = 0;         // line amount (stock-out: sale amount)
    std::string partner;       // supplier / customer (client)
    std::string operatorName;  // person
    std::string person1;       // purchaser / seller
    std::string approver;      // taster
    std::string remark;
    std::string voucher;  // voucher number; empty = allocate one (unless the user manages them)
    double defaultInPrice = 0;  // stock-out: the goods' default stock-in price (goods.inprice)
    // The line's posting key (PostingKey.h), stored with it; a line whose key its month's
    // journal holds already is not posted again. Empty: the line carries none.
    std::string key;
    // The goods must still be in the goods table (the forms and the import, which chose it from
    // there): a goods another user deleted meanwhile is refused inside the posting's transaction.
    bool goodsMustExist = false;
};

struct PostResult {
    bool ok = false;
    // "入库操作成功！" / "出库操作成功！" on success, else the failure text for the status line.
    std::string text;
    long lineNumber = 0;       // the journal line's `no`
    std::string journalTable;  // e.g. "input202403"
    // The voucher number the line carries. When the line's voucher number was empty and one was
    // allocated, it is here (also after a failure: the number stays reserved for this voucher and
    // the form keeps it in its voucher-number field for the next attempt).
    std::string voucher;
    double costPrice = 0;  // stock-out: cost price and cost total of the line
    double costTotal = 0;
    bool refusedForNegativeStock = false;
    // The number the voucher carried when another voucher had been given it meanwhile; the line
    // then carries a new number (voucher), which the voucher's remaining lines go on with.
    std::string lostVoucher;
    // ok, but nothing was written now: the month's journal held the line's key already (an
    // earlier attempt whose answer was lost, or an earlier run of the same import). lineNumber
    // and voucher are the stored line's.
    bool alreadyPosted = false;
};

// A journal line found by its posting key.
struct PostedLine {
    KeyPresence presence = KeyPresence::Unknown;
    long lineNumber = 0;  // Saved: the stored line's `no` and voucher number
    std::string voucher;
};

struct StockCost {
    double costPrice = 0;
    double costTotal = 0;
};

// The line to undo: its journal table and line number, and the texts of the question.
struct UndoRow {
    std::string journalTable;  // where the line is stored; empty: the table of dateText
    long lineNumber = 0;       // the journal line's `no`; 0: the number in lineNumberText
    std::string dateText;      // "%04d年%02d月%02d日"
    std::string category;
    std::string goods;
    std::string batch;
    std::string priceText;
    std::string quantityText;
    std::string amountText;
    std::string lineNumberText;  // hidden column: the journal line's `no`
    std::string unit;            // stock-out: column 6
    std::string costTotalText;   // stock-out: hidden cost-total column
};

struct UndoResult {
    bool ok = false;
    // "撤消成功！" or the failure text.
    std::string text;
    // True for the two stock save failures, which are shown in a message box (the status line is
    // left as it was).
    bool messageBox = false;
};

// Asks the Yes/No question (caption "警告"); true for Yes. An empty function answers Yes.
using ConfirmQuestion = std::function<bool(const std::string& question)>;

class StockLedger {
public:
    // The catalog must be open on the same database as the connection.
    StockLedger(CADODataBase& database, CADOXCatalog& catalog, LedgerSettings settings = {});
    // Connection, catalog and settings of the application state.
    explicit StockLedger(AppState& state);

    void SetSettings(const LedgerSettings& settings) { settings_ = settings; }
    const LedgerSettings& Settings() const { return settings_; }

    // "input%04d%02d" / "output%04d%02d" of the date's year and month.
    static std::string JournalTableName(StockDirection direction, const DateTime& date);

    // Creates the journal table with the columns of its direction (and indexes on date and
    // voucher number) when the catalog has none of that name, in a transaction of its own. A
    // posting makes its month's table inside its own transaction instead.
    bool EnsureJournalTable(StockDirection direction, const std::string& name);

    // The next voucher number of the direction as decimal text, advancing the counter in table
    // `paper` (creating its row when empty). The number is above every plain number in the
    // journals of the direction, whatever the counter holds (a counter that is empty, null, not
    // a number or out of range is passed over). Empty when the tables cannot be read or written.
    // Called inside the line's transaction.
    // alongside: reads of the caller's that go to the server with the counter's.
    std::string AllocateVoucherNumber(StockDirection direction,
                                      const std::vector<CADORecordset::Opening>& alongside = {});

    // Post one line: journal row plus stock line, in one transaction. The form has run the
    // checks of VoucherChecks.h first.
    PostResult PostStockInLine(const JournalLine& line);
    PostResult PostStockOutLine(const JournalLine& line);

    // The line of the month's journal of the date that carries the key. Inside a transaction it
    // reads under the transaction's lock; outside one, over a connection to a server that was
    // lost, it connects again first, so that it answers Saved or NotSaved rather than guess.
    PostedLine FindPostedLine(StockDirection direction, const DateTime& date,
                              const std::string& key);

    // Stock line updates; they run inside the caller's transaction.
    bool AddToStock(const std::string& category, const std::string& goods, const std::string& batch,
                    const std::string& unit, double quantity, double amount,
                    bool* refusedForNegativeStock = nullptr);
    bool TakeFromStock(const std::string& category, const std::string& goods,
                       const std::string& batch, double quantity, double defaultInPrice,
                       const std::string& unit);

    // Cost price and cost total of a stock-out of quantity from the stock line as it stands now.
    StockCost StockOutCost(const std::string& category, const std::string& goods,
                           const std::string& batch, double quantity, double defaultInPrice);
    // The same worked out from a stock line's values (found = a stock line exists).
    static StockCost StockOutCostOf(bool found, double stockAmount, double stockTotal,
                                    double quantity, double defaultInPrice);

    // Undo the journal line shown in the row; confirm asks the question of the undo.
    UndoResult UndoStockInLine(const UndoRow& row, const ConfirmQuestion& confirm = {});
    UndoResult UndoStockOutLine(const UndoRow& row, const ConfirmQuestion& confirm = {});

    // Raises the direction's counter past a decimal voucher number, so that it is never given out
    // again (nothing changes when the counter is past it already); false when that fails.
    bool ReserveVoucherNumber(StockDirection direction, const std::string& number);

private:
    PostResult Post(StockDirection direction, const JournalLine& line);
    UndoResult Undo(StockDirection direction, const UndoRow& row, const ConfirmQuestion& confirm);
    bool EnsureJournalTableIn(StockDirection direction, const std::string& name);
    bool HighestJournalNumber(StockDirection direction, long& highest);
    // The highest number the last posting on this connection left known, while it holds.
    std::optional<long> KeptHighest(StockDirection direction);
    void KeepVoucherFacts(StockDirection direction, const std::string& voucher,
                          const std::string& partner, std::optional<long> highestBefore);
    long NextVoucherNumber(StockDirection direction, CADORecordset& paper,
                           const std::vector<CADORecordset::Opening>& alongside = {});
    bool SetVoucherCounter(StockDirection direction, CADORecordset& paper, long value);
    // The next number, the counter advanced past it (paper: the counter's row set, read here
    // unless the caller read it in this transaction). Empty on failure.
    std::string TakeVoucherNumber(StockDirection direction, CADORecordset& paper,
                                  const std::vector<CADORecordset::Opening>& alongside = {});
    // None when a read alongside (made in the same exchange) failed.
    std::optional<bool> OwnsVoucherNumber(
        StockDirection direction, const JournalLine& line,
        const std::vector<CADORecordset::Opening>& alongside = {});
    bool ClaimVoucherNumber(StockDirection direction, const std::string& number);

    CADODataBase& db_;
    CADOXCatalog& catalog_;
    LedgerSettings settings_;
    std::optional<long> lastHighest_;  // what HighestJournalNumber found last
};

// Journal table name of a list row's date text "%04d年%02d月%02d日" ("" when it has no 年 or 月).
std::string JournalTableOfDateText(StockDirection direction, const std::string& dateText);

}  // namespace kestrel
