/*
 * Loads one picture while the dialog is being built, then fixes the window to the picture's pixel
 * size and paints it at that size. The load comes before PlaceOnScreen, which reads the picture's
 * width and height.
 */
#include "gui/master/CPictureDlg.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

namespace kestrel {

CPictureDlg::CPictureDlg(const QString& fullPath, QWidget* parent)
    : QDialog(parent), path_(fullPath) {
    setWindowTitle(QStringLiteral("图片预览窗口"));
    setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint);
    setProperty("controlId", int(IDD));
    picture_.Load(path_, this);
    PlaceOnScreen();
}

void CPictureDlg::PlaceOnScreen() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int W = area.width(), H = area.height();
    // A failed load has size 0, and the minimum of 1 still gives a valid window.
    const int w = std::max(picture_.Width(), 1), h = std::max(picture_.Height(), 1);
    // d: the height the title bar adds to the client area.
    const int d = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int left = (W - w) / 2;
    // With 1040 rows free, a 600-pixel picture and a 30-pixel title bar, top is 205.
    const int top = (H - h - d) / 2;
    setFixedSize(w, h);
    move(area.x() + left, area.y() + top);
}

void CPictureDlg::paintEvent(QPaintEvent*) {
    if (path_.isEmpty())
        return;
    QPainter painter(this);
    picture_.Render(&painter, QRect(0, 0, picture_.Width(), picture_.Height()));
}

}  // namespace kestrel
