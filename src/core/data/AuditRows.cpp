/*
 * Reads the audit table back as text that people can follow. One fixed SELECT has the server work
 * out each row's key and changed columns; the reader adds a condition for each filter that is set,
 * binds the values and copies the result columns by position into AuditRow. The SELECT list and
 * the column numbers therefore have to change together. A read gives the whole list or, on
 * failure, nothing but a reason. Formatting works on a finished row alone and needs no database.
 */
#include "core/data/AuditRows.h"

#include "core/data/AuditTrail.h"
#include "core/data/CADODataBase.h"
#include "core/data/Engine.h"

namespace kestrel {

namespace {

// The key and the changed columns are worked out by the server from the stored rows: a row's
// JSON values (texts in quotes, numbers bare, null) in the order of the table's columns where
// the table still exists; the engine's own row id is left out. A row's key is taken from the
// row as it was before a change; a text that is null in it is shown as the empty text.
constexpr const char* kRowsSql = R"SQL(
SELECT a.id, to_char(a.at, 'YYYY-MM-DD HH24:MI:SS'), a.role, a.client, a.tx, a.tablename,
       a.operation,
       CASE WHEN a.operation = 'TRUNCATE' THEN ''
           WHEN x.t = 'power' THEN 'user ' || to_jsonb(coalesce(x.r->>'user', ''))::text
           WHEN x.t = 'log' THEN concat_ws(', ',
                                     'operation ' || to_jsonb(coalesce(x.r->>'operate', ''))::text,
                                     'category ' || to_jsonb(coalesce(x.r->>'group', ''))::text,
                                     'goods ' || to_jsonb(coalesce(x.r->>'goods', ''))::text,
                                     'batch ' || to_jsonb(coalesce(x.r->>'spec', ''))::text)
           ELSE concat_ws(', ', CASE WHEN x.t <> 'warehouse' THEN 'line ' || (x.r->>'no') END,
                          'category ' || to_jsonb(coalesce(x.r->>'group', ''))::text,
                          'goods ' || to_jsonb(coalesce(x.r->>'goods', ''))::text,
                          'batch ' || to_jsonb(coalesce(x.r->>'spec', ''))::text)
       END,
       coalesce((SELECT string_agg(k.name || ' ' || CASE WHEN a.operation = 'UPDATE'
                    THEN coalesce((a.oldrow->k.name)::text, 'null') || ' → ' ||
                         coalesce((a.newrow->k.name)::text, 'null')
                    ELSE (x.r->k.name)::text END, ', ' ORDER BY att.attnum NULLS LAST, k.name)
                 FROM jsonb_object_keys(coalesce(a.oldrow, '{}'::jsonb) ||
                                        coalesce(a.newrow, '{}'::jsonb)) AS k(name)
                 LEFT JOIN pg_catalog.pg_attribute att
                     ON att.attrelid = to_regclass('public.' || quote_ident(a.tablename))
                    AND att.attname = k.name
                 WHERE k.name <> '__rowid' AND CASE WHEN a.operation = 'UPDATE'
                       THEN (a.oldrow->k.name) IS DISTINCT FROM (a.newrow->k.name)
                       ELSE jsonb_typeof(x.r->k.name) <> 'null' AND NOT k.name = ANY(
                           CASE x.t WHEN 'power' THEN ARRAY['user']
                                    WHEN 'log' THEN ARRAY['operate', 'group', 'goods', 'spec']
                                    ELSE ARRAY['no', 'group', 'goods', 'spec'] END) END), ''),
       coalesce(a.oldrow->>'group', ''), coalesce(a.oldrow->>'goods', ''),
       coalesce(a.oldrow->>'spec', ''), coalesce(a.newrow->>'group', ''),
       coalesce(a.newrow->>'goods', ''), coalesce(a.newrow->>'spec', '')
FROM public.kestrel_audit a
CROSS JOIN LATERAL (SELECT coalesce(a.oldrow, a.newrow) AS r, lower(a.tablename) AS t) x
WHERE true)SQL";

// Takes a null error from callers that want no reason. The result is always false; ReadAuditRows
// ignores it and returns nullopt itself.
bool Fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

// Writes the numbers as a PostgreSQL array literal, so that a list of any length travels as one
// bound text: 5 and 7 give "{5,7}", no numbers give "{}".
std::string TransactionList(const std::vector<int64_t>& transactions) {
    std::string list = "{";
    for (size_t i = 0; i < transactions.size(); ++i)
        list += (i ? "," : "") + std::to_string(transactions[i]);
    return list + "}";
}

}  // namespace

