/*
 * Lays out and draws the printed pages for vouchers, partner cards, partner lists, reports and the
 * start page, in inches from the top of the paper. For a voucher or report, a TableContent gives
 * the cells to LayOutTable, whose TableFit goes both to the rows-per-page count and to the
 * function that prints a slice of rows. Each drawing step returns its bottom, which becomes the
 * top of the next. The counting functions add up the same heights and gaps as the printing
 * functions, so a change to one of them must be made in the other too.
 */
#include "gui/print/PageRoutines.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kestrel {

const char* const kStartPageWelcome =
    "欢迎使用 Kestrel 库存管理系统，本系统由 Kestrel 开发组制作。";

namespace {

constexpr int kCentredBold = textflag::Bold | textflag::Center;  // 129
constexpr int kLeft = textflag::Left;                            // 32
constexpr int kRight = textflag::Right;                          // 64
constexpr int kCentred = textflag::Center;                       // 128

std::string Format(const char* format, int a, int b) {
    // Two ints of up to 11 characters with a slash and the end mark take 24 bytes; snprintf would
    // cut anything longer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b);
    return buffer;
}

std::string PageNumberText(int pageNumber, int pageCount) {
    return Format("%d/%d", pageNumber, pageCount);
}

// Month and day are padded to two digits: 2024, 3, 5 prints as 2024年03月05日 after the label.
std::string PrintDateText(const PrintDate& d) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "打印日期：%d年%02d月%02d日            ", d.year, d.month,
                  d.day);
    return buffer;
}

// The labels stay even when a field is empty.
std::string AddressLine(const CompanyProfile& c) {
    return c.address + "    邮编：" + c.zip + "    电话：" + c.phone;
}

// The left and right edges of a table, in inches.
struct Span {
    double left, right;
};

// Orientation 2 is landscape, as the preview passes it. TableWidthInches holds the same edges;
// were they to differ, column widths fitted to one width would be drawn across another.
Span TableSpan(const CPrintPage& page) {
    return page.Orientation() == 2 ? Span{0, 10.5} : Span{0.4, 7.6};
}

// An inch table of one header-less row with given column widths.
CPrintTable RowTable(double top, double left, const std::vector<double>& widths, int size) {
    CPrintTable t;
    t.inInches = true;
    t.equalWidths = false;
    t.noHeader = true;
    t.rowCount = 1;
    t.pointSize = size;
    t.top = top;
    t.left = left;
    t.SetColumnCount(static_cast<int>(widths.size()));
    double sum = 0;
    // Stops at the shorter of the two lists, so the sum counts just the columns the table has and
    // the right edge matches them.
    for (size_t i = 0; i < widths.size() && i < t.columns.size(); ++i) {
        t.columns[i].width = widths[i];
        sum += widths[i];
    }
    t.right = left + sum;
    return t;
}

// Prints a card's cell at the size, smaller or on two lines where the text would not fit.
void FittedCell(CPrintPage& page, const CPrintTable& t, int row, int column, int size, int flags,
                const std::string& text) {
    page.PrintFittedCell(t, row, column, size, flags, text);
}

// Draws a one-row table and fills its cells; returns its bottom in inches.
double CellRow(CPrintPage& page, double top, double left, const std::vector<double>& widths,
               const std::vector<std::string>& cells, int size, int flags) {
    CPrintTable t = RowTable(top, left, widths, size);
    page.DrawTable(t);
    // Cells beyond the column count are dropped; columns without a text stay blank.
    for (size_t i = 0; i < cells.size() && int(i) < t.ColumnCount(); ++i)
        FittedCell(page, t, 0, int(i), size, flags, cells[i]);
    // RowTable sets neither drawn nor bottom, so both are read after DrawTable. If the row was not
    // drawn, the next one takes its place at the same top.
    return t.drawn ? t.bottom : top;
}

// The shares should add up to 1 to fill the width: 0.8 and 0.2 of 7.2 inches give 5.76 and 1.44.
std::vector<double> Scaled(double w, std::initializer_list<double> shares) {
    std::vector<double> out;
    for (double s : shares) out.push_back(w * s);
    return out;
}

