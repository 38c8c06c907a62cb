// A long listing to PDF: the demo shop's year of stock-out lines, copied until the journals hold
// LINES lines (40,000 by default), printed as the stock-out journal listing through the print
// job (the pages kestrel-admin print and 打印 make) into a PDF file; against, in the same run, the
// raw anchor: the same cells of the same number of pages written with Qt's PDF writer directly,
// one drawText a cell and the grid's lines, nothing laid out. Each side runs in a process of its
// own, so each one's peak memory is its own: pages a second and peak resident memory.
// Usage: bench_gui_print_pdf [LINES]
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/common/CompactReport.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Schema.h"
#include "core/master/Company.h"
#include "core/reports/ReportRequest.h"
#include "gui/print/PrintJob.h"

using namespace kestrel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_gui_print_pdf: %s\n", what.c_str());
    std::exit(1);
}

// The demo shop, its stock-out journals filled up by copying their own lines.
void MakeShop(const std::string& path, long lines) {
    const std::string admin =
        std::string(KESTREL_BINARY_DIR) + "/tools/kestrel-admin/kestrel-admin";
    if (std::system(("'" + admin + "' demo '" + path + "' > /dev/null").c_str()) != 0)
        Die("kestrel-admin demo failed");
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        Die("cannot open " + path);
    auto count = [&](const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        return n;
    };
    const std::string columns =
        "date, \"group\", goods, number, spec, mode, unit, inprice, intotal, price, amount, total, "
        "client, person, person1, taster, remark, paper";
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int m = 1; m <= 12; ++m) {
        char table[16];
        std::snprintf(table, sizeof table, "output2026%02d", m);
        const long wanted = lines / 12;
        for (long n = count(std::string("SELECT count(*) FROM ") + table); n > 0 && n < wanted;
             n = count(std::string("SELECT count(*) FROM ") + table)) {
            const std::string copy = std::string("INSERT INTO ") + table + " (" + columns +
                                     ") SELECT " + columns + " FROM " + table + " LIMIT " +
                                     std::to_string(wanted - n);
            if (sqlite3_exec(db, copy.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                Die(sqlite3_errmsg(db));
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Measure {
    double seconds = 0;
    long pages = 0;
    long peakKb = 0;
    long bytes = 0;
};

// Runs one side in a child process and reads back what it measured.
template <typename Side>
Measure InChild(Side side) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        Die("pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        Measure m = side();
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        m.peakKb = u.ru_maxrss;
        if (write(pipeFds[1], &m, sizeof m) != static_cast<ssize_t>(sizeof m))
            _exit(1);
        _exit(0);
    }
    close(pipeFds[1]);
    Measure m;
    const bool read_ = read(pipeFds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!read_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die("a side failed");
    return m;
}

// The listing, kept compact as the report makes it.
std::shared_ptr<CompactReport> Listing(CADODataBase& db, CADOXCatalog& catalog) {
    ReportRequest request;
    request.request = 1256;  // the stock-out journal
    request.from = DateTime::Make(2026, 1, 1);
    request.to = DateTime::Make(2026, 12, 31);
    auto rows = std::make_shared<CompactReport>();
    const ReportResult result = RunReport(db, catalog, request, *rows);
    if (!result.ok)
        Die("the report failed: " + result.error);
    return rows;
}

// What either side starts from, in its own process: the GUI library (text needs it, not a
// screen) and the shop open.
struct SideStart {
    explicit SideStart(const std::string& shop) : app(argc, argv) {
        const std::string text = MakeConnectionText(shop, "");
        if (!db.Connect(text) || !catalog.OpenCatalog(text))
            Die("cannot open " + shop);
    }
    int argc = 1;
    char name[6] = "bench";
    char* argv[2] = {name, nullptr};
    QGuiApplication app;
    CADODataBase db;
    CADOXCatalog catalog;
};

Measure Program(const std::string& shop, const std::string& pdf) {
    SideStart side(shop);
    std::shared_ptr<CompactReport> rows = Listing(side.db, side.catalog);
    PrintJob job;
    job.table = rows->Layout();
    job.mode = job.table.printMode;
    job.heading.company = LoadCompany(side.db);
    job.rows = rows;
    const auto t0 = Clock::now();
    int pages = 0;
    QString error;
    if (!WritePdf(job, QString::fromStdString(pdf), JobPageLayout(job, DefaultPageLayout()), &error,
                  &pages))
        Die("cannot write the PDF: " + error.toStdString());
    Measure m;
    m.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    m.pages = pages;
    m.bytes = static_cast<long>(fs::file_size(pdf));
    return m;
}

// The same cells, as many to a page as the program put there, with Qt's writer alone.
Measure Raw(const std::string& shop, const std::string& pdf, long pages) {
    SideStart side(shop);
    std::shared_ptr<CompactReport> rows = Listing(side.db, side.catalog);
    const auto t0 = Clock::now();
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setResolution(600);
    writer.setPageLayout(DefaultPageLayout());
    writer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&writer);
    QFont font;
    font.setPixelSize(60);
    painter.setFont(font);
    const size_t columns = rows->Layout().columns.size();
    const long perPage = static_cast<long>((rows->RowCount() + pages - 1) / pages);
    const double width = writer.width(), rowHeight = writer.height() / (perPage + 4.0);
    const double cellWidth = width / static_cast<double>(columns ? columns : 1);
    std::string cell;
    for (long page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        for (long r = 0; r < perPage; ++r) {
            const size_t row = static_cast<size_t>(page * perPage + r);
            if (row >= rows->RowCount())
                break;
            const double y = (r + 2) * rowHeight;
            painter.drawLine(QPointF(0, y), QPointF(width, y));
            for (size_t c = 0; c < columns; ++c) {
                cell.clear();
                rows->AppendCell(cell, row, c);
                painter.drawText(QPointF(c * cellWidth + 10, y + rowHeight * 0.8),
                                 QString::fromStdString(cell));
            }
        }
    }
    painter.end();
    Measure m;
    m.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    m.pages = pages;
    m.bytes = static_cast<long>(fs::file_size(pdf));
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const long lines = argc > 1 ? std::atol(argv[1]) : 40000;
    const fs::path dir = fs::temp_directory_path() / "kestrel-bench-print-pdf";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string shop = (dir / "shop.mdb").string();
    MakeShop(shop, lines);
    const Measure program = InChild([&] { return Program(shop, (dir / "program.pdf").string()); });
    const Measure raw =
        InChild([&] { return Raw(shop, (dir / "raw.pdf").string(), program.pages); });
    std::printf("stock-out journal listing of %ld lines to PDF: %ld pages\n", lines, program.pages);
    std::printf("%-28s %12s %12s %8s\n", "", "program", "raw Qt", "ratio");
    std::printf("%-28s %12.1f %12.1f %8.2f\n", "pages a second", program.pages / program.seconds,
                raw.pages / raw.seconds, raw.seconds / program.seconds);
    std::printf("%-28s %12.1f %12.1f\n", "peak resident memory (MB)", program.peakKb / 1024.0,
                raw.peakKb / 1024.0);
    std::printf("%-28s %12.1f %12.1f\n", "file size (MB)", program.bytes / 1048576.0,
                raw.bytes / 1048576.0);
    fs::remove_all(dir);
    return 0;
}
