#pragma once
// The report view a form works with: the main window's, which is made with the window and lives
// as long as it (shown or hidden behind the chart view), or none for a form opened on its own.
#include <QPointer>

#include "gui/reports/CDepotView.h"

namespace kestrel {

using ReportViewRef = QPointer<CDepotView>;

}  // namespace kestrel
