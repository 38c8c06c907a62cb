/*
 * Turns a PrintJob into pages on a QPainter, whatever device stands behind it. PagingOf first
 * measures the job on that device and fixes the rows per page and the page count; RenderPages then
 * draws each page from that one JobPaging. RenderJob wraps this for a paged device, and printing
 * and PDF files both pass through it. The paging must come from the device and orientation the
 * pages are drawn on, or the row counts and column widths no longer match the paper. The
 * orientation is therefore settled before painting starts.
 */
#include "gui/print/PrintJob.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

#include "gui/print/CPrintPreviewDlg.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/OutputDevice.h"

namespace kestrel {

using ui::MessageService;

namespace {

// Dots per inch, shared by the PDF writer, the preview without a printer and the orientation
// probe, so that all three measure text at the same resolution.
constexpr int kPdfResolution = 300;

void RenderPage(const PrintJob& job, CPrintPage& page, int pageNumber, const JobPaging& paging,
                const std::vector<Partner>& partners) {
    const int pageCount = paging.pages;
    // Made for every mode, though only vouchers, the partner list and report lists use it; the
    // other modes have 0 list rows and ignore it.
    const PageSlice slice =
        SliceOfPage(pageNumber, paging.perPage, job.ListRows(), paging.keepWithLast);
    switch (job.mode) {
        case printmode::StockIn:
        case printmode::StockOut:
            PrintVoucherPage(page, job.voucher, job.heading, pageNumber, pageCount, slice,
                             paging.table);
            return;
        case printmode::PartnerCard:
            PrintPartnerCardPage(page, job.partner, job.heading, pageNumber, pageCount);
            return;
        case printmode::PartnerList:
            PrintPartnerListPage(page, partners, job.table.title, job.heading, pageNumber,
                                 pageCount, slice);
            return;
        default:
            // A mode outside the known ones ends at the start page: 40, for example, lies above
            // LastReport (39), so IsReport is false and the start page is drawn.
            if (printmode::IsReport(job.mode)) {
                PrintReportListPage(page, job.table, job.heading, pageNumber, pageCount, slice,
                                    paging.table, job.rows.get());
                return;
            }
            PrintStartPage(page);
    }
}

}  // namespace

int PrintJob::ListRows() const {
    if (mode == printmode::StockIn || mode == printmode::StockOut)
        return static_cast<int>(voucher.rows.size());
    // The partner list is counted from the table's rows even when compact rows are set, because
    // its cards are made from the table by PartnersOfList. Counting the compact rows there could
    // give a page count that does not match the cards.
    if (mode == printmode::PartnerList || printmode::IsReport(mode))
        return static_cast<int>(rows && mode != printmode::PartnerList ? rows->RowCount()
                                                                       : table.rows.size());
    return 0;
}

namespace {

bool IsVoucher(const PrintJob& job) {
    return job.mode == printmode::StockIn || job.mode == printmode::StockOut;
}

// Call it only where HasTable holds: any mode that is not a voucher is read as a report.
TableContent ContentOf(const PrintJob& job) {
    return IsVoucher(job) ? VoucherTableContent(job.voucher)
                          : ReportTableContent(job.table, job.rows.get());
}

bool HasTable(const PrintJob& job) {
    return IsVoucher(job) || printmode::IsReport(job.mode);
}

}  // namespace

JobPaging PagingOf(const PrintJob& job, QPainter& painter, int orientation) {
    JobPaging paging;
    {
        // The probe page is there to measure, not to draw. Its results depend on the painter's
        // device and the orientation, so a JobPaging must not be reused for another device.
        CPrintPage probe(painter, orientation);
        if (HasTable(job)) {
            paging.hasTable = true;
            paging.table = LayOutTable(probe, ContentOf(job));
            paging.perPage = IsVoucher(job)
                                 ? VoucherRowsPerPage(probe, job.voucher, job.heading, paging.table)
                                 : ReportRowsPerPage(probe, job.table, job.heading, paging.table);
            const size_t rows = static_cast<size_t>(job.ListRows());
            // A voucher always counts as ending in totals; a report does so only when its last row
            // is a totals row. The test for rows > 0 comes first because rows is unsigned, and 0 -
            // 1 would wrap round to a huge index.
            const bool totalsLast =
                IsVoucher(job) || (rows > 0 && (job.rows ? job.rows->IsTotalRow(rows - 1)
                                                         : job.table.IsTotalRow(rows - 1)));
            // SliceOfPage uses this number to keep some rows on the last page, so that the totals
            // do not stand there alone.
            paging.keepWithLast = totalsLast ? kRowsKeptWithTotals : 0;
        } else {
            paging.perPage = ItemsPerPage(probe, job.mode);
        }
    }
    const bool paged = job.mode == printmode::StockIn || job.mode == printmode::StockOut ||
                       job.mode == printmode::PartnerList || printmode::IsReport(job.mode);
    // keepWithLast is not part of the page count: it moves rows between pages and adds no page.
    // The modes without a list are one page whatever perPage says.
    paging.pages = paged ? PageCount(job.ListRows(), paging.perPage) : 1;
    return paging;
}

void RenderJobPage(const PrintJob& job, QPainter& painter, int orientation, int page,
                   const JobPaging& paging) {
    // A drawing gets the bare painter with no CPrintPage around it. Without a drawPage function
    // the page stays blank.
    if (job.mode == printmode::Drawing) {
        if (job.drawPage)
            job.drawPage(painter);
        return;
    }
    // The partners are made again from the table on each call, since a single page is asked for
    // here; RenderPages makes them once for the whole job.
    const std::vector<Partner> partners =
        job.mode == printmode::PartnerList ? PartnersOfList(job.table) : std::vector<Partner>{};
    CPrintPage sheet(painter, orientation);
    RenderPage(job, sheet, page, paging, partners);
}

RenderResult RenderPages(const PrintJob& job, QPainter& painter, int orientation,
                         const std::function<bool()>& newPage) {
    RenderResult result;
    const std::vector<Partner> partners =
        job.mode == printmode::PartnerList ? PartnersOfList(job.table) : std::vector<Partner>{};
    const JobPaging paging = PagingOf(job, painter, orientation);
    // Set before the fit check, so that a job refused for its table still carries the layout text.
    result.layout = LayoutSummary(paging, orientation);
    if (paging.hasTable && !paging.table.fits) {
        // A table whose figures would not fit is not printed at all, rather than cut.
        result.error = TableDoesNotFitText();
        return result;
    }
    for (int p = 1; p <= paging.pages; ++p) {
        // The painter already stands on the first page, so newPage is called once less than there
        // are pages: twice for three pages. Calling it for page 1 as well would put an empty sheet
        // in front.
        if (p > 1 && !newPage()) {
            result.error = QStringLiteral("无法开始新的一页");
            return result;
        }
        if (job.mode == printmode::Drawing) {
            if (job.drawPage)
                job.drawPage(painter);
            continue;
        }
        CPrintPage page(painter, orientation);
        RenderPage(job, page, p, paging, partners);
    }
    // Reached only when every page was drawn; after a failure pages and perPage remain 0.
    result.ok = true;
    result.pages = paging.pages;
    result.perPage = paging.perPage;
    return result;
}

RenderResult RenderJob(const PrintJob& job, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) {
        RenderResult result;
        result.error = QStringLiteral("无法开始打印输出");
        return result;
    }
    RenderResult result = RenderPages(job, painter, CPrintPage::OrientationOf(&device),
                                      [&device] { return device.newPage(); });
    // end() stands first in the condition so that it runs after a failed job too. Finishing the
    // output can itself fail after the last page; an earlier error is kept, since it names the
    // first cause.
    if (!painter.end() && result.ok) {
        result.ok = false;
        result.error = QStringLiteral("打印输出未能完成");
    }
    return result;
}

