#pragma once
// One transaction on the data connection, for every writer: it rolls back unless committed, so
// that an early return can never leave half a write behind.
//
//   TransactionGuard tx(db);
//   if (!tx.Active()) return Fail(tx.FailureReason());   // the engine refused to begin
//   ... writes, returning early on failure ...
//   if (!tx.Commit()) return Fail(tx.FailureReason());   // nothing was made durable
//
// Inside an open transaction the guard is a savepoint (CADODataBase::BeginWork nests).
#include <string>

namespace kestrel {

class CADODataBase;

// Why a transaction could not begin or commit, as the engine reported it.
enum class TransactionFailure {
    None,
    Busy,      // another program held the database's write lock past the wait
    ReadOnly,  // the database file or its folder cannot be written
    Full,      // the disk (or a size limit) is full
    Damaged,   // the database file is damaged
    Other,
};

// The reason of the data connection's last engine error.
TransactionFailure LastEngineFailure(const CADODataBase& db);

class TransactionGuard {
public:
    explicit TransactionGuard(CADODataBase& db);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // True while the transaction is open (it began and was neither committed nor rolled back).
    bool Active() const { return active_; }
    // True when the engine committed; otherwise the transaction has been rolled back and
    // FailureReason() tells why. False as well when the transaction never began.
    bool Commit();
    void Rollback();

    // Why the begin or the commit failed (None while neither did).
    TransactionFailure FailureReason() const { return failure_; }
    // What the user is told: the engine's reason in plain words and what to do (EngineErrors.h),
    // never the connection text. Empty while nothing failed.
    const std::string& FailureText() const { return failureText_; }

private:
    void RecordFailure();

    CADODataBase& db_;
    bool active_ = false;
    TransactionFailure failure_ = TransactionFailure::None;
    std::string failureText_;
};

}  // namespace kestrel
