#include "core/stock/StockAudit.h"

#include <array>
#include <cstdio>
#include <unordered_map>

#include "core/data/AuditTrail.h"
#include "core/data/CADODataBase.h"
#include "core/data/Engine.h"
#include "core/stock/StockLedger.h"

namespace kestrel {

namespace {

// Every row's quantity and value before (counted down) and after (counted up), summed per
// transaction and stock line, the stock table's apart from the journals'. A journal line's value
// is what its posting did to its stock line's: a stock-in's stockvalue where it has one, else its
// amount; a stock-out's cost total, taken out. The journals' sums within the ledger's zero
// tolerance of the stock's, growing with the figures summed, are equal. A row of goodsmove (a
// renamed goods's stock line) counts on the journals' side, out of its old key and into its new
// one, with its quantity and value. A row of the log for the same line in the same transaction is
// the maintenance that explains it.
constexpr const char* kUnbalancedSql = R"SQL(
WITH sides AS (
    SELECT a.id, a.tx, lower(a.tablename) AS t, s.sign, s.r
    FROM public.kestrel_audit a
    CROSS JOIN LATERAL (VALUES (-1, a.oldrow), (1, a.newrow)) AS s(sign, r)
    WHERE s.r IS NOT NULL AND a.at >= ?::date
      AND lower(a.tablename) ~ '^(warehouse|goodsmove|(input|output)[0-9]{6})$'),
moves AS (
    SELECT id, tx, k.g, k.gd, coalesce(r->>'spec', '') AS sp,
           CASE WHEN t = 'warehouse' THEN 0 WHEN t = 'goodsmove' THEN sign * k.f
                WHEN t LIKE 'input%' THEN sign ELSE -sign END AS js,
           CASE WHEN t = 'warehouse' THEN sign ELSE 0 END AS ss,
           CASE WHEN jsonb_typeof(r->'amount') = 'number' THEN (r->>'amount')::float8
                ELSE 0 END AS q,
           CASE WHEN t IN ('warehouse', 'goodsmove') OR (t LIKE 'input%' AND
                                        jsonb_typeof(r->'stockvalue') IS DISTINCT FROM 'number')
                THEN CASE WHEN jsonb_typeof(r->'total') = 'number' THEN (r->>'total')::float8
                          ELSE 0 END
                WHEN t LIKE 'input%' THEN (r->>'stockvalue')::float8
                WHEN jsonb_typeof(r->'intotal') = 'number' THEN (r->>'intotal')::float8
                ELSE 0 END AS v
    FROM sides
    CROSS JOIN LATERAL (
        SELECT coalesce(r->>'group', ''), coalesce(r->>'goods', ''),
               CASE WHEN t = 'goodsmove' THEN -1 ELSE 1 END
        UNION ALL
        SELECT coalesce(r->>'newgroup', ''), coalesce(r->>'newgoods', ''), 1
        WHERE t = 'goodsmove') AS k(g, gd, f)),
sums AS (
    SELECT tx, g, gd, sp, min(id) AS first,
           sum(ss * q) AS stock, sum(js * q) AS journal, sum(abs(q)) AS qsize,
           sum(ss * v) AS stockvalue, sum(js * v) AS journalvalue, sum(abs(v)) AS vsize
    FROM moves GROUP BY tx, g, gd, sp)
SELECT m.tx, m.g, m.gd, m.sp, m.stock, m.journal, m.stockvalue, m.journalvalue
FROM sums m
WHERE NOT (abs(m.stock - m.journal) <= ?::float8 * greatest(1, m.qsize) AND
           abs(m.stockvalue - m.journalvalue) <= ?::float8 * greatest(1, m.vsize))
  AND NOT EXISTS (SELECT 1 FROM public.kestrel_audit l
                  WHERE l.tx = m.tx AND lower(l.tablename) = 'log' AND l.operation = 'INSERT'
                    AND coalesce(l.newrow->>'group', '') = m.g
                    AND coalesce(l.newrow->>'goods', '') = m.gd
                    AND coalesce(l.newrow->>'spec', '') = m.sp)
ORDER BY m.first)SQL";

constexpr const char* kEmptiedSql = R"SQL(
SELECT a.tx, a.tablename FROM public.kestrel_audit a
WHERE a.operation = 'TRUNCATE' AND a.at >= ?::date
  AND lower(a.tablename) ~ '^(warehouse|(input|output)[0-9]{6})$'
ORDER BY a.id)SQL";

// The first day of the trail when none is given.
constexpr const char* kWholeTrail = "0001-01-01";

std::string Number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.12g", v);
    return buffer;
}

}  // namespace

