#pragma once
// One print job: what a print mode prints, laid out page by page through the page routines onto
// a printer, a PDF file or the print preview. The report view's commands, the forms' print
// buttons and kestrel-admin print all go through RenderJob.
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>

#include "core/common/CompactReport.h"
#include "core/print/TableFit.h"
#include "gui/print/PageRoutines.h"

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace kestrel {

struct PrintJob {
    int mode = printmode::StartPage;
    PageHeading heading;
    VoucherPrintValue voucher;  // modes 0 and 3
    Partner partner;            // mode 1
    ReportTable table;          // mode 2 (the partner list) and the report lists
    // A report list's rows kept compact (the view's, or made for the job): when set, these are
    // printed, and table holds only the report's layout (its rows are not read).
    std::shared_ptr<const CompactReport> rows;
    // The one page of the drawing mode, on the painter of the page's device (the printable
    // area from its top left).
    std::function<void(QPainter&)> drawPage;

    // Rows the page count is made from: voucher lines, partner cards, report rows; 0 for the
    // one-page modes.
    int ListRows() const;
};

struct RenderResult {
    bool ok = false;
    int pages = 0;
    int perPage = 0;  // rows or cards on a full page
    QString error;
    QString layout;  // what the table's layout chose (LayoutSummary)
};

// How the job falls into pages on a painter's device: the rows or cards on a full page, and the
// number of pages.
struct JobPaging {
    int pages = 1;
    int perPage = 1;
    int keepWithLast = 0;   // rows the last page keeps with the totals row
    bool hasTable = false;  // a voucher or report list: its table is laid out for the job
    TableFit table;         // that layout: one body size on every page
};
JobPaging PagingOf(const PrintJob& job, QPainter& painter, int orientation);
// Draws page `page` (1-based) of the job on the painter, as RenderPages draws it.
void RenderJobPage(const PrintJob& job, QPainter& painter, int orientation, int page,
                   const JobPaging& paging);

// The orientation a job reads best in: 2 when its table's body would be smaller than readable
// in portrait and larger in landscape, 1 when it reads in portrait, 0 when the job has no
// table (the chosen orientation holds).
int PreferredOrientation(const PrintJob& job);
// The page layout the job prints on by default: the chosen one, turned to the preferred
// orientation.
QPageLayout JobPageLayout(const PrintJob& job, const QPageLayout& chosen);

// What the layout chose, for the preview and the tool: "正文 9.5 磅，标题 10 磅，纵向" or the
// message that the table does not fit. Empty for a job without a table.
QString LayoutSummary(const JobPaging& paging, int orientation);

// Lays the job out on the device, one page after the other. The rows per page come from the
// device's page layout (orientation and printable height) and serve both the page count and
// the slices.
RenderResult RenderJob(const PrintJob& job, QPagedPaintDevice& device);
// The same on an active painter of any device; newPage starts the next page (false: failed).
RenderResult RenderPages(const PrintJob& job, QPainter& painter, int orientation,
                         const std::function<bool()>& newPage);

// A4 portrait with no margins: the layout of PDF files and of the preview without a printer.
QPageLayout DefaultPageLayout();
// The page layout chosen with 打印设置 for PDF files and the preview (DefaultPageLayout at first).
QPageLayout& ChosenPageLayout();

// Writes the job's pages as a PDF file (replaced only when complete). False with the reason.
// summary: what the layout chose (LayoutSummary).
bool WritePdf(const PrintJob& job, const QString& path, const QPageLayout& layout,
              QString* error = nullptr, int* pages = nullptr, QString* summary = nullptr);

// The program's print commands over a job. Printing needs an installed printer (else the
// message "请先安装一个打印机驱动！"); the preview and PDF files do not.
inline constexpr const char* kNoPrinterText = "请先安装一个打印机驱动！";
bool HasPrinter();
// Orientation 0: the chosen one, turned landscape where the job reads better so; 1 or 2: that.
void PrintToPrinter(const PrintJob& job, QWidget* parent, bool askFirst, int orientation = 0);
void PreviewJob(const PrintJob& job, QWidget* parent);
// Asks for a file name (through the message service) and writes the PDF there.
// On `layout`, or without one the chosen layout turned as PrintToPrinter turns it.
void ExportJobAsPdf(const PrintJob& job, QWidget* parent, const QPageLayout* layout = nullptr);

}  // namespace kestrel
