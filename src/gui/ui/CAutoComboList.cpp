/*
 * Shows the matches for a field's text in a borderless popup that never takes the focus. Filter
 * picks the matches, places and opens the window, and derives in turn the rows that fit, the first
 * row shown and the scroll bar. Painting, mouse handling and key steps all read that shared state.
 * A clicked row goes to the owner through OnListMessage, and the owner asks back for the text.
 * PrepareRows must run before the first Filter. While adjusting_ is set, resizes and scroll bar
 * changes made by the code itself are ignored.
 */
#include "gui/ui/CAutoComboList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>

#include "gui/ui/CAutoCombo.h"
#include "gui/ui/ControlId.h"

namespace kestrel::ui {

CAutoComboList::CAutoComboList(QWidget* parent)
    // A tool-tip kind of window: on top, outside the window manager, never activated, so the
    // field keeps the focus and the caret.
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted; nothing is erased first
    setFocusPolicy(Qt::NoFocus);
    // Move events arrive without a button held, so the highlight can follow the pointer.
    setMouseTracking(true);
    SetControlId(this, IdList);
    setObjectName(QStringLiteral("CAutoComboList"));
    hide();
}

CAutoComboList::~CAutoComboList() = default;

// May be called again: the scroll bar is made once, while the row height is measured afresh from
// the current font.
void CAutoComboList::PrepareRows() {
    if (!scrollBar_) {
        scrollBar_ = new QScrollBar(Qt::Vertical, this);
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        SetControlId(scrollBar_, IdScrollBar);
        scrollBar_->hide();
        connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
            // UpdateScrollBar changes range and value itself; without this test each change would
            // come back here as if the user had scrolled.
            if (adjusting_)
                return;
            SetFirstVisibleRow(value);
        });
    }
    // The height of "Hg" in the default GUI font, with two pixels of air so that Chinese
    // glyphs, which fill the whole cell, do not touch the next row.
    const QFontMetrics metrics(QApplication::font());
    // With a text box of 12 and a font height of 17 a row is 19 pixels. The result is at least 3,
    // so it is always fit to divide by.
    rowHeight_ =
        std::max({1, metrics.boundingRect(QStringLiteral("Hg")).height(), metrics.height()}) + 2;
}

// Matches on show are copies and stay until the next Filter.
void CAutoComboList::ClearCandidates() {
    candidates_.clear();
    keys_.clear();
}

void CAutoComboList::AddCandidate(const QString& text) {
    candidates_.append(text);
}

// Filter uses a position in keys_ as a position in candidates_, so the two must grow in step.
void CAutoComboList::AddCandidate(const QString& text, SearchKeys keys) {
    candidates_.append(text);
    keys_.push_back(std::move(keys));
}

// A plain search leaves matchCandidates_ empty, so the sizes differ and the answer is -1. With no
// row highlighted it falls back to row 0, the same choice as TextToTake makes.
int CAutoComboList::CandidateToTake() const {
    if (matchCount_ <= 0 || matchCandidates_.size() != size_t(matchCount_))
        return -1;
    const int row = selectedRow_ >= 0 && selectedRow_ < matchCount_ ? selectedRow_ : 0;
    return matchCandidates_[size_t(row)];
}

int CAutoComboList::ScrollBarExtent() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

QRect CAutoComboList::ClientRect() const {
    const int b = BorderWidth();
    return rect().adjusted(b, b, -b, -b);
}

// Taken with the window frame, in screen coordinates; empty without a parent.
QRect CAutoComboList::FormRect() const {
    QWidget* form = parentWidget() ? parentWidget()->window() : nullptr;
    return form ? form->frameGeometry() : QRect();
}

