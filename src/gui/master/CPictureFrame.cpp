/*
 * Paints a borrowed CPicture inside a black box frame and turns a left-button release into the
 * clicked signal. The frame does not own the picture, so its owner must keep it alive or call
 * SetPicture with null first.
 */
#include "gui/master/CPictureFrame.h"

#include <QMouseEvent>
#include <QPainter>

#include "gui/master/CPicture.h"

namespace kestrel {

CPictureFrame::CPictureFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setCursor(cursor_);
}

void CPictureFrame::SetFrameCursor(const QCursor& cursor) {
    cursor_ = cursor;
    setCursor(cursor_);
}

void CPictureFrame::SetPicture(const CPicture* picture) {
    picture_ = picture;
    update();
}

void CPictureFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (picture_ != nullptr && picture_->IsLoaded()) {
        QPainter painter(this);
        picture_->Render(&painter, PictureRect());
    }
}

void CPictureFrame::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Releasing outside the frame does not count, so a press can be cancelled by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

}  // namespace kestrel
