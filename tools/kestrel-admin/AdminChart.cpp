// kestrel-admin chart stock-quantity|stock-value|daily|monthly|yearly --db PATH --type N
//   --png FILE | --svg FILE [--width W --height H] [period options]
// The same figures, chart and drawing as the chart view, written to an image file.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "AdminCommand.h"
#include "core/charts/ChartFigures.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "gui/charts/ChartPainter.h"
#include "gui/ui/OutputDevice.h"

namespace kestrel::admin {
namespace {

const char* const kUsage =
    "chart stock-quantity|stock-value|daily|monthly|yearly --db PATH [--type N]\n"
    "        --png FILE | --svg FILE [--width W --height H]\n"
    "        [--year Y --first-month M --last-month M --first-day D --last-day D]\n"
    "        [--first-year Y --last-year Y]";

int Fail(const std::string& text, int code = 2) {
    std::cerr << "kestrel-admin chart: " << text << "\n";
    return code;
}

// A whole number option; nullopt when absent, and an error when present but not a number.
bool TakeNumber(std::vector<std::string>& args, const std::string& name, std::optional<int>& out,
                std::string& error) {
    const std::string text = TakeOption(args, name);
    if (text.empty())
        return true;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < -1000000 || value > 1000000) {
        error = name + " needs a whole number, not \"" + text + "\"";
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

int Chart(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return Fail(std::string("what chart?\n  ") + kUsage);
    static const std::map<std::string, ChartKind> kinds = {
        {"stock-quantity", ChartKind::StockQuantity},
        {"stock-value", ChartKind::StockValue},
        {"daily", ChartKind::DailySales},
        {"monthly", ChartKind::MonthlySales},
        {"yearly", ChartKind::YearlySales}};
    const auto kindIt = kinds.find(arguments[0]);
    if (kindIt == kinds.end())
        return Fail("unknown chart \"" + arguments[0] + "\"\n  " + kUsage);
    const ChartKind kind = kindIt->second;
    std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    const std::string dbPath = TakeOption(args, "--db");
    const std::string png = TakeOption(args, "--png");
    const std::string svg = TakeOption(args, "--svg");
    std::string error;
    std::optional<int> type, width, height, year, firstMonth, lastMonth, firstDay, lastDay,
        firstYear, lastYear;
    const std::pair<const char*, std::optional<int>*> numbers[] = {{"--type", &type},
                                                                   {"--width", &width},
                                                                   {"--height", &height},
                                                                   {"--year", &year},
                                                                   {"--first-month", &firstMonth},
                                                                   {"--last-month", &lastMonth},
                                                                   {"--first-day", &firstDay},
                                                                   {"--last-day", &lastDay},
                                                                   {"--first-year", &firstYear},
                                                                   {"--last-year", &lastYear}};
    for (const auto& [name, value] : numbers) {
        if (!TakeNumber(args, name, *value, error))
            return Fail(error);
    }
    if (!args.empty())
        return Fail("unexpected argument \"" + args[0] + "\"\n  " + kUsage);
    if (dbPath.empty())
        return Fail(std::string("--db PATH is required\n  ") + kUsage);
    if (png.empty() == svg.empty())
        return Fail("give one of --png FILE or --svg FILE");
    const int chartType = type.value_or(CChart::Bars);
    if (!CChart::IsKnownType(chartType))
        return Fail("--type must be one of 0, 1, 2, 20, 30, 31, 32, 320");
    const int w = width.value_or(1280), h = height.value_or(800);
    if (w < 100 || h < 100 || w > 10000 || h > 10000)
        return Fail("--width and --height must lie between 100 and 10000");

    // Period options the chart does not read are refused, so a mistyped chart name or a
    // forgotten option never draws some other period than the one asked for.
    std::vector<std::pair<const char*, std::optional<int>*>> unused;
    if (kind == ChartKind::StockQuantity || kind == ChartKind::StockValue) {
        unused = {{"--year", &year},
                  {"--first-month", &firstMonth},
                  {"--last-month", &lastMonth},
                  {"--first-day", &firstDay},
                  {"--last-day", &lastDay},
                  {"--first-year", &firstYear},
                  {"--last-year", &lastYear}};
    } else if (kind == ChartKind::DailySales) {
        unused = {
            {"--last-month", &lastMonth}, {"--first-year", &firstYear}, {"--last-year", &lastYear}};
    } else if (kind == ChartKind::MonthlySales) {
        unused = {{"--first-day", &firstDay},
                  {"--last-day", &lastDay},
                  {"--first-year", &firstYear},
                  {"--last-year", &lastYear}};
    } else {
        unused = {{"--year", &year},
                  {"--first-month", &firstMonth},
                  {"--last-month", &lastMonth},
                  {"--first-day", &firstDay},
                  {"--last-day", &lastDay}};
    }
    for (const auto& [name, value] : unused) {
        if (value->has_value())
            return Fail(std::string(name) + " does not apply to the " + arguments[0] + " chart");
    }

    // The period, checked as the period dialog checks it.
    ChartPeriod period;
    auto need = [&](std::initializer_list<std::pair<const char*, std::optional<int>*>> list) {
        for (const auto& [name, value] : list) {
            if (!value->has_value()) {
                error = std::string("this chart needs ") + name;
                return false;
            }
        }
        return true;
    };
    if (kind == ChartKind::DailySales) {
        if (!need({{"--year", &year},
                   {"--first-month", &firstMonth},
                   {"--first-day", &firstDay},
                   {"--last-day", &lastDay}}))
            return Fail(error);
        if (*lastDay < *firstDay)
            return Fail("终止日期必须大于起始日期！");
        if (*firstMonth < 1 || *firstMonth > 12 || *firstDay < 1 || *lastDay > 31)
            return Fail("the month lies in 1..12 and the days in 1..31");
        period.year = *year;
        period.firstMonth = *firstMonth;
        period.firstDay = *firstDay;
        period.lastDay = *lastDay;
    } else if (kind == ChartKind::MonthlySales) {
        if (!need(
                {{"--year", &year}, {"--first-month", &firstMonth}, {"--last-month", &lastMonth}}))
            return Fail(error);
        if (*lastMonth < *firstMonth)
            return Fail("终止月必须大于起始月！");
        if (*firstMonth < 1 || *lastMonth > 12)
            return Fail("the months lie in 1..12");
        period.year = *year;
        period.firstMonth = *firstMonth;
        period.lastMonth = *lastMonth;
    } else if (kind == ChartKind::YearlySales) {
        if (!need({{"--first-year", &firstYear}, {"--last-year", &lastYear}}))
            return Fail(error);
        if (*lastYear < *firstYear)
            return Fail("终止年必须大于起始年！");
        if (*lastYear - *firstYear > 100)
            return Fail("at most 100 years");
        period.firstYear = *firstYear;
        period.lastYear = *lastYear;
    }

    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenExistingDatabase(dbPath, "chart", db, &catalog))
        return 2;
    const ChartFigures figures = GatherChartFigures(db, catalog, kind, period);
    if (!figures.ok)
        return Fail(figures.error, 1);
    const std::unique_ptr<CChart> chart = BuildChart(figures, chartType);
    if (!chart)
        return Fail(kNoRecordsText, 1);

    // Text needs a GUI application; no screen is used, so the platform's notes about a
    // session it does not have are left out.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.startsWith(QLatin1String("QStandardPaths:")) &&
            !text.contains(QLatin1String("propagateSizeHints")))
            std::cerr << text.toStdString() << "\n";
    });
    int argc = 1;
    char name[] = "kestrel-admin";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const std::string target = png.empty() ? svg : png;
    // Through a temporary file that takes the path's place only when it is complete.
    QString why;
    const bool written = ui::WriteOutput(
        QString::fromStdString(target),
        [&](QIODevice& file, QString*) {
            if (!png.empty()) {
                QImage image(w, h, QImage::Format_ARGB32);
                image.fill(Qt::white);
                {
                    QPainter painter(&image);
                    ChartPainter::Draw(*chart, painter, QRect(0, 0, w, h));
                }
                return image.save(&file, "PNG");
            }
            QSvgGenerator generator;
            generator.setOutputDevice(&file);
            generator.setSize(QSize(w, h));
            generator.setViewBox(QRect(0, 0, w, h));
            generator.setTitle(QString::fromStdString(figures.title));
            QPainter painter;
            if (!painter.begin(&generator))
                return false;
            ChartPainter::Draw(*chart, painter, QRect(0, 0, w, h));
            return painter.end();
        },
        &why);
    if (!written)
        return Fail("cannot write \"" + target + "\": " + why.toStdString(), 1);
    NotesStream(target) << "Wrote " << target << ": " << figures.title << "\n";
    return 0;
}

const RegisterCommand kChart("chart", Command{kUsage,
                                              "Draws a stock or sales chart over the database "
                                              "into a PNG or SVG file, as the chart view shows it.",
                                              Chart});

}  // namespace
}  // namespace kestrel::admin
