#pragma once
// The journal month walk of the reports: a period is read month by month from the monthly
// journal tables of one direction; a month whose table does not exist is skipped. A month whose
// query fails stops the walk with the reason, so that a report is never made from part of its
// data.
#include <functional>
#include <string>
#include <vector>

#include "core/data/CADODataBase.h"  // ErrorReason, used with every reader
#include "core/data/DateTime.h"
#include "core/stock/StockLedger.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;
class JournalFieldReader;
struct JournalRecord;
struct UndatedLines;

struct JournalMonth {
    int year = 0;
    int month = 0;
    std::string table;  // "input%04d%02d" / "output%04d%02d"
};

// Every month the walk visits for the period, in calendar order: from the start date's month
// to the end date's month (none when the start lies after the end in an earlier month or year).
std::vector<JournalMonth> MonthsOfPeriod(StockDirection direction, const DateTime& from,
                                         const DateTime& to);
// The months first ... last of one year.
std::vector<JournalMonth> MonthsOfYear(StockDirection direction, int year, int firstMonth,
                                       int lastMonth);

// The two date literals of a period's queries: "#%d-%d-%d 0:0:0#" and "#%d-%d-%d 23:59:59#".
std::string StartDateLiteral(const DateTime& from);
std::string EndDateLiteral(const DateTime& to);

// "SELECT <the fields> FROM %s WHERE [date] >= <start> AND [date] <= <end>": a period's query
// text, its table left for the reader; conditions and an order are appended to it.
std::string PeriodQueryText(const JournalFieldReader& fields, const std::string& startLiteral,
                            const std::string& endLiteral);
std::string PeriodQueryText(const JournalFieldReader& fields, const DateTime& from,
                            const DateTime& to);
// "SELECT <the fields> FROM %s": a whole month.
std::string MonthQueryText(const JournalFieldReader& fields);

// Reads the months of a walk. The query text names the month's table with "%s" (the one
// conversion it has); the parameter values are passed to every month's query.
class JournalReader {
public:
    JournalReader(CADODataBase& db, CADOXCatalog& catalog) : db_(db), catalog_(catalog) {}
    // With undated: each journal a query with a date condition reads is also looked at for
    // lines without a date of its month, which that condition leaves out (UndatedLines).
    JournalReader(CADODataBase& db, CADOXCatalog& catalog, UndatedLines* undated)
        : db_(db), catalog_(catalog), undated_(undated) {}

    // Whether the month's table exists (the catalog's table test).
    bool Exists(const JournalMonth& month);

    // Runs the query on each existing month, reads the fields of each row into a record and
    // calls row with it, in query order. The query selects the fields' columns. False with the
    // reason in error() when a query fails.
    using RowFunction = std::function<void(const JournalRecord&)>;
    bool Read(const std::vector<JournalMonth>& months, const std::string& queryFormat,
              const std::vector<std::string>& parameters, JournalFieldReader& fields,
              const RowFunction& row);
    // One month; false with error() when its query fails. A missing table reads as no rows
    // (existed tells which).
    bool ReadMonth(const JournalMonth& month, const std::string& queryFormat,
                   const std::vector<std::string>& parameters, JournalFieldReader& fields,
                   const RowFunction& row, bool* existed = nullptr);

    // One table that the catalog has listed (no test of its existence); false with error() when
    // its query fails.
    bool ReadTable(const std::string& table, const std::string& queryFormat,
                   const std::vector<std::string>& parameters, JournalFieldReader& fields,
                   const RowFunction& row);

    const std::string& error() const { return error_; }

private:
    CADODataBase& db_;
    CADOXCatalog& catalog_;
    UndatedLines* undated_ = nullptr;
    std::string error_;
};

}  // namespace kestrel
