#include "core/master/PartnerCsv.h"

#include <ostream>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/Csv.h"
#include "core/data/ImportBatch.h"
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

PartnerImportSummary ImportPartnersCsv(CADODataBase& database, bool fundTablesPresent,
                                       std::istream& in, const std::string& fileName,
                                       std::ostream& report) {
    PartnerImportSummary summary;
    CsvReader reader(in, PartnerCsvReaderColumns());
    if (!reader.ReadHeader()) {
        report << fileName << ":" << reader.LineNumber() << ": " << reader.Error() << "\n";
        summary.malformed = true;
        return summary;
    }
    // Where each file column is in the file and goes in a partner, found once for the file.
    std::vector<int> fieldOf(PartnerCsvColumns().size(), -1);
    std::vector<size_t> placeOf(PartnerCsvColumns().size(), CsvReader::kNoColumn);
    {
        Partner probe;
        for (size_t i = 1; i < PartnerCsvColumns().size(); ++i) {
            fieldOf[i] = static_cast<int>(probe.Field(TableColumn(PartnerCsvColumns()[i])) -
                                          probe.fields.data());
            placeOf[i] = reader.ColumnIndex(PartnerCsvColumns()[i]);
        }
    }
    PartnerIdRun ids;
    ImportBatch batch(database);
    batch.SetBeforeCommit([&](std::string& why) { return FinishPartnerIdRun(database, ids, why); });
    std::vector<ImportBatch::Row> lost;
    std::string lostWhy;
    // Rows of a batch that could not be committed are not in the file.
    auto reportLost = [&] {
        for (const ImportBatch::Row& row : lost) {
            --summary.added;
            ++summary.refused;
            report << fileName << ":" << row.line << ": " << partner_text::kAddFailed << " "
                   << lostWhy << row.label << "\n";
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
        const std::string type = reader.Field("type");
        Partner p;
        for (size_t i = 1; i < PartnerCsvColumns().size(); ++i)
            p.fields[fieldOf[i]] = reader.FieldAt(placeOf[i]);
        std::string text;
        bool ok = false;
        if (type != "supplier" && type != "customer") {
            text = "type 必须是 supplier 或 customer：\"" + type + "\"";
        } else {
            const PartnerType t =
                type == "customer" ? PartnerType::Customer : PartnerType::Supplier;
            // No rows are shown here: the whole table is what the name is checked against.
            batch.BeforeRow();
            const PartnerResult r =
                AddPartner(database, fundTablesPresent, t, p, {}, batch.Open() ? &ids : nullptr);
            ok = r.ok;
            text = r.text;
            if (ok)
                batch.Added(reader.LineNumber(), " (" + type + " / " + p.Name() + ")");
        }
        if (ok) {
            ++summary.added;
        } else {
            ++summary.refused;
            report << fileName << ":" << reader.LineNumber() << ": " << text << " (" << type
                   << " / " << p.Name() << ")\n";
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
