#pragma once
// The figures behind the chart view's five charts and the charts built from them. The chart
// view and kestrel-admin chart both gather through here, so a chart on screen and the one
// written to a file come from the same reading of the database.
#include <memory>
#include <string>
#include <vector>

#include "core/charts/CChart.h"
#include "core/common/ChartCatalogue.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

inline constexpr const char* kNoRecordsText = "没有符合的记录！";

// One distinct pair of category and goods name; the stock lines of its batches add up here.
struct StockChartEntry {
    std::string category, goods;
    double quantity = 0;
    double value = 0;
};

// One day of the month, month or year.
struct SalesChartEntry {
    int period = 0;
    double cost = 0;
    double sales = 0;
};

// The period of the sales charts: year, first month and day range (daily), year and month
// range (monthly), year range (yearly).
struct ChartPeriod {
    int year = 0;
    int firstMonth = 0, lastMonth = 0;
    int firstDay = 0, lastDay = 0;
    int firstYear = 0, lastYear = 0;
};

struct ChartFigures {
    ChartKind kind = ChartKind::None;
    std::string title;
    std::vector<StockChartEntry> stock;
    std::vector<SalesChartEntry> sales;
    bool ok = true;     // false when a query could not be run
    std::string error;  // why
};

// The chart's menu text, after its period where it has one ("2024年02月03日——29日 日销售对比图").
std::string ChartTitleFor(ChartKind kind, const ChartPeriod& period);

// Reads the figures of one chart. Stock lines below 0.000001 count as 0; a sales month
// whose journal is missing counts as zero.
ChartFigures GatherChartFigures(CADODataBase& db, CADOXCatalog& catalog, ChartKind kind,
                                const ChartPeriod& period);

// Whether the figures are enough for a chart: stock entries for the stock kinds; a cost or
// sales total of at least 0.000001 for the sales kinds.
bool HasChartFigures(const ChartFigures& figures);

// The goods a stock chart names one by one; the others share one "其他" entry.
inline constexpr int kChartGoodsShown = 15;
// The legend text of that entry: "其他（N种）".
std::string OtherGoodsText(int count);

// The chart of the figures in the given type; none when HasChartFigures is false. A stock
// chart shows its goods largest first, and beyond kChartGoodsShown + 1 goods the largest
// kChartGoodsShown and one "其他" entry for the rest. The value axis runs in round steps from
// zero (or below, for a loss) to at least the largest figure.
std::unique_ptr<CChart> BuildChart(const ChartFigures& figures, int type);

// The colours of the charts: sixteen well-separated hues and lightnesses, then further hues
// by the golden angle, so that the entries of one chart never share a colour.
ChartColor PaletteColor(int index);
// The colour of the "其他" entry: a neutral grey no palette colour is near.
ChartColor OtherGoodsColor();

// The chart type of a chart-type command (32805 ... 32816), or -1.
int ChartTypeOfCommand(int commandId);

}  // namespace kestrel