// The five tables of a partner card from `top`; returns the bottom of the last.
double PartnerCard(CPrintPage& page, double top, const Partner& p) {
    // The indexes below run from 0 to 16 in the order listed, so a partner needs 17 fields.
    const auto& f = p.fields;
    // name, user, duty, phone1, phone2, mobile1, mobile2, call, fax, zip, address, bank,
    // account, tax, site, email1, email2
    const double left = 0.4;
    const int size = 10;
    // The widths of each of the five rows add up to 7.2, so with the left edge at 0.4 they all end
    // at 7.6, whatever the orientation. A column made wider must be paid for by another in its
    // row.
    double y = CellRow(page, top, left, {2.6, 0.8, 1.4, 0.8, 1.6},
                       {f[0], "联系人", f[1], "职务", f[2]}, size, kCentred);
    y = CellRow(page, y, left, {0.5, 1.0, 0.5, 1.0, 0.5, 0.9, 0.5, 0.9, 0.5, 0.9},
                {"电话1", f[3], "电话2", f[4], "手机1", f[5], "手机2", f[6], "小灵通", f[7]}, size,
                kCentred);
    y = CellRow(page, y, left, {0.5, 1.0, 0.5, 1.0, 0.5, 3.7},
                {"传真", f[8], "邮编", f[9], "地址", f[10]}, size, kCentred);
    y = CellRow(page, y, left, {0.6, 2.0, 0.5, 1.8, 0.5, 1.8},
                {"开户行", f[11], "帐号", f[12], "税号", f[13]}, size, kCentred);
    y = CellRow(page, y, left, {0.6, 2.0, 0.5, 1.8, 0.5, 1.8},
                {"站点", f[14], "Email1", f[15], "Email2", f[16]}, size, kCentred);
    return y;
}

// Each row counts as one and a half times its type size: 10 / 72 * 1.5 is about 0.208 inches, and
// five make about 1.04. ItemsPerPage relies on this, so it must follow the rows and size in
// PartnerCard.
constexpr double kCardHeight = 5 * 10 / 72.0 * 1.5;  // five rows at size 10
// Used both between the printed cards and in the count of cards for a page.
constexpr double kCardGap = 0.4;

int AlignFlags(Align a) {
    switch (a) {
        case Align::Right:
            return kRight;
        case Align::Center:
            return kCentred;
        default:
            return kLeft;
    }
}

// The line table of a voucher or report list from the job's layout: its body and heading sizes,
// rows of one or two lines, the fitted widths, the columns that wrap.
CPrintTable FittedTable(double top, const Span& span, size_t columns, const TableFit& fit) {
    CPrintTable t;
    t.inInches = true;
    t.equalWidths = false;
    // The sizes for a layout that does not fit only fill the table's fields: both callers then
    // print a message and do not draw it.
    t.pointSize = fit.fits ? fit.bodySize : 11;
    t.headingSize = fit.fits ? fit.headingSize : 12;
    t.linesPerRow = fit.twoLineRows ? 2 : 1;
    t.top = top;
    t.left = span.left;
    t.right = span.right;
    t.SetColumnCount(int(columns));
    for (size_t i = 0; i < t.columns.size(); ++i) {
        // Columns the layout has no width for get an equal share of the span, such as 1.2 inches
        // each for six columns on 7.2.
        t.columns[i].width = i < fit.widths.size()
                                 ? fit.widths[i]
                                 : (span.right - span.left) / double(t.columns.size());
        t.columns[i].wrap = i < fit.wraps.size() && fit.wraps[i];
    }
    return t;
}

