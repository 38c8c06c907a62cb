#pragma once
// 导出到Excel of a report: the user chooses the file (XLSX, or CSV in UTF-8 by its ending), the
// report is written there, and the result is said.
#include "core/common/CompactReport.h"

class QWidget;

namespace kestrel {

// A report without columns says there is nothing to export; a name without a known ending gets
// .xlsx; a failed write says why and leaves no file. The rows go to the file one by one.
void ExportReportToChosenFile(const CompactReport& report, QWidget* parent);

}  // namespace kestrel
