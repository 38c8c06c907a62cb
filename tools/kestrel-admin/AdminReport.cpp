// kestrel-admin report REQUEST --db PATH [conditions] [--format csv|xlsx] [--output FILE]
// Runs the report view's generator of a request with the decimal places stored in the database
// and writes the report: CSV on standard output (or into FILE), or an XLSX file.
#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "AdminCommand.h"
#include "AdminReportOptions.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/reports/ReportExport.h"
#include "core/reports/ReportRequest.h"
#include "core/reports/RequestChecks.h"

namespace kestrel::admin {
namespace {

// Writes a report as CSV or XLSX, and supplies the argument parser that printing a report shares.
// The catalogue entry of a report decides which options it reads; the same lists produce the help
// text and the parser's refusals. ParseReportArguments turns the words of the command line into a
// checked ReportRequest without opening a database. Report then chooses the format, opens the
// database, loads the decimal places into the request and lets the report send its rows straight
// to the output. Wrong arguments end with status 2, a report or an output that fails with 1.
constexpr const char* kWho = "kestrel-admin report: ";

// Options that take a value, and the flags of the partner list and the stock report.
const std::set<std::string>& ValueOptions() {
    // Everything here consumes the argument after it. A new option has to be added here and also
    // in OptionsOf: missing here it is unknown, missing there it is refused for the report.
    static const std::set<std::string> options = {
        "--db",        "--from",        "--to",         "--partner",   "--category", "--goods",
        "--year",      "--first-month", "--last-month", "--first-day", "--last-day", "--first-year",
        "--last-year", "--format",      "--output",     "--direction", "--column",   "--low",
        "--high",      "--text",        "--person",     "--voucher",   "--batch",    "--at"};
    return options;
}
// These stand alone and consume nothing. Which report accepts which of them is settled by FlagsOf.
const std::set<std::string> kFlags = {"--customers", "--suppliers", "--all", "--ignore-zero",
                                      "--location"};

// The options a report reads besides --db, --format and --output, in the order people give
// them; the flags of the partner list and the stock report included.
std::vector<std::string> OptionsOf(const ReportInfo& kind) {
    // The order of the blocks is the order in the help. A report of the query family with a period
    // of dates and the id InquireRange gets --from --to --direction --column --low --high,
    // followed by the conditions its entry allows.
    std::vector<std::string> options;
    auto add = [&options](std::initializer_list<const char*> more) {
        options.insert(options.end(), more.begin(), more.end());
    };
    switch (kind.period) {
        case ReportPeriod::Dates:
            add({"--from", "--to"});
            break;
        // The single month is given by --first-month; --last-month is refused for these reports.
        case ReportPeriod::DaysOfMonth:
            add({"--year", "--first-month", "--first-day", "--last-day"});
            break;
        case ReportPeriod::MonthsOfYear:
            add({"--year", "--first-month", "--last-month"});
            break;
        case ReportPeriod::Years:
            add({"--first-year", "--last-year"});
            break;
        case ReportPeriod::None:
            break;
    }
    // The parser uses the same test of the family to decide whether --direction is required.
    if (kind.family == ReportFamily::Query)
        add({"--direction"});
    switch (kind.id) {
        case ReportId::InquireRange:
            add({"--column", "--low", "--high"});
            break;
        case ReportId::InquireText:
            add({"--column", "--text"});
            break;
        case ReportId::SellerDetail:
            add({"--person"});
            break;
        case ReportId::VoucherLookup:
            add({"--voucher"});
            break;
        case ReportId::BatchLookup:
            add({"--batch"});
            break;
        default:
            break;
    }
    if (kind.stockOnDay)
        add({"--at"});
    if (kind.conditions.partner != PartnerChoice::None)
        add({"--partner"});
    if (kind.conditions.category)
        add({"--category"});
    if (kind.conditions.goods)
        add({"--goods"});
    return options;
}

// The flags a report takes: the partner list's choice, the stock report's scope and options.
std::vector<std::string> FlagsOf(const ReportInfo& kind) {
    // A report that is not named here takes no flags, so the parser refuses any it is given.
    if (kind.id == ReportId::PartnerList)
        return {"--customers", "--suppliers"};
    if (kind.id == ReportId::Stock)
        return {"--all", "--ignore-zero", "--location"};
    return {};
}

// Each report with its number, name, caption and the options it reads.
std::string RequestList() {
    // Built from the catalogue, so a report added there shows up in the help without a change
    // here.
    std::string list;
    for (const auto& k : ReportCatalogue()) {
        list += "\n        " + std::to_string(k.request) + "  " + k.name + "  (" + k.caption + ")";
        // Its options on a line of their own, under the name.
        std::string options;
        for (const std::string& option : OptionsOf(k)) options += " " + option;
        for (const std::string& flag : FlagsOf(k)) options += " " + flag;
        if (!options.empty())
            list += "\n             " + options;
    }
    return list;
}

// Serves twice: as the body of report --help and as the summary registered with the command. The
// periods and conditions are described by hand, the list of reports at the end is generated.
std::string Summary() {
    return "Writes a report as CSV (standard output or --output FILE) or XLSX\n"
           "      (--output FILE).\n"
           "      Periods: --from --to YYYY-MM-DD; daily sales --year --first-month\n"
           "      --first-day --last-day; monthly sales --year --first-month --last-month;\n"
           "      yearly sales --first-year --last-year; partner list --customers or\n"
           "      --suppliers; stock --category C [--goods G] or --all, with --ignore-zero\n"
           "      and --location.\n"
           "      Stock and stocktaking: --at YYYY-MM-DD gives the stock on that day: the\n"
           "      stock table with the journal lines dated after it taken back (without it:\n"
           "      the stock table, the stock of now).\n"
           "      Conditions (where the report reads them): --partner, --category, --goods.\n"
           "      inquire-range --direction in|out --column price|quantity|amount --low X\n"
           "      --high Y --from --to; inquire-text --direction in|out --column\n"
           "      partner|mode|category|goods|operator|person1|approver|remark --text T\n"
           "      --from --to; seller-summary, seller-detail --person P: --direction in|out\n"
           "      --from --to; voucher-lookup --direction in|out --voucher N; batch-lookup\n"
           "      --direction in|out --batch B (an empty --voucher \"\" or --batch \"\" looks\n"
           "      up the lines without one).\n"
           "      REQUEST is a number or a name:" +
           RequestList();
}

// Returns the status for a wrong call, so that a caller can report and leave in one statement.
// ParseReportArguments has a lambda of the same name that hides this one.
int Fail(const std::string& message) {
    std::cerr << kWho << message << "\n";
    return 2;
}

// Accepts the text only if all of it is a number. The check of r.ptr refuses 12x, where from_chars
// would stop happily after 12; empty text and numbers too large for an int come back as an error.
// Spaces and a leading plus sign are not accepted either.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A finite decimal number, the whole text.
std::optional<double> ParseNumber(const std::string& text) {
    double value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also understands inf and nan, which could not serve as a bound, hence the test
    // for a finite value. An exponent is allowed, so 1e3 gives 1000.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<DateTime> ParseDate(const std::string& text) {
    // The width is fixed: 2024-03-01 passes, while 2024-3-1 has only 8 characters and is refused.
    // The fixed positions are also what keeps the substr calls below within the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    auto y = ParseInt(text.substr(0, 4)), m = ParseInt(text.substr(5, 2)),
         d = ParseInt(text.substr(8, 2));
    if (!y || !m || !d)
        return std::nullopt;
    DateTime date = DateTime::Make(*y, *m, *d);
    // Three good integers need not make a date, so the calendar has the last word.
    if (!date.IsValid())
        return std::nullopt;
    return date;
}

}  // namespace

// Turns the arguments into a request, or prints one message that starts with who and returns 2. On
// success it returns 0, and only then is out written. withOutput says whether --format and
// --output are accepted. The steps depend on their order: find the report, collect the options,
// refuse those it does not read, then check and convert the values.
int ParseReportArguments(const std::vector<std::string>& args, const std::string& who,
                         bool withOutput, ReportArguments& out) {
    // Hides the function of the same name, so that messages carry the prefix of the calling
    // command, print or report.
    auto Fail = [&who](const std::string& message) {
        std::cerr << who << message << "\n";
        return 2;
    };
    if (args.empty())
        return Fail("which report? (kestrel-admin report --help lists them)");

    const ReportInfo* kind = nullptr;
    // A number is tried first. Text that is not wholly a number, such as 12x, is looked up as a
    // name.
    if (auto number = ParseInt(args[0])) {
        kind = FindReport(*number);
    } else {
        kind = FindReport(args[0]);
    }
    if (!kind)
        return Fail("unknown report \"" + args[0] + "\" (kestrel-admin report --help lists them)");

    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Flags are kept in a set, so repeating one has no effect, unlike a repeated value option,
        // which is refused.
        if (kFlags.count(a)) {
            flags.insert(a);
        } else if (ValueOptions().count(a)) {
            if (i + 1 >= args.size())
                return Fail(a + " needs a value");
            if (values.count(a))
                return Fail(a + " is given twice");
            // The next argument is the value whatever it looks like. This lets --low -5 work, and
            // it lets an empty value through, which --voucher and --batch give a meaning.
            values[a] = args[++i];
        } else {
            return Fail("unknown option \"" + a + "\"");
        }
    }
    // Tells whether an option was given, even with an empty value. Reading values[...] for an
    // absent option adds an empty entry and would make this true afterwards, so presence is tested
    // before the value is read, or the entry is erased after it.
    auto has = [&](const char* o) { return values.count(o) != 0; };