// Answers the number of matches; none hides the list. The field's rectangle must be in screen
// coordinates, because the list is a window of its own.
int CAutoComboList::Filter(const QString& typed, const QRect& fieldScreenRect) {
    const int before = matchCount_;
    QStringList found;
    matchCandidates_.clear();
    const bool ranked = Ranked();
    if (ranked) {
        // Best first, as the search ranks them; the order is the ranking's, not sorted again.
        for (const size_t i : RankedMatches(keys_, typed.toStdString())) {
            found.append(candidates_.at(qsizetype(i)));
            matchCandidates_.push_back(int(i));
        }
    } else {
        for (const QString& candidate : candidates_) {
            if (StartsWithLatinNoCase(candidate, typed))
                found.append(candidate);
        }
    }
    if (found.isEmpty()) {
        matches_.clear();
        matchCount_ = 0;
        HideList();
        return 0;
    }
    matches_ = found;
    matchCount_ = int(found.size());

    // Size and place the list below the field.
    const int border = BorderWidth();
    const int shownRows = std::min(matchCount_, kMaxShownRows);
    // Three rows of 19 pixels with a border of 1 give a height of 59. A size the user has dragged
    // replaces this one.
    QSize size(fieldScreenRect.width(), shownRows * rowHeight_ + 2 * border);
    if (HasUserSize())
        size = userSize_.size();
    // Keeps resizeEvent from acting on a resize delivered during the call, so the three steps
    // after it are done by hand. Their order matters: the clamp needs the number of visible rows,
    // and the scroll bar needs both results.
    adjusting_ = true;
    // QRect::bottom is the last row of pixels inside: a field at 100 with height 24 ends at 123,
    // and the list starts at 124.
    setGeometry(QRect(QPoint(fieldScreenRect.left(), fieldScreenRect.bottom() + 1), size));
    adjusting_ = false;
    ComputeVisibleRows();
    ClampFirstVisibleRow();
    PlaceScrollBar();

    if (matchCount_ != before)
        selectedRow_ = -1;
    // Being stable, the sort keeps candidates that differ only in Latin case in the order they
    // were added. Ranked matches must not be moved, since matchCandidates_ pairs with them by
    // position.
    if (!ranked)
        std::stable_sort(matches_.begin(), matches_.end(), LessLatinNoCase);

    // Done on opening only: the form's place is recorded once, and the timer compares against it
    // while the list is up.
    if (!isVisible()) {
        dialogRect_ = FormRect();
        formWatch_.start(kFormWatchIntervalMs, this);
        show();
        raise();
    }
    update();
    return matchCount_;
}

// Counts whole rows only: a client height of 100 with rows of 19 gives 5, and the 5 pixels left
// over do not count.
void CAutoComboList::ComputeVisibleRows() {
    visibleRows_ = std::max(0, ClientRect().height()) / rowHeight_;
}

// Leaves no blank space below the last match while earlier ones are scrolled off. With 12 matches,
// 5 visible and first row 9, only 3 would show, so the first row becomes 7; when all fit it
// becomes 0.
void CAutoComboList::ClampFirstVisibleRow() {
    if (matchCount_ - firstVisibleRow_ < visibleRows_) {
        firstVisibleRow_ = std::max(0, matchCount_ - visibleRows_);
    }
    firstVisibleRow_ = std::max(0, firstVisibleRow_);
}

void CAutoComboList::PlaceScrollBar() {
    if (!scrollBar_)
        return;
    const QRect client = ClientRect();
    const int extent = ScrollBarExtent();
    const bool needed = matchCount_ > visibleRows_;
    if (needed) {
        // The bar runs down the right edge and leaves the corner square to the size grip.
        scrollBar_->setGeometry(client.right() - extent + 1, client.top(), extent,
                                std::max(0, client.height() - extent));
        UpdateScrollBar();
        scrollBar_->show();
    } else {
        scrollBar_->hide();
    }
}

// The maximum is the highest first row: 12 matches with 5 visible give a range of 0 to 7.
// adjusting_ is false on return, so a caller must not count on it staying set across this call.
void CAutoComboList::UpdateScrollBar() {
    if (!scrollBar_)
        return;
    adjusting_ = true;
    scrollBar_->setRange(0, std::max(0, matchCount_ - visibleRows_));
    scrollBar_->setPageStep(std::max(1, visibleRows_));
    scrollBar_->setSingleStep(1);
    scrollBar_->setValue(firstVisibleRow_);
    adjusting_ = false;
}

void CAutoComboList::SetFirstVisibleRow(int row) {
    row = std::clamp(row, 0, std::max(0, matchCount_ - visibleRows_));
    if (row == firstVisibleRow_)
        return;
    firstVisibleRow_ = row;
    UpdateScrollBar();
    update();
}

// Only computes; the caller sets the row. With 12 matches, Down from 11 gives 12 and wraps to 0,
// and Up from 0 wraps to 11. With no selection (-1), Down gives 0 and Up gives 11. Paging stops at
// the ends instead: with 5 visible rows, Page Down from 8 gives 11.
int CAutoComboList::SelectionAfterKey(int key) const {
    const int n = matchCount_;
    // At least 1, so that the page keys still move when not even one row fits.
    const int v = std::max(1, visibleRows_);
    const int s = selectedRow_;
    if (n <= 0)
        return -1;
    int next;
    switch (key) {
        case Qt::Key_Up:
            next = s - 1;
            break;
        case Qt::Key_Down:
            next = s + 1;
            break;
        case Qt::Key_PageUp:
            next = std::max(0, s - v);
            break;
        case Qt::Key_PageDown:
            next = s + v >= n - 1 ? n - 1 : s + v;
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = n - 1;
            break;
        default:
            return -1;
    }
    if (next < 0)
        next = n - 1;
    if (next >= n)
        next = 0;
    return next;
}