std::string UnexplainedChange::Describe() const {
    const std::string where = " in transaction " + std::to_string(transaction);
    if (!emptiedTable.empty())
        return "table " + emptiedTable + " was emptied" + where;
    return "the stock of category \"" + group + "\", goods \"" + goods + "\", batch \"" + spec +
           "\" moved by " + Number(stockChange) + " (value " + Number(stockValueChange) + ")" +
           where + "; its journal lines there account for " + Number(journalChange) + " (value " +
           Number(journalValueChange) + ")";
}

StockAuditReport FindUnexplainedStockChanges(CADODataBase& database, const std::string& fromDay) {
    StockAuditReport report;
    const auto connection = database.EngineConnection();
    if (!connection || connection->Kind() != engine::EngineKind::Server) {
        report.reason = "a database file keeps no audit trail";
        return report;
    }
    if (!HasAuditTrail(*connection)) {
        report.readFailed = connection->TransactionFailed();
        report.reason =
            report.readFailed ? connection->ErrorMessage() : "the database has no audit trail yet";
        return report;
    }
    if (!MayReadAuditTrail(*connection)) {
        report.readFailed = connection->TransactionFailed();
        report.denied = !report.readFailed;
        report.reason = report.readFailed
                            ? connection->ErrorMessage()
                            : std::string("this login role may not read the audit trail");
        return report;
    }
    const std::string from = fromDay.empty() ? kWholeTrail : fromDay;
    auto failed = [&] {
        report.readFailed = true;
        report.reason = "cannot read the audit trail: " + connection->ErrorMessage();
        report.changes.clear();
        return report;
    };

    int rc = 0;
    auto unbalanced = connection->PrepareUncached(kUnbalancedSql, &rc);
    if (!unbalanced)
        return failed();
    unbalanced->BindText(1, from);
    unbalanced->BindDouble(2, kZeroTolerance);
    unbalanced->BindDouble(3, kZeroTolerance);
    while ((rc = unbalanced->Step()) == SQLITE_ROW) {
        UnexplainedChange change;
        change.transaction = unbalanced->ColumnInt64(0);
        change.group = std::string(unbalanced->ColumnText(1));
        change.goods = std::string(unbalanced->ColumnText(2));
        change.spec = std::string(unbalanced->ColumnText(3));
        change.stockChange = unbalanced->ColumnDouble(4);
        change.journalChange = unbalanced->ColumnDouble(5);
        change.stockValueChange = unbalanced->ColumnDouble(6);
        change.journalValueChange = unbalanced->ColumnDouble(7);
        report.changes.push_back(std::move(change));
    }
    if (rc != SQLITE_DONE)
        return failed();

    auto emptied = connection->PrepareUncached(kEmptiedSql, &rc);
    if (!emptied)
        return failed();
    emptied->BindText(1, from);
    std::vector<std::pair<int64_t, std::string>> emptiedTables;
    while ((rc = emptied->Step()) == SQLITE_ROW)
        emptiedTables.emplace_back(emptied->ColumnInt64(0), std::string(emptied->ColumnText(1)));
    if (rc != SQLITE_DONE)
        return failed();

    for (const auto& [transaction, table] : emptiedTables) {
        UnexplainedChange change;
        change.transaction = transaction;
        change.emptiedTable = table;
        report.changes.push_back(std::move(change));
    }
    // The rows behind them, read in one pass over the trail: a change's are those of its
    // transaction that name its stock line (before or after), or that emptied its table.
    AuditFilter filter;
    for (const UnexplainedChange& change : report.changes)
        filter.transactions.push_back(change.transaction);
    if (filter.transactions.empty()) {
        report.available = true;
        return report;
    }
    std::string why;
    auto rows = ReadAuditRows(database, filter, &why);
    if (!rows)
        return failed();
    std::unordered_map<int64_t, std::vector<const AuditRow*>> byTransaction;
    for (const AuditRow& row : *rows) byTransaction[row.transaction].push_back(&row);
    for (UnexplainedChange& change : report.changes) {
        const std::array<std::string, 3> line = {change.group, change.goods, change.spec};
        for (const AuditRow* each : byTransaction[change.transaction]) {
            const AuditRow& row = *each;
            const bool behind =
                change.emptiedTable.empty()
                    ? row.operation != "TRUNCATE" &&
                          (row.lineBefore == line || row.lineAfter == line)
                    : row.operation == "TRUNCATE" && row.table == change.emptiedTable;
            if (behind)
                change.rows.push_back(row);
        }
    }
    report.available = true;
    return report;
}

}  // namespace kestrel
