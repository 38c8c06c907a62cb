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

bool WriteXlsx(const ReportTable& table, const std::string& file, std::string* error) {
    constexpr size_t kMaxRows = 1048576;
    if (table.rows.size() + 2 > kMaxRows) {
        if (error)
            *error = "报表的行数超过了 Excel 工作表能容纳的行数。";
        return false;
    }
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    if (!book) {
        if (error)
            *error = "无法建立 Excel 文件。";
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* titleFormat = workbook_add_format(book);
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);

    struct ColumnFormats {
        lxw_format* heading;
        lxw_format* cell;
        lxw_format* total;
        bool number;
    };
    // One format for each distinct look. The library keeps the index of a format only when it
    // is the first of its look; a second, equal format is looked up by hashing the whole format
    // at every cell written with it.
    std::map<std::tuple<bool, uint8_t, std::string>, lxw_format*> looks;
    auto formatOf = [&](bool bold, uint8_t align, const std::string& numberFormat) {
        lxw_format*& f = looks[{bold, align, numberFormat}];
        if (!f) {
            f = workbook_add_format(book);
            if (bold)
                format_set_bold(f);
            format_set_align(f, align);
            if (!numberFormat.empty())
                format_set_num_format(f, numberFormat.c_str());
        }
        return f;
    };
    std::vector<ColumnFormats> formats;
    for (const auto& c : table.columns) {
        const bool number = IsNumberKind(c.kind);
        const std::string numberFormat =
            number && c.decimals >= 0 ? NumberFormat(c.decimals) : std::string();
        const uint8_t align = XlsxAlign(c.align);
        formats.push_back({formatOf(true, align, ""), formatOf(false, align, numberFormat),
                           formatOf(true, align, numberFormat), number});
    }
    for (size_t i = 0; i < table.columns.size(); ++i) {
        // The report's widths are pixels; a spreadsheet column is measured in characters of
        // about 7 pixels.
        const double chars = std::max(1.0, (table.columns[i].width - 5) / 7.0);
        worksheet_set_column(sheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i), chars,
                             nullptr);
    }

    lxw_error rc = worksheet_write_string(sheet, 0, 0, table.title.c_str(), titleFormat);
    for (size_t i = 0; rc == LXW_NO_ERROR && i < table.columns.size(); ++i)
        rc = worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(i),
                                    table.columns[i].heading.c_str(), formats[i].heading);
    double value = 0;
    for (size_t r = 0; rc == LXW_NO_ERROR && r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        const bool total = table.IsTotalRow(r);
        const lxw_row_t at = static_cast<lxw_row_t>(r + 2);
        for (size_t i = 0; rc == LXW_NO_ERROR && i < row.size() && i < formats.size(); ++i) {
            const std::string& text = row[i];
            lxw_format* format = total ? formats[i].total : formats[i].cell;
            if (formats[i].number && ParseWholeNumber(text, value)) {
                rc = worksheet_write_number(sheet, at, static_cast<lxw_col_t>(i), value, format);
            } else if (!text.empty()) {
                rc = worksheet_write_string(sheet, at, static_cast<lxw_col_t>(i), text.c_str(),
                                            format);
            } else if (total) {
                rc = worksheet_write_blank(sheet, at, static_cast<lxw_col_t>(i), format);
            }
        }
    }
    const lxw_error closed = workbook_close(book);
    if (rc != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        if (error)
            *error = std::string("Excel 文件写入失败：") +
                     lxw_strerror(rc != LXW_NO_ERROR ? rc : closed);
        return false;
    }
    return true;
}

}  // namespace

void WriteReportCsv(std::ostream& out, const ReportTable& table, bool byteOrderMark) {
    if (byteOrderMark)
        out << "\xEF\xBB\xBF";
    WriteCsvLine(out, {table.title}, 1);
    std::vector<std::string> headings;
    for (const auto& c : table.columns) headings.push_back(c.heading);
    const size_t width = std::max<size_t>(headings.size(), 1);
    WriteCsvLine(out, headings, width);
    for (const auto& row : table.rows) WriteCsvLine(out, row, width);
}

bool ExportReportCsv(const ReportTable& table, const std::string& path, bool byteOrderMark,
                     std::string* error) {
    return WriteReplacing(path, error, [&](const std::string& file, std::string* why) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (out)
            WriteReportCsv(out, table, byteOrderMark);
        out.flush();
        if (!out) {
            if (why)
                *why = "CSV 文件写入失败。";
            return false;
        }
        out.close();
        if (out.fail()) {
            if (why)
                *why = "CSV 文件写入失败。";
            return false;
        }
        return true;
    });
}

bool ExportReportXlsx(const ReportTable& table, const std::string& path, std::string* error) {
    return WriteReplacing(path, error, [&](const std::string& file, std::string* why) {
        return WriteXlsx(table, file, why);
    });
}

ExportFormat ExportFormatOfPath(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    std::string lower;
    for (char c : ext) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == ".xlsx" ? ExportFormat::Xlsx : ExportFormat::Csv;
}

}  // namespace kestrel
