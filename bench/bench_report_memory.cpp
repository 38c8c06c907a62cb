// Peak memory of a year's stock-out listing written by kestrel-admin report to CSV and to XLSX,
// at 2,000,000 journal lines (the workload generator's scale 50), against the raw anchor in the
// same run: a plain SQLite program that reads the same lines in the same order and writes them
// as CSV. Each run is its own process, measured with /usr/bin/time -v (maximum resident set
// size) and timed; the customer-goods profit summary (a report that groups) is measured too.
// Goal: the listing under 100 MB to CSV and to XLSX.
//
// The report view is measured the same way when the build has the windows
// (bench_gui_report_view_memory: the listing made into the view and painted once).
//
// Usage: bench_report_memory [--scale S] [--base KESTREL_ADMIN] [--base-view BENCH] [--print]
//                            [--keep]
//   --scale S   the workload's scale (default 50: 1,000,000 stock-in and 1,000,000 stock-out
//               lines);
//   --base P    also measure another build's kestrel-admin (the one before a change);
//   --base-view B  and that build's bench_gui_report_view_memory;
//   --print     also print the first quarter's listing to PDF (kestrel-admin print: a few
//               minutes a build);
//   --keep      leave the workload and the database in the temp folder for the next run (which
//               then reuses them); without it both are deleted at the end.
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WorkloadShop.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_report_memory: %s\n", what.c_str());
    std::exit(1);
}

// The raw anchor: the listing's lines of every month of 2025, in the listing's order, each value
// read and written as a CSV field (numbers with two decimals).
int RawListing(const std::string& db, const std::string& out) {
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        Die("cannot open " + db);
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f)
        Die("cannot write " + out);
    long rows = 0;
    for (int m = 1; m <= 12; ++m) {
        char sql[1024];
        std::snprintf(sql, sizeof sql,
                      "SELECT date, paper, \"group\", goods, number, spec, mode, unit, amount, "
                      "price, total, inprice, intotal, client, person, person1, taster, remark "
                      "FROM output2025%02d WHERE date >= '2025-01-01 00:00:00' AND date <= "
                      "'2025-12-31 23:59:59' ORDER BY date, paper, client, \"group\", number, "
                      "goods, spec",
                      m);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(c, sql, -1, &st, nullptr) != SQLITE_OK)
            Die(sqlite3_errmsg(c));
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    std::fputc(',', f);
                if (sqlite3_column_type(st, i) == SQLITE_FLOAT)
                    std::fprintf(f, "%.2f", sqlite3_column_double(st, i));
                else if (const unsigned char* t = sqlite3_column_text(st, i))
                    std::fputs(reinterpret_cast<const char*>(t), f);
            }
            std::fputs("\r\n", f);
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(c);
    if (std::fclose(f) != 0)
        Die("cannot write " + out);
    std::fprintf(stderr, "raw: %ld lines\n", rows);
    return 0;
}

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct Measured {
    double peakMb = 0;
    double seconds = 0;
    long bytes = 0;
};

