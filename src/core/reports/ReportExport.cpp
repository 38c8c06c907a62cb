#include "core/reports/ReportExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/data/OutputFile.h"

namespace kestrel {

namespace {

// A plain number ("-0.50", "+3"): never read as a formula.
bool IsPlainNumber(const std::string& text) {
    double value = 0;
    const char* begin = text.data() + (!text.empty() && (text[0] == '-' || text[0] == '+'));
    const char* end = text.data() + text.size();
    auto r = std::from_chars(begin, end, value, std::chars_format::fixed);
    return begin != end && r.ec == std::errc() && r.ptr == end;
}

void WriteCsvField(std::ostream& out, const std::string& text) {
    // Spreadsheets open a cell beginning with = + - @ (or a tab or a carriage return) as a
    // formula; a text from a voucher or a name is written with a leading ' so that it stays a
    // text.
    const bool formulaLike = !text.empty() && text[0] != '\0' &&
                             std::strchr("=+-@\t\r", text[0]) != nullptr && !IsPlainNumber(text);
    const std::string field = formulaLike ? "'" + text : text;
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out << field;
        return;
    }
    out << '"';
    for (char ch : field) {
        if (ch == '"')
            out << '"';
        out << ch;
    }
    out << '"';
}

void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        if (i)
            out << ',';
        if (i < fields.size())
            WriteCsvField(out, fields[i]);
    }
    out << "\r\n";
}

// Writes through OutputFile: write(tempName) fills the temporary file, which then takes the
// path's place (or goes on to the device or standard output the path names).
bool WriteReplacing(const std::string& path, std::string* error,
                    const std::function<bool(const std::string&, std::string*)>& write) {
    OutputFile output(path);
    if (!output.Open(error))
        return false;
    if (!write(output.WritePath(), error))
        return false;
    return output.Commit(error);
}

bool ParseWholeNumber(const std::string& text, double& value) {
    if (text.empty())
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto r = std::from_chars(begin, end, value, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == end;
}

bool IsNumberKind(ColumnKind kind) {
    return kind == ColumnKind::Quantity || kind == ColumnKind::Price || kind == ColumnKind::Money;
}

uint8_t XlsxAlign(Align align) {
    switch (align) {
        case Align::Right:
            return LXW_ALIGN_RIGHT;
        case Align::Center:
            return LXW_ALIGN_CENTER;
        case Align::Left:
            break;
    }
    return LXW_ALIGN_LEFT;
}

std::string NumberFormat(int decimals) {
    if (decimals <= 0)
        return "0";
    return "0." + std::string(static_cast<size_t>(decimals), '0');
}

// A text as a worksheet may hold it: bytes that are not UTF-8 replaced by U+FFFD (the workbook
// would be ill-formed), and at most 32,767 characters (the worksheet's limit, counted as the
// spreadsheet counts them: a character outside the basic plane counts twice). cut tells
// whether it was cut.
std::string WorksheetText(const std::string& text, bool* cut) {
    constexpr size_t kCellLimit = 32767;
    size_t characters = 0;
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80           ? 1
                   : (c >> 5) == 0x6  ? 2
                   : (c >> 4) == 0xE  ? 3
                   : (c >> 3) == 0x1E ? 4
                                      : 0;
        bool valid = n > 0 && i + n <= text.size() && !(c == 0xC0 || c == 0xC1 || c > 0xF4);
        for (size_t k = 1; valid && k < n; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // Overlong three-byte forms and surrogates are not UTF-8 either.
        if (valid && n == 3) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
        }
        if (valid && n == 4) {
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        const std::string_view piece = valid ? std::string_view(text).substr(i, n) : "\xEF\xBF\xBD";
        characters += piece.size() == 4 ? 2 : 1;
        if (characters > kCellLimit) {
            if (cut)
                *cut = true;
            break;
        }
        out += piece;
        i += valid ? n : 1;
    }
    return out;
}

// A report date ("2024年01月05日", "2024年01月05日 10:30:00", "2024年1月5日", "2024-01-05",
// "2024-01-05 10:30:00") as the worksheet's date and time; false for any other text.
bool ParseReportDate(const std::string& text, lxw_datetime& out) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0, used = 0;
    if (std::sscanf(text.c_str(), "%d年%d月%d日%n", &y, &m, &d, &used) == 3 &&
        used == int(text.size())) {
    } else if (std::sscanf(text.c_str(), "%d年%d月%d日 %2d:%2d:%2d%n", &y, &m, &d, &hh, &mm, &ss,
                           &used) == 6 &&
               used == int(text.size())) {
    } else if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &m, &d, &hh, &mm, &ss,
                           &used) == 6 &&
               used == int(text.size())) {
    } else if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &used) == 3 &&
               used == int(text.size())) {
    } else {
        return false;
    }
    if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 59)
        return false;
    out = lxw_datetime{y, m, d, hh, mm, static_cast<double>(ss)};
    return true;
}

