/*
 * Inspects and corrects stored data: monthly journal tables, single journal lines, stock lines and
 * the log of such changes. The searches return rows with their numbers (no), which the change and
 * delete functions take back. A change runs under one TransactionGuard: the old values are read,
 * the change and its WriteLog row are made, and Commit comes last. Failures on the way return
 * through Fail before Commit, so success is not reported without a log row. OperationLogReport
 * turns the log rows into a table for display and printing.
 */
#include "core/stock/Maintenance.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "core/common/ReportFormat.h"
#include "core/data/Backup.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/DeleteByKey.h"
#include "core/data/Engine.h"
#include "core/data/QueryTexts.h"
#include "core/data/TransactionGuard.h"
#include "core/stock/StockFormData.h"

namespace kestrel {

namespace {

MaintenanceResult Fail(const std::string& message) {
    MaintenanceResult r;
    r.message = message;
    return r;
}

MaintenanceResult Done() {
    MaintenanceResult r;
    r.ok = true;
    return r;
}

// Exactly six digits. The range of the month is not tested (202613 passes), so the table lookup
// decides whether such a month exists. The test matters because the text becomes part of a table
// name.
bool IsMonthText(const std::string& month) {
    return month.size() == 6 &&
           std::all_of(month.begin(), month.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string MonthTable(StockDirection direction, const std::string& month) {
    return std::string(JournalPrefix(direction)) + month;
}

// The real name of a table on the data connection (inside the current transaction), or empty.
std::string ExistingTable(CADODataBase& db, const std::string& name) {
    auto connection = db.EngineConnection();
    return connection ? connection->TableName(name) : std::string();
}

// A column that cannot be read gives an empty text, which a caller cannot tell from a stored empty
// one; ReadNumber does the same with 0.
std::string Read(CADORecordset& rs, const char* column) {
    std::string v;
    if (!rs.ReadField(column, v))
        v.clear();
    return v;
}
double ReadNumber(CADORecordset& rs, const char* column) {
    double v = 0;
    if (!rs.ReadField(column, v))
        v = 0;
    return v;
}

// The row of the log table for one change, written in the caller's transaction. Empty text on
// success, else the message to show.
struct LogEntry {
    const char* operate = "";
    // The optionals decide which log columns are written: a deletion leaves quantityAfter and
    // totalAfter unset, and an edit of a stock line leaves lineDate unset.
    std::optional<DateTime> lineDate;
    std::string category, goods, batch;
    double quantityBefore = 0, totalBefore = 0;
    std::optional<double> quantityAfter, totalAfter;
};

// Checks that the log table exists, opens a recordset to append to and saves one row. The two
// message parameters let the caller word a failure for a deletion or for a change. A caller must
// not commit when the returned text is not empty, or the change would stand without its log row.
std::string WriteLog(CADODataBase& db, const LogEntry& e, const char* cannotOpen,
                     const char* notSaved) {
    if (ExistingTable(db, "log").empty())
        return maintext::kNoLogTable;
    CADORecordset log(db);
    if (!log.OpenQuery(query::kLogNone))
        return cannotOpen;
    if (!log.BeginAppend())
        return cannotOpen;
    // amount1 and total1 hold the values before the change, amount and total those after it. The
    // && chain stops at the first field that fails, and the row is then cancelled below.
    bool ok = log.WriteField("operate", e.operate) && log.WriteField("date", DateTime::Now()) &&
              log.WriteField("group", e.category) && log.WriteField("goods", e.goods) &&
              log.WriteField("spec", e.batch) && log.WriteField("amount1", e.quantityBefore) &&
              log.WriteField("total1", e.totalBefore);
    if (ok && e.lineDate)
        ok = log.WriteField("date1", *e.lineDate);
    if (ok && e.quantityAfter)
        ok = log.WriteField("amount", *e.quantityAfter);
    if (ok && e.totalAfter)
        ok = log.WriteField("total", *e.totalAfter);
    if (!ok || !log.SaveRow()) {
        log.CancelRow();
        return notSaved;
    }
    return {};
}

}  // namespace

// Replaces each %s in turn by the next value. A %s with no value left becomes nothing, surplus
// values are ignored and other percent signs are copied: "%s/%s 5%" with the one value "a" gives
// "a/ 5%".
std::string FillText(const char* pattern, const std::vector<std::string>& values) {
    std::string out;
    size_t next = 0;
    for (const char* p = pattern; *p; ++p) {
        // At a final '%', p[1] is the terminating zero, so the test fails without reading past the
        // end.
        if (p[0] == '%' && p[1] == 's') {
            if (next < values.size())
                out += values[next];
            ++next;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// ---- months --------------------------------------------------------------------------------

std::vector<std::string> JournalMonths(CADOXCatalog& catalog, StockDirection direction) {
    std::vector<std::string> months;
    // The prefix is cut off by its length alone, which leaves 202403 of input202403.
    const size_t prefix = std::string(JournalPrefix(direction)).size();
    for (const std::string& table : JournalTables(catalog, direction))
        months.push_back(table.substr(prefix));
    // YYYYMM sorts by year and then month; newest first.
    std::sort(months.rbegin(), months.rend());
    return months;
}

// Adds up the lines of one journal. nullopt covers a malformed month, a missing table and a failed
// query alike; an existing journal without lines gives a summary of zeros instead.
std::optional<MonthSummary> SummarizeMonth(CADODataBase& db, StockDirection direction,
                                           const std::string& month) {
    if (!IsMonthText(month))
        return std::nullopt;
    const std::string table = ExistingTable(db, MonthTable(direction, month));
    if (table.empty())
        return std::nullopt;
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::FillQuery(query::kJournalMonth, table.c_str())))
        return std::nullopt;
    MonthSummary s;
    s.lines = rs.RowCount();
    if (s.lines > 0)
        rs.ToFirst();
    for (long i = 0; i < s.lines; ++i, rs.ToNext()) {
        s.quantity += ReadNumber(rs, "amount");
        s.total += ReadNumber(rs, "total");
    }
    return s;
}

bool HasOperationLog(CADODataBase& db) {
    return !ExistingTable(db, "log").empty();
}

// The simple checks come first, then the backup, then the transaction in which the table is looked
// up again, summed, logged and dropped. The log row is written before the DROP, and Commit follows
// both. A backupKeep of zero or less skips the backup.
MaintenanceResult DropJournalMonth(CADODataBase& db, StockDirection direction,
                                   const std::string& month, int backupKeep) {
    if (!IsMonthText(month))
        return Fail(maintext::kBadMonth);
    // Without the log nothing may change: say so before a backup is made for nothing.
    if (!HasOperationLog(db))
        return Fail(maintext::kNoLogTable);
    const std::string wanted = MonthTable(direction, month);
    if (ExistingTable(db, wanted).empty())
        return Fail(maintext::kMonthNotFound);
    MaintenanceResult result;
    // A database on a server is backed up by the server's own tools (kServerBackupText).
    if (backupKeep > 0 && !db.OnServer()) {
        // The backup is made before the transaction begins, and its failure ends the call with
        // nothing dropped.
        const BackupOutcome backup =
            MakeRotatingBackup(DataSourceOf(db.ConnectionText()), backupKeep);
        if (!backup.ok)
            return Fail(std::string(maintext::kCannotDrop) + "（无法先做数据库备份：" +
                        backup.error + "）");
        result.backupFile = backup.file;
    }
    TransactionGuard tx(db);
    if (!tx.Active())
        return Fail(std::string(maintext::kCannotDrop) + tx.FailureText());
    // Read again under the write lock: another program may have dropped it meanwhile.
    const std::string table = ExistingTable(db, wanted);
    if (table.empty())
        return Fail(maintext::kMonthNotFound);
    // The figures must be taken while the table still exists, and inside the transaction, so that
    // the log describes the table that is dropped.
    const std::optional<MonthSummary> summary = SummarizeMonth(db, direction, month);
    if (!summary)
        return Fail(maintext::kCannotDrop);
    LogEntry entry;
    entry.operate =
        direction == StockDirection::In ? maintext::kOpDropInMonth : maintext::kOpDropOutMonth;
    // A month drop reuses the columns of a goods line: the table name goes into group and the line
    // count into amount1. OperationLogReport recognises the two operate texts and labels these
    // cells, so the three places must change together.
    entry.category = table;
    entry.quantityBefore = static_cast<double>(summary->lines);
    entry.totalBefore = summary->total;
    if (std::string why =
            WriteLog(db, entry, maintext::kLogCannotOpenDelete, maintext::kLogNotSavedDelete);
        !why.empty())
        return Fail(why);
    auto connection = db.EngineConnection();
    std::string error;
    // SQLite cannot bind a table name as a parameter, so the name is quoted into the statement.
    // SchemaChanged is called on both outcomes, before the function returns or commits.
    if (connection->Exec("DROP TABLE " + connection->Quote(table), &error) != SQLITE_OK) {
        connection->SchemaChanged();
        return Fail(maintext::kCannotDrop);
    }
    connection->SchemaChanged();
    if (!tx.Commit())
        return Fail(std::string(maintext::kCannotDrop) + tx.FailureText());
    result.ok = true;
    return result;
}

// ---- journal lines -------------------------------------------------------------------------

JournalSearch SearchJournal(CADODataBase& db, StockDirection direction, const DateTime& day,
                            const std::string& goodsText) {
    JournalSearch out;
    char month[8];
    std::snprintf(month, sizeof month, "%04d%02d", day.year, day.month);
    // The day picks the table: 2024-03-05 leads to month 202403. out.table keeps this built name
    // when the journal does not exist, and takes the name found in the database when it does.
    out.table = MonthTable(direction, month);
    const std::string table = ExistingTable(db, out.table);
    if (table.empty()) {
        out.message = maintext::kNoPeriod;
        return out;
    }
    out.table = table;
    char from[40], to[40];
    // The bounds span the whole day, from 2024-03-05 00:00:00 to 2024-03-05 23:59:59, so that
    // lines stored with a time of day are covered too.
    std::snprintf(from, sizeof from, "%04d-%02d-%02d 00:00:00", day.year, day.month, day.day);
    std::snprintf(to, sizeof to, "%04d-%02d-%02d 23:59:59", day.year, day.month, day.day);
    CADORecordset rs(db);
    // The goods text narrows the rows with LIKE; the exact substring test below decides, so
    // '%', '_' and brackets in the text are found as typed.
    std::string like = "%";
    // '_' matches any one character, so the query may return too many rows: 5%A is sent as %5_A%,
    // which also matches 5xA, and the find below drops that row.
    for (char c : goodsText) like += (c == '%' || c == '_' || c == '[') ? '_' : c;
    like += "%";
    if (!rs.OpenQuery(query::FillQuery(query::kJournalDayGoods, table.c_str()), 0,
                      {from, to, goodsText.empty() ? std::string("%") : like})) {
        out.message = maintext::kTableCannotOpen;
        return out;
    }
    std::vector<JournalLineRow> rows;
    const long n = rs.RowCount();
    if (n > 0)
        rs.ToFirst();
    for (long i = 0; i < n; ++i, rs.ToNext()) {
        JournalLineRow r;
        // Goods is read first so that a row the text does not match is skipped before its other
        // columns are read.
        r.goods = Read(rs, "goods");
        if (!goodsText.empty() && r.goods.find(goodsText) == std::string::npos)
            continue;
        rs.ReadField("date", r.date);
        r.voucher = Read(rs, "paper");
        r.category = Read(rs, "group");
        r.code = Read(rs, "number");
        r.batch = Read(rs, "spec");
        r.mode = Read(rs, "mode");
        r.unit = Read(rs, "unit");
        r.partner = Read(rs, "client");
        r.remark = Read(rs, "remark");
        r.price = ReadNumber(rs, "price");
        r.quantity = ReadNumber(rs, "amount");
        r.total = ReadNumber(rs, "total");
        rs.ReadField("no", r.no);
        rows.push_back(std::move(r));
    }
    // No rows and an empty message mean that the day was searched and nothing matched; the
    // failures above set message.
    out.rows = std::move(rows);
    return out;
}

// Deletes one line by its no and logs what it held, in one transaction. The callback fills entry
// from the row, the log row is built from entry, and Commit comes after both. The function itself
// writes no stock line.
MaintenanceResult DeleteJournalLine(CADODataBase& db, const std::string& table, long no) {
    TransactionGuard tx(db);
    if (!tx.Active())
        return Fail(std::string(maintext::kLineNotDeleted) + tx.FailureText());
    const std::string name = ExistingTable(db, table);
    // The table name comes from the caller, so it must prove to be a journal of one direction
    // before it is put into the query. The direction also chooses the operate text.
    const bool stockIn = IsJournalTableName(name, StockDirection::In);
    if (name.empty() || (!stockIn && !IsJournalTableName(name, StockDirection::Out)))
        return Fail(maintext::kTableCannotOpen);
    LogEntry entry;
    entry.operate = stockIn ? maintext::kOpDeleteIn : maintext::kOpDeleteOut;
    const DeleteOutcome deleted = DeleteRowByKey(
        db, {query::FillQuery(query::kJournalNumbered, name.c_str()), {std::to_string(no)}},
        [&](CADORecordset& rs) {
            // When the date cannot be read, lineDate stays unset and WriteLog leaves date1
            // unwritten instead of storing a made-up day.
            DateTime date;
            if (rs.ReadField("date", date))
                entry.lineDate = date;
            entry.category = Read(rs, "group");
            entry.goods = Read(rs, "goods");
            entry.batch = Read(rs, "spec");
            entry.quantityBefore = ReadNumber(rs, "amount");
            entry.totalBefore = ReadNumber(rs, "total");
        });
    if (deleted == DeleteOutcome::Unreadable)
        return Fail(maintext::kTableCannotOpen);
    if (deleted == DeleteOutcome::NotFound)
        return Fail(maintext::kLineNotFound);
    if (deleted == DeleteOutcome::Failed)
        return Fail(maintext::kLineNotDeleted);
    if (std::string why =
            WriteLog(db, entry, maintext::kLogCannotOpenDelete, maintext::kLogNotSavedDelete);
        !why.empty())
        return Fail(why);
    if (!tx.Commit())
        return Fail(std::string(maintext::kLineNotDeleted) + tx.FailureText());
    return Done();
}

// ---- stock lines ---------------------------------------------------------------------------

std::optional<std::vector<StockLineRow>> SearchStock(CADODataBase& db,
                                                     const std::string& categoryText,
                                                     const std::string& goodsText) {
    // The query takes no filter text; the rows are filtered in the loop. An empty text is
    // contained in every string, so an empty filter lets each row through. nullopt means that the
    // query failed, an empty vector that nothing matched.
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kStockList))
        return std::nullopt;
    std::vector<StockLineRow> rows;
    const long n = rs.RowCount();
    if (n > 0)
        rs.ToFirst();
    for (long i = 0; i < n; ++i, rs.ToNext()) {
        StockLineRow r;
        r.category = Read(rs, "group");
        r.goods = Read(rs, "goods");
        // Contains, as typed: no pattern characters.
        if (r.category.find(categoryText) == std::string::npos ||
            r.goods.find(goodsText) == std::string::npos)
            continue;
        r.batch = Read(rs, "spec");
        r.unit = Read(rs, "unit");
        r.quantity = ReadNumber(rs, "amount");
        r.total = ReadNumber(rs, "total");
        rs.ReadField("no", r.no);
        rows.push_back(std::move(r));
    }
    return rows;
}

namespace {

// The new values of a change; a field left nullopt is not written.
struct StockChange {
    std::optional<double> quantity, total;
};

// Serves both ChangeStockLine and DeleteStockLine: newValues set means change, nullopt means
// delete. The two share the lookup by no, the reading of the old values, the log row and the
// commit, and differ in the messages and in what is done to the row.
MaintenanceResult EditStockLine(CADODataBase& db, long no, std::optional<StockChange> newValues) {
    const bool change = newValues.has_value();
    // NaN and infinities are refused before the transaction starts, since CheckLedger reports a
    // figure that is not finite as a problem. An unset value passes because it will not be
    // written.
    const auto bad = [](const std::optional<double>& v) { return v && !std::isfinite(*v); };
    if (change && (bad(newValues->quantity) || bad(newValues->total)))
        return Fail(maintext::kStockNotSaved);
    TransactionGuard tx(db);
    const char* cannotOpen =
        change ? maintext::kStockCannotOpenChange : maintext::kStockCannotOpenDelete;
    if (!tx.Active())
        return Fail(std::string(cannotOpen) + tx.FailureText());
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kStockNumbered, 0, {std::to_string(no)}))
        return Fail(cannotOpen);
    if (rs.RowCount() < 1)
        return Fail(change ? maintext::kStockNotFoundChange : maintext::kStockNotFoundDelete);
    rs.ToFirst();
    LogEntry entry;
    entry.operate = change ? maintext::kOpChangeStock : maintext::kOpDeleteStock;
    entry.category = Read(rs, "group");
    entry.goods = Read(rs, "goods");
    entry.batch = Read(rs, "spec");
    entry.quantityBefore = ReadNumber(rs, "amount");
    entry.totalBefore = ReadNumber(rs, "total");
    if (change) {
        // A field the user did not change keeps the stored value, not a rounded shown text.
        entry.quantityAfter = newValues->quantity.value_or(entry.quantityBefore);
        // For a line of quantity 10 and total 50 with only the quantity changed to 8, the log gets
        // 10 and 50 as before, 8 and 50 as after, while amount is the only field written to the
        // row.
        entry.totalAfter = newValues->total.value_or(entry.totalBefore);
        rs.BeginEdit();
        bool written = true;
        if (newValues->quantity)
            written = rs.WriteField("amount", *newValues->quantity);
        if (written && newValues->total)
            written = rs.WriteField("total", *newValues->total);
        // SaveRow is not tried once a field was refused; the pending edit is cancelled and the
        // function leaves without Commit.
        if (!(written && rs.SaveRow())) {
            rs.CancelRow();
            return Fail(maintext::kStockNotSaved);
        }
    } else if (!rs.DeleteRow()) {
        return Fail(maintext::kStockNotDeleted);
    }
    // entry still holds the old values after the row is changed or gone, so the log can be written
    // last.
    if (std::string why = WriteLog(
            db, entry, change ? maintext::kLogCannotOpenChange : maintext::kLogCannotOpenDelete,
            change ? maintext::kLogNotSavedChange : maintext::kLogNotSavedDelete);
        !why.empty())
        return Fail(why);
    if (!tx.Commit())
        return Fail(std::string(cannotOpen) + tx.FailureText());
    return Done();
}

}  // namespace

