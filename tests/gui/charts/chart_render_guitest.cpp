// The chart painter on images and SVG: every type draws its series inside the area it is
// given, the legend carries the series' texts, pies leave out what is not positive, and a
// plot too small for its groups says so instead of drawing inverted shapes.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "core/charts/CChart.h"
#include "core/charts/ChartFigures.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/charts/ChartPainter.h"
#include "gui/print/RecordingDevice.h"

namespace kestrel {
namespace {

const int kAllTypes[] = {0, 1, 2, 20, 30, 31, 32, 320};
const QColor kOutside(255, 0, 255);

// Sales of a few months with the cost, sales and gross profit colours; the last month sold
// below cost.
std::unique_ptr<CChart> SalesChart(int type, int months = 4, bool loss = true) {
    auto chart = std::make_unique<CChart>(type);
    chart->SetTitle("2025年01月——04月 月销售对比图");
    chart->SetXAxisTitle("月份");
    chart->SetYAxisTitle("金额");
    for (int m = 1; m <= months; ++m) {
        auto s = std::make_unique<CChartSeries>();
        s->SetLabel(std::to_string(m) + "月");
        const int cost = 300 + 40 * m, sales = (loss && m == months) ? 250 : 500 + 30 * m;
        s->AddValue(0, cost);
        s->AddValue(1, sales);
        s->AddValue(2, sales - cost);
        chart->AddSeries(std::move(s));
    }
    const char* legend[] = {"成本", "销售额", "毛利"};
    for (int k = 0; k < 3; ++k) {
        chart->SetColor(k, PaletteColor(k));
        chart->SetLegendText(k, legend[k]);
    }
    chart->SetRange(0, 620, 63);
    return chart;
}

bool IsShadeOf(QRgb pixel, ChartColor c) {
    for (const ChartColor shade : {c, c.Darker(35), c.Lighter(35), c.Darker(55)}) {
        if (qRed(pixel) == shade.red && qGreen(pixel) == shade.green && qBlue(pixel) == shade.blue)
            return true;
    }
    return false;
}

struct Drawn {
    QImage image;
    QRect area;
    int ShadePixels(ChartColor c) const {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += IsShadeOf(image.pixel(x, y), c);
        return n;
    }
    int ForeignPixelsOutside() const {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!area.contains(x, y) && image.pixelColor(x, y) != kOutside)
                    ++n;
        return n;
    }
};

Drawn Draw(const CChart& chart, QSize size, QRect area) {
    Drawn d{QImage(size, QImage::Format_RGB32), area};
    d.image.fill(kOutside);
    QPainter painter(&d.image);
    EXPECT_TRUE(ChartPainter::Draw(chart, painter, area));
    return d;
}

// The SVG text of a drawing, where every text written shows up as characters.
QString Svg(const CChart& chart, QSize size) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    {
        QPainter painter(&generator);
        ChartPainter::Draw(chart, painter, QRect(QPoint(0, 0), size));
    }
    return QString::fromUtf8(buffer.data());
}

TEST(ChartRender, EveryTypeDrawsItsSeriesInsideItsArea) {
    for (int type : kAllTypes) {
        const auto chart = SalesChart(type);
        const Drawn d = Draw(*chart, QSize(900, 600), QRect(60, 40, 760, 500));
        EXPECT_EQ(d.ForeignPixelsOutside(), 0) << "type " << type;
        EXPECT_GT(d.ShadePixels(PaletteColor(0)), 200) << "type " << type;
        EXPECT_GT(d.ShadePixels(PaletteColor(1)), 200) << "type " << type;
        // The loss month has a negative profit; the other months draw it.
        EXPECT_GT(d.ShadePixels(PaletteColor(2)), 20) << "type " << type;
    }
}

TEST(ChartRender, LegendCarriesTheSeriesTextsAndTheTitleShows) {
    for (int type : {0, 2, 31}) {
        const QString svg = Svg(*SalesChart(type), QSize(800, 500));
        for (const char* text : {"图例", "成本", "销售额", "毛利", "月销售对比图", "4月"})
            EXPECT_TRUE(svg.contains(QString::fromUtf8(text))) << type << " " << text;
    }
    // Axis labels of the flat types.
    const QString bars = Svg(*SalesChart(0), QSize(800, 500));
    EXPECT_TRUE(bars.contains(QStringLiteral("金额")));
    EXPECT_TRUE(bars.contains(QStringLiteral(">630<")));
}