// Scrolls no further than needed to bring the selected row into view: with 5 rows visible from 0
// and row 7 selected, the first row becomes 3. Short lists are drawn after each step; long ones
// are drawn once at the end.
void CAutoComboList::ScrollToSelection(bool withPauses) {
    if (selectedRow_ < 0 || matchCount_ <= 0)
        return;
    const bool stepped = withPauses && matchCount_ <= kSteppedScrollLimit && isVisible();
    const int last = std::max(0, matchCount_ - visibleRows_);
    auto step = [&](int row) {
        firstVisibleRow_ = row;
        if (stepped) {
            UpdateScrollBar();
            // The pause blocks the event loop, so update() would show nothing until the scrolling
            // was over; repaint() draws at once.
            repaint();
            QThread::msleep(kStepPauseMs);
        }
    };
    if (selectedRow_ >= firstVisibleRow_ + visibleRows_) {
        // The bound on the last position also ends the loop when no whole row fits and the first
        // condition cannot become false by scrolling alone.
        while (selectedRow_ >= firstVisibleRow_ + visibleRows_ && firstVisibleRow_ < last) {
            step(firstVisibleRow_ + 1);
        }
    } else if (selectedRow_ < firstVisibleRow_) {
        while (firstVisibleRow_ > selectedRow_) step(firstVisibleRow_ - 1);
    }
    UpdateScrollBar();
    update();
}

QString CAutoComboList::TextToTake() const {
    if (matchCount_ <= 0)
        return {};
    if (selectedRow_ >= 0 && selectedRow_ < matchCount_)
        return matches_.at(selectedRow_);
    return matches_.first();
}

// The state is reset even when the list is already hidden, so the next opening starts at the top
// with no highlight.
void CAutoComboList::HideList() {
    formWatch_.stop();
    selectedRow_ = -1;
    firstVisibleRow_ = 0;
    resizing_ = false;
    if (isVisible())
        hide();
}

void CAutoComboList::hideEvent(QHideEvent* event) {
    // The window system may report the list unmapped while it stays shown; only a real hiding
    // ends the watch.
    if (event->spontaneous()) {
        QWidget::hideEvent(event);
        return;
    }
    // Repeats the reset of HideList for a hiding that did not come through it.
    formWatch_.stop();
    selectedRow_ = -1;
    firstVisibleRow_ = 0;
    resizing_ = false;
    QWidget::hideEvent(event);
}

void CAutoComboList::timerEvent(QTimerEvent* event) {
    if (event->timerId() != formWatch_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // The list stands at a fixed place on the screen, so once the form moves or changes size it
    // would no longer sit under its field.
    if (FormRect() != dialogRect_)
        HideList();
}

// The corner square that PlaceScrollBar leaves free by shortening the bar by one extent.
QRect CAutoComboList::SizeGripRect() const {
    const QRect client = ClientRect();
    const int extent = ScrollBarExtent();
    return QRect(client.right() - extent + 1, client.bottom() - extent + 1, extent, extent);
}

// The list gets no narrower than its control. With an extent of 16, a slider minimum of 20 and a
// border of 1, b is 54: two rows of 19 need only 40 and may be that low if all matches fit, while
// three need 59 and stop at 54.
QSize CAutoComboList::MinimumUserSize() const {
    const int extent = ScrollBarExtent();
    int width = 4 * extent;
    if (owner_ && owner_->Control())
        width = owner_->Control()->width();
    const int border = BorderWidth();
    const int content = matchCount_ * rowHeight_ + 2 * border;
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarSliderMin, nullptr, this);
    const int frame = 2 * border;
    const int b = 2 * extent + thumb + frame;
    const bool allFit = matchCount_ <= visibleRows_;
    const int height = allFit && content < b ? content : b;
    return QSize(width, height);
}

// Answers -1 for the border, the scroll bar, the space below the last match and a partly visible
// bottom row. With first row 4, client top 1 and rows of 19, y = 45 gives 4 + 44 / 19 = 6.
int CAutoComboList::RowAt(const QPoint& pos) const {
    const QRect client = ClientRect();
    if (!client.contains(pos))
        return -1;
    if (scrollBar_ && scrollBar_->isVisible() && pos.x() >= scrollBar_->geometry().left()) {
        return -1;
    }
    const int row = firstVisibleRow_ + (pos.y() - client.top()) / rowHeight_;
    if (row < firstVisibleRow_ || row >= matchCount_)
        return -1;
    if (row >= firstVisibleRow_ + visibleRows_)
        return -1;
    return row;
}

void CAutoComboList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (adjusting_)
        return;
    // The geometry is remembered only once the grip has been pressed; until then the list keeps
    // following the field's width and the number of matches.
    if (!userSize_.isEmpty() || resizing_)
        userSize_ = geometry();
    ComputeVisibleRows();
    ClampFirstVisibleRow();
    PlaceScrollBar();
    update();
}

