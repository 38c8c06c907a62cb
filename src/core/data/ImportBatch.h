#pragma once
// The rows of an import committed together, up to a batch's worth at a time, instead of one
// durable commit per row. Each row's own transaction (a form's write) nests inside the batch as
// a savepoint, so a refused row is rolled back alone. A row counts as added once its batch is
// committed: when a commit fails, the batch's rows are handed back as not added, with the
// engine's reason, and nothing of them is in the file. A batch whose transaction the engine lost
// (a full disk, an I/O error: CADODataBase::WorkLost) ends at the row that lost it, the same way.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/data/TransactionGuard.h"

namespace kestrel {

class CADODataBase;

// Whether an import stops after a unit of its rows failed in the engine for this reason: the
// database cannot take writes (a read-only file or folder, a full disk, a damaged file), so
// every row after it would fail the same way. After a busy lock, or a lost connection that the
// next unit makes anew, the import goes on.
bool StopsImport(TransactionFailure failure);

class ImportBatch {
public:
    static constexpr size_t kDefaultRows = 1000;
    explicit ImportBatch(CADODataBase& database, size_t rows = kDefaultRows);
    ~ImportBatch();  // an open batch is committed
    ImportBatch(const ImportBatch&) = delete;
    ImportBatch& operator=(const ImportBatch&) = delete;

    struct Row {
        long line = 0;
        std::string label;
        // The row as the file holds it and its posting key, where the import keeps them (a file
        // of refused rows is written from them).
        std::vector<std::string> record;
        std::string key;
    };
    // A step run in the batch's transaction just before each commit (writing what the batch's
    // rows counted in memory). When it fails the batch is rolled back: its rows are handed back
    // as not added, with the step's reason.
    void SetBeforeCommit(std::function<bool(std::string& why)> step) {
        beforeCommit_ = std::move(step);
    }
    // Whether the rows are being added in an open batch (not each committed alone).
    bool Open() const { return open_; }
    // Before a row: opens a batch when none is open. When no transaction can be begun, the row's
    // own transaction commits it alone, as without a batch.
    void BeforeRow();
    // A row added in the open batch (or committed alone).
    void Added(long line, std::string label);
    void Added(Row row);
    // Commits when the batch has had its rows (added or refused), or always when last is set; a
    // lost batch ends at once. The rows a failed commit lost are appended to lost, and why says
    // why. False when a batch ended and nothing of it was saved.
    bool AfterRow(bool last, std::vector<Row>& lost, std::string& why);
    // Why the last batch that ended failed in the engine (None when it committed or failed in
    // its own step before the commit). An import stops there: every row after it would fail
    // the same way (StopText).
    TransactionFailure Failure() const { return failure_; }
    // What an import reports when it stops at a row after a failed batch: the engine's reason,
    // and that the rows from that one on were not imported.
    std::string StopText() const { return stopText_; }
    // The engine's reason alone, in the words of kestrel-admin's reports (empty as StopText is).
    const std::string& Reason() const { return reason_; }

private:
    void RecordReason();
    CADODataBase& database_;
    size_t rows_;
    bool open_ = false;
    size_t tried_ = 0;  // rows of the open batch, added or refused
    std::vector<Row> pending_;
    TransactionFailure failure_ = TransactionFailure::None;
    std::string stopText_;
    std::string reason_;
    std::function<bool(std::string& why)> beforeCommit_;
};

}  // namespace kestrel