// The checks run from cheap to costly, and each leaves its own reason in error. On success error
// is not touched, so a caller should judge by the optional and not by the text.
std::optional<std::vector<AuditRow>> ReadAuditRows(CADODataBase& database,
                                                   const AuditFilter& filter, std::string* error) {
    const auto connection = database.EngineConnection();
    if (!connection) {
        Fail(error, "the database is not open");
        return std::nullopt;
    }
    // Has to come before the question about the trail: HasAuditTrail is false for a file too, and
    // the advice to upgrade would then be given where it cannot help.
    if (connection->Kind() != engine::EngineKind::Server) {
        Fail(error, "a database file keeps no audit trail");
        return std::nullopt;
    }
    // HasAuditTrail answers false both when there is no trail and when its query failed. A failed
    // transaction tells the second case, and then the server's own message is passed on instead of
    // the advice to upgrade.
    if (!HasAuditTrail(*connection)) {
        Fail(error, connection->TransactionFailed()
                        ? connection->ErrorMessage()
                        : "the database has no audit trail yet: kestrel-admin upgrade makes it");
        return std::nullopt;
    }
    // The SELECT ends in "WHERE true", so every condition below can start with AND whichever
    // filters are set. Each one adds a single placeholder and a single value in the same step,
    // which keeps the two in the same order. The filter's texts are bound and never become part of
    // the SQL.
    std::string sql = kRowsSql;
    std::vector<std::string> values;
    if (!filter.fromDay.empty()) {
        sql += " AND a.at >= ?::date";
        values.push_back(filter.fromDay);
    }
    // The whole last day counts: for "2027-01-03" the limit is the start of 2027-01-04, excluded,
    // so a change at 23:59:59 is still found. Comparing with the day itself would stop at its
    // midnight.
    if (!filter.toDay.empty()) {
        sql += " AND a.at < ?::date + 1";
        values.push_back(filter.toDay);
    }
    // x.t is the table name already in lower case, so only the typed name still has to be lowered:
    // "Warehouse" finds the rows of warehouse.
    if (!filter.table.empty()) {
        sql += " AND x.t = lower(?)";
        values.push_back(filter.table);
    }
    if (!filter.transactions.empty()) {
        // A join rather than a list compared with each row: one pass however many are asked.
        sql += " AND a.tx IN (SELECT unnest(?::bigint[]))";
        values.push_back(TransactionList(filter.transactions));
    }
    // The conditions end here; anything added to sql later would land behind the ORDER BY.
    sql += " ORDER BY a.id";
    int rc = 0;
    auto st = connection->PrepareUncached(sql, &rc);
    if (!st) {
        Fail(error, "cannot read the audit trail: " + connection->ErrorMessage());
        return std::nullopt;
    }
    // Placeholders count from 1, the vector from 0. With only toDay and table set, the day is
    // number 1 and the table number 2.
    for (size_t i = 0; i < values.size(); ++i) st->BindText(int(i) + 1, values[i]);
    std::vector<AuditRow> rows;
    while ((rc = st->Step()) == SQLITE_ROW) {
        AuditRow row;
        row.id = st->ColumnInt64(0);
        row.at = std::string(st->ColumnText(1));
        row.role = std::string(st->ColumnText(2));
        row.client = std::string(st->ColumnText(3));
        row.transaction = st->ColumnInt64(4);
        row.table = std::string(st->ColumnText(5));
        row.operation = std::string(st->ColumnText(6));
        row.key = std::string(st->ColumnText(7));
        row.changes = std::string(st->ColumnText(8));
        // Columns 9 to 11 hold group, goods and spec of the old row, 12 to 14 those of the new
        // one, in the order the SELECT lists them.
        for (int i = 0; i < 3; ++i) {
            row.lineBefore[i] = std::string(st->ColumnText(9 + i));
            row.lineAfter[i] = std::string(st->ColumnText(12 + i));
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends when a step fails. The rows read so far are then dropped, so that a
    // shortened list is not taken for the whole trail.
    if (rc != SQLITE_DONE) {
        Fail(error, "cannot read the audit trail: " + connection->ErrorMessage());
        return std::nullopt;
    }
    return rows;
}

// Empty parts are left out together with their separators. A TRUNCATE has neither key nor changes,
// so its line ends with the operation.
std::string FormatAuditRow(const AuditRow& row) {
    std::string line = row.at + "  " + row.role;
    if (!row.client.empty())
        line += " (" + row.client + ")";
    line += "  " + row.table + "  " + row.operation;
    if (!row.key.empty())
        line += "  " + row.key;
    if (!row.changes.empty())
        line += ": " + row.changes;
    return line;
}

}  // namespace kestrel
