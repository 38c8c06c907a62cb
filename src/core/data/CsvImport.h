#pragma once
// The one loop of every CSV import (goods, partners, modes, vouchers): it reads the header and
// the records, hands each record to the kind's part (which parses, checks and writes it), keeps
// the units of rows that commit together, counts, and reports each refused row as
// "FILE:LINE: TEXT". A unit the engine could not save is reported row by row; when the
// database cannot take writes any more (a full disk, a read-only or damaged file: StopsImport)
// the import says so at the row after it and stops, since every row after it would fail the
// same way. When the connection to a database server goes, a kind whose rows carry posting keys
// (WaitsForTheServer) refuses nothing for it: the import waits for the server (a bounded time,
// ServerReconnectWait), tells by the keys whether the unit the connection took was saved, posts
// it again if it was not, and goes on; a server that stays away stops it at the first row whose
// fate is not known ("FILE:LINE: the import stopped at line N: ..."). What it says of its
// course is written "FILE: line N: TEXT", never as a refusal. A row is said refused only once
// that is its outcome.
#include <iosfwd>
#include <string>
#include <vector>

#include "core/data/Csv.h"
#include "core/data/ImportBatch.h"

namespace kestrel {

class CADODataBase;
class CsvImport;

struct CsvImportSummary {
    long added = 0;
    long refused = 0;
    // Rows passed over because their key shows them written already (vouchers' posting keys).
    long skipped = 0;
    // The file could not be read as a whole: no header, an unknown, repeated or missing
    // column, or reading stopped early (a quote left open, an over-long record).
    bool malformed = false;
    // A unit of rows could not be saved (a full disk, a read-only file), or the server was lost
    // and did not come back in time: the import said why and stopped; the rows after it were
    // not imported.
    bool stopped = false;
    // The row where the import stopped for a lost server (0: it did not): neither it nor the
    // rows after it are counted.
    long stoppedAt = 0;
};

// What the kind's part made of one record.
struct CsvRowResult {
    enum class Outcome {
        Added,    // written (committed with its unit, or alone)
        Refused,  // nothing of it written; text says why
        Skipped,  // written before (its key is in the database)
        Blank,    // a record without content: passed over, not counted
        Stopped,  // the unit before it stopped the import (CsvImport::EnterUnit); not counted
    };
    Outcome outcome = Outcome::Refused;
    std::string text;
    // Put after the text of each message about the row: " (category / name)".
    std::string label;

    static CsvRowResult Added(std::string label = {}) {
        return {Outcome::Added, {}, std::move(label)};
    }
    static CsvRowResult Refused(std::string text, std::string label = {}) {
        return {Outcome::Refused, std::move(text), std::move(label)};
    }
    static CsvRowResult Skipped() { return {Outcome::Skipped, {}, {}}; }
    static CsvRowResult Blank() { return {Outcome::Blank, {}, {}}; }
    static CsvRowResult Stopped() { return {Outcome::Stopped, {}, {}}; }
};

// Whether every field of the record just read is empty (a line of commas).
bool RecordIsBlank(const CsvReader& reader);

// The per-kind part of an import: what a row is and how it is written.
class CsvImportKind {
public:
    virtual ~CsvImportKind() = default;

    // Once the header is read: what it lacks for this kind, each one message (any of them
    // refuses the whole file). Otherwise the kind gets ready (finds its columns, reads lists).
    virtual std::vector<std::string> Begin(const CsvReader& reader) = 0;
    // The key of the record just read (also of one the reader refused), kept with its refusal.
    virtual std::string KeyOf(const CsvReader&) { return {}; }
    // Parses, checks and writes one record. A kind whose rows commit in units enters one
    // (CsvImport::JoinUnit, EnterUnit) before its first write.
    virtual CsvRowResult Row(const CsvReader& reader, CsvImport& import) = 0;
    // A refused row, as reported (the record as the file holds it and its key).
    virtual void Refused(long /*line*/, const std::string& /*text*/,
                         const std::vector<std::string>& /*record*/, const std::string& /*key*/) {}

    // Run in the unit's transaction just before its commit; false (with why) fails the unit.
    virtual bool BeforeCommit(std::string& /*why*/) { return true; }
    // A unit ended, committed or not (or a row was committed alone).
    virtual void UnitClosed() {}
    // A unit ended and nothing of it was saved, as far as the commit said. The kind may find
    // that it was saved after all (a commit whose answer was lost): its rows then stay added.
    // Otherwise text is what each of its rows is refused with (why: the engine's words).
    struct LostUnit {
        bool savedAfterAll = false;
        std::string text;
    };
    virtual LostUnit UnitLost(const std::vector<ImportBatch::Row>& rows,
                              const std::string& why) = 0;