int PreferredOrientation(const PrintJob& job) {
    if (!HasTable(job))
        return 0;
    // Measured at the resolution of the PDF files; widths in inches barely depend on it.
    QImage probe(1, 1, QImage::Format_RGB32);
    // QImage takes its resolution per metre and an inch is 0.0254 m, so 300 dots per inch become
    // 300 / 0.0254 = 11811 dots per metre.
    probe.setDotsPerMeterX(qRound(kPdfResolution / 0.0254));
    probe.setDotsPerMeterY(qRound(kPdfResolution / 0.0254));
    QPainter painter(&probe);
    CPrintPage page(painter, 1);
    const TableContent content = ContentOf(job);
    // A table with too many columns is refused in either orientation, so it is not measured and
    // portrait is returned.
    if (content.headings.size() > size_t(CPrintTable::kMaxColumns))
        return 1;
    const MeasuredTable measured = MeasureTable(content, page);
    FitLimits limits;
    limits.padding = measured.padding;
    // This is no recursion: the arguments select the overload that works on measured columns. The
    // columns are measured once, on a portrait page, and compared with the table widths of both
    // orientations.
    return kestrel::PreferredOrientation(measured.columns, TableWidthInches(1), TableWidthInches(2),
                                         limits);
}

QPageLayout JobPageLayout(const PrintJob& job, const QPageLayout& chosen) {
    QPageLayout layout = chosen;
    // The layout is only ever turned to landscape. A result of 1 or 0 leaves the chosen
    // orientation, so a landscape chosen by the user is kept even for a table that reads well in
    // portrait.
    if (PreferredOrientation(job) == 2)
        layout.setOrientation(QPageLayout::Landscape);
    return layout;
}