// Height of a table's header band in inches, as DrawTable draws it.
double HeaderBandInches(const TableFit& fit) {
    // The band has to hold the larger of the two sizes, as either the body or the heading may be
    // the taller.
    return CPrintPage::RowHeightInches(fit.fits ? std::max(fit.bodySize, fit.headingSize) : 12);
}
// Doubled for two-line rows, to agree with the linesPerRow that FittedTable sets.
double RowInches(const TableFit& fit) {
    return CPrintPage::RowHeightInches(fit.fits ? fit.bodySize : 12) * (fit.twoLineRows ? 2 : 1);
}
// The fixed count of rows at the layout's 11 points; a smaller body fills the page instead
// (the fixed counts were made for rows of that size).
int FixedRows(int orientation, const TableFit& fit) {
    // A body of 11 points or more, or a layout that does not fit, keeps the fixed count. At 9
    // points the 1000 below lifts that limit, and the height of the page decides.
    const int fixed = FixedRowsPerPage(orientation);
    if (!fit.fits || fit.bodySize >= 11)
        return fixed;
    return 1000;
}

}  // namespace

QString TableDoesNotFitText() {
    return QStringLiteral(
        "表格的列太多太宽，即使用5磅的字也放不下这张纸，未打印表格：请改用横向或更宽的纸张。");
}

double TableWidthInches(int orientation) {
    // 10.5 inches in landscape and 7.6 - 0.4 = 7.2 in portrait, the same edges as in TableSpan.
    const Span span = orientation == 2 ? Span{0, 10.5} : Span{0.4, 7.6};
    return span.right - span.left;
}

// The content refers to the voucher and must not outlive it. Columns are numbered as printed, and
// listColumns turns that number into the voucher's own column; it is captured by value because it
// is local to this function.
TableContent VoucherTableContent(const VoucherPrintValue& voucher) {
    TableContent content;
    const std::vector<VoucherPrintColumn> columns = VoucherPrintColumns(voucher);
    std::vector<int> listColumns;
    for (const VoucherPrintColumn& c : columns) {
        content.headings.push_back(c.heading);
        // Right-aligned columns are kept on one line.
        content.mayWrap.push_back(c.align != Align::Right);
        listColumns.push_back(c.listColumn);
    }
    content.rows = voucher.rows.size();
    content.cell = [&voucher, listColumns](size_t row, size_t column) -> const std::string& {
        return voucher.Cell(row, listColumns[column]);
    };
    return content;
}

// The headings come from the table in both cases, but the cells come from rows when it is given
// and table.rows is then ignored. The content refers to its source, which must live as long as it
// does.
TableContent ReportTableContent(const ReportTable& table, const CompactReport* rows) {
    TableContent content;
    for (const ReportColumn& c : table.columns) {
        content.headings.push_back(c.heading);
        content.mayWrap.push_back(c.kind == ColumnKind::Text && c.align != Align::Right);
    }
    if (rows) {
        // Each cell's text made when it is read, into one buffer: the layout reads one cell
        // at a time.
        content.rows = rows->RowCount();
        // The next call overwrites the text returned, so a caller that needs two cells at once
        // must copy the first. The shared pointer lets the lambda write to the buffer without
        // being mutable, and copies of it share that buffer.
        content.cell = [rows, text = std::make_shared<std::string>()](
                           size_t row, size_t column) -> const std::string& {
            text->clear();
            rows->AppendCell(*text, row, column);
            return *text;
        };
        return content;
    }
    content.rows = table.rows.size();
    content.cell = [&table](size_t row, size_t column) -> const std::string& {
        // The lambda returns a reference, so a row shorter than the headings needs an empty string
        // that lives on after the call.
        static const std::string empty;
        const auto& cells = table.rows[row];
        return column < cells.size() ? cells[column] : empty;
    };
    return content;
}

// With no headings, or more than a table can hold, nothing is measured and a default TableFit is
// returned. The width comes from the page's orientation, so a layout holds for that orientation
// only.
TableFit LayOutTable(const CPrintPage& page, const TableContent& content) {
    if (content.headings.empty() || content.headings.size() > size_t(CPrintTable::kMaxColumns))
        return {};
    const MeasuredTable measured = MeasureTable(content, page);
    return FitMeasuredTable(measured, page, TableWidthInches(page.Orientation()));
}

