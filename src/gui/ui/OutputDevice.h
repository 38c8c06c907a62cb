#pragma once
// The shell's side of the core's OutputFile: PDF, PNG and SVG files are drawn into a device
// that is a temporary file, which takes the path's place only once it is complete and every
// write to it went through ("-" standard output; a device or a pipe is written through).
#include <QIODevice>
#include <QString>
#include <functional>

namespace kestrel::ui {

// write draws into the open device; false (with the reason in its error) when it failed. The
// device's own write errors (a full disk) fail the output too.
bool WriteOutput(const QString& path, const std::function<bool(QIODevice&, QString*)>& write,
                 QString* error);

}  // namespace kestrel::ui
