/*
 * Wraps one unit of work on the data connection and keeps the reason when it cannot begin or
 * commit. The constructor begins, Commit ends the work, and the destructor calls Rollback, which
 * does nothing once active_ is false. Both failure paths go through RecordFailure, which reads the
 * connection's last error and so must run before another database call.
 */
#include "core/data/TransactionGuard.h"

#include <sqlite3.h>

#include "core/data/CADODataBase.h"
#include "core/data/EngineErrors.h"

namespace kestrel {

TransactionFailure LastEngineFailure(const CADODataBase& db) {
    // The low byte is SQLite's primary code: the extended busy code 517 gives 517 & 255 = 5,
    // SQLITE_BUSY.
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

void TransactionGuard::RecordFailure() {
    failure_ = LastEngineFailure(db_);
    if (failure_ == TransactionFailure::None) {
        failure_ = TransactionFailure::Other;  // e.g. not connected
        failureText_ = "数据库没有打开";
        return;
    }
    failureText_ =
        EngineReasonText(int(db_.LastErrorCode()), db_.LastErrorDescription(), ReasonOriginOf(db_));
}

TransactionGuard::TransactionGuard(CADODataBase& db) : db_(db) {
    active_ = db_.BeginWork() > 0;
    if (!active_)
        RecordFailure();
}

TransactionGuard::~TransactionGuard() {
    Rollback();
}

bool TransactionGuard::Commit() {
    if (!active_)
        return false;
    // Cleared before the engine call, so the destructor does not try to end the same work again.
    active_ = false;
    if (db_.CommitWork())
        return true;
    RecordFailure();
    return false;
}

void TransactionGuard::Rollback() {
    if (!active_)
        return;
    active_ = false;
    db_.RollbackWork();
}

}  // namespace kestrel
