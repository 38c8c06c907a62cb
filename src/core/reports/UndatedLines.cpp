/*
 * Collects journal lines whose date does not belong to the month in their table's name, and words
 * them for the user. FindUndatedLines takes the month from the name, queries that one table and
 * adds to the caller's UndatedLines, so one object can gather the results of several journals.
 * Where and SkippedText turn what was gathered into text.
 */
#include "core/reports/UndatedLines.h"

#include <cctype>
#include <cstdlib>

#include "core/data/CADODataBase.h"
#include "core/data/CADOForwardReader.h"
#include "core/data/DateTime.h"
#include "core/data/QueryTexts.h"
#include "core/reports/JournalWalk.h"

namespace kestrel {

namespace {

constexpr size_t kNamedLines = 3;

// The month a journal's name ends in ("output202403": 2024, 3); false for another name.
bool MonthOfName(const std::string& table, int& year, int& month) {
    if (table.size() < 6)
        return false;
    const std::string digits = table.substr(table.size() - 6);
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    year = std::atoi(digits.substr(0, 4).c_str());
    month = std::atoi(digits.substr(4).c_str());
    return month >= 1 && month <= 12;
}

}  // namespace

std::string UndatedLines::Where() const {
    std::string text;
    for (size_t i = 0; i < first.size(); ++i) text += (i ? "、" : "") + first[i];
    if (static_cast<size_t>(count) > first.size())
        text += "…";
    return text;
}

std::string UndatedLines::SkippedText() const {
    return std::to_string(count) + " 行记录的日期无效（" + Where() +
           "），报表未能按日期计入，请先运行 check";
}

bool FindUndatedLines(CADODataBase& db, const std::string& table, UndatedLines& found,
                      std::string& error) {
    int year = 0, month = 0;
    // insert tests and marks in one step: a name already in the set returns true without a second
    // query, so its lines are not counted twice.
    if (!MonthOfName(table, year, month) || !found.tables.insert(table).second)
        return true;
    const DateTime first = DateTime::Make(year, month, 1);
    // For output202402 the two dates are 2024-02-01 and 2024-02-29.
    const DateTime last = DateTime::Make(year, month, DateTime::DaysInMonth(year, month));
    const std::string query =
        query::FillQuery(query::kReportUndated, table.c_str(), StartDateLiteral(first).c_str(),
                         EndDateLiteral(last).c_str());
    CADOForwardReader r(db);
    if (!r.Open(query)) {
        error = "无法读取 " + table + "：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    while (r.Next()) {
        // The count goes on after the names stop at kNamedLines, a limit shared by the journals
        // gathered in found: five rows give count 5 and three names, and Where then ends with an
        // ellipsis.
        ++found.count;
        if (found.first.size() < kNamedLines)
            found.first.push_back(table + " 第 " + std::string(r.Text(0)) + " 行");
    }
    if (r.Failed()) {
        error = "无法读取 " + table + "：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    return true;
}

}  // namespace kestrel
