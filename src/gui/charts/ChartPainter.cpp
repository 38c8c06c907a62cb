/*
 * Lays out and paints a chart with the same code for the screen, in pixels, and for paper, in
 * twips. Draw and Print prepare the painter (origin, scale, clip) and hand it to a Renderer that
 * lives for one Run. Run works from the outside in: title, axis fonts, plot edges, legend, and
 * then a check that enough room is left. Only after that do the axes and the bars, lines or pies
 * go on. Each step leaves its measures in members that the later steps read, so their order
 * matters.
 */
#include "gui/charts/ChartPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/charts/CChart.h"
#include "core/charts/ChartFigures.h"

namespace kestrel {

namespace {

// The core's texts are read as UTF-8, which is what fromStdString expects, so Chinese titles and
// names come through intact.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QColor ToQColor(ChartColor c) {
    return QColor(c.red, c.green, c.blue);
}

// The value axis as drawn: ticks of one step from the minimum up to tick count * step, which
// is at least the maximum. A stacked chart whose stacks rise above the maximum gets a range
// that holds its highest stack, so that no segment leaves the plot.
struct Axis {
    // The minimum may be negative, when the axis takes in losses. Step and ticks are at least 1 in
    // an axis from AxisOf, because Scale divides by their product.
    int minimum = 0;
    int step = 1;
    int ticks = 1;
    double Span() const { return static_cast<double>(step) * ticks; }
    int Top() const { return minimum + step * ticks; }
};

// Takes the chart's own range and widens it for stacked types only, since there the sums reach the
// axis and not the single values. With a range of 0 to 50 and a stack of 30 and 40, high is 70. If
// RoundStep gives 20, the top is rounded up to 80 and the axis gets 4 ticks.
Axis AxisOf(const CChart& chart) {
    Axis axis{chart.Minimum(), std::max(chart.TickStep(), 1), std::max(chart.TickCount(), 1)};
    if (CChart::IsStackedType(chart.Type())) {
        // Stacks of positive values above the zero line, of negative ones below it.
        int high = 0, low = 0;
        // Each series is one stack. Gains and losses are summed apart because they are drawn in
        // opposite directions from zero: 30, -15 and 40 reach up to 70 and down to -15, not to a
        // net 55.
        for (int s = 0; s < chart.SeriesCount(); ++s) {
            int up = 0, down = 0;
            for (int j = 0; j < chart.ValuesPerSeries(); ++j) {
                const int v = chart.Series(s).Value(j);
                (v > 0 ? up : down) += v;
            }
            high = std::max(high, up);
            low = std::min(low, down);
        }
        if (high > axis.Top() || low < axis.minimum) {
            // The new range also covers the old one, so widening for a high stack does not cut off
            // the lower end, or the other way round.
            high = std::max(high, axis.Top());
            low = std::min(low, axis.minimum);
            axis.step = CChart::RoundStep(double(high) - low);
            // Both ends are rounded outwards to whole steps, which also puts zero on a tick. With
            // low -15, high 70 and a step of 20, the minimum becomes -20, the top 80 and the ticks
            // (80 + 20) / 20 = 5.
            axis.minimum = static_cast<int>(std::floor(double(low) / axis.step)) * axis.step;
            const int top = static_cast<int>(std::ceil(double(high) / axis.step)) * axis.step;
            axis.ticks = std::max(1, (top - axis.minimum) / axis.step);
        }
    }
    return axis;
}

class Renderer {
public:
    // All distances are multiples of u_: one pixel on the screen, 20 twips (one point) in print.
    // The axis is worked out once here, so ticks, labels and bars share the same range even when a
    // stack has widened it.
    Renderer(const CChart& chart, QPainter& painter, double width, double height, bool print)
        : c_(chart),
          p_(painter),
          w_(width),
          h_(height),
          print_(print),
          u_(print ? 20.0 : 1.0),
          axis_(AxisOf(chart)),
          n_(chart.SeriesCount()),
          m_(chart.ValuesPerSeries()) {}