TEST(ChartRender, PieDrawsOnlyThePositiveSlices) {
    auto chart = std::make_unique<CChart>(CChart::Pie);
    auto s = std::make_unique<CChartSeries>();
    s->AddValue(0, 50);
    s->AddValue(1, 80);
    s->AddValue(2, -30);
    chart->AddSeries(std::move(s));
    for (int k = 0; k < 3; ++k) {
        chart->SetColor(k, PaletteColor(k));
        chart->SetLegendText(k, k == 2 ? "毛利" : "其他");
    }
    for (int type : {CChart::Pie, CChart::Pie3D}) {
        CChart copy(type);
        auto series = std::make_unique<CChartSeries>();
        for (int k = 0; k < 3; ++k) {
            series->AddValue(k, chart->Series(0).Value(k));
            copy.SetColor(k, PaletteColor(k));
        }
        copy.AddSeries(std::move(series));
        const Drawn d = Draw(copy, QSize(700, 500), QRect(0, 0, 700, 500));
        EXPECT_GT(d.ShadePixels(PaletteColor(0)), 1000) << type;
        EXPECT_GT(d.ShadePixels(PaletteColor(1)), 1000) << type;
        EXPECT_EQ(d.ShadePixels(PaletteColor(2)), 0) << type;
        const QString svg = Svg(copy, QSize(700, 500));
        EXPECT_TRUE(svg.contains(QStringLiteral("38%"))) << type;
        EXPECT_TRUE(svg.contains(QStringLiteral("61%"))) << type;
    }
}

TEST(ChartRender, APieWithoutPositiveValuesSaysSo) {
    CChart chart(CChart::Pie3D);
    auto s = std::make_unique<CChartSeries>();
    s->AddValue(0, 0);
    s->AddValue(1, -10);
    chart.AddSeries(std::move(s));
    chart.SetColor(0, PaletteColor(0));
    chart.SetColor(1, PaletteColor(1));
    const QString svg = Svg(chart, QSize(500, 400));
    EXPECT_TRUE(svg.contains(QString::fromUtf8(kNoRecordsText)));
}

TEST(ChartRender, ThirtyOneDaysInASmallWindowNeverDrawInvertedShapes) {
    for (int type : kAllTypes) {
        const auto chart = SalesChart(type, 31, false);
        // Too small for a plot: the chart says so.
        const QString tiny = Svg(*chart, QSize(150, 120));
        EXPECT_TRUE(tiny.contains(ChartPainter::TooSmallText())) << type;
        // Small but drawable: every series still shows, nothing leaves the area.
        const Drawn d = Draw(*chart, QSize(420, 300), QRect(10, 10, 400, 280));
        EXPECT_EQ(d.ForeignPixelsOutside(), 0) << type;
        EXPECT_GT(d.ShadePixels(PaletteColor(1)), 30) << type;
    }
}

// A stock chart of `goods` goods with long names, built as the chart view builds it.
std::unique_ptr<CChart> StockChart(int type, int goods) {
    ChartFigures f;
    f.kind = ChartKind::StockValue;
    f.title = "库存货品价值";
    for (int i = 0; i < goods; ++i) {
        f.stock.push_back({"五金", "不锈钢内六角圆柱头螺钉 M" + std::to_string(i + 3) + "×40",
                           double(i), 1000.0 + 37 * ((i * 7919) % goods)});
    }
    return BuildChart(f, type);
}

// The bounding box of the pixels in a shade of a colour, left of `right` (the legend).
QRect ShadeBox(const QImage& image, ChartColor c, int right) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < right; ++x)
            if (IsShadeOf(image.pixel(x, y), c))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(ChartRender, ManyGoodsKeepTheLegendToAThirdWithTextsThatNeverOverlap) {
    for (const int goods : {41, 250}) {
        for (int type : kAllTypes) {
            SCOPED_TRACE(testing::Message() << goods << " goods, type " << type);
            const auto chart = StockChart(type, goods);
            ASSERT_EQ(chart->ValuesPerSeries(), kChartGoodsShown + 1);
            test::RecordingDevice device(800 / 96.0, 500 / 96.0, 96);
            {
                QPainter painter(&device);
                ASSERT_TRUE(ChartPainter::Draw(*chart, painter, QRect(0, 0, 800, 500)));
            }
            std::vector<QRectF> legend;
            for (const auto& t : device.Texts()) {
                if (t.text.startsWith(QStringLiteral("不锈钢")) ||
                    t.text.startsWith(QStringLiteral("其他")))
                    legend.push_back(t.full);
            }
            ASSERT_EQ(legend.size(), size_t(kChartGoodsShown + 1));
            for (size_t a = 0; a < legend.size(); ++a) {
                EXPECT_GE(legend[a].left(), 800 * 2 / 3.0 - 1) << a;
                for (size_t b = a + 1; b < legend.size(); ++b)
                    EXPECT_FALSE(legend[a].intersects(legend[b])) << a << " and " << b;
            }
            // No two texts of the chart are written over each other.
            const auto texts = device.Texts();
            for (size_t a = 0; a < texts.size(); ++a)
                for (size_t b = a + 1; b < texts.size(); ++b)
                    EXPECT_FALSE(texts[a].full.adjusted(1, 1, -1, -1).intersects(texts[b].full))
                        << texts[a].text.toStdString() << " over " << texts[b].text.toStdString();
        }
    }
}

TEST(ChartRender, ASmallPieShowsOnlyItsMessage) {
    const auto chart = StockChart(CChart::Pie, 41);
    const QString svg = Svg(*chart, QSize(320, 240));
    EXPECT_TRUE(svg.contains(ChartPainter::TooSmallText()));
    EXPECT_FALSE(svg.contains(QStringLiteral("图例")));
    EXPECT_FALSE(svg.contains(QStringLiteral("不锈钢")));
}

