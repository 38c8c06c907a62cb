/*
 * Turns a period into a list of month tables, builds query texts with the table left as "%s", and
 * runs such a text on one table after another, handing each row to a callback. Read calls
 * ReadMonth for each month, which passes over a missing table and otherwise calls ReadTable, where
 * the query is opened and the fields are bound before the first row. The first failure ends the
 * walk with false; rows already handed over are not taken back, so the caller must discard them.
 */
#include "core/reports/JournalWalk.h"

#include <cstdio>

#include "core/data/CADODataBase.h"
#include "core/data/CADOForwardReader.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/JournalTables.h"
#include "core/data/QueryTexts.h"
#include "core/reports/JournalFields.h"
#include "core/reports/UndatedLines.h"

namespace kestrel {

namespace {

// The journal of a month: its direction's prefix and the year and month, six digits.
std::string TableName(StockDirection direction, int year, int month) {
    char name[32];
    // Zero padding keeps the digits at a fixed width: March 2024 gives the prefix followed by
    // 202403.
    std::snprintf(name, sizeof name, "%s%04d%02d", JournalPrefix(direction), year, month);
    return name;
}

}  // namespace

std::vector<JournalMonth> MonthsOfYear(StockDirection direction, int year, int firstMonth,
                                       int lastMonth) {
    std::vector<JournalMonth> months;
    for (int m = firstMonth; m <= lastMonth; ++m)
        months.push_back({year, m, TableName(direction, year, m)});
    return months;
}

std::vector<JournalMonth> MonthsOfPeriod(StockDirection direction, const DateTime& from,
                                         const DateTime& to) {
    std::vector<JournalMonth> months;
    for (int y = from.year; y <= to.year; ++y) {
        // November 2023 to February 2024 gives months 11 to 12 of the first year and 1 to 2 of the
        // second; a year in between runs from 1 to 12. If the start month lies after the end month
        // of the same year, first exceeds last and nothing is added.
        const int first = y == from.year ? from.month : 1;
        const int last = y < to.year ? 12 : to.month;
        auto part = MonthsOfYear(direction, y, first, last);
        months.insert(months.end(), part.begin(), part.end());
    }
    return months;
}

std::string StartDateLiteral(const DateTime& from) {
    char text[48];
    std::snprintf(text, sizeof text, "#%d-%d-%d 0:0:0#", from.year, from.month, from.day);
    return text;
}

std::string EndDateLiteral(const DateTime& to) {
    char text[48];
    // The end reaches the last second of the day, so that lines with a time of day on the final
    // date are still kept. The time held in the argument is not used.
    std::snprintf(text, sizeof text, "#%d-%d-%d 23:59:59#", to.year, to.month, to.day);
    return text;
}

std::string PeriodQueryText(const JournalFieldReader& fields, const std::string& startLiteral,
                            const std::string& endLiteral) {
    // The reader fills the table's "%s" month by month.
    return query::FillQuery(query::kReportPeriod, fields.SelectList().c_str(), "%s",
                            startLiteral.c_str(), endLiteral.c_str());
}

std::string PeriodQueryText(const JournalFieldReader& fields, const DateTime& from,
                            const DateTime& to) {
    return PeriodQueryText(fields, StartDateLiteral(from), EndDateLiteral(to));
}

// FillQuery is given "%s" as the table's name, so the mark survives in the result for ReadTable to
// replace.
std::string MonthQueryText(const JournalFieldReader& fields) {
    return query::FillQuery(query::kReportMonth, fields.SelectList().c_str(), "%s");
}

bool JournalReader::Exists(const JournalMonth& month) {
    return catalog_.HasTable(month.table);
}

bool JournalReader::ReadMonth(const JournalMonth& month, const std::string& queryFormat,
                              const std::vector<std::string>& parameters,
                              JournalFieldReader& fields, const RowFunction& row, bool* existed) {
    if (existed)
        *existed = false;
    if (!Exists(month))
        return true;
    if (existed)
        *existed = true;
    return ReadTable(month.table, queryFormat, parameters, fields, row);
}

bool JournalReader::ReadTable(const std::string& table, const std::string& queryFormat,
                              const std::vector<std::string>& parameters,
                              JournalFieldReader& fields, const RowFunction& row) {
    const size_t at = queryFormat.find("%s");
    // The table is spliced in rather than formatted, so other percent signs in the text stay as
    // they are. Only the first mark is replaced.
    const std::string query = at == std::string::npos
                                  ? queryFormat
                                  : queryFormat.substr(0, at) + table + queryFormat.substr(at + 2);
    CADOForwardReader reader(db_);
    if (!reader.Open(query, parameters)) {
        error_ = "无法读取 " + table + "：" + ErrorReasonText(reader.LastErrorText());
        return false;
    }
    if (!fields.Bind(reader)) {
        error_ = "无法读取 " + table + "：缺少报表需要的列";
        return false;
    }
    JournalRecord record;
    while (reader.Next()) {
        // The same record is refilled for each row and its texts are views, so the callback must
        // copy what it keeps.
        fields.Read(reader, record);
        row(record);
    }
    // The loop also ends when reading breaks off, so without this test a partly read month would
    // pass as complete.
    if (reader.Failed()) {
        error_ = "无法读取 " + table + "：" + ErrorReasonText(reader.LastErrorText());
        return false;
    }
    // A whole month's query reads its undated lines too; one with a date condition drops them.
    if (undated_ && queryFormat.find("WHERE [date]") != std::string::npos)
        return FindUndatedLines(db_, table, *undated_, error_);
    return true;
}

bool JournalReader::Read(const std::vector<JournalMonth>& months, const std::string& queryFormat,
                         const std::vector<std::string>& parameters, JournalFieldReader& fields,
                         const RowFunction& row) {
    for (const auto& month : months) {
        if (!ReadMonth(month, queryFormat, parameters, fields, row))
            return false;
    }
    return true;
}

}  // namespace kestrel
