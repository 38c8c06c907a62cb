#pragma once
// Whether an open database file is sound and is one of ours: the engine's own check of its
// pages (quick, or full with every index against its table), and whether it has the tables
// every database of this program has. kestrel-admin check reports both; writers (the imports,
// start-up) refuse a file that fails them.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

class CADODataBase;

struct DatabaseFileCheck {
    bool ran = false;                   // the engine could run the check
    std::string reason;                 // why not, when it could not
    std::vector<std::string> problems;  // the engine's findings (at most kMaxProblems)
    bool Sound() const { return ran && problems.empty(); }
    static constexpr int kMaxProblems = 20;
};

// PRAGMA quick_check, or integrity_check when full.
DatabaseFileCheck CheckDatabaseFile(CADODataBase& database, bool full);

// The check before a write (the imports): a file up to wholeCheckBytes gets the quick check of
// the whole file, where it is cheap. A larger one gets the check of what the write touches, so
// that an import of a few lines into ten years of journals does not read every page of the
// file: its size against its header (a file cut off), the schema, and the quick check of each
// of the tables written to (those the file has) with their indexes. The whole file's check is
// kestrel-admin check's. No tables: the whole file. A server keeps its own files: nothing to do.
inline constexpr int64_t kWholeCheckBytes = int64_t{64} << 20;
DatabaseFileCheck CheckBeforeWriting(CADODataBase& database, const std::vector<std::string>& tables,
                                     int64_t wholeCheckBytes = kWholeCheckBytes);

// Whether the database file can be written now, found by writing its header in a transaction
// that is rolled back: the engine makes its journal beside the file then, so a file or a folder
// that cannot be written both show. Empty when it can (or when another program holds the lock
// for the moment, or the database is on a server, which says so at the first write); else the
// reason in plain words, for the log and kestrel-admin. A writer asks once, before its first
// row, instead of failing every row for the same reason.
std::string WhyNotWritable(CADODataBase& database);

enum class DatabaseShape {
    Ours,     // has the tables every database of this program has
    Empty,    // an empty file: no tables at all
    Foreign,  // a database, but without those tables
    Unreadable,
};
DatabaseShape ShapeOf(CADODataBase& database);

// Why the database cannot serve the program, in the program's words, after Connect (connected:
// its result): the engine's reason when it failed, else "" for a database of ours, or that the
// file is empty or another kind of database.
std::string UnusableDatabaseText(CADODataBase& database, bool connected);
// The same for the log and kestrel-admin, in English.
std::string UnusableDatabaseLogText(CADODataBase& database, bool connected);

}  // namespace kestrel
