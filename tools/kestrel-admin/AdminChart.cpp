// kestrel-admin chart NAME --db PATH --type N (NAME: a chart's name in ChartCatalogue)
//   --png FILE | --svg FILE [--width W --height H] [period options]
// The same figures, chart and drawing as the chart view, written to an image file.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgGenerator>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include "AdminCommand.h"
#include "core/charts/ChartFigures.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "gui/charts/ChartPainter.h"
#include "gui/ui/OutputDevice.h"

namespace kestrel::admin {
namespace {

// The charts' names, as the catalogue lists them.
std::string Usage() {
    // Joins the chart names with '|'. The separator goes before each chart whose kind differs from
    // the first entry's, so the list does not begin with one. This relies on no later entry
    // repeating the first one's kind.
    std::string usage = "chart ";
    for (const ChartInfo& chart : ChartCatalogue()) {
        if (chart.kind != ChartCatalogue().front().kind)
            usage += '|';
        usage += chart.name;
    }
    return usage +
           " --db PATH [--type N]\n"
           "        --png FILE | --svg FILE [--width W --height H]\n"
           "        [--year Y --first-month M --last-month M --first-day D --last-day D]\n"
           "        [--first-year Y --last-year Y]";
}
// Built during static initialization, so ChartCatalogue() must be usable before main. It has to
// stay above kChart, which copies it: objects within one source file are initialized from top to
// bottom.
const std::string kUsage = Usage();

// Whether a chart of that period reads the period option.
bool ReadsOption(ReportPeriod period, std::string_view option) {
    // Chart asks this twice, to refuse options the chart does not read and to demand those it
    // does. A days chart covers days of a single month, so it reads --first-month but not
    // --last-month. The periods that break out read none, so any period option given with them is
    // refused.
    switch (period) {
        case ReportPeriod::DaysOfMonth:
            return option == "--year" || option == "--first-month" || option == "--first-day" ||
                   option == "--last-day";
        case ReportPeriod::MonthsOfYear:
            return option == "--year" || option == "--first-month" || option == "--last-month";
        case ReportPeriod::Years:
            return option == "--first-year" || option == "--last-year";
        case ReportPeriod::Dates:
        case ReportPeriod::None:
            break;
    }
    return false;
}

// Returns the exit code, so callers can print and leave in one statement. The default 2 is for a
// command line that cannot be carried out. Failures in gathering, building or writing the chart
// pass 1.
int Fail(const std::string& text, int code = 2) {
    std::cerr << "kestrel-admin chart: " << text << "\n";
    return code;
}

// A whole number option; nullopt when absent, and an error when present but not a number.
bool TakeNumber(std::vector<std::string>& args, const std::string& name, std::optional<int>& out,
                std::string& error) {
    // An absent option leaves out without a value, which lets Chart tell "not given" from a given
    // 0.
    const std::string text = TakeOption(args, name);
    if (text.empty())
        return true;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // end equal to the start means no digits were read, and a character left at end means trailing
    // text, as in "12a". The range also catches overflow, since strtol then returns the largest or
    // smallest long, and it keeps the cast to int below from losing anything.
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
    // The chart's name must come first, before any option. It is looked up here, and only the
    // arguments after it are searched for options.
    const ChartInfo* info = FindChart(std::string_view(arguments[0]));
    if (!info)
        return Fail("unknown chart \"" + arguments[0] + "\"\n  " + kUsage);
    std::vector<std::string> args(arguments.begin() + 1, arguments.end());
    const std::string dbPath = TakeOption(args, "--db");
    const std::string png = TakeOption(args, "--png");
    const std::string svg = TakeOption(args, "--svg");
    std::string error;
    std::optional<int> type, width, height, year, firstMonth, lastMonth, firstDay, lastDay,
        firstYear, lastYear;
    // Pairs each option with the variable it fills, so one loop parses them all. A new numeric
    // option needs an entry here, or it stays in args and is refused as unexpected.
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
    // Can only be tested once all options have been taken out. Only the first leftover is named.
    if (!args.empty())
        return Fail("unexpected argument \"" + args[0] + "\"\n  " + kUsage);
    if (dbPath.empty())
        return Fail(std::string("--db PATH is required\n  ") + kUsage);
    // The two are equal when both files are given or neither is, so this one test covers both
    // mistakes.
    if (png.empty() == svg.empty())
        return Fail("give one of --png FILE or --svg FILE");
    const int chartType = type.value_or(CChart::Bars);
    if (!CChart::IsKnownType(chartType))
        return Fail("--type must be one of 0, 1, 2, 20, 30, 31, 32, 320");
    // The upper limit bounds the memory for a PNG: at 4 bytes a pixel, 10000 by 10000 already
    // takes 400 MB.
    const int w = width.value_or(1280), h = height.value_or(800);
    if (w < 100 || h < 100 || w > 10000 || h > 10000)
        return Fail("--width and --height must lie between 100 and 10000");

    // Period options the chart does not read are refused, so a mistyped chart name or a
    // forgotten option never draws some other period than the one asked for.
    const std::pair<const char*, std::optional<int>*> periodOptions[] = {
        {"--year", &year},          {"--first-month", &firstMonth}, {"--last-month", &lastMonth},
        {"--first-day", &firstDay}, {"--last-day", &lastDay},       {"--first-year", &firstYear},
        {"--last-year", &lastYear}};
    // For example, --last-month with a days chart stops here. This runs before the check for
    // missing options, so someone who mixed up two charts first hears about the option that does
    // not belong.
    for (const auto& [name, value] : periodOptions) {
        if (!ReadsOption(info->period, name) && value->has_value())
            return Fail(std::string(name) + " does not apply to the " + arguments[0] + " chart");
    }
    // The period, checked as the period dialog checks it.
    for (const auto& [name, value] : periodOptions) {
        // After this loop each option that the chart's period reads has a value. The branches
        // below dereference exactly those without testing them again, so they and ReadsOption must
        // be changed together.
        if (ReadsOption(info->period, name) && !value->has_value())
            return Fail(std::string("this chart needs ") + name);
    }
    // Only the fields belonging to the chart's kind of period are filled in. The others keep their
    // defaults.
    ChartPeriod period;
    if (info->period == ReportPeriod::DaysOfMonth) {
        if (*lastDay < *firstDay)
            return Fail("终止日期必须大于起始日期！");
        // The test above already ensures that the first day is not after the last, so checking the
        // first against 1 and the last against 31 bounds both.
        if (*firstMonth < 1 || *firstMonth > 12 || *firstDay < 1 || *lastDay > 31)
            return Fail("the month lies in 1..12 and the days in 1..31");
        period.year = *year;
        period.firstMonth = *firstMonth;
        period.firstDay = *firstDay;
        period.lastDay = *lastDay;
    } else if (info->period == ReportPeriod::MonthsOfYear) {
        if (*lastMonth < *firstMonth)
            return Fail("终止月必须大于起始月！");
        // As with the days, the order is already known, so one lower and one upper test cover both
        // months.
        if (*firstMonth < 1 || *lastMonth > 12)
            return Fail("the months lie in 1..12");
        period.year = *year;
        period.firstMonth = *firstMonth;
        period.lastMonth = *lastMonth;
    } else if (info->period == ReportPeriod::Years) {
        if (*lastYear < *firstYear)
            return Fail("终止年必须大于起始年！");
        if (*lastYear - *firstYear > 100)
            return Fail("at most 100 years");
        period.firstYear = *firstYear;
        period.lastYear = *lastYear;
    }

    // Opened only after the whole command line has been accepted, so a mistyped option never costs
    // a connection.
    CADODataBase db;
    CADOXCatalog catalog;
    if (!OpenExistingDatabase(dbPath, "chart", db, &catalog))
        return 2;
    // From here on the failures concern the data or the output rather than the command line, so
    // they return 1.
    const ChartFigures figures = GatherChartFigures(db, catalog, info->kind, period);
    if (!figures.ok)
        return Fail(figures.error, 1);
    // A null chart is reported as having no records, and no file is written.
    const std::unique_ptr<CChart> chart = BuildChart(figures, chartType);
    if (!chart)
        return Fail(kNoRecordsText, 1);

    // Text needs a GUI application; no screen is used, so the platform's notes about a
    // session it does not have are left out.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application object is created, so it also filters what Qt prints during
    // startup. Debug messages and the two named kinds are dropped, and the rest goes to standard
    // error. The lambda captures nothing because Qt takes a plain function pointer.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.startsWith(QLatin1String("QStandardPaths:")) &&
            !text.contains(QLatin1String("propagateSizeHints")))
            std::cerr << text.toStdString() << "\n";
    });
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are locals declared before app and outlive it. The user's own arguments are not passed on,
    // so Qt does not try to interpret them.
    int argc = 1;
    char name[] = "kestrel-admin";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const std::string target = png.empty() ? svg : png;
    // Through a temporary file that takes the path's place only when it is complete.
    QString why;
    // The callback draws into the device it is handed and returns whether that worked. It captures
    // by reference, which is fine because it uses chart, figures and the sizes only during this
    // call.
    const bool written = ui::WriteOutput(
        QString::fromStdString(target),
        [&](QIODevice& file, QString*) {
            if (!png.empty()) {
                QImage image(w, h, QImage::Format_ARGB32);
                // A new QImage has undefined contents, so it must be filled before anything is
                // drawn on it.
                image.fill(Qt::white);
                {
                    // The inner block ends the painter before the image is saved. Painting has to
                    // be finished by then, and a painter must not outlive the image it draws on.
                    QPainter painter(&image);
                    ChartPainter::Draw(*chart, painter, QRect(0, 0, w, h));
                }
                return image.save(&file, "PNG");
            }
            // Device, size and view box must be set before begin, since the generator cannot
            // change them while painting. The view box equals the size, so one drawing unit is one
            // pixel and Draw gets the same rectangle as for a PNG.
            QSvgGenerator generator;
            generator.setOutputDevice(&file);
            generator.setSize(QSize(w, h));
            generator.setViewBox(QRect(0, 0, w, h));
            generator.setTitle(QString::fromStdString(figures.title));
            QPainter painter;
            if (!painter.begin(&generator))
                return false;
            ChartPainter::Draw(*chart, painter, QRect(0, 0, w, h));
            // Ending explicitly completes the SVG while the device is still open, and gives a
            // result to return. The destructor would end it too, but without reporting a failure.
            return painter.end();
        },
        &why);
    if (!written)
        return Fail("cannot write \"" + target + "\": " + why.toStdString(), 1);
    NotesStream(target) << "Wrote " << target << ": " << figures.title << "\n";
    return 0;
}

// Registered by the constructor of a namespace-scope object, so nothing in this file calls Chart
// directly. The help text is the kUsage built above, chart names included.
const RegisterCommand kChart("chart", Command{kUsage,
                                              "Draws a stock or sales chart over the database "
                                              "into a PNG or SVG file, as the chart view shows it.",
                                              Chart});

}  // namespace
}  // namespace kestrel::admin
