/*
 * Reads stock and sales figures from the database and turns them into a chart. GatherChartFigures
 * picks a gatherer by chart kind; it fills either the stock or the sales list of a ChartFigures
 * and notes a failed query in ok and error instead of throwing. BuildChart then works from that
 * struct alone, without the database, and gives no chart when HasChartFigures finds nothing to
 * draw. Sales come from one journal table a month, so the daily, monthly and yearly charts share
 * VisitJournal and differ in how they group its rows.
 */
#include "core/charts/ChartFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/common/ReportFormat.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/DateTime.h"
#include "core/data/QueryTexts.h"

namespace kestrel {

namespace {

// The smallest figure that counts, both for a single stock line and for deciding whether a sales
// chart has anything to show.
constexpr double kSmall = 0.000001;

// The format may hold up to four int conversions; snprintf ignores arguments it does not use, so
// shorter formats leave the rest at 0. Text beyond 159 bytes is cut.
std::string Printf(const char* format, int a, int b = 0, int c = 0, int d = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

// The zero padding is part of the table name: year 2024 and month 3 give "output202403".
std::string JournalName(int year, int month) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "output%04d%02d", year, month);
    return buffer;
}

// Entries stand in the order their pair first appears in the query, which BuildChart later relies
// on for goods with equal figures.
void GatherStock(CADODataBase& db, ChartFigures& figures) {
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kStock)) {
        figures.ok = false;
        figures.error = "cannot read the stock table: " + rs.LastErrorText();
        return;
    }
    // Only the figure of the requested kind is read and summed; the other one stays 0 in the
    // entries.
    const bool value = figures.kind == ChartKind::StockValue;
    for (; !rs.AtEnd(); rs.ToNext()) {
        std::string category, goods;
        double figure = 0;
        rs.ReadField("group", category);
        rs.ReadField("goods", goods);
        rs.ReadField(value ? "total" : "amount", figure);
        // Written as a negated comparison so that NaN becomes 0 too. It works on each line before
        // adding: lines of 5 and -2 for the same goods give 5, not 3.
        if (!(figure >= kSmall))
            figure = 0;
        auto it = std::find_if(
            figures.stock.begin(), figures.stock.end(),
            [&](const StockChartEntry& e) { return e.category == category && e.goods == goods; });
        // A pair gets its entry even when its figure is 0, so a stock table with only zero lines
        // still counts as having figures. The iterator is taken again because push_back may move
        // the entries.
        if (it == figures.stock.end()) {
            figures.stock.push_back(StockChartEntry{category, goods, 0, 0});
            it = figures.stock.end() - 1;
        }
        (value ? it->value : it->quantity) += figure;
    }
}

// Visits the rows of one month's stock-out journal; false when it cannot be read (a missing
// table is no rows and no failure).
template <typename Visit>
bool VisitJournal(CADODataBase& db, CADOXCatalog& catalog, int year, int month,
                  ChartFigures& figures, Visit visit) {
    // A month or year outside these ranges has no journal and counts as one without rows, so
    // callers may pass their period on unchecked.
    if (month < 1 || month > 12 || year < 1 || year > 9999)
        return true;
    const std::string table = JournalName(year, month);
    // Asking the catalog first keeps a month without a journal from showing up as a failed query.
    if (!catalog.HasTable(table))
        return true;
    CADORecordset rs(db);
    // A caller that goes on to further months keeps ok at false, while error holds the text of the
    // latest failure.
    if (!rs.OpenQuery(query::FillQuery(query::kJournalByDate, table.c_str()))) {
        figures.ok = false;
        figures.error = "cannot read " + table + ": " + rs.LastErrorText();
        return false;
    }
    for (; !rs.AtEnd(); rs.ToNext()) {
        DateTime date;
        double cost = 0, sales = 0;
        rs.ReadField("date", date);
        rs.ReadField("intotal", cost);
        rs.ReadField("total", sales);
        // Each line as the reports take it, rounded to the cent, so that a chart shows the
        // figures of its comparison report.
        visit(date, static_cast<double>(UnitsOf(cost, kMoneyDecimals)) / 100,
              static_cast<double>(UnitsOf(sales, kMoneyDecimals)) / 100);
    }
    return true;
}