    // Whether the import waits for a server it lost and goes on (ServerReconnectWait): the
    // kind's rows carry keys that tell whether a unit whose commit's answer was lost was saved
    // (UnitLost), and a row or unit that was not is posted again. Otherwise the unit's rows are
    // refused, as after any other failure.
    virtual bool WaitsForTheServer() const { return false; }

    // The message at the row where the import stops (reason: the engine's, in plain words).
    virtual std::string StopText(const std::string& reason) const {
        return "the import stopped: " + reason + "; the rows from this one on were not imported";
    }
    // The message when the file's last unit stopped the import (none: said by its rows alone).
    virtual std::string LastUnitStopText(const std::string& /*reason*/) const { return {}; }
};

class CsvImport {
public:
    // How the units of rows end: after a number of rows (each row nests in the unit as a
    // savepoint), or where the unit's key changes (the rows of one voucher).
    enum class Units { EveryRows, ByKey };

    CsvImport(CADODataBase& database, std::istream& in, std::vector<CsvColumn> columns,
              const std::string& fileName, std::ostream& report, CsvImportKind& kind,
              Units units = Units::EveryRows, size_t unitRows = ImportBatch::kDefaultRows);
    CsvImport(const CsvImport&) = delete;
    CsvImport& operator=(const CsvImport&) = delete;

    CsvImportSummary Run();

    // For the kind's part, while it handles a row:
    long Line() const { return line_; }
    const std::string& Key() const { return key_; }
    // Whether the row is written in an open unit (rather than committed alone: inside a
    // caller's transaction, or when no transaction could be begun).
    bool UnitOpen() const { return batch_.Open(); }
    enum class Entry { Continued, Began, Stopped };
    // The open unit, or a new one (Units::EveryRows).
    Entry JoinUnit();
    // The unit of key (Units::ByKey): the open one when it has that key, otherwise the open
    // one ends and a new one begins. An empty key is a unit of its own. Stopped when the unit
    // that ended stopped the import: the row must not be written.
    Entry EnterUnit(const std::string& key);
    // After a write: a unit whose transaction the engine lost ends here, its rows refused.
    void EndUnitIfLost();
    const std::string& FileName() const { return fileName_; }

private:
    void Refuse(long line, const std::string& text, const std::vector<std::string>& record,
                const std::string& key);
    void AfterRow(bool last);
    void ReportLost(bool saved);
    CsvRowResult HandleRow();

    // A lost server (WaitsForTheServer): the connection is gone now.
    bool ServerGone() const;
    std::string ServerReason() const;
    // Waits, up to the bound, for the server to answer again; the wait is reported at line.
    bool WaitForServer(long line);
    // A unit lost with the server: once it answers again, its first key tells whether it was
    // saved; if not, its rows are posted again. Stops the import when the server stays away.
    void RecoverLostUnit(std::vector<ImportBatch::Row> rows);
    // Posts the rows of a lost unit again and commits them; false (nothing of them saved) when
    // the server was lost again.
    bool PostAgain(const std::vector<ImportBatch::Row>& rows);
    void StopForServer(long line);

    CADODataBase& database_;
    CsvReader reader_;
    const std::string& fileName_;
    std::ostream& report_;
    CsvImportKind& kind_;
    Units units_;
    ImportBatch batch_;
    std::string unitKey_;  // the key of the open unit (Units::ByKey)
    std::string key_;      // the key of the record being handled
    CsvImportSummary summary_;
    // Why the import stops (the engine's reason): a unit failed because the database cannot
    // take writes. Empty while it goes on.
    std::string stopReason_;
    std::vector<ImportBatch::Row> lost_;
    std::string lostWhy_;

    std::vector<CsvColumn> columns_;  // for the rows posted again
    long line_ = 0;                   // the line of the row being handled
    bool recovering_ = false;         // a lost unit is being put right
    bool lostAgain_ = false;          // ... and the server was lost again meanwhile
    bool recovered_ = false;          // the server came back while the row was handled
    bool stopSaid_ = false;           // the stop for a lost server has been reported
};

}  // namespace kestrel