MaintenanceResult ChangeStockLine(CADODataBase& db, long no, std::optional<double> quantity,
                                  std::optional<double> total) {
    // The wrapped pair makes the outer optional set even when both values are nullopt, so this
    // call is always taken as a change and not as a deletion.
    return EditStockLine(db, no, StockChange{quantity, total});
}

MaintenanceResult DeleteStockLine(CADODataBase& db, long no) {
    return EditStockLine(db, no, std::nullopt);
}

// ---- operation log -------------------------------------------------------------------------

LogReport OperationLogReport(CADODataBase& db, const DateTime& from, const DateTime& to,
                             int quantityDecimals) {
    LogReport out;
    // t refers into out, so a report that fails below still carries its title and columns beside
    // the message.
    ReportTable& t = out.table;
    t.title = "超级管理操作日志记录";
    // The cells of each row below are filled in this same order; a column added here needs its
    // cell at the same place.
    t.columns = {
        {"操作时间", Align::Left, 170, ColumnKind::Date},
        {"操作", Align::Left, 110},
        {"记录日期", Align::Left, 110, ColumnKind::Date},
        {"分类", Align::Left, 140},  // wide enough for "月份表：input202601"
        {"货品名称", Align::Left, 120},
        {"批号", Align::Left, 60},
        {"原数量", Align::Right, 80, ColumnKind::Quantity, quantityDecimals},
        {"原金额", Align::Right, 90, ColumnKind::Money, 2},
        {"新数量", Align::Right, 80, ColumnKind::Quantity, quantityDecimals},
        {"新金额", Align::Right, 90, ColumnKind::Money, 2},
    };
    if (ExistingTable(db, "log").empty()) {
        out.message = maintext::kNoLogTable;
        return out;
    }
    std::string query = query::kLog;
    std::vector<std::string> params;
    // The query text and the parameters grow together, from before to, to keep the values in step
    // with their conditions. A null date leaves that end open and adds nothing.
    if (!from.isNull) {
        query += query::kLogFrom;
        params.push_back(DateTime::Make(from.year, from.month, from.day).ToIso());
    }
    if (!to.isNull) {
        // Non-empty params means that a from condition is already in the text, which decides the
        // fragment to append. The end is the last second of the day, so entries made during the to
        // day are covered.
        query += params.empty() ? query::kLogTo : query::kLogFromTo;
        params.push_back(DateTime::Make(to.year, to.month, to.day, 23, 59, 59).ToIso());
    }
    CADORecordset rs(db);
    if (!rs.OpenQuery(query, 0, params)) {
        out.message = "日志表无法打开！";
        return out;
    }
    struct Row {
        std::string stamp;
        std::vector<std::string> cells;
    };
    std::vector<Row> rows;
    const long n = rs.RowCount();
    if (n > 0)
        rs.ToFirst();
    for (long i = 0; i < n; ++i, rs.ToNext()) {
        Row r;
        DateTime when, lineDate;
        const bool hasWhen = rs.ReadField("date", when) && !when.isNull;
        // A row without a readable date gets an empty stamp, which compares below any other text
        // and so comes last in the newest-first order.
        r.stamp = hasWhen ? when.ToIso() : std::string();
        const auto number = [&](const char* column, int decimals) {
            // The text is read first to tell an empty column from a stored zero: the one gives an
            // empty cell, the other a formatted 0. A deletion has no new figures, so its last two
            // cells depend on this.
            std::string text;
            if (!rs.ReadField(column, text) || text.empty())
                return std::string();
            return FormatWithDecimals(ReadNumber(rs, column), decimals);
        };
        const std::string operate = Read(rs, "operate");
        // A month drop keeps the table name in group and the line count in amount1: the row
        // says so in its cells rather than under the headings of a goods line.
        const bool monthDrop =
            operate == maintext::kOpDropInMonth || operate == maintext::kOpDropOutMonth;
        r.cells = {
            hasWhen ? when.Format("%Y年%m月%d日 %H:%M:%S") : std::string(),
            operate,
            rs.ReadField("date1", lineDate) && !lineDate.isNull ? lineDate.Format("%Y年%m月%d日")
                                                                : std::string(),
            monthDrop ? "月份表：" + Read(rs, "group") : Read(rs, "group"),
            Read(rs, "goods"),
            Read(rs, "spec"),
            monthDrop ? "行数：" + number("amount1", 0) : number("amount1", quantityDecimals),
            number("total1", 2),
            number("amount", quantityDecimals),
            number("total", 2)};
        rows.push_back(std::move(r));
    }
    // Newest first; of rows written in the same second, the later one first.
    std::reverse(rows.begin(), rows.end());
    // Equal stamps keep the order they have after the reverse: rows read as A 10:00, B 10:00, C
    // 09:00 are reversed to C, B, A and sorted to B, A, C.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.stamp > b.stamp; });
    for (auto& r : rows) t.rows.push_back(std::move(r.cells));
    // The separator stands after a lone from date and before a lone to date, so the text shows
    // which end is open. With neither date no condition is listed.
    std::string period;
    if (!from.isNull)
        period += from.Format("%Y年%m月%d日");
    if (!from.isNull || !to.isNull)
        period += "至";
    if (!to.isNull)
        period += to.Format("%Y年%m月%d日");
    if (!period.empty())
        t.conditions.push_back({"时间", period});
    // The title carries the period as every report's does: the printed log shows it under the
    // company name, and the window's information bar names it.
    if (!from.isNull && !to.isNull)
        t.title += PeriodText(from, to);
    else if (!from.isNull)
        t.title += "（" + DateText(from) + "起）";
    else if (!to.isNull)
        t.title += "（至" + DateText(to) + "）";
    out.ok = true;
    return out;
}

}  // namespace kestrel
