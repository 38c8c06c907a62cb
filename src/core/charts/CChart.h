#pragma once
// One chart as a value: a title, two axis titles, a value range with its ticks, series of
// integer values (the groups along the horizontal axis), a colour and a legend text per value
// index. It is filled once and then drawn any number of times by ChartPainter, on the chart
// view, a printed page or an image. Plain C++: the layout rules that need no painter (ticks,
// scales, pie shares) live here so that they are tested without one.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

struct ChartColor {
    uint8_t red = 0, green = 0, blue = 0;

    // A shade per channel: each channel minus (or plus) amount, kept within 0..255.
    ChartColor Darker(int amount) const;
    ChartColor Lighter(int amount) const;
    friend bool operator==(const ChartColor&, const ChartColor&) = default;
};

// One group along the horizontal axis: a label and (index, value) pairs in the order added.
class CChartSeries {
public:
    void SetLabel(std::string label) { label_ = std::move(label); }
    const std::string& Label() const { return label_; }
    void AddValue(int index, int value) { values_.emplace_back(index, value); }
    // The value of the first pair with this index, or 0 when there is none.
    int Value(int index) const;
    int Count() const { return static_cast<int>(values_.size()); }

private:
    std::string label_;
    std::vector<std::pair<int, int>> values_;
};

class CChart {
public:
    enum Type : int {
        Bars = 0,
        Lines = 1,
        Pie = 2,
        StackedBars = 20,
        Bars3D = 30,
        Lines3D = 31,
        Pie3D = 32,
        StackedBars3D = 320,
    };
    static bool IsKnownType(int type);
    static bool IsPieType(int type) { return type == Pie || type == Pie3D; }
    static bool IsStackedType(int type) { return type == StackedBars || type == StackedBars3D; }
    static bool Is3DType(int type) { return type >= Bars3D; }

    explicit CChart(int type) : type_(type) {}
    ~CChart() { Clear(); }
    CChart(const CChart&) = delete;
    CChart& operator=(const CChart&) = delete;

    int Type() const { return type_; }

    void SetTitle(std::string title) { title_ = std::move(title); }
    void SetXAxisTitle(std::string title) { xAxisTitle_ = std::move(title); }
    void SetYAxisTitle(std::string title) { yAxisTitle_ = std::move(title); }
    const std::string& Title() const { return title_; }
    const std::string& XAxisTitle() const { return xAxisTitle_; }
    const std::string& YAxisTitle() const { return yAxisTitle_; }

    // Stores the range; tick count = (maximum - minimum) / step, plus 1 when the division
    // leaves a remainder. A step below 1 counts as 1, a maximum below the minimum as the
    // minimum.
    void SetRange(int minimum, int maximum, int step);
    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    int TickStep() const { return step_; }
    int TickCount() const { return tickCount_; }
    // A round tick step for a value span: 1, 2 or 5 times a power of ten, the smallest that
    // needs at most `most` ticks (0, 500, 1000 ... rather than 422, 844, 1266).
    static int RoundStep(double span, int most = 10);
    // The labels of ticks 1 .. tick count (the origin gets none): i * step + minimum.
    std::vector<int> TickLabels() const;

    void AddSeries(std::unique_ptr<CChartSeries> series);
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    const CChartSeries& Series(int s) const { return *series_[s]; }
    // The largest number of values of any series; also the number of legend rows.
    int ValuesPerSeries() const { return valuesPerSeries_; }

    void SetColor(int index, ChartColor color) { colors_.emplace_back(index, color); }
    // The colour of the k-th colour entry in the order added; black when there is none.
    ChartColor ColorOf(int k) const;

    void SetLegendText(int index, std::string text);
    bool LegendShown() const { return legendShown_; }
    // The text of the k-th legend entry; empty when there is none.
    std::string LegendText(int k) const;

    double DepthFraction() const { return 0.05; }

    // Deletes all series, legend entries and colour entries.
    void Clear();

    // Units of height per value unit for a plot of the given height, in real numbers:
    // (plotHeight - margin) / (maximum - minimum); 0 for an empty range.
    double Scale(double plotHeight, double margin) const;

    // The largest sum of the values not below 0 of one series (the top of a stacked bar).
    int LargestStack() const;

    // The slices of the pie of series s: the values above 0, in index order, each with its
    // share of the sum of those values. Empty when that sum is 0.
    struct Slice {
        int index;
        int value;
        double fraction;  // value / sum of the positive values
        int percent;      // value * 100 / sum, cut toward zero
    };
    std::vector<Slice> PieSlices(int s) const;
    // Whether any series has a slice to draw.
    bool HasPieData() const;

private:
    int type_;
    std::string title_, xAxisTitle_, yAxisTitle_;
    int minimum_ = 0, maximum_ = 100, step_ = 10, tickCount_ = 10;
    std::vector<std::unique_ptr<CChartSeries>> series_;
    int valuesPerSeries_ = 0;
    std::vector<std::pair<int, ChartColor>> colors_;
    std::vector<std::pair<int, std::string>> legend_;
    bool legendShown_ = false;
};

}  // namespace kestrel
