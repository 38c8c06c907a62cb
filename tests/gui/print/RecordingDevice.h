#pragma once
// A paint device that keeps what is drawn on it (texts with their positions, rectangles and
// lines, by page) so that tests can check a printed layout without reading pixels.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <vector>

namespace kestrel::test {

struct DrawnText {
    int page;
    QString text;
    QRectF box;         // from the baseline point, ascent above and descent below, clipped
    QRectF full = {};   // the same before the clip
    int pixelSize = 0;  // of the font
};
struct DrawnShape {
    int page;
    QRectF box;
};

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }
    // A text's box is what shows of it: clipped to the painter's clip.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QRectF full(p.x(), p.y() - item.ascent(), item.width(),
                          item.ascent() + item.descent());
        QRectF box = full;
        if (painter() && painter()->hasClipping())
            box = box.intersected(painter()->clipBoundingRect());
        texts.push_back({page, item.text(), box, full, item.font().pixelSize()});
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) shapes.push_back({page, rects[i].normalized()});
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) shapes.push_back({page, QRectF(rects[i]).normalized()});
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            shapes.push_back({page, QRectF(lines[i].p1(), lines[i].p2()).normalized()});
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            shapes.push_back(
                {page, QRectF(QLineF(lines[i]).p1(), QLineF(lines[i]).p2()).normalized()});
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}

    int page = 1;
    std::vector<DrawnText> texts;
    std::vector<DrawnShape> shapes;
};

// A page of the given size in inches at `dpi` dots per inch.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(double widthInches, double heightInches, int dpi = 100)
        : width_(int(widthInches * dpi)), height_(int(heightInches * dpi)), dpi_(dpi) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    RecordingEngine& Engine() const { return engine_; }

    // The texts drawn on a page (0: all pages), in drawing order.
    std::vector<DrawnText> Texts(int page = 0) const {
        std::vector<DrawnText> out;
        for (const auto& t : engine_.texts)
            if (page == 0 || t.page == page)
                out.push_back(t);
        return out;
    }
    // Whether a text item equal to `text` was drawn on the page.
    bool HasText(const QString& text, int page = 0) const {
        for (const auto& t : Texts(page))
            if (t.text == text)
                return true;
        return false;
    }
    int CountText(const QString& text, int page = 0) const {
        int n = 0;
        for (const auto& t : Texts(page)) n += t.text == text;
        return n;
    }
    // Everything drawn lies within the page.
    bool AllWithinPage(QString* what = nullptr) const {
        // Corners rather than QRectF::contains, which refuses lines (boxes without width).
        auto inside = [this](const QRectF& b) {
            return b.left() >= -0.5 && b.top() >= -0.5 && b.right() <= width_ + 0.5 &&
                   b.bottom() <= height_ + 0.5;
        };
        for (const auto& t : engine_.texts) {
            if (!inside(t.box)) {
                if (what)
                    *what = QStringLiteral("text \"%1\" at %2,%3 %4x%5")
                                .arg(t.text)
                                .arg(t.box.x())
                                .arg(t.box.y())
                                .arg(t.box.width())
                                .arg(t.box.height());
                return false;
            }
        }
        for (const auto& s : engine_.shapes) {
            if (!inside(s.box)) {
                if (what)
                    *what = QStringLiteral("shape at %1,%2 to %3,%4")
                                .arg(s.box.left())
                                .arg(s.box.top())
                                .arg(s.box.right())
                                .arg(s.box.bottom());
                return false;
            }
        }
        return true;
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return width_;
            case PdmHeight:
                return height_;
            case PdmWidthMM:
                return int(width_ * 25.4 / dpi_);
            case PdmHeightMM:
                return int(height_ * 25.4 / dpi_);
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return dpi_;
            case PdmNumColors:
                return 0x7fffffff;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(m);
        }
    }

private:
    int width_, height_, dpi_;
    mutable RecordingEngine engine_;
};

}  // namespace kestrel::test
