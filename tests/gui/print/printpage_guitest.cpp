// The page engine on images and on a recording device: where text and tables land in inches,
// the centring offset on wide paper, the right and bottom limits, table headers and widths.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "gui/print/CPrintPage.h"
#include "gui/print/RecordingDevice.h"

namespace kestrel {
namespace {

using test::RecordingDevice;
namespace tf = textflag;

// Drives CPrintPage over a QImage, read back as pixels, or over a RecordingDevice, read back as
// texts and line shapes. A table goes to DrawTable first, which works out its place and leaves
// drawn and bottom in it; PrintCell then puts texts into that same table. Sizes are given in
// inches, and at kDpi one inch is 100 pixels, so an edge at 1.25 inches is looked for at pixel
// 125. Results are read once painting is over, through painter.end() or the end of a block.
constexpr int kDpi = 100;

// The pixel size is the product with kDpi cut to a whole number, so 8.5 by 3 inches gives 850 by
// 300.
QImage WhitePage(double widthInches, double heightInches) {
    QImage image(int(widthInches * kDpi), int(heightInches * kDpi), QImage::Format_RGB32);
    // QImage keeps its resolution in whole dots per metre: 100 / 0.0254 is 3937.007, rounded to
    // 3937, which Qt turns back into 100 dots per inch. Without it the page would work with the
    // image's default resolution and each expected pixel would be off.
    image.setDotsPerMeterX(int(kDpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(kDpi / 0.0254 + 0.5));
    // A new QImage holds uninitialised pixels, so the scans for dark pixels need this fill.
    image.fill(Qt::white);
    return image;
}

// The first dark pixel of an image row from the left; -1 when the row is white.
int FirstDark(const QImage& image, int y) {
    // Dark means a grey value below 128, so the pale edge of an antialiased line does not count as
    // its start.
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128)
            return x;
    return -1;
}

// Stops at the first row in which FirstDark finds something. Greys of 128 and lighter pass as
// white.
bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        if (FirstDark(image, y) >= 0)
            return false;
    return true;
}

// The column count is set through SetColumnCount, which also makes the entries of t.columns that
// tests fill by index afterwards.
CPrintTable InchTable(double top, double left, double right, int columns, int rows) {
    CPrintTable t;
    t.inInches = true;
    t.top = top;
    t.left = left;
    t.right = right;
    t.rowCount = rows;
    t.SetColumnCount(columns);
    return t;
}

// One paper width with the shift to the right that the page should give it; orientation 2 is
// landscape, 1 portrait.
struct OffsetCase {
    double width;
    int orientation;
    double offsetInches;
};

TEST(PrintPageTest, LayoutsSitInTheMiddleOfWiderPaper) {
    // The shift is half of what the paper has beyond the layout, 8 inches in portrait and 10.5 in
    // landscape: (8.5 - 8) / 2 = 0.25, (11.69 - 8) / 2 = 1.845, (10.8 - 10.5) / 2 = 0.15. Paper
    // narrower than the layout gets 0, not a negative shift, and orientation 0 counts as portrait.
    const OffsetCase cases[] = {
        {8.0, 1, 0},     {8.5, 1, 0.25}, {8.5, 0, 0.25},  {7.5, 1, 0},
        {11.0, 2, 0.25}, {10.5, 2, 0},   {10.8, 2, 0.15}, {11.69, 1, 1.845},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " inches, orientation " << c.orientation);
        QImage image = WhitePage(c.width, 3);
        {
            QPainter painter(&image);
            CPrintPage page(painter, c.orientation);
            EXPECT_NEAR(page.OffsetInches(), c.offsetInches, 1e-9);
            // The table starts one inch down without a header, so image row 110 runs through its
            // first data row, below the top line. The first dark pixel there belongs to the left
            // border.
            CPrintTable t = InchTable(1, 1, 3, 2, 1);
            t.noHeader = true;
            page.DrawTable(t);
            EXPECT_TRUE(t.drawn);
        }
        // The table's left border, one inch in plus the offset.
        EXPECT_NEAR(FirstDark(image, 110), kDpi * (1 + c.offsetInches), 1.0);
    }
}

