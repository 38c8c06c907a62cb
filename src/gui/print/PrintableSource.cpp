/*
 * Supplies the default print, preview, PDF and Excel commands of a source. Each call asks the
 * source anew for its job or report and passes it to the print engine or the exporter, so a source
 * need only override those getters.
 */
#include "gui/print/PrintableSource.h"

#include <QWidget>

#include "core/common/AppState.h"
#include "core/master/Company.h"
#include "gui/print/ReportFileExport.h"

namespace kestrel {

void PrintableSource::PrintSource(QWidget* parent, bool askFirst) {
    PrintToPrinter(SourcePrintJob(), parent, askFirst);
}

void PrintableSource::PreviewSource(QWidget* parent) {
    PreviewJob(SourcePrintJob(), parent);
}

void PrintableSource::WriteSourcePdf(QWidget* parent) {
    ExportJobAsPdf(SourcePrintJob(), parent);
}

void PrintableSource::ExportSource(QWidget* parent) {
    // A source without a report does nothing here and shows no message.
    if (const CompactReport* report = SourceReport())
        ExportReportToChosenFile(*report, parent);
}

PageHeading CurrentPageHeading(AppState& state) {
    PageHeading heading;
    // With no database open, the profile held in the state is used.
    heading.company = state.database ? LoadCompany(*state.database) : state.company;
    heading.today = PrintDate::Today();
    return heading;
}

QWidget* PrintDialogParent(QWidget* form) {
    if (!form)
        return nullptr;
    QWidget* owner = form->parentWidget();
    return owner ? owner->window() : form->window();
}

}  // namespace kestrel