    // Which options this report reads.
    const std::vector<std::string> own = OptionsOf(*kind);
    std::set<std::string> allowed(own.begin(), own.end());
    allowed.insert("--db");
    if (withOutput)
        allowed.insert({"--format", "--output"});
    const int req = kind->request;
    const bool dialogReport = kind->family == ReportFamily::Query;
    // Options that exist but mean nothing to this report are refused rather than ignored, so a
    // condition cannot be dropped unnoticed.
    for (const auto& [option, value] : values)
        if (!allowed.count(option))
            return Fail(option + " is not an option of " + kind->name);
    const std::vector<std::string> ownFlags = FlagsOf(*kind);
    const std::set<std::string> allowedFlags(ownFlags.begin(), ownFlags.end());
    for (const auto& flag : flags)
        if (!allowedFlags.count(flag))
            return Fail(flag + " is not an option of " + kind->name);
    // The reports that need their category (and goods) to be named.
    using R = ReportId;
    const bool needsGoods = kind->id == R::FlowGoodsByDay || kind->id == R::FlowGoodsByMonth;
    // A report that needs its goods also needs their category.
    const bool needsCategory =
        needsGoods || kind->id == R::FlowCategoryByDay || kind->id == R::FlowCategoryByMonth;
    // An empty value counts as missing here. The presence test comes first, so the lookup does not
    // create an entry.
    if (needsCategory && (!has("--category") || values["--category"].empty()))
        return Fail(std::string(kind->name) + " needs --category");
    if (needsGoods && (!has("--goods") || values["--goods"].empty()))
        return Fail(std::string(kind->name) + " needs --goods");
    if (kind->id == ReportId::Stock) {
        if (flags.count("--all") && (has("--category") || has("--goods")))
            return Fail("stock takes --all or --category, not both");
        // A call with --goods alone ends here, so in the choice of the scope below --goods always
        // comes with a category.
        if (!flags.count("--all") && !has("--category"))
            return Fail("stock needs --category C [--goods G] or --all");
        if (has("--category") && values["--category"].empty())
            return Fail("stock needs a category (--category C)");
    }

