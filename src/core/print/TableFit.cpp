#include "core/print/TableFit.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

// A hair of tolerance for sums of measured widths.
constexpr double kTolerance = 1e-9;

bool CanWrap(const FitColumn& c) {
    return c.twoLines > 0 && c.twoLines < c.single;
}

// Widths that add up to `width` from the needs: the wrapping columns that need least to stay on
// one line get it first (so that as few columns wrap as can), then every column gets a share of
// what is left in proportion to its width.
std::vector<double> Spread(const std::vector<double>& need, const std::vector<double>& oneLine,
                           double width) {
    std::vector<double> out = need;
    double slack = width;
    for (double n : need) slack -= n;
    std::vector<size_t> order;
    for (size_t i = 0; i < need.size(); ++i)
        if (oneLine[i] > need[i])
            order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return oneLine[a] - need[a] < oneLine[b] - need[b]; });
    for (size_t i : order) {
        const double more = oneLine[i] - need[i];
        if (more > slack)
            break;
        out[i] += more;
        slack -= more;
    }
    double sum = 0;
    for (double w : out) sum += w;
    if (slack > 0 && sum > 0) {
        for (double& w : out) w += slack * w / sum;
    } else if (slack > 0 && !out.empty()) {
        for (double& w : out) w += slack / double(out.size());
    }
    return out;
}

}  // namespace

TableFit FitTable(const std::vector<FitColumn>& columns, double width, const FitLimits& limits) {
    TableFit fit;
    if (columns.empty() || width <= 0)
        return fit;
    const bool anyWrap = std::any_of(columns.begin(), columns.end(), CanWrap);
    const double step = limits.step > 0 ? limits.step : 0.5;
    // Whether the columns fit on one line at size s (headings as below).
    auto oneLineFits = [&](double s) {
        if (s < limits.smallest - kTolerance)
            return false;
        for (double h = std::min(limits.headingLargest, s + step);
             h >= std::max(limits.smallest, s - 1) - kTolerance; h -= step) {
            double sum = 0;
            for (const FitColumn& c : columns)
                sum += std::max(c.single * s, c.heading * h) + limits.padding;
            if (sum <= width + kTolerance)
                return true;
        }
        return false;
    };
    for (double s = limits.largest; s >= limits.smallest - kTolerance; s -= step) {
        for (const bool wrap : {false, true}) {
            if (wrap && !anyWrap)
                continue;
            // Two-line rows take twice the paper, and the listings have thousands of rows: the
            // texts wrap only where one line would not fit even at the readable size.
            if (wrap && oneLineFits(std::min(s, kReadableSize)))
                continue;
            const double headingTop = std::min(limits.headingLargest, s + step);
            const double headingLow = std::max(limits.smallest, s - 1);
            for (double h = headingTop; h >= headingLow - kTolerance; h -= step) {
                std::vector<double> need(columns.size()), oneLine(columns.size());
                double sum = 0;
                for (size_t i = 0; i < columns.size(); ++i) {
                    const FitColumn& c = columns[i];
                    const double heading = c.heading * h;
                    const double body = (wrap && CanWrap(c) ? c.twoLines : c.single) * s;
                    need[i] = std::max(body, heading) + limits.padding;
                    oneLine[i] = std::max(c.single * s, heading) + limits.padding;
                    sum += need[i];
                }
                if (sum > width + kTolerance)
                    continue;
                fit.fits = true;
                fit.bodySize = s;
                fit.headingSize = h;
                fit.widths = Spread(need, oneLine, width);
                fit.wraps.assign(columns.size(), false);
                for (size_t i = 0; i < columns.size(); ++i) {
                    fit.wraps[i] =
                        wrap && CanWrap(columns[i]) && fit.widths[i] + kTolerance < oneLine[i];
                }
                fit.twoLineRows =
                    std::find(fit.wraps.begin(), fit.wraps.end(), true) != fit.wraps.end();
                return fit;
            }
        }
    }
    return fit;
}

int PreferredOrientation(const std::vector<FitColumn>& columns, double portraitWidth,
                         double landscapeWidth, const FitLimits& limits) {
    const TableFit portrait = FitTable(columns, portraitWidth, limits);
    if (portrait.fits && portrait.bodySize >= kReadableSize - kTolerance)
        return 1;
    const TableFit landscape = FitTable(columns, landscapeWidth, limits);
    if (landscape.fits && (!portrait.fits || landscape.bodySize > portrait.bodySize))
        return 2;
    return 1;
}

}  // namespace kestrel
