// Reports that group the journal lines of a period: by partner, by goods (category, goods name,
// batch number) or by both, with the sums of each group; the purchase and sales summaries and
// the gross profit summaries. One generator; each member says which journal it reads, its key,
// its query (and whether the period is in it), its columns and whether its rows are sorted by
// the category; its title and print mode are the catalogue's. Groups keep the order in which their
// key is first met.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "core/common/ReportFormat.h"
#include "core/common/ReportSink.h"
#include "core/common/SharedTexts.h"
#include "core/data/Collation.h"
#include "core/data/QueryTexts.h"
#include "core/reports/JournalFields.h"
#include "core/reports/JournalWalk.h"
#include "core/reports/ReportGenerators.h"

namespace kestrel {

namespace {

using F = JournalField;

// What a column shows of a group.
enum class Show {
    Key0,  // the key texts, in key order
    Key1,
    Key2,
    Key3,
    Unit,      // the unit of the first line met
    Quantity,  // sum of amount, quantity format
    Sales,     // sum of total, money format
    Cost,      // sum of intotal, money format
    Profit,    // sum of the lines' rounded total − rounded intotal: the group's sales − cost
};

struct GroupColumn {
    const char* heading;
    Align align;
    int width;
    Show show;
};

struct GroupMember {
    ReportId report;
    StockDirection journal;
    std::vector<F> key;
    // The query's ORDER BY; the period is in the query unless periodInQuery is false, when lines
    // outside the period are dropped while reading (the start and end dates at 00:00:00).
    const char* order;
    bool periodInQuery;
    std::vector<GroupColumn> columns;
    bool sortedByColumn0;
};

constexpr Align L = Align::Left, R = Align::Right, C = Align::Center;
constexpr auto In = StockDirection::In;
constexpr auto Out = StockDirection::Out;

const std::vector<GroupMember>& Members() {
    static const std::vector<GroupMember> members = {
        {.report = ReportId::SupplierSupplySummary,
         .journal = In,
         .key = {F::Client},
         .order = query::kOrderDateClient,
         .periodInQuery = false,
         .columns = {{"供应商", L, 200, Show::Key0}, {"采购金额", R, 100, Show::Sales}},
         .sortedByColumn0 = false},
        {.report = ReportId::CustomerSalesSummary,
         .journal = Out,
         .key = {F::Client},
         .order = query::kOrderClient,
         .periodInQuery = true,
         .columns = {{"客户", L, 200, Show::Key0}, {"销售金额", R, 100, Show::Sales}},
         .sortedByColumn0 = false},
        {.report = ReportId::GoodsPurchaseSummary,
         .journal = In,
         .key = {F::Group, F::Goods, F::Spec},
         .order = query::kOrderGoods,
         .periodInQuery = true,
         .columns = {{"所属分类", L, 150, Show::Key0},
                     {"货品名称", L, 200, Show::Key1},
                     {"批次号", L, 100, Show::Key2},
                     {"单位", C, 50, Show::Unit},
                     {"数量", R, 80, Show::Quantity},
                     {"金额", R, 80, Show::Sales}},
         .sortedByColumn0 = true},
        {.report = ReportId::GoodsSalesSummary,
         .journal = Out,
         .key = {F::Group, F::Goods, F::Spec},
         .order = query::kOrderGoods,
         .periodInQuery = true,
         .columns = {{"所属分类", L, 150, Show::Key0},
                     {"货品名称", L, 200, Show::Key1},
                     {"批次号", L, 100, Show::Key2},
                     {"单位", R, 50, Show::Unit},
                     {"数量", R, 80, Show::Quantity},
                     {"金额", R, 80, Show::Sales}},
         .sortedByColumn0 = true},
        {.report = ReportId::SupplierGoodsSummary,
         .journal = In,
         .key = {F::Client, F::Group, F::Goods, F::Spec},
         .order = query::kOrderClientGoods,
         .periodInQuery = true,
         .columns = {{"供应商", L, 200, Show::Key0},
                     {"所属分类", L, 150, Show::Key1},
                     {"货品名称", L, 200, Show::Key2},
                     {"批次号", L, 100, Show::Key3},
                     {"总数量", R, 80, Show::Quantity},
                     {"总金额", R, 80, Show::Sales}},
         .sortedByColumn0 = false},
        {.report = ReportId::CustomerGoodsSummary,
         .journal = Out,
         .key = {F::Client, F::Group, F::Goods, F::Spec},
         .order = query::kOrderClientGoods,
         .periodInQuery = true,
         .columns = {{"客户", L, 200, Show::Key0},
                     {"所属分类", L, 150, Show::Key1},
                     {"货品名称", L, 200, Show::Key2},
                     {"批次号", L, 100, Show::Key3},
                     {"总数量", R, 80, Show::Quantity},
                     {"总金额", R, 80, Show::Sales}},
         .sortedByColumn0 = false},
        {.report = ReportId::CustomerProfitSummary,
         .journal = Out,
         .key = {F::Client},
         .order = query::kOrderClient,
         .periodInQuery = true,
         .columns = {{"客户", L, 200, Show::Key0},
                     {"销售金额", R, 100, Show::Sales},
                     {"销售成本", R, 100, Show::Cost},
                     {"销售毛利", R, 100, Show::Profit}},
         .sortedByColumn0 = false},
        {.report = ReportId::GoodsProfitSummary,
         .journal = Out,
         .key = {F::Group, F::Goods, F::Spec},
         .order = query::kOrderDateGoods,
         .periodInQuery = true,
         .columns = {{"所属分类", L, 150, Show::Key0},
                     {"货品名称", L, 200, Show::Key1},
                     {"批次号", L, 100, Show::Key2},
                     {"单位", C, 50, Show::Unit},
                     {"数量", R, 80, Show::Quantity},
                     {"销售金额", R, 80, Show::Sales},
                     {"销售成本", R, 80, Show::Cost},
                     {"销售毛利", R, 80, Show::Profit}},
         .sortedByColumn0 = true},
        {.report = ReportId::CustomerGoodsProfitSummary,
         .journal = Out,
         .key = {F::Client, F::Group, F::Goods, F::Spec},
         .order = query::kOrderClientGoods,
         .periodInQuery = true,
         .columns = {{"客户", L, 200, Show::Key0},
                     {"所属分类", L, 150, Show::Key1},
                     {"货品名称", L, 200, Show::Key2},
                     {"批次号", L, 100, Show::Key3},
                     {"总数量", R, 80, Show::Quantity},
                     {"总成本", R, 80, Show::Cost},
                     {"总金额", R, 80, Show::Sales},
                     {"总毛利", R, 80, Show::Profit}},
         .sortedByColumn0 = false},
    };
    return members;
}

ColumnKind KindOf(Show s) {
    switch (s) {
        case Show::Quantity:
            return ColumnKind::Quantity;
        case Show::Sales:
        case Show::Cost:
        case Show::Profit:
            return ColumnKind::Money;
        default:
            return ColumnKind::Text;
    }
}

// A group: its key texts and unit by their numbers in the report's shared texts, and its sums
// in whole units of the last shown decimal of each line's rounded values.
constexpr size_t kMaxKey = 4;
struct Group {
    uint32_t key[kMaxKey] = {};
    uint32_t unit = 0;
    int64_t quantity = 0, sales = 0, cost = 0;
};

// The groups in the order their key is first met, found again by their key's numbers (open
// addressing over the groups' indexes). They grow in blocks (a deque), never copied.
class Groups {
public:
    explicit Groups(size_t keyLength) : keyLength_(keyLength) {}

