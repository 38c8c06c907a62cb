/*
 * Holds a chart's data and derives from it the numbers a drawing needs. SetRange fixes the bounds
 * and tick count that TickLabels and Scale read later. AddSeries raises a shared value count, and
 * LargestStack and PieSlices look up indexes from 0 to below that count in each series they read.
 * A series must be filled before it is added, because its size is read only then.
 */
#include "core/charts/CChart.h"

#include <algorithm>

namespace kestrel {

namespace {
// Takes an int so that 250 + 20 arrives as 270 and becomes 255 instead of wrapping to 14.
uint8_t Clamp(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
}  // namespace

ChartColor ChartColor::Darker(int amount) const {
    return {Clamp(red - amount), Clamp(green - amount), Clamp(blue - amount)};
}

ChartColor ChartColor::Lighter(int amount) const {
    return {Clamp(red + amount), Clamp(green + amount), Clamp(blue + amount)};
}

int CChartSeries::Value(int index) const {
    for (const auto& [i, v] : values_) {
        if (i == index)
            return v;
    }
    return 0;
}

bool CChart::IsKnownType(int type) {
    switch (type) {
        case Bars:
        case Lines:
        case Pie:
        case StackedBars:
        case Bars3D:
        case Lines3D:
        case Pie3D:
        case StackedBars3D:
            return true;
        default:
            return false;
    }
}

void CChart::SetRange(int minimum, int maximum, int step) {
    minimum_ = minimum;
    maximum_ = std::max(maximum, minimum);
    step_ = std::max(step, 1);
    const int span = maximum_ - minimum_;
    // A range of 0 to 95 with step 10 gives 9 + 1 = 10 ticks, so the last label, 100, lies above
    // the maximum.
    tickCount_ = span / step_ + (span % step_ != 0 ? 1 : 0);
}

int CChart::RoundStep(double span, int most) {
    // Written as a negated comparison so that a NaN span also ends here.
    if (!(span > 0) || most < 1)
        return 1;
    for (double power = 1; power < 1e10; power *= 10) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double step = factor * power;
            // For span 4220 and most 10, step 200 needs 21.1 ticks and 500 needs 8.44, so 500 is
            // returned. The small tolerance absorbs rounding in the quotient.
            if (span / step <= most + 1e-9)
                return static_cast<int>(step);
        }
    }
    return 1000000000;
}

std::vector<int> CChart::TickLabels() const {
    std::vector<int> labels;
    for (int i = 1; i <= tickCount_; ++i) labels.push_back(i * step_ + minimum_);
    return labels;
}

void CChart::AddSeries(std::unique_ptr<CChartSeries> series) {
    if (!series)
        return;
    // The count is read before the move below, which leaves the pointer null.
    valuesPerSeries_ = std::max(valuesPerSeries_, series->Count());
    series_.push_back(std::move(series));
}

ChartColor CChart::ColorOf(int k) const {
    if (k >= 0 && k < static_cast<int>(colors_.size()))
        return colors_[k].second;
    return {};
}

void CChart::SetLegendText(int index, std::string text) {
    legend_.emplace_back(index, std::move(text));
    legendShown_ = true;
}

std::string CChart::LegendText(int k) const {
    if (k >= 0 && k < static_cast<int>(legend_.size()))
        return legend_[k].second;
    return {};
}

void CChart::Clear() {
    series_.clear();
    legend_.clear();
    colors_.clear();
}

double CChart::Scale(double plotHeight, double margin) const {
    const int span = maximum_ - minimum_;
    if (span <= 0)
        return 0.0;
    return (plotHeight - margin) / static_cast<double>(span);
}

int CChart::LargestStack() const {
    // Summed in 64 bits because several int values can exceed the int range; the result is capped
    // on return.
    long long largest = 0;
    for (const auto& series : series_) {
        long long sum = 0;
        for (int j = 0; j < valuesPerSeries_; ++j) sum += std::max(series->Value(j), 0);
        largest = std::max(largest, sum);
    }
    return static_cast<int>(std::min<long long>(largest, 2147483647LL));
}

std::vector<CChart::Slice> CChart::PieSlices(int s) const {
    std::vector<Slice> slices;
    if (s < 0 || s >= SeriesCount())
        return slices;
    double sum = 0;
    for (int j = 0; j < valuesPerSeries_; ++j) {
        const int v = series_[s]->Value(j);
        if (v > 0)
            sum += v;
    }
    // Leaves before the divisions below could divide by zero.
    if (sum <= 0)
        return slices;
    for (int j = 0; j < valuesPerSeries_; ++j) {
        const int v = series_[s]->Value(j);
        if (v > 0) {
            // Values 1, 1, 1 give 33 percent each, so the percentages may add up to less than 100.
            slices.push_back(Slice{j, v, v / sum, static_cast<int>(v * 100.0 / sum)});
        }
    }
    return slices;
}

bool CChart::HasPieData() const {
    for (int s = 0; s < SeriesCount(); ++s) {
        if (!PieSlices(s).empty())
            return true;
    }
    return false;
}

}  // namespace kestrel
