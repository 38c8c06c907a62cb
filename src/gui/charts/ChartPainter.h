#pragma once
// Draws a CChart through QPainter on any paint device: the chart view, a printer or PDF
// writer, an image or an SVG file. The screen layout fills a rectangle of the device; the
// print layout fills a frame of the page given in twips (1440 per inch) from the top left
// of the printable area.
#include <QRect>
#include <QString>

class QPainter;

namespace kestrel {

class CChart;

class ChartPainter {
public:
    // Screen layout over area. False (nothing drawn) for a chart type outside the list.
    static bool Draw(const CChart& chart, QPainter& painter, const QRect& area);
    // Print layout into frame (twips, y downwards from the printable area's top left).
    static bool Print(const CChart& chart, QPainter& painter, const QRect& frameTwips);

    // Shown inside the chart when the plot area is too small for it.
    static QString TooSmallText() { return QStringLiteral("窗口太小，放不下这张图表"); }
};

}  // namespace kestrel
