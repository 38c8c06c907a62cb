/*
 * Gathers the figures of one chart, builds it in a chosen type and puts the same chart on screen,
 * paper, PDF, PNG or SVG. A request runs SendRequest, Gather and then Build; a change of type runs
 * only Build again, on the figures kept in figures_. The output methods need a built chart and
 * leave early without one. Printing and PDF go through PrintOn, PaintPage and PrintFrame, while
 * the screen and image files use ChartPainter::Draw.
 */
#include "gui/charts/CGraphView.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSvgGenerator>

#include "core/common/AppState.h"
#include "gui/charts/ChartPainter.h"
#include "gui/print/PrintJob.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/OutputDevice.h"

namespace kestrel {

namespace {

// Shared by all views: the kind gathered last by whichever view, -1 before the first Gather. Build
// compares it with the view's own figures.
int lastChartKind = -1;

// Half an inch of paper around a printed chart, in twips.
constexpr int kPrintMargin = 720;
// The proportions of a chart printed before it was ever shown: 7 by 4 inches.
constexpr double kPrintAspect = 7.0 / 4.0;

}  // namespace

CGraphView::CGraphView(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 100);
}

CGraphView::~CGraphView() = default;

int CGraphView::LastChartKind() {
    return lastChartKind;
}

void CGraphView::Gather(ChartKind kind, const ChartPeriod& period) {
    // Without a database or catalog the figures stay empty but still carry the kind and title, so
    // the title signal below goes out in either case.
    figures_ = ChartFigures{};
    figures_.kind = kind;
    figures_.title = ChartTitleFor(kind, period);
    if (state_.database && state_.catalog)
        figures_ = GatherChartFigures(*state_.database, *state_.catalog, kind, period);
    chartTitle_ = QString::fromStdString(figures_.title);
    Q_EMIT chartTitleChanged(chartTitle_);
    lastChartKind = static_cast<int>(kind);
}

bool CGraphView::SendRequest(int request, long param1, long param2) {
    ChartPeriod period;
    period.year = year;
    period.firstMonth = firstMonth;
    period.lastMonth = lastMonth;
    period.firstDay = firstDay;
    period.lastDay = lastDay;
    const ChartInfo* chart = FindChart(request);
    if (!chart)
        return false;
    // Only charts by years read the two parameters, as first and last year. For other charts they
    // are ignored, and the period comes from the members set beforehand.
    if (chart->period == ReportPeriod::Years) {
        period.firstYear = static_cast<int>(param1);
        period.lastYear = static_cast<int>(param2);
    }
    Gather(chart->kind, period);
    return Build(CChart::Bars);
}

// Stores the period in the members SendRequest reads, so it stays in force for later requests too.
// The years go as parameters because SendRequest takes them only from there.
bool CGraphView::RequestSales(int request, const ChartPeriod& period) {
    year = period.year;
    firstMonth = period.firstMonth;
    lastMonth = period.lastMonth;
    firstDay = period.firstDay;
    lastDay = period.lastDay;
    return SendRequest(request, period.firstYear, period.lastYear);
}

bool CGraphView::Build(int type) {
    if (!CChart::IsKnownType(type)) {
        ui::MessageService::Warn(this, QStringLiteral("No graph type to display"));
        return false;
    }
    // The figures of another view (kept kind, no figures here) or of an empty period make no
    // chart: the one shown before stays.
    const bool current = static_cast<int>(figures_.kind) == lastChartKind;
    // If this view holds kind 2 and another view then gathers kind 5, a change of type here ends
    // in the warning until this view gathers again.
    std::unique_ptr<CChart> chart = current ? BuildChart(figures_, type) : nullptr;
    if (!chart) {
        ui::MessageService::Warn(this, QString::fromUtf8(kNoRecordsText));
        return false;
    }
    chart_ = std::move(chart);
    chartBuilt_ = true;
    update();
    return true;
}

