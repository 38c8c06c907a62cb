#include "core/master/GoodsCsv.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>

#include "core/data/Csv.h"
#include "core/data/CsvImport.h"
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

namespace {

// A goods line: added through the goods form's own checks and write, in batches of rows that
// count their ids on in memory and write the counter once before each commit.
class GoodsImportKind final : public CsvImportKind {
public:
    explicit GoodsImportKind(CADODataBase& database) : catalog_(database) {}

    std::vector<std::string> Begin(const CsvReader&) override { return {}; }

    CsvRowResult Row(const CsvReader& reader, CsvImport& import) override {
        if (RecordIsBlank(reader))
            return CsvRowResult::Blank();
        GoodsFields f;
        f.group = reader.Field("category");
        f.name = reader.Field("name");
        f.number = reader.Field("code");
        f.entry = reader.Field("barcode");
        f.unit = reader.Field("unit");
        f.location = reader.Field("location");
        f.remark = reader.Field("remark");
        std::string label = " (" + f.group + " / " + f.name + ")";
        const struct {
            const char* column;
            const char* label;
            double* value;
        } numbers[] = {{"limitup", "库存上限", &f.limitup},
                       {"limitdown", "库存下限", &f.limitdown},
                       {"inprice", "入库价", &f.inprice},
                       {"outprice", "出库价", &f.outprice}};
        for (const auto& n : numbers) {
            if (!ParseField(reader.Field(n.column), *n.value))
                return CsvRowResult::Refused(
                    std::string(n.label) + "必须是数字：\"" + reader.Field(n.column) + "\"",
                    std::move(label));
        }
        // A barcode finds one goods at the counter: the file may not give it twice, nor give
        // one that goods already have (a form may share one knowingly; an import would do it
        // by mistake).
        if (!f.entry.empty()) {
            const auto earlier = barcodeLines_.find(f.entry);
            std::vector<GoodsRow> users;
            std::string text;
            if (earlier != barcodeLines_.end()) {
                text = "条码 " + f.entry + " 已在第 " + std::to_string(earlier->second) + " 行给出";
            } else if (!catalog_.FindBarcodeUsers(f.entry, users)) {
                text = std::string(goodstext::kAddFailed) + " 无法读取货品资料";
            } else if (!users.empty()) {
                text = BarcodeInUseText(f.entry, users);
            }
            barcodeLines_.emplace(f.entry, import.Line());
            if (!text.empty())
                return CsvRowResult::Refused(std::move(text), std::move(label));
        }
        import.JoinUnit();
        GoodsResult result = catalog_.Add(f, import.UnitOpen() ? &ids_ : nullptr);
        if (!result.ok)
            return CsvRowResult::Refused(std::move(result.text), std::move(label));
        return CsvRowResult::Added(std::move(label));
    }

    bool BeforeCommit(std::string& why) override { return catalog_.FinishIdRun(ids_, why); }
    // A batch that ended committed its ids or lost them with its rows: the next one counts
    // from the counter again.
    void UnitClosed() override { ids_ = {}; }
    LostUnit UnitLost(const std::vector<ImportBatch::Row>&, const std::string& why) override {
        return {false, std::string(goodstext::kAddFailed) + " " + why};
    }

private:
    GoodsCatalog catalog_;
    GoodsIdRun ids_;
    std::map<std::string, long> barcodeLines_;  // the file's barcodes and the line giving each
};

}  // namespace

GoodsImportSummary ImportGoodsCsv(CADODataBase& database, std::istream& in,
                                  const std::string& fileName, std::ostream& report) {
    GoodsImportKind kind(database);
    return CsvImport(database, in, GoodsCsvReaderColumns(), fileName, report, kind).Run();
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
