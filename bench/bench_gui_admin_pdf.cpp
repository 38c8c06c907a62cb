// Pages per second and peak memory of a year's stock-out listing printed to PDF by
// kestrel-admin print, at 400,000 journal lines (the workload generator's scale 10: 200,000
// stock-out lines, about 5,600 pages), against the raw anchor in the same run: a plain program
// that reads the same lines from SQLite and draws them with QPdfWriter, the same number of rows
// per page and one text item per cell at fixed places, with a grid and one font. Each run is
// its own process, timed, its peak resident set read from wait4. bench_gui_print_pdf measures
// the print job itself in-process on the demo shop; this one the command a user runs, on the
// workload's shop, and with --base the build before a change in the same run.
//
// Usage: bench_gui_admin_pdf [--scale S] [--base KESTREL_ADMIN] [--keep]
//   --scale S   the workload's scale (default 10);
//   --base P    also measure another build's kestrel-admin (the one before a change); given
//               again, each of them;
//   --keep      leave the workload, the database and the PDF files in the temp folder (the next
//               run reuses the first two); without it all are deleted at the end.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WorkloadShop.h"
#include "gui/print/CPrintPage.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_gui_admin_pdf: %s\n", what.c_str());
    std::exit(1);
}

constexpr const char* kListingColumns =
    "date, paper, \"group\", goods, number, spec, mode, unit, amount, price, total, inprice, "
    "intotal, client, person, person1, taster, remark";
constexpr int kColumns = 18;

// The raw anchor: the listing's lines of 2025 in the listing's order, `perPage` to a landscape
// A4 page at 300 dots an inch (as the listing prints), each cell one drawText at its place in a
// fixed grid drawn as one path, at 7 points.
int RawPdf(const std::string& db, int perPage, const std::string& out) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_gui_admin_pdf";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Die("cannot open " + db);
    QPdfWriter writer(QString::fromStdString(out));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&writer);
    QFont font;
    font.setFamilies(kestrel::CPrintPage::FontFamilies(QStringLiteral("Times New Roman")));
    font.setPixelSize(29);  // 7 points at 300 dots an inch
    painter.setFont(font);
    const double left = 180, width = 3150.0 / kColumns, top = 364, rowHeight = 43.75;
    auto grid = [&] {
        QList<QLineF> lines;
        const double bottom = top + rowHeight * perPage;
        for (int i = 0; i <= kColumns; ++i)
            lines.append(QLineF(left + i * width, top, left + i * width, bottom));
        for (int r = 0; r <= perPage; ++r)
            lines.append(
                QLineF(left, top + r * rowHeight, left + kColumns * width, top + r * rowHeight));
        painter.drawLines(lines);
        painter.drawText(QPointF(left, top - 100), QStringLiteral("出库明细 2025"));
    };
    long rows = 0;
    int onPage = 0, pages = 1;
    grid();
    char buffer[64];
    for (int m = 1; m <= 12; ++m) {
        char sql[1024];
        std::snprintf(sql, sizeof sql,
                      "SELECT %s FROM output2025%02d WHERE date >= '2025-01-01 00:00:00' AND "
                      "date <= '2025-12-31 23:59:59' ORDER BY date, paper, client, \"group\", "
                      "number, goods, spec",
                      kListingColumns, m);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c, sql, -1, &st, nullptr) != SQLITE_OK)
            Die(sqlite3_errmsg(c));
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (onPage == perPage) {
                writer.newPage();
                ++pages;
                onPage = 0;
                grid();
            }
            const double y = top + rowHeight * (onPage + 1) - 12;
            for (int i = 0; i < kColumns; ++i) {
                QString text;
                if (sqlite3_column_type(st, i) == SQLITE_FLOAT) {
                    std::snprintf(buffer, sizeof buffer, "%.2f", sqlite3_column_double(st, i));
                    text = QString::fromLatin1(buffer);
                } else if (const unsigned char* t = sqlite3_column_text(st, i)) {
                    text = QString::fromUtf8(reinterpret_cast<const char*>(t));
                }
                if (!text.isEmpty())
                    painter.drawText(QPointF(left + i * width + 3, y), text);
            }
            ++onPage;
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(c);
    if (!painter.end())
        Die("cannot write " + out);
    std::printf("pages: %d\nlines: %ld\n", pages, rows);
    return 0;
}

