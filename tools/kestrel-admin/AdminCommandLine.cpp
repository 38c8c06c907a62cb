/*
 * Turns one table of command declarations into a CLI11 parser, parses argv with it and runs the
 * command that was named. MakeCommandLines fills the table once; RunCommandLine walks it, adding a
 * CLI11 subcommand and a Given record for each line, and CLI11 stores what it reads in those
 * records. RunGiven then flattens the record that was parsed into a plain list of words and calls
 * the registered command with it. Table and registry are joined only by verb, object and option
 * names, so a name changed on one side has to change on the other.
 */
#include "AdminCommandLine.h"

#include <stdlib.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "AdminCommand.h"
#include "AdminSubcommand.h"
#include "core/common/ChartCatalogue.h"

namespace kestrel::admin {

namespace fs = std::filesystem;

namespace {

// Shared by the command lines that take a database. MakeCommandLines looks for this exact name at
// the front of a line's options to decide on the connection note, so it belongs first in each
// list.
const OptionLine kDb{"--db", "", "PATH", "database file or postgresql://USER@HOST:PORT/DB"};

// The options that report and print have in common. Each caller gets its own copy and appends to
// it, so an option added here shows up in both commands, while one that suits a single command
// goes at the call.
std::vector<OptionLine> ReportOptions() {
    return {kDb,
            {"--from", "", "YYYY-MM-DD", "first day of the period"},
            {"--to", "", "YYYY-MM-DD", "last day of the period"},
            {"--at", "", "YYYY-MM-DD", "stock and stocktaking: the stock on that day"},
            {"--year", "", "YYYY", "daily and monthly sales: the year"},
            {"--first-month", "", "M", "daily and monthly sales: first month"},
            {"--last-month", "", "M", "monthly sales: last month"},
            {"--first-day", "", "D", "daily sales: first day"},
            {"--last-day", "", "D", "daily sales: last day"},
            {"--first-year", "", "YYYY", "yearly sales: first year"},
            {"--last-year", "", "YYYY", "yearly sales: last year"},
            {"--partner", "", "NAME", "only this partner"},
            {"--category", "", "NAME", "only this category"},
            {"--goods", "", "NAME", "only these goods"},
            {"--direction", "", "in|out", "stock-in or stock-out lines"},
            {"--column", "", "NAME", "inquire-range, inquire-text: the column"},
            {"--low", "", "X", "inquire-range: lowest value"},
            {"--high", "", "Y", "inquire-range: highest value"},
            {"--text", "", "T", "inquire-text: the text looked for"},
            {"--person", "", "NAME", "seller-detail: the person"},
            {"--voucher", "", "N", "voucher-lookup: the voucher number"},
            {"--batch", "", "B", "batch-lookup: the batch number"},
            {"--customers", "", "", "partner list: the customers"},
            {"--suppliers", "", "", "partner list: the suppliers"},
            {"--all", "", "", "stock: every category"},
            {"--ignore-zero", "", "", "stock: leave out lines without stock"},
            {"--location", "", "", "stock: show the shelf location"}};
}

// "KIND: " and the charts' names as the catalogue lists them.
std::string ChartKindsText() {
    std::string text = "KIND: ";
    const auto& charts = ChartCatalogue();
    for (size_t i = 0; i < charts.size(); ++i) {
        // The last name is joined with " or ", those between with a comma: names a, b and c give
        // "KIND: a, b or c."
        if (i > 0)
            text += i + 1 == charts.size() ? " or " : ", ";
        text += charts[i].name;
    }
    return text + ".";
}

// Lists the commands first, then fills in brief and the rest of footer in a loop at the end, so
// the entries leave brief unset. A line with an empty object is looked up in Commands() by its
// verb, the others in Subcommands() by verb and object.
std::vector<CommandLine> MakeCommandLines() {
    const std::string dbNote =
        "--db names a database file, or a server by its connection text\n"
        "postgresql://USER@HOST:PORT/DBNAME (a socket folder as ?host=/FOLDER); the\n"
        "server's password comes from ~/.pgpass or PGPASSFILE, never from the command\n"
        "line.";
    std::vector<CommandLine> lines;
    // The brackets mark an operand that may be left out. As --db is optional as well, the parser
    // accepts a line with both, either or neither, and the command receives whatever was given.
    lines.push_back({"init", "", {"[PATH]"}, {kDb}, "A new database at PATH (or --db)."});
    lines.push_back({"demo", "", {"[PATH]"}, {kDb}, "A new database at PATH (or --db)."});
    // There is no --db here, and --from and --to name the two databases, unlike the days they
    // stand for in audit and report. With --from in front, the connection note is not added to the
    // footer.
    lines.push_back({"copy",
                     "",
                     {},
                     {{"--from", "", "FILE", "the database file"},
                      {"--to", "", "SERVER", "postgresql://USER@HOST:PORT/DB, empty"}},
                     ""});
    // One table line for each object; RunCommandLine gathers lines of the same verb under a single
    // parent subcommand.
    for (const char* object : {"goods", "partners", "modes"})
        lines.push_back({"import", object, {"FILE"}, {kDb}, "FILE - reads standard input."});
    lines.push_back(
        {"import",
         "vouchers",
         {"FILE"},
         {kDb,
          {"--rejects", "", "FILE", "the refused lines, to import again after a fix"},
          {"--server-wait", "", "SECONDS", "how long to wait for a lost server (default 60)"}},
         "FILE - reads standard input. Lines posted before are skipped."});
    for (const char* object : {"goods", "partners"})
        lines.push_back({"export", object, {"FILE"}, {kDb}, "FILE - writes standard output."});
    // These names are the ones Check takes out of its arguments. An option declared here but not
    // taken there would be left over, and Check answers leftovers with its usage text and 2.
    lines.push_back({"check",
                     "",
                     {},
                     {kDb,
                      {"--full", "", "", "the whole integrity check, indexes too"},
                      {"--audit-from", "", "YYYY-MM-DD", "a server's audit trail from that day"}},
                     "Exits 1 when something is wrong, 2 when it cannot check."});
    lines.push_back({"audit",
                     "",
                     {},
                     {kDb,
                      {"--from", "", "YYYY-MM-DD", "first day"},
                      {"--to", "", "YYYY-MM-DD", "last day"},
                      {"--table", "", "NAME", "only the changes of this table"}},
                     "A server's database only: a database file keeps no audit trail."});
    lines.push_back(
        {"compact", "", {}, {kDb, {"--keep", "", "N", "backups kept (default 10)"}}, ""});
    {
        std::vector<OptionLine> options = ReportOptions();
        options.push_back({"--format", "", "csv|xlsx", "the file's format (default csv)"});
        options.push_back({"--output", "", "FILE", "the file (default, or -: standard output)"});
        lines.push_back({"report", "", {"REQUEST"}, options, ""});
    }
    {
        std::vector<OptionLine> options = ReportOptions();
        // Either spelling is accepted and help lists both, but the command is handed "--pdf":
        // "--output a.pdf" arrives as "--pdf a.pdf".
        options.push_back({"--output,--pdf", "--pdf", "FILE", "the PDF file"});
        options.push_back({"--paper", "", "A4|Letter", "the paper (default A4)"});
        options.push_back({"--landscape", "", "", "landscape pages"});
        options.push_back({"--portrait", "", "", "portrait pages (the default)"});
        lines.push_back({"print",
                         "",
                         {"REQUEST"},
                         options,
                         "REQUEST and its options as for report (kestrel-admin report --help);\n"
                         "also voucher --direction in|out --voucher N, and partners\n"
                         "--customers|--suppliers (partner cards)."});
    }
    // Of the three ways to name the file, --png and --svg are passed on as they are, while
    // RunGiven replaces --output by one of them according to the file's ending.
    lines.push_back({"chart",
                     "",
                     {"KIND"},
                     {kDb,
                      {"--output", "--output", "FILE", "FILE.png or FILE.svg"},
                      {"--png", "", "FILE", "a PNG file"},
                      {"--svg", "", "FILE", "an SVG file"},
                      {"--type", "", "N", "0 bars, 1 lines, 2 pie, 20 stacked; 30.. 3D"},
                      {"--width", "", "W", "pixels (default 1280)"},
                      {"--height", "", "H", "pixels (default 800)"},
                      {"--year", "", "YYYY", "daily, monthly: the year"},
                      {"--first-month", "", "M", "daily, monthly: first month"},
                      {"--last-month", "", "M", "monthly: last month"},
                      {"--first-day", "", "D", "daily: first day"},
                      {"--last-day", "", "D", "daily: last day"},
                      {"--first-year", "", "YYYY", "yearly: first year"},
                      {"--last-year", "", "YYYY", "yearly: last year"}},
                     ChartKindsText()});
    lines.push_back({"upgrade",
                     "",
                     {},
                     {kDb,
                      {"--keep", "", "N", "backups kept (default 10)"},
                      {"--no-backup", "", "", "no backup first (a server's: pg_dump)"}},
                     ""});
    // Kept in a variable because user add and user rights offer the same option with the same
    // text.
    const OptionLine rights{"--rights", "", "LIST", "the rights: input,output,... or all, none"};
    lines.push_back({"user", "add", {"NAME"}, {kDb, rights}, ""});
    lines.push_back({"user",
                     "rights",
                     {"NAME"},
                     {kDb,
                      rights,
                      {"--grant", "", "LIST", "rights added"},
                      {"--revoke", "", "LIST", "rights taken away"}},
                     ""});
    // object is a plain character pointer, so it is wrapped in a std::string below to compare the
    // text and not the address.
    for (const char* object : {"password", "remove"})
        lines.push_back({"user",
                         object,
                         {"NAME"},
                         {kDb},
                         std::string(object) == "password"
                             ? "The password is asked twice on the terminal, or read from the\n"
                               "first line of standard input."
                             : ""});
    lines.push_back({"backup",
                     "",
                     {},
                     {kDb,
                      {"--output,--to", "--to", "FILE", "the copy (default: PATH's .bak folder)"},
                      {"--keep", "", "N", "copies kept in the .bak folder (default 10)"}},
                     ""});
    lines.push_back({"restore",
                     "",
                     {"FILE"},
                     {kDb, {"--force", "", "", "also over a database changed since"}},
                     ""});
    // Keyed by verb alone, so that the objects of one verb share a text. A verb without an entry
    // gets an empty brief.
    const std::map<std::string, std::string> briefs = {
        {"init", "a new, empty database"},
        {"demo", "a new database holding a small demo shop"},
        {"copy", "a database file onto an empty server database"},
        {"import", "adds the records of a CSV file"},
        {"export", "writes every record as a CSV file"},
        {"check", "checks the file, and the stock against the journals"},
        {"audit", "who changed journals, stock or users, on a server"},
        {"compact", "gives every free page of the file back"},
        {"report", "a report as CSV or XLSX"},
        {"print", "the printed pages of a report as a PDF file"},
        {"chart", "a chart as a PNG or SVG file"},
        {"upgrade", "brings an older database up to the current schema"},
        {"backup", "a consistent, checked copy of the database"},
        {"restore", "puts a checked backup back"},
        {"user", "a user and their rights (and server role)"}};
    // Runs after the last push_back, over the complete list. The object is added in parentheses,
    // so import goods reads "adds the records of a CSV file (goods)".
    for (CommandLine& line : lines) {
        const auto brief = briefs.find(line.verb);
        line.brief = brief == briefs.end() ? "" : brief->second;
        if (!line.object.empty())
            line.brief += " (" + line.object + ")";
        // The note goes only to lines whose first option is --db and whose footer does not mention
        // --db already. So check gets it after its own sentence, while init, whose footer says
        // "(or --db)", does not. The test for an empty list has to come before front().
        if (line.footer.find("--db") == std::string::npos && !line.options.empty() &&
            line.options.front().names == "--db")
            line.footer += (line.footer.empty() ? "" : "\n") + dbNote;
    }
    return lines;
}

// What one command was given, as CLI11 stored it.
struct Given {
    // Points into the static table behind CommandLines(), which is not changed once built, so the
    // pointer stays good for the whole run.
    const CommandLine* line = nullptr;
    CLI::App* app = nullptr;
    std::vector<std::string> operands;
    // CLI11 writes through references to these strings. A std::map keeps its elements in place as
    // others are inserted, so references taken for earlier options remain valid.
    std::map<std::string, std::string> values;  // by the option's first name
    std::map<std::string, CLI::Option*> options;
};

// The name the command will read. With names "--output,--pdf" and internal "--pdf" it is "--pdf";
// without an internal name it is the part before the first comma, or all of names when there is no
// comma.
std::string InternalName(const OptionLine& o) {
    if (!o.internal.empty())
        return o.internal;
    return o.names.substr(0, o.names.find(','));
}

// The key of Given's two maps. RunCommandLine stores under it and RunGiven looks up under it,
// whichever spelling the user typed.
std::string FirstName(const OptionLine& o) {
    return o.names.substr(0, o.names.find(','));
}

// Builds the command's arguments: operands first, then the options in the order of the table, not
// the order typed. For user add, "NAME --rights all --db X" becomes NAME, --db, X, --rights, all.
// The command's own status is returned unchanged; 2 comes from here only for a chart file with
// another ending.
int RunGiven(Given& g) {
    const CommandLine& line = *g.line;
    const std::string who =
        "kestrel-admin " + line.verb + (line.object.empty() ? "" : " " + line.object);
    // Operands as given: "-" is standard input or output for the commands that read or write
    // a file.
    std::vector<std::string> args = g.operands;
    for (const OptionLine& o : line.options) {
        // An option that was not given is left out altogether, so the command sees it as absent
        // and its own default applies.
        CLI::Option* option = g.options[FirstName(o)];
        if (!option || option->count() == 0)
            continue;
        std::string name = InternalName(o);
        // An empty value text in the table marks a flag, which is passed on as its name alone,
        // with no word after it.
        if (o.value.empty()) {
            args.push_back(name);
            continue;
        }
        std::string value = g.values[FirstName(o)];
        if (line.verb == "chart" && name == "--output") {
            // The file's ending says which drawing it is.
            const std::string ext = fs::path(value).extension().string();
            // The comparison is exact, so "sales.PNG" is refused just as a name without an ending
            // is. "sales.svg" passes and reaches the command as --svg sales.svg.
            if (ext != ".png" && ext != ".svg") {
                std::cerr << who << ": --output takes a .png or .svg file\n";
                return 2;
            }
            name = ext == ".svg" ? "--svg" : "--png";
        }
        args.push_back(name);
        args.push_back(value);
    }
    int status = 2;
    // at() throws on an unknown key where [] would insert an empty Command, so a verb in the table
    // needs a registration under the same name.
    if (line.object.empty()) {
        status = Commands().at(line.verb).run(args);
    } else {
        status = Subcommands().at(line.verb).at(line.object).run(args);
    }
    return status;
}

// CLI11's help, within 80 columns: the option column is kept narrow and the texts short.
void ShapeHelp(CLI::App& app) {
    auto formatter = std::make_shared<CLI::Formatter>();
    formatter->column_width(28);
    app.formatter(formatter);
}

// "kestrel-admin import" for the usage line of "goods".
std::string HelpPrefix(CLI::App* app, CLI::App& root) {
    // Climbs from the parent towards the root and puts each name in front. For goods the first
    // step gives "import", the next reaches the root and stops, and the result is "kestrel-admin
    // import".
    std::string prefix;
    for (CLI::App* p = app->get_parent(); p && p != &root; p = p->get_parent())
        prefix = p->get_name() + (prefix.empty() ? "" : " " + prefix);
    return prefix.empty() ? "kestrel-admin" : "kestrel-admin " + prefix;
}

std::string ProgramName() {
    return "kestrel-admin";
}

}  // namespace

// Built on the first call and kept until the program ends. Given records hold pointers to its
// elements, so it must go on returning the same list and not a fresh copy.
const std::vector<CommandLine>& CommandLines() {
    static const std::vector<CommandLine> lines = MakeCommandLines();
    return lines;
}

// Works in a fixed order: declare the whole tree, reject an unknown first word, parse, answer help
// or errors, and only then run a command. No command's work starts before the complete line has
// been accepted.
int RunCommandLine(int argc, char** argv) {
    CLI::App root("The command-line tool over the Kestrel stock ledger.", ProgramName());
    ShapeHelp(root);
    root.set_version_flag("--version", std::string("kestrel-admin ") + KESTREL_VERSION);
    root.require_subcommand(1);
    root.footer(
        "kestrel-admin COMMAND --help says what a command takes. Exit status: 0 done,\n"
        "1 findings or refusals, 2 wrong usage or a database that cannot be opened.");
    std::vector<std::string> helpWords;
    CLI::App* help = root.add_subcommand("help", "the help of a command: help import goods");
    // Up to two words, a verb and its object. They are stored in helpWords during the parse and
    // followed down the tree afterwards.
    help->add_option("COMMAND", helpWords, "the command")->expected(0, 2);

    // Owns the records that CLI11 writes into. Each is allocated on its own, so that growth of the
    // vector moves only the pointers and leaves the bound operands and values where they are.
    std::vector<std::unique_ptr<Given>> given;
    std::map<std::string, CLI::App*> verbs;
    for (const CommandLine& line : CommandLines()) {
        CLI::App* parent = &root;
        if (!line.object.empty()) {
            // A reference into the map, so the assignment below is remembered. The first import
            // line finds null and creates the parent; the later import lines find it there and
            // reuse it.
            CLI::App*& verb = verbs[line.verb];
            if (!verb) {
                // The parent stands for all objects of the verb, so the text is cut before the
                // first " (": "adds the records of a CSV file (goods)" loses its "(goods)".
                const std::string brief = line.brief.substr(0, line.brief.find(" ("));
                verb = root.add_subcommand(line.verb, brief);
                ShapeHelp(*verb);
                verb->require_subcommand(1);
            }
            parent = verb;
        }
        const std::string name = line.object.empty() ? line.verb : line.object;
        auto g = std::make_unique<Given>();
        g->line = &line;
        g->app = parent->add_subcommand(name, line.brief);
        ShapeHelp(*g->app);
        if (!line.footer.empty())
            g->app->footer(line.footer);
        for (const std::string& operand : line.operands) {
            // "[PATH]" has six characters; four of them from position 1 give "PATH", with zero or
            // one value expected. "FILE" is used as it stands, expects exactly one value and is
            // required.
            const bool optional = operand.front() == '[';
            const std::string shown = optional ? operand.substr(1, operand.size() - 2) : operand;
            CLI::Option* o =
                g->app->add_option(shown, g->operands, "")->expected(optional ? 0 : 1, 1);
            if (!optional)
                o->required();
        }
        for (const OptionLine& o : line.options) {
            CLI::Option* option = nullptr;
            if (o.value.empty()) {
                // No variable is bound to a flag; RunGiven needs only its count.
                option = g->app->add_flag(o.names, o.help);
            } else {
                option = g->app->add_option(o.names, g->values[FirstName(o)], o.help)
                             ->type_name(o.value);
            }
            g->options[FirstName(o)] = option;
        }
        given.push_back(std::move(g));
    }

    // A first word that is no command is named as such (CLI11 would only say one is required).
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        // Given a filter, get_subcommands goes through the declared subcommands; without one it
        // would return only those already parsed, and nothing has been parsed yet.
        for (CLI::App* sub : root.get_subcommands([](CLI::App*) { return true; }))
            known = known || sub->get_name() == argv[1];
        if (!known) {
            std::cerr << "kestrel-admin: unknown command \"" << argv[1]
                      << "\" (kestrel-admin --help lists the commands)\n";
            return 2;
        }
    }
    try {
        // CLI11 reports requests for help and version by throwing too, with types derived from
        // ParseError. Their handlers therefore have to stand before the general one, or --help
        // would end as an error with status 2.
        root.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Help goes to standard output, whichever command asked for it.
        for (const auto& g : given) {
            // report writes its own help, so it is run with --help in place of printing CLI11's
            // text. The help command makes the same exception further down.
            if (g->app->parsed() && g->line->verb == "report")
                return Commands().at("report").run({"--help"});
        }
        // The most specific command that was parsed answers. "import goods --help" marks both
        // import and goods, and goods is chosen; "import --help" marks only import, which is taken
        // because no full command was found.
        CLI::App* asked = &root;
        for (const auto& g : given)
            if (g->app->parsed())
                asked = g->app;
        for (const auto& [name, verb] : verbs)
            if (verb->parsed() && asked == &root)
                asked = verb;
        std::cout << asked->help(HelpPrefix(asked, root));
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << "kestrel-admin " << KESTREL_VERSION << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        // Starts with the program's name, adds a verb that has objects, and is replaced by the
        // full name once the command itself was reached. "import" alone is reported as
        // "kestrel-admin import", a missing FILE after "import goods" as "kestrel-admin import
        // goods".
        std::string who = "kestrel-admin";
        for (const auto& [name, verb] : verbs)
            if (verb->parsed())
                who += " " + name;
        for (const auto& g : given)
            if (g->app->parsed())
                who = "kestrel-admin " + g->line->verb +
                      (g->line->object.empty() ? "" : " " + g->line->object);
        std::cerr << who << ": " << e.what() << " (" << who << " --help says what it takes)\n";
        return 2;
    }
    if (help->parsed()) {
        // Goes one level down for each word, so "help import goods" passes through import to
        // goods, and no words leave the root as the topic. A word with no match at its level ends
        // with 2, also when it follows a command without objects, as in "help check goods".
        CLI::App* topic = &root;
        for (const std::string& word : helpWords) {
            CLI::App* next = nullptr;
            for (CLI::App* sub : topic->get_subcommands([](CLI::App*) { return true; }))
                if (sub->get_name() == word)
                    next = sub;
            topic = next;
            if (!topic) {
                std::cerr << "kestrel-admin help: no command \"" << word << "\"\n";
                return 2;
            }
        }
        if (!helpWords.empty() && helpWords.front() == "report")
            return Commands().at("report").run({"--help"});
        std::cout << topic->help(HelpPrefix(topic, root));
        return 0;
    }
    // The root and each verb with objects require exactly one subcommand, so the first parsed
    // record is the one to run.
    for (const auto& g : given)
        if (g->app->parsed())
            return RunGiven(*g);
    std::cout << root.help();
    return 2;
}

}  // namespace kestrel::admin
