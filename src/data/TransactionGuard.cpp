/*
 * Keeps a run of database writes all-or-nothing: the constructor begins a transaction, and unless
 * Commit or Rollback ends it first, the destructor rolls it back. When the begin or the commit
 * fails, the engine's code is sorted into a coarse reason, held in failure_, which FailureText
 * turns into a message for the user.
 */
#include "data/TransactionGuard.h"

#include <sqlite3.h>

#include "data/CADODataBase.h"

namespace kestrel {

std::string TransactionFailureText(TransactionFailure reason) {
    switch (reason) {
        case TransactionFailure::None:
            return {};
        case TransactionFailure::Busy:
            return "数据库正被其他程序使用（忙），请稍候再试一次。";
        case TransactionFailure::ReadOnly:
            return "数据库文件是只读的，无法写入：请检查文件和所在文件夹的写权限。";
        case TransactionFailure::Full:
            return "磁盘已满，无法写入数据库：请腾出空间后再试。";
        case TransactionFailure::Damaged:
            return "数据库文件已损坏，无法写入：请用备份恢复后再试。";
        case TransactionFailure::Other:
            break;
    }
    return "数据库无法写入，请稍候再试一次。";
}

TransactionFailure LastEngineFailure(const CADODataBase& db) {
    // The low byte of an SQLite extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
    // becomes 5, SQLITE_BUSY.
    switch (db.LastErrorCode() & 0xff) {
        case SQLITE_OK:
            return TransactionFailure::None;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return TransactionFailure::Busy;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return TransactionFailure::ReadOnly;
        case SQLITE_FULL:
            return TransactionFailure::Full;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return TransactionFailure::Damaged;
        default:
            return TransactionFailure::Other;
    }
}

TransactionGuard::TransactionGuard(CADODataBase& db) : db_(db) {
    active_ = db_.BeginWork() > 0;
    if (!active_) {
        failure_ = LastEngineFailure(db_);
        // The engine may hold no error although nothing began; None would leave the user with an
        // empty message.
        if (failure_ == TransactionFailure::None)
            failure_ = TransactionFailure::Other;  // e.g. not connected
    }
}

TransactionGuard::~TransactionGuard() {
    Rollback();
}

bool TransactionGuard::Commit() {
    if (!active_)
        return false;
    // Cleared before the call, so a later Rollback or the destructor does nothing, whatever
    // CommitWork returns.
    active_ = false;
    if (db_.CommitWork())
        return true;
    failure_ = LastEngineFailure(db_);
    if (failure_ == TransactionFailure::None)
        failure_ = TransactionFailure::Other;
    return false;
}

void TransactionGuard::Rollback() {
    if (!active_)
        return;
    active_ = false;
    db_.RollbackWork();
}

std::string TransactionGuard::FailureText() const {
    return TransactionFailureText(failure_);
}

}  // namespace kestrel
