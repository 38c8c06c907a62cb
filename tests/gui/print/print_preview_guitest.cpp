// The print preview: the pages of a long listing laid out as the PDF file lays them out, drawn
// only as they are looked at and only a few kept, the page buttons and keys, and portrait or
// landscape changing the pages as it changes them in the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>

#include "fixtures/TempDir.h"
#include "gui/app/ShellTestHelpers.h"
#include "gui/print/CPrintPreviewDlg.h"
#include "gui/print/PrintJob.h"

namespace kestrel {
namespace {

PrintJob Listing(int rows) {
    PrintJob job;
    job.table.title = "出库流水帐";
    job.table.columns = {{"日期", Align::Left, 150, ColumnKind::Date, -1},
                         {"货品名称", Align::Left, 200, ColumnKind::Text, -1},
                         {"数量", Align::Right, 80, ColumnKind::Quantity, 2}};
    for (int i = 0; i < rows; ++i)
        job.table.rows.push_back(
            {"2025年01月02日", "货品-" + std::to_string(i), std::to_string(i % 97) + ".00"});
    job.table.printMode = 14;
    job.mode = 14;
    return job;
}

// The printer of the preview where there is no printer: the pages of the PDF file.
void AsPdfFile(QPrinter& printer, QPageLayout::Orientation orientation) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setFullPage(true);
    QPageLayout layout = DefaultPageLayout();
    layout.setOrientation(orientation);
    printer.setPageLayout(layout);
}

int PdfPages(const PrintJob& job, QPageLayout::Orientation orientation) {
    test::TempDir dir;
    QPageLayout layout = DefaultPageLayout();
    layout.setOrientation(orientation);
    int pages = 0;
    QString error;
    EXPECT_TRUE(WritePdf(job, QString::fromStdString(dir.File("p.pdf")), layout, &error, &pages))
        << error.toStdString();
    return pages;
}

TEST(PrintPreview, ALongListingOpensAtOnceWithThePagesOfTheFile) {
    ASSERT_TRUE(printmode::IsReport(14));
    const PrintJob job = Listing(20000);
    QPrinter printer(QPrinter::HighResolution);
    AsPdfFile(printer, QPageLayout::Portrait);
    CPrintPreviewDlg dialog(job, printer);
    dialog.show();
    QApplication::processEvents();

    const int pages = PdfPages(job, QPageLayout::Portrait);
    EXPECT_GT(pages, 400);
    EXPECT_EQ(dialog.PageCount(), pages);
    EXPECT_EQ(dialog.CurrentPage(), 1);
    EXPECT_LE(dialog.PagesDrawn(), 1);  // only the page shown, not the other hundreds

    // Buttons and keys move through the pages; only a few drawn pages are kept.
    for (int i = 0; i < 10; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &down);
        QApplication::processEvents();
    }
    EXPECT_EQ(dialog.CurrentPage(), 11);
    EXPECT_LE(dialog.PagesKept(), 4);
    auto* number = dialog.findChild<QSpinBox*>(QStringLiteral("pageNumber"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->value(), 11);
    // One page a key whatever has the focus: the page number box would step by ten, the
    // page's scroll area would scroll.
    auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (QWidget* focus : {static_cast<QWidget*>(number), scroll->viewport(), scroll->widget()}) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(focus, &down);
        EXPECT_EQ(dialog.CurrentPage(), 12);
        QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(focus, &up);
        EXPECT_EQ(dialog.CurrentPage(), 11);
    }
    EXPECT_EQ(number->value(), 11);
    number->setValue(pages);
    EXPECT_EQ(dialog.CurrentPage(), pages);
    dialog.ShowPage(pages + 5);
    EXPECT_EQ(dialog.CurrentPage(), pages);
    dialog.ShowPage(0);
    EXPECT_EQ(dialog.CurrentPage(), 1);
    dialog.ShowPage(2);
    QApplication::processEvents();
    EXPECT_TRUE(test::SaveScreenshot(&dialog, QStringLiteral("print_preview_listing")));

    // Landscape lays the pages out again, as the file does in landscape.
    dialog.SetLandscape(true);
    EXPECT_TRUE(dialog.Landscape());
    EXPECT_EQ(dialog.PageCount(), PdfPages(job, QPageLayout::Landscape));
    EXPECT_NE(dialog.PageCount(), pages);
    EXPECT_EQ(dialog.CurrentPage(), 1);
}

// What the preview shows is the page the file holds: the same picture of the page is played
// onto the shown image, text and lines, not a blank page.
TEST(PrintPreview, TheShownPageHoldsThePrintedPage) {
    const PrintJob job = Listing(30);
    QPrinter printer(QPrinter::HighResolution);
    AsPdfFile(printer, QPageLayout::Portrait);
    CPrintPreviewDlg dialog(job, printer);
    dialog.resize(900, 700);
    dialog.show();
    QApplication::processEvents();
    const QImage& shown = dialog.ShownPage();
    ASSERT_FALSE(shown.isNull());
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 1000);
    EXPECT_EQ(dialog.PageCount(), 1);
}

}  // namespace
}  // namespace kestrel
