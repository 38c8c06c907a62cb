#include "reports/StockOnDate.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "data/CADOForwardReader.h"
#include "data/QueryTexts.h"
#include "data/SchemaInTransaction.h"
#include "reports/JournalWalk.h"
#include "stock/JournalTables.h"
#include "stock/StockLedger.h"

namespace kestrel {

namespace {

// The year and month of a journal table's name ("input202403": 202403).
int MonthOfTable(const std::string& table, StockDirection direction) {
    return std::atoi(table.c_str() + std::string_view(JournalPrefix(direction)).size());
}

// A journal date as the number YYYYMMDDHHMMSS, for ordering (a null date first).
int64_t DateKey(const DateTime& d) {
    if (d.isNull)
        return 0;
    return ((((int64_t(d.year) * 100 + d.month) * 100 + d.day) * 100 + d.hour) * 100 + d.minute) *
               100 +
           d.second;
}

double SnapZero(double v) {
    return CountsAsZero(v) ? 0.0 : v;
}

struct Combination {
    std::string category, goods, batch;
    std::vector<std::string> units;  // the units its lines name, each once
};

// One journal line as the replay needs it.
struct Movement {
    uint32_t combination;
    uint32_t unit;  // into the combination's units
    int64_t date;
    bool out;
    long no;
    double quantity;
    double value;  // stock-in: line amount; stock-out: cost total
    bool keptValue;
    double kept;  // stock-in: the value change the ledger kept, where it kept one
};

class Combinations {
public:
    uint32_t At(std::string_view category, std::string_view goods, std::string_view batch) {
        key_.clear();
        key_.append(category);
        key_ += '\0';
        key_.append(goods);
        key_ += '\0';
        key_.append(batch);
        auto [it, added] = index_.try_emplace(key_, static_cast<uint32_t>(all_.size()));
        if (added)
            all_.push_back({std::string(category), std::string(goods), std::string(batch), {}});
        return it->second;
    }
    uint32_t Unit(uint32_t combination, std::string_view unit) {
        auto& units = all_[combination].units;
        for (size_t i = 0; i < units.size(); ++i)
            if (units[i] == unit)
                return static_cast<uint32_t>(i);
        units.emplace_back(unit);
        return static_cast<uint32_t>(units.size() - 1);
    }
    std::vector<Combination>& All() { return all_; }

private:
    std::vector<Combination> all_;
    std::unordered_map<std::string, uint32_t> index_;
    std::string key_;
};

// A stock line during the replay.
struct Line {
    bool exists = false;
    uint32_t unit = 0;
    double amount = 0, total = 0;
};

// The ledger's posting of one line onto its stock line (StockLedger's stock-in and stock-out
// plans).
void Apply(Line& line, const Movement& m) {
    if (!m.out) {
        if (!line.exists) {
            line = {true, m.unit, m.quantity, m.keptValue ? m.kept : m.value};
            return;
        }
        const double amount = line.amount + m.quantity;
        if (m.keptValue) {
            // A receipt onto a line at or below zero: valued at its own price.
            line.total = m.quantity > kZeroTolerance && line.amount <= kZeroTolerance
                             ? m.value * (amount / m.quantity)
                             : line.total + m.kept;
        } else {
            line.total += m.value;
        }
        line.amount = amount;
        line.unit = m.unit;
        return;
    }
    if (!line.exists) {
        line = {true, m.unit, SnapZero(-m.quantity), SnapZero(-m.value)};
        return;
    }
    line.total = SnapZero(line.total - m.value);
    line.amount = SnapZero(line.amount - m.quantity);
    // Used up: the stock line goes, with whatever value remained on it.
    if (line.amount == 0)
        line = Line{};
}

}  // namespace

bool ReadStockOnDate(CADODataBase& db, CADOXCatalog& catalog, const DateTime& day,
                     std::vector<DatedStockLine>& lines, std::string& error) {
    lines.clear();
    const int lastMonth = day.year * 100 + day.month;
    const std::string until = EndDateLiteral(day);
    Combinations combinations;
    std::vector<Movement> movements;
    for (StockDirection direction : {StockDirection::In, StockDirection::Out}) {
        const bool in = direction == StockDirection::In;
        for (const std::string& table : JournalTables(catalog, direction)) {
            if (MonthOfTable(table, direction) > lastMonth)
                continue;
            // A receipt valued apart from its line amount kept the change it made (null
            // elsewhere); a stock-out took its cost total out.
            const bool keptColumn = in && TableHasColumn(db, table, kStockValueColumn);
            std::string columns = "[group], [goods], [spec], [unit], [amount], [date], [no], ";
            columns += in ? "[total]" : "[intotal]";
            if (keptColumn)
                columns += std::string(", [") + kStockValueColumn + "]";
            const std::string query = query::FillQuery(query::kReportUntil, columns.c_str(),
                                                       table.c_str(), until.c_str());
            CADOForwardReader r(db);
            if (!r.Open(query)) {
                error = "无法读取 " + table + "：" + ErrorReason(r.LastErrorText());
                return false;
            }
            while (r.Next()) {
                Movement m{};
                m.combination = combinations.At(r.Text(0), r.Text(1), r.Text(2));
                m.unit = combinations.Unit(m.combination, r.Text(3));
                m.quantity = r.Number(4);
                m.date = DateKey(r.Date(5));
                m.no = static_cast<long>(r.Number(6));
                m.out = !in;
                m.value = r.Number(7);
                if (keptColumn) {
                    // The number first: reading a number as text converts it in the engine.
                    m.kept = r.Number(8);
                    m.keptValue = !r.Text(8).empty();
                }
                movements.push_back(m);
            }
            if (r.Failed()) {
                error = "无法读取 " + table + "：" + ErrorReason(r.LastErrorText());
                return false;
            }
        }
    }
    // Each stock line's postings in the ledger's order.
    std::sort(movements.begin(), movements.end(), [](const Movement& a, const Movement& b) {
        if (a.combination != b.combination)
            return a.combination < b.combination;
        if (a.date != b.date)
            return a.date < b.date;
        if (a.out != b.out)
            return !a.out;
        return a.no < b.no;
    });
    std::vector<Combination>& all = combinations.All();
    std::vector<Line> stock(all.size());
    for (const Movement& m : movements) Apply(stock[m.combination], m);
    for (size_t i = 0; i < all.size(); ++i) {
        if (!stock[i].exists)
            continue;
        Combination& c = all[i];
        lines.push_back({std::move(c.category), std::move(c.goods), std::move(c.batch),
                         c.units[stock[i].unit], stock[i].amount, stock[i].total});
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