QString LayoutSummary(const JobPaging& paging, int orientation) {
    if (!paging.hasTable)
        return {};
    if (!paging.table.fits)
        return TableDoesNotFitText();
    QString text = QStringLiteral("正文 %1 磅，标题 %2 磅，%3")
                       .arg(paging.table.bodySize)
                       .arg(paging.table.headingSize)
                       .arg(orientation == 2 ? QStringLiteral("横向") : QStringLiteral("纵向"));
    if (paging.table.twoLineRows)
        text += QStringLiteral("，长文字分两行");
    if (paging.table.bodySize < kReadableSize)
        text += QStringLiteral("（字小于7磅，横向或更宽的纸张更易读）");
    return text;
}

QPageLayout DefaultPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QPageLayout& ChosenPageLayout() {
    // One layout for the whole process, made on first use. It is handed out by reference, so a
    // change made through it applies to every later job.
    static QPageLayout layout = DefaultPageLayout();
    return layout;
}

bool WritePdf(const PrintJob& job, const QString& path, const QPageLayout& layout, QString* error,
              int* pages, QString* summary) {
    RenderResult r;
    // Through a temporary file that takes the path's place only when it is complete.
    const bool written = ui::WriteOutput(
        path,
        [&](QIODevice& file, QString* why) {
            // The writer lives inside the callback and is gone before WriteOutput deals with the
            // finished file. Returning false together with the reason makes the whole write fail.
            QPdfWriter writer(&file);
            writer.setResolution(kPdfResolution);
            writer.setCreator(QStringLiteral("Kestrel"));
            writer.setTitle(QString::fromStdString(job.table.title));
            writer.setPageLayout(layout);
            r = RenderJob(job, writer);
            if (!r.ok && why)
                *why = r.error;
            return r.ok;
        },
        error);
    if (!written)
        return false;
    // pages and summary are filled only on success; after a failure the caller's values are
    // untouched.
    if (pages)
        *pages = r.pages;
    if (summary)
        *summary = r.layout;
    return true;
}

bool HasPrinter() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void PrintToPrinter(const PrintJob& job, QWidget* parent, bool askFirst, int orientation) {
    if (!HasPrinter()) {
        MessageService::Warn(parent, QString::fromUtf8(kNoPrinterText));
        return;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    // Only the orientation is taken from the chosen layout; the paper size stays that of the
    // printer.
    if (orientation == 0)
        printer.setPageOrientation(JobPageLayout(job, ChosenPageLayout()).orientation());
    else
        printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape
                                                    : QPageLayout::Portrait);
    if (askFirst) {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    // RenderJob reads the orientation from the printer at this point, so a change made in the
    // print dialog counts in the paging.
    const RenderResult r = RenderJob(job, printer);
    if (!r.ok)
        MessageService::Warn(parent, QStringLiteral("打印失败：%1").arg(r.error));
}

void PreviewJob(const PrintJob& job, QWidget* parent) {
    std::unique_ptr<QPrinter> printer;
    if (HasPrinter()) {
        printer =
            std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        printer->setPageOrientation(JobPageLayout(job, ChosenPageLayout()).orientation());
    } else {
        // Without a printer the preview shows the pages as the PDF file would hold them.
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(kPdfResolution);
        printer->setFullPage(true);
        printer->setPageLayout(JobPageLayout(job, ChosenPageLayout()));
    }
    // Pages are drawn as they are looked at: a long listing opens at once.
    CPrintPreviewDlg dialog(job, *printer, parent);
    // exec() blocks until the preview is closed, which keeps the job and the printer alive while
    // pages are still being drawn.
    dialog.exec();
}

void ExportJobAsPdf(const PrintJob& job, QWidget* parent, const QPageLayout* layout) {
    QString name = QString::fromStdString(job.table.title);
    if (job.mode == printmode::StockIn || job.mode == printmode::StockOut) {
        // The voucher number comes from the first line: a stock-in voucher numbered A12 suggests
        // 入库单A12.pdf.
        name = QString::fromStdString(job.mode == printmode::StockIn ? "入库单" : "出库单") +
               QString::fromStdString(job.voucher.Cell(0, voucher_col::Voucher));
    } else if (job.mode == printmode::PartnerCard) {
        name = QString::fromStdString(job.partner.Name());
    } else if (job.mode == printmode::StartPage || name.isEmpty()) {
        name = QStringLiteral("Kestrel");
    }
    // A slash would be read as a folder separator, so 3/4 becomes 3_4.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString path =
        MessageService::ChooseSaveFile(parent, QStringLiteral("导出为PDF"),
                                       QDir::current().filePath(name + QStringLiteral(".pdf")),
                                       QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // The ending is compared without regard to case: a.PDF stays as it is, while a.v2 becomes
    // a.v2.pdf.
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    QString error;
    int pages = 0;
    const QPageLayout pageLayout = layout ? *layout : JobPageLayout(job, ChosenPageLayout());
    if (!WritePdf(job, path, pageLayout, &error, &pages)) {
        MessageService::Warn(parent, QStringLiteral("无法写入PDF文件“%1”：%2").arg(path, error));
        return;
    }
    MessageService::Inform(parent, QStringLiteral("已导出到“%1”，共%2页。").arg(path).arg(pages));
}

}  // namespace kestrel