void GatherDaily(CADODataBase& db, CADOXCatalog& catalog, const ChartPeriod& p,
                 ChartFigures& figures) {
    // A reversed range leaves the sales empty, so no chart is built.
    if (p.firstDay > p.lastDay)
        return;
    const int first = std::max(p.firstDay, 1);
    const int last = std::min(p.lastDay, 31);
    std::vector<SalesChartEntry> days;
    // Each day of the range gets an entry in advance, so days without sales appear as zero and a
    // day's place is its number less first: with first 3, day 5 is at index 2.
    for (int d = first; d <= last; ++d) days.push_back(SalesChartEntry{d, 0, 0});
    const bool read = VisitJournal(db, catalog, p.year, p.firstMonth, figures,
                                   [&](const DateTime& date, double cost, double sales) {
                                       // This check also guards the index below, since a row's day
                                       // may lie outside the requested range.
                                       if (date.isNull || date.day < first || date.day > last)
                                           return;
                                       SalesChartEntry& e = days[date.day - first];
                                       e.cost += cost;
                                       e.sales += sales;
                                   });
    // After a failed read the sales stay empty rather than showing a row of zero days.
    if (read)
        figures.sales = std::move(days);
}

void GatherMonths(CADODataBase& db, CADOXCatalog& catalog, int year, int firstMonth, int lastMonth,
                  ChartFigures& figures) {
    // The result of VisitJournal is not needed here: a month that cannot be read keeps its zero
    // entry, the failure is in figures, and the later months are still read.
    for (int m = firstMonth; m <= lastMonth; ++m) {
        SalesChartEntry e{m, 0, 0};
        VisitJournal(db, catalog, year, m, figures, [&](const DateTime&, double c, double s) {
            e.cost += c;
            e.sales += s;
        });
        figures.sales.push_back(e);
    }
}

void GatherYears(CADODataBase& db, CADOXCatalog& catalog, int firstYear, int lastYear,
                 ChartFigures& figures) {
    for (int y = firstYear; y <= lastYear; ++y) {
        SalesChartEntry e{y, 0, 0};
        // Twelve journals add up in one entry; those that are missing or unreadable add nothing.
        for (int m = 1; m <= 12; ++m) {
            VisitJournal(db, catalog, y, m, figures, [&](const DateTime&, double c, double s) {
                e.cost += c;
                e.sales += s;
            });
        }
        figures.sales.push_back(e);
    }
}

// A figure as the chart's integer value, cut toward zero and kept within int.
int ChartValue(double v) {
    // Must come before the cast, as converting NaN to int is undefined. Otherwise 12.9 becomes 12,
    // -12.9 becomes -12 and 3e9 becomes 2147483647.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}

}  // namespace

std::string ChartTitleFor(ChartKind kind, const ChartPeriod& p) {
    // ChartOf indexes its table without a check, so None (-1) and Count have to be turned away
    // here.
    if (static_cast<int>(kind) < 0 || kind >= ChartKind::Count)
        return {};
    const ChartInfo& chart = ChartOf(kind);
    switch (chart.period) {
        case ReportPeriod::DaysOfMonth:
            // The last day is capped at the month's length in the title, so a range to 31 in
            // February 2024 ends at 29日.
            return Printf("%d年%02d月%02d日——%02d日 ", p.year, p.firstMonth, p.firstDay,
                          std::min(p.lastDay, DateTime::DaysInMonth(p.year, p.firstMonth))) +
                   MenuText(chart);
        case ReportPeriod::MonthsOfYear:
            return Printf("%d年%02d月——%02d月 ", p.year, p.firstMonth, p.lastMonth) +
                   MenuText(chart);
        case ReportPeriod::Years:
            return Printf("%d年——%d年 ", p.firstYear, p.lastYear) + MenuText(chart);
        case ReportPeriod::Dates:
        case ReportPeriod::None:
            break;
    }
    return MenuText(chart);
}