void CAutoComboList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (resizing_) {
        // Measured from the point of the press, not from the last move, so nothing is lost at the
        // minimum: from width 200 with minimum 150, a drag of -80 gives 150, and going back to -30
        // gives 170.
        const QPoint delta = event->globalPosition().toPoint() - resizeStartGlobal_;
        const QSize minimum = MinimumUserSize();
        const QSize size(std::max(minimum.width(), resizeStartSize_.width() + delta.x()),
                         std::max(minimum.height(), resizeStartSize_.height() + delta.y()));
        resize(size);
        return;
    }
    setCursor(SizeGripRect().contains(pos) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    const int row = RowAt(pos);
    // Off the rows the last highlight stays. Hovering changes the highlight alone; the field is
    // written on a click.
    if (row >= 0 && row != selectedRow_) {
        selectedRow_ = row;
        update();
    }
}

void CAutoComboList::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        HideList();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Tested before the rows, because without a scroll bar the grip lies over the row area and
    // RowAt would report a row there.
    if (SizeGripRect().contains(pos)) {
        resizing_ = true;
        resizeStartGlobal_ = event->globalPosition().toPoint();
        resizeStartSize_ = size();
        userSize_ = geometry();
        return;
    }
    const int row = RowAt(pos);
    if (row < 0)
        return;
    selectedRow_ = row;
    ScrollToSelection(true);
    // The owner reads the selected row during this call, so the row is set before it, and
    // HideList, which clears the row, comes last.
    if (owner_)
        owner_->OnListMessage(kTakeSelectionParam);
    repaint();  // let the choice be drawn before the pause
    QThread::msleep(kClickPauseMs);
    HideList();
}

void CAutoComboList::mouseReleaseEvent(QMouseEvent* event) {
    if (resizing_ && event->button() == Qt::LeftButton)
        resizing_ = false;
}

// Draws in the pixmap's own coordinates, where the first visible row starts at 0 and no border
// counts. A row cut off at the bottom is still drawn, though RowAt does not accept it.
void CAutoComboList::DrawRows(QPixmap& target) {
    target.fill(palette().color(QPalette::Base));
    QPainter painter(&target);
    painter.setFont(QApplication::font());
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(painter.font());
    // Two pixels are kept free at the left, matching the x of the text below.
    const int textWidth = std::max(0, target.width() - 2);
    for (int i = firstVisibleRow_; i < matchCount_; ++i) {
        const int top = (i - firstVisibleRow_) * rowHeight_;
        if (top >= target.height())
            break;
        const QRect rowRect(0, top, target.width(), rowHeight_);
        if (i == selectedRow_) {
            painter.fillRect(rowRect, palette().color(QPalette::Highlight));
            painter.setPen(palette().color(QPalette::HighlightedText));
        } else {
            painter.setPen(palette().color(QPalette::Text));
        }
        const QString shown = metrics.elidedText(matches_.at(i), Qt::ElideRight, textWidth);
        painter.drawText(QRect(2, top, textWidth, rowHeight_),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

void CAutoComboList::DrawSizeGrip(QPainter& painter, bool scrollBarShown) {
    const QRect grip = SizeGripRect();
    // Without the bar the rows reach under the grip and serve as its background.
    if (scrollBarShown)
        painter.fillRect(grip, palette().color(QPalette::Button));
    const QColor colours[4] = {palette().color(QPalette::Base), palette().color(QPalette::Button),
                               palette().color(QPalette::Dark), palette().color(QPalette::Dark)};
    const int size = grip.width();
    for (int i = 0; i < 20; ++i) {
        // Diagonals rising to the right, from the bottom edge to the right edge.
        const int offset = i * size / 20;
        painter.setPen(colours[i % 4]);
        painter.drawLine(QPoint(grip.left() + offset, grip.bottom()),
                         QPoint(grip.right(), grip.top() + offset));
    }
}

// The rows are drawn off screen and copied in one go, so no half-drawn list is seen. The grip goes
// over them and the frame comes last.
void CAutoComboList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = ClientRect();
    const bool scrollBarShown = scrollBar_ && scrollBar_->isVisible();
    const int rowsWidth = client.width() - (scrollBarShown ? scrollBar_->width() : 0);
    // A pixmap with no width or height cannot be painted on, so a list too small for rows gets
    // only its grip and frame.
    if (rowsWidth > 0 && client.height() > 0) {
        QPixmap rows(rowsWidth, client.height());
        DrawRows(rows);
        painter.drawPixmap(client.topLeft(), rows);
    }
    DrawSizeGrip(painter, scrollBarShown);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size, hence
    // the -1 to keep it inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace kestrel::ui