    void Run() {
        if (!print_) {
            p_.setPen(QPen(Qt::black, 1));
            p_.setBrush(Qt::white);
            p_.drawRect(QRectF(0, 0, w_ - 1, h_ - 1));
        }
        // On the screen a strip of 5 units at the right and 20 at the bottom stays free; print
        // uses the whole frame. A view of 600 by 400 pixels thus lays out in 595 by 380. The title
        // comes next because its lower edge decides where the plot may begin.
        dw_ = w_ - (print_ ? 0 : 5 * u_);
        dh_ = h_ - (print_ ? 0 : 20 * u_);
        DrawTitle();
        const bool pie = CChart::IsPieType(c_.Type());
        if (pie) {
            x0_ = 5 * u_;
            top_ = titleBottom_ + 10 * u_;
            y0_ = dh_ - 5 * u_;
        } else {
            // The fonts must be measured before x0_ is set, since the left edge leaves room for
            // the turned axis title and the widest value label, with 10 units around each. With a
            // height dh_ of 380 and the title ending at 38, y0_ is 330 and top_ is 50, which
            // leaves a plot 280 high.
            PrepareAxisFonts();
            x0_ = 10 * u_ + yTitleHeight_ + 10 * u_ + valueLabelWidth_ + 10 * u_;
            y0_ = dh_ - 50 * u_;
            top_ = std::max(40 * u_, titleBottom_ + 12 * u_);
        }
        H_ = y0_ - top_;
        W_ = dw_ - x0_ - 5 * u_;
        // The legend is laid out first and drawn only when the chart has room: a chart too
        // small for its plot shows the message alone.
        const bool legend = c_.LegendShown() && m_ > 0;
        // The legend takes its width from the plot, so W_ is set again from the legend's left
        // edge. Without values there is no legend, and LayOutLegend relies on at least one value
        // because it divides by the number of columns.
        LegendLayout key;
        if (legend) {
            key = LayOutLegend();
            W_ = key.left - x0_ - 10 * u_;
        }
        const bool tooSmall = W_ < 40 * u_ || H_ < 40 * u_ || (legend && !key.legible) ||
                              (pie && PieRadius() < 3 * u_);
        // This return also guards the divisions by n_ in the drawing methods, so it has to stay
        // ahead of them. A chart without series gets the text for no records even when it is too
        // small as well.
        if (tooSmall || n_ == 0) {
            Message(n_ == 0 ? QString::fromUtf8(kNoRecordsText) : ChartPainter::TooSmallText());
            return;
        }
        if (legend)
            DrawLegend(key);
        if (pie) {
            DrawPies(c_.Type() == CChart::Pie3D);
            return;
        }
        const bool threeD = CChart::Is3DType(c_.Type());
        // The axes come before the marks, so the marks paint over them. DrawAxes3D also takes the
        // depth out of W_ and H_, and the bars and ribbons must be placed with those reduced
        // sizes.
        if (threeD) {
            DrawAxes3D();
        } else {
            DrawAxesFlat();
        }
        switch (c_.Type()) {
            case CChart::Bars:
                DrawBars(false);
                break;
            case CChart::Bars3D:
                DrawBars(true);
                break;
            case CChart::Lines:
                DrawLines();
                break;
            case CChart::Lines3D:
                DrawLines3D();
                break;
            case CChart::StackedBars:
                DrawStacked(false);
                break;
            case CChart::StackedBars3D:
                DrawStacked(true);
                break;
            default:
                break;
        }
        // The zero line comes last so that bars starting on it do not hide it.
        DrawZeroLine();
    }

private:
    // The height is in the painter's own units, pixels or twips, and so is set as a pixel size, at
    // least 1 because Qt refuses zero. The further families stand in where the first is missing or
    // lacks the Chinese characters.
    QFont Font(double height, bool bold, bool serif = false) const {
        QFont f;
        if (serif) {
            f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("DejaVu Serif"),
                           QStringLiteral("WenQuanYi Micro Hei")});
        } else {
            f.setFamilies({QStringLiteral("Arial"), QStringLiteral("WenQuanYi Micro Hei"),
                           QStringLiteral("DejaVu Sans")});
        }
        f.setPixelSize(std::max(1, static_cast<int>(height)));
        f.setBold(bold);
        return f;
    }

    // Measured against the painter's device, so that layout and drawing agree on the size of a
    // text on that device.
    double TextWidth(const QFont& f, const QString& text) const {
        return QFontMetricsF(f, p_.device()).horizontalAdvance(text);
    }
    double TextHeight(const QFont& f) const { return QFontMetricsF(f, p_.device()).height(); }

    // Writes text with its top left corner at (x, y).
    void Text(double x, double y, const QString& text) {
        // drawText places the baseline, so the ascent is added to get from the top edge to it. The
        // painter's current font counts here: set the font a text was measured with before
        // calling.
        const QFontMetricsF fm(p_.font(), p_.device());
        p_.drawText(QPointF(x, y + fm.ascent()), text);
    }

    // The font shrinks in steps of 2 from start until text fits into room.
    QFont Fitting(const QString& text, double start, double room, bool bold, bool serif) const {
        // Shrinking ends at 8 units, whether the text fits by then or not. A title starting at 24
        // tries 24, 22, 20 and so on down to 8, and at 8 it may still be wider than the room.
        double height = start;
        QFont f = Font(height, bold, serif);
        while (height > 8 * u_ && TextWidth(f, text) > room) {
            height -= 2 * u_;
            f = Font(height, bold, serif);
        }
        return f;
    }

    // Centred in the space below the title, so the title stays readable. The area is at least 20
    // units high, which leaves a place for the text even in a very low view.
    void Message(const QString& text) {
        p_.setPen(Qt::black);
        p_.setFont(Fitting(text, 16 * u_, dw_ - 4 * u_, true, false));
        const QRectF area(0, titleBottom_, w_, std::max(dh_ - titleBottom_, 20 * u_));
        p_.drawText(area, Qt::AlignCenter, text);
    }

    // Sets titleBottom_, which the plot, the legend, the messages and the pie labels all measure
    // from. The height of one line is counted even when the title is empty.
    void DrawTitle() {
        const QString title = Q(c_.Title());
        const QFont f = Fitting(title, 24 * u_, dw_, true, print_);
        p_.setFont(f);
        p_.setPen(Qt::black);
        const double width = TextWidth(f, title);
        Text(w_ / 2 - width / 2, 10 * u_, title);
        titleBottom_ = 10 * u_ + TextHeight(f);
    }

    void PrepareAxisFonts() {
        valueFont_ = Font(12 * u_, true);
        valueLabelWidth_ = 0;
        for (int label : TickLabels())
            valueLabelWidth_ =
                std::max(valueLabelWidth_, TextWidth(valueFont_, QString::number(label)));
        groupFont_ = Font(12 * u_, true);
        // The axis titles shrink from 16 until they fit beside and below the plot.
        const double plotHeight = dh_ - 50 * u_ - std::max(40 * u_, titleBottom_ + 12 * u_);
        // The vertical title is turned by a quarter, so its length must fit the height of the plot
        // and its height takes up width. The plot height above repeats the sums Run makes for y0_
        // and top_; change both together. An empty title takes no width.
        yTitleFont_ =
            Fitting(Q(c_.YAxisTitle()), 16 * u_, std::max(plotHeight, 10 * u_), true, false);
        yTitleHeight_ = c_.YAxisTitle().empty() ? 0 : TextHeight(yTitleFont_);
        xTitleFont_ = Font(16 * u_, true);
    }

    std::vector<int> TickLabels() const {
        std::vector<int> labels;
        for (int i = 1; i <= axis_.ticks; ++i) labels.push_back(i * axis_.step + axis_.minimum);
        return labels;
    }

    // Height units per value unit of the value axis.
    double Scale() const {
        // Types other than Bars3D and Lines3D keep 10 units free above the highest tick. In a plot
        // 280 high with an axis from 0 to 50, flat bars get 270 / 50 = 5.4 units per value. H_ is
        // read at each call, so in 3D this holds only after DrawAxes3D has shortened it.
        const bool full = c_.Type() == CChart::Bars3D || c_.Type() == CChart::Lines3D;
        const double margin = full ? 0 : 10 * u_;
        return (H_ - margin) / axis_.Span();
    }

    // Where a value stands: the height above the plot's lower edge in real numbers, within
    // the plot.
    double Level(double v) const {
        // y grows downwards on the painter, so the height is taken off y0_. At 5.4 units per value
        // and y0_ at 330, the value 20 stands at 330 - 108 = 222. Values outside the axis are held
        // at the edge of the plot.
        const double h = std::clamp((v - axis_.minimum) * Scale(), 0.0, H_);
        return y0_ - h;
    }
    // The zero line, where bars start (the lower edge unless the axis takes in a loss).
    double Zero() const { return Level(std::max(0, axis_.minimum)); }
    // The extent of a value's bar from `base`, upwards for a gain and downwards for a loss, at
    // least one unit for a value that is not zero, never beyond the plot.
    QRectF Bar(double left, double width, int v, double base) const {
        // One unit is the least height, so a small sale beside very large ones can still be seen:
        // at 0.02 units per value, a 3 would be 0.06 high and is drawn 1 high. A zero keeps a
        // height of zero.
        double h = std::abs(double(v)) * Scale();
        if (v != 0 && h < u_)
            h = u_;
        const double top = v >= 0 ? std::max(base - h, y0_ - H_) : base;
        const double bottom = v >= 0 ? base : std::min(base + h, y0_);
        return QRectF(left, top, width, std::max(0.0, bottom - top));
    }

    // The zero line across the plot when the axis reaches below it.
    void DrawZeroLine() {
        if (axis_.minimum >= 0)
            return;
        p_.setPen(QPen(Qt::black, std::max(1.0, u_)));
        p_.drawLine(QPointF(x0_, Zero()), QPointF(x0_ + W_, Zero()));
    }

    // Every how many labels one is written so that neighbours do not overlap.
    static int LabelStride(double labelExtent, double spacing) {
        // Labels 40 wide at a spacing of 15 give 40 / 15 rounded up, so every third one is
        // written. The early return avoids a division by zero.
        if (spacing <= 0)
            return 1;
        return std::max(1, static_cast<int>(std::ceil(labelExtent / spacing)));
    }

    // The measures of the legend, worked out without painting. Run needs the width before it knows
    // whether the chart has room at all, and DrawLegend then uses the same numbers and the already
    // shortened texts.
    struct LegendLayout {
        QFont text, caption;
        std::vector<QString> texts;
        double longest = 0, rowHeight = 0, sample = 0, captionRoom = 0, columnWidth = 0;
        double boxWidth = 0, boxHeight = 0, left = 0, top = 0;
        int perColumn = 1;
        bool legible = true;  // every text keeps at least a few characters
    };

    // The legend box at the right: never wider than a third of the chart; its texts go down
    // in size and are then shortened (with an ellipsis) until it is not.
    LegendLayout LayOutLegend() const {
        LegendLayout l;
        l.caption = print_ ? Font(240, false, true) : Font(16 * u_, true);
        l.sample = 25 * u_;
        l.captionRoom = 26 * u_;
        // A third of the width is the limit the sizes are tried against. On the screen the loop
        // tries 12, 11, 10 and 9 units; in print it tries 200, 180 and 160 twips, since the next,
        // 140, would be below 150. The size test in the loop makes sure that it ends.
        const double most = dw_ / 3;
        const double start = print_ ? 200 : 12 * u_, smallest = print_ ? 150 : 9 * u_;
        for (int k = 0; k < m_; ++k) l.texts.push_back(Q(c_.LegendText(k)));
        int columns = 1;
        for (double size = start;; size -= u_) {
            l.text = print_ ? Font(size, false, true) : Font(size, true);
            l.longest = 0;
            for (const QString& t : l.texts) l.longest = std::max(l.longest, TextWidth(l.text, t));
            l.rowHeight = std::max(std::min(18 * u_, size * 1.5), TextHeight(l.text) + 4 * u_);
            // The title's height is taken off twice, and the room is at least one row and the
            // caption, so that perColumn has something to divide.
            const double room = std::max(dh_ - 2 * titleBottom_, l.rowHeight + l.captionRoom);
            // Rows that do not fit in the height go on in further columns.
            l.perColumn = std::max(1, static_cast<int>((room - l.captionRoom) / l.rowHeight));
            columns = (m_ + l.perColumn - 1) / l.perColumn;
            // The rows are spread evenly once the number of columns is known: with 10 values and
            // room for 7 rows there are 2 columns, and each then gets 5 rows instead of 7 and 3.
            l.perColumn = (m_ + columns - 1) / columns;
            const double fixed = 5 * u_ + 10 * u_ + l.sample + 5 * u_;
            if (columns * (fixed + l.longest) + 5 * u_ <= most || size - u_ < smallest) {
                if (columns * (fixed + l.longest) + 5 * u_ > most) {
                    // What is left for a text once the fixed 45 units of its column are taken off.
                    // At a limit of 200 units, one column leaves (200 - 5) / 1 - 45 = 150 for the
                    // text and two leave 52.5.
                    const double allowed = std::max(4 * u_, (most - 5 * u_) / columns - fixed);
                    const QFontMetricsF metrics(l.text, p_.device());
                    for (QString& t : l.texts) {
                        // The length before shortening is kept because a name that is short by
                        // itself stays legible; only a name cut down to less than five characters,
                        // the ellipsis included, makes Run show the message instead.
                        const qsizetype full = t.size();
                        t = metrics.elidedText(t, Qt::ElideRight, allowed);
                        // "…" and fewer than four characters say nothing of the goods.
                        if (t.size() < full && t.size() < 5)
                            l.legible = false;
                    }
                    // Measured again after shortening, since the column width and the place of the
                    // colour samples follow the longest text as written.
                    l.longest = 0;
                    for (const QString& t : l.texts)
                        l.longest = std::max(l.longest, TextWidth(l.text, t));
                }
                l.columnWidth = fixed + l.longest;
                break;
            }
        }
        l.boxWidth = std::max(columns * l.columnWidth + 5 * u_,
                              TextWidth(l.caption, QStringLiteral("图例")) + 20 * u_);
        l.boxHeight = l.perColumn * l.rowHeight + l.captionRoom + 4 * u_;
        const double right = dw_ - 5 * u_;
        l.left = right - l.boxWidth;
        // On the screen half of the title's height is added, which centres the box between the
        // title and the lower edge. In print it is centred on the full height.
        l.top = dh_ / 2 - l.boxHeight / 2 + (print_ ? 0 : titleBottom_ / 2);
        return l;
    }

    void DrawLegend(const LegendLayout& l) {
        p_.setPen(QPen(Qt::black, std::max(1.0, u_)));
        p_.setBrush(Qt::white);
        p_.drawRect(QRectF(l.left, l.top, l.boxWidth, l.boxHeight));
        p_.setFont(l.caption);
        Text(l.left + l.boxWidth / 2 - TextWidth(l.caption, QStringLiteral("图例")) / 2,
             l.top + 3 * u_, QStringLiteral("图例"));
        p_.setFont(l.text);
        const double textHeight = TextHeight(l.text);
        const double sampleHeight = std::min(12 * u_, textHeight);
        for (int k = 0; k < m_; ++k) {
            // The entries run down a column before the next begins: with 5 per column, entry 7
            // stands in column 1, row 2, both counted from 0.
            const double x = l.left + 5 * u_ + (k / l.perColumn) * l.columnWidth;
            const double y = l.top + l.captionRoom + (k % l.perColumn) * l.rowHeight;
            p_.setPen(Qt::black);
            Text(x, y, l.texts[size_t(k)]);
            const double sampleTop = y + (textHeight - sampleHeight) / 2;
            p_.setPen(Qt::NoPen);
            // The colour goes by the value's index, the same as for bars, lines and slices. The
            // samples start behind the longest text, so they line up within a column.
            p_.setBrush(ToQColor(c_.ColorOf(k)));
            p_.drawRect(QRectF(x + l.longest + 10 * u_, sampleTop, l.sample, sampleHeight));
        }
        p_.setBrush(Qt::NoBrush);
    }

    void DrawAxisTitles() {
        p_.setPen(Qt::black);
        const QString y = Q(c_.YAxisTitle());
        if (!y.isEmpty()) {
            p_.setFont(yTitleFont_);
            const QFontMetricsF fm(yTitleFont_, p_.device());
            p_.save();
            // After the turn by -90 degrees the text runs upwards from the origin. The origin
            // therefore lies half a text length below the middle of the plot, and the ascent moves
            // the baseline right so that the letters start 10 units from the edge. The restore
            // below undoes the turn for everything drawn later.
            p_.translate(10 * u_ + fm.ascent(), top_ + H_ / 2 + fm.horizontalAdvance(y) / 2);
            p_.rotate(-90);
            p_.drawText(QPointF(0, 0), y);
            p_.restore();
        }
        const QString x = Q(c_.XAxisTitle());
        if (!x.isEmpty()) {
            const QFont f = Fitting(x, 16 * u_, std::max(W_, 10 * u_), true, false);
            p_.setFont(f);
            Text(x0_ + W_ / 2 - TextWidth(f, x) / 2, dh_ - 11 * u_ - 4 * u_, x);
        }
    }

    // Right-aligned 10 units left of the axis and centred on its tick, so numbers of different
    // length end on one line.
    void DrawValueLabel(int label, double y) {
        const QString text = QString::number(label);
        p_.setFont(valueFont_);
        p_.setPen(Qt::black);
        Text(x0_ - TextWidth(valueFont_, text) - 10 * u_, y - TextHeight(valueFont_) / 2, text);
    }

    // The series labels under the groups, centred on xs; some are left out where they would
    // touch their neighbours.
    void DrawGroupLabels(const std::vector<double>& xs, double spacing) {
        double widest = 0;
        for (int s = 0; s < n_; ++s)
            widest = std::max(widest, TextWidth(groupFont_, Q(c_.Series(s).Label())));
        // The widest label sets the stride for all, with 6 units of air: at 60 wide and groups 25
        // apart, 66 / 25 gives 3, and the series 0, 3, 6 and so on are named.
        const int stride = LabelStride(widest + 6 * u_, spacing);
        p_.setFont(groupFont_);
        p_.setPen(Qt::black);
        for (int s = 0; s < n_; s += stride) {
            const QString label = Q(c_.Series(s).Label());
            Text(xs[s] - TextWidth(groupFont_, label) / 2, y0_ + 8 * u_, label);
        }
    }

    void DrawAxesFlat() {
        p_.setPen(QPen(Qt::black, 2 * u_));
        p_.drawLine(QPointF(x0_, y0_), QPointF(x0_, y0_ - H_));
        p_.drawLine(QPointF(x0_, y0_), QPointF(x0_ + W_, y0_));
        DrawAxisTitles();
        const double k = Scale();
        const int stride = LabelStride(TextHeight(valueFont_), axis_.step * k);
        // The lower end of the axis gets a tick and a number only when it lies below zero. Every
        // tick is drawn, but numbers are left out when the steps are closer than a line of text:
        // at 14 high and 10.8 apart, every second one is written.
        for (int i = axis_.minimum < 0 ? 0 : 1; i <= axis_.ticks; ++i) {
            const double y = y0_ - i * axis_.step * k;
            p_.setPen(QPen(Qt::black, std::max(1.0, u_)));
            p_.drawLine(QPointF(x0_ - 3 * u_, y), QPointF(x0_ + 3 * u_, y));
            if (i % stride == 0)
                DrawValueLabel(i * axis_.step + axis_.minimum, y);
        }
        const double g = W_ / n_;
        std::vector<double> xs;
        for (int s = 1; s <= n_; ++s) {
            // Each group is W_ / n_ wide and has its tick in its middle, the same middle the bars
            // and points use, so label, tick and marks line up.
            const double x = x0_ + g * s - g / 2;
            xs.push_back(x);
            p_.setPen(QPen(Qt::black, std::max(1.0, u_)));
            p_.drawLine(QPointF(x, y0_ - 3 * u_), QPointF(x, y0_ + 3 * u_));
        }
        DrawGroupLabels(xs, g);
    }

    // Draws the back edges first, then the front ones, shifted by the depth d_ to the left and
    // down. x0_ and y0_ end where they began, but W_ and H_ stay shorter by d_, so that a mark
    // pushed back by the full depth still fits. With H_ at 280 and a fraction of 0.1, d_ is 28 and
    // H_ becomes 252. Call it once per run: a second call would shorten the plot again.
    void DrawAxes3D() {
        d_ = H_ * c_.DepthFraction();
        y0_ -= d_;
        x0_ += d_;
        W_ -= d_;
        H_ -= d_;
        const QPen wall(Qt::black, 2 * u_);
        p_.setPen(wall);
        p_.drawLine(QPointF(x0_, y0_), QPointF(x0_, y0_ - H_));
        p_.drawLine(QPointF(x0_, y0_), QPointF(x0_ + W_, y0_));
        x0_ -= d_;
        y0_ += d_;
        const double d = d_;
        p_.drawLine(QPointF(x0_, y0_ + 0.2 * d), QPointF(x0_, y0_ - H_));
        p_.drawLine(QPointF(x0_ - 0.2 * d, y0_), QPointF(x0_ + W_, y0_));
        p_.drawLine(QPointF(x0_, y0_), QPointF(x0_ + d, y0_ - d));
        p_.drawLine(QPointF(x0_, y0_ - H_), QPointF(x0_ + d, y0_ - d - H_));
        p_.drawLine(QPointF(x0_ + W_, y0_), QPointF(x0_ + W_ + d, y0_ - d));
        p_.drawLine(QPointF(x0_ + d, y0_ - d - H_), QPointF(x0_ + W_ + d, y0_ - d - H_));
        p_.drawLine(QPointF(x0_ + W_ + d, y0_ - d - H_), QPointF(x0_ + W_ + d, y0_ - d));
        DrawAxisTitles();
        const double k = Scale();
        const double spacing = axis_.step * k;
        const int stride = LabelStride(TextHeight(valueFont_), spacing);
        for (int i = axis_.minimum < 0 ? 0 : 1; i <= axis_.ticks; ++i) {
            const double y = y0_ - i * spacing;
            p_.setPen(QPen(Qt::black, std::max(1.0, u_)));
            p_.drawLine(QPointF(x0_ - 0.2 * d, y), QPointF(x0_, y));
            p_.setPen(QPen(QColor(128, 128, 128), std::max(1.0, u_)));
            // The grey line runs back along the left wall from the front edge, up and right by the
            // same amount, which is the direction of depth for all 3D marks.
            p_.drawLine(QPointF(x0_, y), QPointF(x0_ + d, y - d));
            if (i % stride == 0)
                DrawValueLabel(i * axis_.step + axis_.minimum, y);
            const double half = y0_ - (i - 0.5) * spacing;
            p_.setPen(QPen(Qt::black, std::max(1.0, u_)));
            p_.drawLine(QPointF(x0_ - 0.2 * d, half), QPointF(x0_, half));
            p_.setPen(QPen(QColor(225, 225, 225), std::max(1.0, u_)));
            p_.drawLine(QPointF(x0_, half), QPointF(x0_ + d, half - d));
        }
        const double g = W_ / n_;
        std::vector<double> xs;
        p_.setPen(QPen(Qt::black, std::max(1.0, u_)));
        for (int s = 1; s <= n_; ++s) {
            // Here the ticks stand at the right edge of each group, not in its middle, so the
            // labels go half a group back to the left.
            const double x = x0_ + g * s;
            p_.drawLine(QPointF(x, y0_ + 0.2 * d), QPointF(x, y0_));
            p_.drawLine(QPointF(x, y0_), QPointF(x + d, y0_ - d));
            xs.push_back(x - g / 2);
        }
        DrawGroupLabels(xs, g);
    }

    // A bar face and its right side and top, each filled and framed in its own shade.
    void Block3D(const QRectF& front, ChartColor color, double depth) {
        // The side and the lid go right and up by depth from the front face. The pen has the
        // fill's colour, so the shades alone separate the faces. Callers draw from left to right,
        // so a bar's front covers the part of its left neighbour's side that lies behind it.
        const double l = front.left(), r = front.right(), t = front.top(), b = front.bottom();
        p_.setPen(QPen(ToQColor(color), 1));
        p_.setBrush(ToQColor(color));
        p_.drawRect(front);
        const QColor side = ToQColor(color.Darker(35));
        p_.setPen(QPen(side, 1));
        p_.setBrush(side);
        p_.drawPolygon(QPolygonF({QPointF(r, t), QPointF(r, b), QPointF(r + depth, b - depth),
                                  QPointF(r + depth, t - depth)}));
        const QColor lid = ToQColor(color.Lighter(35));
        p_.setPen(QPen(lid, 1));
        p_.setBrush(lid);
        p_.drawPolygon(QPolygonF({QPointF(l, t), QPointF(l + depth, t - depth),
                                  QPointF(r + depth, t - depth), QPointF(r, t)}));
    }

    // The narrowest bar still drawn: one device pixel.
    double MinimumWidth() const { return print_ ? u_ : 1.0; }

    void DrawBars(bool threeD) {
        const double g = W_ / n_;
        // The bars of a group share 60 per cent of its width, 80 in 3D, and the rest is the gap
        // between groups. A flat group 100 wide with 3 values gets bars of 20, starting 30 left of
        // its middle.
        const double b = std::max(g * (threeD ? 0.8 : 0.6) / m_, MinimumWidth());
        // The depth of a block is at most its width, so narrow bars do not vanish behind long
        // sides.
        const double depth = std::min(d_, b);
        for (int s = 1; s <= n_; ++s) {
            const double middle = x0_ + g * s - g / 2;
            const CChartSeries& series = c_.Series(s - 1);
            for (int j = 0; j < m_; ++j) {
                const int v = series.Value(j);
                const QRectF bar = Bar(middle - (m_ * b) / 2 + j * b, b, v, Zero());
                if (threeD) {
                    Block3D(bar, c_.ColorOf(j), depth);
                } else {
                    p_.setPen(QPen(Qt::black, std::max(1.0, u_ / 2)));
                    p_.setBrush(ToQColor(c_.ColorOf(j)));
                    p_.drawRect(bar);
                }
            }
        }
        p_.setBrush(Qt::NoBrush);
    }

    void DrawStacked(bool threeD) {
        const double g = W_ / n_;
        const double e = std::max(g * (threeD ? 0.8 : 0.6), MinimumWidth());
        const double depth = std::min(d_, e);
        for (int s = 1; s <= n_; ++s) {
            const double middle = x0_ + g * s - g / 2;
            const CChartSeries& series = c_.Series(s - 1);
            // The edges where the next gain and the next loss begin. Each moves to the drawn end
            // of its segment, so one raised to the least height of one unit pushes the next along
            // and is not covered. At 5.4 units per value, 10, -5 and 20 end 54 above, 27 below and
            // 162 above zero.
            double up = Zero(), down = Zero();
            for (int j = 0; j < m_; ++j) {
                const int v = series.Value(j);
                // A zero is skipped, since it would draw an outline, or in 3D a lid, without any
                // height.
                if (v == 0)
                    continue;
                const QRectF segment = Bar(middle - e / 2, e, v, v > 0 ? up : down);
                if (threeD) {
                    Block3D(segment, c_.ColorOf(j), depth);
                } else {
                    p_.setPen(QPen(Qt::black, std::max(1.0, u_ / 2)));
                    p_.setBrush(ToQColor(c_.ColorOf(j)));
                    p_.drawRect(segment);
                }
                (v > 0 ? up : down) = v > 0 ? segment.top() : segment.bottom();
            }
        }
        p_.setBrush(Qt::NoBrush);
    }

    // A stock chart (one series of goods, without a label) has nothing to join from group to
    // group: its line runs through its values, one after the other along the horizontal axis.
    // A sales chart of one period keeps its column of points.
    bool SingleSeriesLine() const { return n_ == 1 && m_ > 1 && c_.Series(0).Label().empty(); }

    void DrawLines() {
        const double g = W_ / n_;
        const double r = 3 * u_;
        if (SingleSeriesLine()) {
            const double step = W_ / m_;
            QPolygonF line;
            // The points are kept until the line is painted, so that the dots lie on top of it,
            // each in its own value's colour.
            std::vector<std::pair<QPointF, QColor>> dots;
            for (int j = 0; j < m_; ++j) {
                const int v = c_.Series(0).Value(j);
                const QPointF point(x0_ + step * j + step / 2, Level(v));
                line << point;
                dots.emplace_back(point, ToQColor(c_.ColorOf(j)));
            }
            p_.setPen(QPen(QColor(64, 64, 64), std::max(1.0, 1.5 * u_)));
            p_.drawPolyline(line);
            for (const auto& [point, color] : dots) {
                p_.setPen(QPen(Qt::black, std::max(1.0, u_ / 2)));
                p_.setBrush(color);
                p_.drawEllipse(point, r + u_, r + u_);
            }
            p_.setBrush(Qt::NoBrush);
            return;
        }
        // One line for each value index, running through all series. With a single series no line
        // is drawn and the points stand above each other in one column.
        for (int j = 0; j < m_; ++j) {
            const QColor color = ToQColor(c_.ColorOf(j));
            bool havePrevious = false;
            QPointF previous;
            for (int s = 1; s <= n_; ++s) {
                const int v = c_.Series(s - 1).Value(j);
                const QPointF point(x0_ + g * s - g / 2, Level(v));
                if (havePrevious) {
                    p_.setPen(QPen(color, 2 * u_));
                    p_.drawLine(previous, point);
                }
                p_.setPen(QPen(Qt::black, std::max(1.0, u_ / 2)));
                p_.setBrush(color);
                p_.drawEllipse(point, r, r);
                previous = point;
                havePrevious = true;
            }
        }
        p_.setBrush(Qt::NoBrush);
    }

    // One ribbon segment from last to point, its front edge moved back by f and its back
    // edge by b; the face is darker where it climbs steeply, lighter elsewhere.
    void RibbonSegment(QPointF last, QPointF point, double f, double b, ChartColor color) {
        const QPointF lf(last.x() + f, last.y() - f), lb(last.x() + b, last.y() - b);
        const QPointF pf(point.x() + f, point.y() - f), pb(point.x() + b, point.y() - b);
        // The run goes to the right and the rise upwards, so rise is above run only for a climb
        // steeper than 45 degrees: 50 up over 40 across gets the dark face, while a fall of any
        // size gets the light one. Both edges are moved up and right, and the ribbon is as wide as
        // f and b differ.
        const double run = point.x() - last.x();
        const double rise = last.y() - point.y();
        const QColor face = ToQColor(rise > run ? color.Darker(55) : color.Lighter(35));
        p_.setPen(QPen(Qt::black, std::max(1.0, u_)));
        p_.setBrush(face);
        p_.drawPolygon(QPolygonF({lf, lb, pb, pf}));
        p_.setPen(QPen(Qt::black, 2 * u_));
        p_.drawLine(lf, pf);
        p_.drawLine(lb, pb);
        p_.drawLine(lb, lf);
        p_.drawLine(pb, pf);
    }

    void DrawLines3D() {
        const double g = W_ / n_;
        if (SingleSeriesLine()) {
            const double step = W_ / m_;
            // The only ribbon takes the whole depth. Each piece has the colour of the value it
            // leads to, so the first value sets just the starting point.
            const double f = std::floor(d_), b = 0;
            bool started = false;
            QPointF last;
            for (int j = 0; j < m_; ++j) {
                const int v = c_.Series(0).Value(j);
                const QPointF point(x0_ + step * j + step / 2, Level(v));
                if (started)
                    RibbonSegment(last, point, f, b, c_.ColorOf(j));
                last = point;
                started = true;
            }
            p_.setBrush(Qt::NoBrush);
            return;
        }
        // The depth is shared out in lanes, one for each value. With a depth of 28 and 3 values a
        // lane is 9 wide: the first ribbon lies between 27 and 18, the second between 18 and 9,
        // the last between 9 and 0. The rearmost is painted first, so nearer ribbons cover it.
        const double q = std::floor(d_ / std::max(m_, 1));
        for (int j = 0; j < m_; ++j) {
            const double f = q * (m_ - j);
            const double b = q * (m_ - j - 1);
            bool started = false;
            QPointF last;
            for (int s = 1; s <= n_; ++s) {
                const int v = c_.Series(s - 1).Value(j);
                const QPointF point(x0_ + g * s - g / 2, Level(v));
                if (!started) {
                    // The ribbon begins at its first point; a single point is a short piece.
                    last = QPointF(point.x() - std::min(g / 4, 6 * u_), point.y());
                    started = true;
                }
                RibbonSegment(last, point, f, b, c_.ColorOf(j));
                last = point;
            }
        }
        p_.setBrush(Qt::NoBrush);
    }

    // The pies stand in a grid of cells, as many rows as give them the largest radius (one
    // row for a few pies, several when a row would make them small).
    struct PieLayout {
        int columns = 1;
        double cellWidth = 0, cellHeight = 0;
        double radius = 0;
        bool labels = true;
    };

    // A layout with percentage labels wins over any without, even if its pies are smaller. Take 4
    // pies in 600 by 280 with labelRoom 24 and gap 50: one row gives min(150, 256) / 2 - 50 = 25
    // with labels; two rows would give 8, below 12, so they drop the labels and reach 56. One row
    // is taken.
    PieLayout LayOutPies(double labelRoom, double gap) const {
        PieLayout best;
        // The start value lies below any real radius, so the first number of rows is taken
        // whatever it gives. Without series it is returned as it is, and Run then finds the chart
        // too small.
        best.radius = -1e9;
        best.labels = false;
        for (int rows = 1; rows <= n_; ++rows) {
            PieLayout layout;
            layout.columns = (n_ + rows - 1) / rows;
            layout.cellWidth = W_ / layout.columns;
            layout.cellHeight = H_ / rows;
            const double half = std::min(layout.cellWidth, layout.cellHeight - labelRoom) / 2;
            layout.radius = half - gap;
            if (layout.radius < 12 * u_) {
                layout.labels = false;
                layout.radius = half - 2 * u_;
            }
            const bool better = (layout.labels && !best.labels) ||
                                (layout.labels == best.labels && layout.radius > best.radius);
            if (better)
                best = layout;
        }
        return best;
    }

    // The radius the pies get in the plot area.
    double PieRadius() const {
        const QFont labelFont = Font(12 * u_, true);
        const double t = TextHeight(labelFont);
        const double gap =
            std::max(TextWidth(labelFont, QStringLiteral("100%")) + 14 * u_, t + 10 * u_);
        bool anyLabel = false;
        for (int s = 0; s < n_; ++s) anyLabel = anyLabel || !c_.Series(s).Label().empty();
        return LayOutPies(anyLabel ? t + 10 * u_ : 0, gap).radius;
    }

    void DrawPies(bool threeD) {
        if (!c_.HasPieData()) {
            Message(QString::fromUtf8(kNoRecordsText));
            return;
        }
        const QFont labelFont = Font(12 * u_, true);
        const double t = TextHeight(labelFont);
        const double gap =
            std::max(TextWidth(labelFont, QStringLiteral("100%")) + 14 * u_, t + 10 * u_);
        bool anyLabel = false;
        for (int s = 0; s < n_; ++s) anyLabel = anyLabel || !c_.Series(s).Label().empty();
        const double labelRoom = anyLabel ? t + 10 * u_ : 0;
        const PieLayout layout = LayOutPies(labelRoom, gap);
        const double r = layout.radius;
        if (r < 3 * u_) {
            Message(ChartPainter::TooSmallText());
            return;
        }
        // Shared by all pies, so that a percentage also keeps clear of those of the neighbouring
        // pies.
        std::vector<QRectF> written;
        for (int s = 0; s < n_; ++s) {
            const int row = s / layout.columns, column = s % layout.columns;
            const double cx = x0_ + layout.cellWidth * column + layout.cellWidth / 2;
            // The pie is centred in its cell without the strip kept at the bottom for the series
            // label.
            const double cy = top_ + layout.cellHeight * row + (layout.cellHeight - labelRoom) / 2;
            const QRectF square(cx - r, cy - r, 2 * r, 2 * r);
            const auto slices = c_.PieSlices(s);
            if (threeD) {
                // The body is a stack of darker pies, one unit apart to the right and down,
                // painted from the farthest to the nearest with the face last. A radius of 60 with
                // a fraction of 0.1 gives 6 layers; in print a radius of 1200 twips gives 6 as
                // well, because the division by u_ counts units.
                const int depth = std::max(2, static_cast<int>(r * c_.DepthFraction() / u_));
                for (int i = depth; i >= 1; --i) {
                    const double offset = i * u_;
                    DrawSlices(slices, square.translated(offset, offset), 35);
                }
            }
            DrawSlices(slices, square, 0);
            const double body =
                threeD ? std::max(2, static_cast<int>(r * c_.DepthFraction() / u_)) * u_ : 0;
            if (layout.labels)
                DrawSliceLabels(slices, square, labelFont, body, written);
            const QString label = Q(c_.Series(s).Label());
            if (!label.isEmpty()) {
                p_.setFont(labelFont);
                p_.setPen(Qt::black);
                const double y = cy + r + (layout.labels ? gap / 2 : 4 * u_);
                Text(cx - TextWidth(labelFont, label) / 2, y, label);
            }
        }
    }

    // The slices start at the pie's leftmost point and follow each other counterclockwise.
    void DrawSlices(const std::vector<CChart::Slice>& slices, const QRectF& square, int darker) {
        double cumulative = 0;
        for (const CChart::Slice& slice : slices) {
            // The slice brings its own value index, so its colour matches the legend whatever its
            // place in the list.
            const ChartColor color = c_.ColorOf(slice.index).Darker(darker);
            p_.setPen(QPen(ToQColor(color), 1));
            p_.setBrush(ToQColor(color));
            // Qt counts angles in sixteenths of a degree, counterclockwise from the right, so 180
            // degrees is the leftmost point. Start and end are both rounded from the running sum,
            // so a slice ends exactly where the next begins: two quarters run from 2880 to 4320
            // and from 4320 to 5760.
            const int start = static_cast<int>(std::lround((180.0 + cumulative * 360.0) * 16));
            const int end =
                static_cast<int>(std::lround((180.0 + (cumulative + slice.fraction) * 360.0) * 16));
            // A single slice is drawn as a full circle, which has no radius line. A slice too thin
            // for a sixteenth of a degree after rounding is left out.
            if (slices.size() == 1) {
                p_.drawEllipse(square);
            } else if (end > start) {
                p_.drawPie(square, start, end - start);
            }
            cumulative += slice.fraction;
        }
        p_.setBrush(Qt::NoBrush);
    }

    // Labels stand outside the pie and, for a pie in 3D, outside its body (depth units lower
    // and to the right).
    void DrawSliceLabels(const std::vector<CChart::Slice>& slices, const QRectF& square,
                         const QFont& font, double depth, std::vector<QRectF>& written) {
        p_.setFont(font);
        const double t = TextHeight(font);
        const QPointF centre = square.center();
        const double r = square.width() / 2;
        double cumulative = 0;
        for (const CChart::Slice& slice : slices) {
            if (slice.percent == 0) {
                // Below one per cent: the slice is drawn, a "0%" label would only crowd.
                cumulative += slice.fraction;
                continue;
            }
            // The middle of the slice in radians, from the same starting point as DrawSlices: a
            // first slice of one half has its middle at 270 degrees, straight below the centre.
            // The sine is subtracted below because y grows downwards.
            const double middle = (180.0 + (cumulative + slice.fraction / 2) * 360.0) * M_PI / 180;
            cumulative += slice.fraction;
            const double cs = std::cos(middle), sn = std::sin(middle);
            const QPointF inside(centre.x() + 0.75 * r * cs, centre.y() - 0.75 * r * sn);
            // Labels on the right or in the lower half move out further by one and a half times
            // the depth, as the 3D body shows on those sides.
            const double out = r + 8 * u_ + (cs > 0 || sn < 0 ? depth * 1.5 : 0);
            const QPointF anchor(centre.x() + out * cs, centre.y() - out * sn);
            const QString text = QString::number(slice.percent) + QLatin1Char('%');
            const double width = TextWidth(font, text);
            const double x = cs < 0 ? anchor.x() - width - 2 * u_ : anchor.x() + 2 * u_;
            double y = anchor.y() - t / 2;
            // Moved up or down by a line until it is free of the labels written before.
            QRectF box(x, y, width, t);
            bool free = false;
            for (int attempt = 0; attempt < 24 && !free; ++attempt) {
                // The tries go 0, -1, 1, -2, 2 and so on up to 12 lines above the first place,
                // each counted from y and not from the try before. A place must also lie between
                // the title and the lower edge. If none of the 24 is free, the label is left out.
                const int step = (attempt + 1) / 2 * (attempt % 2 == 1 ? -1 : 1);
                box.moveTop(y + step * (t + 2 * u_));
                free = std::none_of(written.begin(), written.end(),
                                    [&](const QRectF& o) { return o.intersects(box); }) &&
                       box.top() >= titleBottom_ && box.bottom() <= dh_;
            }
            if (!free)
                continue;
            written.push_back(box);
            p_.setPen(QPen(Qt::black, std::max(1.0, u_ / 2)));
            const QPointF end(cs < 0 ? box.right() + u_ : box.left() - u_, box.center().y());
            p_.drawLine(inside, end);
            Text(box.left(), box.top(), text);
        }
    }

    // Both are references, so the chart and the painter must outlive the renderer, which Draw and
    // Print ensure by using it within one statement.
    const CChart& c_;
    QPainter& p_;
    double w_, h_;
    bool print_;
    double u_;
    Axis axis_;
    // n_ is the number of series, the groups along the axis or the pies; m_ is the number of
    // values in each, which are the legend's entries.
    int n_, m_;
    double dw_ = 0, dh_ = 0;
    double titleBottom_ = 0;
    // The plot: x0_ and y0_ are its lower left corner, W_ and H_ its size, top_ its upper edge as
    // Run sets it. d_ is the depth and stays 0 unless DrawAxes3D runs.
    double x0_ = 0, y0_ = 0, W_ = 0, H_ = 0, top_ = 0, d_ = 0;
    QFont valueFont_, groupFont_, yTitleFont_, xTitleFont_;
    double valueLabelWidth_ = 0, yTitleHeight_ = 0;
};

}  // namespace