// The stock value chart of 41 and of 250 goods in every type, and the pie at 320 x 240.
TEST(ChartRender, ManyGoodsScreenshot) {
    for (const int goods : {41, 250}) {
        for (int type : kAllTypes) {
            const QString name = QStringLiteral("chart-%1-goods-type-%2.png").arg(goods).arg(type);
            EXPECT_TRUE(Draw(*StockChart(type, goods), QSize(800, 500), QRect(0, 0, 800, 500))
                            .image.save(test::ScreenshotPath(name)));
        }
    }
    EXPECT_TRUE(Draw(*StockChart(CChart::Pie, 41), QSize(320, 240), QRect(0, 0, 320, 240))
                    .image.save(test::ScreenshotPath(QStringLiteral("chart-pie-320x240.png"))));
}

TEST(ChartRender, ALossStandsBelowTheZeroLineAndOnePeriodIsAColumnOfPoints) {
    // Bars: the last month's gross profit (a loss) reaches below every cost and sales bar.
    // The range as the chart view sets it for such figures: -300 to 700 in steps of 100.
    const auto chart = SalesChart(CChart::Bars);
    chart->SetRange(-300, 700, 100);
    const Drawn bars = Draw(*chart, QSize(800, 500), QRect(0, 0, 800, 500));
    const QRect profit = ShadeBox(bars.image, PaletteColor(2), 700);
    const QRect cost = ShadeBox(bars.image, PaletteColor(0), 700);
    EXPECT_GT(profit.bottom(), cost.bottom() + 10);
    EXPECT_TRUE(Svg(*chart, QSize(800, 500)).contains(QStringLiteral(">-100<")));

    // One year's line chart: its three points stand one above the other.
    const Drawn line =
        Draw(*SalesChart(CChart::Lines, 1, false), QSize(800, 500), QRect(0, 0, 800, 500));
    std::vector<int> middles;
    for (int k = 0; k < 3; ++k) {
        const QRect dot = ShadeBox(line.image, PaletteColor(k), 700);
        ASSERT_FALSE(dot.isNull()) << k;
        EXPECT_LE(dot.width(), 12) << "a point, not a line: " << k;
        middles.push_back(dot.center().x());
    }
    EXPECT_NEAR(middles[0], middles[1], 2);
    EXPECT_NEAR(middles[1], middles[2], 2);
}

TEST(ChartRender, StackedBarsStayInsideThePlotAndPrintingUsesItsFrame) {
    // Stacks reach twice the maximum; the value axis grows to hold them in round steps, and
    // takes in the last month's loss below the zero line: -400 to 1200 in steps of 200.
    const auto chart = SalesChart(CChart::StackedBars);
    const QString svg = Svg(*chart, QSize(800, 500));
    EXPECT_FALSE(svg.contains(QStringLiteral(">630<")));
    EXPECT_TRUE(svg.contains(QStringLiteral(">1200<")));
    EXPECT_TRUE(svg.contains(QStringLiteral(">-400<")));
    EXPECT_FALSE(svg.contains(QStringLiteral(">1190<")));

    // The print layout at 144 dpi into a frame of 4 x 3 inches from (0.5, 0.5) inch.
    QImage page(1300, 1000, QImage::Format_RGB32);
    page.setDotsPerMeterX(5669);  // 144 dpi
    page.setDotsPerMeterY(5669);
    page.fill(kOutside);
    {
        QPainter painter(&page);
        EXPECT_TRUE(
            ChartPainter::Print(*SalesChart(CChart::Bars3D), painter, QRect(720, 720, 5760, 4320)));
    }
    const Drawn d{page, QRect(72, 72, 576, 432)};
    EXPECT_EQ(d.ForeignPixelsOutside(), 0);
    EXPECT_GT(d.ShadePixels(PaletteColor(0)), 200);

    CChart unknown(7);
    QPainter painter(&page);
    EXPECT_FALSE(ChartPainter::Draw(unknown, painter, QRect(0, 0, 100, 100)));
    EXPECT_FALSE(ChartPainter::Print(unknown, painter, QRect(0, 0, 1000, 1000)));
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// The print layout on a page of 8.5 x 11 inches at 96 dpi: the chart keeps to its frame of
// 7 x 4 inches half an inch from the top left corner.
TEST(ChartRender, PrintLayoutScreenshot) {
    for (int type : {CChart::Bars3D, CChart::Pie, CChart::Lines}) {
        QImage page(816, 1056, QImage::Format_RGB32);
        page.setDotsPerMeterX(3780);  // 96 dpi
        page.setDotsPerMeterY(3780);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            ASSERT_TRUE(
                ChartPainter::Print(*SalesChart(type), painter, QRect(720, 720, 10080, 5760)));
        }
        int outside = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (!QRect(48, 48, 672, 384).contains(x, y) && page.pixelColor(x, y) != Qt::white)
                    ++outside;
        EXPECT_EQ(outside, 0) << type;
        EXPECT_TRUE(test::SaveScreenshot(page, QStringLiteral("chart_print_page_%1").arg(type)));
    }
}

}  // namespace
}  // namespace kestrel
