// kestrel-admin print voucher --direction in|out --voucher N --pdf FILE --db PATH
// kestrel-admin print partners --customers|--suppliers --pdf FILE --db PATH
// kestrel-admin print REQUEST --db PATH [the options of kestrel-admin report] --pdf FILE
// They take --landscape or --portrait (without either, landscape where a table reads better so)
// and --paper A4|Letter. The pages are those the program prints, laid out
// by the same page routines, written as a PDF file.
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <algorithm>
#include <iostream>
#include <memory>

#include "AdminReportOptions.h"
#include "AdminSubcommand.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/QueryTexts.h"
#include "core/master/Company.h"
#include "core/master/Partners.h"
#include "core/reports/ReportRequest.h"
#include "core/stock/StockFormData.h"
#include "core/stock/VoucherValue.h"
#include "gui/print/PrintJob.h"

namespace kestrel::admin {
namespace {

// Turns a voucher, a partner list or a report into a PDF file. Each print function first strips
// the options it knows from a copy of the arguments, so that whatever is left over can be refused,
// then opens the database and fills a PrintJob with the heading and the content. All of them end
// in Write, which starts the GUI library, settles the page layout and writes the pages. Status 2
// means a wrong call or a database that did not open, 1 that the content could not be found, made
// or written.
bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
    auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end())
        return false;
    // Only the first match is removed. A flag given twice leaves its second copy in args, where
    // the caller's check for leftovers refuses it.
    args.erase(it);
    return true;
}