    ReportRequest request;
    request.request = kind->request;
    if (kind->id == ReportId::Stock) {
        // The narrowest choice wins: --category C gives Category, and --category C --goods G gives
        // Goods.
        request.stockScope = flags.count("--all") ? ReportRequest::StockScope::All
                             : has("--goods")     ? ReportRequest::StockScope::Goods
                                                  : ReportRequest::StockScope::Category;
        request.ignoreZeroStock = flags.count("--ignore-zero") != 0;
        request.showLocation = flags.count("--location") != 0;
    }
    if (dialogReport) {
        // Options the report does not need become null and are skipped by the loop. For
        // voucher-lookup just --direction and --voucher remain. Only presence is tested, so an
        // empty --voucher passes.
        const char* needed[] = {"--direction",
                                req == kInquireRange || req == kInquireText ? "--column" : nullptr,
                                req == kInquireRange ? "--low" : nullptr,
                                req == kInquireRange ? "--high" : nullptr,
                                req == kInquireText ? "--text" : nullptr,
                                req == kSellerDetail ? "--person" : nullptr,
                                req == kVoucherLookup ? "--voucher" : nullptr,
                                req == kBatchLookup ? "--batch" : nullptr};
        for (const char* o : needed)
            if (o && !has(o))
                return Fail(std::string(kind->name) + " needs " + o);
        const std::string& direction = values["--direction"];
        if (direction != "in" && direction != "out")
            return Fail("bad --direction \"" + direction + "\" (in or out)");
        request.stockOut = direction == "out";
        if (req == kInquireRange) {
            // The position in this list is the number stored in the request: price 0, quantity 1,
            // amount 2. Reordering the names would change which column a request means.
            static const char* const columns[] = {"price", "quantity", "amount"};
            // Stays -1 when no name matches, which is how an unknown column is noticed.
            request.rangeColumn = -1;
            for (int i = 0; i < 3; ++i)
                if (values["--column"] == columns[i])
                    request.rangeColumn = i;
            if (request.rangeColumn < 0)
                return Fail("bad --column \"" + values["--column"] +
                            "\" (price, quantity or amount)");
            auto low = ParseNumber(values["--low"]), high = ParseNumber(values["--high"]);
            if (!low)
                return Fail("bad --low \"" + values["--low"] + "\" (a number)");
            if (!high)
                return Fail("bad --high \"" + values["--high"] + "\" (a number)");
            request.low = *low;
            request.high = *high;
        }
        if (req == kInquireText) {
            // Again the position is what the request stores, so goods becomes 3. The bound of the
            // loop has to follow the length of the list.
            static const char* const columns[] = {"partner",  "mode",    "category", "goods",
                                                  "operator", "person1", "approver", "remark"};
            request.textColumn = -1;
            for (int i = 0; i < 8; ++i)
                if (values["--column"] == columns[i])
                    request.textColumn = i;
            if (request.textColumn < 0)
                return Fail("bad --column \"" + values["--column"] +
                            "\" (partner, mode, category, goods, operator, person1, approver "
                            "or remark)");
            request.text = values["--text"];
        }
        // Unlike a voucher or a batch, a person may not be empty.
        if (req == kSellerDetail && values["--person"].empty())
            return Fail("seller-detail needs a person (--person P)");
        // Reports without these options read empty text here. The entries that the lookups create
        // are erased just below.
        request.person = values["--person"];
        request.voucher = values["--voucher"];
        request.batch = values["--batch"];
        for (const char* o : {"--direction", "--column", "--low", "--high", "--text", "--person",
                              "--voucher", "--batch"})
            values.erase(o);
    }
    // Without --at the request keeps its initial stockAt. The option has already been refused for
    // a report that does not give the stock of a day.
    if (has("--at")) {
        auto at = ParseDate(values["--at"]);
        if (!at)
            return Fail("bad date --at \"" + values["--at"] + "\" (YYYY-MM-DD)");
        request.stockAt = *at;
        values.erase("--at");
    }
    // A condition that was not given becomes empty text. Whether the report can do without it is
    // decided near the end by CheckRequestConditions.
    request.partner = values["--partner"];
    request.category = values["--category"];
    request.goods = values["--goods"];
    values.erase("--partner");
    values.erase("--category");
    values.erase("--goods");

