#pragma once
// kestrel-admin's command line, read by CLI11: every command and its options are declared once
// here (CommandLines()), so that each answers --help on standard output, takes --opt value and
// --opt=value, stops taking options at --, refuses an option without its value or one it does
// not know (exit 2), and names an output file --output (the older --pdf, --png, --svg and --to
// stay accepted). What was given is handed to the command as "--name value" pairs after its
// operands, under the names the command reads.
#include <string>
#include <vector>

namespace kestrel::admin {

struct OptionLine {
    std::string names;     // CLI11's names, the first the one shown: "--output,--pdf"
    std::string internal;  // the name the command reads ("--pdf"); empty: the first name
    std::string value;     // what the value is ("FILE"); empty for a flag
    std::string help;      // one short line
};

struct CommandLine {
    std::string verb, object;           // "import", "goods"; object empty for a plain command
    std::vector<std::string> operands;  // "FILE", or "[PATH]" for one that may be left out
    std::vector<OptionLine> options;
    std::string footer;  // more lines for --help (each within 80 columns)
    std::string brief;   // one short line for the list of commands
};

const std::vector<CommandLine>& CommandLines();

// Reads argv and runs the command; returns the exit status (0 done, 1 findings or refusals,
// 2 wrong usage or a database that cannot be opened).
int RunCommandLine(int argc, char** argv);

}  // namespace kestrel::admin
