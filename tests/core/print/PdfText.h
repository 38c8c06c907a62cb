#pragma once
// What a PDF file holds, read back with poppler's pdftotext and pdfinfo (package poppler-utils).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace kestrel::test {

inline bool HavePdfTools() {
    return std::system(
               "command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0;
}

inline std::string ReadCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The text of the file, pages in order, in reading layout.
inline std::string PdfText(const std::string& path) {
    return ReadCommand("pdftotext -layout '" + path + "' - 2>/dev/null");
}

// The text of one page (from 1).
inline std::string PdfPageText(const std::string& path, int page) {
    const std::string p = std::to_string(page);
    return ReadCommand("pdftotext -layout -f " + p + " -l " + p + " '" + path + "' - 2>/dev/null");
}

inline int PdfPages(const std::string& path) {
    const std::string info = ReadCommand("pdfinfo '" + path + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The page size in points ("595.28 x 841.89 pts (A4)" gives 595, 842).
inline std::pair<double, double> PdfPageSize(const std::string& path) {
    const std::string info = ReadCommand("pdfinfo '" + path + "' 2>/dev/null");
    const size_t at = info.find("Page size:");
    if (at == std::string::npos)
        return {0, 0};
    double w = 0, h = 0;
    std::sscanf(info.c_str() + at + 10, "%lf x %lf", &w, &h);
    return {w, h};
}

}  // namespace kestrel::test
