#include "core/data/CsvImport.h"

#include <ostream>

#include "core/data/CADODataBase.h"

namespace kestrel {

bool RecordIsBlank(const CsvReader& reader) {
    for (const std::string& field : reader.Record())
        if (!field.empty())
            return false;
    return true;
}

CsvImport::CsvImport(CADODataBase& database, std::istream& in, std::vector<CsvColumn> columns,
                     const std::string& fileName, std::ostream& report, CsvImportKind& kind,
                     Units units, size_t unitRows)
    : database_(database),
      reader_(in, std::move(columns)),
      fileName_(fileName),
      report_(report),
      kind_(kind),
      units_(units),
      // A unit of one key ends where the key changes, however many rows it has.
      batch_(database, units == Units::ByKey ? static_cast<size_t>(-1) : unitRows) {
    batch_.SetBeforeCommit([this](std::string& why) { return kind_.BeforeCommit(why); });
}

void CsvImport::Refuse(long line, const std::string& text, const std::vector<std::string>& record,
                       const std::string& key) {
    ++summary_.refused;
    report_ << fileName_ << ":" << line << ": " << text << "\n";
    kind_.Refused(line, text, record, key);
}

// The end of a row, or of the unit (last): a unit that ended unsaved has its rows refused.
void CsvImport::AfterRow(bool last) {
    const bool saved = batch_.AfterRow(last, lost_, lostWhy_);
    ReportLost(saved);
    if (!batch_.Open())
        kind_.UnitClosed();
}

void CsvImport::ReportLost(bool saved) {
    if (saved)
        return;
    // A unit lost with the connection to the server fails here as any other: waiting for the
    // server and running the unit again would go here, before its rows are refused (each row's
    // record and key are kept in lost_ for that).
    const CsvImportKind::LostUnit verdict = kind_.UnitLost(lost_, lostWhy_);
    if (!verdict.savedAfterAll) {
        for (const ImportBatch::Row& row : lost_) {
            --summary_.added;
            Refuse(row.line, verdict.text + row.label, row.record, row.key);
        }
        // Every row after it would fail the same way.
        if (StopsImport(batch_.Failure()))
            stopReason_ = batch_.Reason();
    }
    lost_.clear();
}

CsvImport::Entry CsvImport::JoinUnit() {
    if (batch_.Open())
        return Entry::Continued;
    batch_.BeforeRow();
    if (!batch_.Open())
        return Entry::Continued;  // the row commits alone
    return Entry::Began;
}

CsvImport::Entry CsvImport::EnterUnit(const std::string& key) {
    if (batch_.Open() && !key.empty() && key == unitKey_)
        return Entry::Continued;
    AfterRow(true);
    if (!stopReason_.empty())
        return Entry::Stopped;
    unitKey_ = key;
    batch_.BeforeRow();
    if (!batch_.Open())
        return Entry::Continued;
    return Entry::Began;
}

void CsvImport::EndUnitIfLost() {
    if (batch_.Open() && database_.WorkLost())
        AfterRow(true);
}

CsvImportSummary CsvImport::Run() {
    if (!reader_.ReadHeader()) {
        report_ << fileName_ << ":" << reader_.LineNumber() << ": " << reader_.Error() << "\n";
        summary_.malformed = true;
        return summary_;
    }
    for (const std::string& problem : kind_.Begin(reader_)) {
        report_ << fileName_ << ":" << reader_.LineNumber() << ": " << problem << "\n";
        summary_.malformed = true;
    }
    if (summary_.malformed)
        return summary_;
    while (true) {
        const CsvReader::Status status = reader_.Next();
        if (status == CsvReader::Status::End)
            break;
        const long line = reader_.LineNumber();
        if (!stopReason_.empty()) {
            report_ << fileName_ << ":" << line << ": " << kind_.StopText(stopReason_) << "\n";
            summary_.stopped = true;
            break;
        }
        key_ = kind_.KeyOf(reader_);
        if (status == CsvReader::Status::Refused) {
            Refuse(line, reader_.Error(), reader_.Record(), key_);
            summary_.malformed = summary_.malformed || reader_.Stopped();
            continue;
        }
        const CsvRowResult result = kind_.Row(reader_, *this);
        using Outcome = CsvRowResult::Outcome;
        switch (result.outcome) {
            case Outcome::Blank:
                continue;
            case Outcome::Stopped:
                report_ << fileName_ << ":" << line << ": " << kind_.StopText(stopReason_) << "\n";
                summary_.stopped = true;
                break;
            case Outcome::Added:
                ++summary_.added;
                batch_.Added({line, result.label, reader_.Record(), key_});
                break;
            case Outcome::Refused:
                Refuse(line, result.text + result.label, reader_.Record(), key_);
                break;
            case Outcome::Skipped:
                ++summary_.skipped;
                break;
        }
        if (summary_.stopped)
            break;
        // Units of a number of rows count every row that reached the kind's checks.
        if (units_ == Units::EveryRows)
            AfterRow(false);
    }
    AfterRow(true);
    if (!stopReason_.empty() && !summary_.stopped) {
        const std::string text = kind_.LastUnitStopText(stopReason_);
        if (!text.empty()) {
            report_ << fileName_ << ": " << text << "\n";
            summary_.stopped = true;
        }
    }
    return summary_;
}

}  // namespace kestrel
