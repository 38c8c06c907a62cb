#pragma once
// The desktop program's own command line: --db PATH (or --db=PATH) opens that database instead
// of the configured one, --help and --version print and end. Qt's own options (-platform,
// -style, ...) are taken by Qt before these are read. Plain C++, so that it is tested without
// a display.
#include <string>
#include <vector>

namespace kestrel {

struct ProgramOptions {
    bool help = false;
    bool version = false;
    std::string database;  // --db: a file's path or a server's connection text
    std::string error;     // a usage error, in words; empty when the line is good
};

// args: the arguments after the program's name.
ProgramOptions ParseProgramOptions(const std::vector<std::string>& args);

// The texts --help and --version print (each ends with a line break).
std::string ProgramHelpText();
std::string ProgramVersionText();

}  // namespace kestrel
