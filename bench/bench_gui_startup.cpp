// Start-up on a large database file: the time from the start of the program (CDepotApp's
// start-up, in a folder holding Depot.mdb, as a user starts it) to the login window shown, on a
// file of about 1 GB with ten years of monthly journals: with nothing free, after a month was
// dropped (15 % of it free), and the same for a file of an older version's layout. The raw anchor
// opens the same file with the engine and reads what the login window lists (the users), in the
// same run. Then what start-up did before (a backup and a rewrite of the file when a tenth of it
// was free), the upgrade's one rewrite of an older file (its estimate beside it), and the steps
// that give the dropped month's pages back while the program is idle.
//
// Usage: bench_gui_startup [MEGABYTES]   (default 1024)
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data/Backup.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Compaction.h"
#include "core/data/FreeSpace.h"
#include "core/data/Schema.h"
#include "core/stock/StockLedger.h"
#include "gui/app/CDepotApp.h"
#include "gui/app/CLoginDlg.h"

using namespace kestrel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.substr(0, 80).c_str(), error ? error : "");
        std::exit(1);
    }
}

// Rows of about 4 KB in table, to about megabytes.
void Fill(sqlite3* db, const std::string& table, long megabytes) {
    Exec(db, "CREATE TABLE IF NOT EXISTS " + table + " (data BLOB)");
    Exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(megabytes * 256) + ") INSERT INTO " + table +
                 " SELECT randomblob(4000) FROM n");
}

// A database of the program with ten years of journals (made by the ledger, as in use), a bulk
// of rows and a month of lines to drop; older: the layout of older versions' files.
void MakeFile(const std::string& path, long megabytes, bool older) {
    std::string error;
    if (!CreateNewDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    if (older) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        Exec(db, "PRAGMA auto_vacuum = NONE; VACUUM");
        sqlite3_close(db);
    }
    {
        CADODataBase db;
        CADOXCatalog catalog;
        const std::string text = MakeConnectionText(path, "");
        if (!db.Connect(text) || !catalog.OpenCatalog(text))
            std::exit(1);
        StockLedger ledger(db, catalog);
        for (int y = 2016; y <= 2025; ++y)
            for (int m = 1; m <= 12; ++m)
                for (StockDirection d : {StockDirection::In, StockDirection::Out})
                    if (!ledger.EnsureJournalTable(
                            d, StockLedger::JournalTableName(d, DateTime::Make(y, m, 1))))
                        std::exit(1);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "BEGIN");
    Fill(db, "bulk", megabytes * 85 / 100);
    Fill(db, "month_to_drop", megabytes * 15 / 100);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

void DropMonth(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "DROP TABLE month_to_drop");
    sqlite3_close(db);
}

// The program's start-up up to the login window, in folder (which holds Depot.mdb); ms.
double StartUpToLogin(const fs::path& folder) {
    fs::current_path(folder);
    double shownMs = -1;
    const auto start = Clock::now();
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* login = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget())) {
            if (shownMs < 0 && login->isVisible()) {
                shownMs = Ms(start, Clock::now());
                login->reject();
            }
        }
    });
    watch.start();
    {
        CDepotApp app((folder / "program").string().c_str());
        app.InitInstance();
    }
    watch.stop();
    if (shownMs < 0) {
        std::fprintf(stderr, "the login window was not shown\n");
        std::exit(1);
    }
    return shownMs;
}