// A voucher number that is a plain whole number without a leading zero (so that nothing of it
// is lost as a number).
bool IsVoucherNumber(const std::string& text) {
    return !text.empty() && text.size() <= 15 && (text[0] != '0' || text.size() == 1) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

CsvReportWriter::CsvReportWriter(std::ostream& out, bool byteOrderMark)
    : out_(out), byteOrderMark_(byteOrderMark) {}

void CsvReportWriter::Begin(const ReportTable& layout) {
    if (byteOrderMark_)
        out_ << "\xEF\xBB\xBF";
    WriteCsvLine(out_, {layout.title}, 1);
    std::vector<std::string> headings;
    for (const auto& c : layout.columns) headings.push_back(c.heading);
    width_ = std::max<size_t>(headings.size(), 1);
    WriteCsvLine(out_, headings, width_);
}

void CsvReportWriter::Row(const std::vector<std::string>& cells, bool) {
    WriteCsvLine(out_, cells, width_);
    if (!out_)
        Fail("CSV 文件写入失败。");
}

void WriteReportCsv(std::ostream& out, const ReportTable& table, bool byteOrderMark) {
    CsvReportWriter writer(out, byteOrderMark);
    SendReport(table, writer);
}

struct XlsxReportWriter::Formats {
    lxw_format* heading;
    lxw_format* cell;
    lxw_format* total;
    bool number;
    bool date;     // dates are written as dates
    bool voucher;  // 单号: whole numbers as numbers
    lxw_format* dateCell;
    lxw_format* dateTotal;
};

XlsxReportWriter::XlsxReportWriter(std::string file) : file_(std::move(file)) {}

XlsxReportWriter::~XlsxReportWriter() {
    if (book_)
        workbook_close(book_);
}

std::string XlsxReportWriter::Text(const std::string& text) {
    bool cut = false;
    std::string out = WorksheetText(text, &cut);
    cutCells_ += cut ? 1 : 0;
    return out;
}

void XlsxReportWriter::Check(int rc) {
    if (rc != LXW_NO_ERROR)
        Fail(std::string("Excel 文件写入失败：") + lxw_strerror(static_cast<lxw_error>(rc)));
}

void XlsxReportWriter::Begin(const ReportTable& layout) {
    // The rows go to the sheet's file as they come (the library's constant-memory mode), and
    // the sheet is deflated into the workbook from that file when it is closed.
    // Its temporary files are kept beside the workbook's, on the disk it is written to.
    std::string folder = std::filesystem::path(file_).parent_path().string();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.empty() ? nullptr : folder.data();
    book_ = workbook_new_opt(file_.c_str(), &options);
    if (!book_) {
        Fail("无法建立 Excel 文件。");
        return;
    }
    sheet_ = workbook_add_worksheet(book_, nullptr);
    lxw_format* titleFormat = workbook_add_format(book_);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);

    // One format for each distinct look. The library keeps the index of a format only when it
    // is the first of its look; a second, equal format is looked up by hashing the whole format
    // at every cell written with it.
    std::map<std::tuple<bool, uint8_t, std::string>, lxw_format*> looks;
    auto formatOf = [&](bool bold, uint8_t align, const std::string& numberFormat) {
        lxw_format*& f = looks[{bold, align, numberFormat}];
        if (!f) {
            f = workbook_add_format(book_);
            if (bold)
                format_set_bold(f);
            format_set_align(f, align);
            if (!numberFormat.empty())
                format_set_num_format(f, numberFormat.c_str());
        }
        return f;
    };
    for (const auto& c : layout.columns) {
        const bool number = IsNumberKind(c.kind);
        const std::string numberFormat =
            number && c.decimals >= 0 ? NumberFormat(c.decimals) : std::string();
        const uint8_t align = XlsxAlign(c.align);
        formats_.push_back({formatOf(true, align, ""), formatOf(false, align, numberFormat),
                            formatOf(true, align, numberFormat), number, c.kind == ColumnKind::Date,
                            c.heading == "单号", formatOf(false, align, "yyyy-mm-dd"),
                            formatOf(true, align, "yyyy-mm-dd")});
    }
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        // The report's widths are pixels; a spreadsheet column is measured in characters of
        // about 7 pixels.
        const double chars = std::max(1.0, (layout.columns[i].width - 5) / 7.0);
        worksheet_set_column(sheet_, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), chars,
                             nullptr);
    }
    Check(worksheet_write_string(sheet_, 0, 0, Text(layout.title).c_str(), titleFormat));
    for (size_t i = 0; Ok() && i < layout.columns.size(); ++i)
        Check(worksheet_write_string(sheet_, 1, static_cast<lxw_col_t>(i),
                                     Text(layout.columns[i].heading).c_str(), formats_[i].heading));
}