TEST(PrintPageTest, TextLandsAtItsRowAndColumnAndReturnsTheRowBelow) {
    // Paper of 8.5 inches gives an offset of 25 pixels, so left, right and centred placement each
    // have to take it into account.
    RecordingDevice device(8.5, 11, kDpi);
    QPainter painter(&device);
    CPrintPage page(painter, 1);
    const double below = page.PrintText(1.0, 2.0, tf::Left, 12, "Kestrel");
    // Right and centred texts are given column 0; they are placed from the page's edges, the right
    // one ending at 825 and the centred one around 425.
    const double right = page.PrintText(3.0, 0, tf::Right, 12, "R");
    const double centred = page.PrintText(4.0, 0, tf::Center, 12, "C");
    painter.end();
    ASSERT_EQ(device.Texts().size(), 3u);
    const QRectF k = device.Texts()[0].box;
    EXPECT_NEAR(k.left(), 225, 1);  // 2 inches plus the quarter inch of 8.5-inch paper
    EXPECT_GE(k.top(), 100 - 1);
    // The returned row must lie between 10 and 24 points below the first, that is between 1.139
    // and 1.333 inches, which leaves room for the line height of whichever font is found.
    EXPECT_GT(below, 1.0 + 10 / 72.0);
    EXPECT_LT(below, 1.0 + 24 / 72.0);
    EXPECT_NEAR(device.Texts()[1].box.right(), 850 - 25, 1);  // the page right less the offset
    EXPECT_NEAR(device.Texts()[2].box.center().x(), 425, 1);
    EXPECT_GT(right, 3.0);
    EXPECT_GT(centred, 4.0);
}

TEST(PrintPageTest, TextBeyondTheLimitsIsNotPrintedAndKeepsTheRow) {
    // Paper 8 inches wide has no offset, so limits and columns can be compared directly.
    RecordingDevice device(8, 10, kDpi);
    QPainter painter(&device);
    CPrintPage page(painter, 1);
    page.SetRightLimit(3);
    page.SetBottomLimit(5);
    // A refused text returns the row it was given, unchanged, hence the exact comparison. A caller
    // that goes on from the returned row leaves no gap.
    EXPECT_EQ(page.PrintText(1.0, 3.5, tf::Left, 10, "right of the limit"), 1.0);
    EXPECT_EQ(page.PrintText(5.5, 1.0, tf::Left, 10, "below the limit"), 5.5);
    EXPECT_EQ(page.PrintText(2.0, 9.0, tf::Left, 10, "off the page"), 2.0);
    EXPECT_TRUE(device.Texts().empty());
    // Starts 0.1 inch before the right limit and 0.2 inch above the bottom one: text close to the
    // limits still prints and moves the row on.
    EXPECT_GT(page.PrintText(4.8, 2.9, tf::Left, 10, "in"), 4.8);
    painter.end();
    EXPECT_TRUE(device.HasText(QStringLiteral("in")));
}

TEST(PrintPageTest, EmptyHeaderTextsPrintTheirColumnNumbers) {
    RecordingDevice device(8, 10, kDpi);
    QPainter painter(&device);
    CPrintPage page(painter, 1);
    CPrintTable t = InchTable(1, 1, 7, 3, 2);
    // Index 1 is the second column. The fallback names count from 1, so its neighbours become Col
    // 1 and Col 3.
    t.columns[1].header = "名称";
    page.DrawTable(t);
    painter.end();
    EXPECT_TRUE(device.HasText(QStringLiteral("Col 1")));
    EXPECT_TRUE(device.HasText(QStringLiteral("名称")));
    EXPECT_TRUE(device.HasText(QStringLiteral("Col 3")));
    EXPECT_FALSE(device.HasText(QStringLiteral("Col 2")));
    // One header row at 1.5 lines of 10 points and two data rows.
    EXPECT_NEAR(t.bottom, 1 + 3 * 10 / 72.0 * 1.5, 0.011);
}

// The x positions of the vertical lines drawn below the header.
std::vector<double> ColumnLines(const RecordingDevice& device, double below) {
    // A vertical line is recorded as a box of width 0. Those starting above the header's bottom
    // are left out, with half a pixel allowed for rounding, so three columns give two inner lines.
    std::vector<double> xs;
    for (const auto& s : device.Engine().shapes)
        if (s.box.width() == 0 && s.box.top() >= below - 0.5)
            xs.push_back(s.box.left());
    return xs;
}

