#pragma once
// A picture loaded from a file or from bytes in memory, drawn stretched into a rectangle.
// Bitmap, JPEG, GIF and PNG files are decoded by Qt's image readers. Sizes are kept in pixels
// at a fixed 96 pixels per inch, converted from the picture's size in 0.01 mm units.
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace kestrel {

class CPicture {
public:
    CPicture() = default;

    // Reads the file and makes it the current picture. A file that cannot be read shows the
    // system's text for the error (caption "CPicture Error") and gives false with size 0.
    bool Load(const QString& path, QWidget* messageParent = nullptr);
    bool LoadFromBuffer(const unsigned char* bytes, long length);
    // Draws the current picture stretched into the rectangle (proportions not kept).
    bool Render(QPainter* painter, const QRect& rect) const;
    void Free();

    bool IsLoaded() const { return !image_.isNull(); }
    int Width() const { return width_; }    // pixels
    int Height() const { return height_; }  // pixels
    long Size() const { return size_; }     // bytes of the file last read
    // The picture's size in 0.01 mm.
    int HimetricWidth() const;
    int HimetricHeight() const;
    const QImage& Image() const { return image_; }

    // Integer multiply-divide, rounded: (value * 96) / 2540 and back.
    static int HimetricToPixels(int himetric);
    static int PixelsToHimetric(int pixels);

private:
    QImage image_;
    int width_ = 0, height_ = 0;
    long size_ = 0;
};

}  // namespace kestrel
