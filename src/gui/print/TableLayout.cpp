/*
 * Turns a table's cells into column widths and font sizes for one print device. MeasureTable walks
 * the cells once, adding up cached character widths, and keeps per column the largest widths and a
 * few of the texts that gave them. FitMeasuredTable hands the widths to FitTable and measures the
 * kept texts again at the size proposed, lowering the limit until they hold or no fit is left.
 * Both need a page of the same resolution, since the padding is partly counted in its dots.
 */
#include "gui/print/TableLayout.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cmath>

#include "gui/print/CPrintPage.h"

namespace kestrel {

namespace {

// Texts are measured at this size and scale with it; the widest are measured again exactly.
constexpr double kReferenceSize = 10;
// Cells kept per column for the exact check.
constexpr size_t kKept = 8;
// Sums of character widths may differ from a measured string by kerning and rounding.
constexpr double kSafety = 1.02;

// Decodes UTF-8 (invalid bytes as themselves) into code points.
void CodePoints(const std::string& text, std::vector<char32_t>& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow: 年 is E5 B9 B4, so two follow, and 0x05, 0x39
        // and 0x34 joined six bits at a time give U+5E74.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra == 3   ? (c & 0x07)
                      : extra == 2 ? (c & 0x0F)
                      : extra == 1 ? (c & 0x1F)
                                   : c;
        // A sequence cut off by the end of the text would read past it, so its lead byte is taken
        // alone and the loop moves on by one byte.
        if (i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0) && extra > 0) {
            extra = 0;
            cp = c;
        }
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
}

// Widths of single characters at the reference size, in inches.
class CharWidths {
public:
    // -1 marks a character not measured yet; a width of 0 is a result and is not measured again.
    explicit CharWidths(const CPrintPage& page) : page_(page) { ascii_.fill(-1); }
    double Of(char32_t cp) {
        if (cp < 128) {
            double& w = ascii_[cp];
            if (w < 0)
                w = Measure(cp);
            return w;
        }
        auto it = other_.constFind(cp);
        if (it != other_.constEnd())
            return *it;
        const double w = Measure(cp);
        other_.insert(cp, w);
        return w;
    }

private:
    double Measure(char32_t cp) const {
        return page_.TextWidthInches(QString::fromUcs4(&cp, 1), kReferenceSize);
    }
    const CPrintPage& page_;
    std::array<double, 128> ascii_{};
    QHash<char32_t, double> other_;
};

// Keeps the kKept largest (width, row) pairs.
struct Widest {
    // A heap with its smallest width in front, so a new cell is compared with one entry only; a
    // cell that ties with it is not taken in.
    std::vector<std::pair<double, size_t>> items;
    void Offer(double width, size_t row) {
        if (items.size() < kKept) {
            items.emplace_back(width, row);
            std::push_heap(items.begin(), items.end(), std::greater<>());
        } else if (width > items.front().first) {
            std::pop_heap(items.begin(), items.end(), std::greater<>());
            items.back() = {width, row};
            std::push_heap(items.begin(), items.end(), std::greater<>());
        }
    }
    double Max() const {
        double m = 0;
        for (const auto& [w, r] : items) m = std::max(m, w);
        return m;
    }
};

bool IsFigureCodePoint(char32_t c) {
    if (c < 128)
        return (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == ',' || c == '-' || c == '+' ||
               c == ':' || c == '/' || c == '%' || c == '(' || c == ')';
    return c == U'年' || c == U'月' || c == U'日' || c == U'号' || c == U'：' || c == U'－';
}

}  // namespace

bool IsFigureText(const std::string& text) {
    std::vector<char32_t> cps;
    CodePoints(text, cps);
    return !cps.empty() && std::all_of(cps.begin(), cps.end(), IsFigureCodePoint);
}

MeasuredTable MeasureTable(const TableContent& content, const CPrintPage& page) {
    MeasuredTable m;
    const size_t n = content.headings.size();
    m.columns.resize(n);
    m.widest.resize(n);
    m.widestTwoLines.resize(n);
    // Insets of two device dots on each side, the dot kept free in PrintCell, and air.
    m.padding = 0.04 + 5.0 / std::max(1, page.DpiX());
    CharWidths chars(page);
    std::vector<char32_t> cps;
    std::vector<double> prefix;
    for (size_t c = 0; c < n; ++c) {
        const QString heading = QString::fromStdString(content.headings[c]);
        m.headings.push_back(heading);
        // Kept per unit of font size: 1.5 inches at size 10 becomes 1.5 * 1.02 / 10 = 0.153. An
        // empty heading still claims the width of "Col 99".
        m.columns[c].heading =
            page.TextWidthInches(heading.isEmpty() ? QStringLiteral("Col 99") : heading,
                                 kReferenceSize, textflag::Bold) *
            kSafety / kReferenceSize;
        const bool mayWrap = c < content.mayWrap.size() && content.mayWrap[c];
        Widest one, two;
        for (size_t r = 0; r < content.rows; ++r) {
            const std::string& text = content.cell(r, c);
            if (text.empty())
                continue;
            CodePoints(text, cps);
            prefix.assign(cps.size() + 1, 0);
            for (size_t i = 0; i < cps.size(); ++i) prefix[i + 1] = prefix[i] + chars.Of(cps[i]);
            const double total = prefix.back();
            one.Offer(total, r);
            if (mayWrap) {
                // The narrowest column that holds the text in two lines, with a break tried
                // between any two characters: widths 3, 4, 5 give max(3, 9) = 9 and max(7, 5) = 7,
                // so 7. Figures and single characters keep their full width.
                double best = total;
                if (cps.size() > 1 && !IsFigureText(text)) {
                    for (size_t i = 1; i < cps.size(); ++i)
                        best = std::min(best, std::max(prefix[i], total - prefix[i]));
                }
                two.Offer(best, r);
            }
        }
        // Fetches the kept cells again by row, so that at most kKept texts are copied per list
        // however many rows there are; they come in heap order, not sorted.
        auto texts = [&](const Widest& w) {
            std::vector<QString> out;
            for (const auto& [width, row] : w.items)
                out.push_back(QString::fromStdString(content.cell(row, c)));
            return out;
        };
        m.widest[c] = texts(one);
        m.columns[c].single = one.Max() * kSafety / kReferenceSize;
        if (mayWrap) {
            m.widestTwoLines[c] = texts(two);
            m.columns[c].twoLines = two.Max() * kSafety / kReferenceSize;
        }
    }
    return m;
}

TableFit FitMeasuredTable(const MeasuredTable& table, const CPrintPage& page, double width,
                          double largest) {
    FitLimits limits;
    limits.largest = largest;
    limits.padding = table.padding;
    const double dot = 1.0 / std::max(1, page.DpiX());
    // Ends with a fit whose exact widths hold or with FitTable's refusal, so the caller has to
    // look at fits.
    for (;;) {
        const TableFit fit = FitTable(table.columns, width, limits);
        if (!fit.fits)
            return fit;
        bool holds = true;
        for (size_t c = 0; c < table.columns.size() && holds; ++c) {
            // Two dots of the padding are given back as tolerance: at 200 dpi the padding is 0.04
            // + 0.025 = 0.065, so a column of 1.5 inches has room for 1.445.
            const double room = fit.widths[c] - table.padding + 2 * dot;
            if (page.TextWidthInches(table.headings[c], fit.headingSize, textflag::Bold) > room)
                holds = false;
            for (const QString& text : table.widest[c]) {
                if (!holds)
                    break;
                if (page.TextWidthInches(text, fit.bodySize) <= room)
                    continue;
                // A text too wide for one line passes just where the column wraps and the page's
                // own breaking gives two lines.
                holds = fit.wraps[c] && page.TwoLines(text, room, fit.bodySize).size() == 2;
            }
            if (fit.wraps[c]) {
                for (const QString& text : table.widestTwoLines[c]) {
                    if (holds && page.TextWidthInches(text, fit.bodySize) > room)
                        holds = page.TwoLines(text, room, fit.bodySize).size() == 2;
                }
            }
        }
        if (holds)
            return fit;
        // Goes down from the size just tried, not from the old limit: with a limit of 11 and a fit
        // at 9, the next try starts one step below 9.
        limits.largest = fit.bodySize - limits.step;
    }
}

}  // namespace kestrel
