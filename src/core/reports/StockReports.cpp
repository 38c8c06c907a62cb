// Reports of the stock rather than the trade: the stock report (stock lines with their goods),
// the over-limit report (goods outside their stock limits) and the stocktaking (per goods the
// stock-in and stock-out totals of a period and the stock now). The stock report and the
// stocktaking can also give the stock on a day, from the journals (StockOnDate). Goods records are
// found by category and goods name through a hash (the first record of that key), texts compared
// byte for byte, a missing text the same as an empty one.
#include <unordered_map>
#include <vector>

#include "core/common/ReportFormat.h"
#include "core/data/CADOForwardReader.h"
#include "core/data/QueryTexts.h"
#include "core/reports/JournalFields.h"
#include "core/reports/JournalWalk.h"
#include "core/reports/ReportGenerators.h"
#include "core/reports/StockOnDate.h"
#include "core/stock/StockLedger.h"

namespace kestrel {

namespace {

using F = JournalField;

struct GoodsRecord {
    std::string category, name, code, unit, location;
    double lower = 0, upper = 0;
    int64_t in = 0, out = 0;  // the stocktaking's sums of rounded journal lines, in units
    int64_t stockUnits = 0;   // the stocktaking's sum of rounded stock lines, in units
    double stock = 0;         // the sum of the stock lines as they are, for the limits
};

std::string Key(std::string_view category, std::string_view name) {
    std::string key;
    key.reserve(category.size() + name.size() + 1);
    key.append(category);
    key += '\0';
    key.append(name);
    return key;
}

class GoodsRecords {
public:
    // "SELECT ... FROM goods ORDER BY group, number, name"; false with error on failure.
    bool Load(CADODataBase& db, std::string& error) {
        CADOForwardReader r(db);
        if (!r.Open(query::kGoodsRecords)) {
            error = "无法读取货品资料：" + ErrorReasonText(r.LastErrorText());
            return false;
        }
        while (r.Next()) {
            GoodsRecord g;
            g.category.assign(r.Text(0));
            g.name.assign(r.Text(1));
            g.code.assign(r.Text(2));
            g.unit.assign(r.Text(3));
            g.lower = r.Number(4);
            g.upper = r.Number(5);
            g.location.assign(r.Text(6));
            index_.try_emplace(Key(g.category, g.name), records_.size());
            records_.push_back(std::move(g));
        }
        if (r.Failed()) {
            error = "无法读取货品资料：" + ErrorReasonText(r.LastErrorText());
            return false;
        }
        return true;
    }
    // The first record of the category and name, or null.
    GoodsRecord* Find(std::string_view category, std::string_view name) {
        key_.clear();
        key_.append(category);
        key_ += '\0';
        key_.append(name);
        auto it = index_.find(key_);
        return it == index_.end() ? nullptr : &records_[it->second];
    }
    std::vector<GoodsRecord>& All() { return records_; }

private:
    std::vector<GoodsRecord> records_;
    std::unordered_map<std::string, size_t> index_;
    std::string key_;
};

// Calls add(record, quantity) with each stock line's quantity and its goods record.
template <class Add>
bool ForEachStockLine(CADODataBase& db, GoodsRecords& goods, std::string& error, Add add) {
    CADOForwardReader r(db);
    if (!r.Open(query::kStockAmounts)) {
        error = "无法读取库存：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    while (r.Next())
        if (GoodsRecord* g = goods.Find(r.Text(0), r.Text(1)))
            add(*g, r.Number(2));
    if (r.Failed()) {
        error = "无法读取库存：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    return true;
}

ReportResult OverLimit(const ReportContext& context) {
    const ReportRequest& request = context.request;
    ReportResult result;
    GoodsRecords goods;
    if (!goods.Load(context.db, result.error) ||
        !ForEachStockLine(context.db, goods, result.error,
                          [](GoodsRecord& g, double quantity) { g.stock += quantity; }))
        return result;
    ReportTable& t = result.table;
    const int q = request.quantityDecimals, p = request.priceDecimals;
    t.columns = {MakeColumn("所属分类", Align::Left, 150, ColumnKind::Text, q, p),
                 MakeColumn("货品名称", Align::Left, 200, ColumnKind::Text, q, p),
                 MakeColumn("货品编号", Align::Left, 150, ColumnKind::Text, q, p),
                 MakeColumn("单位", Align::Center, 50, ColumnKind::Text, q, p),
                 MakeColumn("数量", Align::Right, 80, ColumnKind::Quantity, q, p),
                 MakeColumn("下限", Align::Right, 80, ColumnKind::Quantity, q, p),
                 MakeColumn("上限", Align::Right, 80, ColumnKind::Quantity, q, p)};
    const int decimals = t.columns[4].decimals;
    auto row = [&](const GoodsRecord& g) {
        return std::vector<std::string>{g.category,
                                        g.name,
                                        g.code,
                                        g.unit,
                                        FormatFixed(g.stock, decimals),
                                        FormatFixed(g.lower, decimals),
                                        FormatFixed(g.upper, decimals)};
    };
    std::vector<std::vector<std::string>> below, above;
    for (const GoodsRecord& g : goods.All()) {
        // Within the zero tolerance a quantity equals its limit.
        if (IsNegativeValue(g.stock - g.lower))
            below.push_back(row(g));
        else if (g.upper > 0 && IsNegativeValue(g.upper - g.stock))  // 0: no upper limit set
            above.push_back(row(g));
    }
    const std::vector<std::string> empty(t.columns.size());
    auto labelled = [&](const char* label) {
        std::vector<std::string> r = empty;
        r[0] = label;
        return r;
    };
    t.rows.push_back(labelled("低于下限："));
    for (auto& r : below) t.rows.push_back(std::move(r));
    t.rows.push_back(empty);
    t.rows.push_back(labelled("高于上限："));
    for (auto& r : above) t.rows.push_back(std::move(r));
    t.title = TitleText(context.report);
    t.printMode = context.report.printMode;
    result.ok = true;
    return result;
}

// A stock line as the stock report lists it.
struct StockRow {
    std::string category, goods, batch, unit;
    double quantity = 0, amount = 0;
};

// The stock lines of the report's scope from the stock table, ordered by category and goods.
bool StockTableRows(const ReportContext& context, std::vector<StockRow>& rows, std::string& error) {
    using Scope = ReportRequest::StockScope;
    const ReportRequest& request = context.request;
    // A category that is empty matches a goods without one.
    std::string query = query::kStockReport;
    std::vector<std::string> parameters;
    if (request.stockScope != Scope::All) {
        query += query::kStockReportCategory;
        parameters.push_back(request.category);
        if (request.stockScope == Scope::Goods) {
            if (request.goods.empty()) {
                query += query::kStockReportNoGoods;
            } else {
                query += query::kStockReportGoods;
                parameters.push_back(request.goods);
            }
        }
    }
    query += query::kStockReportOrder;
    CADOForwardReader r(context.db);
    if (!r.Open(query, parameters)) {
        error = "无法读取库存：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    while (r.Next()) {
        rows.push_back({std::string(r.Text(0)), std::string(r.Text(1)), std::string(r.Text(2)),
                        std::string(r.Text(3)), r.Number(4), r.Number(5)});
    }
    if (r.Failed()) {
        error = "无法读取库存：" + ErrorReasonText(r.LastErrorText());
        return false;
    }
    return true;
}

// The stock lines of the report's scope on the request's day, from the journals, in the order of
// the stock table's (category, goods, batch number).
bool DatedStockRows(const ReportContext& context, std::vector<StockRow>& rows, std::string& error) {
    using Scope = ReportRequest::StockScope;
    const ReportRequest& request = context.request;
    std::vector<DatedStockLine> lines;
    if (!ReadStockOnDate(context.db, context.catalog, *request.stockAt, lines, error))
        return false;
    for (DatedStockLine& l : lines) {
        if (request.stockScope != Scope::All && l.category != request.category)
            continue;
        if (request.stockScope == Scope::Goods && l.goods != request.goods)
            continue;
        rows.push_back({std::move(l.category), std::move(l.goods), std::move(l.batch),
                        std::move(l.unit), l.quantity, l.value});
    }
    return true;
}

// "（截至%04d年%02d月%02d日）" of the day.
std::string AsOfText(const DateTime& day) {
    return "（截至" + DateText(day) + "）";
}

ReportResult StockList(const ReportContext& context) {
    const ReportRequest& request = context.request;
    ReportResult result;
    GoodsRecords goods;
    if (!goods.Load(context.db, result.error))
        return result;
    using Scope = ReportRequest::StockScope;
    if (request.stockScope != Scope::All && request.category.empty()) {
        result.error = "请先升级数据库，分类名必须填写！";
        return result;
    }
    // Every stock line with its goods record (a line without one is not shown).
    std::vector<StockRow> lines;
    if (!(request.stockAt ? DatedStockRows(context, lines, result.error)
                          : StockTableRows(context, lines, result.error)))
        return result;
    ReportTable& t = result.table;
    const int q = request.quantityDecimals, p = request.priceDecimals;
    t.columns = {MakeColumn("序号", Align::Center, 50, ColumnKind::Text, q, p),
                 MakeColumn("所属分类", Align::Left, 100, ColumnKind::Text, q, p),
                 MakeColumn("货品名称", Align::Left, 200, ColumnKind::Text, q, p),
                 MakeColumn("货品编号", Align::Left, 100, ColumnKind::Text, q, p),
                 MakeColumn("批次号", Align::Left, 100, ColumnKind::Text, q, p),
                 MakeColumn("单位", Align::Center, 50, ColumnKind::Text, q, p),
                 MakeColumn("均价", Align::Right, 80, ColumnKind::Price, q, p),
                 MakeColumn("数量", Align::Right, 80, ColumnKind::Quantity, q, p),
                 MakeColumn("金额", Align::Right, 80, ColumnKind::Money, q, p)};
    if (request.showLocation)
        t.columns.push_back(MakeColumn("摆放位置", Align::Left, 150, ColumnKind::Text, q, p));
    long k = 0;
    for (StockRow& line : lines) {
        const GoodsRecord* g = goods.Find(line.category, line.goods);
        if (!g)
            continue;
        double quantity = line.quantity, amount = line.amount, average = 0;
        if (request.ignoreZeroStock && CountsAsZero(quantity))
            continue;
        if (CountsAsZero(amount))
            amount = 0;
        if (CountsAsZero(quantity))
            quantity = amount = average = 0;
        else
            average = amount / quantity;
        std::vector<std::string> row = {std::to_string(++k),
                                        std::move(line.category),
                                        std::move(line.goods),
                                        g->code,
                                        std::move(line.batch),
                                        std::move(line.unit),
                                        FormatFixed(average, t.columns[6].decimals),
                                        FormatFixed(quantity, t.columns[7].decimals),
                                        FormatFixed(amount, t.columns[8].decimals)};
        if (request.showLocation)
            row.push_back(g->location);
        t.rows.push_back(std::move(row));
    }
    AppendTotalsFromCells(t, {7, 8}, 2);
    // The title names the category (and goods) the report was asked for.
    t.title = TitleText(context.report);
    if (request.stockScope == ReportRequest::StockScope::Category)
        t.title = request.category + " 分类 " + t.title;
    else if (request.stockScope == ReportRequest::StockScope::Goods)
        t.title = request.category + " 分类中 " + request.goods + " " + t.title;
    if (request.stockAt)
        t.title += AsOfText(*request.stockAt);
    t.printMode = context.report.printMode;
    result.ok = true;
    return result;
}

ReportResult Stocktaking(const ReportContext& context) {
    const ReportRequest& request = context.request;
    ReportResult result;
    GoodsRecords goods;
    if (!goods.Load(context.db, result.error))
        return result;
    JournalFieldReader fields;
    fields.Need(F::Group);
    fields.Need(F::Goods);
    fields.Need(F::Amount);
    const std::string query =
        PeriodQueryText(fields, request.from, request.to) + query::kOrderByDate;
    const int decimals =
        DecimalsOf(ColumnKind::Quantity, request.quantityDecimals, request.priceDecimals);
    JournalReader journals(context.db, context.catalog, context.undated);
    for (StockDirection direction : {StockDirection::In, StockDirection::Out}) {
        const bool in = direction == StockDirection::In;
        if (!journals.Read(
                MonthsOfPeriod(direction, request.from, request.to), query, {}, fields,
                [&](const JournalRecord& line) {
                    if (GoodsRecord* g = goods.Find(line.Text(F::Group), line.Text(F::Goods)))
                        (in ? g->in : g->out) += UnitsOf(line.Number(F::Amount), decimals);
                })) {
            result.error = journals.error();
            return result;
        }
    }
    // Each stock line counts as the stock report shows it, rounded, so that a goods's stock is
    // the sum of its lines there and the totals row the sum of the goods above it.
    const auto addStock = [&](GoodsRecord& g, double quantity) {
        g.stockUnits += UnitsOf(quantity, decimals);
    };
    if (request.stockAt) {
        // The stock on the day, from the journals.
        std::vector<DatedStockLine> lines;
        if (!ReadStockOnDate(context.db, context.catalog, *request.stockAt, lines, result.error))
            return result;
        for (const DatedStockLine& l : lines)
            if (GoodsRecord* g = goods.Find(l.category, l.goods))
                addStock(*g, l.quantity);
    } else if (!ForEachStockLine(context.db, goods, result.error, addStock)) {
        return result;
    }
    ReportTable& t = result.table;
    const int q = request.quantityDecimals, p = request.priceDecimals;
    t.columns = {MakeColumn("序号", Align::Center, 80, ColumnKind::Text, q, p),
                 MakeColumn("所属分类", Align::Left, 100, ColumnKind::Text, q, p),
                 MakeColumn("货品名称", Align::Left, 200, ColumnKind::Text, q, p),
                 MakeColumn("货品编号", Align::Left, 100, ColumnKind::Text, q, p),
                 MakeColumn("单位", Align::Center, 50, ColumnKind::Text, q, p),
                 MakeColumn("入库总数", Align::Right, 100, ColumnKind::Quantity, q, p),
                 MakeColumn("出库总数", Align::Right, 100, ColumnKind::Quantity, q, p),
                 MakeColumn(request.stockAt ? "截至日库存" : "当前库存", Align::Right, 100,
                            ColumnKind::Quantity, q, p)};
    long k = 0;
    for (const GoodsRecord& g : goods.All()) {
        t.rows.push_back({std::to_string(++k), g.category, g.name, g.code, g.unit,
                          UnitsText(g.in, decimals), UnitsText(g.out, decimals),
                          UnitsText(g.stockUnits, decimals)});
    }
    AppendTotalsFromCells(t, {5, 6, 7}, 2);
    t.title = TitleText(context.report) + PeriodText(request.from, request.to);
    if (request.stockAt)
        t.title += "（库存截至" + DateText(*request.stockAt) + "）";
    t.printMode = context.report.printMode;
    result.ok = true;
    return result;
}

}  // namespace

ReportResult RunStockReport(const ReportContext& context) {
    switch (context.report.id) {
        case ReportId::OverLimit:
            return OverLimit(context);
        case ReportId::Stock:
            return StockList(context);
        default:
            return Stocktaking(context);
    }
}

}  // namespace kestrel
