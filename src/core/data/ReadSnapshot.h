#pragma once
// Reads of one moment: a check or a report that reads many tables while another program posts
// sees either all of a posting or none of it. On the server a REPEATABLE READ READ ONLY
// transaction, on the file a read transaction (which keeps writers waiting only while it lasts);
// neither takes the write lock.
//
//   ReadSnapshot snapshot(db);
//   if (!snapshot.Active()) return Fail(db.LastErrorDescription());
//   ... reads ...
#include "core/data/CADODataBase.h"

namespace kestrel {

class ReadSnapshot {
public:
    explicit ReadSnapshot(CADODataBase& db) : db_(db), active_(db.BeginRead() > 0) {}
    ~ReadSnapshot() {
        // Nothing was written: ending it either way is the same, and a rollback cannot fail.
        if (active_)
            db_.RollbackWork();
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    bool Active() const { return active_; }

private:
    CADODataBase& db_;
    bool active_;
};

}  // namespace kestrel
