/*
 * Draws text, boxes and tables on a QPainter page and works inside in either device dots or
 * thousandths of the page's width and height. The constructor measures the device and sets the
 * limits and the centring offset in state_; the Inches and Units converters and ToDevice move
 * values between the systems. DrawTable must run before PrintCell, PrintFittedCell or
 * FittingPointSize, since it writes the unit widths, the row height and the drawn flag that they
 * read from the table. Fonts and text widths are cached, and a StateGuard undoes a method's
 * changes to state_.
 */
#include "gui/print/CPrintPage.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

QColor FillColor(int fill) {
    switch (fill) {
        case FillGrey:
            return QColor(128, 128, 128);
        case FillLightGrey:
            return QColor(192, 192, 192);
        case FillDarkGrey:
            return QColor(64, 64, 64);
        case FillBlack:
            return QColor(0, 0, 0);
        default:
            return QColor();
    }
}

// Lines of the grid and boxes: at least one device dot wide, and cosmetic, so that a page
// drawn smaller (the preview) still shows its hairlines as one screen pixel instead of a
// fraction of one that vanishes.
QPen GridPen(double width) {
    QPen pen(QColor(0, 0, 0));
    pen.setWidthF(std::max(1.0, width));
    pen.setCosmetic(true);
    return pen;
}

bool HasFill(int fill) {
    return FillColor(fill).isValid();
}