// Runs the command under /usr/bin/time -v; its peak resident set and its wall time.
Measured Run(const std::string& command, const std::string& output) {
    const fs::path log = fs::temp_directory_path() / "kestrel-bench-report-memory.time";
    const auto start = std::chrono::steady_clock::now();
    const std::string line =
        "/usr/bin/time -v -o " + Quote(log.string()) + " " + command + " > /dev/null 2> /dev/null";
    const int status = std::system(line.c_str());
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0)
        Die("failed: " + command);
    std::ifstream in(log);
    for (std::string text; std::getline(in, text);) {
        const auto at = text.find("Maximum resident set size (kbytes):");
        if (at != std::string::npos)
            m.peakMb = std::atof(text.c_str() + text.find(':', at) + 1) / 1024.0;
    }
    fs::remove(log);
    std::error_code ec;
    m.bytes = output.empty() ? 0 : static_cast<long>(fs::file_size(output, ec));
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--raw")
        return RawListing(argv[2], argv[3]);
    int scale = 50;
    std::string base, baseView;
    bool keep = false, print = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else if (a == "--base" && i + 1 < argc)
            base = argv[++i];
        else if (a == "--base-view" && i + 1 < argc)
            baseView = argv[++i];
        else if (a == "--print")
            print = true;
        else if (a == "--keep")
            keep = true;
        else
            Die("usage: bench_report_memory [--scale S] [--base KESTREL_ADMIN] [--base-view BENCH] "
                "[--print] [--keep]");
    }
    const std::string admin =
        std::string(KESTREL_BINARY_DIR) + "/tools/kestrel-admin/kestrel-admin";
    if (!fs::exists(admin))
        Die("no kestrel-admin at " + admin + " (build the tools)");
    const fs::path work = fs::temp_directory_path() / "kestrel-bench-report-memory";
    const fs::path db = kestrel::bench::WorkloadShop(work, scale);
    if (db.empty())
        return 1;

    const std::string period = " --from 2025-01-01 --to 2025-12-31";
    const std::string listing = "stock-out-journal --db " + Quote(db.string()) + period;
    const std::string groups = "customer-goods-profit-summary --db " + Quote(db.string()) + period;
    const std::string quarter =
        "stock-out-journal --db " + Quote(db.string()) + " --from 2025-01-01 --to 2025-03-31";
    struct Case {
        const char* what;
        std::string program;  // kestrel-admin, or empty for the raw anchor
        std::string report;
        const char* extension;
        const char* verb = "report";  // or "print" (to a PDF file)
    };
    std::vector<Case> cases = {
        {"raw SQLite listing -> CSV", "", "", ".csv"},
        {"stock-out listing -> CSV", admin, listing, ".csv"},
        {"stock-out listing -> XLSX", admin, listing, ".xlsx"},
        {"stock-out listing -> stdout", admin, listing, ""},
        {"customer-goods profit summary -> CSV", admin, groups, ".csv"},
    };
    if (!base.empty()) {
        cases.push_back({"before: stock-out listing -> CSV", base, listing, ".csv"});
        cases.push_back({"before: stock-out listing -> XLSX", base, listing, ".xlsx"});
        cases.push_back({"before: customer-goods profit summary -> CSV", base, groups, ".csv"});
    }
    if (print) {
        cases.push_back({"first quarter's listing -> PDF", admin, quarter, ".pdf", "print"});
        if (!base.empty())
            cases.push_back(
                {"before: first quarter's listing -> PDF", base, quarter, ".pdf", "print"});
    }
    const std::string heading = "scale " + std::to_string(scale);
    std::printf("%-46s %10s %8s %12s\n", heading.c_str(), "peak MB", "seconds", "output MB");
    for (const Case& c : cases) {
        const std::string output =
            *c.extension ? (work / (std::string("out") + c.extension)).string() : std::string();
        std::string command;
        if (c.program.empty())
            command = Quote(argv[0]) + " --raw " + Quote(db.string()) + " " + Quote(output);
        else
            command =
                Quote(c.program) + " " + c.verb + " " + c.report +
                (output.empty()
                     ? std::string()
                     : (std::string(c.verb) == "print" ? " --pdf " : " --output ") + Quote(output));
        const Measured m = Run(command, output);
        std::printf("%-46s %10.1f %8.2f %12.1f\n", c.what, m.peakMb, m.seconds,
                    m.bytes / 1048576.0);
        std::fflush(stdout);
        if (!output.empty())
            fs::remove(output);
    }
    // The view: its own program, the listing made into it and painted once.
    const std::string view =
        std::string(KESTREL_BINARY_DIR) + "/bench/bench_gui_report_view_memory";
    std::vector<std::pair<std::string, std::string>> views;
    if (fs::exists(view))
        views.emplace_back("view of the stock-out listing", view);
    if (!baseView.empty())
        views.emplace_back("before: view of the stock-out listing", baseView);
    for (const auto& [what, program] : views) {
        const Measured m = Run(Quote(program) + " " + Quote(db.string()), "");
        std::printf("%-46s %10.1f %8.2f\n", what.c_str(), m.peakMb, m.seconds);
        std::fflush(stdout);
    }
    std::printf(
        "goal: the listing under 100 MB peak to CSV and to XLSX; the view under a third of "
        "before\n");
    if (!keep)
        fs::remove_all(work);
    return 0;
}
