#include "core/data/ImportBatch.h"

#include "core/data/CADODataBase.h"

namespace kestrel {

bool StopsImport(TransactionFailure failure) {
    return failure == TransactionFailure::ReadOnly || failure == TransactionFailure::Full ||
           failure == TransactionFailure::Damaged;
}

// The engine's reason for the batch's failure, in the words of kestrel-admin's reports.
void ImportBatch::RecordReason() {
    failure_ = LastEngineFailure(database_);
    reason_ = EngineReasonLogText(static_cast<int>(database_.LastErrorCode()),
                                  database_.LastErrorDescription(), ReasonOriginOf(database_));
    stopText_ = "the import stopped: " + reason_ + "; the rows from this one on were not imported";
}

ImportBatch::ImportBatch(CADODataBase& database, size_t rows)
    : database_(database), rows_(rows ? rows : 1) {}

ImportBatch::~ImportBatch() {
    std::vector<Row> lost;
    std::string why;
    AfterRow(true, lost, why);
}

void ImportBatch::BeforeRow() {
    if (open_)
        return;
    // Only a batch of its own: inside a caller's transaction the rows are the caller's.
    if (database_.TransactionLevel() == 0 && database_.BeginWork() == 1)
        open_ = true;
}

void ImportBatch::Added(long line, std::string label) {
    Added(Row{line, std::move(label), {}, {}});
}

void ImportBatch::Added(Row row) {
    if (open_)
        pending_.push_back(std::move(row));
}

bool ImportBatch::AfterRow(bool last, std::vector<Row>& lost, std::string& why) {
    if (!open_)
        return true;
    ++tried_;
    // The rows after a lost one would only be refused: the batch ends here.
    const bool lostWork = database_.WorkLost();
    if (!last && tried_ < rows_ && !lostWork)
        return true;
    open_ = false;
    tried_ = 0;
    failure_ = TransactionFailure::None;
    stopText_.clear();
    reason_.clear();
    std::string stepWhy;
    bool saved = true;
    if (lostWork) {
        RecordReason();
        why = database_.LastErrorDescription();
        database_.RollbackWork();
        saved = false;
    } else if (beforeCommit_ && !beforeCommit_(stepWhy)) {
        database_.RollbackWork();
        why = stepWhy;
        saved = false;
    } else if (!database_.CommitWork()) {
        RecordReason();
        why = database_.LastErrorDescription();
        saved = false;
    }
    if (!saved)
        for (Row& r : pending_) lost.push_back(std::move(r));
    pending_.clear();
    return saved;
}

}  // namespace kestrel
