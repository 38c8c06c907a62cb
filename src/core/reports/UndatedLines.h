#pragma once
// Journal lines without a day of their table's month: the date is empty, not a date, or another
// month's ("input202403" holds March 2024). A report's period query cannot place them: one without
// a date falls out of its rows and totals. Rather than give a total that looks whole, the report
// says how many it could not place and where; the stock on a day, which cannot tell whether such
// a line came before or after the day, is refused. check names each one.
#include <set>
#include <string>
#include <vector>

namespace kestrel {

class CADODataBase;

struct UndatedLines {
    long count = 0;
    std::vector<std::string> first;  // "input202601 第 5 行", the first few found
    std::set<std::string> tables;    // the journals looked at, each once

    bool Any() const { return count > 0; }
    // "input202601 第 5 行、output202602 第 7 行" ("…" after them when there are more)
    std::string Where() const;
    // "2 行记录的日期无效（input202601 第 5 行、output202602 第 7 行），报表未能按日期计入，
    // 请先运行 check": a line without a date is left out; one of another month's date counts
    // only where the period holds that date.
    std::string SkippedText() const;
};

// Looks at one monthly journal (a name ending in its year and month) once per collection and
// adds its lines without a date of the month. A table of another name is not looked at. False
// with the reason in error when the query fails.
bool FindUndatedLines(CADODataBase& db, const std::string& table, UndatedLines& found,
                      std::string& error);

}  // namespace kestrel
