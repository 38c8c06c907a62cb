#pragma once
// The main window's print and export commands: 打印 (57607, 57608), 打印预览 (57609), 导出为PDF and
// 导出到Excel act on the printable source the main window gives them; 打印设置 and 打印格式 are
// registered here for the whole program.
class QWidget;

namespace kestrel {

class PrintableSource;

// True for the commands that act on a source.
bool IsSourceCommand(int commandId);
// Whether the source can take the command (导出到Excel needs a source with something to export).
bool SourceTakes(const PrintableSource& source, int commandId);
// Runs a source command on the source, its dialogs over `parent`.
void RunSourceCommand(PrintableSource& source, int commandId, QWidget* parent);

}  // namespace kestrel