// The text colour over a fill: white over the dark fills.
QColor TextColor(int fill) {
    return (fill == FillDarkGrey || fill == FillBlack) ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

int AlignmentOf(int flags) {
    if (flags & textflag::Center)
        return Qt::AlignHCenter;
    if (flags & textflag::Right)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// A text cut to at most `bytes` UTF-8 bytes on a character boundary.
std::string CutUtf8(const std::string& text, size_t bytes) {
    if (text.size() <= bytes)
        return text;
    // Steps back over continuation bytes to the start of a character. With a limit of 1000 and
    // text made of three-byte characters, byte 1000 lies inside the character that starts at 999,
    // so 999 bytes, or 333 whole characters, are kept.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

void CPrintTable::SetColumnCount(int count) {
    columns.resize(size_t(std::clamp(count, 1, kMaxColumns)));
}

// Puts state_ back when the scope ends, on early returns too. The copy goes to the slot at depth_
// in the page's stack, or into the guard itself once the stack is full, so deep nesting loses
// nothing. Guards must end in the reverse order of their making, as scopes do, because the slot is
// found through depth_.
class CPrintPage::StateGuard {
public:
    explicit StateGuard(CPrintPage& page) : page_(page) {
        if (page_.depth_ < static_cast<int>(page_.stack_.size())) {
            page_.stack_[size_t(page_.depth_)] = page_.state_;
            pushed_ = true;
        } else {
            saved_ = page_.state_;
        }
        ++page_.depth_;
    }
    ~StateGuard() {
        --page_.depth_;
        page_.state_ = pushed_ ? page_.stack_[size_t(page_.depth_)] : saved_;
    }
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;

private:
    CPrintPage& page_;
    bool pushed_ = false;
    State saved_;
};

// Measures the device and sets up state_ for the whole page. A mode other than ThousandUnits
// becomes DeviceUnits. The painter is kept by reference and must outlive the page, because the
// destructor still uses it.
CPrintPage::CPrintPage(QPainter& painter, int orientation, MapMode mode)
    : painter_(painter), orientation_(orientation), mode_(mode) {
    if (mode_ != ThousandUnits)
        mode_ = DeviceUnits;
    QPaintDevice* device = painter_.device();
    if (device) {
        rect_ = QRect(0, 0, device->width(), device->height());
        dpiX_ = std::max(1, device->logicalDpiX());
        dpiY_ = std::max(1, device->logicalDpiY());
    }
    pageWidthIn_ = double(rect_.width()) / dpiX_;
    pageHeightIn_ = double(rect_.height()) / dpiY_;
    // Layouts are made for an area 8 inches wide in portrait and 10.5 inches in landscape; on
    // wider paper they sit in the middle.
    const double design = orientation_ == 2 ? 10.5 : 8.0;
    // Paper 8.5 inches wide in portrait gives 0.25 inch: 150 dots at 600 dots per inch, or about
    // 29.4 thousandths. Narrower paper gives 0 and not a negative shift.
    offsetIn_ = std::max(0.0, (pageWidthIn_ - design) / 2.0);

    state_.pageRight = mode_ == DeviceUnits ? rect_.width() : 1000;
    state_.pageBottom = mode_ == DeviceUnits ? rect_.height() : 1000;
    state_.rightLimit = state_.pageRight;
    state_.bottomLimit = state_.pageBottom;
    state_.offset = mode_ == DeviceUnits ? offsetIn_ * dpiX_
                                         : (pageWidthIn_ > 0 ? offsetIn_ * 1000 / pageWidthIn_ : 0);
}

CPrintPage::~CPrintPage() {
    // Matches the single save made by SetTextState; a painter already ended has nothing to
    // restore.
    if (textStateSaved_ && painter_.isActive())
        painter_.restore();
}

int CPrintPage::OrientationOf(const QPaintDevice* device) {
    const auto* paged = dynamic_cast<const QPagedPaintDevice*>(device);
    if (!paged)
        return 0;
    return paged->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

// Cuts to a whole unit, and 0 or less gives 0. 1.25 inches at 300 dots per inch are 375 units; on
// a page 8 inches wide in thousandths they are 156, cut from 156.25.
double CPrintPage::InchesToUnitsX(double inches) const {
    if (inches <= 0)
        return 0;
    if (mode_ == DeviceUnits)
        return std::trunc(inches * dpiX_);
    return pageWidthIn_ > 0 ? std::trunc(inches * 1000 / pageWidthIn_) : 0;
}

double CPrintPage::InchesToUnitsY(double inches) const {
    if (inches <= 0)
        return 0;
    if (mode_ == DeviceUnits)
        return std::trunc(inches * dpiY_);
    return pageHeightIn_ > 0 ? std::trunc(inches * 1000 / pageHeightIn_) : 0;
}

double CPrintPage::UnitsToInchesX(double units) const {
    if (units < 1)
        return 0;
    return mode_ == DeviceUnits ? units / dpiX_ : units * pageWidthIn_ / 1000;
}

double CPrintPage::UnitsToInchesY(double units) const {
    if (units < 1)
        return 0;
    return mode_ == DeviceUnits ? units / dpiY_ : units * pageHeightIn_ / 1000;
}

void CPrintPage::SetRightLimit(double inches) {
    state_.rightLimit = InchesToUnitsX(inches);
}

void CPrintPage::SetBottomLimit(double inches) {
    state_.bottomLimit = InchesToUnitsY(inches);
}

QStringList CPrintPage::FontFamilies(const QString& face) {
    // Looked up once and kept for the run. The first preferred name that is installed wins, then
    // the first family Qt lists for simplified Chinese; with none, the face stands alone.
    static const QString cjk = [] {
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        for (const char* preferred : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
                                      "Droid Sans Fallback", "AR PL UMing CN", "AR PL UKai CN"}) {
            const QString name = QString::fromLatin1(preferred);
            if (chinese.contains(name))
                return name;
        }
        return chinese.isEmpty() ? QString() : chinese.first();
    }();
    QStringList families{face};
    if (!cjk.isEmpty() && cjk != face)
        families << cjk;
    return families;
}

QFont CPrintPage::MakeFont(double pointSize, int flags) const {
    return FontOf(pointSize, flags).font;
}

// Builds a font once for each face, size and style and keeps it with its line height. Alignment
// and layout flags are masked out of the key, since they do not alter the font. The result refers
// into the cache, so callers copy it or read it at once, before another lookup can insert.
const CPrintPage::MadeFont& CPrintPage::FontOf(double pointSize, int flags) const {
    constexpr int kFontFlags =
        textflag::Bold | textflag::Italic | textflag::Underline | textflag::StrikeOut;
    const QString key = QString::fromStdString(state_.face) + QChar(0x1f) +
                        QString::number(pointSize) + QChar(0x1f) +
                        QString::number(flags & kFontFlags);
    if (auto it = fonts_.constFind(key); it != fonts_.constEnd())
        return *it;
    // The size is set in pixels of this device: 12 points at 600 dots per inch give 100. The lower
    // bound of 1 matters because Qt does not accept a pixel size of 0.
    QFont font;
    font.setFamilies(FontFamilies(QString::fromStdString(state_.face)));
    font.setStyleHint(QFont::SansSerif);
    // The height of the size at the device's vertical resolution, rounded.
    font.setPixelSize(std::max(1, int(std::lround(pointSize * dpiY_ / 72.0))));
    font.setWeight((flags & textflag::Bold) ? QFont::Bold : QFont::Normal);
    font.setItalic(flags & textflag::Italic);
    font.setUnderline(flags & textflag::Underline);
    font.setStrikeOut(flags & textflag::StrikeOut);
    MadeFont made;
    made.height = QFontMetricsF(font, painter_.device()).height();
    made.font = font;
    return *fonts_.insert(key, made);
}

// Device units pass through unchanged. In the other mode x and y scale separately, so 500 is the
// middle of the page both ways: on a page 2400 dots wide it is x 1200.
QRectF CPrintPage::ToDevice(double left, double top, double right, double bottom) const {
    if (mode_ == DeviceUnits)
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    const double sx = rect_.width() / 1000.0, sy = rect_.height() / 1000.0;
    return QRectF(QPointF(rect_.left() + left * sx, rect_.top() + top * sy),
                  QPointF(rect_.left() + right * sx, rect_.top() + bottom * sy));
}

// Draws text, and with the Box flag a box behind it, in an area given in page units. Without
// measure it returns the bottom passed in; with measure it returns the row just below the text.
// Unclipped text without a box takes a short path through SetTextState, and the rest runs between
// save and restore.
double CPrintPage::DrawTextIn(double left, double top, double right, double bottom, int flags,
                              double pointSize, int fill, const QString& text, bool measure) {
    const QRectF area = ToDevice(left, top, right, bottom);
    int qtFlags = AlignmentOf(flags);
    if (flags & textflag::ExpandTabs)
        qtFlags |= Qt::TextExpandTabs;
    if (!(flags & textflag::SingleLine))
        qtFlags |= Qt::TextWordWrap;
    else
        qtFlags |= Qt::TextSingleLine;
    // The vertical flag is kept out of qtFlags because the measurement below needs top alignment
    // even for centred text.
    const int drawFlags = qtFlags | ((flags & textflag::VCenter) ? Qt::AlignVCenter : Qt::AlignTop);
    if ((flags & textflag::NoClip) && !(flags & textflag::Box) && !measure) {
        // A cell's text that fits its cell: drawn in the painter's state as it is, changed only
        // where it differs, so that a page of cells does not save, clip and restore the PDF
        // engine's graphics state once per cell.
        SetTextState(MakeFont(pointSize, flags), TextColor(fill));
        painter_.drawText(area, drawFlags, text);
        return bottom;
    }
    painter_.save();
    const QFont font = MakeFont(pointSize, flags);
    painter_.setFont(font);
    if (flags & textflag::Box) {
        painter_.setPen(GridPen(state_.pen));
        painter_.setBrush(HasFill(fill) ? QBrush(FillColor(fill)) : QBrush(Qt::NoBrush));
        painter_.drawRect(area);
    }
    painter_.setPen(TextColor(fill));
    painter_.setBrush(Qt::NoBrush);
    painter_.setBackgroundMode(Qt::TransparentMode);
    if (!(flags & textflag::NoClip))
        painter_.setClipRect(area, Qt::IntersectClip);
    painter_.drawText(area, drawFlags, text);
    if (!measure) {
        painter_.restore();
        return bottom;
    }
    // Measured again from the top of the area: the bottom of the text is the row below it.
    const QRectF measured = painter_.boundingRect(area, qtFlags | Qt::AlignTop, text);
    painter_.restore();
    const double heightDevice = measured.height();
    const double heightUnits =
        mode_ == DeviceUnits ? heightDevice
                             : (rect_.height() > 0 ? heightDevice * 1000.0 / rect_.height() : 0);
    return top + heightUnits;
}

// Changes just the settings that differ and leaves them in place for the next cell. That works
// because the other drawing methods here wrap their changes in save and restore, so the painter is
// back in this text state after them.
void CPrintPage::SetTextState(const QFont& font, const QColor& colour) {
    // The painter's state as the page found it comes back when the page ends.
    if (!textStateSaved_) {
        painter_.save();
        textStateSaved_ = true;
    }
    if (painter_.font() != font)
        painter_.setFont(font);
    const QPen pen(colour);
    if (painter_.pen() != pen)
        painter_.setPen(pen);
    if (painter_.brush().style() != Qt::NoBrush)
        painter_.setBrush(Qt::NoBrush);
    if (painter_.backgroundMode() != Qt::TransparentMode)
        painter_.setBackgroundMode(Qt::TransparentMode);
}

// The width is in device dots in both modes, so callers convert their limits before comparing. The
// text is part of the cache key, because PrintCell and FitSize may ask for the same string at the
// same size in turn.
double CPrintPage::TextWidth(const QString& text, double pointSize, int flags) const {
    constexpr int kFontFlags =
        textflag::Bold | textflag::Italic | textflag::Underline | textflag::StrikeOut;
    const QString key = QString::fromStdString(state_.face) + QChar(0x1f) +
                        QString::number(pointSize) + QChar(0x1f) +
                        QString::number(flags & kFontFlags) + QChar(0x1f) + text;
    if (auto it = widths_.constFind(key); it != widths_.constEnd())
        return *it;
    QFontMetricsF metrics(MakeFont(pointSize, flags), painter_.device());
    const double width = metrics.horizontalAdvance(text);
    widths_.insert(key, width);
    return width;
}

double CPrintPage::FitSize(const QString& text, double widthUnits, double pointSize, int flags,
                           double smallest) const {
    const double width = mode_ == DeviceUnits ? widthUnits : widthUnits * rect_.width() / 1000.0;
    double size = pointSize;
    // Steps down by half a point and stops exactly at the lower bound: from 10 with a bound of 8.8
    // it tries 10, 9.5 and 9, then returns 8.8 unmeasured. The result can therefore still be too
    // wide, and callers that care measure again. A size already at or below the bound comes back
    // unchanged.
    while (size > smallest && TextWidth(text, size, flags) > width)
        size = std::max(smallest, size - 0.5);
    return size;
}

double CPrintPage::FittingPointSize(const CPrintTable& table, int column, double pointSize,
                                    int flags, const std::string& text, double smallest) const {
    // Column widths are in page units only after DrawTable has drawn the table, so before that the
    // size is returned as given.
    if (!table.drawn || column < 0 || column >= table.ColumnCount() || text.empty())
        return pointSize;
    const double inset = table.noLines ? 1 : 2;
    return FitSize(QString::fromStdString(text),
                   table.columns[size_t(column)].width - 2 * inset - 1, pointSize, flags, smallest);
}

double CPrintPage::LineHeightInches(double pointSize, int flags) const {
    return FontOf(pointSize, flags).height / dpiY_;
}

double CPrintPage::TextWidthInches(const QString& text, double pointSize, int flags) const {
    return TextWidth(text, pointSize, flags) / dpiX_;
}

// Measures the text over the same width that PrintText would give it, from the same offset and
// right edge, without drawing. A caller can thus test whether a text fits before printing it.
double CPrintPage::TextHeightInches(double column, int flags, double pointSize,
                                    const std::string& text) const {
    const double left = state_.offset + InchesToUnitsX(column);
    const double right =
        std::min(state_.offset + state_.rightLimit, state_.pageRight - state_.offset);
    const QRectF area = ToDevice(left, 0, std::max(left, right), state_.bottomLimit);
    int qtFlags = AlignmentOf(flags) | Qt::AlignTop;
    qtFlags |= (flags & textflag::SingleLine) ? Qt::TextSingleLine : Qt::TextWordWrap;
    if (flags & textflag::ExpandTabs)
        qtFlags |= Qt::TextExpandTabs;
    const QFontMetricsF metrics(MakeFont(pointSize, flags), painter_.device());
    double height = metrics.boundingRect(area, qtFlags, QString::fromStdString(text)).height();
    // Added once per call and not per line: 12 points at a spacing of 1.5 add 6 points in all.
    // PrintText extends its result in the same way.
    if (state_.lineSpacing > 1)
        height += pointSize / 72.0 * dpiY_ * (state_.lineSpacing - 1);
    return height / dpiY_;
}

namespace {

// Where a line may end before character i: after a space, or between two characters of which
// one is Chinese (or other wide script), as a person would break a name or a remark.
bool GoodBreak(const QString& text, qsizetype i) {
    const QChar before = text[i - 1], after = text[i];
    if (before.isSpace())
        return true;
    auto wide = [](QChar c) { return c.unicode() >= 0x2E80; };
    return (wide(before) || wide(after)) && !after.isSpace() && !after.isPunct();
}

}  // namespace

// Tries the break before each character and keeps the best pair of which both lines fit; an empty
// list means that none does. A natural break with lines of 60 and 40 beats a forced one of 50 and
// 50, but between two natural breaks 55 and 45 beat 60 and 40, as their longer line is shorter.
QStringList CPrintPage::TwoLines(const QString& text, double widthInches, double pointSize,
                                 int flags) const {
    const double width = widthInches * dpiX_;
    QStringList best;
    double bestScore = 1e300;
    bool bestGood = false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        // A break here would cut a surrogate pair in half.
        if (text[i].isLowSurrogate())
            continue;
        const QString first = text.left(i).trimmed(), second = text.mid(i).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const double a = TextWidth(first, pointSize, flags),
                     b = TextWidth(second, pointSize, flags);
        if (a > width || b > width)
            continue;
        // A good break wins; among equals, the most even pair of lines.
        const bool good = GoodBreak(text, i);
        const double score = std::max(a, b);
        if ((good && !bestGood) || (good == bestGood && score < bestScore)) {
            best = QStringList{first, second};
            bestScore = score;
            bestGood = good;
        }
    }
    return best;
}

void CPrintPage::DrawBox(double left, double top, double right, double bottom, int fill,
                         double width) {
    painter_.save();
    QPen pen = GridPen(width);
    painter_.setPen(pen);
    painter_.setBrush(HasFill(fill) ? QBrush(FillColor(fill)) : QBrush(Qt::NoBrush));
    painter_.drawRect(ToDevice(left, top, right, bottom));
    painter_.restore();
}

// The lines must already be in device dots, unlike the corners that DrawBox takes, which it
// converts itself.
void CPrintPage::DrawLines(const QList<QLineF>& lines, double width) {
    if (lines.isEmpty())
        return;
    painter_.save();
    painter_.setPen(GridPen(width));
    painter_.drawLines(lines);
    painter_.restore();
}

// Prints text at a place in inches and returns, also in inches, the row that DrawTextIn reports
// plus any extra line spacing. A start beyond a limit prints nothing and returns the given row.
double CPrintPage::PrintText(double row, double column, int flags, double pointSize,
                             const std::string& text) {
    StateGuard guard(*this);
    state_.text = text;
    state_.flags = flags;
    state_.pointSize = pointSize;
    const double colUnits = InchesToUnitsX(column);
    const double rowUnits = InchesToUnitsY(row);
    if (state_.offset + colUnits > state_.rightLimit || rowUnits > state_.bottomLimit)
        return row;
    const double left = state_.offset + colUnits;
    const double right =
        std::min(state_.offset + state_.rightLimit, state_.pageRight - state_.offset);
    double below = DrawTextIn(left, rowUnits, right, state_.bottomLimit, flags, pointSize,
                              state_.fill, QString::fromStdString(text));
    if (state_.lineSpacing > 1) {
        const double sizeUnits =
            mode_ == DeviceUnits ? pointSize / 72.0 * dpiY_ : InchesToUnitsY(pointSize / 72.0);
        below += sizeUnits * (state_.lineSpacing - 1);
    }
    return UnitsToInchesY(below);
}

// Draws heading, fills and grid, and leaves in the table the geometry that the cell methods use.
// The text of the cells comes from later PrintCell calls, so that it lies over the fills.
void CPrintPage::DrawTable(CPrintTable& table) {
    StateGuard guard(*this);
    if (table.columns.empty())
        table.SetColumnCount(1);
    if (table.ColumnCount() > CPrintTable::kMaxColumns)
        table.SetColumnCount(CPrintTable::kMaxColumns);
    // Widths are overwritten in place, so they may be converted only once: 1.5 inches at 300 dots
    // per inch become 450, and a second pass would give 135000.
    if (!table.converted) {
        if (table.inInches) {
            table.unitTop = InchesToUnitsY(table.top);
            table.unitLeft = InchesToUnitsX(table.left);
            table.unitRight = InchesToUnitsX(table.right);
            for (CPrintColumn& c : table.columns) {
                c.width = mode_ == DeviceUnits
                              ? c.width * dpiX_
                              : (pageWidthIn_ > 0 ? c.width * 1000 / pageWidthIn_ : 0);
            }
        } else {
            table.unitTop = table.top;
            table.unitLeft = table.left;
            table.unitRight = table.right;
        }
        table.converted = true;
    }
    if (table.noHeader)
        table.headerLines = 0;
    // A table reaching past the right limit is left out whole, and the cleared flag makes CellArea
    // refuse its cells too.
    table.drawn = false;
    if (state_.offset + table.unitRight > state_.rightLimit)
        return;
    table.drawn = true;

    const double left = state_.offset + table.unitLeft;
    const double right = state_.offset + table.unitRight;
    const double top = table.unitTop;
    const double count = table.ColumnCount();
    if (table.equalWidths) {
        for (CPrintColumn& c : table.columns) c.width = (table.unitRight - table.unitLeft) / count;
    }
    const double size = std::max(table.pointSize, table.headingSize);
    const double rowSize = table.pointSize;
    // A 10-point row of one line at 300 dots per inch is 62.5 dots high, half as much again as the
    // type. A heading of one line gets the same factor; taller ones count each line at the plain
    // size. In the other mode the point size itself serves as thousandths, giving 15.
    if (mode_ == DeviceUnits) {
        table.rowHeight = rowSize / 72.0 * dpiY_ * 1.5 * table.linesPerRow;
        table.headerHeight = size / 72.0 * dpiY_ * (table.headerLines == 1 ? 1.5 : 1.0);
    } else {
        table.rowHeight = rowSize * 1.5 * table.linesPerRow;
        table.headerHeight = size * (table.headerLines == 1 ? 1.5 : 1.0);
    }
    const double headerBottom = top + table.headerHeight * table.headerLines;

    if (!table.noHeader) {
        DrawBox(left, top, right, headerBottom, FillNone, table.lineWidth);
        // The last column absorbs the difference between the widths and the table: widths of 100
        // and 200 in a table of 400 make the last one 300. This happens just when there is a
        // heading.
        double sum = 0;
        for (const CPrintColumn& c : table.columns) sum += c.width;
        // Never below zero: widths far beyond the table leave the last column empty.
        table.columns.back().width =
            std::max(0.0, table.columns.back().width + (table.unitRight - table.unitLeft) - sum);
        double x = left;
        for (int i = 0; i < table.ColumnCount(); ++i) {
            const CPrintColumn& c = table.columns[size_t(i)];
            const std::string header = c.header.empty() ? "Col " + std::to_string(i + 1) : c.header;
            state_.pen = table.lineWidth;
            // A heading wider than its column prints smaller rather than cut off.
            const QString text = QString::fromStdString(header);
            const double heading = table.headingSize > 0 ? table.headingSize : table.pointSize;
            const double size =
                FitSize(text, c.width - 4, heading, textflag::Bold, std::min(heading, 1.0));
            DrawTextIn(x, top, x + c.width, headerBottom, textflag::HeaderCell, size,
                       table.headerFill, text);
            x += c.width;
        }
    }

    const double height = table.headerHeight * table.headerLines + table.rowHeight * table.rowCount;
    const double bottom = top + height;
    // Given back in the unit the caller used, so that the next item can be placed below the table.
    table.bottom = table.inInches ? UnitsToInchesY(bottom) : bottom;

    // Column fills first, so that the grid stays visible over them.
    double fillX = left;
    for (const CPrintColumn& c : table.columns) {
        if (HasFill(c.fill)) {
            for (int r = 0; r < table.rowCount; ++r) {
                const double y = headerBottom + table.rowHeight * r;
                painter_.fillRect(ToDevice(fillX, y, fillX + c.width, y + table.rowHeight),
                                  FillColor(c.fill));
            }
        }
        fillX += c.width;
    }

    if (!table.noLines) {
        if (table.border)
            DrawBox(left, top, right, bottom, FillNone, table.lineWidth);
        // The grid's lines in one stroke: one path in a PDF page instead of a graphics state
        // and a path for each line.
        QList<QLineF> lines;
        auto line = [&](double x1, double y1, double x2, double y2) {
            const QRectF r = ToDevice(x1, y1, x2, y2);
            lines.append(QLineF(r.topLeft(), r.bottomRight()));
        };
        if (table.columnLines) {
            double x = left;
            for (int i = 0; i + 1 < table.ColumnCount(); ++i) {
                x += table.columns[size_t(i)].width;
                line(x, headerBottom, x, bottom);
            }
        }
        if (table.rowLines) {
            for (int r = 0; r < table.rowCount; ++r) {
                // An interval of 0 or less puts a line above every row, the first included. An
                // interval of 5 with 12 rows puts them above rows 5 and 10, counted from 0.
                const bool drawn =
                    table.rowLineInterval <= 0 ? true : (r > 0 && r % table.rowLineInterval == 0);
                if (!drawn)
                    continue;
                const double y = headerBottom + table.rowHeight * r;
                line(left, y, right, y);
            }
        }
        DrawLines(lines, table.lineWidth);
    }
}

// Works out the inside of a cell in page units. False means there is nothing to print into: the
// table was not drawn, the row or column is out of range, or the cell starts below the bottom
// limit. area is set just on success.
bool CPrintPage::CellArea(const CPrintTable& table, int row, int column, QRectF& area) const {
    if (!table.drawn || row < 0 || row >= table.rowCount || column < 0 ||
        column >= table.ColumnCount())
        return false;
    double x = state_.offset + table.unitLeft;
    for (int i = 0; i < column; ++i) x += table.columns[size_t(i)].width;
    const double width = table.columns[size_t(column)].width;
    const double top =
        table.unitTop + table.headerHeight * table.headerLines + row * table.rowHeight;
    if (top > state_.bottomLimit)
        return false;
    const double inset = table.noLines ? 1 : 2;
    area = QRectF(QPointF(x + inset, top + inset),
                  QPointF(x + width - inset, top + table.rowHeight - inset));
    return true;
}

// Prints one cell's text and shrinks or wraps it to the column's width. Text that does not fit is
// split in two when the column wraps, rows have at least two lines and a split fits; otherwise
// FitSize reduces it, down to 1 point.
void CPrintPage::PrintCell(const CPrintTable& table, int row, int column, double pointSize,
                           int flags, const std::string& text) {
    QRectF area;
    if (!CellArea(table, row, column, area))
        return;
    StateGuard guard(*this);
    if (pointSize < 1)
        pointSize = table.pointSize;
    const bool rowLinesDrawn = table.rowLines && !table.noLines;
    // Row height follows the table's own size, so with lines drawn a larger size could run into
    // them.
    if (rowLinesDrawn && pointSize > table.pointSize)
        pointSize = table.pointSize;
    const CPrintColumn& c = table.columns[size_t(column)];
    QString shown = QString::fromStdString(CutUtf8(text, 1000));
    if (table.linesPerRow == 1)
        flags |= textflag::VCenter | textflag::SingleLine;
    const double room =
        (mode_ == DeviceUnits ? area.width() : area.width() * rect_.width() / 1000.0);
    // Whether the text fits the cell's width on one line as it is.
    bool fits = shown.isEmpty() || TextWidth(shown, pointSize, flags) <= room - 1;
    if (!fits) {
        // Too wide for the cell: two lines where the column wraps, else smaller; never cut.
        QStringList lines;
        if (c.wrap && table.linesPerRow >= 2)
            lines = TwoLines(shown, (room - 1) / dpiX_, pointSize, flags);
        if (lines.size() == 2) {
            shown = lines.join(QLatin1Char('\n'));
            flags = (flags & ~textflag::SingleLine) | textflag::VCenter;
        } else {
            pointSize = FitSize(shown, area.width() - 1, pointSize, flags, 1);
            // Measured again because FitSize may stop at 1 point with the text still too wide; the
            // clip then stays on.
            fits = TextWidth(shown, pointSize, flags) <= room - 1;
        }
    } else if (table.linesPerRow >= 2) {
        flags |= textflag::VCenter | textflag::SingleLine;
    }
    // One line that fits the cell needs no clip: on a PDF page a clip is a path and a saved
    // state around every cell, most of what a long listing's pages hold.
    const double height =
        mode_ == DeviceUnits ? area.height() : area.height() * rect_.height() / 1000.0;
    if (fits && (flags & textflag::SingleLine) && !shown.contains(QLatin1Char('\n')) &&
        FontOf(pointSize, flags).height <= height)
        flags |= textflag::NoClip;
    DrawTextIn(area.left(), area.top(), area.right(), area.bottom(), flags, pointSize, c.fill,
               shown, false);
}

// Tries three ways in turn: one line no smaller than smallest, then two lines from that size down
// to 4 points, then one line as small as needed. Unlike PrintCell it splits the text whether or
// not the column wraps.
void CPrintPage::PrintFittedCell(const CPrintTable& table, int row, int column, double pointSize,
                                 int flags, const std::string& text, double smallest) {
    QRectF area;
    if (!CellArea(table, row, column, area) || text.empty()) {
        PrintCell(table, row, column, pointSize, flags, text);
        return;
    }
    const QString shown = QString::fromStdString(CutUtf8(text, 1000));
    const double width =
        mode_ == DeviceUnits ? area.width() : area.width() * rect_.width() / 1000.0;
    const double height =
        mode_ == DeviceUnits ? area.height() : area.height() * rect_.height() / 1000.0;
    const double one = FitSize(shown, area.width() - 1, pointSize, flags, smallest);
    if (TextWidth(shown, one, flags) <= width - 1) {
        PrintCell(table, row, column, one, flags, text);
        return;
    }
    // Two lines at the largest size at which both fit the cell's height and width.
    for (double size = std::min(pointSize, one); size >= 4; size -= 0.5) {
        const QFontMetricsF metrics(MakeFont(size, flags), painter_.device());
        // Both lines must fit the height: in a cell 50 dots high a line may be at most 25 high,
        // and a taller one sends the loop to the next half point.
        if (2 * metrics.height() > height)
            continue;
        const QStringList lines = TwoLines(shown, (width - 1) / dpiX_, size, flags);
        if (lines.size() != 2)
            continue;
        StateGuard guard(*this);
        const int drawFlags = (flags & ~textflag::SingleLine) | textflag::VCenter;
        DrawTextIn(area.left(), area.top(), area.right(), area.bottom(), drawFlags, size,
                   table.columns[size_t(column)].fill, lines.join(QLatin1Char('\n')), false);
        return;
    }
    // Smaller still on one line, as small as it takes.
    PrintCell(table, row, column, FitSize(shown, area.width() - 1, one, flags, 1), flags, text);
}

}  // namespace kestrel
