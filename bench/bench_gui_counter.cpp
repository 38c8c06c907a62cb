// A 10-line stock-in voucher of goods from 5 categories, typed into the real stock-in form
// (offscreen) by a simulated clerk, on a catalogue of 50,000 goods (by default) with barcodes:
//   the lists' way  the category chosen with the arrow keys, the goods by typing its code into
//                   the code field, then price and quantity with Tab, Enter to post;
//   the scan way    the barcode scanned (the scanner's keys are not the clerk's), the quantity
//                   typed over the 1, Enter to post;
//   scan and post   扫描即录入: the scan alone posts a line of one.
// Every key goes through the form's own event handling. Reported per line: the clerk's
// keystrokes besides the quantity's, the time from the line's first key to the posted line,
// and for a scan the time from the scanner's Enter to the filled line.
// Usage: bench_gui_counter [goods]
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/AppState.h"
#include "core/common/TextSearch.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Schema.h"
#include "core/stock/VoucherChecks.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/ui/ControlId.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;
using D = CStockInDlg;

namespace {

constexpr int kCategories = 20;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), error ? error : "");
        std::exit(1);
    }
}

std::string Code(long i) {
    char b[32];
    std::snprintf(b, sizeof b, "G%06ld", i);
    return b;
}
std::string Barcode(long i) {
    char b[32];
    std::snprintf(b, sizeof b, "69%011ld", i);
    return b;
}
std::string Category(long i) {
    return "类别" + std::to_string(i % kCategories);
}

