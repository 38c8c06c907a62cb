/*
 * Turns the command line into a ProgramOptions value and supplies the help and version texts.
 * Parsing neither prints nor exits: it records flags, the database and a usage error, and leaves
 * acting on them to the caller. It reads on after an error, so help or version can be set together
 * with one.
 */
#include "core/app/ProgramOptions.h"

namespace kestrel {

ProgramOptions ParseProgramOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    // Keeps the first error only; later ones do not replace it.
    const auto setError = [&options](std::string text) {
        if (options.error.empty())
            options.error = std::move(text);
    };
    bool operands = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The program takes no operands, so a lone "-", an empty argument and whatever follows
        // "--" are all errors.
        if (operands || arg.empty() || arg[0] != '-' || arg == "-") {
            setError("unexpected argument \"" + arg + "\"");
            continue;
        }
        if (arg == "--") {
            operands = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version" || arg == "-v") {
            options.version = true;
        } else if (arg == "--db") {
            // The value is the next argument; one that looks like an option is not taken as a
            // path (a path that starts with '-' is written --db=-file or --db ./-file).
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '-') {
                setError("--db needs a database file or server");
            } else {
                // The increment consumes the value, so the loop does not read it again as an
                // argument. When --db is repeated, the last accepted value stands.
                options.database = args[++i];
            }
        } else if (arg.rfind("--db=", 0) == 0) {
            // 5 is the length of "--db=", so "--db=-file" yields "-file".
            options.database = arg.substr(5);
            if (options.database.empty())
                setError("--db needs a database file or server");
        } else {
            setError("unknown option \"" + arg + "\"");
        }
    }
    return options;
}

std::string ProgramHelpText() {
    return "Usage: kestrel [--db PATH]\n"
           "       kestrel --help | --version\n"
           "\n"
           "The Kestrel stock ledger.\n"
           "\n"
           "Options:\n"
           "  --db PATH      open this database file, or a server given as\n"
           "                 postgresql://USER@HOST:PORT/DBNAME, instead of the\n"
           "                 configured one (the settings are not changed)\n"
           "  -h, --help     print this text and exit\n"
           "  -v, --version  print the version and exit\n"
           "\n"
           "kestrel(1) says where the program keeps its settings, database and log.\n";
}

std::string ProgramVersionText() {
    // KESTREL_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    return "kestrel " KESTREL_VERSION "\n";
}

}  // namespace kestrel
