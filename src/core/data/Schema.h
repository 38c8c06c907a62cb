#pragma once
// The tables and columns of the database, defined once. Creating a new database file and the
// test fixtures of older file shapes are both derived from this definition.
#include <string>
#include <vector>

#include "core/data/ColumnType.h"

namespace kestrel {

struct ColumnDef {
    std::string name;
    ColumnType type;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
};

struct IndexDef {
    std::string table;
    std::string name;
    std::vector<std::string> columns;
};

// The administrator's user name.
inline constexpr const char* kAdministrator = "管理员";

// The 50 right columns of table power, in the order of the rights dialog.
const std::vector<std::string>& RightColumns();

// Every table of a current database except the monthly journals, in creation order.
const std::vector<TableDef>& DatabaseTables();
const TableDef* FindTableDef(const std::string& name);
// Whether a database file of an older version may lack the table (upgrade adds it): the
// settings, funds, pictures, print formats, the operation log, the shop's identity and the
// goods moves.
bool OlderFilesMayLack(const std::string& table);
// Indexes that serve the queries on a new database (stock lines, goods keys, partner names).
const std::vector<IndexDef>& DatabaseIndexes();

// Columns of a monthly journal in creation order: stock-in ("input...") or stock-out
// ("output...", which adds inprice and intotal), then no (the autonumber) and the posting key.
std::vector<ColumnDef> JournalColumns(bool stockOut);

// The journal column of a line's posting key: a text made before the line is sent (a form's
// random UUID, an import file's line), under a unique index, so that a posting whose answer was
// lost can be asked after and is never stored twice. Journals of older versions go without it
// until they are upgraded or a keyed line is posted to them; their lines hold none (null).
inline constexpr const char* kPostingKeyColumn = "postkey";
// The name of a journal's unique index over its posting keys.
std::string PostingKeyIndexName(const std::string& journal);

// The INSERT text of the administrator's row in the users table of that definition: the name
// "管理员", an empty password and every right.
std::string AdministratorRowSql(const TableDef& power);

// The table of the shop's identity (one row: id, created).
inline constexpr const char* kShopTable = "shop";
// The table of the stock moved by a change of a goods's category or name: date (when), group,
// goods, spec (the stock line before), newgroup, newgoods (its key after), amount, total (what it
// held).
inline constexpr const char* kGoodsMoveTable = "goodsmove";

// A new identity: 32 random hexadecimal digits.
std::string NewShopIdentity();
// The INSERT text of a new identity row of table shop (a new id, created now in UTC).
std::string ShopIdentityRowSql();

// Creates a new database file with the given tables and indexes, the administrator's row in
// power (empty password) when power is among them and a new identity when shop is. Refuses an
// existing file. The file is built under a temporary name and renamed into place, so a half-made
// file never appears under the path. Returns false with a message in error on failure.
bool CreateDatabaseFile(const std::string& path, const std::vector<TableDef>& tables,
                        const std::vector<IndexDef>& indexes, std::string* error = nullptr);
// A new database of the current shape: a file, or (for a server connection text, see
// CADODataBase.h) the schema of an empty database on a server.
bool CreateNewDatabase(const std::string& path, std::string* error = nullptr);

// Creates the tables and indexes (and the administrator's and the identity's rows) in an empty
// database on a server, in one transaction, together with the domains datetime (dates as the ISO
// text) and yesno (-1/0) the server engine tells those columns by. Refuses a database that has
// tables.
bool CreateServerDatabase(const std::string& connectionText, const std::vector<TableDef>& tables,
                          const std::vector<IndexDef>& indexes, std::string* error = nullptr);
// The statements of CreateServerDatabase without those rows, to run in a
// transaction of the caller's (the copy of a database file onto a server).
std::string ServerSchemaSql(const std::vector<TableDef>& tables,
                            const std::vector<IndexDef>& indexes);

}  // namespace kestrel
