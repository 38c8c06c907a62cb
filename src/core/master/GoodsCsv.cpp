#include "core/master/GoodsCsv.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>

#include "core/data/Csv.h"
#include "core/data/ImportBatch.h"
#include "core/data/Schema.h"
#include "core/master/GoodsCatalog.h"

namespace kestrel {

namespace {

// The shortest text without an exponent that reads back as the same double: the import takes
// plain decimals only, so an export never writes "1e+06".
std::string NumberText(double value) {
    char buffer[512];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, end);
}

// An empty field is 0; anything but a plain decimal number is refused (ParseDecimalField).
bool ParseField(const std::string& text, double& value) {
    return ParseDecimalField(text, value);
}

}  // namespace

const std::vector<std::string>& GoodsCsvColumns() {
    static const std::vector<std::string> columns = {"category", "name",    "code",      "barcode",
                                                     "unit",     "limitup", "limitdown", "location",
                                                     "remark",   "inprice", "outprice"};
    return columns;
}

namespace {

std::vector<CsvColumn> GoodsCsvReaderColumns() {
    // The goods column each file column is stored in.
    const std::map<std::string, std::string> stored = {
        {"category", "group"}, {"code", "number"}, {"barcode", "entry"}};
    const TableDef* goods = FindTableDef("goods");
    std::vector<CsvColumn> out;
    for (const std::string& name : GoodsCsvColumns()) {
        CsvColumn c{name};
        const auto it = stored.find(name);
        const std::string column = it == stored.end() ? name : it->second;
        for (const ColumnDef& d : goods->columns)
            if (d.name == column)
                c.maxChars = ColumnCharLimit(d.type);
        out.push_back(c);
    }
    return out;
}

}  // namespace

GoodsImportSummary ImportGoodsCsv(CADODataBase& database, std::istream& in,
                                  const std::string& fileName, std::ostream& report) {
    GoodsImportSummary summary;
    CsvReader reader(in, GoodsCsvReaderColumns());
    if (!reader.ReadHeader()) {
        report << fileName << ":" << reader.LineNumber() << ": " << reader.Error() << "\n";
        summary.malformed = true;
        return summary;
    }
    GoodsCatalog catalog(database);
    GoodsIdRun ids;
    ImportBatch batch(database);
    batch.SetBeforeCommit([&](std::string& why) { return catalog.FinishIdRun(ids, why); });
    std::map<std::string, long> barcodeLines;  // the file's barcodes and the line giving each
    std::vector<ImportBatch::Row> lost;
    std::string lostWhy;
    // Rows of a batch that could not be committed are not in the file.
    auto reportLost = [&] {
        for (const ImportBatch::Row& row : lost) {
            --summary.added;
            ++summary.refused;
            report << fileName << ":" << row.line << ": " << goodstext::kAddFailed << " " << lostWhy
                   << row.label << "\n";
        }
        lost.clear();
    };
    while (true) {
        const CsvReader::Status status = reader.Next();
        if (status == CsvReader::Status::End)
            break;
        // A batch the engine could not save because the database cannot be written stops the
        // import: every row after it would fail the same way.
        if (StopsImport(batch.Failure())) {
            report << fileName << ":" << reader.LineNumber() << ": " << batch.StopText() << "\n";
            summary.stopped = true;
            break;
        }
        if (status == CsvReader::Status::Refused) {
            ++summary.refused;
            summary.malformed = summary.malformed || reader.Stopped();
            report << fileName << ":" << reader.LineNumber() << ": " << reader.Error() << "\n";
            continue;
        }
        bool blank = true;
        for (const std::string& field : reader.Record()) blank = blank && field.empty();
        if (blank)
            continue;
        GoodsFields f;
        f.group = reader.Field("category");
        f.name = reader.Field("name");
        f.number = reader.Field("code");
        f.entry = reader.Field("barcode");
        f.unit = reader.Field("unit");
        f.location = reader.Field("location");
        f.remark = reader.Field("remark");
        std::string text;
        const struct {
            const char* column;
            const char* label;
            double* value;
        } numbers[] = {{"limitup", "库存上限", &f.limitup},
                       {"limitdown", "库存下限", &f.limitdown},
                       {"inprice", "入库价", &f.inprice},
                       {"outprice", "出库价", &f.outprice}};
        for (const auto& n : numbers) {
            if (text.empty() && !ParseField(reader.Field(n.column), *n.value)) {
                text = std::string(n.label) + "必须是数字：\"" + reader.Field(n.column) + "\"";
            }
        }
        bool ok = false;
        const std::string label = " (" + f.group + " / " + f.name + ")";
        // A barcode finds one goods at the counter: the file may not give it twice, nor give
        // one that goods already have (a form may share one knowingly; an import would do it
        // by mistake).
        if (text.empty() && !f.entry.empty()) {
            const auto earlier = barcodeLines.find(f.entry);
            std::vector<GoodsRow> users;
            if (earlier != barcodeLines.end()) {
                text = "条码 " + f.entry + " 已在第 " + std::to_string(earlier->second) + " 行给出";
            } else if (!catalog.FindBarcodeUsers(f.entry, users)) {
                text = std::string(goodstext::kAddFailed) + " 无法读取货品资料";
            } else if (!users.empty()) {
                text = BarcodeInUseText(f.entry, users);
            }
            barcodeLines.emplace(f.entry, reader.LineNumber());
        }
        if (text.empty()) {
            batch.BeforeRow();
            GoodsResult result = catalog.Add(f, batch.Open() ? &ids : nullptr);
            ok = result.ok;
            text = result.text;
            if (ok)
                batch.Added(reader.LineNumber(), label);
        }
        if (ok) {
            ++summary.added;
        } else {
            ++summary.refused;
            report << fileName << ":" << reader.LineNumber() << ": " << text << label << "\n";
        }
        batch.AfterRow(false, lost, lostWhy);
        // A batch that ended committed its ids or lost them with its rows: the next one counts
        // from the counter again.
        if (!batch.Open())
            ids = {};
        reportLost();
    }
    batch.AfterRow(true, lost, lostWhy);
    reportLost();
    return summary;
}

bool ExportGoodsCsv(CADODataBase& database, std::ostream& out, long* written) {
    GoodsCatalog catalog(database);
    std::vector<GoodsRow> rows;
    if (!catalog.Find(GoodsCatalog::Search::All, "", rows))
        return false;
    WriteCsvRecord(out, GoodsCsvColumns());
    for (const GoodsRow& row : rows) {
        const GoodsFields& f = row.fields;
        WriteCsvRecord(out, {f.group, f.name, f.number, f.entry, f.unit, NumberText(f.limitup),
                             NumberText(f.limitdown), f.location, f.remark, NumberText(f.inprice),
                             NumberText(f.outprice)});
    }
    if (written)
        *written = static_cast<long>(rows.size());
    return static_cast<bool>(out);
}

}  // namespace kestrel
