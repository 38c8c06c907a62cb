#pragma once
// Every chart the chart view draws, once: its request (what the chart view is asked), its name
// on kestrel-admin chart's command line, its caption in the navigation bar and the rights
// dialog, its menu text, the period it reads, the right it needs and the mode the period
// dialog asks that period with. The command table, the chart view, the period dialog, the
// chart titles and the tool read these rows instead of writing the numbers and texts again.
// A chart's title is its menu text, after its period where it has one.
#include <array>
#include <string_view>

#include "core/common/ReportCatalogue.h"
#include "core/common/Rights.h"

namespace kestrel {

// The chart a request asks for; None is the kind of the last chart before the first one.
enum class ChartKind : int {
    None = -1,
    StockQuantity = 0,
    StockValue = 1,
    DailySales = 2,
    MonthlySales = 3,
    YearlySales = 4,
    Count
};

struct ChartInfo {
    ChartKind kind;
    int request;
    const char* name;            // on the command line: lower case words joined by '-'
    const char* caption;         // the navigation bar's and rights dialog's text (see RightLabels)
    const char* menu = nullptr;  // the menu's text and the title's, where it is not the caption
    ReportPeriod period;         // None: the stock at present, drawn at once
    Right right;                 // the right its menu command needs
    int periodMode = -1;         // the mode the period dialog asks it with
};

namespace chart_rows {

using K = ChartKind;
using P = ReportPeriod;

// In ChartKind order.
inline constexpr std::array<ChartInfo, static_cast<size_t>(ChartKind::Count)> kRows = {{
    {.kind = K::StockQuantity,
     .request = 1424,
     .name = "stock-quantity",
     .caption = "库存货品数量图",
     .menu = "库存货品数量",
     .period = P::None,
     .right = RightStocksnum},
    {.kind = K::StockValue,
     .request = 1425,
     .name = "stock-value",
     .caption = "库存货品价值图",
     .menu = "库存货品价值",
     .period = P::None,
     .right = RightStocksvalue},
    {.kind = K::DailySales,
     .request = 1426,
     .name = "daily",
     .caption = "日销售对比图",
     .period = P::DaysOfMonth,
     .right = RightGraphday,
     .periodMode = 10},
    {.kind = K::MonthlySales,
     .request = 1427,
     .name = "monthly",
     .caption = "月销售对比图",
     .period = P::MonthsOfYear,
     .right = RightGraphmonth,
     .periodMode = 11},
    {.kind = K::YearlySales,
     .request = 1428,
     .name = "yearly",
     .caption = "年销售对比图",
     .period = P::Years,
     .right = RightGraphyear,
     .periodMode = 12},
}};

constexpr bool InKindOrder() {
    for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].kind != static_cast<ChartKind>(i))
            return false;
    return true;
}
static_assert(InKindOrder(), "the chart catalogue's rows are in ChartKind order");

}  // namespace chart_rows

// Every chart, in ChartKind order.
constexpr const auto& ChartCatalogue() {
    return chart_rows::kRows;
}
// The row of a chart (not ChartKind::None).
constexpr const ChartInfo& ChartOf(ChartKind kind) {
    return chart_rows::kRows[static_cast<size_t>(kind)];
}
// The chart of that request or command-line name, or nullptr.
constexpr const ChartInfo* FindChart(int request) {
    for (const ChartInfo& c : chart_rows::kRows)
        if (c.request == request)
            return &c;
    return nullptr;
}
constexpr const ChartInfo* FindChart(std::string_view name) {
    for (const ChartInfo& c : chart_rows::kRows)
        if (name == c.name)
            return &c;
    return nullptr;
}
constexpr const char* MenuText(const ChartInfo& c) {
    return c.menu ? c.menu : c.caption;
}

}  // namespace kestrel