void XlsxReportWriter::Row(const std::vector<std::string>& row, bool total) {
    constexpr size_t kMaxRows = 1048576;
    if (!Ok() || !book_)
        return;
    // The title and the headings take the first two rows of the sheet.
    if (rows_ + 3 > kMaxRows) {
        Fail("报表的行数超过了 Excel 工作表能容纳的行数。");
        return;
    }
    const lxw_row_t at = static_cast<lxw_row_t>(rows_ + 2);
    ++rows_;
    double value = 0;
    lxw_datetime date{};
    for (size_t i = 0; Ok() && i < row.size() && i < formats_.size(); ++i) {
        const std::string& cell = row[i];
        const Formats& f = formats_[i];
        lxw_format* format = total ? f.total : f.cell;
        const auto column = static_cast<lxw_col_t>(i);
        if (f.number && ParseWholeNumber(cell, value)) {
            Check(worksheet_write_number(sheet_, at, column, value, format));
        } else if (f.date && ParseReportDate(cell, date)) {
            Check(worksheet_write_datetime(sheet_, at, column, &date,
                                           total ? f.dateTotal : f.dateCell));
        } else if (f.voucher && IsVoucherNumber(cell)) {
            Check(worksheet_write_number(sheet_, at, column, std::stod(cell), format));
        } else if (!cell.empty()) {
            Check(worksheet_write_string(sheet_, at, column, Text(cell).c_str(), format));
        } else if (total) {
            Check(worksheet_write_blank(sheet_, at, column, format));
        }
    }
}

bool XlsxReportWriter::Close(std::string* error, std::string* notice) {
    if (book_) {
        const lxw_error closed = workbook_close(book_);
        book_ = nullptr;
        if (Ok())
            Check(closed);
    } else if (Ok()) {
        Fail("无法建立 Excel 文件。");
    }
    if (!Ok()) {
        if (error)
            *error = Error();
        return false;
    }
    if (notice && cutCells_ > 0)
        *notice = std::to_string(cutCells_) +
                  " 个单元格的文字超过 Excel 单元格能容纳的 32767 "
                  "个字符，已截断。";
    return true;
}

bool ExportReportStream(const std::string& path, ExportFormat format, bool byteOrderMark,
                        const std::function<bool(ReportSink&, std::string*)>& produce,
                        std::string* error, std::string* notice) {
    return WriteReplacing(path, error, [&](const std::string& file, std::string* why) {
        if (format == ExportFormat::Xlsx) {
            XlsxReportWriter writer(file);
            std::string reason;
            const bool made = produce(writer, &reason);
            std::string written;
            if (!writer.Close(&written, notice) || !made) {
                if (why)
                    *why = !made && !reason.empty() ? reason : written;
                return false;
            }
            return true;
        }
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::string reason;
        bool made = false;
        if (out) {
            CsvReportWriter writer(out, byteOrderMark);
            made = produce(writer, &reason);
        }
        out.flush();
        if (out)
            out.close();
        if (!made && !reason.empty()) {
            if (why)
                *why = reason;
            return false;
        }
        if (!made || out.fail()) {
            if (why)
                *why = "CSV 文件写入失败。";
            return false;
        }
        return true;
    });
}

bool ExportReportCsv(const ReportTable& table, const std::string& path, bool byteOrderMark,
                     std::string* error) {
    return ExportReportStream(
        path, ExportFormat::Csv, byteOrderMark,
        [&](ReportSink& sink, std::string*) {
            SendReport(table, sink);
            return sink.Ok();
        },
        error, nullptr);
}

bool ExportReportXlsx(const ReportTable& table, const std::string& path, std::string* error,
                      std::string* notice) {
    return ExportReportStream(
        path, ExportFormat::Xlsx, false,
        [&](ReportSink& sink, std::string*) {
            SendReport(table, sink);
            return sink.Ok();
        },
        error, notice);
}

ExportFormat ExportFormatOfPath(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    std::string lower;
    for (char c : ext) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == ".xlsx" ? ExportFormat::Xlsx : ExportFormat::Csv;
}

}  // namespace kestrel
