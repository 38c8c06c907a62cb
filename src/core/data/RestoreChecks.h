#pragma once
// What a restore reads from two database files before it puts one in place of the other:
// whether a file is a database of this program at all, which shop it belongs to, and whether
// the database holds work that the backup does not (so that restoring would lose it). Read
// through the engine's own connection, on files only (a server keeps its own backups).
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

struct ShopFileFacts {
    // Why the file is not a database of this program, in plain words (empty: it is one).
    std::string problem;
    // The shop's identity; empty for a file made before shops had one.
    std::string identity;
};

// A database of this program has the tables of the schema with their columns, except what
// `upgrade` adds to an older file (tables an older version did not have, columns that are not
// counters), and the administrator's row in power.
ShopFileFacts ReadShopFileFacts(sqlite3* db);

// Marks of what later work changes in a database: for each monthly journal and the log, its
// rows and highest row id; each counter (table paper and the engine's autonumber record); and
// a digest of the stock table. Compared between two files, never file times (a copy of a file
// has a new time and the same content).
struct ContentMarks {
    struct Rows {
        int64_t count = 0;
        int64_t highest = 0;
    };
    std::map<std::string, Rows> rows;         // journals and the log, by table name
    std::map<std::string, int64_t> counters;  // "paper.input", "counter warehouse", ...
    uint64_t stockDigest = 0;                 // the stock table's rows, in row order
    std::string error;                        // why they could not be read (empty: read)
};
ContentMarks ReadContentMarks(sqlite3* db);

// What the database holds that the backup does not, one plain text per table or counter
// ("input202601: 35 lines after the backup"); empty when restoring the backup loses nothing.
std::vector<std::string> WorkNotInBackup(const ContentMarks& database, const ContentMarks& backup);

}  // namespace kestrel
