// The largest report reaching the view: the stock-out journal listing of 250,000 lines built by
// RunReport, then moved into the report view and drawn once, in one run. Filling the view
// should cost less than building the report.
// Usage: bench_gui_report_view [rows] [repeats]
#include <sqlite3.h>

#include <QApplication>
#include <QPixmap>
#include <QPrinter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Schema.h"
#include "core/reports/ReportRequest.h"
#include "gui/print/CPrintPreviewDlg.h"
#include "gui/print/PrintJob.h"
#include "gui/reports/CDepotView.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Works in two stages: the catalog objects create the January journal table, then a separate
// SQLite connection fills it through one prepared insert. The catalog is closed before that
// connection opens.
void Fill(const std::string& path, long rows) {
    std::string error;
    if (!CreateNewDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    CADOXCatalog catalog;
    catalog.OpenCatalog(MakeConnectionText(path, ""));
    CADOXTable table(catalog);
    // The name carries year and month, 2026 and 01, and has to agree with the dates written below
    // and the period requested in main.
    table.DefineTable("output202601");
    for (const auto& c : JournalColumns(true)) {
        CADOXField f(table);
        f.SetFieldName(c.name);
        f.SetFieldType(c.type);
        table.AppendField(f);
    }
    // Appended after the loop, when the table definition already has all its columns; the insert
    // below names 18 of them.
    catalog.AppendTable(table);
    catalog.CloseCatalog();
    // Bulk fill with plain SQL: the data, not the writing, is what is measured here.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Without an enclosing transaction each of the 250,000 inserts would be a commit of its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO output202601 (date, \"group\", goods, number, spec, mode, unit, "
        "inprice, intotal, price, amount, total, client, person, person1, taster, "
        "remark, paper) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        -1, &st, nullptr);
    char buf[64];
    for (long i = 0; i < rows; ++i) {
        // Days run from 1 to 28, so each date is valid and inside January. For i = 29 the result
        // is 2026-01-02 05:29:00.
        std::snprintf(buf, sizeof buf, "2026-01-%02ld %02ld:%02ld:00", 1 + i % 28, i % 24, i % 60);
        // SQLITE_TRANSIENT makes SQLite copy the text at once, as buf is overwritten for the next
        // row.
        sqlite3_bind_text(st, 1, buf, -1, SQLITE_TRANSIENT);
        const std::string goods = "货品" + std::to_string(i % 500);
        // Goods repeat every 500 rows but the group follows i % 7, so the same goods turn up in
        // both groups: row 0 is in the second, row 500 (500 % 7 = 3) in the first.
        sqlite3_bind_text(st, 2, i % 7 ? "饮料" : "文具", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, goods.c_str(), -1, SQLITE_TRANSIENT);
        // The temporary string is gone at the end of this statement, before sqlite3_step runs, so
        // the copy is essential here.
        sqlite3_bind_text(st, 4, ("G" + std::to_string(i % 500)).c_str(), -1, SQLITE_TRANSIENT);
        // Every third row has no spec. The null has to be bound explicitly because sqlite3_reset
        // keeps old bindings, and the previous row's text would otherwise be stored again.
        if (i % 3)
            sqlite3_bind_text(st, 5, "B2026", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 5);
        sqlite3_bind_text(st, 6, "零售", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 7, "箱", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 8, 10.5);
        // The amounts agree with one another: 2 x 10.5 = 21 for the buying side and 2 x 12.75 =
        // 25.5 for the selling side.
        sqlite3_bind_double(st, 9, 21.0);
        sqlite3_bind_double(st, 10, 12.75);
        sqlite3_bind_double(st, 11, 2);
        sqlite3_bind_double(st, 12, 25.5);
        sqlite3_bind_text(st, 13, ("客户" + std::to_string(i % 250)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 14, "张三", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 15, "李四", -1, SQLITE_STATIC);
        sqlite3_bind_null(st, 16);
        if (i % 5 == 0)
            sqlite3_bind_text(st, 17, "备注文字", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 17);
        // Integer division gives four consecutive rows the same number: rows 0 to 3 get 1000, rows
        // 4 to 7 get 1001.
        sqlite3_bind_text(st, 18, std::to_string(1000 + i / 4).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A statement that has been stepped must be reset before it accepts new bindings.
        sqlite3_reset(st);
    }
    // Finalized before the close below, since sqlite3_close refuses a connection that still has
    // open statements.
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 250000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    const auto dir = std::filesystem::temp_directory_path() / "kestrel-bench-view";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bench.mdb").string();
    Fill(path, rows);

    CADODataBase db;
    CADOXCatalog catalog;
    if (!db.Connect(MakeConnectionText(path, "")) ||
        !catalog.OpenCatalog(MakeConnectionText(path, ""))) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    AppState state;
    state.database = &db;
    state.catalog = &catalog;
    state.alarmTimerFired = true;
    // The view is made, sized and shown once before the loop, so its own opening stays out of the
    // report timings; the fixed size keeps the painted area the same from run to run.
    CDepotView view(state);
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();

    ReportRequest request;
    request.request = 1256;
    // Covers the whole of the one month that Fill wrote.
    request.from = DateTime::Make(2026, 1, 1);
    request.to = DateTime::Make(2026, 1, 31);
    double bestBuild = 1e9, bestShow = 1e9, worstShow = 0;
    size_t shown = 0;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = Clock::now();
        ReportResult result = RunReport(db, catalog, request);
        const auto t1 = Clock::now();
        if (!result.ok) {
            std::fprintf(stderr, "report failed: %s\n", result.error.c_str());
            return 1;
        }
        // Moved rather than copied, so result.table must not be used after this line.
        view.ShowReport(std::move(result.table));
        // grab() renders the widget before it returns, which puts the painting inside t1 to t2.
        const QPixmap frame = view.grab();  // the first paint of the new report
        const auto t2 = Clock::now();
        shown = view.Rows().RowCount();
        bestBuild = std::min(bestBuild, Seconds(t0, t1));
        bestShow = std::min(bestShow, Seconds(t1, t2));
        // The first pass fills an empty view; from the second on, a report of equal size is
        // replaced. With five repeats, four passes include that replacement, and the maximum is
        // taken over all five.
        worstShow = std::max(worstShow, Seconds(t1, t2));
        // The next report replaces this one, as the user's next request does: dropping the
        // old value is part of showing the new.
        QApplication::processEvents();
    }
    std::printf("stock-out journal listing, %zu rows (best of %d)\n", shown, repeats);
    std::printf("  RunReport (build the value): %8.3f s\n", bestBuild);
    std::printf("  ShowReport + first paint:    %8.3f s  (%.1f%% of building)\n", bestShow,
                100.0 * bestShow / bestBuild);
    std::printf("  ShowReport replacing a report of the same size, worst: %.3f s\n", worstShow);

    // The print preview of the whole listing: it lays out the page count and draws the pages
    // as they are looked at.
    PrintJob job;
    // Taken back from the view, which still holds the last report; the result it came from was
    // local to the loop.
    job.table = view.Report();
    job.mode = job.table.printMode;
    QPrinter printer(QPrinter::HighResolution);
    // PDF output needs no installed printer, and the fixed 300 dpi keeps the page metrics from
    // depending on a device.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setFullPage(true);
    printer.setPageLayout(DefaultPageLayout());
    // The opening time takes in the constructor, the showing and the events that follow.
    const auto p0 = Clock::now();
    CPrintPreviewDlg preview(job, printer);
    preview.show();
    QApplication::processEvents();
    const auto p1 = Clock::now();
    // The first page is already on show, so a listing of 10 pages allows 9 turns; longer ones stop
    // at 50. This also keeps CurrentPage() + 1 within the page count.
    const int turned = std::min(50, preview.PageCount() - 1);
    for (int i = 0; i < turned; ++i) {
        preview.ShowPage(preview.CurrentPage() + 1);
        // The result is dropped; the call is made so that getting the page counts towards the time
        // per page.
        preview.ShownPage();
    }
    const auto p2 = Clock::now();
    // A listing of a single page has no turns, and the condition then prints 0.0 instead of
    // dividing by zero. Otherwise 50 turns in 1.5 s read as 30.0 ms a page.
    std::printf(
        "print preview of the whole listing (%d pages): open with its first page %.3f s; "
        "next %d pages %.1f ms a page\n",
        preview.PageCount(), Seconds(p0, p1), turned,
        turned ? 1000 * Seconds(p1, p2) / turned : 0.0);
    std::filesystem::remove_all(dir);
    return 0;
}
