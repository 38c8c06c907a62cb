// Opening the stock-in and stock-out forms on a large shop: 50,000 goods, 2,500 partners and
// 15,000 stock lines (by default), each form made, shown and drawn once, best of five; beside it
// the lists the form reads when it opens (goods, partners, modes, staff and, for the stock-out
// form, the stock), read alone, so that what the widgets add is seen. The goods and partner
// forms are opened the same way.
// Usage: bench_gui_forms [goods] [partners] [stock-lines]
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Schema.h"
#include "core/stock/StockFormData.h"
#include "core/stock/VoucherChecks.h"
#include "gui/master/CClientDlg.h"
#include "gui/master/CGoodsDlg.h"
#include "gui/stock/CStockInDlg.h"
#include "gui/stock/CStockOutDlg.h"
#include "gui/ui/ControlId.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {

// Fractional milliseconds: the double ratio keeps the part below one millisecond, which an integer
// cast would cut off.
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A failed statement ends the run with status 1, so no timing is taken on a half-filled shop.
void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), error ? error : "");
        std::exit(1);
    }
}

// The rows, written directly (only to set the scene quickly).
void Fill(const std::string& path, long goods, long partners, long stock) {
    std::string error;
    if (!CreateNewDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // One transaction spans all the inserts, so SQLite commits once at the end rather than after
    // each statement.
    Exec(db, "BEGIN");
    // Only this tail passes through snprintf as a format. The leading parts of the statements hold
    // % signs of their own (i % 20, '%06d') and must stay out of it.
    const std::string n =
        " FROM (WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c "
        "WHERE i < %ld) SELECT i FROM c)";
    // The series starts at 0, hence count - 1 as its bound: series(500) yields 0 to 499, 500 rows.
    auto series = [&](long count) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, n.c_str(), count - 1);
        return std::string(buffer);
    };
    Exec(db,
         "INSERT INTO goods (\"group\", name, number, unit, inprice, outprice) SELECT '类别' || "
         "(i % 20), '货品-' || i, 'G' || printf('%06d', i), '个', 2.5, 3.5" +
             series(goods));
    Exec(db, "INSERT INTO clientin (name, clientid) SELECT '供应商-' || i, i + 1" +
                 series(partners / 5));
    // Suppliers take a fifth of the partners and customers the rest, so the two always add up to
    // the argument: 2,500 gives 500 and 2,000.
    Exec(db, "INSERT INTO clientout (name, clientid) SELECT '客户-' || i, i + 1" +
                 series(partners - partners / 5));
    // Same name and category formulas as for the goods, so while stock does not exceed goods, each
    // stock line matches a goods row. The total agrees with the goods' buying price: 10 x 2.5 =
    // 25.
    Exec(db,
         "INSERT INTO warehouse (\"group\", goods, spec, unit, amount, total) SELECT '类别' || "
         "(i % 20), '货品-' || i, '', '个', 10, 25" +
             series(stock));
    Exec(db, "INSERT INTO modein (name) VALUES ('采购入库')");
    Exec(db, "INSERT INTO modeout (name) VALUES ('销售出库')");
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// Times construction, showing and a forced draw of a new form in each round and returns the
// shortest time in milliseconds. The arguments are passed on as they are, not moved, so each
// round's form gets the same values.
template <typename Form, typename... Arguments>
double BestOpening(AppState& state, int repeats, Arguments... arguments) {
    double best = 1e9;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = Clock::now();
        auto* form = new Form(state, arguments...);
        form->show();
        // show() alone may leave layout and paint events queued; they are handled here, inside the
        // timed span, and repaint() then draws at once instead of queueing.
        QApplication::processEvents();
        form->repaint();
        const auto t1 = Clock::now();
        best = std::min(best, Ms(t0, t1));
        // Tearing down comes after t1 and so is not counted; the events pending by then are
        // handled before the next round's clock starts.
        delete form;
        QApplication::processEvents();
    }
    return best;
}