    // Converts one option and checks it against inclusive bounds, so --first-month 12 passes and
    // 13 is refused. The out here is the field of the request to fill, not the result of the whole
    // function; it is left alone on failure.
    auto integer = [&](const char* option, int low, int high, int& out) -> bool {
        auto v = ParseInt(values[option]);
        if (!v || *v < low || *v > high) {
            std::cerr << who << "bad " << option << " \"" << values[option] << "\"\n";
            return false;
        }
        out = *v;
        return true;
    };
    // Reports the first missing option itself, so its callers just return 2.
    auto require = [&](std::initializer_list<const char*> options) -> bool {
        for (const char* o : options) {
            if (!has(o)) {
                std::cerr << who << kind->name << " needs " << o << "\n";
                return false;
            }
        }
        return true;
    };
    switch (kind->period) {
        case ReportPeriod::Dates: {
            // One date without the other gets a message that names its missing partner. With
            // neither given, require below asks for --from.
            if (has("--from") != has("--to"))
                return Fail(has("--from") ? "--from needs --to" : "--to needs --from");
            if (!require({"--from", "--to"}))
                return 2;
            auto from = ParseDate(values["--from"]), to = ParseDate(values["--to"]);
            if (!from)
                return Fail("bad date --from \"" + values["--from"] + "\" (YYYY-MM-DD)");
            if (!to)
                return Fail("bad date --to \"" + values["--to"] + "\" (YYYY-MM-DD)");
            request.from = *from;
            request.to = *to;
            break;
        }
        case ReportPeriod::DaysOfMonth:
            // The chain stops at the first failure, so one message is printed. require has to lead
            // it, since integer looks its option up without asking whether it was given.
            if (!require({"--year", "--first-month", "--first-day", "--last-day"}) ||
                !integer("--year", 1, 9999, request.year) ||
                !integer("--first-month", 1, 12, request.firstMonth) ||
                !integer("--first-day", 1, 31, request.firstDay) ||
                !integer("--last-day", 1, 31, request.lastDay))
                return 2;
            break;
        case ReportPeriod::MonthsOfYear:
            if (!require({"--year", "--first-month", "--last-month"}) ||
                !integer("--year", 1, 9999, request.year) ||
                !integer("--first-month", 1, 12, request.firstMonth) ||
                !integer("--last-month", 1, 12, request.lastMonth))
                return 2;
            break;
        case ReportPeriod::Years:
            if (!require({"--first-year", "--last-year"}) ||
                !integer("--first-year", 1, 9999, request.firstYear) ||
                !integer("--last-year", 1, 9999, request.lastYear))
                return 2;
            break;
        case ReportPeriod::None:
            if (kind->id == ReportId::PartnerList) {
                // Flags of other reports were refused earlier, so a count of one means exactly one
                // of the two. Zero and both are refused alike.
                if (flags.size() != 1)
                    return Fail(std::string(kind->name) +
                                " needs one of --customers and --suppliers");
                request.customers = flags.count("--customers") != 0;
            }
            break;
    }

