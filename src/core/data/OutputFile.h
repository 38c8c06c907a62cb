#pragma once
// Writing an output (a report, an export, a PDF file, a chart picture) so that it is whole or
// not written at all, whatever the path names:
//   - "-": standard output;
//   - a regular file, or a name not there yet: the content goes into a temporary file beside it
//     (Temporaries.h), which is flushed, checked and only then renamed over the path, so a
//     full disk or a killed program leaves the old file as it was;
//   - a link: the same for the file it leads to (the link stays a link);
//   - a device or a named pipe (or a link to one): the content is written through to it, never
//     renamed over it;
//   - a folder or a socket: refused.
// Every writer writes into WritePath(), a regular file, by name; the writer closes it and
// checks its own errors, then Commit() does the rest. One use: the CSV and XLSX exports, the
// command-line exports and every PDF, PNG and SVG file the program writes.
#include <string>

namespace kestrel {

class OutputFile {
public:
    explicit OutputFile(std::string target);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary file to write into; false with the reason in error.
    bool Open(std::string* error);
    // The file to write the content into (empty before Open succeeded).
    const std::string& WritePath() const { return temp_; }
    // Flushes the written file to disk and puts it in place (rename, or a copy through to a
    // device or standard output), checking every step; false with the reason, and the target
    // as it was (a device or pipe may have taken part of the content).
    bool Commit(std::string* error);

private:
    enum class Kind { StandardOutput, Replace, WriteThrough };
    std::string target_;  // as given
    std::string final_;   // the path written in the end (a link's target)
    std::string temp_;
    Kind kind_ = Kind::Replace;
    bool committed_ = false;
};

}  // namespace kestrel
