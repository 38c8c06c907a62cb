// Pictures: loading from files and memory in the four formats, sizes at 96 pixels per inch,
// stretched drawing, and the error box for a file that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>

#include "fixtures/TempDir.h"
#include "gui/master/CPicture.h"
#include "gui/master/CPictureDlg.h"
#include "gui/ui/MessageService.h"

namespace kestrel {
namespace {

using ui::MessageService;

// Encodes the image in memory: the buffer writes straight into bytes, so the array is complete
// when save returns. A failed save is reported with EXPECT, because ASSERT can't be used in a
// function that returns a value, and the caller then gets whatever was written.
QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// The split uses integer division, so an odd width gives blue the extra column: 123 wide means 61
// red columns and 62 blue ones.
QImage TwoColour(int w, int h) {
    // Left half red, right half blue.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    return image;
}

// The smallest GIF: one white pixel (Qt reads GIF but does not write it).
const unsigned char kGif1x1[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

TEST(CPicture, LoadsTheFourFormatsFromFilesAndMemory) {
    test::TempDir dir;
    const QImage source = TwoColour(123, 45);
    // JPG is lossy, so these checks compare sizes and not pixels.
    for (const char* format : {"BMP", "JPG", "PNG"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = Encoded(source, format);
        CPicture fromMemory;
        ASSERT_TRUE(fromMemory.LoadFromBuffer(
            reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()));
        EXPECT_EQ(fromMemory.Width(), 123);
        EXPECT_EQ(fromMemory.Height(), 45);

        const std::string path = dir.File(std::string("p.") + format);
        // The stream is a temporary that closes at the end of this statement, which flushes the
        // bytes to disk before Load opens the file.
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        CPicture fromFile;
        ASSERT_TRUE(fromFile.Load(QString::fromStdString(path)));
        EXPECT_EQ(fromFile.Width(), 123);
        EXPECT_EQ(fromFile.Height(), 45);
        // Size is the byte count of the file, not a pixel measure. Free must bring it back to zero
        // together with the width.
        EXPECT_EQ(fromFile.Size(), bytes.size());
        fromFile.Free();
        EXPECT_FALSE(fromFile.IsLoaded());
        EXPECT_EQ(fromFile.Width(), 0);
        EXPECT_EQ(fromFile.Size(), 0);
    }
    CPicture gif;
    ASSERT_TRUE(gif.LoadFromBuffer(kGif1x1, sizeof kGif1x1));
    EXPECT_EQ(gif.Width(), 1);
    EXPECT_EQ(gif.Height(), 1);

    CPicture garbage;
    const unsigned char text[] = "not a picture";
    // sizeof counts the closing zero too, so 14 bytes go in. A refused buffer must leave the
    // picture unloaded with zero width.
    EXPECT_FALSE(garbage.LoadFromBuffer(text, sizeof text));
    EXPECT_FALSE(garbage.IsLoaded());
    EXPECT_EQ(garbage.Width(), 0);
}

TEST(CPicture, SizesGoThroughHundredthsOfAMillimetreAt96PerInch) {
    // One inch is 96 pixels and 2540 hundredths of a millimetre.
    EXPECT_EQ(CPicture::PixelsToHimetric(96), 2540);
    EXPECT_EQ(CPicture::HimetricToPixels(2540), 96);
    // 2645 * 96 / 2540 is 99.97, so cutting off the fraction would give 99 instead of 100.
    EXPECT_EQ(CPicture::HimetricToPixels(2645), 100);  // rounded multiply-divide
    // Sizes must survive the trip there and back. One pixel is 26.46 units, stored as 26, and 26 *
    // 96 / 2540 = 0.98 rounds back to 1.
    for (int px : {1, 7, 99, 100, 640, 1921, 4000}) {
        EXPECT_EQ(CPicture::HimetricToPixels(CPicture::PixelsToHimetric(px)), px) << px;
    }
    const QByteArray bytes = Encoded(TwoColour(96, 48), "PNG");
    CPicture p;
    ASSERT_TRUE(
        p.LoadFromBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()));
    EXPECT_EQ(p.HimetricWidth(), 2540);
    EXPECT_EQ(p.HimetricHeight(), 1270);
}

// A 20 x 2 picture drawn into 100 x 100 grows 5 times across and 50 times down, which puts the
// colour seam at x = 50. The samples at x = 10 and x = 90 stay clear of it, where scaling may
// blend the colours.
TEST(CPicture, RendersStretchedWithoutKeepingProportions) {
    const QByteArray bytes = Encoded(TwoColour(20, 2), "PNG");
    CPicture p;
    ASSERT_TRUE(
        p.LoadFromBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()));
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    EXPECT_TRUE(p.Render(&painter, QRect(0, 0, 100, 100)));
    EXPECT_FALSE(p.Render(nullptr, QRect(0, 0, 100, 100)));
    // The painter must end before the pixels are read and before the second painter opens on the
    // same canvas, since an image takes one painter at a time.
    painter.end();
    // The wide picture fills the whole square: red on the left, blue on the right, top to bottom.
    for (int y : {1, 50, 98}) {
        EXPECT_EQ(canvas.pixelColor(10, y), QColor(Qt::red)) << y;
        EXPECT_EQ(canvas.pixelColor(90, y), QColor(Qt::blue)) << y;
    }
    CPicture empty;
    QPainter again(&canvas);
    EXPECT_FALSE(empty.Render(&again, QRect(0, 0, 10, 10)));
}

TEST(CPicture, UnreadableFileShowsTheSystemText) {
    test::TempDir dir;
    MessageService::BeginScript();
    MessageService::ClearShown();
    CPicture p;
    EXPECT_FALSE(p.Load(QString::fromStdString(dir.File("missing.jpg"))));
    ASSERT_EQ(MessageService::Shown().size(), 1u);
    EXPECT_EQ(MessageService::Shown()[0].caption, "CPicture Error");
    // The wording comes from the system and can vary with its language, so the test asks just for
    // some text.
    EXPECT_FALSE(MessageService::Shown()[0].text.isEmpty());
    EXPECT_EQ(p.Size(), 0);
    EXPECT_FALSE(p.IsLoaded());

    // A file that is no picture loads nothing, without a box.
    std::ofstream(dir.File("text.jpg")) << "hello";
    MessageService::ClearShown();
    EXPECT_FALSE(p.Load(QString::fromStdString(dir.File("text.jpg"))));
    EXPECT_TRUE(MessageService::Shown().empty());
    // Size still reports the 5 bytes of "hello" although decoding failed, so a nonzero Size
    // doesn't mean that a picture is loaded. IsLoaded answers that.
    EXPECT_EQ(p.Size(), 5);
    MessageService::EndScript();
}

TEST(CPicture, OnlyARegularFileOfAtMost20MBIsReadAndTheBoxSaysWhy) {
    test::TempDir dir;
    const std::string big = dir.File("big.png"), pipe = dir.File("pipe.png");
    std::ofstream(big).flush();
    // Growing the empty file gives it a length of 21 MB without writing any data, one megabyte
    // over the limit.
    std::filesystem::resize_file(big, 21 * 1024 * 1024);
    // Opening a pipe for reading normally waits until a writer appears, and /dev/zero has no end.
    // Load therefore has to judge the kind of file before it reads, or this test would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* why;
    };
    for (const Case& c :
         {Case{big, "大于 20 MB"}, Case{pipe, "不是普通文件"}, Case{"/dev/zero", "不是普通文件"}}) {
        SCOPED_TRACE(c.path);
        MessageService::BeginScript();
        MessageService::ClearShown();
        CPicture p;
        EXPECT_FALSE(p.Load(QString::fromStdString(c.path)));
        ASSERT_EQ(MessageService::Shown().size(), 1u);
        EXPECT_TRUE(MessageService::Shown()[0].text.contains(QString::fromUtf8(c.why)))
            << MessageService::Shown()[0].text.toStdString();
        EXPECT_FALSE(p.IsLoaded());
        MessageService::EndScript();
    }
}

// The dialog loads the file in its constructor and takes the picture's size, so it's grabbed
// without being shown. At 300 pixels wide the seam lies at x = 150, between the two sampled
// points.
TEST(CPictureDlg, ClientAreaIsThePictureSize) {
    test::TempDir dir;
    const QByteArray bytes = Encoded(TwoColour(300, 200), "PNG");
    const std::string path = dir.File("big.png");
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    CPictureDlg preview(QString::fromStdString(path));
    EXPECT_EQ(preview.windowTitle(), "图片预览窗口");
    EXPECT_EQ(preview.size(), QSize(300, 200));
    const QImage shot = preview.grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 100), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(290, 100), QColor(Qt::blue));
}

}  // namespace
}  // namespace kestrel