// Adds up everything PrintVoucherPage puts around the rows and lets FitCount divide what is left
// by the height of a row.
int VoucherRowsPerPage(const CPrintPage& page, const VoucherPrintValue& voucher,
                       const PageHeading& heading, const TableFit& fit) {
    const bool in = voucher.direction == StockDirection::In;
    const std::string& company = heading.company.name;
    // Must be the same title that PrintVoucherPage prints, since its height is measured from the
    // text itself.
    const std::string title = company.empty() ? (in ? "公司名称  入库单" : "公司名称 出库单")
                                              : company + (in ? "  入库单" : "  出库单");
    const double row12 = CPrintPage::RowHeightInches(12);
    const double margin = 0.05;
    // From top to bottom: the start at 0.4, the title, a gap, the three header rows at size 12,
    // the table's header band, a gap, the staff line, a gap, the date line and the margin. A part
    // left out here would push the last lines off the paper.
    const double overhead = 0.4 + page.TextHeightInches(0, kCentredBold, 16, title) + 0.1 +
                            3 * row12 + HeaderBandInches(fit) + 0.1 + page.LineHeightInches(11) +
                            0.1 + page.LineHeightInches(10) + margin;
    return FitCount(FixedRows(page.Orientation(), fit), page.PageHeightInches(), overhead,
                    RowInches(fit));
}

// The counterpart of PrintReportListPage, with the same starting height, left edges, type sizes
// and gaps. The two titles and the address are measured with their real texts, the footer as one
// line.
int ReportRowsPerPage(const CPrintPage& page, const ReportTable& table, const PageHeading& heading,
                      const TableFit& fit) {
    const double margin = 0.05;
    const double overhead =
        0.2 +
        page.TextHeightInches(0.3, kCentredBold, 16, CompanyNameOrDefault(heading.company.name)) +
        0.1 + page.TextHeightInches(0.3, kCentredBold, 16, table.title) + 0.1 +
        page.TextHeightInches(0.4, kLeft, 12, "联系地址：" + AddressLine(heading.company)) + 0.1 +
        HeaderBandInches(fit) + 0.1 + page.LineHeightInches(10) + margin;
    return FitCount(FixedRows(page.Orientation(), fit), page.PageHeightInches(), overhead,
                    RowInches(fit));
}

// Prints one page of a voucher. The header and the signatures are read from row 0 on every page,
// not from the first row of the slice, so they are the same throughout.
void PrintVoucherPage(CPrintPage& page, const VoucherPrintValue& voucher,
                      const PageHeading& heading, int pageNumber, int pageCount,
                      const PageSlice& slice, const TableFit& fit) {
    const bool in = voucher.direction == StockDirection::In;
    const Span span = TableSpan(page);
    const double w = span.right - span.left;
    const std::string& company = heading.company.name;
    std::string title;
    if (company.empty())
        title = in ? "公司名称  入库单" : "公司名称 出库单";
    else
        title = company + (in ? "  入库单" : "  出库单");
    double y = page.PrintText(0.4, 0, kCentredBold, 16, title);

    // Which columns hold the address and the phones depends on the direction of the voucher.
    const int address = AddressColumn(voucher.direction);
    const int phones = PhonesColumn(voucher.direction);
    y = CellRow(page, y + 0.1, span.left, Scaled(w, {0.8, 0.2}),
                {AddressLine(heading.company), "No：" + voucher.Cell(0, voucher_col::Voucher)}, 12,
                kCentred);
    // The shares of this row and of the next each add up to 1, so both end at the right edge of
    // the table below.
    y = CellRow(
        page, y, span.left, Scaled(w, {0.135, 0.405, 0.068, 0.392}),
        {"对方单位", voucher.Cell(0, voucher_col::Partner), "地址", voucher.Cell(0, address)}, 12,
        kCentred);
    y = CellRow(page, y, span.left, Scaled(w, {0.09, 0.31, 0.11, 0.2, 0.09, 0.2}),
                {"电话", voucher.Cell(0, phones), in ? "入库方式" : "出库方式",
                 voucher.Cell(0, voucher_col::Mode), "日期", voucher.Cell(0, voucher_col::Date)},
                12, kCentred);

    const std::vector<VoucherPrintColumn> columns = VoucherPrintColumns(voucher);
    CPrintTable lines = FittedTable(y, span, columns.size(), fit);
    for (size_t i = 0; i < lines.columns.size() && i < columns.size(); ++i)
        lines.columns[i].header = columns[i].heading;
    // The end of the slice is not included: first 20 and end 45 give 25 rows. A reversed slice
    // gives none.
    lines.rowCount = std::max(0, slice.end - slice.first);
    if (!fit.fits) {
        y = page.PrintText(y + 0.1, span.left, kLeft, 12, TableDoesNotFitText().toStdString());
    } else {
        page.DrawTable(lines);
        for (size_t c = 0; c < lines.columns.size(); ++c) {
            for (int r = 0; r < lines.rowCount; ++r) {
                // Row r on this page is row slice.first + r of the voucher, and column c is turned
                // into the voucher's own column through listColumn.
                page.PrintCell(lines, r, int(c), fit.bodySize, AlignFlags(columns[c].align),
                               voucher.Cell(size_t(slice.first + r), columns[c].listColumn));
            }
        }
    }
    // Carries on below the table if it was drawn, otherwise below the message printed in its
    // place.
    y = (lines.drawn ? lines.bottom : y) + 0.1;

    const std::string op = voucher.Cell(0, voucher_col::Operator);
    const std::string person = voucher.Cell(0, voucher_col::Person1);
    const std::string approver = voucher.Cell(0, voucher_col::Approver);
    std::string staff, approval;
    if (in) {
        staff = "操作员：" + op + "                      采购员：" + person;
        approval =
            "审批人：" + approver + "                      收货人：                             ";
    } else {
        staff = "操作员：" + op + "                    销售员：" + person;
        approval = "审批人：" + approver + "                    收货人：                    ";
    }
    const double a = page.PrintText(y, 0.4, kLeft, 11, staff);
    // Staff on the left and approval on the right start at the same height, so the next line goes
    // below the lower of the two.
    const double b = page.PrintText(y, 0, kRight, 11, approval);
    y = std::max(a, b) + 0.1;
    page.PrintText(y, in ? 0 : 0.4, kRight, 10, PrintDateText(heading.today));
    page.PrintText(y, 0.2, kCentred, 10, PageNumberText(pageNumber, pageCount));
}

