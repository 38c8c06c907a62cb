#pragma once
// The black frame on the goods form that shows the current picture stretched to fit; a click
// on it opens the preview. While a picture is shown the form gives it the hand cursor.
#include <QCursor>
#include <QFrame>

namespace kestrel {

class CPicture;

class CPictureFrame : public QFrame {
    Q_OBJECT
public:
    explicit CPictureFrame(QWidget* parent = nullptr);

    // The cursor shown while the mouse is over the frame (the arrow to begin with).
    void SetFrameCursor(const QCursor& cursor);
    const QCursor& FrameCursor() const { return cursor_; }
    // The picture drawn inside the frame, or none (the frame is then empty).
    void SetPicture(const CPicture* picture);
    const CPicture* Picture() const { return picture_; }
    // The rectangle the picture is stretched into.
    QRect PictureRect() const { return contentsRect(); }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCursor cursor_{Qt::ArrowCursor};
    const CPicture* picture_ = nullptr;
};

}  // namespace kestrel