// The catalogue, written directly (only to set the scene quickly), made as a new file is made.
void Fill(const std::string& path, long goods) {
    std::string error;
    if (!CreateNewDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "BEGIN");
    char series[256];
    std::snprintf(series, sizeof series,
                  " FROM (WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i "
                  "< %ld) SELECT i FROM c)",
                  goods - 1);
    Exec(db, std::string("INSERT INTO goods (goodsid, \"group\", name, number, entry, unit, "
                         "inprice, outprice) SELECT i + 1, '类别' || (i % 20), '货品' || i, 'G' || "
                         "printf('%06d', i), '69' || printf('%011d', i), '个', 2.5, 3.5") +
                 series);
    Exec(db, "INSERT INTO modein (name) VALUES ('采购入库')");
    Exec(db, "INSERT INTO clientin (name) VALUES ('供应商')");
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// The keys' time as the form sees it: a clerk's keys come 150 ms apart, a scanner's 2 ms.
qint64 simulatedMs = 0;
qint64 keyGapMs = 150;

// A key through the form's own handling, as the window system delivers it: to the focus widget.
void Key(int key, const QString& text = {}) {
    simulatedMs += keyGapMs;
    QWidget* target = QApplication::focusWidget();
    if (!target) {
        std::fprintf(stderr, "no focus widget\n");
        std::exit(1);
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    if (QApplication::focusWidget())
        QApplication::sendEvent(QApplication::focusWidget(), &release);
}
void Type(const QString& text) {
    for (const QChar c : text) {
        const int key = c.isDigit()    ? Qt::Key_0 + c.digitValue()
                        : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A')
                                       : 0;
        Key(key, QString(c));
    }
}

struct Line {
    long goods;
    int quantity;
};

struct Figures {
    std::vector<int> keys;       // besides the quantity's
    std::vector<double> lineMs;  // first key to posted line
    std::vector<double> scanMs;  // scanner's Enter to filled line
};

void Check(CStockInDlg& form, const char* way) {
    if (form.StatusText() != QStringLiteral("入库操作成功！")) {
        std::fprintf(stderr, "%s: the line was not posted: %s\n", way,
                     form.StatusText().toStdString().c_str());
        std::exit(1);
    }
}

CStockInDlg* OpenForm(AppState& state) {
    auto* form = new CStockInDlg(state, nullptr, nullptr);
    form->ScanWatcher().SetClock([] { return simulatedMs; });
    form->show();
    form->activateWindow();
    for (int i = 0; i < 200 && QApplication::activeWindow() != form; ++i)
        QApplication::processEvents();
    QApplication::processEvents();
    return form;
}

// The lists' way: Shift+Tab from the goods name (where the form of the lists put the focus
// after a posting) to the category, the arrows to the category, Tab to the name and the code,
// the code typed, Enter to close its list, Tab to the price and the quantity, Enter.
Figures ListsWay(AppState& state, const std::vector<Line>& lines) {
    Figures f;
    CStockInDlg* form = OpenForm(state);
    auto* category = ui::FindControl<QComboBox>(form, D::IdCategory);
    for (const Line& line : lines) {
        ui::FindControl<QComboBox>(form, D::IdGoodsName)->setFocus();
        int keys = 0;
        const auto t0 = Clock::now();
        Key(Qt::Key_Backtab);
        ++keys;
        const int wanted = category->findText(QString::fromStdString(Category(line.goods)));
        while (category->currentIndex() != wanted) {
            Key(category->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
            ++keys;
        }
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        keys += 2;
        const QString code = QString::fromStdString(Code(line.goods));
        Type(code);
        keys += int(code.size());
        Key(Qt::Key_Return, QStringLiteral("\r"));
        Key(Qt::Key_Tab);
        Key(Qt::Key_Tab);
        keys += 3;
        ui::FindControl<QLineEdit>(form, D::IdQuantity)->selectAll();
        Type(QString::number(line.quantity));
        Key(Qt::Key_Return, QStringLiteral("\r"));
        ++keys;
        const auto t1 = Clock::now();
        Check(*form, "the lists' way");
        f.keys.push_back(keys);
        f.lineMs.push_back(Ms(t0, t1));
    }
    delete form;
    return f;
}

// The scan way; with scanPosts the scan alone posts.
Figures ScanWay(AppState& state, const std::vector<Line>& lines, bool scanPosts) {
    Figures f;
    state.scanPosts = scanPosts;
    CStockInDlg* form = OpenForm(state);
    for (const Line& line : lines) {
        int keys = 1;  // the scan
        const auto t0 = Clock::now();
        keyGapMs = 2;
        Type(QString::fromStdString(Barcode(line.goods)));
        const auto enter = Clock::now();
        Key(Qt::Key_Return, QStringLiteral("\r"));
        const auto filled = Clock::now();
        keyGapMs = 150;
        if (!scanPosts) {
            Type(QString::number(line.quantity));
            Key(Qt::Key_Return, QStringLiteral("\r"));
            ++keys;
        }
        const auto t1 = Clock::now();
        Check(*form, scanPosts ? "scan and post" : "the scan way");
        f.keys.push_back(keys);
        f.lineMs.push_back(Ms(t0, t1));
        f.scanMs.push_back(Ms(enter, filled));
    }
    delete form;
    state.scanPosts = false;
    return f;
}

double Max(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}
double Mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

void Report(const char* way, const Figures& f) {
    std::vector<double> keys(f.keys.begin(), f.keys.end());
    std::printf(
        "%-14s keys/line (besides quantity): mean %.1f, max %.0f; line: mean %.1f ms, max "
        "%.1f ms",
        way, Mean(keys), Max(keys), Mean(f.lineMs), Max(f.lineMs));
    if (!f.scanMs.empty())
        std::printf("; scan Enter to filled line: mean %.1f ms, max %.1f ms", Mean(f.scanMs),
                    Max(f.scanMs));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long goods = argc > 1 ? std::atol(argv[1]) : 50000;
    const auto dir = std::filesystem::temp_directory_path() / "kestrel-bench-counter";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bench.mdb").string();
    Fill(path, goods);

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
    state.databaseOpen = true;
    state.loginName = "管理员";
    state.rights.fill(true);
    state.alarmTimerFired = true;

    // Ten lines, two goods from each of five categories, spread over the catalogue.
    std::vector<Line> lines;
    for (int c = 0; c < 5; ++c)
        for (int k = 0; k < 2; ++k) {
            const long index =
                (long(c) * 4 + 1) + kCategories * ((goods / kCategories) * (k + 1) / 3);
            lines.push_back({std::min(index, goods - 1), 2 + c * 2 + k});
        }

    std::printf("catalogue: %ld goods in %d categories; a voucher of %zu lines from 5 categories\n",
                goods, kCategories, lines.size());
    // Anchors: the barcode's look-up alone, and the search keys of as many names of 3,000
    // different characters (the pinyin readings' first cost in a run; the list above has few).
    std::vector<double> lookups;
    for (const Line& line : lines) {
        const auto t0 = Clock::now();
        const auto found = LoadGoodsWithBarcode(db, Barcode(line.goods));
        lookups.push_back(Ms(t0, Clock::now()));
        if (found.size() != 1)
            return 1;
    }
    std::vector<std::string> names;
    for (long i = 0; i < goods; ++i) {
        QString name;
        for (int k = 0; k < 4; ++k) name += QChar(char16_t(0x4E00 + (i * 7 + k * 131) % 3000));
        names.push_back(name.toStdString());
    }
    const auto k0 = Clock::now();
    for (const std::string& n : names) MakeSearchKeys(n, {"G0", "69"});
    const double keysFirst = Ms(k0, Clock::now());
    const auto k1 = Clock::now();
    for (const std::string& n : names) MakeSearchKeys(n, {"G0", "69"});
    const double keysAgain = Ms(k1, Clock::now());
    std::printf(
        "anchors: barcode look-up alone mean %.2f ms; search keys of %ld names: %.0f ms "
        "the first time, %.0f ms again\n",
        Mean(lookups), goods, keysFirst, keysAgain);
    Report("the lists' way", ListsWay(state, lines));
    Report("the scan way", ScanWay(state, lines, false));
    Report("scan and post", ScanWay(state, lines, true));
    return 0;
}
