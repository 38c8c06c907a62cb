#include "core/data/ImportBatch.h"

#include "core/data/CADODataBase.h"

namespace kestrel {

bool StopsImport(TransactionFailure failure) {
    return failure == TransactionFailure::ReadOnly || failure == TransactionFailure::Full ||
           failure == TransactionFailure::Damaged;
}

// The engine's reason for the batch's failure, in the words of kestrel-admin's reports.
std::string ImportBatch::ReasonNow() const {
    return "the import stopped: " +
           EngineReasonLogText(static_cast<int>(database_.LastErrorCode()),
                               database_.LastErrorDescription(), ReasonOriginOf(database_)) +
           "; the rows from this one on were not imported";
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
    if (open_)
        pending_.push_back({line, std::move(label)});
}

void ImportBatch::AfterRow(bool last, std::vector<Row>& lost, std::string& why) {
    if (!open_)
        return;
    ++tried_;
    // The rows after a lost one would only be refused: the batch ends here.
    const bool lostWork = database_.WorkLost();
    if (!last && tried_ < rows_ && !lostWork)
        return;
    open_ = false;
    tried_ = 0;
    failure_ = TransactionFailure::None;
    stopText_.clear();
    std::string stepWhy;
    if (lostWork) {
        failure_ = LastEngineFailure(database_);
        stopText_ = ReasonNow();
        why = database_.LastErrorDescription();
        database_.RollbackWork();
        for (Row& r : pending_) lost.push_back(std::move(r));
    } else if (beforeCommit_ && !beforeCommit_(stepWhy)) {
        database_.RollbackWork();
        why = stepWhy;
        for (Row& r : pending_) lost.push_back(std::move(r));
    } else if (!database_.CommitWork()) {
        failure_ = LastEngineFailure(database_);
        stopText_ = ReasonNow();
        why = database_.LastErrorDescription();
        for (Row& r : pending_) lost.push_back(std::move(r));
    }
    pending_.clear();
}

}  // namespace kestrel
