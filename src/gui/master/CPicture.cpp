/*
 * Decodes a picture from a file or a byte buffer into image_ and paints it stretched into a given
 * rectangle. Load clears the old state, reads the bytes and hands them to LoadFromBuffer, which
 * also sets the pixel size. image_ alone decides whether a picture is loaded, and Render draws
 * nothing until one is.
 */
#include "gui/master/CPicture.h"

#include <QPainter>
#include <cmath>

#include "core/master/PictureFiles.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

namespace {
const QString kErrorCaption = QStringLiteral("CPicture Error");

// Multiplies in 64 bits and adds half the divisor before dividing, so results round to nearest,
// with halves away from zero. With 96 and 2540, 100 pixels become 2646 units, and 2646 units come
// back as 100 pixels.
int MulDiv(long long value, long long numerator, long long denominator) {
    const long long product = value * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}
}  // namespace

int CPicture::HimetricToPixels(int himetric) {
    return MulDiv(himetric, 96, 2540);
}
int CPicture::PixelsToHimetric(int pixels) {
    return MulDiv(pixels, 2540, 96);
}

int CPicture::HimetricWidth() const {
    return IsLoaded() ? PixelsToHimetric(image_.width()) : 0;
}
int CPicture::HimetricHeight() const {
    return IsLoaded() ? PixelsToHimetric(image_.height()) : 0;
}

bool CPicture::Load(const QString& path, QWidget* messageParent) {
    // Cleared first, so a failed load cannot leave the previous picture on show.
    Free();
    // Only a regular file of at most the picture size limit is read (never a device or a pipe).
    const PictureFile file = ReadPictureFile(path.toStdString());
    if (!file.problem.empty()) {
        ui::MessageService::Warn(messageParent, QString::fromStdString(file.problem),
                                 kErrorCaption);
        size_ = 0;
        return false;
    }
    const std::string& bytes = file.bytes;
    const bool ok =
        !bytes.empty() && LoadFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()),
                                         static_cast<long>(bytes.size()));
    // Set whatever the outcome of decoding: bytes that are no picture still give their length here
    // while IsLoaded stays false.
    size_ = static_cast<long>(bytes.size());
    if (!IsLoaded()) {
        width_ = height_ = 0;
        return false;
    }
    // The size goes through 0.01 mm units at 96 pixels per inch, as it is stored.
    width_ = HimetricToPixels(HimetricWidth());
    height_ = HimetricToPixels(HimetricHeight());
    return ok;
}

bool CPicture::LoadFromBuffer(const unsigned char* bytes, long length) {
    image_ = QImage();
    width_ = height_ = 0;
    if (bytes == nullptr || length <= 0)
        return false;
    QImage image;
    if (!image.loadFromData(bytes, static_cast<int>(length)))
        return false;
    image_ = std::move(image);
    width_ = HimetricToPixels(HimetricWidth());
    height_ = HimetricToPixels(HimetricHeight());
    return true;
}

bool CPicture::Render(QPainter* painter, const QRect& rect) const {
    if (painter == nullptr || !IsLoaded())
        return false;
    // Saved and restored so the smoothing hint does not stay on the caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, image_);
    painter->restore();
    return true;
}

void CPicture::Free() {
    image_ = QImage();
    width_ = height_ = 0;
    size_ = 0;
}

}  // namespace kestrel
