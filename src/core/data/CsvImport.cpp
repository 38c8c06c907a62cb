#include "core/data/CsvImport.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <thread>

#include "core/data/CADODataBase.h"
#include "core/data/Engine.h"
#include "core/data/EngineErrors.h"
#include "core/data/ServerSession.h"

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
      reader_(in, columns),
      fileName_(fileName),
      report_(report),
      kind_(kind),
      units_(units),
      // A unit of one key ends where the key changes, however many rows it has.
      batch_(database, units == Units::ByKey ? static_cast<size_t>(-1) : unitRows),
      columns_(std::move(columns)) {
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
    if (recovering_) {
        // Lost again while its rows were being posted again: that round starts over.
        lostAgain_ = true;
        lost_.clear();
        return;
    }
    if (kind_.WaitsForTheServer() && ServerGone() && !lost_.empty()) {
        // Nothing of the unit is refused for a connection that went: it is told by its key,
        // once the server answers, whether it was saved, and posted again if it was not.
        std::vector<ImportBatch::Row> rows = std::move(lost_);
        lost_.clear();
        RecoverLostUnit(std::move(rows));
        return;
    }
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

bool CsvImport::ServerGone() const {
    const std::shared_ptr<engine::Connection> connection = database_.EngineConnection();
    return connection && connection->ConnectionLost();
}

std::string CsvImport::ServerReason() const {
    return EngineReasonLogText(static_cast<int>(database_.LastErrorCode()),
                               database_.LastErrorDescription(), ReasonOrigin::Server);
}

bool CsvImport::WaitForServer(long line) {
    using Clock = std::chrono::steady_clock;
    const int bound = CurrentServerSessionSettings().reconnectWaitSeconds;
    const Clock::time_point start = Clock::now();
    bool told = false;
    for (int round = 0;; ++round) {
        // A read transaction makes the connection again, or says that it cannot be made.
        if (database_.BeginRead() > 0) {
            database_.RollbackWork();
            if (told) {
                char waited[32];
                std::snprintf(waited, sizeof waited, "%.1f",
                              std::chrono::duration<double>(Clock::now() - start).count());
                report_ << fileName_ << ": line " << line
                        << ": the database server answers again after " << waited
                        << " s; the import goes on\n";
            }
            return true;
        }
        const double waited = std::chrono::duration<double>(Clock::now() - start).count();
        if (!told) {
            // Not a refusal, so not written as one ("FILE:LINE: TEXT").
            report_ << fileName_ << ": line " << line << ": " << ServerReason()
                    << "; waiting up to " << bound << " s for the database server "
                    << "(ServerReconnectWait)\n";
            told = true;
        }
        if (waited >= bound)
            return false;
        const double pause = std::min({0.25 * (1 << std::min(round, 3)), bound - waited, 2.0});
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    }
}

void CsvImport::StopForServer(long line) {
    if (stopSaid_)
        return;
    stopSaid_ = true;
    stopReason_ = ServerReason();
    summary_.stopped = true;
    summary_.stoppedAt = line;
    report_ << fileName_ << ":" << line << ": the import stopped at line " << line
            << ": the database server did not answer again within "
            << CurrentServerSessionSettings().reconnectWaitSeconds
            << " s; this line and the lines after it were not imported (import the file again "
               "once the server is back: the lines saved before are skipped)\n";
}

void CsvImport::RecoverLostUnit(std::vector<ImportBatch::Row> rows) {
    const long first = rows.front().line;
    // A unit that keeps failing with the connection is not posted again for ever.
    for (int round = 0; round < 5; ++round) {
        if (!WaitForServer(first))
            break;
        recovered_ = true;
        const CsvImportKind::LostUnit verdict = kind_.UnitLost(rows, lostWhy_);
        if (verdict.savedAfterAll)
            return;
        if (ServerGone())
            continue;  // it could not be told: the server went again
        report_ << fileName_ << ": line " << first << ": not saved when the connection went; its "
                << rows.size() << " lines are posted again\n";
        if (PostAgain(rows))
            return;
    }
    // Whether the unit was saved is not known: its rows are neither posted nor refused.
    summary_.added -= static_cast<long>(rows.size());
    StopForServer(first);
}

bool CsvImport::PostAgain(const std::vector<ImportBatch::Row>& rows) {
    // The rows as the file holds them, read again; each keeps its line and key.
    std::ostringstream text;
    WriteCsvRecord(text, reader_.Header());
    for (const ImportBatch::Row& row : rows) WriteCsvRecord(text, row.record);
    std::istringstream in(text.str());
    CsvReader again(in, columns_);
    if (!again.ReadHeader())
        return false;
    // In one unit of their own, begun first: none of them may commit alone, which the key of the
    // first could not tell of.
    batch_.BeforeRow();
    if (!batch_.Open())
        return false;
    const std::string key = key_;
    const long line = line_;
    recovering_ = true;
    lostAgain_ = false;
    std::vector<std::pair<const ImportBatch::Row*, CsvRowResult>> outcomes;
    for (const ImportBatch::Row& row : rows) {
        if (again.Next() != CsvReader::Status::Record)
            break;
        key_ = row.key;
        line_ = row.line;
        CsvRowResult result = kind_.Row(again, *this);
        if (lostAgain_ || (result.outcome == CsvRowResult::Outcome::Refused && ServerGone())) {
            lostAgain_ = true;
            break;
        }
        if (result.outcome == CsvRowResult::Outcome::Added)
            batch_.Added({row.line, result.label, row.record, row.key});
        outcomes.emplace_back(&row, std::move(result));
    }
    key_ = key;
    line_ = line;
    std::vector<ImportBatch::Row> lost;
    std::string why;
    const bool saved = batch_.AfterRow(true, lost, why) && !lostAgain_;
    recovering_ = false;
    if (!batch_.Open())
        kind_.UnitClosed();
    if (!saved)
        return false;
    // Committed: what became of each row is final now.
    for (auto& [row, result] : outcomes) {
        switch (result.outcome) {
            case CsvRowResult::Outcome::Added:
                break;
            case CsvRowResult::Outcome::Refused:
                --summary_.added;
                Refuse(row->line, result.text + result.label, row->record, row->key);
                break;
            case CsvRowResult::Outcome::Skipped:
                --summary_.added;
                ++summary_.skipped;
                break;
            default:
                --summary_.added;
                break;
        }
    }
    return true;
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

// The kind's part on the record just read. A row that failed because the connection to the
// server went is not refused for it: once the server answers again (and a unit lost with it is
// put right) the row is handled again.
CsvRowResult CsvImport::HandleRow() {
    for (int round = 0;; ++round) {
        recovered_ = false;
        CsvRowResult result = kind_.Row(reader_, *this);
        // (Inside a caller's transaction the rows are the caller's: nothing is waited for.)
        if (stopSaid_ || result.outcome != CsvRowResult::Outcome::Refused ||
            !kind_.WaitsForTheServer() || database_.TransactionLevel() > (batch_.Open() ? 1 : 0))
            return result;
        if (!ServerGone() && !recovered_)
            return result;  // refused for what it is
        if (ServerGone()) {
            EndUnitIfLost();  // a unit lost under the row is put right first
            if (stopSaid_)
                return result;
            if (ServerGone() && !WaitForServer(line_)) {
                StopForServer(line_);
                return result;
            }
        }
        if (round == 5) {
            StopForServer(line_);
            return result;
        }
    }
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
        if (stopSaid_)
            break;
        if (!stopReason_.empty()) {
            report_ << fileName_ << ":" << line << ": " << kind_.StopText(stopReason_) << "\n";
            summary_.stopped = true;
            break;
        }
        key_ = kind_.KeyOf(reader_);
        line_ = line;
        if (status == CsvReader::Status::Refused) {
            Refuse(line, reader_.Error(), reader_.Record(), key_);
            summary_.malformed = summary_.malformed || reader_.Stopped();
            continue;
        }
        const CsvRowResult result = HandleRow();
        if (stopSaid_)
            break;  // the server was lost and did not come back: said at the row it stopped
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
