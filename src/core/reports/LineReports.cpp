// Reports that list journal lines one per row, with a totals row: the detail reports of one
// partner, one goods or both, the stock-in and stock-out journal listings, and the gross profit
// details. One generator; each member says which journal it reads, which lines it keeps, the
// query order, its columns and what each shows, which columns are summed and what fills its
// title; the title and print mode are the catalogue's.
#include <algorithm>
#include <vector>

#include "core/common/ReportFormat.h"
#include "core/common/ReportSink.h"
#include "core/data/QueryTexts.h"
#include "core/reports/JournalFields.h"
#include "core/reports/JournalWalk.h"
#include "core/reports/ReportGenerators.h"

namespace kestrel {

namespace {

using F = JournalField;

// What a cell shows: a journal field in its format, or one of these.
enum class Cell {
    Field,             // the field as text (texts) or in its kind's format (numbers)
    LongDate,          // "%04d年%02d月%02d日"
    Profit,            // rounded total − rounded intotal, money format
    PartnerCondition,  // the partner condition of the request
};

// One column of a report: its layout, what its cells show and whether the totals row sums it.
// field matters only when cell is Field; the other kinds leave it at Count, and RunLineReport
// works out from cell which journal fields they need.
struct LineColumn {
    const char* heading;
    Align align;
    int width;
    Cell cell;
    F field = F::Count;
    bool summed = false;
};

enum class Keep {
    All,            // every line of the period
    Partner,        // client = partner condition
    CategoryGoods,  // group = category condition and goods = goods condition
};

// What the title names before the period: a partner, a category and goods, or all three (an
// empty partner, the lines without one, is left out of the title).
enum class TitleArgs { None, Partner, CategoryGoods, PartnerCategoryGoods };

// Describes one report completely, so that RunLineReport needs no branch on the report's id. keep
// is tested again on each row, while partnerInQuery is left to the query alone. The members that
// set partnerInQuery keep by category and goods and also name the partner in their title, so these
// three settings have to be changed together.
struct LineMember {
    ReportId report;
    StockDirection journal;
    Keep keep;
    bool partnerInQuery;  // the query keeps only client = partner condition (a parameter)
    const char* order;
    std::vector<LineColumn> columns;
    TitleArgs titleArgs;  // what fills the catalogue's title
};

LineColumn Text(const char* h, Align a, int w, F f) {
    return {h, a, w, Cell::Field, f};
}
// Used for unit prices, which are shown on each line but not summed, since adding the prices of
// different lines gives no meaningful figure.
LineColumn Number(const char* h, int w, F f) {
    return {h, Align::Right, w, Cell::Field, f};
}
LineColumn Summed(const char* h, int w, F f) {  // a number with its total in the totals row
    return {h, Align::Right, w, Cell::Field, f, true};
}
// Names no field: RunLineReport sees the LongDate cell and asks the reader for the date itself.
LineColumn Date(const char* h, Align a, int w) {
    return {h, a, w, Cell::LongDate};
}
// Count only fills the field's place, so that the positional list reaches summed. The two amounts
// behind the profit are requested by RunLineReport.
LineColumn Profit(const char* h, int w) {
    return {h, Align::Right, w, Cell::Profit, F::Count, true};
}

constexpr Align L = Align::Left, R = Align::Right, C = Align::Center;
constexpr auto In = StockDirection::In;
constexpr auto Out = StockDirection::Out;

// The supplier supply detail and the customer sales detail differ in two headings.
std::vector<LineColumn> PartnerDetailColumns(const char* mode, const char* person1) {
    return {Date("日期", L, 150),
            Text("单号", R, 60, F::Paper),
            Text(mode, L, 100, F::Mode),
            Text("所属分类", L, 100, F::Group),
            Text("货品名称", L, 200, F::Goods),
            Text("货品编号", L, 100, F::Number),
            Text("批次号", L, 100, F::Spec),
            Text("单位", C, 50, F::Unit),
            Number("单价", 80, F::Price),
            Summed("数量", 80, F::Amount),
            Summed("金额", 80, F::Total),
            Text("操作员", C, 80, F::Person),
            Text(person1, C, 80, F::Person1),
            Text("审批人", C, 80, F::Taster),
            Text("备注", L, 100, F::Remark)};
}

// Has no category or goods column, because these reports cover a single goods item that their
// title already names. The purchase and the sales detail share the layout and differ in the date's
// alignment and two headings.
std::vector<LineColumn> GoodsDetailColumns(Align dateAlign, const char* mode, const char* person1) {
    return {Date("日期", dateAlign, 150),        Text("单号", R, 60, F::Paper),
            Text("批次号", L, 100, F::Spec),     Text(mode, L, 100, F::Mode),
            Text("单位", C, 50, F::Unit),        Number("单价", 80, F::Price),
            Summed("数量", 80, F::Amount),       Summed("金额", 80, F::Total),
            Text("对方单位", L, 200, F::Client), Text("操作员", C, 80, F::Person),
            Text(person1, C, 80, F::Person1),    Text("审批人", C, 80, F::Taster),
            Text("备注", L, 100, F::Remark)};
}

const char* kFullOrder = query::kOrderVoucherGoods;
const char* kListingOrder = query::kOrderListing;

// The table is built on the first call and lives until the program ends, so pointers and
// references to a member stay valid while a report runs. The order of the columns in a member is
// the order on the report, and the indexes used for decimals, totals and cells follow from it. A
// new report of this sort needs an entry here; one without an entry is answered with NoGenerator.
const std::vector<LineMember>& Members() {
    static const std::vector<LineMember> members = {
        {.report = ReportId::SupplierSupplyDetail,
         .journal = In,
         .keep = Keep::Partner,
         .partnerInQuery = false,
         .order = kFullOrder,
         .columns = PartnerDetailColumns("入库方式", "采购员"),
         .titleArgs = TitleArgs::Partner},
        {.report = ReportId::CustomerSalesDetail,
         .journal = Out,
         .keep = Keep::Partner,
         .partnerInQuery = false,
         .order = kFullOrder,
         .columns = PartnerDetailColumns("出库方式", "销售员"),
         .titleArgs = TitleArgs::Partner},
        {.report = ReportId::GoodsPurchaseDetail,
         .journal = In,
         .keep = Keep::CategoryGoods,
         .partnerInQuery = false,
         .order = query::kOrderVoucher,
         .columns = GoodsDetailColumns(L, "入库方式", "采购员"),
         .titleArgs = TitleArgs::CategoryGoods},
        {.report = ReportId::GoodsSalesDetail,
         .journal = Out,
         .keep = Keep::CategoryGoods,
         .partnerInQuery = false,
         .order = kFullOrder,
         .columns = GoodsDetailColumns(C, "出库方式", "销售员"),
         .titleArgs = TitleArgs::CategoryGoods},
        {.report = ReportId::SupplierGoodsDetail,
         .journal = In,
         .keep = Keep::CategoryGoods,
         .partnerInQuery = true,
         .order = kFullOrder,
         .columns = {Date("日期", L, 150),
                     Text("单号", C, 60, F::Paper),
                     Text("入库方式", C, 100, F::Mode),
                     Text("所属分类", L, 100, F::Group),
                     Text("货品名称", L, 200, F::Goods),
                     Text("货品编号", L, 100, F::Number),
                     Text("批次号", L, 100, F::Spec),
                     Text("单位", C, 50, F::Unit),
                     Number("单价", 80, F::Price),
                     Summed("数量", 80, F::Amount),
                     Summed("总额", 80, F::Total),
                     {"对方单位", L, 200, Cell::PartnerCondition},
                     Text("操作员", C, 80, F::Person),
                     Text("采购员", C, 80, F::Person1),
                     Text("审批人", C, 80, F::Taster),
                     Text("备注", L, 100, F::Remark)},
         .titleArgs = TitleArgs::PartnerCategoryGoods},
        {.report = ReportId::CustomerGoodsDetail,
         .journal = Out,
         .keep = Keep::CategoryGoods,
         .partnerInQuery = true,
         .order = kListingOrder,
         .columns = {Date("日期", L, 150), Text("单号", R, 60, F::Paper),
                     Text("出库方式", L, 100, F::Mode), Text("所属分类", L, 100, F::Group),
                     Text("货品名称", L, 200, F::Goods), Text("货品编号", L, 100, F::Number),
                     Text("批次号", L, 100, F::Spec), Text("单位", C, 50, F::Unit),
                     Number("单价", 80, F::Price), Summed("数量", 80, F::Amount),
                     Summed("金额", 80, F::Total), Text("对方单位", L, 200, F::Client),
                     Text("操作员", C, 80, F::Person), Text("销售员", C, 80, F::Person1),
                     Text("审批人", C, 80, F::Taster), Text("备注", L, 100, F::Remark)},
         .titleArgs = TitleArgs::PartnerCategoryGoods},
        {.report = ReportId::StockOutJournal,
         .journal = Out,
         .keep = Keep::All,
         .partnerInQuery = false,
         .order = kListingOrder,
         .columns = {Date("日期", L, 150), Text("单号", C, 60, F::Paper),
                     Text("所属分类", L, 100, F::Group), Text("货品名称", L, 200, F::Goods),
                     Text("货品编号", L, 100, F::Number), Text("批次号", L, 100, F::Spec),
                     Text("出库方式", L, 100, F::Mode), Text("单位", C, 50, F::Unit),
                     Summed("数量", 80, F::Amount), Number("销售单价", 80, F::Price),
                     Summed("销售总额", 80, F::Total), Number("成本单价", 80, F::InPrice),
                     Summed("成本总额", 80, F::InTotal), Profit("销售毛利", 80),
                     Text("对方单位", L, 200, F::Client), Text("操作员", C, 80, F::Person),
                     Text("销售员", C, 80, F::Person1), Text("审批人", C, 80, F::Taster),
                     Text("备注", L, 80, F::Remark)},
         .titleArgs = TitleArgs::None},
        {.report = ReportId::StockInJournal,
         .journal = In,
         .keep = Keep::All,
         .partnerInQuery = false,
         .order = kListingOrder,
         .columns = {Date("日期", L, 150), Text("单号", C, 60, F::Paper),
                     Text("所属分类", L, 100, F::Group), Text("货品名称", L, 200, F::Goods),
                     Text("货品编号", L, 100, F::Number), Text("批次号", L, 100, F::Spec),
                     Text("入库方式", C, 100, F::Mode), Text("单位", C, 50, F::Unit),
                     Number("单价", 80, F::Price), Summed("数量", 80, F::Amount),
                     Summed("总额", 80, F::Total), Text("对方单位", L, 200, F::Client),
                     Text("操作员", C, 80, F::Person), Text("采购员", C, 80, F::Person1),
                     Text("审批人", C, 80, F::Taster), Text("备注", L, 100, F::Remark)},
         .titleArgs = TitleArgs::None},
        {.report = ReportId::CustomerProfitDetail,
         .journal = Out,
         .keep = Keep::Partner,
         .partnerInQuery = false,
         .order = kFullOrder,
         .columns = {Date("日期", L, 150), Text("单号", C, 60, F::Paper),
                     Text("所属分类", L, 100, F::Group), Text("货品名称", L, 200, F::Goods),
                     Text("批次号", L, 100, F::Spec), Summed("销售金额", 80, F::Total),
                     Summed("销售成本", 80, F::InTotal), Profit("销售毛利", 80)},
         .titleArgs = TitleArgs::Partner},
        {.report = ReportId::GoodsProfitDetail,
         .journal = Out,
         .keep = Keep::CategoryGoods,
         .partnerInQuery = false,
         .order = query::kOrderVoucher,
         .columns = {Date("日期", L, 150), Text("单号", C, 60, F::Paper),
                     Text("批次号", L, 100, F::Spec), Text("客户", L, 200, F::Client),
                     Text("单位", C, 50, F::Unit), Summed("数量", 80, F::Amount),
                     Summed("销售金额", 80, F::Total), Summed("销售成本", 80, F::InTotal),
                     Profit("销售毛利", 80)},
         .titleArgs = TitleArgs::CategoryGoods},
        {.report = ReportId::CustomerGoodsProfitDetail,
         .journal = Out,
         .keep = Keep::CategoryGoods,
         .partnerInQuery = true,
         .order = kListingOrder,
         .columns = {Date("日期", L, 150), Text("单号", R, 60, F::Paper),
                     Text("出库方式", L, 100, F::Mode), Text("所属分类", L, 100, F::Group),
                     Text("货品名称", L, 200, F::Goods), Text("货品编号", L, 100, F::Number),
                     Text("批次号", L, 100, F::Spec), Text("单位", C, 50, F::Unit),
                     Number("销售单价", 80, F::Price), Number("成本单价", 80, F::InPrice),
                     Summed("数量", 80, F::Amount), Summed("成本总额", 80, F::InTotal),
                     Summed("销售总额", 80, F::Total), Profit("销售毛利", 80),
                     Text("对方单位", L, 200, F::Client), Text("操作员", C, 80, F::Person),
                     Text("销售员", C, 80, F::Person1), Text("审批人", C, 80, F::Taster),
                     Text("备注", L, 100, F::Remark)},
         .titleArgs = TitleArgs::PartnerCategoryGoods},
    };
    return members;
}

// Picks the column's kind, from which MakeColumn gets its decimals. The cell is looked at first
// because only a Field cell has a journal field to ask; a profit column has none and must be given
// the money kind here, to match the money decimals its cells are written with.
ColumnKind KindOf(const LineColumn& c) {
    switch (c.cell) {
        case Cell::LongDate:
            return ColumnKind::Date;
        case Cell::Profit:
            return ColumnKind::Money;
        case Cell::PartnerCondition:
            return ColumnKind::Text;
        case Cell::Field:
            break;
    }
    return KindOfField(c.field);
}

}  // namespace

// Works in two stages. First the member's columns and conditions are turned into the layout, the
// fields to read and the query text; then the journal months are walked, and each kept line is
// formatted, added to the totals and passed to the sink at once. The returned result holds the
// layout and the outcome but no rows. On failure it carries the error, and the sink may already
// have received Begin and some rows.
ReportResult RunLineReport(const ReportContext& context, ReportSink& sink) {
    const ReportRequest& request = context.request;
    const LineMember* found = MemberOf(Members(), context.report.id);
    if (!found)
        return NoGenerator(context.report);
    const LineMember& member = *found;
    ReportResult result;
    ReportTable& table = result.table;  // the layout: the rows go to the sink

    std::vector<size_t> summed;
    JournalFieldReader reader;
    for (const auto& c : member.columns) {
        // The quantity and price decimals come from the request, so the same report can show a
        // different number of places from one request to the next.
        table.columns.push_back(MakeColumn(c.heading, c.align, c.width, KindOf(c),
                                           request.quantityDecimals, request.priceDecimals));
        // Holds positions within the table, taken just after the column is added. For
        // GoodsProfitDetail, whose first five columns are date, paper, spec, client and unit, the
        // list becomes 5, 6, 7, 8.
        if (c.summed)
            summed.push_back(table.columns.size() - 1);
        if (c.cell == Cell::Field)
            reader.Need(c.field);
        if (c.cell == Cell::LongDate)
            reader.Need(F::Date);
        // Both amounts are requested even if the report has no column for them, since the profit
        // is computed from them. Where they are columns as well, Need ignores the repeat.
        if (c.cell == Cell::Profit) {
            reader.Need(F::Total);
            reader.Need(F::InTotal);
        }
    }
    // None of the reports kept by partner shows the client, but the row test below compares it.
    // Without this request the text would stay empty and every line of a named partner would be
    // dropped.
    if (member.keep == Keep::Partner)
        reader.Need(F::Client);
    // Requested for the row test too: some of these reports, such as the goods details, have no
    // column for the category or the goods.
    if (member.keep == Keep::CategoryGoods) {
        reader.Need(F::Group);
        reader.Need(F::Goods);
    }
    std::vector<std::string> args;
    if (member.titleArgs == TitleArgs::Partner)
        args = {request.partner};
    if (member.titleArgs == TitleArgs::CategoryGoods)
        args = {request.category, request.goods};
    // The partner brings its own trailing space, which separates it from the category. With an
    // empty partner the first argument is empty as well, so no stray space is left, and the other
    // two keep their places in the title.
    if (member.titleArgs == TitleArgs::PartnerCategoryGoods)
        args = {request.partner.empty() ? std::string() : request.partner + " ", request.category,
                request.goods};
    table.title = FillTitle(TitleText(context.report), args) + PeriodText(request.from, request.to);
    table.printMode = context.report.printMode;

    // Fixes the select list from the fields gathered so far, so every Need has to come before this
    // line. A field added later would be missing from the query, and Bind would not find it unless
    // the table's whole row were selected.
    std::string query = PeriodQueryText(reader, request.from, request.to);
    std::vector<std::string> parameters;
    // This condition goes in first, and its value is the first parameter. Each later condition
    // appends its text and its value together, so the values stay in the order in which the
    // conditions appear. No row test repeats this comparison, so the query alone decides which
    // partner's lines are listed.
    if (member.partnerInQuery) {
        query += query::kReportPartner;
        parameters.push_back(request.partner);
    }
    // The lines kept are compared byte for byte below; the query already leaves out the lines
    // that cannot match, so that they are never copied. An empty condition matches the lines
    // without a value.
    auto narrow = [&](const char* column, const std::string& value) {
        // An empty value adds a condition that names the column twice and takes no parameter;
        // pushing one here would shift the values of the conditions after it. With the category
        // empty and the goods set, only the goods value is added.
        if (value.empty()) {
            query += query::FillQuery(query::kReportEmpty, column, column);
        } else {
            query += query::FillQuery(query::kReportValue, column);
            parameters.push_back(value);
        }
    };
    if (member.keep == Keep::Partner)
        narrow("client", request.partner);
    if (member.keep == Keep::CategoryGoods) {
        narrow("group", request.category);
        narrow("goods", request.goods);
    }
    // The order must come last, after all conditions, because SQL does not accept a further
    // condition behind it.
    query += member.order;

    // Taken from the finished columns, so that each cell is rounded to the very number of places
    // its column declares. The index is the same for the member's columns, the table's columns and
    // the cells.
    std::vector<int> decimals;
    for (const auto& c : table.columns) decimals.push_back(c.decimals);

    // The sink gets the layout before any row, so title, print mode and columns must be complete
    // by now.
    sink.Begin(table);
    RunningTotals totals(table.columns, summed);
    // One row's cells, reused from row to row: the sink copies what it keeps.
    std::vector<std::string> cells(member.columns.size());
    // When the context supplies a place for undated lines, the reader also looks for them in each
    // journal, as the date condition leaves them out.
    JournalReader journals(context.db, context.catalog, context.undated);
    const bool read = journals.Read(
        MonthsOfPeriod(member.journal, request.from, request.to), query, parameters, reader,
        [&](const JournalRecord& record) {
            // A line that fails the test returns before the totals and the sink, so it counts in
            // neither. The comparison is exact, so a partner differing only in letter case is
            // dropped even if the query let it through.
            if (member.keep == Keep::Partner && record.Text(F::Client) != request.partner)
                return;
            if (member.keep == Keep::CategoryGoods && (record.Text(F::Group) != request.category ||
                                                       record.Text(F::Goods) != request.goods))
                return;
            for (size_t i = 0; i < member.columns.size(); ++i) {
                const LineColumn& c = member.columns[i];
                std::string& cell = cells[i];
                // The cells keep the previous row's text, and the Append calls below add to what
                // is there; without clearing, each row would be strung onto the last.
                cell.clear();
                switch (c.cell) {
                    case Cell::LongDate:
                        AppendDateText(cell, record.date);
                        break;
                    // Both amounts are rounded before subtracting, so the row adds up as printed.
                    // With two decimals, sales of 12.344 and a cost of 10.336 show as 12.34 and
                    // 10.34 and the profit as 2.00, whereas rounding the raw difference of 2.008
                    // would show 2.01.
                    case Cell::Profit:
                        // The rounded sales less the rounded cost, as the two cells show them.
                        AppendUnits(cell,
                                    UnitsOf(record.Number(F::Total), kMoneyDecimals) -
                                        UnitsOf(record.Number(F::InTotal), kMoneyDecimals),
                                    kMoneyDecimals);
                        break;
                    // Shows the partner asked for instead of the line's own client, so a report
                    // using this cell need not read the client field.
                    case Cell::PartnerCondition:
                        cell = request.partner;
                        break;
                    case Cell::Field:
                        // Figures are rounded to the column's decimals. Other fields are copied
                        // into the cell, which is needed because the record's text is only a view
                        // of the current row.
                        if (IsJournalFigure(c.field))
                            AppendUnits(cell, UnitsOf(record.Number(c.field), decimals[i]),
                                        decimals[i]);
                        else
                            cell = record.Text(c.field);
                        break;
                }
            }
            // The totals are given the formatted cells, not the raw numbers, so the totals row
            // agrees with the figures a reader can add up on the page.
            totals.Add(cells);
            sink.Row(cells, false);
        });
    if (!read) {
        result.error = journals.error();
        // table refers to result.table, so this empties the layout in the returned result and
        // leaves the error as its content. No totals row is sent, and ok is not set.
        table = ReportTable{};
        return result;
    }
    // Sent even when no line was kept, for instance when no month of the period has a table; the
    // report then consists of its totals row.
    sink.Row(totals.Cells(), true);
    result.ok = true;
    return result;
}

}  // namespace kestrel