TEST(PrintPageTest, TheLastColumnTakesUpWhatTheWidthsLeaveOrExceed) {
    struct Case {
        std::vector<double> widths;
        std::vector<double> lines;  // pixels
        double lastCentre;
    };
    // The table runs from 1 to 4 inches. In the first case the columns end at 1.5 and 2, and the
    // last spans 2 to 4 with its centre at 3. In the second they end at 2.5 and 3.5, and the last
    // is squeezed into 3.5 to 4, centre 3.75.
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, {150, 200}, 300},  // short of 3 inches: the last is 2 inches
        {{1.5, 1.0, 1.0}, {250, 350}, 375},  // half an inch too wide: the last is 0.5 inch
    };
    for (const Case& c : cases) {
        RecordingDevice device(8, 10, kDpi);
        QPainter painter(&device);
        CPrintPage page(painter, 1);
        CPrintTable t = InchTable(1, 1, 4, 3, 1);
        // The single widths count only once equal widths are switched off.
        t.equalWidths = false;
        for (size_t i = 0; i < c.widths.size(); ++i) {
            t.columns[i].width = c.widths[i];
            t.columns[i].header = "H";
        }
        page.DrawTable(t);
        // Column index 2 is the last one. Printed after the table, this text is the last recorded,
        // which is why texts.back() finds it behind the headers.
        page.PrintCell(t, 0, 2, 10, tf::Center, "x");
        painter.end();
        // The header is 15 points high, 20.8 pixels, so it ends near pixel 120.8.
        const double headerBottom = 100 + 10 / 72.0 * kDpi * 1.5;
        const std::vector<double> lines = ColumnLines(device, headerBottom);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i], c.lines[i], 0.5);
        const auto texts = device.Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().text, QStringLiteral("x"));
        EXPECT_NEAR(texts.back().box.center().x(), c.lastCentre, 1.5);
    }
}

TEST(PrintPageTest, ATablePastTheRightLimitIsNotDrawnNorFilled) {
    // 8.3 inches fit 8.5-inch paper, but not with the quarter inch the layout moves right.
    QImage image = WhitePage(8.5, 4);
    {
        QPainter painter(&image);
        CPrintPage page(painter, 1);
        // With the offset the right edge would be at 8.3 + 0.25 = 8.55 inches, beyond the 8.5 of
        // the paper.
        CPrintTable t = InchTable(1, 0.5, 8.3, 2, 2);
        page.DrawTable(t);
        EXPECT_FALSE(t.drawn);
        // PrintCell has to respect a table that was not drawn; otherwise its text would stand
        // alone on the page and the white check below would fail.
        page.PrintCell(t, 0, 0, 10, tf::Left, "nothing");
    }
    EXPECT_TRUE(AllWhite(image));
}

TEST(PrintPageTest, CellsOfARuledTableNeverPrintLargerThanTheTable) {
    // Gives the height of the printed text in pixels, or 0 when nothing was printed. The value is
    // computed before the device goes out of scope.
    auto cellHeight = [](bool rowLines, int size) {
        RecordingDevice device(8, 10, kDpi);
        QPainter painter(&device);
        CPrintPage page(painter, 1);
        CPrintTable t = InchTable(1, 1, 7, 1, 1);
        t.noHeader = true;
        t.linesPerRow = 3;  // room for a large text
        t.rowLines = rowLines;
        page.DrawTable(t);
        page.PrintCell(t, 0, 0, size, tf::Left, "Hg");
        painter.end();
        return device.Texts().empty() ? 0.0 : device.Texts().back().box.height();
    };
    // With row lines a request for 20 points comes out as high as one for 10. Without them the
    // larger size is kept, which shows that the row had room for it.
    EXPECT_NEAR(cellHeight(true, 20), cellHeight(true, 10), 0.5);
    EXPECT_GT(cellHeight(false, 20), cellHeight(true, 10) * 1.5);
    // Rows past the row count print nothing.
    RecordingDevice device(8, 10, kDpi);
    QPainter painter(&device);
    CPrintPage page(painter, 1);
    // Rows and columns count from 0, so with two of each, index 2 is the first one outside the
    // table.
    CPrintTable t = InchTable(1, 1, 7, 2, 2);
    page.DrawTable(t);
    page.PrintCell(t, 2, 0, 10, tf::Left, "row 3");
    page.PrintCell(t, 0, 2, 10, tf::Left, "column 3");
    painter.end();
    EXPECT_FALSE(device.HasText(QStringLiteral("row 3")));
    EXPECT_FALSE(device.HasText(QStringLiteral("column 3")));
}

TEST(PrintPageTest, ChineseTextsHaveAFontWithTheirGlyphs) {
    // A Latin family cannot be relied on for Chinese glyphs, so the list has to hold at least one
    // more family for Qt to fall back on.
    const QStringList families = CPrintPage::FontFamilies(QStringLiteral("Times New Roman"));
    ASSERT_GE(families.size(), 2);
    QFont font;
    font.setFamilies(families);
    EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x5165)));  // 入
}

