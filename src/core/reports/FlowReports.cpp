// Reports that set the stock-in lines of a period beside its stock-out lines: the goods in/out
// detail comparison (every line of one goods, stock-in first) and the flow comparisons (per day
// or per month, the stock-in and stock-out quantities and amounts of a category, a goods or all
// goods with their differences; one generator, a table of six members).
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "core/common/ReportFormat.h"
#include "core/data/Collation.h"
#include "core/data/QueryTexts.h"
#include "core/reports/JournalFields.h"
#include "core/reports/JournalWalk.h"
#include "core/reports/ReportGenerators.h"

namespace kestrel {

namespace {

using F = JournalField;

// The period part of a query, with the lines narrowed to the category and goods (each
// non-empty condition a parameter value, an empty one matching the lines without a value).
std::string PeriodQuery(const JournalFieldReader& fields, const ReportRequest& r, bool category,
                        bool goods, const char* order, std::vector<std::string>& parameters) {
    // The base text covers the period; each condition is then appended to it, and the order clause
    // has to come last. An empty order leaves the lines unsorted.
    std::string query = PeriodQueryText(fields, r.from, r.to);
    auto narrow = [&](const char* column, const std::string& value) {
        if (value.empty()) {
            query += query::FillQuery(query::kReportEmpty, column, column);
        } else {
            query += query::FillQuery(query::kReportValue, column);
            // Values are pushed in the order their conditions are appended, category before goods,
            // so parameters line up with the places in the query text. Another narrowing must keep
            // text and value together in the same way.
            parameters.push_back(value);
        }
    };
    if (category)
        narrow("group", r.category);
    if (goods)
        narrow("goods", r.goods);
    return query + order;
}

// Lists the stock-in lines of one goods and then its stock-out lines, using one query text for
// both directions. The columns array drives everything: the headings, the fields to read and the
// filling of each row. The totals are computed afterwards from the finished rows, one for each
// direction.
ReportResult InOutDetail(const ReportContext& context) {
    const ReportRequest& r = context.request;
    ReportResult result;
    ReportTable& t = result.table;
    const int q = r.quantityDecimals, p = r.priceDecimals;
    struct Column {
        const char* heading;
        Align align;
        int width;
        ColumnKind kind;
        F field;
    };
    // The order matters beyond the display: the totals below address quantity and amount as
    // columns 7 and 8. The first entry has no journal field of its own; its text is the direction
    // mark, so the filling loop starts at 1.
    const Column columns[] = {{"出入库", Align::Left, 80, ColumnKind::Text, F::Count},
                              {"日期", Align::Left, 150, ColumnKind::Date, F::Date},
                              {"单号", Align::Right, 60, ColumnKind::Text, F::Paper},
                              {"批次号", Align::Left, 100, ColumnKind::Text, F::Spec},
                              {"出入库方式", Align::Left, 100, ColumnKind::Text, F::Mode},
                              {"单位", Align::Center, 50, ColumnKind::Text, F::Unit},
                              {"单价", Align::Right, 80, ColumnKind::Price, F::Price},
                              {"数量", Align::Right, 80, ColumnKind::Quantity, F::Amount},
                              {"金额", Align::Right, 80, ColumnKind::Money, F::Total},
                              {"对方单位", Align::Left, 200, ColumnKind::Text, F::Client},
                              {"操作员", Align::Center, 80, ColumnKind::Text, F::Person},
                              {"采购员/销售员", Align::Center, 80, ColumnKind::Text, F::Person1},
                              {"审批人", Align::Center, 80, ColumnKind::Text, F::Taster},
                              {"备注", Align::Left, 100, ColumnKind::Text, F::Remark}};
    JournalFieldReader fields;
    for (const auto& c : columns) {
        t.columns.push_back(MakeColumn(c.heading, c.align, c.width, c.kind, q, p));
        fields.Need(c.field);
    }
    // Not shown as columns, but the row callback compares both with the request, so they must be
    // read as well.
    fields.Need(F::Group);
    fields.Need(F::Goods);
    std::vector<std::string> parameters;
    const std::string query = PeriodQuery(fields, r, true, true, query::kOrderVoucher, parameters);
    JournalReader journals(context.db, context.catalog, context.undated);
    // Index of the first stock-out row, which splits the rows into the two ranges that are
    // totalled separately.
    size_t firstOut = 0;
    for (StockDirection direction : {StockDirection::In, StockDirection::Out}) {
        const char* mark = direction == StockDirection::In ? "入库" : "出库";
        if (!journals.Read(
                MonthsOfPeriod(direction, r.from, r.to), query, parameters, fields,
                [&](const JournalRecord& line) {
                    // The query has already narrowed the lines; this keeps only those whose
                    // category and goods equal the request exactly, character for character.
                    if (line.Text(F::Group) != r.category || line.Text(F::Goods) != r.goods)
                        return;
                    std::vector<std::string> row(std::size(columns));
                    row[0] = mark;
                    for (size_t i = 1; i < std::size(columns); ++i) {
                        const F f = columns[i].field;
                        // Figures are rounded to the decimals of their column before they become
                        // text, so the totals, which read these texts back, work on the same
                        // rounded values.
                        if (f == F::Date)
                            AppendDateText(row[i], line.date);
                        else if (IsJournalFigure(f))
                            AppendUnits(row[i], UnitsOf(line.Number(f), t.columns[i].decimals),
                                        t.columns[i].decimals);
                        else
                            row[i].assign(line.Text(f));
                    }
                    t.rows.push_back(std::move(row));
                })) {
            result.error = journals.error();
            result.table = ReportTable{};
            return result;
        }
        // Stock-in is read first, so the row count at this point is where the stock-out rows
        // begin. Swapping the two directions would break both totals.
        if (direction == StockDirection::In)
            firstOut = t.rows.size();
    }
    // One totals row per direction, each summing only its own rows' shown texts.
    const size_t lines = t.rows.size();
    // Adds up what the rows show, not the journal's raw numbers, so the printed column always sums
    // to the printed total. An empty range still gives a row, with zeros. The end of the stock-out
    // range was fixed before the first totals row is added, so that row cannot slip into the
    // second sum.
    auto totals = [&](size_t from, size_t to, const char* label0, const char* label1) {
        int64_t quantity = 0, amount = 0;
        for (size_t i = from; i < to; ++i) {
            quantity += UnitsOfText(t.rows[i][7], t.columns[7].decimals);
            amount += UnitsOfText(t.rows[i][8], t.columns[8].decimals);
        }
        std::vector<std::string> row(std::size(columns));
        row[0] = label0;
        row[1] = label1;
        row[7] = UnitsText(quantity, t.columns[7].decimals);
        row[8] = UnitsText(amount, t.columns[8].decimals);
        t.AddTotalRow(std::move(row));
    };
    totals(0, firstOut, "合计", "入库");
    totals(firstOut, lines, "", "出库");
    t.title =
        FillTitle(TitleText(context.report), {r.category, r.goods}) + PeriodText(r.from, r.to);
    t.printMode = context.report.printMode;
    result.ok = true;
    return result;
}

// How far a member narrows the lines: to the requested category, to one goods within its category,
// or not at all. It decides the required input, the query conditions and the title arguments.
enum class Keep { Category, Goods, All };
enum class Lead { Period, Category, Goods };

// One flow comparison as data; Flow reads the differences between the six reports from here
// instead of branching on the report id.
struct FlowMember {
    ReportId report;
    bool byMonth;
    Keep keep;
    // Period must stay first in the list, because Flow sorts the finished rows by their first
    // cell.
    std::vector<Lead> lead;  // the columns before the six numbers
};

// Built on the first call and kept for the life of the program, so a pointer to one of its members
// stays valid.
const std::vector<FlowMember>& FlowMembers() {
    static const std::vector<FlowMember> members = {
        {.report = ReportId::FlowCategoryByDay,
         .byMonth = false,
         .keep = Keep::Category,
         .lead = {Lead::Period, Lead::Category}},
        {.report = ReportId::FlowCategoryByMonth,
         .byMonth = true,
         .keep = Keep::Category,
         .lead = {Lead::Period, Lead::Category}},
        {.report = ReportId::FlowGoodsByDay,
         .byMonth = false,
         .keep = Keep::Goods,
         .lead = {Lead::Period, Lead::Category, Lead::Goods}},
        {.report = ReportId::FlowGoodsByMonth,
         .byMonth = true,
         .keep = Keep::Goods,
         .lead = {Lead::Period, Lead::Category, Lead::Goods}},
        {.report = ReportId::FlowAllByDay,
         .byMonth = false,
         .keep = Keep::All,
         .lead = {Lead::Period}},
        {.report = ReportId::FlowAllByMonth,
         .byMonth = true,
         .keep = Keep::All,
         .lead = {Lead::Period}},
    };
    return members;
}

// Collects the lines in three stages. Reading adds each stock-in and stock-out line to the entry
// of its day or month, in whole units; each entry then becomes a row with its two differences;
// finally the rows are sorted by period and totalled. An entry exists only where a line was
// counted, so a period without movement has no row.
ReportResult Flow(const ReportContext& context, const FlowMember& member) {
    const ReportRequest& r = context.request;
    ReportResult result;
    // The check is needed because PeriodQuery takes an empty value as a condition of its own and
    // would report the lines without a category instead of refusing.
    if (member.keep == Keep::Category && r.category.empty()) {
        result.error = "请先选择一个分类！";
        return result;
    }
    if (member.keep == Keep::Goods && (r.category.empty() || r.goods.empty())) {
        result.error = "请先选择一个货品名称！";
        return result;
    }
    ReportTable& t = result.table;
    const int q = r.quantityDecimals, p = r.priceDecimals;
    for (Lead lead : member.lead) {
        switch (lead) {
            case Lead::Period:
                t.columns.push_back(
                    member.byMonth ? MakeColumn("月份", Align::Left, 100, ColumnKind::Text, q, p)
                                   : MakeColumn("日期", Align::Left, 120, ColumnKind::Date, q, p));
                break;
            case Lead::Category:
                t.columns.push_back(
                    MakeColumn("所属分类", Align::Center, 150, ColumnKind::Text, q, p));
                break;
            case Lead::Goods:
                t.columns.push_back(
                    MakeColumn("货品名称", Align::Center, 150, ColumnKind::Text, q, p));
                break;
        }
    }
    // Position of the first of the six number columns: 1, 2 or 3, depending on the lead columns.
    // Everything that follows addresses the numbers relative to it.
    const size_t numbers = t.columns.size();
    // Quantity and money alternate, and the values array further down must list its six figures in
    // the same order.
    const std::pair<const char*, ColumnKind> numberColumns[] = {
        {"入库数量", ColumnKind::Quantity}, {"入库金额", ColumnKind::Money},
        {"出库数量", ColumnKind::Quantity}, {"出库金额", ColumnKind::Money},
        {"数量差", ColumnKind::Quantity},   {"毛利", ColumnKind::Money}};
    for (const auto& [heading, kind] : numberColumns)
        t.columns.push_back(
            MakeColumn(heading, Align::Right, kind == ColumnKind::Money ? 90 : 80, kind, q, p));

    // Integers in the smallest shown unit: with two decimals, 12.34 is held as 1234. Sums and
    // differences therefore stay exact.
    struct Entry {
        int year, month, day;
        // Whole units of the lines' rounded quantities and amounts.
        int64_t inQuantity = 0, inAmount = 0, outQuantity = 0, outAmount = 0;
    };
    // Taken from the stock-in pair but used for the stock-out figures as well, since columns of
    // the same kind are made with the same decimals.
    const int quantityDecimals = t.columns[numbers].decimals;
    const int moneyDecimals = t.columns[numbers + 1].decimals;
    std::vector<Entry> entries;
    std::unordered_map<int, size_t> first;  // entry key -> first entry of it
    long lastIn = -1;                       // the entry made last by a stock-in line
    // Unique for each date because a month stays below 13 and a day below 32. 5 March 2024 gives
    // (2024 * 13 + 3) * 32 + 5 = 842085; the month alone, with day 0, gives 842080.
    auto keyOf = [](int y, int m, int d) { return (y * 13 + m) * 32 + d; };

    JournalFieldReader fields;
    // By month the period comes from the table being read, so the date is not needed as a field.
    if (!member.byMonth)
        fields.Need(F::Date);
    fields.Need(F::Amount);
    fields.Need(F::Total);
    // The callback compares these texts with the request again, so they are read whenever the
    // member narrows by them.
    if (member.keep != Keep::All)
        fields.Need(F::Group);
    if (member.keep == Keep::Goods)
        fields.Need(F::Goods);
    // By month every line of a month's table goes to that month's entry, so the lines are read
    // in the table's own order (no sort); by day in date order.
    std::vector<std::string> parameters;
    const std::string query =
        PeriodQuery(fields, r, member.keep != Keep::All, member.keep == Keep::Goods,
                    member.byMonth ? "" : query::kOrderDateGroup, parameters);
    JournalReader journals(context.db, context.catalog, context.undated);
    // Month by month, the stock-in table and then the stock-out table, each read when it
    // exists (a month may have either without the other).
    const auto inMonths = MonthsOfPeriod(StockDirection::In, r.from, r.to);
    const auto outMonths = MonthsOfPeriod(StockDirection::Out, r.from, r.to);
    // Both lists are built from the same period, so index m is the same month in each. Stock-in
    // goes first within a month so that its entries are there for the stock-out lines to join.
    for (size_t m = 0; m < inMonths.size(); ++m) {
        for (const JournalMonth* month : {&inMonths[m], &outMonths[m]}) {
            // Told by address: month points into one of the two lists, so no separate flag has to
            // be carried along.
            const bool in = month == &inMonths[m];
            const bool read = journals.ReadMonth(
                *month, query, parameters, fields, [&](const JournalRecord& line) {
                    if (member.keep != Keep::All && line.Text(F::Group) != r.category)
                        return;
                    if (member.keep == Keep::Goods && line.Text(F::Goods) != r.goods)
                        return;
                    // By month these values stand, so a line counts for the month of its table
                    // whatever date it bears, and lines without a date are included. By day the
                    // line's own date replaces them and undated lines are dropped.
                    int y = month->year, mo = month->month, d = 0;
                    if (!member.byMonth) {
                        if (line.date.isNull)
                            return;
                        y = line.date.year;
                        mo = line.date.month;
                        d = line.date.day;
                    }
                    const int key = keyOf(y, mo, d);
                    size_t at;
                    if (in) {
                        // A stock-in line joins only the entry that stock-in made last. Lines
                        // dated the 3rd, 5th and 3rd again would make three entries, two of them
                        // for the 3rd. In date order the lines of a day are adjacent and share
                        // one.
                        if (lastIn >= 0 && keyOf(entries[lastIn].year, entries[lastIn].month,
                                                 entries[lastIn].day) == key) {
                            at = static_cast<size_t>(lastIn);
                        } else {
                            at = entries.size();
                            entries.push_back({y, mo, d});
                            // Does nothing when the key is already known, so first keeps naming
                            // the earliest entry of a period.
                            first.try_emplace(key, at);
                            lastIn = static_cast<long>(at);
                        }
                        // Entries are reached by index, not through a kept reference, because
                        // push_back may move them all.
                        entries[at].inQuantity += UnitsOf(line.Number(F::Amount), quantityDecimals);
                        entries[at].inAmount += UnitsOf(line.Number(F::Total), moneyDecimals);
                    } else {
                        // Stock-out lines go to the first entry of their period, whoever made it.
                        // The size passed in is the index a new entry will get, so push_back has
                        // to follow at once when the key was added.
                        auto [it, added] = first.try_emplace(key, entries.size());
                        if (added)
                            entries.push_back({y, mo, d});
                        at = it->second;
                        entries[at].outQuantity +=
                            UnitsOf(line.Number(F::Amount), quantityDecimals);
                        entries[at].outAmount += UnitsOf(line.Number(F::Total), moneyDecimals);
                    }
                });
            if (!read) {
                // One month that cannot be read fails the whole report; the sums gathered so far
                // are dropped rather than shown as if complete.
                result.error = journals.error();
                result.table = ReportTable{};
                return result;
            }
        }
    }

    for (const Entry& e : entries) {
        std::vector<std::string> row;
        char period[48];
        // Month and day are padded to two digits so that the text sorts like the date: "2024年09月"
        // comes before "2024年10月", which "9月" and "10月" would not.
        if (member.byMonth)
            std::snprintf(period, sizeof period, "%d年%02d月", e.year, e.month);
        else
            std::snprintf(period, sizeof period, "%d年%02d月%02d日", e.year, e.month, e.day);
        for (Lead lead : member.lead)
            row.push_back(lead == Lead::Period     ? std::string(period)
                          : lead == Lead::Category ? r.category
                                                   : r.goods);
        // Both differences are stock-out minus stock-in. With 10 pieces in for 500.00 and 8 out
        // for 640.00 they are -2 and 140.00. The last figure thus compares the two flows of the
        // period, not the sales with the cost of the goods sold.
        const int64_t values[] = {e.inQuantity,
                                  e.inAmount,
                                  e.outQuantity,
                                  e.outAmount,
                                  e.outQuantity - e.inQuantity,
                                  e.outAmount - e.inAmount};
        for (size_t i = 0; i < 6; ++i)
            row.push_back(UnitsText(values[i], t.columns[numbers + i].decimals));
        t.rows.push_back(std::move(row));
    }
    // By the date text in GBK byte order (date order); equal texts keep their order.
    std::vector<std::string> keys;
    // The sort keys are made once for each row, so the comparisons need no conversion.
    for (const auto& row : t.rows) keys.push_back(GbkSortKey(row[0]));
    std::vector<size_t> order(t.rows.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorts positions instead of rows, which keeps keys and rows matched by index. Stability
    // matters when a period has several entries: the first one made, which holds the stock-out
    // figures, stays on top.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<std::vector<std::string>> sorted;
    // Each position occurs exactly once in order, so moving the rows out is sound; t.rows holds
    // only emptied rows until it is replaced.
    for (size_t i : order) sorted.push_back(std::move(t.rows[i]));
    t.rows = std::move(sorted);
    std::vector<size_t> summed(6);
    // Gives the six consecutive column numbers from the first number column on, for example 3 to 8
    // with three lead columns. The totals are added after the sort, so the totals row takes no
    // part in the ordering.
    std::iota(summed.begin(), summed.end(), numbers);
    AppendTotalsFromCells(t, summed);

    std::vector<std::string> args;
    if (member.keep == Keep::Category)
        args = {r.category};
    if (member.keep == Keep::Goods)
        args = {r.goods};
    // Filled and read only by month; by day the title takes PeriodText instead and the buffer is
    // left alone.
    char period[96];
    if (member.byMonth)
        std::snprintf(period, sizeof period, "（%04d年%02d月——%04d年%02d月）", r.from.year,
                      r.from.month, r.to.year, r.to.month);
    t.title = FillTitle(TitleText(context.report), args) +
              (member.byMonth ? std::string(period) : PeriodText(r.from, r.to));
    t.printMode = context.report.printMode;
    result.ok = true;
    return result;
}

}  // namespace

// The detail report is not in the member table, so it has to be picked out before the lookup. An
// id that neither knows ends in NoGenerator's result.
ReportResult RunFlowReport(const ReportContext& context) {
    if (context.report.id == ReportId::InOutDetail)
        return InOutDetail(context);
    const FlowMember* member = MemberOf(FlowMembers(), context.report.id);
    return member ? Flow(context, *member) : NoGenerator(context.report);
}

}  // namespace kestrel