// Returns false without a message when the command names no chart type. Otherwise the result is
// Build's, which has already warned on failure.
bool CGraphView::OnChartTypeCommand(int commandId) {
    const int type = ChartTypeOfCommand(commandId);
    if (type < 0)
        return false;
    return Build(type);
}

void CGraphView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!chartBuilt_ || !chart_)
        return;
    ChartPainter::Draw(*chart_, painter, rect());
}

// Returns the chart's frame in twips (1440 to the inch). A landscape page of 11 by 8.5 inches is
// 15840 by 12240 twips, which leaves 14400 by 10800 inside the margins. A square view would first
// get 14400 by 14400, is too high, and becomes 10800 by 10800 at x = 720 + 3600 / 2 = 2520, y =
// 720. A view no more than 50 pixels wide or high uses kPrintAspect instead of its own
// proportions.
QRect CGraphView::PrintFrame(const QPaintDevice& device) const {
    // The printable area in twips, less the margin; the chart as large as it fits there in
    // the proportions it is shown in, at the top and across the middle.
    const double width = device.width() * 1440.0 / std::max(1, device.logicalDpiX());
    const double height = device.height() * 1440.0 / std::max(1, device.logicalDpiY());
    const double roomW = std::max(1.0, width - 2 * kPrintMargin);
    const double roomH = std::max(1.0, height - 2 * kPrintMargin);
    const double aspect = this->width() > 50 && this->height() > 50
                              ? double(this->width()) / this->height()
                              : kPrintAspect;
    double w = roomW, h = roomW / aspect;
    if (h > roomH) {
        h = roomH;
        w = roomH * aspect;
    }
    return QRect(qRound(kPrintMargin + (roomW - w) / 2), kPrintMargin, qRound(w), qRound(h));
}

// Callers must check chart_ first, since it is dereferenced here without a test. The frame is
// measured on the painter's own device, so the same routine serves printer, PDF and preview.
void CGraphView::PaintPage(QPainter& painter) {
    if (!ChartPainter::Print(*chart_, painter, PrintFrame(*painter.device())))
        ui::MessageService::Warn(this, QStringLiteral("请先选择一种图形类型！"));
}

bool CGraphView::PrintOn(QPagedPaintDevice& device) {
    if (!chartBuilt_ || !chart_)
        return false;
    // PrintFrame adds its own margin of 720 twips, so the device's margins are set to zero to
    // avoid counting both. This has to come before begin(), which starts the page.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    PaintPage(painter);
    return painter.end();
}