void PrintPartnerCardPage(CPrintPage& page, const Partner& partner, const PageHeading& heading,
                          int pageNumber, int pageCount) {
    double y =
        page.PrintText(0.2, 0.4, kCentredBold, 16, CompanyNameOrDefault(heading.company.name));
    y = page.PrintText(y + 0.1, 0.4, kCentredBold, 16, "往来客户资料");
    y = page.PrintText(y + 0.1, 0.4, kLeft, 10, "联系地址：" + AddressLine(heading.company));
    y = PartnerCard(page, y + 0.1, partner);
    y += 0.1;
    // Page number and date share one line, one centred and the other on the right, so y is not
    // moved between them.
    page.PrintText(y, 0.4, kCentred, 9, PageNumberText(pageNumber, pageCount));
    page.PrintText(y, 0.4, kRight, 9, PrintDateText(heading.today));
}

void PrintPartnerListPage(CPrintPage& page, const std::vector<Partner>& partners,
                          const std::string& title, const PageHeading& heading, int pageNumber,
                          int pageCount, const PageSlice& slice) {
    double y =
        page.PrintText(0.2, 0.4, kCentredBold, 16, CompanyNameOrDefault(heading.company.name));
    y = page.PrintText(y + 0.2, 0.4, kCentredBold, 16, title);
    y = page.PrintText(y + 0.1, 0.4, kLeft, 10, "联系地址：" + AddressLine(heading.company));
    y += 0.1;
    // Also stops at the end of the partners, so a slice that reaches past them prints fewer cards.
    for (int r = slice.first; r < slice.end && r < int(partners.size()); ++r) {
        // The gap comes before each card but the first: three cards take 3 * 1.04 + 2 * 0.4, about
        // 3.9 inches. ItemsPerPage counts with the same height and gap.
        if (r > slice.first)
            y += kCardGap;
        y = PartnerCard(page, y, partners[size_t(r)]);
    }
    y += 0.2;
    page.PrintText(y, 0.4, kCentred, 9, PageNumberText(pageNumber, pageCount));
    page.PrintText(y, 0.4, kRight, 9, PrintDateText(heading.today));
}