bool ChartPainter::Draw(const CChart& chart, QPainter& painter, const QRect& area) {
    // An unknown type is refused before the painter is touched, so the caller gets false and an
    // unchanged picture.
    if (!CChart::IsKnownType(chart.Type()))
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The origin moves to the area's corner before the clip is set, since the clip and the
    // renderer both count from (0, 0).
    painter.translate(area.topLeft());
    painter.setClipRect(QRect(0, 0, area.width(), area.height()));
    Renderer(chart, painter, area.width(), area.height(), false).Run();
    painter.restore();
    return true;
}

bool ChartPainter::Print(const CChart& chart, QPainter& painter, const QRect& frameTwips) {
    if (!CChart::IsKnownType(chart.Type()))
        return false;
    QPaintDevice* device = painter.device();
    // A twip is 1/1440 inch, so at 600 dpi one twip is 0.417 device dots and a frame of 7200 twips
    // is 3000 dots wide. Without a device 1/20 is used, the value for 72 dpi.
    const double sx = device ? device->logicalDpiX() / 1440.0 : 1.0 / 20;
    const double sy = device ? device->logicalDpiY() / 1440.0 : 1.0 / 20;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Scaling comes before moving, so that the frame's corner is read in twips; the other way
    // round it would be taken as device dots.
    painter.scale(sx, sy);
    painter.translate(frameTwips.topLeft());
    painter.setClipRect(QRect(0, 0, frameTwips.width(), frameTwips.height()));
    Renderer(chart, painter, frameTwips.width(), frameTwips.height(), true).Run();
    painter.restore();
    return true;
}

}  // namespace kestrel