    // The group of the key, made (with the unit) the first time.
    Group& Of(const uint32_t* key, uint32_t unit) {
        if (2 * (groups_.size() + 1) > slots_.size())
            Grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            const uint32_t slot = slots_[i];
            if (slot == 0) {
                Group g;
                std::copy(key, key + keyLength_, g.key);
                g.unit = unit;
                groups_.push_back(g);
                slots_[i] = static_cast<uint32_t>(groups_.size());
                return groups_.back();
            }
            Group& g = groups_[slot - 1];
            if (std::equal(key, key + keyLength_, g.key))
                return g;
        }
    }
    size_t size() const { return groups_.size(); }
    const Group& operator[](size_t i) const { return groups_[i]; }

private:
    uint64_t Hash(const uint32_t* key) const {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i < keyLength_; ++i) h = (h ^ key[i]) * 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 29);
    }
    void Grow() {
        slots_.assign(slots_.empty() ? 1024 : 2 * slots_.size(), 0);
        const size_t mask = slots_.size() - 1;
        for (size_t g = 0; g < groups_.size(); ++g) {
            size_t i = Hash(groups_[g].key) & mask;
            while (slots_[i] != 0) i = (i + 1) & mask;
            slots_[i] = static_cast<uint32_t>(g + 1);
        }
    }

    size_t keyLength_;
    std::deque<Group> groups_;
    std::vector<uint32_t> slots_;  // index + 1 of a group; 0: empty
};

}  // namespace