ChartFigures GatherChartFigures(CADODataBase& db, CADOXCatalog& catalog, ChartKind kind,
                                const ChartPeriod& period) {
    // Callers need to look at ok as well as at the lists, because an empty result can mean a
    // failed query or simply no data.
    ChartFigures figures;
    figures.kind = kind;
    figures.title = ChartTitleFor(kind, period);
    switch (kind) {
        case ChartKind::StockQuantity:
        case ChartKind::StockValue:
            GatherStock(db, figures);
            break;
        case ChartKind::DailySales:
            GatherDaily(db, catalog, period, figures);
            break;
        case ChartKind::MonthlySales:
            GatherMonths(db, catalog, period.year, period.firstMonth, period.lastMonth, figures);
            break;
        case ChartKind::YearlySales:
            GatherYears(db, catalog, period.firstYear, period.lastYear, figures);
            break;
        case ChartKind::None:
        case ChartKind::Count:
            break;
    }
    return figures;
}

bool HasChartFigures(const ChartFigures& figures) {
    switch (figures.kind) {
        case ChartKind::StockQuantity:
        case ChartKind::StockValue:
            return !figures.stock.empty();
        case ChartKind::DailySales:
        case ChartKind::MonthlySales:
        case ChartKind::YearlySales: {
            // Starting from 0 means that periods with only negative totals give no chart. The
            // largest single figure decides, not the sum over the periods.
            double largest = 0;
            for (const SalesChartEntry& e : figures.sales)
                largest = std::max({largest, e.cost, e.sales});
            return largest >= kSmall;
        }
        case ChartKind::None:
        case ChartKind::Count:
            break;
    }
    return false;
}

ChartColor PaletteColor(int index) {
    static const ChartColor palette[16] = {
        {31, 119, 180},  {255, 127, 14},  {44, 160, 44},   {214, 39, 40},
        {148, 103, 189}, {140, 86, 75},   {227, 119, 194}, {188, 189, 34},
        {23, 190, 207},  {0, 0, 128},     {255, 215, 0},   {0, 100, 0},
        {128, 0, 0},     {152, 251, 152}, {0, 128, 128},   {60, 60, 60},
    };
    if (index >= 0 && index < 16)
        return palette[index];
    // Beyond the table: hues 137.5 degrees apart, at a middle lightness.
    const double hue = std::fmod(std::abs(index) * 137.508, 360.0) / 60.0;
    // Hue now runs from 0 up to 6, one unit per sixth of the colour circle, and x is the channel
    // that rises or falls within that sixth. Index 16 gives 2200.128 degrees, which wraps to
    // 40.128, so hue and x are both about 0.669 and the colour is {220, 160, 40}.
    const double x = 1 - std::abs(std::fmod(hue, 2.0) - 1);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = 1, g = x;
            break;
        case 1:
            r = x, g = 1;
            break;
        case 2:
            g = 1, b = x;
            break;
        case 3:
            g = x, b = 1;
            break;
        case 4:
            r = x, b = 1;
            break;
        default:
            r = 1, b = x;
            break;
    }
    // Maps 0 to 1 onto 40 to 220, which keeps these colours away from pure black and white.
    auto channel = [](double v) { return static_cast<uint8_t>(40 + v * 180); };
    return {channel(r), channel(g), channel(b)};
}

ChartColor OtherGoodsColor() {
    return {200, 200, 200};
}

std::string OtherGoodsText(int count) {
    return "其他（" + std::to_string(count) + "种）";
}

