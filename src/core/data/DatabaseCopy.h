#pragma once
// Moving a shop's database file onto a database server (kestrel-admin copy): every table, the
// monthly journals included, row for row, with the counters kept. Plain C++, no Qt.
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

struct DatabaseCopyResult {
    bool ok = false;
    std::string error;  // why nothing was copied
    // The tables copied with their rows, in the file's table order.
    std::vector<std::pair<std::string, long>> tables;
    long rows = 0;
};

// Copies the database file named by fileConnectionText into the empty database on the server
// named by serverConnectionText (connection texts as CADODataBase takes them).
//
// On the server it all happens in one transaction: the tables of the current schema are made
// with their indexes, each monthly journal the way the ledger makes one, every row is copied
// with its values (counter values too) in the file's row order, and each counter is set so that
// the next row continues after the file's highest number ever given (rows deleted since
// included). Any failure rolls it all back: the server database is left empty.
//
// A column a file's table has beyond the schema's (one the ledger adds to a journal when it first
// needs it) is made on the server with the file's type and copied too.
//
// Refused, with nothing changed: a server database that has tables; a file that lacks a table or
// column of the current schema (upgrade it first) or holds a table this program does not know. The
// file is read in one read transaction, so a posting made meanwhile is either wholly in the copy
// or not at all, and the file is never written.
DatabaseCopyResult CopyDatabaseToServer(const std::string& fileConnectionText,
                                        const std::string& serverConnectionText);

}  // namespace kestrel
