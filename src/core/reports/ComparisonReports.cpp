// The sales comparisons: sales, cost and profit of the stock-out journals per day of one month,
// per month of one year, or per year of a range of years.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/common/ReportFormat.h"
#include "core/reports/JournalFields.h"
#include "core/reports/JournalWalk.h"
#include "core/reports/ReportGenerators.h"

namespace kestrel {

namespace {

using F = JournalField;

void AddColumns(ReportTable& table, const char* first) {
    table.columns.push_back(MakeColumn(first, Align::Left, 150, ColumnKind::Text, 0, 0));
    for (const char* h : {"销售金额", "销售成本", "销售毛利"})
        table.columns.push_back(MakeColumn(h, Align::Right, 100, ColumnKind::Money, 0, 0));
}

// Sums in cents of the lines' rounded values.
struct Sums {
    // Whole cents rather than floating point, so the total row is exactly the sum of the rows
    // above it, however many lines went in.
    int64_t sales = 0, cost = 0;
    void Add(const JournalRecord& record) {
        sales += UnitsOf(record.Number(F::Total), kMoneyDecimals);
        cost += UnitsOf(record.Number(F::InTotal), kMoneyDecimals);
    }
    Sums& operator+=(const Sums& o) {
        sales += o.sales;
        cost += o.cost;
        return *this;
    }
};

// Profit is taken from the two sums, not added up line by line, so each row, the total included,
// satisfies sales minus cost equals profit in the printed figures.
std::vector<std::string> Row(std::string label, const Sums& s) {
    return {std::move(label), UnitsText(s.sales, kMoneyDecimals), UnitsText(s.cost, kMoneyDecimals),
            UnitsText(s.sales - s.cost, kMoneyDecimals)};
}

// Formats with fewer than four placeholders are fine, since snprintf ignores surplus arguments.
// Text beyond 127 bytes is cut off.
std::string Printf(const char* format, int a, int b = 0, int c = 0, int d = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// Reads a single month's stock-out table and collects its lines per day. Only days that have lines
// get a row, unlike Monthly and Yearly, which give every month or year of the range a row even
// when its sums are 0.
ReportResult Daily(const ReportContext& context) {
    const ReportRequest& r = context.request;
    ReportResult result;
    ReportTable& table = result.table;
    AddColumns(table, "日期");

    struct Day {
        int day;
        Sums sums;
    };
    std::vector<Day> days;
    // Maps a day number to its index in days, -1 while the day has none. It has 32 slots so that
    // days 1 to 31 index it directly; slot 0 stays unused.
    int where[32];
    for (int& w : where) w = -1;
    JournalFieldReader reader;
    reader.Need(F::Date);
    reader.Need(F::InTotal);
    reader.Need(F::Total);
    JournalReader journals(context.db, context.catalog, context.undated);
    // The same month as first and last asks for one month only, which is why month[0] is all that
    // is read.
    const auto month = MonthsOfYear(StockDirection::Out, r.year, r.firstMonth, r.firstMonth);
    if (!journals.ReadMonth(month[0], MonthQueryText(reader), {}, reader,
                            [&](const JournalRecord& record) {
                                // A line without a date belongs to no day and is left out of the
                                // rows and the total.
                                if (record.date.isNull)
                                    return;
                                const int d = record.date.day;
                                // The 1 to 31 check protects the index into where, whatever range
                                // the request carries.
                                if (d < r.firstDay || d > r.lastDay || d < 1 || d > 31)
                                    return;
                                // Days are appended when their first line turns up, so the rows
                                // follow the order in which the journal delivers its lines;
                                // nothing sorts them afterwards.
                                if (where[d] < 0) {
                                    where[d] = static_cast<int>(days.size());
                                    days.push_back({d});
                                }
                                days[static_cast<size_t>(where[d])].sums.Add(record);
                            })) {
        result.error = journals.error();
        // Rows and columns built so far are dropped, so a failed report carries its error text and
        // no partial table.
        result.table = ReportTable{};
        return result;
    }
    Sums total;
    for (const Day& e : days) {
        table.rows.push_back(Row(Printf("%d号", e.day), e.sums));
        total += e.sums;
    }
    table.AddTotalRow(Row("合计", total));
    // The real last day of the month: February has no 31st.
    const int lastDay = std::min(r.lastDay, DateTime::DaysInMonth(r.year, r.firstMonth));
    table.title = Printf("%d年%02d月%02d日——%02d日 ", r.year, r.firstMonth, r.firstDay, lastDay) +
                  TitleText(context.report);
    result.ok = true;
    return result;
}

// Adds every line of a month's table (none when it does not exist).
bool SumMonth(JournalReader& journals, const JournalMonth& month, Sums& sums) {
    JournalFieldReader fields;
    fields.Need(F::InTotal);
    fields.Need(F::Total);
    return journals.ReadMonth(month, MonthQueryText(fields), {}, fields,
                              [&](const JournalRecord& record) { sums.Add(record); });
}

ReportResult Monthly(const ReportContext& context) {
    const ReportRequest& r = context.request;
    ReportResult result;
    ReportTable& table = result.table;
    AddColumns(table, "月份");
    JournalReader journals(context.db, context.catalog, context.undated);
    Sums total;
    for (const auto& month : MonthsOfYear(StockDirection::Out, r.year, r.firstMonth, r.lastMonth)) {
        Sums sums;
        if (!SumMonth(journals, month, sums)) {
            result.error = journals.error();
            result.table = ReportTable{};
            return result;
        }
        table.rows.push_back(Row(Printf("%d月", month.month), sums));
        total += sums;
    }
    table.AddTotalRow(Row("合计", total));
    table.title = Printf("%d年%02d月——%02d月 ", r.year, r.firstMonth, r.lastMonth) +
                  TitleText(context.report);
    result.ok = true;
    return result;
}

ReportResult Yearly(const ReportContext& context) {
    const ReportRequest& r = context.request;
    ReportResult result;
    ReportTable& table = result.table;
    AddColumns(table, "年份");
    JournalReader journals(context.db, context.catalog, context.undated);
    Sums total;
    // A first year after the last one runs no pass and leaves a table with only the total row, all
    // zeros, and still ok.
    for (int y = r.firstYear; y <= r.lastYear; ++y) {
        Sums sums;
        for (const auto& month : MonthsOfYear(StockDirection::Out, y, 1, 12)) {
            if (!SumMonth(journals, month, sums)) {
                result.error = journals.error();
                result.table = ReportTable{};
                return result;
            }
        }
        table.rows.push_back(Row(Printf("%d年", y), sums));
        total += sums;
    }
    table.AddTotalRow(Row("合计", total));
    table.title = Printf("%d年——%d年 ", r.firstYear, r.lastYear) + TitleText(context.report);
    result.ok = true;
    return result;
}

}  // namespace

// Any period other than days or months falls to the yearly report. The print mode is set only on
// success, so a failed result keeps its empty table untouched.
ReportResult RunComparisonReport(const ReportContext& context) {
    ReportResult result;
    switch (context.report.period) {
        case ReportPeriod::DaysOfMonth:
            result = Daily(context);
            break;
        case ReportPeriod::MonthsOfYear:
            result = Monthly(context);
            break;
        default:
            result = Yearly(context);
            break;
    }
    if (result.ok)
        result.table.printMode = context.report.printMode;
    return result;
}

}  // namespace kestrel