// Choosing another category on an open stock-in form refills its goods lists; best of five.
double BestCategorySwitch(AppState& state, int repeats) {
    // Opening this form is not timed; the one form serves all the rounds.
    auto* form = new CStockInDlg(state, nullptr, nullptr);
    form->show();
    QApplication::processEvents();
    auto* category = ui::FindControl<QComboBox>(form, CStockInDlg::IdCategory);
    double best = 1e9;
    // With no such box, or fewer than two categories, nothing is timed and 1e9 comes back. The
    // count check also keeps the modulo below from dividing by zero.
    for (int r = 0; category && category->count() > 1 && r < repeats; ++r) {
        const auto t0 = Clock::now();
        // Steps to the next entry and wraps round: with 20 entries, index 19 goes to (19 + 1) % 20
        // = 0. The index therefore changes each time, which Qt needs in order to signal a change.
        category->setCurrentIndex((category->currentIndex() + 1) % category->count());
        QApplication::processEvents();
        best = std::min(best, Ms(t0, Clock::now()));
    }
    delete form;
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is made, since its constructor picks the platform plugin. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long goods = argc > 1 ? std::atol(argv[1]) : 50000;
    const long partners = argc > 2 ? std::atol(argv[2]) : 2500;
    const long stock = argc > 3 ? std::atol(argv[3]) : 15000;
    const auto dir = std::filesystem::temp_directory_path() / "kestrel-bench-forms";
    // Rows from an earlier run would otherwise be in the way of the requested counts.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bench.mdb").string();
    Fill(path, goods, partners, stock);

    CADODataBase db;
    CADOXCatalog catalog;
    if (!db.Connect(MakeConnectionText(path, "")) ||
        !catalog.OpenCatalog(MakeConnectionText(path, ""))) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    // The state holds plain pointers to db and catalog, which are declared before it and so
    // outlive it.
    AppState state;
    state.database = &db;
    state.catalog = &catalog;
    state.databaseOpen = true;
    state.loginName = "管理员";
    state.rights.fill(true);
    state.alarmTimerFired = true;

    const int repeats = 5;
    // Index 0 is stock-in, index 1 stock-out.
    double lists[2] = {1e9, 1e9};
    for (int r = 0; r < repeats; ++r) {
        for (int out = 0; out < 2; ++out) {
            const auto t0 = Clock::now();
            const StockDirection d = out ? StockDirection::Out : StockDirection::In;
            // Held in variables until the end of the pass, so releasing these lists falls after
            // the time is taken.
            const auto g = LoadGoodsList(db);
            const auto p = LoadPartnerList(db, d);
            const auto c = LoadVoucherChoices(db, d);
            if (out)
                LoadStockList(db);
            lists[out] = std::min(lists[out], Ms(t0, Clock::now()));
        }
    }
    const double in = BestOpening<CStockInDlg>(state, repeats, nullptr, nullptr);
    const double outForm = BestOpening<CStockOutDlg>(state, repeats, nullptr, nullptr);
    const double goodsForm =
        BestOpening<CGoodsDlg>(state, repeats, ReportViewRef{}, std::function<void()>{});
    const double partnerForm =
        BestOpening<CClientDlg>(state, repeats, ReportViewRef{}, std::function<void()>{});
    std::printf("shop: %ld goods, %ld partners, %ld stock lines\n", goods, partners, stock);
    std::printf("stock-in form opened and drawn: %.1f ms (its lists read alone: %.1f ms)\n", in,
                lists[0]);
    std::printf("stock-out form opened and drawn: %.1f ms (its lists read alone: %.1f ms)\n",
                outForm, lists[1]);
    std::printf("goods form opened and drawn: %.1f ms; partner form: %.1f ms\n", goodsForm,
                partnerForm);
    // Fill spreads the goods over 20 categories by i % 20, so 50,000 goods make 2,500 in each. The
    // switch is measured here, while the arguments of this call are worked out.
    std::printf("stock-in form, another category chosen (%ld goods in it): %.1f ms\n", goods / 20,
                BestCategorySwitch(state, repeats));
    return 0;
}
