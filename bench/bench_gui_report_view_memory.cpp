// The report view showing a year's stock-out listing of a shop's file, as the menu shows it
// (RunReportRequest: the report made and put into the view, then the first paint): its time
// and the process's peak memory. bench_report_memory runs it under /usr/bin/time -v beside the
// command-line reports; run alone it says its own peak.
// Usage: bench_gui_report_view_memory DATABASE [YEAR]
#include <sys/resource.h>

#include <QApplication>
#include <QPixmap>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Schema.h"
#include "core/reports/ReportRequest.h"
#include "gui/reports/CDepotView.h"

using namespace kestrel;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_gui_report_view_memory DATABASE [YEAR]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int year = argc > 2 ? std::atoi(argv[2]) : 2025;
    CADODataBase db;
    CADOXCatalog catalog;
    const std::string text = MakeConnectionText(argv[1], "");
    if (!db.Connect(text) || !catalog.OpenCatalog(text)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    AppState state;
    state.database = &db;
    state.catalog = &catalog;
    state.alarmTimerFired = true;
    CDepotView view(state);
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();

    ReportRequest request;
    request.request = 1256;
    request.from = DateTime::Make(year, 1, 1);
    request.to = DateTime::Make(year, 12, 31);
    const auto start = std::chrono::steady_clock::now();
    if (!view.RunReportRequest(request))
        return 1;
    const QPixmap frame = view.grab();  // the first paint of the report
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("view of the stock-out listing: %d rows in %.2f s, peak %.1f MB\n",
                view.RowCountShown(), seconds, usage.ru_maxrss / 1024.0);
    return frame.isNull() ? 1 : 0;
}