// Drawing text needs the GUI library, not a screen: without a display the offscreen platform.
std::unique_ptr<QGuiApplication> StartGui() {
    // An application object that already exists is used as it is. The null result then means that
    // the caller has nothing to destroy.
    if (QGuiApplication::instance())
        return nullptr;
    // A platform chosen by the user wins, and so does a display that is present. The variable has
    // to be set before the application is constructed, because Qt picks its platform plugin there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and uses argv as long as it lives, so these are
    // static rather than locals that end with this function.
    static int argc = 1;
    static char name[] = "kestrel-admin";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// What the page options come to. orientationGiven separates an orientation the user asked for from
// the default one, and ok turns false once any option is missing or unknown.
struct PageOptions {
    QPageLayout layout = DefaultPageLayout();
    bool orientationGiven = false;
    std::string pdf;
    bool ok = true;
};

// Removes the page options from args and reports what is wrong with them. It does not stop at the
// first problem: an unknown paper and a missing --pdf are both reported in one run, and the caller
// tests ok afterwards.
PageOptions TakePageOptions(std::vector<std::string>& args, const char* command) {
    PageOptions o;
    o.pdf = TakeOption(args, "--pdf");
    const std::string paper = TakeOption(args, "--paper");
    if (TakeFlag(args, "--landscape")) {
        o.layout.setOrientation(QPageLayout::Landscape);
        o.orientationGiven = true;
    }
    // The layout is left as it is here. Marking the orientation as given is what keeps Write from
    // letting the job choose landscape for itself.
    if (TakeFlag(args, "--portrait"))
        o.orientationGiven = true;
    // Without --paper, or with A4, the page size of the default layout stays.
    if (paper == "Letter" || paper == "letter") {
        o.layout.setPageSize(QPageSize(QPageSize::Letter));
    } else if (!paper.empty() && paper != "A4" && paper != "a4") {
        std::cerr << "kestrel-admin " << command << ": unknown paper \"" << paper
                  << "\" (A4 or Letter)\n";
        o.ok = false;
    }
    if (o.pdf.empty()) {
        std::cerr << "kestrel-admin " << command << ": --pdf FILE is required\n";
        o.ok = false;
    }
    return o;
}

// The last step of each print command. The application object is held in app until the function
// returns, because the drawing inside WritePdf needs it. An orientation the user gave is used
// unchanged; otherwise JobPageLayout decides from the job, starting from the chosen paper.
int Write(const PrintJob& job, const PageOptions& options, const char* command) {
    auto app = StartGui();
    QString error;
    int pages = 0;
    const QPageLayout layout =
        options.orientationGiven ? options.layout : JobPageLayout(job, options.layout);
    QString summary;
    if (!WritePdf(job, QString::fromStdString(options.pdf), layout, &error, &pages, &summary)) {
        std::cerr << "kestrel-admin " << command << ": cannot write \"" << options.pdf
                  << "\": " << error.toStdString() << "\n";
        return 1;
    }
    // With the PDF on standard output, the notes go to standard error.
    std::ostream& notes = NotesStream(options.pdf);
    // Written only after the PDF succeeded, since pages and summary are filled by WritePdf.
    notes << "pages: " << pages << "\n";
    if (!summary.isEmpty())
        notes << "layout: " << summary.toStdString() << "\n";
    return 0;
}

// Reads the decimal places for quantities and prices from the database. It is lenient: if the
// query fails, has no row or lacks a readable column, the value in question keeps the default of
// DisplayDecimals. The column named amount supplies the places of quantities.
DisplayDecimals ReadDecimals(CADODataBase& db) {
    DisplayDecimals d;
    CADORecordset rs(db);
    if (rs.OpenQuery(query::kDecimal) && rs.RowCount() > 0) {
        rs.ToFirst();
        int places = 0;
        if (rs.ReadField("amount", places))
            d.quantity = places;
        if (rs.ReadField("price", places))
            d.price = places;
    }
    return d;
}

// Prints one voucher. The number stays text from the command line to the lookup, so it is never
// parsed as an integer.
int PrintVoucher(const std::vector<std::string>& arguments) {
    const char* command = "print voucher";
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    const std::string direction = TakeOption(args, "--direction");
    const std::string number = TakeOption(args, "--voucher");
    const PageOptions options = TakePageOptions(args, command);
    // TakePageOptions has run by now, so anything still in args is an option or word this command
    // does not know.
    if (!options.ok || !args.empty() || (direction != "in" && direction != "out") ||
        number.empty()) {
        std::cerr << "usage: kestrel-admin print voucher --direction in|out --voucher N --pdf FILE "
                     "--db PATH [--landscape|--portrait] [--paper A4|Letter]\n";
        return 2;
    }
    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenExistingDatabase(dbPath, command, db, &catalog))
        return 2;
    const StockDirection d = direction == "in" ? StockDirection::In : StockDirection::Out;
    const DisplayDecimals decimals = ReadDecimals(db);
    PrintJob job;
    job.mode = d == StockDirection::In ? printmode::StockIn : printmode::StockOut;
    job.heading.company = LoadCompany(db);
    job.heading.today = PrintDate::Today();
    const VoucherValue voucher =
        LoadVoucher(db, catalog, d, number, LoadPartnerList(db, d), decimals);
    // A number that finds nothing is told apart from a wrong call: status 1 and no usage text.
    if (voucher.Empty()) {
        std::cerr << "kestrel-admin " << command << ": no "
                  << (d == StockDirection::In ? "stock-in" : "stock-out") << " voucher \"" << number
                  << "\"\n";
        return 1;
    }
    job.voucher = VoucherPrintOf(voucher, LoadPrintItems(db, catalog, d).items);
    return Write(job, options, command);
}

int PrintPartners(const std::vector<std::string>& arguments) {
    const char* command = "print partners";
    std::vector<std::string> args = arguments;
    const std::string dbPath = TakeOption(args, "--db");
    const bool customers = TakeFlag(args, "--customers");
    const bool suppliers = TakeFlag(args, "--suppliers");
    const PageOptions options = TakePageOptions(args, command);
    // The two flags being equal covers both wrong cases at once: neither given, or both given.
    if (!options.ok || !args.empty() || customers == suppliers) {
        std::cerr << "usage: kestrel-admin print partners --customers|--suppliers --pdf FILE "
                     "--db PATH [--landscape|--portrait] [--paper A4|Letter]\n";
        return 2;
    }
    CADODataBase db;
    if (!OpenExistingDatabase(dbPath, command, db))
        return 2;
    PrintJob job;
    job.mode = printmode::PartnerList;
    job.heading.company = LoadCompany(db);
    job.heading.today = PrintDate::Today();
    job.table =
        BuildPartnerListReport(db, customers ? PartnerType::Customer : PartnerType::Supplier);
    return Write(job, options, command);
}

