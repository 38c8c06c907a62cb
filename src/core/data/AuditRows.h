#pragma once
// The rows of a server database's audit trail (AuditTrail.h), read for people: each with its
// moment, login role, client, table and operation, the key of the row it concerns and the
// columns it changed. kestrel-admin audit prints them; check shows those behind a stock change
// that no journal line explains (core/stock/StockAudit.h).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class CADODataBase;

struct AuditRow {
    int64_t id = 0;
    std::string at;      // "2027-01-03 21:04:05", in the server session's time zone
    std::string role;    // the login role
    std::string client;  // its application name and address, when known
    int64_t transaction = 0;
    std::string table;
    std::string operation;  // INSERT, UPDATE, DELETE or TRUNCATE
    // The row's key: a journal's line number, category, goods and batch; a stock line's
    // category, goods and batch; a user's name; the log's operation.
    std::string key;
    // The columns as JSON values: for an insertion or a deletion every other column that holds
    // a value ("amount 5, total 17.5"), for a change the changed ones ("amount 10 → 15").
    std::string changes;
    // The stock line (group, goods, spec) the row named before and after the change (a null or
    // missing text as the empty text; all empty for a row without one).
    std::array<std::string, 3> lineBefore, lineAfter;
};

// Which rows: from the first day to the last (both included, "YYYY-MM-DD", empty: open), of
// one table (compared without regard to case; empty: every table), of given transactions only
// (empty: every one).
struct AuditFilter {
    std::string fromDay;
    std::string toDay;
    std::string table;
    std::vector<int64_t> transactions;
};

// The rows in the order they were written; nullopt with the reason in error when the trail
// cannot be read (or the database has none).
std::optional<std::vector<AuditRow>> ReadAuditRows(CADODataBase& database,
                                                   const AuditFilter& filter, std::string* error);

// One row on one line: "2027-01-03 21:04:05  clerk (psql)  output202401  DELETE  line 3,
// category "饮料", goods "可乐", batch "": amount 5, ...".
std::string FormatAuditRow(const AuditRow& row);

}  // namespace kestrel