ReportResult RunGroupReport(const ReportContext& context, ReportSink& sink) {
    const ReportRequest& request = context.request;
    const GroupMember* found = MemberOf(Members(), context.report.id);
    if (!found)
        return NoGenerator(context.report);
    const GroupMember& member = *found;
    ReportResult result;

    bool needUnit = false, needQuantity = false, needSales = false, needCost = false;
    for (const auto& c : member.columns) {
        needUnit |= c.show == Show::Unit;
        needQuantity |= c.show == Show::Quantity;
        needSales |= c.show == Show::Sales || c.show == Show::Profit;
        needCost |= c.show == Show::Cost || c.show == Show::Profit;
    }
    JournalFieldReader reader;
    if (!member.periodInQuery)
        reader.Need(F::Date);
    for (F f : member.key) reader.Need(f);
    if (needUnit)
        reader.Need(F::Unit);
    if (needQuantity)
        reader.Need(F::Amount);
    if (needSales)
        reader.Need(F::Total);
    if (needCost)
        reader.Need(F::InTotal);

    // The supplier supply summary keeps the lines whose date lies between the start and the end
    // date, both at 00:00:00; the query already leaves out the others.
    char endOfPeriod[48];
    std::snprintf(endOfPeriod, sizeof endOfPeriod, "#%d-%d-%d 0:0:0#", request.to.year,
                  request.to.month, request.to.day);
    std::string query = PeriodQueryText(
        reader, StartDateLiteral(request.from),
        member.periodInQuery ? EndDateLiteral(request.to) : std::string(endOfPeriod));
    query += member.order;
    auto moment = [](const DateTime& d) {
        return ((((int64_t{d.year} * 13 + d.month) * 32 + d.day) * 24 + d.hour) * 60 + d.minute) *
                   60 +
               d.second;
    };
    const int64_t first =
        moment(DateTime::Make(request.from.year, request.from.month, request.from.day));
    const int64_t lastMoment =
        moment(DateTime::Make(request.to.year, request.to.month, request.to.day));

    const int quantityDecimals =
        DecimalsOf(ColumnKind::Quantity, request.quantityDecimals, request.priceDecimals);
    // The key texts are kept once each; a key column's text repeats from line to line (the
    // query's order), and a repeat costs a comparison.
    SharedTexts texts;
    const size_t keyLength = std::min(member.key.size(), kMaxKey);
    Groups groups(keyLength);
    uint32_t key[kMaxKey] = {};
    std::string lastText[kMaxKey];
    bool seen[kMaxKey] = {};
    JournalReader journals(context.db, context.catalog, context.undated);
    const bool read =
        journals.Read(MonthsOfPeriod(member.journal, request.from, request.to), query, {}, reader,
                      [&](const JournalRecord& record) {
                          if (!member.periodInQuery) {
                              if (record.date.isNull)
                                  return;
                              const int64_t at = moment(record.date);
                              if (at < first || at > lastMoment)
                                  return;
                          }
                          for (size_t k = 0; k < keyLength; ++k) {
                              const std::string_view t = record.Text(member.key[k]);
                              if (!seen[k] || t != lastText[k]) {
                                  key[k] = texts.Find(t);
                                  lastText[k].assign(t);
                                  seen[k] = true;
                              }
                          }
                          Group& g = groups.Of(key, texts.Find(record.Text(F::Unit)));
                          g.quantity += UnitsOf(record.Number(F::Amount), quantityDecimals);
                          g.sales += UnitsOf(record.Number(F::Total), kMoneyDecimals);
                          g.cost += UnitsOf(record.Number(F::InTotal), kMoneyDecimals);
                      });
    if (!read) {
        result.error = journals.error();
        return result;
    }

    // The groups become rows one by one as they go to the sink: only the groups are kept.
    ReportTable& table = result.table;  // the layout
    std::vector<size_t> summed;
    for (const auto& c : member.columns) {
        table.columns.push_back(MakeColumn(c.heading, c.align, c.width, KindOf(c.show),
                                           request.quantityDecimals, request.priceDecimals));
        if (KindOf(c.show) != ColumnKind::Text)
            summed.push_back(table.columns.size() - 1);
    }
    table.title = TitleText(context.report) + PeriodText(request.from, request.to);
    table.printMode = context.report.printMode;

    std::vector<size_t> order(groups.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (member.sortedByColumn0 && groups.size() > 1) {
        // Byte order of the GBK texts of the first column; equal texts keep their order. The
        // first column is a key text shared by many groups: its sort key is made once.
        size_t keyOfColumn0 = 0;
        switch (member.columns[0].show) {
            case Show::Key1:
                keyOfColumn0 = 1;
                break;
            case Show::Key2:
                keyOfColumn0 = 2;
                break;
            case Show::Key3:
                keyOfColumn0 = 3;
                break;
            default:
                break;
        }
        // The sort key of each distinct text, by the text's number.
        std::unordered_map<uint32_t, size_t> distinct;
        std::vector<std::string> sortKeys;
        std::vector<size_t> rank(groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            const uint32_t text = groups[g].key[keyOfColumn0];
            auto [it, added] = distinct.try_emplace(text, sortKeys.size());
            if (added)
                sortKeys.push_back(GbkSortKey(texts.Text(text)));
            rank[g] = it->second;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return sortKeys[rank[a]] < sortKeys[rank[b]]; });
    }

    sink.Begin(table);
    RunningTotals totals(table.columns, summed);
    std::vector<std::string> cells(member.columns.size());
    for (size_t at : order) {
        const Group& g = groups[at];
        for (size_t i = 0; i < member.columns.size(); ++i) {
            const int decimals = table.columns[i].decimals;
            std::string& cell = cells[i];
            cell.clear();
            switch (member.columns[i].show) {
                case Show::Key0:
                    cell = texts.Text(g.key[0]);
                    break;
                case Show::Key1:
                    cell = texts.Text(g.key[1]);
                    break;
                case Show::Key2:
                    cell = texts.Text(g.key[2]);
                    break;
                case Show::Key3:
                    cell = texts.Text(g.key[3]);
                    break;
                case Show::Unit:
                    cell = texts.Text(g.unit);
                    break;
                case Show::Quantity:
                    AppendUnits(cell, g.quantity, decimals);
                    break;
                case Show::Sales:
                    AppendUnits(cell, g.sales, decimals);
                    break;
                case Show::Cost:
                    AppendUnits(cell, g.cost, decimals);
                    break;
                // A line's profit is its rounded sales less its rounded cost.
                case Show::Profit:
                    AppendUnits(cell, g.sales - g.cost, decimals);
                    break;
            }
        }
        totals.Add(cells);
        sink.Row(cells, false);
    }
    sink.Row(totals.Cells(), true);
    result.ok = true;
    return result;
}

}  // namespace kestrel
