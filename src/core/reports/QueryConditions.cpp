/*
 * Loads the lists that query conditions are chosen from and turns the choices made into report
 * requests. The partner and goods readers fill lists from the database and sort the names by GBK
 * order, and MakeQueryRequest takes over only the conditions the report uses. For periods,
 * FindPeriodMode gives the entry whose unit decides both what CheckPeriod compares and which
 * fields MakePeriodRequest fills. MakePeriodRequest does not repeat the check, so CheckPeriod has
 * to be called first.
 */
#include "core/reports/QueryConditions.h"

#include <algorithm>
#include <array>

#include "core/common/ChartCatalogue.h"
#include "core/data/CADORecordset.h"
#include "core/data/Collation.h"
#include "core/data/QueryTexts.h"

namespace kestrel {

namespace {

// The unit of the period dialog's lists a period is chosen in.
constexpr int UnitOf(ReportPeriod period) {
    // Gives 2 for years, 1 for months of a year and 0 for any other period, which is then chosen
    // by days. CheckPeriod and MakePeriodRequest switch on these numbers, so all three must change
    // together.
    return period == ReportPeriod::Years ? 2 : period == ReportPeriod::MonthsOfYear ? 1 : 0;
}
constexpr PeriodMode ModeOf(const ReportInfo& r) {
    return {.mode = r.periodMode, .request = r.request, .unit = UnitOf(r.period)};
}
constexpr PeriodMode ModeOf(const ChartInfo& c) {
    return {.mode = c.periodMode, .request = c.request, .unit = UnitOf(c.period), .chart = true};
}

constexpr std::array<PeriodMode, 6> kPeriodModes = {{
    ModeOf(ReportOf(ReportId::DailySales)),
    ModeOf(ReportOf(ReportId::MonthlySales)),
    ModeOf(ReportOf(ReportId::YearlySales)),
    ModeOf(ChartOf(ChartKind::DailySales)),
    ModeOf(ChartOf(ChartKind::MonthlySales)),
    ModeOf(ChartOf(ChartKind::YearlySales)),
}};

void SortGbk(std::vector<std::string>& texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return GbkLess(a, b); });
}

}  // namespace

const ReportInfo* FindQueryKind(int kind) {
    // Refused before the search, so a catalogue entry with a negative queryKind can never be
    // matched.
    if (kind < 0)
        return nullptr;
    for (const ReportInfo& r : ReportCatalogue()) {
        if (r.queryKind == kind)
            return &r;
    }
    return nullptr;
}

std::vector<std::string> ReadPartnerChoices(CADODataBase& db, PartnerChoice which) {
    std::vector<std::string> names;
    if (which == PartnerChoice::None)
        return names;
    CADORecordset rs(db);
    // A failed query gives the same empty list as a table without partners; the caller cannot tell
    // them apart.
    if (!rs.OpenQuery(query::FillQuery(
            query::kPartnerNames, which == PartnerChoice::Suppliers ? "clientin" : "clientout")))
        return names;
    for (; !rs.AtEnd(); rs.ToNext()) {
        std::string name;
        rs.ReadField("name", name);
        names.push_back(std::move(name));
    }
    SortGbk(names);
    return names;
}

GoodsChoices ReadGoodsChoices(CADODataBase& db) {
    GoodsChoices choices;
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::kGoodsChoices))
        return choices;
    std::string previous;
    for (; !rs.AtEnd(); rs.ToNext()) {
        GoodsChoices::Record record;
        rs.ReadField("group", record.category);
        rs.ReadField("name", record.name);
        rs.ReadField("number", record.code);
        rs.ReadField("entry", record.barcode);
        // A category is listed once, when it first differs from the row before; the
        // comparison starts from the empty text, so goods without a category add none.
        if (record.category != previous)
            choices.categories.push_back(record.category);
        // Must come before the record is moved away in the next statement. Since only neighbouring
        // rows are compared, the query has to deliver a category's rows together: A, A, B lists A
        // and B, but A, B, A would list A twice.
        previous = record.category;
        choices.records.push_back(std::move(record));
    }
    SortGbk(choices.categories);
    return choices;
}

std::vector<GoodsChoices::Record> GoodsChoices::RecordsOf(const std::string& category) const {
    std::vector<Record> of;
    for (const Record& r : records) {
        if (r.category == category)
            of.push_back(r);
    }
    std::stable_sort(of.begin(), of.end(),
                     [](const Record& a, const Record& b) { return GbkLess(a.name, b.name); });
    return of;
}

std::vector<std::string> GoodsChoices::NamesOf(const std::string& category) const {
    std::vector<std::string> names;
    // RecordsOf returns copies, so moving the names out leaves the stored records whole.
    for (Record& r : RecordsOf(category)) names.push_back(std::move(r.name));
    return names;
}

ReportRequest MakeQueryRequest(const ReportInfo& kind, const DateTime& from, const DateTime& to,
                               const std::string& partner, const std::string& category,
                               const std::string& goods) {
    ReportRequest request;
    request.request = kind.request;
    // Only year, month and day are carried over, not a time of day.
    request.from = DateTime::Make(from.year, from.month, from.day);
    request.to = DateTime::Make(to.year, to.month, to.day);
    // A condition the report does not use stays empty, whatever value was passed in.
    if (kind.conditions.partner != PartnerChoice::None)
        request.partner = partner;
    if (kind.conditions.goods) {
        request.category = category;
        request.goods = goods;
    }
    return request;
}

const PeriodMode* FindPeriodMode(int mode) {
    for (const PeriodMode& m : kPeriodModes) {
        if (m.mode == mode)
            return &m;
    }
    return nullptr;
}

std::vector<int> OfferedYears(int currentYear) {
    std::vector<int> years;
    // In 2024 the list runs from 2000 to 2025; with a current year of 1990 it still offers 2000.
    for (int y = 2000; y <= std::max(currentYear + 1, 2000); ++y) years.push_back(y);
    return years;
}

std::string CheckPeriod(const PeriodMode& mode, const PeriodChoice& choice) {
    switch (mode.unit) {
        case 0:
            // Equal ends pass, giving a period of one day. Only the days are compared, as both lie
            // in the start month.
            return choice.endDay >= choice.startDay ? "" : "终止日期必须大于起始日期！";
        case 1:
            return choice.endMonth >= choice.startMonth ? "" : "终止月必须大于起始月！";
        default:
            return choice.endYear >= choice.startYear ? "" : "终止年必须大于起始年！";
    }
}

ReportRequest MakePeriodRequest(const PeriodMode& mode, const PeriodChoice& choice) {
    ReportRequest request;
    request.request = mode.request;
    switch (mode.unit) {
        case 0:
            request.year = choice.startYear;
            // A choice by days uses the start's year and month for both ends; the end month and
            // end year are not read.
            request.firstMonth = choice.startMonth;
            request.firstDay = choice.startDay;
            request.lastDay = choice.endDay;
            break;
        case 1:
            request.year = choice.startYear;
            request.firstMonth = choice.startMonth;
            request.lastMonth = choice.endMonth;
            break;
        default:
            request.firstYear = choice.startYear;
            request.lastYear = choice.endYear;
            break;
    }
    return request;
}

}  // namespace kestrel