std::unique_ptr<CChart> BuildChart(const ChartFigures& figures, int type) {
    if (!HasChartFigures(figures))
        return nullptr;
    auto chart = std::make_unique<CChart>(type);
    chart->SetTitle(figures.title);
    // Both start at 0 so that the zero line is part of the range whatever the figures are.
    double max = 0, min = 0;
    const bool stock =
        figures.kind == ChartKind::StockQuantity || figures.kind == ChartKind::StockValue;
    if (stock) {
        const bool value = figures.kind == ChartKind::StockValue;
        chart->SetXAxisTitle("货品");
        chart->SetYAxisTitle(value ? "价值" : "数量");
        // Largest first; the same figure keeps the order of the stock table.
        std::vector<const StockChartEntry*> order;
        // Pointers into figures.stock are sorted instead of copies; they hold because figures is
        // const and outlives this function's use of them.
        for (const StockChartEntry& e : figures.stock) order.push_back(&e);
        auto figure = [value](const StockChartEntry* e) { return value ? e->value : e->quantity; };
        std::stable_sort(order.begin(), order.end(),
                         [&](const auto* a, const auto* b) { return figure(a) > figure(b); });
        // Sixteen goods are all shown, since an entry standing for just one would save no room.
        // With 17, the first 15 are shown and the other two are merged.
        const size_t shown =
            order.size() > size_t(kChartGoodsShown) + 1 ? size_t(kChartGoodsShown) : order.size();
        // A stock chart is one series with a value for each goods entry, so legend and colour go
        // by the goods' index.
        auto series = std::make_unique<CChartSeries>();
        for (size_t j = 0; j < shown; ++j) {
            const int index = static_cast<int>(j);
            series->AddValue(index, ChartValue(figure(order[j])));
            chart->SetLegendText(index, order[j]->goods);
            chart->SetColor(index, PaletteColor(index));
            max = std::max(max, figure(order[j]));
        }
        if (shown < order.size()) {
            double rest = 0;
            // Summed before the cut to int: two goods of 0.6 each make 1.2 and show as 1, where
            // cutting each first would give 0.
            for (size_t j = shown; j < order.size(); ++j) rest += figure(order[j]);
            const int index = static_cast<int>(shown);
            series->AddValue(index, ChartValue(rest));
            chart->SetLegendText(index, OtherGoodsText(static_cast<int>(order.size() - shown)));
            chart->SetColor(index, OtherGoodsColor());
            max = std::max(max, rest);
        }
        chart->AddSeries(std::move(series));
    } else {
        const char* labelFormat = "%d年";
        if (figures.kind == ChartKind::DailySales) {
            chart->SetXAxisTitle("日期");
            labelFormat = "%d号";
        } else if (figures.kind == ChartKind::MonthlySales) {
            chart->SetXAxisTitle("月份");
            labelFormat = "%d月";
        } else {
            chart->SetXAxisTitle("年度");
        }
        chart->SetYAxisTitle("金额");
        for (const SalesChartEntry& e : figures.sales) {
            // The profit can exceed both other figures when the cost is negative: cost -20 and
            // sales 50 make 70.
            max = std::max({max, e.cost, e.sales, e.sales - e.cost});
            min = std::min(min, e.sales - e.cost);
            // Here each period is a series of its own with cost, sales and profit at 0, 1 and 2,
            // the same order as the legend and colours below.
            auto series = std::make_unique<CChartSeries>();
            series->SetLabel(Printf(labelFormat, e.period));
            series->AddValue(0, ChartValue(e.cost));
            series->AddValue(1, ChartValue(e.sales));
            series->AddValue(2, ChartValue(e.sales - e.cost));
            chart->AddSeries(std::move(series));
        }
        const char* legend[3] = {"成本", "销售额", "毛利"};
        for (int k = 0; k < 3; ++k) {
            chart->SetColor(k, PaletteColor(k));
            chart->SetLegendText(k, legend[k]);
        }
    }
    // Figures below 1 are cut to 0 by ChartValue; without this the span could be zero when the
    // step is worked out.
    if (max < 1)
        max = 1;
    // Round ticks over the whole span, a loss below the zero line included.
    const int step = CChart::RoundStep(double(ChartValue(max)) - std::min(0, ChartValue(min)));
    // Top rounds up and bottom rounds down to whole steps. With a maximum of 950, a minimum of
    // -120 and a step of 200, the axis runs from -200 to 1000.
    const int top = static_cast<int>(std::ceil(double(ChartValue(max)) / step)) * step;
    const int bottom = static_cast<int>(std::floor(double(ChartValue(min)) / step)) * step;
    chart->SetRange(std::min(bottom, 0), top, step);
    return chart;
}

// The command numbers do not follow the order of the types, so each is mapped by hand. Check for
// -1 before calling BuildChart, which hands its type to CChart as it is.
int ChartTypeOfCommand(int commandId) {
    switch (commandId) {
        case 32807:
            return CChart::Bars;
        case 32805:
            return CChart::Lines;
        case 32806:
            return CChart::Pie;
        case 32813:
            return CChart::StackedBars;
        case 32811:
            return CChart::Bars3D;
        case 32814:
            return CChart::Lines3D;
        case 32815:
            return CChart::Pie3D;
        case 32816:
            return CChart::StackedBars3D;
        default:
            return -1;
    }
}

}  // namespace kestrel
