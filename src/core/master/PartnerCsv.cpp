#include "core/master/PartnerCsv.h"

#include <ostream>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/Csv.h"
#include "core/data/CsvImport.h"
#include "core/data/QueryTexts.h"
#include "core/data/Schema.h"
#include "core/master/Partners.h"

namespace kestrel {

const std::vector<std::string>& PartnerCsvColumns() {
    static const std::vector<std::string> columns = {
        "type", "name", "contact", "duty", "phone1",  "phone2", "mobile1", "mobile2", "call",
        "fax",  "zip",  "address", "bank", "account", "tax",    "site",    "email1",  "email2"};
    return columns;
}

// The table column of a file column ("contact" is the partner's user).
static std::string TableColumn(const std::string& fileColumn) {
    return fileColumn == "contact" ? "user" : fileColumn;
}

namespace {

std::vector<CsvColumn> PartnerCsvReaderColumns() {
    const TableDef* partners = FindTableDef("clientin");
    std::vector<CsvColumn> out;
    for (const std::string& name : PartnerCsvColumns()) {
        CsvColumn c{name};
        for (const ColumnDef& d : partners->columns)
            if (d.name == TableColumn(name))
                c.maxChars = ColumnCharLimit(d.type);
        out.push_back(c);
    }
    return out;
}

}  // namespace

namespace {

// A partner line: added through the partner form's own checks and write, in batches of rows
// that count their ids on in memory and write the counter once before each commit.
class PartnerImportKind final : public CsvImportKind {
public:
    PartnerImportKind(CADODataBase& database, bool fundTablesPresent)
        : database_(database), fundTablesPresent_(fundTablesPresent) {}

    // Where each file column is in the file and goes in a partner, found once for the file.
    std::vector<std::string> Begin(const CsvReader& reader) override {
        const std::vector<std::string>& columns = PartnerCsvColumns();
        fieldOf_.assign(columns.size(), -1);
        placeOf_.assign(columns.size(), CsvReader::kNoColumn);
        Partner probe;
        for (size_t i = 1; i < columns.size(); ++i) {
            fieldOf_[i] =
                static_cast<int>(probe.Field(TableColumn(columns[i])) - probe.fields.data());
            placeOf_[i] = reader.ColumnIndex(columns[i]);
        }
        return {};
    }

    CsvRowResult Row(const CsvReader& reader, CsvImport& import) override {
        if (RecordIsBlank(reader))
            return CsvRowResult::Blank();
        const std::string type = reader.Field("type");
        Partner p;
        for (size_t i = 1; i < PartnerCsvColumns().size(); ++i)
            p.fields[fieldOf_[i]] = reader.FieldAt(placeOf_[i]);
        std::string label = " (" + type + " / " + p.Name() + ")";
        if (type != "supplier" && type != "customer")
            return CsvRowResult::Refused("type 必须是 supplier 或 customer：\"" + type + "\"",
                                         std::move(label));
        const PartnerType t = type == "customer" ? PartnerType::Customer : PartnerType::Supplier;
        // No rows are shown here: the whole table is what the name is checked against.
        import.JoinUnit();
        PartnerResult r = AddPartner(database_, fundTablesPresent_, t, p, {},
                                     import.UnitOpen() ? &ids_ : nullptr);
        if (!r.ok)
            return CsvRowResult::Refused(std::move(r.text), std::move(label));
        return CsvRowResult::Added(std::move(label));
    }

    bool BeforeCommit(std::string& why) override {
        return FinishPartnerIdRun(database_, ids_, why);
    }
    // A batch that ended committed its ids or lost them with its rows: the next one counts
    // from the counter again.
    void UnitClosed() override { ids_ = {}; }
    LostUnit UnitLost(const std::vector<ImportBatch::Row>&, const std::string& why) override {
        return {false, std::string(partner_text::kAddFailed) + " " + why};
    }

private:
    CADODataBase& database_;
    bool fundTablesPresent_;
    std::vector<int> fieldOf_;
    std::vector<size_t> placeOf_;
    PartnerIdRun ids_;
};

}  // namespace

PartnerImportSummary ImportPartnersCsv(CADODataBase& database, bool fundTablesPresent,
                                       std::istream& in, const std::string& fileName,
                                       std::ostream& report) {
    PartnerImportKind kind(database, fundTablesPresent);
    return CsvImport(database, in, PartnerCsvReaderColumns(), fileName, report, kind).Run();
}

bool ExportPartnersCsv(CADODataBase& database, std::ostream& out, long* written) {
    long count = 0;
    // Both tables must be readable: an export that silently drops one would not round-trip.
    for (const PartnerType t : {PartnerType::Supplier, PartnerType::Customer}) {
        CADORecordset probe(database);
        if (!probe.OpenQuery(query::FillQuery(query::kTable, PartnerTableName(t))))
            return false;
    }
    WriteCsvRecord(out, PartnerCsvColumns());
    for (const PartnerType t : {PartnerType::Supplier, PartnerType::Customer}) {
        for (const Partner& p : ListPartners(database, t)) {
            std::vector<std::string> record;
            record.reserve(PartnerCsvColumns().size());
            record.push_back(t == PartnerType::Customer ? "customer" : "supplier");
            for (size_t i = 1; i < PartnerCsvColumns().size(); ++i) {
                record.push_back(*p.Field(TableColumn(PartnerCsvColumns()[i])));
            }
            WriteCsvRecord(out, record);
            ++count;
        }
    }
    if (written)
        *written = count;
    return static_cast<bool>(out);
}

}  // namespace kestrel
