/*
 * Draws a coloured, sunken bar with word-wrapped text in large type and an optional bitmap at the
 * right. Its height follows from its width: a new text or bitmap calls updateGeometry so that the
 * layout asks for the height again, then update to repaint.
 */
#include "gui/app/CInfoBar.h"

#include <QApplication>
#include <QPainter>
#include <QStatusBar>

namespace kestrel {

CInfoBar::CInfoBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("InfoBar"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    background_ = palette().color(QPalette::Dark);  // the button-shadow colour
    // The status bar's font at twice its height.
    QFont f = QApplication::font("QStatusBar");
    // A QFont is sized in points or in pixels, and the unit not in use reads -1, so only the one
    // in use is doubled.
    if (f.pointSizeF() > 0) {
        f.setPointSizeF(f.pointSizeF() * 2);
    } else if (f.pixelSize() > 0) {
        f.setPixelSize(f.pixelSize() * 2);
    }
    setFont(f);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CInfoBar::SetText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void CInfoBar::SetBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void CInfoBar::SetBitmap(const QPixmap& bitmap) {
    bitmap_ = bitmap;
    updateGeometry();
    update();
}

QRect CInfoBar::TextRect() const {
    QRect r = contentsRect().adjusted(kBorder, 2, -kBorder, -2);
    // heightForWidth takes off the same widths; if the two differ, text wraps to more lines than
    // the height allows for.
    if (!bitmap_.isNull())
        r.setRight(r.right() - bitmap_.width() - kBorder);
    return r;
}

int CInfoBar::heightForWidth(int width) const {
    const int frame = frameWidth() * 2;
    int inner = width - frame - 2 * kBorder;
    if (!bitmap_.isNull())
        inner -= bitmap_.width() + kBorder;
    inner = std::max(inner, 1);
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, inner, 32767),
                                                    Qt::TextWordWrap | Qt::AlignLeft, text_);
    // Empty text still gets one line's height.
    int height = std::max(bounds.height(), fontMetrics().height());
    if (!bitmap_.isNull())
        height = std::max(height, bitmap_.height());
    // The 4 is the 2 pixels TextRect leaves above and below: text 30 high with a frame width of 1
    // gives 36.
    return height + frame + 4;
}

QSize CInfoBar::sizeHint() const {
    const int width = std::max(this->width(), 200);
    return QSize(width, heightForWidth(width));
}

QSize CInfoBar::minimumSizeHint() const {
    return QSize(50, heightForWidth(std::max(width(), 200)));
}

void CInfoBar::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QFrame paints, as a widget takes one active
        // painter at a time.
        QPainter p(this);
        p.fillRect(contentsRect(), background_);
        p.setPen(textColor_);
        p.setFont(font());
        p.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text_);
        if (!bitmap_.isNull()) {
            const QRect c = contentsRect();
            // QRect::right() is the last column inside, hence the + 1.
            const int x = c.right() - kBorder - bitmap_.width() + 1;
            const int y = c.top() + (c.height() - bitmap_.height()) / 2;
            p.drawPixmap(x, y, bitmap_);
        }
    }
    QFrame::paintEvent(event);  // the sunken edge
}

}  // namespace kestrel