TEST(PrintPageTest, TheThousandUnitPageStretchesOverTheDevice) {
    QImage image = WhitePage(8, 10);
    QPainter painter(&image);
    // In this mode the page measures 1000 by 1000 units whatever its size. On 8 by 10 inches, 4
    // inches across are 500 units and 2.5 inches down are 250; a negative length becomes 0, and so
    // does half a unit on the way back.
    CPrintPage page(painter, 1, CPrintPage::ThousandUnits);
    EXPECT_EQ(page.InchesToUnitsX(4), 500);
    EXPECT_EQ(page.InchesToUnitsY(2.5), 250);
    EXPECT_EQ(page.InchesToUnitsX(-1), 0);
    EXPECT_NEAR(page.UnitsToInchesX(250), 2.0, 1e-12);
    EXPECT_EQ(page.UnitsToInchesY(0.5), 0);
    CPrintTable t = InchTable(1, 1, 3, 2, 1);
    t.noHeader = true;
    page.DrawTable(t);
    painter.end();
    EXPECT_TRUE(t.drawn);
    EXPECT_NEAR(FirstDark(image, 103), 100, 1.0);
    // Device units: inches times the resolution, truncated.
    QImage other = WhitePage(8, 10);
    QPainter p2(&other);
    CPrintPage device(p2, 1);
    // 1.239 inches are 123.9 pixels, and the fraction is dropped rather than rounded.
    EXPECT_EQ(device.InchesToUnitsX(1.239), 123);
    EXPECT_NEAR(device.UnitsToInchesY(50), 0.5, 1e-12);
}

TEST(PrintPageTest, DarkFillsTurnTheirTextWhite) {
    QImage image = WhitePage(8, 4);
    {
        QPainter painter(&image);
        CPrintPage page(painter, 1);
        page.SetFillStyle(FillDarkGrey);
        // The limits close the box at 3 and 2 inches, so it covers pixels 100 to 300 across and
        // 100 to 200 down.
        page.SetRightLimit(3);
        page.SetBottomLimit(2);
        page.PrintText(1, 1, tf::Box | tf::Bold, 40, "WWW");
    }
    // Inside the box: dark grey background, and white glyph pixels, but nothing black.
    int grey = 0, white = 0, black = 0;
    // The scan stays 5 pixels inside the box so that its black border is not counted. Each
    // comparison adds 0 or 1 to its counter.
    for (int y = 105; y < 195; ++y)
        for (int x = 105; x < 295; ++x) {
            const int g = qGray(image.pixel(x, y));
            grey += std::abs(g - 64) < 8;
            white += g > 240;
            black += g < 20;
        }
    EXPECT_GT(grey, 1000);
    EXPECT_GT(white, 50);
    EXPECT_EQ(black, 0);
}

// Cells that fit are drawn in the painter's state as the previous cell left it: each still
// takes its own colour, and the page gives the painter back as it found it.
TEST(PrintPageTest, CellsTakeTheirOwnColourAndThePageLeavesThePainterAsItWas) {
    QImage image = WhitePage(8, 4);
    QPainter painter(&image);
    // A red pen of width 3 and a 7-pixel font differ from a painter's defaults, so a page that
    // merely reset the painter would fail the comparison below.
    const QPen before(QColor(200, 0, 0), 3);
    QFont font;
    font.setPixelSize(7);
    painter.setPen(before);
    painter.setFont(font);
    {
        CPrintPage page(painter, 1);
        CPrintTable t = InchTable(1, 1, 5, 2, 2);
        t.noHeader = true;
        t.columns[0].fill = FillDarkGrey;
        t.pointSize = 20;
        page.DrawTable(t);
        // The order goes from a dark cell to a plain one and back, so each cell follows one with
        // the other text colour.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) page.PrintCell(t, r, c, 20, tf::Left, "WW");
    }
    EXPECT_EQ(painter.pen(), before);
    EXPECT_EQ(painter.font(), font);
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    // Rows of 20 points are 0.42 inches high: look inside each cell, clear of the grid.
    auto count = [&](int x0, int x1, int y0, int y1, auto pick) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pick(qGray(image.pixel(x, y)));
        return n;
    };
    auto black = [](int g) { return g < 20; };
    auto white = [](int g) { return g > 240; };
    for (int row = 0; row < 2; ++row) {
        // Rows are 41.7 pixels high, taken as 42: the scanned bands are 105 to 135 and 147 to 177,
        // clear of the lines near 100, 142 and 183. The columns meet at pixel 300.
        const int y0 = 100 + row * 42 + 5, y1 = y0 + 30;
        EXPECT_EQ(count(105, 295, y0, y1, black), 0) << "row " << row;
        EXPECT_GT(count(105, 295, y0, y1, white), 20) << "row " << row;
        EXPECT_GT(count(305, 495, y0, y1, black), 20) << "row " << row;
    }
}

TEST(PrintPageTest, ColumnCountsStayWithinOneToTwentyFive) {
    CPrintTable t;
    // A count outside the range goes to the nearer bound instead of being refused.
    t.SetColumnCount(0);
    EXPECT_EQ(t.ColumnCount(), 1);
    t.SetColumnCount(40);
    EXPECT_EQ(t.ColumnCount(), 25);
}

}  // namespace
}  // namespace kestrel
