#pragma once
// One print job: what a print mode prints, laid out page by page through the page routines onto
// a printer, a PDF file or the print preview. The report view's commands, the forms' print
// buttons and kestrel-admin print all go through RenderJob.
#include <QPageLayout>
#include <QString>
#include <functional>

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

    // Rows the page count is made from: voucher lines, partner cards, report rows; 0 for the
    // one-page modes.
    int ListRows() const;
};

struct RenderResult {
    bool ok = false;
    int pages = 0;
    int perPage = 0;  // rows or cards on a full page
    QString error;
};

// How the job falls into pages on a painter's device: the rows or cards on a full page, and the
// number of pages.
struct JobPaging {
    int pages = 1;
    int perPage = 1;
};
JobPaging PagingOf(const PrintJob& job, QPainter& painter, int orientation);
// Draws page `page` (1-based) of the job on the painter, as RenderPages draws it.
void RenderJobPage(const PrintJob& job, QPainter& painter, int orientation, int page,
                   const JobPaging& paging);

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
bool WritePdf(const PrintJob& job, const QString& path, const QPageLayout& layout,
              QString* error = nullptr, int* pages = nullptr);

// The program's print commands over a job. Printing needs an installed printer (else the
// message "请先安装一个打印机驱动！"); the preview and PDF files do not.
inline constexpr const char* kNoPrinterText = "请先安装一个打印机驱动！";
bool HasPrinter();
void PrintToPrinter(const PrintJob& job, QWidget* parent, bool askFirst);
void PreviewJob(const PrintJob& job, QWidget* parent);
// Asks for a file name (through the message service) and writes the PDF there.
void ExportJobAsPdf(const PrintJob& job, QWidget* parent);

}  // namespace kestrel
