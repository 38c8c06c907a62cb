// kestrel-admin chart as a script runs it: the picture file it writes, and the errors that
// leave no file behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "core/stock/LedgerFixture.h"
#include "fixtures/AdminRun.h"
#include "fixtures/TempDir.h"

namespace {

using kestrel::test::AdminOutcome;
using kestrel::test::RunAdminJoined;
using kestrel::test::TempDir;

// Draws charts from one database as it goes from empty to holding one receipt and one sale, then
// tries command lines that must be refused. The order matters: the no-data check needs the
// database before goods are added, and the good charts need the posted lines. Status 0 means a
// picture was written, 1 that there was nothing to draw or the file could not be written, and 2
// that the arguments were refused.
TEST(AdminChart, WritesThePictureAndRefusesWhatItCannotDraw) {
    TempDir dir;
    kestrel::test::LedgerDatabase shop;
    const std::string db = shop.Path();
    const std::string png = dir.File("chart.png");

    // A new database has no stock: the no-data message and no file.
    AdminOutcome empty = RunAdminJoined({"chart", "stock-quantity", "--db", db, "--png", png}, dir);
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.output.find("没有符合的记录！"), std::string::npos) << empty.output;
    EXPECT_FALSE(std::filesystem::exists(png));

    shop.AddGoods("饮料", "可乐", 2);
    // The receipt is posted first so that the sale has stock to draw on: 100 in on day 1, 10 out
    // on day 5, which leaves 90.
    for (const auto& [out, day, quantity, amount] :
         {std::tuple{false, 1, 100.0, 200.0}, std::tuple{true, 5, 10.0, 35.0}}) {
        kestrel::JournalLine line;
        line.date = kestrel::DateTime::Make(2025, 3, day);
        line.category = "饮料";
        line.goods = "可乐";
        line.quantity = quantity;
        line.amount = amount;
        // Derived so that the three figures agree: 200 / 100 = 2 for the receipt and 35 / 10 = 3.5
        // for the sale.
        line.price = amount / quantity;
        const auto r =
            out ? shop.Ledger().PostStockOutLine(line) : shop.Ledger().PostStockInLine(line);
        ASSERT_TRUE(r.ok) << r.text;
    }

    AdminOutcome made = RunAdminJoined({"chart", "stock-quantity", "--db", db, "--png", png}, dir);
    ASSERT_EQ(made.status, 0) << made.output;
    // No size was given, so this is the default one. An image that fails to load has size 0 x 0,
    // so a missing or broken file fails here too.
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(1280, 800));
    const std::string svg = dir.File("chart.svg");
    made = RunAdminJoined(
        {"chart",         "daily", "--db",        db,   "--type",     "32", "--year", "2025",
         "--first-month", "3",     "--first-day", "1",  "--last-day", "9",  "--svg",  svg,
         "--width",       "640",   "--height",    "480"},
        dir);
    ASSERT_EQ(made.status, 0) << made.output;
    std::ifstream svgIn(svg);
    std::stringstream svgText;
    // Reads the whole file; if it could not be opened the text stays empty and the search below
    // fails.
    svgText << svgIn.rdbuf();
    // Month 3 and days 1 and 9 come out padded to two digits. The title must be in the SVG as
    // text, not as drawn outlines.
    EXPECT_NE(svgText.str().find("2025年03月01日——09日 日销售对比图"), std::string::npos);

    // One command line and a part of the message it must give. The three range cases end one step
    // before they start: months 5 to 4, days 9 to 8, years 2026 to 2025.
    struct Refused {
        std::vector<std::string> args;
        std::string says;
    } const cases[] = {
        {{"chart", "weekly", "--db", db, "--png", png}, "unknown chart"},
        {{"chart", "monthly", "--db", db, "--png", png, "--year", "2025", "--first-month", "5",
          "--last-month", "4"},
         "终止月必须大于起始月！"},
        {{"chart", "daily", "--db", db, "--png", png, "--year", "2025", "--first-month", "3",
          "--first-day", "9", "--last-day", "8"},
         "终止日期必须大于起始日期！"},
        {{"chart", "yearly", "--db", db, "--png", png, "--first-year", "2026", "--last-year",
          "2025"},
         "终止年必须大于起始年！"},
        {{"chart", "monthly", "--db", db, "--png", png, "--year", "2025"}, "needs --first-month"},
        {{"chart", "stock-value", "--db", db, "--png", png, "--year", "2025"}, "does not apply"},
        {{"chart", "stock-value", "--db", db, "--png", png, "--type", "3"}, "--type must be"},
        {{"chart", "stock-value", "--db", db, "--png", png, "--type", "x"}, "whole number"},
        {{"chart", "stock-value", "--db", db, "--png", png, "--width", "20"}, "--width"},
        {{"chart", "stock-value", "--db", db}, "--png FILE or --svg FILE"},
        {{"chart", "stock-value", "--db", dir.File("none.mdb"), "--png", png}, "no database"},
    };
    // The good run above left this file. Without removing it, the check after the loop could not
    // tell whether a refused run had written one.
    std::filesystem::remove(png);
    for (const Refused& c : cases) {
        const AdminOutcome o = RunAdminJoined(c.args, dir);
        EXPECT_EQ(o.status, 2) << c.says << ": " << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
    }
    EXPECT_FALSE(std::filesystem::exists(png));
    // The arguments are right and only the writing fails, as the folders do not exist, hence 1 and
    // not 2.
    const AdminOutcome unwritable = RunAdminJoined(
        {"chart", "stock-value", "--db", db, "--png", dir.File("no/such/folder/x.png")}, dir);
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.output.find("cannot write"), std::string::npos);
}

}  // namespace