    // Checked after the report's own options, so a mistake in those is reported first.
    if (!has("--db") || values["--db"].empty())
        return Fail("--db PATH is required");
    // What the query dialogs refuse (an end before the start, --low above --high).
    if (const RequestProblem problem = CheckRequestPeriod(request))
        return Fail(problem.message);
    // The problem names a field, which is turned into the option the user has to add: the partner,
    // or otherwise the goods with their category.
    if (const RequestProblem problem = CheckRequestConditions(request))
        return Fail(std::string(kind->name) + (problem.field == RequestField::Partner
                                                   ? " needs --partner NAME"
                                                   : " needs --goods NAME (and its --category)"));
    // Reached only when every check has passed. --output and --format are empty text when they
    // were not given.
    out.kind = kind;
    out.request = request;
    out.db = values["--db"];
    out.output = values["--output"];
    out.format = values["--format"];
    return 0;
}

namespace {

// Runs the command. All arguments are judged before the database is opened, and help is answered
// without needing a report or a database.
int Report(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: kestrel-admin report REQUEST --db PATH [OPTIONS]\n      " << Summary()
                  << "\n";
        return 0;
    }
    ReportArguments parsed;
    if (const int status = ParseReportArguments(args, kWho, true, parsed))
        return status;
    ReportRequest request = parsed.request;
    const std::string output = parsed.output;
    // The format follows from the output path, and standard output gets CSV. An explicit --format
    // overrides the path, so --output stock.xlsx --format csv writes CSV into that file.
    ExportFormat format = output.empty() ? ExportFormat::Csv : ExportFormatOfPath(output);
    if (!parsed.format.empty()) {
        if (parsed.format == "csv") {
            format = ExportFormat::Csv;
        } else if (parsed.format == "xlsx") {
            format = ExportFormat::Xlsx;
        } else {
            return Fail("bad --format \"" + parsed.format + "\" (csv or xlsx)");
        }
    }
    // Tested on the final format, after --format has been applied, and before any work is done.
    if (format == ExportFormat::Xlsx && output.empty())
        return Fail("--format xlsx needs --output FILE");

    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenExistingDatabase(parsed.db, "report", db, &catalog))
        return 2;
    // Completes the request, so it has to come before RunReport on either path below.
    if (!LoadDecimalPlaces(db, request)) {
        std::cerr << kWho << "cannot read the decimal places of \"" << parsed.db << "\"\n";
        return 1;
    }
    // The rows go to the output as the report makes them: a year's listing never stands in
    // memory whole.
    ReportResult result;
    if (output.empty()) {
        CsvReportWriter writer(std::cout, false);
        result = RunReport(db, catalog, request, writer);
        // A report can fail because its sink failed. Only if the writer is still in order is the
        // report's own error shown; otherwise the test below reports the output as the cause.
        if (!result.ok && writer.Ok()) {
            std::cerr << kWho << result.error << "\n";
            return 1;
        }
        // Flushing first brings out a failure of buffered text, such as on a full disk, which the
        // test of the stream would miss.
        std::cout.flush();
        if (!std::cout || !writer.Ok()) {
            std::cerr << kWho << "cannot write to standard output\n";
            return 1;
        }
        // Goes to standard error, so the CSV on standard output stays free of it. The status
        // remains 0.
        if (!result.warning.empty())
            std::cerr << kWho << result.warning << "\n";
        return 0;
    }
    // Separates a report that failed from a file that could not be written, since each has its own
    // message.
    bool reportFailed = false;
    std::string error, notice;
    const bool written = ExportReportStream(
        output, format, /*byteOrderMark=*/true,
        [&](ReportSink& sink, std::string* why) {
            result = RunReport(db, catalog, request, sink);
            if (!result.ok) {
                // If the sink has failed as well, this stays false and the failure is reported as
                // one of writing.
                reportFailed = sink.Ok();
                *why = result.error;
            }
            return result.ok;
        },
        &error, &notice);
    // Asked before written, so that an error of the report is not presented as a file that cannot
    // be written.
    if (reportFailed) {
        std::cerr << kWho << result.error << "\n";
        return 1;
    }
    if (!written) {
        std::cerr << kWho << "cannot write \"" << output << "\": " << error << "\n";
        return 1;
    }
    // result was filled inside the callback and is still needed here, which is why it is declared
    // outside it.
    if (!result.warning.empty())
        std::cerr << kWho << result.warning << "\n";
    if (!notice.empty())
        std::cerr << kWho << notice << "\n";
    return 0;
}

// Summary() runs as this object is constructed, before main, so the list of reports in the help is
// already built when the command is called.
const RegisterCommand kReport("report",
                              Command{
                                  "report REQUEST --db PATH [--from YYYY-MM-DD --to YYYY-MM-DD] "
                                  "[OPTIONS] [--format csv|xlsx] [--output FILE]",
                                  Summary(), Report});

}  // namespace
}  // namespace kestrel::admin