long ListingLines(const std::string& db) {
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Die("cannot open " + db);
    long lines = 0;
    for (int m = 1; m <= 12; ++m) {
        char sql[256];
        std::snprintf(sql, sizeof sql, "SELECT count(*) FROM output2025%02d", m);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            lines += sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(c);
    return lines;
}

struct Measured {
    double peakMb = 0;
    double seconds = 0;
    int pages = 0;
    double outputMb = 0;
};

// Runs the program with its standard output into a file; its wall time, peak resident set (from
// wait4) and the page count it printed ("pages: N").
Measured Run(const std::vector<std::string>& command, const fs::path& notes,
             const fs::path& output) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        Die("cannot start " + command.front());
    if (child == 0) {
        if (!std::freopen(notes.c_str(), "w", stdout) || !std::freopen("/dev/null", "w", stderr))
            _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die("failed: " + command.front());
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakMb = usage.ru_maxrss / 1024.0;
    std::ifstream in(notes);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("pages: ", 0) == 0)
            m.pages = std::atoi(line.c_str() + 7);
    std::error_code ec;
    m.outputMb = static_cast<double>(fs::file_size(output, ec)) / 1048576.0;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--raw")
        return RawPdf(argv[2], std::atoi(argv[3]), argv[4]);
    int scale = 10;
    std::vector<std::string> bases;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else if (a == "--base" && i + 1 < argc)
            bases.push_back(argv[++i]);
        else if (a == "--keep")
            keep = true;
        else
            Die("usage: bench_gui_admin_pdf [--scale S] [--base KESTREL_ADMIN] [--keep]");
    }
    const std::string admin =
        std::string(KESTREL_BINARY_DIR) + "/tools/kestrel-admin/kestrel-admin";
    if (!fs::exists(admin))
        Die("no kestrel-admin at " + admin + " (build the tools)");
    const fs::path work = fs::temp_directory_path() / "kestrel-bench-pdf";
    const fs::path db = kestrel::bench::WorkloadShop(work, scale);
    if (db.empty())
        return 1;

    const fs::path notes = work / "notes.txt";
    auto print = [&](const std::string& program, const fs::path& pdf) {
        return Run({program, "print", "stock-out-journal", "--db", db.string(), "--from",
                    "2025-01-01", "--to", "2025-12-31", "--pdf", pdf.string()},
                   notes, pdf);
    };
    struct Row {
        std::string what;
        Measured m;
    };
    std::vector<Row> rows;
    rows.push_back({"kestrel-admin print", print(admin, work / "listing.pdf")});
    const long lines = ListingLines(db.string());
    const int pages = rows.front().m.pages;
    if (pages <= 0)
        Die("kestrel-admin print said no page count");
    const int perPage = static_cast<int>((lines + pages - 1) / pages);
    rows.insert(rows.begin(), Row{"raw QPdfWriter, " + std::to_string(perPage) + " rows a page",
                                  Run({argv[0], "--raw", db.string(), std::to_string(perPage),
                                       (work / "raw.pdf").string()},
                                      notes, work / "raw.pdf")});
    for (const std::string& base : bases)
        rows.push_back(
            {"before: " + fs::path(base).filename().string(), print(base, work / "before.pdf")});

    std::printf("scale %d: the stock-out listing, %ld lines\n", scale, lines);
    std::printf("%-34s %7s %9s %9s %9s %9s\n", "", "pages", "seconds", "pages/s", "peak MB",
                "PDF MB");
    for (const Row& r : rows) {
        std::printf("%-34s %7d %9.2f %9.1f %9.1f %9.1f\n", r.what.c_str(), r.m.pages, r.m.seconds,
                    r.m.seconds > 0 ? r.m.pages / r.m.seconds : 0.0, r.m.peakMb, r.m.outputMb);
    }
    std::printf("goal: measured and not worse than before\n");
    if (!keep)
        fs::remove_all(work);
    return 0;
}