// The engine opening the file and reading what the login window lists.
double RawOpen(const std::string& path) {
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    Exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT \"user\", password FROM power", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return Ms(start, Clock::now());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 1024;
    const fs::path root = fs::temp_directory_path() / "kestrel-bench-startup";
    fs::remove_all(root);
    // Nothing of the user's own settings is read.
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no screen is needed
    QApplication qt(argc, argv);

    struct Case {
        const char* what;
        bool older, dropped;
    };
    const Case cases[] = {{"this version's file, nothing free", false, false},
                          {"this version's file, a month dropped", false, true},
                          {"an older file, nothing free", true, false},
                          {"an older file, a month dropped", true, true}};
    const auto t0 = Clock::now();
    for (bool older : {false, true}) {
        const fs::path base = root / (older ? "older.mdb" : "current.mdb");
        fs::create_directories(root);
        MakeFile(base.string(), megabytes, older);
    }
    std::printf("files of %.0f MB with 240 monthly journals made in %.1f s\n",
                static_cast<double>(fs::file_size(root / "current.mdb")) / (1 << 20),
                Ms(t0, Clock::now()) / 1000);
    std::printf("%-40s %12s %12s %8s  %s\n", "start-up to the login window", "program ms",
                "raw open ms", "goal", "");
    for (const Case& c : cases) {
        const fs::path folder = root / "shop";
        fs::remove_all(folder);
        fs::create_directories(folder / "program");
        fs::create_directories(folder / "skin");
        std::ofstream(folder / "skin" / "plain.smf")
            << "[Skin]\nName=Plain\n[Dialog]\n\n[MainFrame]\n";
        const fs::path db = folder / "Depot.mdb";
        fs::copy_file(root / (c.older ? "older.mdb" : "current.mdb"), db);
        if (c.dropped)
            DropMonth(db.string());
        const auto size = fs::file_size(db);
        std::vector<double> program, raw;
        for (int round = 0; round < 5; ++round) {
            program.push_back(StartUpToLogin(folder));
            raw.push_back(RawOpen(db.string()));
        }
        const double p = Median(program);
        std::printf("%-40s %12.1f %12.1f %8s  %s\n", c.what, p, Median(raw), "< 1000",
                    p < 1000 && fs::file_size(db) == size ? "MET" : "NOT MET");
        fs::current_path(root);
    }

    // What start-up did before, on the older file after its month was dropped: a backup, then the
    // rewrite of the whole file.
    const std::string older = (root / "shop" / "Depot.mdb").string();
    const std::string copy = (root / "older-copy.mdb").string();
    fs::copy_file(older, copy);
    auto t = Clock::now();
    const CompactionResult before = CompactIfWorthIt(
        older, {},
        [&](const CompactionResult&, std::string*) { return MakeRotatingBackup(older, 10).ok; });
    std::printf("start-up before (backup and rewrite when a tenth is free): %.1f s (%s)\n",
                Ms(t, Clock::now()) / 1000,
                before.action == CompactionAction::Compacted ? "rewritten" : before.reason.c_str());

    // The upgrade's one rewrite of an older file, against its estimate.
    const LayoutConversion plan = PlanLayoutConversion(copy);
    const ConversionOutcome converted = ConvertToIncrementalLayout(copy);
    std::printf("upgrade's rewrite of the older file: %.1f s (estimated: %s)%s\n",
                converted.seconds, ConversionEstimateText(plan).c_str(),
                converted.ok ? "" : converted.reason.c_str());

    // The idle steps on this version's file after its month was dropped.
    const std::string current = (root / "steps.mdb").string();
    fs::copy_file(root / "current.mdb", current);
    DropMonth(current);
    int steps = 0;
    double longest = 0;
    int64_t freed = 0;
    t = Clock::now();
    for (;;) {
        const auto s0 = Clock::now();
        const FreeStep step = GiveBackFreePages(current);
        longest = std::max(longest, Ms(s0, Clock::now()));
        if (step.outcome != FreeStepOutcome::Freed)
            break;
        freed += step.freed;
        ++steps;
    }
    const double total = Ms(t, Clock::now());
    std::printf(
        "idle steps after the month drop: %d steps of %lld pages, %.1f ms a step (longest %.1f "
        "ms), %.0f MB given back in %.1f s\n",
        steps, static_cast<long long>(kFreePagesPerStep), steps ? total / steps : 0.0, longest,
        static_cast<double>(freed) * 4096 / (1 << 20), total / 1000);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    return 0;
}
