// The reports the query dialogs build themselves: the comprehensive query over a period (a
// number column between two bounds, or a text column containing a text), the purchaser and
// seller summary and detail, and the lookup of one voucher number or one batch number across
// every month of one direction.
//
// Typed values reach the queries only as parameter values, and every match is confirmed here
// byte for byte (texts) or as numbers (bounds): the engine's own comparisons may fold case or
// treat characters as patterns, the user's text never does.
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "core/common/ReportFormat.h"
#include "core/common/ReportSink.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/JournalTables.h"
#include "core/data/QueryTexts.h"
#include "core/reports/JournalFields.h"
#include "core/reports/JournalWalk.h"
#include "core/reports/ReportGenerators.h"

namespace kestrel {

namespace {

using F = JournalField;
constexpr Align L = Align::Left, R = Align::Right, C = Align::Center;

// A column and what its cells show: a journal field (texts as stored, numbers in the column's
// format) or, for F::Date, the long date "%04d年%02d月%02d日".
struct Column {
    const char* heading;
    Align align;
    int width;
    F field;
    bool summed = false;
};
// A number column with its total in the totals row.
Column Summed(const char* heading, Align align, int width, F field) {
    return {heading, align, width, field, true};
}

// Sets up the columns of the table and the fields the rows read.
void AddColumns(const std::vector<Column>& columns, const ReportRequest& request,
                ReportTable& table, JournalFieldReader& reader, std::vector<size_t>& summed) {
    for (const Column& c : columns) {
        table.columns.push_back(MakeColumn(c.heading, c.align, c.width, KindOfField(c.field),
                                           request.quantityDecimals, request.priceDecimals));
        if (c.summed)
            summed.push_back(table.columns.size() - 1);
        reader.Need(c.field);
    }
}

// A line's cells, into a row reused from line to line.
void FillCells(const std::vector<Column>& columns, const ReportTable& table,
               const JournalRecord& record, std::vector<std::string>& cells) {
    cells.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const F f = columns[i].field;
        cells[i].clear();
        if (f == F::Date)
            AppendDateText(cells[i], record.date);
        else if (IsJournalFigure(f))
            AppendUnits(cells[i], UnitsOf(record.Number(f), table.columns[i].decimals),
                        table.columns[i].decimals);
        else
            cells[i] = record.Text(f);
    }
}

// Hands a line's row to the sink, with the totals summed on the way.
struct RowWriter {
    const std::vector<Column>& columns;
    const ReportTable& table;
    ReportSink& sink;
    RunningTotals totals;
    std::vector<std::string> cells = {};
    void Line(const JournalRecord& record) {
        FillCells(columns, table, record, cells);
        totals.Add(cells);
        sink.Row(cells, false);
    }
    void Totals() { sink.Row(totals.Cells(), true); }
};

const char* ModeHeading(bool stockOut) {
    return stockOut ? "出库方式" : "入库方式";
}
const char* PersonHeading(bool stockOut) {
    return stockOut ? "销售员" : "采购员";
}
StockDirection DirectionOf(const ReportRequest& r) {
    return r.stockOut ? StockDirection::Out : StockDirection::In;
}

void NotePeriod(const ReportRequest& r, ReportTable& table) {
    table.conditions.emplace_back("记录", r.stockOut ? "出库记录" : "入库记录");
    table.conditions.emplace_back("起始日期", r.from.Format("%Y-%m-%d"));
    table.conditions.emplace_back("终止日期", r.to.Format("%Y-%m-%d"));
}

ReportResult Failed(std::string error) {
    ReportResult result;
    result.error = std::move(error);
    return result;
}

// ---- comprehensive query -------------------------------------------------------------------

constexpr F kRangeFields[] = {F::Price, F::Amount, F::Total};
constexpr F kTextFields[] = {F::Client, F::Mode,    F::Group,  F::Goods,
                             F::Person, F::Person1, F::Taster, F::Remark};

ReportResult Inquire(const ReportContext& context, ReportSink& sink) {
    const ReportRequest& r = context.request;
    const bool range = r.request == kInquireRange;
    if (range && (r.rangeColumn < 0 || r.rangeColumn >= int(std::size(kRangeFields))))
        return Failed("综合查询的数值列无效。");
    if (!range && (r.textColumn < 0 || r.textColumn >= int(std::size(kTextFields))))
        return Failed("综合查询的文字列无效。");

    const std::vector<Column> columns = {
        {"日期", L, 100, F::Date},
        {"单号", C, 60, F::Paper},
        {"所属分类", L, 100, F::Group},
        {"货品名称", L, 200, F::Goods},
        {"批次号", L, 100, F::Spec},
        {ModeHeading(r.stockOut), L, 100, F::Mode},
        {"对方单位", L, 200, F::Client},
        {"单位", C, 50, F::Unit},
        {"单价", R, 80, F::Price},
        Summed("数量", R, 80, F::Amount),
        Summed("总金额", R, 80, F::Total),
        {"操作员", C, 80, F::Person},
        {PersonHeading(r.stockOut), C, 80, F::Person1},
        {"审批人", C, 80, F::Taster},
        {"备注", L, 200, F::Remark},
    };
    ReportResult result;
    ReportTable& table = result.table;
    JournalFieldReader reader;
    std::vector<size_t> summed;
    AddColumns(columns, r, table, reader, summed);

    std::string query = PeriodQueryText(reader, r.from, r.to);
    std::vector<std::string> parameters;
    const F rangeField = range ? kRangeFields[r.rangeColumn] : F::Price;
    const F textField = range ? F::Client : kTextFields[r.textColumn];
    if (range) {
        // The bounds go as values ("%.17g" gives the same double back); the engine compares
        // them with the number column as numbers.
        const char* column = JournalColumnName(rangeField);
        char low[40], high[40];
        std::snprintf(low, sizeof low, "%.17g", r.low);
        std::snprintf(high, sizeof high, "%.17g", r.high);
        query += query::FillQuery(query::kReportRange, column, column);
        parameters = {low, high};
    } else {
        // The engine narrows the lines to those whose column is like "%text%": every line that
        // contains the text is among them (the engine's match may fold case, and % and _ in the
        // text may match more), and the text is then looked for byte for byte below. A null
        // column is never like anything; an empty text keeps every line with a value.
        query += query::FillQuery(query::kReportContains, JournalColumnName(textField));
        parameters = {"%" + r.text + "%"};
    }
    query += query::kOrderVoucherLines;
    // The title says what was asked: the journal, the condition and the period.
    table.title = std::string(ReportDialogOf(ReportDialogId::Inquire).caption) + " " +
                  (r.stockOut ? "出库 " : "入库 ");
    if (range)
        table.title += std::string(kRangeColumns[r.rangeColumn]) + " " +
                       FormatFixed(r.low, r.priceDecimals) + " 至 " +
                       FormatFixed(r.high, r.priceDecimals);
    else
        table.title += std::string(textField == F::Person1 ? PersonHeading(r.stockOut)
                                   : textField == F::Mode  ? ModeHeading(r.stockOut)
                                                           : kTextColumns[r.textColumn]) +
                       "含有“" + r.text + "”";
    table.title += PeriodText(r.from, r.to);
    table.printMode = context.report.printMode;
    NotePeriod(r, table);
    if (range) {
        table.conditions.emplace_back("数值列", kRangeColumns[r.rangeColumn]);
        table.conditions.emplace_back("下限", FormatFixed(r.low, r.priceDecimals));
        table.conditions.emplace_back("上限", FormatFixed(r.high, r.priceDecimals));
    } else {
        table.conditions.emplace_back("文字列", kTextColumns[r.textColumn]);
        table.conditions.emplace_back("含有文字", r.text);
    }

    sink.Begin(table);
    RowWriter rows{columns, table, sink, RunningTotals(table.columns, summed)};
    JournalReader journals(context.db, context.catalog, context.undated);
    const bool read = journals.Read(
        MonthsOfPeriod(DirectionOf(r), r.from, r.to), query, parameters, reader,
        [&](const JournalRecord& record) {
            if (range) {
                const double v = record.Number(rangeField);
                if (!(v >= r.low && v <= r.high))
                    return;
            } else if (record.Text(textField).find(r.text) == std::string_view::npos) {
                return;
            }
            rows.Line(record);
        });
    if (!read)
        return Failed(journals.error());
    rows.Totals();
    result.ok = true;
    return result;
}

// ---- purchaser and seller reports -----------------------------------------------------------

const char* kSellerOrder = query::kOrderListing;

ReportResult SellerDetail(const ReportContext& context, ReportSink& sink) {
    const ReportRequest& r = context.request;
    if (r.person.empty())
        return Failed("采购员/销售员名称不能为空！");
    const std::vector<Column> columns = {
        {"日期", L, 100, F::Date},
        {"单号", R, 60, F::Paper},
        {ModeHeading(r.stockOut), L, 100, F::Mode},
        {"所属分类", L, 100, F::Group},
        {"货品名称", L, 200, F::Goods},
        {"货品编号", L, 100, F::Number},
        {"批次号", L, 100, F::Spec},
        {"单位", C, 50, F::Unit},
        {"单价", R, 80, F::Price},
        Summed("数量", R, 80, F::Amount),
        Summed("金额", R, 80, F::Total),
        {"对方单位", L, 200, F::Client},
        {PersonHeading(r.stockOut), C, 80, F::Person1},
        {"操作员", C, 80, F::Person},
        {"审批人", C, 80, F::Taster},
        {"备注", L, 200, F::Remark},
    };
    ReportResult result;
    ReportTable& table = result.table;
    JournalFieldReader reader;
    std::vector<size_t> summed;
    AddColumns(columns, r, table, reader, summed);
    const std::string query =
        PeriodQueryText(reader, r.from, r.to) + query::kReportPerson + kSellerOrder;
    table.title =
        r.person + (r.stockOut ? " 销售明细表" : " 采购明细表") + PeriodText(r.from, r.to);
    table.printMode = context.report.printMode;
    NotePeriod(r, table);
    table.conditions.emplace_back(PersonHeading(r.stockOut), r.person);
    sink.Begin(table);
    RowWriter rows{columns, table, sink, RunningTotals(table.columns, summed)};
    JournalReader journals(context.db, context.catalog, context.undated);
    const bool read = journals.Read(MonthsOfPeriod(DirectionOf(r), r.from, r.to), query, {r.person},
                                    reader, [&](const JournalRecord& record) {
                                        if (record.Text(F::Person1) != r.person)
                                            return;
                                        rows.Line(record);
                                    });
    if (!read)
        return Failed(journals.error());
    rows.Totals();
    result.ok = true;
    return result;
}

ReportResult SellerSummary(const ReportContext& context, ReportSink& sink) {
    const ReportRequest& r = context.request;
    ReportResult result;
    ReportTable& table = result.table;
    table.columns.push_back(MakeColumn(PersonHeading(r.stockOut), L, 100, ColumnKind::Text,
                                       r.quantityDecimals, r.priceDecimals));
    table.columns.push_back(
        MakeColumn("金额", R, 100, ColumnKind::Money, r.quantityDecimals, r.priceDecimals));

    JournalFieldReader reader;
    reader.Need(F::Person1);
    reader.Need(F::Total);
    const std::string query = PeriodQueryText(reader, r.from, r.to) + kSellerOrder;
    // Groups in the order their person is first met.
    std::vector<std::pair<std::string, int64_t>> groups;  // cents of the rounded lines
    std::unordered_map<std::string, size_t> index;
    JournalReader journals(context.db, context.catalog, context.undated);
    const bool read = journals.Read(MonthsOfPeriod(DirectionOf(r), r.from, r.to), query, {}, reader,
                                    [&](const JournalRecord& record) {
                                        const std::string person(record.Text(F::Person1));
                                        auto [at, added] = index.try_emplace(person, groups.size());
                                        if (added)
                                            groups.emplace_back(person, 0);
                                        groups[at->second].second +=
                                            UnitsOf(record.Number(F::Total), kMoneyDecimals);
                                    });
    if (!read)
        return Failed(journals.error());
    for (auto& [person, total] : groups)
        table.rows.push_back({person, UnitsText(total, kMoneyDecimals)});
    AppendTotalsFromCells(table, {1});
    table.title = std::string(r.stockOut ? "销售员销售汇总表" : "采购员采购汇总表") +
                  PeriodText(r.from, r.to);
    table.printMode = context.report.printMode;
    NotePeriod(r, table);
    // One row a person: handed on whole.
    const ReportTable layout = LayoutOf(table);
    SendReport(table, sink);
    table = layout;
    result.ok = true;
    return result;
}

// ---- voucher and batch lookup ----------------------------------------------------------------

ReportResult Lookup(const ReportContext& context, ReportSink& sink) {
    const ReportRequest& r = context.request;
    const bool voucher = r.request == kVoucherLookup;
    const std::string& value = voucher ? r.voucher : r.batch;
    const F key = voucher ? F::Paper : F::Spec;
    const char* date = r.stockOut ? "出库时间" : "入库时间";
    std::vector<Column> columns;
    columns.reserve(14);  // room for every column at once (g++ 12 misreads the growth otherwise)
    columns.push_back({date, L, 100, F::Date});
    if (voucher) {
        columns.insert(columns.end(), {{"所属分类", C, 100, F::Group},
                                       {"货品名称", L, 200, F::Goods},
                                       {"货品编号", L, 100, F::Number},
                                       {"批次号", L, 100, F::Spec}});
    } else {
        columns.insert(columns.end(), {{"单号", R, 100, F::Paper},
                                       {"所属分类", C, 100, F::Group},
                                       {"货品名称", L, 200, F::Goods},
                                       {"货品编号", L, 100, F::Number}});
    }
    columns.insert(columns.end(), {{ModeHeading(r.stockOut), C, 100, F::Mode},
                                   {"单位", C, 50, F::Unit},
                                   {"单价", R, 80, F::Price},
                                   Summed("数量", R, 80, F::Amount),
                                   Summed("合计", R, 80, F::Total),
                                   {"对方单位", L, 200, F::Client},
                                   {"操作员", L, 80, F::Person},
                                   {"审批人", L, 80, F::Taster},
                                   {"备注", L, 100, F::Remark}});
    ReportResult result;
    ReportTable& table = result.table;
    JournalFieldReader reader;
    std::vector<size_t> summed;
    AddColumns(columns, r, table, reader, summed);
    reader.Need(key);

    // An empty number looks up the lines stored without one (no value, not an empty text).
    const std::string query =
        query::FillQuery(value.empty() ? query::kReportLookupEmpty : query::kReportLookup,
                         reader.SelectList().c_str(), "%s", JournalColumnName(key));
    std::vector<std::string> parameters;
    if (!value.empty())
        parameters.push_back(value);

    table.title = std::string(r.stockOut ? "出库" : "入库") + TitleText(context.report) + "，" +
                  (voucher ? "单据号" : "批次号") + "：" + value;
    table.printMode = context.report.printMode;
    table.conditions.emplace_back("记录", r.stockOut ? "出库记录" : "入库记录");
    table.conditions.emplace_back(voucher ? "单据号" : "批次号", value);
    sink.Begin(table);
    RowWriter rows{columns, table, sink, RunningTotals(table.columns, summed, 2)};
    JournalReader journals(context.db, context.catalog, context.undated);
    for (const std::string& name : JournalTables(context.catalog, DirectionOf(r))) {
        const bool read =
            journals.ReadTable(name, query, parameters, reader, [&](const JournalRecord& record) {
                if (!value.empty() && record.Text(key) != value)
                    return;
                rows.Line(record);
            });
        if (!read)
            return Failed(journals.error());
    }
    rows.Totals();
    result.ok = true;
    return result;
}

}  // namespace

ReportResult RunQueryReport(const ReportContext& context, ReportSink& sink) {
    switch (context.request.request) {
        case kInquireRange:
        case kInquireText:
            return Inquire(context, sink);
        case kSellerSummary:
            return SellerSummary(context, sink);
        case kSellerDetail:
            return SellerDetail(context, sink);
        case kVoucherLookup:
        case kBatchLookup:
            return Lookup(context, sink);
        default:
            return Failed("没有编号为 " + std::to_string(context.request.request) + " 的报表。");
    }
}

}  // namespace kestrel