void CGraphView::OnPrint(bool askFirst) {
    if (!chartBuilt_ || !chart_)
        return;
    if (!HasPrinter()) {
        ui::MessageService::Warn(this, QString::fromUtf8(kNoPrinterText));
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageOrientation(ChosenPageLayout().orientation());
    printer.setDocName(chartTitle_);
    if (askFirst) {
        // The dialog edits this same printer object, so the user's choice of printer and paper is
        // in place when PrintOn measures the page.
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    if (!PrintOn(printer))
        ui::MessageService::Warn(this, QStringLiteral("打印失败：打印机不能打印这张图表。"));
}

PrintJob CGraphView::PrintJobOfChart() {
    PrintJob job;
    job.mode = printmode::Drawing;
    job.table.title = chartTitle_.toStdString();
    // The chart is looked up when a page is drawn, not when the job is made, so a chart rebuilt in
    // between is drawn in its new form. The lambda holds this, so the job must not draw after the
    // view is destroyed.
    job.drawPage = [this](QPainter& painter) {
        if (chartBuilt_ && chart_)
            PaintPage(painter);
    };
    return job;
}

void CGraphView::OnPrintPreview() {
    if (!chartBuilt_ || !chart_)
        return;
    // The program's own preview: page buttons, zoom, orientation, print and 导出为PDF.
    PreviewJob(PrintJobOfChart(), this);
}

bool CGraphView::WritePdf(const QString& path, QString* error) {
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!chartBuilt_ || !chart_)
        return fail(QString::fromUtf8(kNoRecordsText));
    // The file is replaced only once the page is complete.
    QString why;
    const bool written = ui::WriteOutput(
        path,
        [&](QIODevice& file, QString*) {
            QPdfWriter writer(&file);
            writer.setPageLayout(ChosenPageLayout());
            // The resolution sets the fineness, not the size of the chart: PrintFrame divides by
            // it, so 4800 dots become 4800 * 1440 / 600 = 11520 twips, or 8 inches.
            writer.setResolution(600);
            writer.setTitle(chartTitle_);
            return PrintOn(writer);
        },
        &why);
    if (!written)
        return fail(QStringLiteral("不能写入文件 %1！%2").arg(path, why));
    return true;
}

void CGraphView::OnExportPdf() {
    if (!chartBuilt_ || !chart_) {
        ui::MessageService::Warn(this, QString::fromUtf8(kNoRecordsText));
        return;
    }
    QString name = chartTitle_;
    // A '/' in the title would be read as a folder separator in the suggested file name.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString path = ui::MessageService::ChooseSaveFile(
        this, QStringLiteral("导出为PDF"), QDir::current().filePath(name + QStringLiteral(".pdf")),
        QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // Only a name without a suffix gets one: "sales" becomes "sales.pdf", while "sales.txt" stays
    // as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    QString error;
    if (!WritePdf(path, &error))
        ui::MessageService::Warn(this, error);
}

bool CGraphView::ExportImage(const QString& path, QString* error) {
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!chartBuilt_ || !chart_)
        return fail(QString::fromUtf8(kNoRecordsText));
    // The image has the view's size but at least 320 by 240, taken per side: a view of 200 by 300
    // gives 320 by 300.
    const QSize size = this->size().expandedTo(QSize(320, 240));
    // Lower case lets "Chart.PNG" pass. Other suffixes are refused before WriteOutput is called.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
        return fail(QStringLiteral("只能导出为 PNG 或 SVG 文件！"));
    QString why;
    const bool written = ui::WriteOutput(
        path,
        [&](QIODevice& file, QString*) {
            if (suffix == QLatin1String("svg")) {
                QSvgGenerator generator;
                generator.setOutputDevice(&file);
                generator.setSize(size);
                generator.setViewBox(QRect(QPoint(0, 0), size));
                generator.setTitle(chartTitle_);
                QPainter painter;
                if (!painter.begin(&generator))
                    return false;
                ChartPainter::Draw(*chart_, painter, QRect(QPoint(0, 0), size));
                return painter.end();
            }
            QImage image(size, QImage::Format_ARGB32);
            // A new QImage has undefined pixels, so it needs a full white ground before the chart
            // is drawn.
            image.fill(Qt::white);
            {
                // The inner block destroys the painter, and so finishes the drawing, before the
                // image is saved.
                QPainter painter(&image);
                ChartPainter::Draw(*chart_, painter, QRect(QPoint(0, 0), size));
            }
            return image.save(&file, "PNG");
        },
        &why);
    if (!written)
        return fail(QStringLiteral("不能写入文件 %1！%2").arg(path, why));
    return true;
}

void CGraphView::OnExport() {
    if (!chartBuilt_ || !chart_) {
        ui::MessageService::Warn(this, QString::fromUtf8(kNoRecordsText));
        return;
    }
    QString path = ui::MessageService::ChooseSaveFile(
        this, QStringLiteral("导出图表"),
        QDir::current().filePath(chartTitle_ + QStringLiteral(".png")),
        QStringLiteral("PNG 图片 (*.png);;SVG 图片 (*.svg)"));
    if (path.isEmpty())
        return;
    // ExportImage picks the format by suffix and refuses an empty one, so a bare "sales" becomes
    // "sales.png".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    QString error;
    if (!ExportImage(path, &error))
        ui::MessageService::Warn(this, error);
}

}  // namespace kestrel
