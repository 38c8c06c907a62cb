/*
 * Ties command ids to the print and export actions. Two registrars, built during static
 * initialisation, bind the page setup and print format commands to their dialogs. The other
 * commands run through RunSourceCommand on whichever source the caller hands in. Page setup and
 * the jobs printed later meet in one shared value, the layout behind ChosenPageLayout.
 */
#include "gui/print/PrintCommands.h"

#include <QPageSetupDialog>
#include <QPrinter>

#include "core/app/CommandTable.h"
#include "gui/app/FormRegistry.h"
#include "gui/print/CPrintFormatDlg.h"
#include "gui/print/PrintableSource.h"

namespace kestrel {

namespace {

const FormRegistrar kPageSetup(cmd::PrintSetup, [](FormContext& c) {
    QPrinter printer(QPrinter::HighResolution);
    // With no printer installed the object is switched to PDF output, so the layout set below does
    // not depend on a printer driver.
    if (!HasPrinter())
        printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(ChosenPageLayout());
    QPageSetupDialog dialog(&printer, c.mainWindow);
    if (dialog.exec() == QDialog::Accepted) {
        // Only paper size and orientation are taken back; margins changed in the dialog are not.
        ChosenPageLayout().setPageSize(printer.pageLayout().pageSize());
        ChosenPageLayout().setOrientation(printer.pageLayout().orientation());
    }
});
const FormRegistrar kPrintFormat(cmd::PrintFormat, [](FormContext& c) {
    CPrintFormatDlg dialog(c.state, c.mainWindow);
    dialog.exec();
});

}  // namespace

bool IsSourceCommand(int commandId) {
    return commandId == cmd::Print || commandId == cmd::PrintDirect ||
           commandId == cmd::PrintPreview || commandId == cmd::ExportPdf ||
           commandId == cmd::ExportExcel;
}

bool SourceTakes(const PrintableSource& source, int commandId) {
    if (commandId == cmd::ExportExcel)
        return source.CanExportSource();
    return IsSourceCommand(commandId);
}

void RunSourceCommand(PrintableSource& source, int commandId, QWidget* parent) {
    switch (commandId) {
        case cmd::Print:
            source.PrintSource(parent, true);
            return;
        case cmd::PrintDirect:
            source.PrintSource(parent, false);
            return;
        case cmd::PrintPreview:
            source.PreviewSource(parent);
            return;
        case cmd::ExportPdf:
            source.WriteSourcePdf(parent);
            return;
        case cmd::ExportExcel:
            // Asked again because a caller may come here without SourceTakes; a source with
            // nothing to export is then passed over silently.
            if (source.CanExportSource())
                source.ExportSource(parent);
            return;
        default:
            return;
    }
}

}  // namespace kestrel
