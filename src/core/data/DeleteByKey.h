#pragma once
// Deleting the one row of a key: the row is selected by its key, made sure of, and deleted over
// the same row set, so that every table's delete reads and refuses alike. Inside the caller's
// transaction the lookup and the delete are under its write lock (a check the caller made in it
// still holds at the delete); outside one the delete commits by itself.
#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class CADODataBase;
class CADORecordset;

struct RowKey {
    std::string query;                    // selects the rows of the key
    std::vector<std::string> parameters;  // its parameter values
    // Of the rows selected, the first that holds exactly this text in this column (the engine's
    // own comparison may fold case); none named: the first row.
    const char* exactColumn = nullptr;
    std::string exactText;
};

enum class DeleteOutcome {
    Deleted,
    NotFound,    // no row has the key
    Unreadable,  // the rows could not be selected
    Failed,      // the engine refused the delete
};

// Deletes the row of key. read, when given, is called on the row just before it goes (for what
// the caller reports or logs of it).
DeleteOutcome DeleteRowByKey(CADODataBase& db, const RowKey& key,
                             const std::function<void(CADORecordset&)>& read = {});

}  // namespace kestrel