// Prints one page of a report, with cells from rows if given, else from table.rows. The fit must
// come from the same columns in the same order, since its widths and wraps are matched to them by
// position.
void PrintReportListPage(CPrintPage& page, const ReportTable& table, const PageHeading& heading,
                         int pageNumber, int pageCount, const PageSlice& slice, const TableFit& fit,
                         const CompactReport* rows) {
    double y =
        page.PrintText(0.2, 0.3, kCentredBold, 16, CompanyNameOrDefault(heading.company.name));
    y = page.PrintText(y + 0.1, 0.3, kCentredBold, 16, table.title);
    y = page.PrintText(y + 0.1, 0.4, kLeft, 12, "联系地址：" + AddressLine(heading.company));
    y += 0.1;

    const Span span = TableSpan(page);
    const int columns = std::min<int>(int(table.columns.size()), CPrintTable::kMaxColumns);
    // A report with no columns still gets a table of one column, which stays blank because the
    // loops below run over columns.
    CPrintTable t = FittedTable(y, span, size_t(std::max(columns, 1)), fit);
    for (int c = 0; c < columns; ++c)
        t.columns[size_t(c)].header = table.columns[size_t(c)].heading;
    t.rowCount = std::max(0, slice.end - slice.first);
    std::string text;
    // Returns a reference that, for cells made from rows, holds only until the next call; each
    // text is therefore printed before the next is asked for. That path does not check the row, so
    // the slice must lie within rows.
    auto cell = [&](int r, int c) -> const std::string& {
        static const std::string empty;
        const size_t rowIndex = size_t(slice.first + r);
        if (rows) {
            text.clear();
            rows->AppendCell(text, rowIndex, size_t(c));
            return text;
        }
        // In table.rows, a slice past the last row or a row with too few cells prints as blank.
        if (rowIndex >= table.rows.size() || size_t(c) >= table.rows[rowIndex].size())
            return empty;
        return table.rows[rowIndex][size_t(c)];
    };
    if (!fit.fits) {
        y = page.PrintText(y, span.left, kLeft, 12, TableDoesNotFitText().toStdString());
    } else {
        page.DrawTable(t);
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < t.rowCount; ++r) {
                page.PrintCell(t, r, c, fit.bodySize, AlignFlags(table.columns[size_t(c)].align),
                               cell(r, c));
            }
        }
    }
    // Below the drawn table, or below the message when the columns did not fit.
    y = (t.drawn ? t.bottom : y) + 0.1;
    page.PrintText(y, 0.4, kCentred, 10, PageNumberText(pageNumber, pageCount));
    page.PrintText(y, 0.4, kRight, 10, PrintDateText(heading.today));
}

// Both lines stand at fixed heights, 2 and 3 inches from the top, so neither moves with the size
// of the other.
void PrintStartPage(CPrintPage& page) {
    page.PrintText(2, 0, kCentredBold, 20, "K e s t r e l");
    page.PrintText(3, 1.5, kCentredBold, 12, kStartPageWelcome);
}

// Counts cards for the partner list; in any other mode a page holds one item.
int ItemsPerPage(const CPrintPage& page, int mode) {
    const double height = page.PageHeightInches();
    // Heights are those of bold type for all lines, including the address and the footer, which
    // are printed without it.
    auto h = [&](int size) { return page.LineHeightInches(size, textflag::Bold); };
    // A little room at the bottom so that nothing touches the edge.
    const double margin = 0.05;
    if (mode == printmode::PartnerList) {
        // Follows PrintPartnerListPage from top to bottom. The fixed gaps come to 0.8 inches, and
        // with the margin to 0.85, before the height of the four lines of text is added.
        const double overhead = 0.2 + h(16) + 0.2 + h(16) + 0.1 + h(10) + 0.1 + 0.2 + h(9) + margin;
        // The gap is passed separately from the card height because it falls between cards and not
        // after the last.
        return FitCount(kPartnerCardsPerPage, height, overhead, kCardHeight, kCardGap);
    }
    return 1;
}

}  // namespace kestrel
