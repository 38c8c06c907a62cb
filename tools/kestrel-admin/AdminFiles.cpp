// The files the commands read and write: "-" is standard input for an import and standard
// output for an export; every other output goes through OutputFile (whole or not at all, and
// written through to a device or a pipe).
#include <fstream>
#include <iostream>

#include "AdminCommand.h"
#include "core/data/OutputFile.h"

namespace kestrel::admin {

std::istream* OpenImportFile(const std::string& path, std::ifstream& file, const char* command) {
    if (path == "-")
        return &std::cin;
    file.open(path, std::ios::binary);
    if (!file) {
        std::cerr << "kestrel-admin " << command << ": cannot read \"" << path << "\"\n";
        return nullptr;
    }
    return &file;
}

bool WriteExportFile(const std::string& path, const char* command,
                     const std::function<bool(std::ostream&)>& write) {
    OutputFile output(path);
    std::string error;
    bool ok = output.Open(&error);
    if (ok) {
        std::ofstream out(output.WritePath(), std::ios::binary | std::ios::trunc);
        ok = out && write(out) && out.flush();
        out.close();
        ok = ok && !out.fail();
        if (!ok)
            error = "the file could not be written in full";
    }
    if (ok)
        ok = output.Commit(&error);
    if (!ok)
        std::cerr << "kestrel-admin " << command << ": cannot write \"" << path << "\": " << error
                  << "\n";
    return ok;
}

std::ostream& NotesStream(const std::string& outputPath) {
    return outputPath == "-" ? std::cerr : std::cout;
}

}  // namespace kestrel::admin