int PrintReport(const std::vector<std::string>& arguments) {
    const char* command = "print";
    std::vector<std::string> args = arguments;
    // The page options have to go first, because ParseReportArguments refuses every option it does
    // not know, --pdf and --landscape among them.
    const PageOptions options = TakePageOptions(args, command);
    if (!options.ok)
        return 2;
    ReportArguments parsed;
    // The false makes --format and --output refused here, as the result is always a PDF. The
    // parser has already printed its message when the status is not 0.
    if (const int status = ParseReportArguments(args, "kestrel-admin print: ", false, parsed))
        return status;
    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenExistingDatabase(parsed.db, command, db, &catalog))
        return 2;
    // The decimal places go into the request, so this comes before the report is run with it.
    if (!LoadDecimalPlaces(db, parsed.request)) {
        std::cerr << "kestrel-admin print: cannot read the decimal places of \"" << parsed.db
                  << "\"\n";
        return 1;
    }
    // The rows are kept compact as the report makes them, and printed from there.
    auto rows = std::make_shared<CompactReport>();
    const ReportResult result = RunReport(db, catalog, parsed.request, *rows);
    if (!result.ok) {
        std::cerr << "kestrel-admin print: " << result.error << "\n";
        return 1;
    }
    // A warning does not stop the printing; the pages are still made.
    if (!result.warning.empty())
        std::cerr << "kestrel-admin print: " << result.warning << "\n";
    PrintJob job;
    job.mode = result.table.printMode;
    job.heading.company = LoadCompany(db);
    job.heading.today = PrintDate::Today();
    if (job.mode == printmode::PartnerList) {
        job.table = rows->ToTable();  // printed as cards, read from the table
    } else {
        job.table = result.table;  // the layout
        // Ownership of the rows passes to the job here, so rows must not be used after this line.
        job.rows = std::move(rows);
    }
    return Write(job, options, command);
}

// These objects register themselves while the program starts, before main runs. Objects in one
// file are constructed in the order they are written, so both precede kPrint, which builds its
// usage from what Commands() then holds for print.
const RegisterSubcommand kVoucher("print", "voucher",
                                  {"print voucher --direction in|out --voucher N --pdf FILE --db "
                                   "PATH [--landscape|--portrait] [--paper A4|Letter]",
                                   "writes the printed pages of one voucher as a PDF file",
                                   PrintVoucher});
const RegisterSubcommand kPartners("print", "partners",
                                   {"print partners --customers|--suppliers --pdf FILE --db PATH "
                                    "[--landscape|--portrait] [--paper A4|Letter]",
                                    "writes the partner list as printed cards to a PDF file",
                                    PrintPartners});

// The verb itself: the objects above, else a report by its number or name.
const RegisterCommand kPrint(
    "print",
    {"print REQUEST --db PATH [the options of report] --pdf FILE [--landscape|--portrait] [--paper "
     "A4|Letter]\n      writes the printed pages of a report as a PDF file\n  " +
         Commands()["print"].usage,
     Commands()["print"].summary, [](const std::vector<std::string>& args) {
         // The first word decides. For print voucher --voucher 7 the object's function gets only
         // --voucher 7, without its own name; any other first word, or none, goes to PrintReport
         // with the arguments unchanged.
         auto& objects = Subcommands()["print"];
         if (!args.empty() && objects.count(args[0]))
             return objects[args[0]].run(std::vector<std::string>(args.begin() + 1, args.end()));
         return PrintReport(args);
     }});

}  // namespace
}  // namespace kestrel::admin
