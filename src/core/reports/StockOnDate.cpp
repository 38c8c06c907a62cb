#include "core/reports/StockOnDate.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "core/data/CADODataBase.h"
#include "core/data/CADOForwardReader.h"
#include "core/data/Engine.h"
#include "core/data/JournalTables.h"
#include "core/data/QueryTexts.h"
#include "core/data/Schema.h"
#include "core/data/SchemaInTransaction.h"
#include "core/reports/JournalWalk.h"
#include "core/reports/UndatedLines.h"
#include "core/stock/StockLedger.h"

namespace kestrel {

namespace {

// The year and month of a journal table's name ("input202403": 202403).
int MonthOfTable(const std::string& table, StockDirection direction) {
    return std::atoi(table.c_str() + std::string_view(JournalPrefix(direction)).size());
}

// A journal date as the number YYYYMMDDHHMMSS, for ordering.
int64_t DateKey(const DateTime& d) {
    return ((((int64_t(d.year) * 100 + d.month) * 100 + d.day) * 100 + d.hour) * 100 + d.minute) *
               100 +
           d.second;
}

// A stock line on the day, while the later postings are taken back.
struct Line {
    std::string category, goods, batch, unit;
    double quantity = 0, value = 0;
    bool inStockTable = false;
    bool touched = false;       // a posting after the day was taken back
    bool laterReceipt = false;  // one of them a receipt, which names the line's unit
    bool unitKnown = false;     // the unit is that of the day
    // The first later posting (date, then stock-in before stock-out, then line number): its
    // unit is the unit of a line that has gone since the day.
    int64_t firstDate = INT64_MAX;
    bool firstOut = true;
    long firstNo = 0;
};

class Lines {
public:
    Line& At(std::string_view category, std::string_view goods, std::string_view batch) {
        auto [it, added] = index_.try_emplace(Key(category, goods, batch), all_.size());
        if (added) {
            all_.emplace_back();
            Line& l = all_.back();
            l.category = category;
            l.goods = goods;
            l.batch = batch;
        }
        return all_[it->second];
    }
    Line* Find(std::string_view category, std::string_view goods, std::string_view batch) {
        auto it = index_.find(Key(category, goods, batch));
        return it == index_.end() ? nullptr : &all_[it->second];
    }
    std::vector<Line>& All() { return all_; }

private:
    // Category, goods name and batch number, NUL-separated (texts hold no NUL).
    const std::string& Key(std::string_view category, std::string_view goods,
                           std::string_view batch) {
        key_.clear();
        key_.append(category);
        key_ += '\0';
        key_.append(goods);
        key_ += '\0';
        key_.append(batch);
        return key_;
    }
    std::vector<Line> all_;
    std::unordered_map<std::string, size_t> index_;
    std::string key_;
};

bool ReadStockTable(CADODataBase& db, Lines& lines, std::string& error) {
    CADOForwardReader r(db);
    if (!r.Open(query::kStockReport)) {
        error = "无法读取库存：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    while (r.Next()) {
        Line& l = lines.At(r.Text(0), r.Text(1), r.Text(2));
        // Two stock lines of one key (the ledger keeps one) count together.
        l.inStockTable = true;
        l.unit = r.Text(3);
        l.quantity += r.Number(4);
        l.value += r.Number(5);
    }
    if (r.Failed()) {
        error = "无法读取库存：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    return true;
}

// Takes back the lines of one journal dated after the day.
bool TakeBackJournal(CADODataBase& db, const std::string& table, bool in, const std::string& after,
                     Lines& lines, std::string& error) {
    // A receipt valued apart from its line amount kept the change it made (null elsewhere); a
    // stock-out took its cost total out.
    const bool keptColumn = in && TableHasColumn(db, table, kStockValueColumn);
    std::string columns = "[group], [goods], [spec], [unit], [amount], [date], [no], ";
    columns += in ? "[total]" : "[intotal]";
    if (keptColumn)
        columns += std::string(", [") + kStockValueColumn + "]";
    const std::string query =
        query::FillQuery(query::kReportAfter, columns.c_str(), table.c_str(), after.c_str());
    CADOForwardReader r(db);
    if (!r.Open(query)) {
        error = "无法读取 " + table + "：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    while (r.Next()) {
        Line& l = lines.At(r.Text(0), r.Text(1), r.Text(2));
        const double quantity = r.Number(4);
        double value = r.Number(7);
        // The number first: reading a number as text converts it in the engine.
        if (keptColumn) {
            const double kept = r.Number(8);
            if (!r.Text(8).empty())
                value = kept;
        }
        l.quantity += in ? -quantity : quantity;
        l.value += in ? -value : value;
        l.touched = true;
        l.laterReceipt = l.laterReceipt || in;
        const int64_t date = DateKey(r.Date(5));
        const long no = static_cast<long>(r.Number(6));
        const bool out = !in;
        if (date < l.firstDate ||
            (date == l.firstDate && (out < l.firstOut || (out == l.firstOut && no < l.firstNo)))) {
            l.firstDate = date;
            l.firstOut = out;
            l.firstNo = no;
            if (!l.inStockTable)
                l.unit = r.Text(3);
        }
    }
    if (r.Failed()) {
        error = "无法读取 " + table + "：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    return true;
}

// Takes back the stock that renamed goods moved after the day: it stood under the old category
// and name then (table goodsmove, absent from older files).
bool TakeBackMoves(CADODataBase& db, const std::string& after, Lines& lines, std::string& error) {
    const auto connection = db.EngineConnection();
    if (!connection || connection->TableName(kGoodsMoveTable).empty())
        return true;
    CADOForwardReader r(db);
    if (!r.Open(query::FillQuery(query::kGoodsMovesAfter, after.c_str()))) {
        error =
            "无法读取 " + std::string(kGoodsMoveTable) + "：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    while (r.Next()) {
        const double quantity = r.Number(5), value = r.Number(6);
        Line& to = lines.At(r.Text(3), r.Text(4), r.Text(2));
        to.quantity -= quantity;
        to.value -= value;
        to.touched = true;
        const std::string unit = to.unit;
        Line& from = lines.At(r.Text(0), r.Text(1), r.Text(2));
        from.quantity += quantity;
        from.value += value;
        from.touched = true;
        if (!from.inStockTable && from.unit.empty())
            from.unit = unit;
    }
    if (r.Failed()) {
        error =
            "无法读取 " + std::string(kGoodsMoveTable) + "：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    return true;
}

// The unit of a line on the day where a later receipt may have renamed it: that of the line's
// last receipt up to the day, found in the stock-in journals of the day's month and back, until
// every such line has one. A line without a receipt up to the day keeps the unit it has.
bool FindUnitsOfTheDay(CADODataBase& db, const std::vector<std::string>& inTables, int firstMonth,
                       const std::string& until, Lines& lines, std::string& error) {
    size_t open = 0;
    for (Line& l : lines.All()) {
        l.unitKnown = !l.laterReceipt;
        if (!l.unitKnown)
            ++open;
    }
    for (auto table = inTables.rbegin(); table != inTables.rend() && open > 0; ++table) {
        if (MonthOfTable(*table, StockDirection::In) > firstMonth)
            continue;
        const std::string query =
            query::FillQuery(query::kReportUntil, "[group], [goods], [spec], [unit], [date], [no]",
                             table->c_str(), until.c_str());
        CADOForwardReader r(db);
        if (!r.Open(query)) {
            error = "无法读取 " + *table + "：" + ErrorReasonText(r.LastErrorText());
            return false;
        }
        // The month's last receipt of each line still open (date, then line number).
        std::unordered_map<Line*, std::pair<int64_t, long>> last;
        while (r.Next()) {
            Line* l = lines.Find(r.Text(0), r.Text(1), r.Text(2));
            if (!l || l->unitKnown)
                continue;
            const std::pair<int64_t, long> at{DateKey(r.Date(4)), static_cast<long>(r.Number(5))};
            auto [it, added] = last.try_emplace(l, at);
            if (added || at > it->second) {
                it->second = at;
                l->unit = r.Text(3);
            }
        }
        if (r.Failed()) {
            error = "无法读取 " + *table + "：" + ErrorReasonText(r.LastErrorText());
            return false;
        }
        for (auto& [l, at] : last) {
            l->unitKnown = true;
            --open;
        }
    }
    return true;
}

}  // namespace

bool ReadStockOnDate(CADODataBase& db, CADOXCatalog& catalog, const DateTime& day,
                     std::vector<DatedStockLine>& lines, std::string& error) {
    lines.clear();
    const int firstMonth = day.year * 100 + day.month;
    const std::string after = EndDateLiteral(day);
    Lines all;
    if (!ReadStockTable(db, all, error))
        return false;
    const std::vector<std::string> inTables = JournalTables(catalog, StockDirection::In);
    UndatedLines undated;
    for (StockDirection direction : {StockDirection::In, StockDirection::Out}) {
        const bool in = direction == StockDirection::In;
        for (const std::string& table : in ? inTables : JournalTables(catalog, direction)) {
            if (MonthOfTable(table, direction) < firstMonth)
                continue;
            if (!TakeBackJournal(db, table, in, after, all, error) ||
                !FindUndatedLines(db, table, undated, error))
                return false;
        }
    }
    if (!TakeBackMoves(db, after, all, error))
        return false;
    // A line of the day's month or later without its date may have come before the day or
    // after it: any figure would be a guess (a stock-out left in gave -12 on hand), so none.
    if (undated.Any()) {
        error = "无法算出该日的库存：" + std::to_string(undated.count) + " 行记录的日期无效（" +
                undated.Where() + "），请先运行 check";
        return false;
    }
    if (!FindUnitsOfTheDay(db, inTables, firstMonth, after, all, error))
        return false;
    for (Line& l : all.All()) {
        // A line that later postings made (or that they used up and removed since) did not
        // stand on the day when nothing of it is left.
        if (l.touched && CountsAsZero(l.quantity) && CountsAsZero(l.value))
            continue;
        // A line no later posting touched is the stock table's, as it stands.
        const double quantity = l.touched && CountsAsZero(l.quantity) ? 0.0 : l.quantity;
        const double value = l.touched && CountsAsZero(l.value) ? 0.0 : l.value;
        lines.push_back({std::move(l.category), std::move(l.goods), std::move(l.batch),
                         std::move(l.unit), quantity, value});
    }
    std::sort(lines.begin(), lines.end(), [](const DatedStockLine& a, const DatedStockLine& b) {
        if (a.category != b.category)
            return a.category < b.category;
        if (a.goods != b.goods)
            return a.goods < b.goods;
        return a.batch < b.batch;
    });
    return true;
}

}  // namespace kestrel
