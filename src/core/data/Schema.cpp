/*
 * Keeps the database's shape as plain lists of tables, columns and indexes, and turns them into a
 * new database. CreateNewDatabase hands the same lists either to CreateDatabaseFile, which builds
 * an SQLite file under a temporary name and links it into place when complete, or to
 * CreateServerDatabase, which gathers one SQL text and runs it in a transaction on an empty server
 * database. Both add the administrator's row and the shop's identity. The restore checks measure
 * files against the same lists, so a change to them affects existing files as well as new ones.
 */
#include "core/data/Schema.h"

#include "core/data/JournalColumn.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "core/data/AuditTrail.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Engine.h"
#include "core/data/FileSync.h"
#include "core/data/SchemaInTransaction.h"
#include "core/data/SqliteConnection.h"

namespace kestrel {

namespace {

using T = ColumnType;

std::vector<ColumnDef> TextColumns(std::initializer_list<const char*> names) {
    std::vector<ColumnDef> cols;
    for (const char* n : names) cols.push_back({n, T::Text});
    return cols;
}

std::vector<ColumnDef> Concat(std::vector<ColumnDef> a, const std::vector<ColumnDef>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Shared by clientin and clientout, so a column added here appears in both.
std::vector<ColumnDef> PartnerColumns() {
    return Concat(TextColumns({"name", "user", "duty", "phone1", "phone2", "mobile1", "mobile2",
                               "call", "fax", "zip", "address", "bank", "account", "tax", "site",
                               "email1", "email2"}),
                  {{"clientid", T::Long}});
}

std::vector<ColumnDef> FundColumns() {
    return {{"no", T::AutoNumber}, {"clientid", T::Text}, {"date", T::Date},  {"total", T::Double},
            {"remark", T::Text},   {"dz", T::Integer},    {"dzdate", T::Date}};
}

// Shared by print_input and print_output. The names stand for columns that each hold a yes or no,
// not the value itself.
std::vector<ColumnDef> PrintColumns() {
    std::vector<ColumnDef> cols;
    for (const char* n : {"group", "goods", "number", "spec", "spec1", "price", "amount", "unit",
                          "total", "remark"})
        cols.push_back({n, T::YesNo});
    return cols;
}

// The rights come from RightColumns, so a name added there becomes a column of power in new
// databases, and AdministratorRowSql grants it without a change of its own.
std::vector<ColumnDef> PowerColumns() {
    std::vector<ColumnDef> cols = {{"user", T::Text}, {"password", T::Text}};
    for (const auto& r : RightColumns()) cols.push_back({r, T::YesNo});
    return cols;
}

}  // namespace

// Each entry is a column name in power, so renaming one changes the schema. The list is built on
// the first call, and the returned reference stays valid until the program ends.
const std::vector<std::string>& RightColumns() {
    static const std::vector<std::string> r = {"input",
                                               "output",
                                               "name",
                                               "client",
                                               "goods",
                                               "taster",
                                               "fund",
                                               "mode",
                                               "prnt",
                                               "power",
                                               "misc",
                                               "stocks",
                                               "alarm",
                                               "inquire",
                                               "gather",
                                               "paper",
                                               "indetail",
                                               "outdetail",
                                               "inclientgather",
                                               "inclientdetail",
                                               "ingoodsgather",
                                               "ingoodsdetail",
                                               "inclientgoodsgather",
                                               "inclientgoodsdetail",
                                               "outclientgather",
                                               "outclientdetail",
                                               "outgoodsgather",
                                               "outgoodsdetail",
                                               "outclientgoodsgather",
                                               "outclientgoodsdetail",
                                               "gainclientgather",
                                               "gainclientdetail",
                                               "gaingoodsgather",
                                               "gaingoodsdetail",
                                               "gainclientgoodsgather",
                                               "gainclientgoodsdetail",
                                               "gainday",
                                               "gainmonth",
                                               "gainyear",
                                               "stocksnum",
                                               "stocksvalue",
                                               "graphday",
                                               "graphmonth",
                                               "graphyear",
                                               "inputundo",
                                               "outputundo",
                                               "stockprice",
                                               "stockamount",
                                               "seller",
                                               "wasteaccount"};
    return r;
}

// Built on the first call and then kept, which lets FindTableDef hand out pointers into it.
// ReadShopFileFacts refuses a file that lacks a listed table unless OlderFilesMayLack names it, so
// a new table has to be entered there too or older files are no longer accepted. It also refuses a
// table without its AutoNumber column, so adding one to an existing table shuts out files made
// before. Monthly journals are not listed; JournalColumns gives their shape.
const std::vector<TableDef>& DatabaseTables() {
    static const std::vector<TableDef> tables = {
        {"goods",
         {{"goodsid", T::Long},
          {"group", T::Text},
          {"name", T::Text},
          {"number", T::Text},
          {"entry", T::Text},
          {"unit", T::Text},
          {"limitup", T::Double},
          {"limitdown", T::Double},
          {"location", T::Text},
          {"remark", T::Text},
          {"inprice", T::Double},
          {"outprice", T::Double}}},
        {"goodsimage", {{"no", T::AutoNumber}, {"id", T::Long}, {"path", T::Text}}},
        {"warehouse",
         {{"no", T::AutoNumber},
          {"group", T::Text},
          {"goods", T::Text},
          {"spec", T::Text},
          {"unit", T::Text},
          {"amount", T::Double},
          {"total", T::Double}}},
        {"clientin", PartnerColumns()},
        {"clientout", PartnerColumns()},
        {"fundin", FundColumns()},
        {"fundout", FundColumns()},
        {"modein", {{"name", T::Text}}},
        {"modeout", {{"name", T::Text}}},
        {"taster", Concat({{"person", T::Integer}}, TextColumns({"name", "duty", "mobile", "phone1",
                                                                 "phone2", "email", "remark"}))},
        {"name", TextColumns({"name", "address", "zip", "phone"})},
        {"power", PowerColumns()},
        {"decimal",
         {{"amount", T::Integer},
          {"price", T::Integer},
          {"spec", T::YesNo},
          {"paper1", T::YesNo},
          {"user", T::YesNo},
          {"stocks_minus", T::YesNo},
          {"havepaper", T::YesNo},
          {"stocks_zero", T::YesNo},
          {"stocks_location", T::YesNo},
          {"stocks_close", T::YesNo}}},
        {"misc", {{"soundpath", T::Text}, {"alarmstartup", T::YesNo}}},
        {"paper",
         {{"input", T::Long},
          {"output", T::Long},
          {"clientin", T::Long},
          {"clientout", T::Long},
          {"goodsid", T::Long}}},
        {"print_input", PrintColumns()},
        {"print_output", PrintColumns()},
        {"log",
         {{"operate", T::Text},
          {"date", T::Date},
          {"date1", T::Date},
          {"group", T::Text},
          {"goods", T::Text},
          {"spec", T::Text},
          {"amount1", T::Double},
          {"total1", T::Double},
          {"amount", T::Double},
          {"total", T::Double}}},
        // One row: the identity the shop's database was given when it was made (kept by its
        // backups and copies, added by an upgrade to older files), so that a restore can tell
        // another shop's file from this one's.
        {"shop", {{"id", T::Text}, {"created", T::Date}}},
        // A goods whose category or name changes takes its stock lines to the new key while its
        // journal lines keep the names they were posted under; one row per stock line moved, in
        // the same transaction, says how much went from which key to which, so that the journals
        // and these rows together still account for every stock line.
        {kGoodsMoveTable,
         {{"date", T::Date},
          {"group", T::Text},
          {"goods", T::Text},
          {"spec", T::Text},
          {"newgroup", T::Text},
          {"newgoods", T::Text},
          {"amount", T::Double},
          {"total", T::Double}}},
    };
    return tables;
}

// Matches without regard to case and returns null for a name not in the list, a monthly journal's
// for example. The pointer leads into the static list, so callers must not delete it.
const TableDef* FindTableDef(const std::string& name) {
    for (const auto& t : DatabaseTables())
        if (sqlite::EqualsNoCase(t.name, name))
            return &t;
    return nullptr;
}

// A table not named here, such as goods, warehouse or power, must be present for ReadShopFileFacts
// to accept a file.
bool OlderFilesMayLack(const std::string& table) {
    for (const char* name : {"misc", "decimal", "fundin", "fundout", "goodsimage", "print_input",
                             "print_output", "log", kShopTable, kGoodsMoveTable})
        if (sqlite::EqualsNoCase(table, name))
            return true;
    return false;
}

// The order of the columns matters: warehouse_line begins with group, so it is of little use for a
// search by goods alone, and warehouse_goods covers that. Table and column names must match
// DatabaseTables in case too, because the code that creates the indexes compares with == and
// leaves out, without an error, what it does not find.
const std::vector<IndexDef>& DatabaseIndexes() {
    static const std::vector<IndexDef> indexes = {
        {"warehouse", "warehouse_line", {"group", "goods", "spec"}},
        {"warehouse", "warehouse_goods", {"goods"}},
        {"goods", "goods_key", {"group", "name"}},
        {"goods", "goods_entry", {"entry"}},  // a scanned barcode
        {"goodsimage", "goodsimage_id", {"id"}},
        {"clientin", "clientin_name", {"name"}},
        {"clientout", "clientout_name", {"name"}},
        {"fundin", "fundin_client", {"clientid", "date"}},
        {"fundout", "fundout_client", {"clientid", "date"}},
    };
    return indexes;
}

// Stock-out journals get all the columns of JournalColumnDefs, stock-in journals those not marked
// stockOutOnly, in the same order. ReadShopFileFacts checks the journals it finds against the
// result.
std::vector<ColumnDef> JournalColumns(bool stockOut) {
    std::vector<ColumnDef> cols;
    for (const JournalColumnDef& d : JournalColumnDefs())
        if (stockOut || !d.stockOutOnly)
            cols.push_back({d.name, d.type});
    return cols;
}

// For input202601 this gives input202601_postkey. SQLite wants index names unique within a
// database, and the journal's name keeps those of different months apart.
std::string PostingKeyIndexName(const std::string& journal) {
    return journal + "_postkey";
}

// Works from the yes/no columns of the table it is given, not from RightColumns, so it also fits a
// power table of another shape. With the columns user, password, input and output it names user,
// input and output and sets the last two to -1. ReadShopFileFacts later looks for this row.
std::string AdministratorRowSql(const TableDef& power) {
    // The administrator starts with an empty password (null) and every right.
    std::string cols = "\"user\"", vals = "'" + std::string(kAdministrator) + "'";
    for (const auto& c : power.columns) {
        if (c.type != ColumnType::YesNo)
            continue;
        cols += ", " + sqlite::QuoteIdentifier(c.name);
        vals += ", -1";
    }
    return "INSERT INTO \"power\" (" + cols + ") VALUES (" + vals + ")";
}

// Each digit is a remainder by 16, that is four bits, so the 32 digits hold 128 bits. Nothing
// checks for duplicates; two shops differ by chance alone.
std::string NewShopIdentity() {
    std::random_device random;
    std::string id;
    static const char* const kHex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += kHex[random() % 16];
    return id;
}

// Every call makes a new identity, so it belongs in the making of a database and not in the
// copying of one. The time is in UTC.
std::string ShopIdentityRowSql() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char created[32];
    std::strftime(created, sizeof created, "%Y-%m-%d %H:%M:%S", &tm);
    // Both values are made here (hex digits and a date), never taken from outside.
    return "INSERT INTO \"shop\" (\"id\", \"created\") VALUES ('" + NewShopIdentity() + "', '" +
           created + "')";
}

// Builds the database under a temporary name beside the target and gives it its real name last, so
// that no half-made file appears at path. The order matters: one transaction for tables, indexes
// and first rows, then close, flush, link, and removal of the temporary name. On failure it
// returns false and sets *error if error is not null.
bool CreateDatabaseFile(const std::string& path, const std::vector<TableDef>& tables,
                        const std::vector<IndexDef>& indexes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return fail("the file " + path + " already exists");
    // A bare file name has an empty parent path, which would fail the folder test; made absolute,
    // it gets the current folder as its parent.
    std::filesystem::path target = std::filesystem::absolute(path, ec);
    if (!std::filesystem::is_directory(target.parent_path(), ec))
        return fail("the folder " + target.parent_path().string() + " does not exist");

    // The temporary file lies in the target's own folder because a hard link cannot cross file
    // systems. The random suffix of at most nine digits makes it unlikely that two runs pick the
    // same name.
    std::mt19937_64 rng(std::random_device{}());
    const std::string temp = target.string() + ".new-" + std::to_string(rng() % 1000000000ULL);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temp.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE,
                        nullptr) != SQLITE_OK) {
        // The system's reason (a read-only folder, no space) says more than the engine's: ask
        // the folder directly.
        std::string why = "cannot create a file in the folder " + target.parent_path().string();
        const std::string probe = temp + ".probe";
        // Tries the same folder with a plain open, whose errno names the cause. If this succeeds,
        // the probe is removed and just the engine's message is added.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            why += std::string(": ") + std::strerror(errno);
        } else {
            ::close(fd);
            ::unlink(probe.c_str());
        }
        // The message is read before the close because it belongs to the handle. A failed open
        // still leaves a handle to close, except when memory ran out; sqlite3_close accepts that
        // null.
        why += std::string(" (") + (db ? sqlite3_errmsg(db) : "out of memory") + ")";
        sqlite3_close(db);
        std::filesystem::remove(temp, ec);
        return fail(why);
    }
    std::string why;
    bool ok = sqlite::ConfigureConnection(db, &why) == SQLITE_OK;
    // After the first failure ok is false and each later call returns at once, so the statements
    // below need no checks of their own and why keeps the first error. COMMIT is skipped as well,
    // and closing the connection then rolls the transaction back.
    auto exec = [&](const std::string& sql) {
        if (!ok)
            return;
        char* msg = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            ok = false;
            why = msg ? msg : "SQL error";
        }
        sqlite3_free(msg);
    };
    // Free pages (a dropped month, deleted rows) are given back in small steps while the program
    // is idle (FreeSpace.h); the layout that allows it is set before the first table.
    exec("PRAGMA auto_vacuum = INCREMENTAL");
    exec("BEGIN");
    for (const auto& t : tables) {
        std::vector<FieldDefinition> fields;
        for (const auto& c : t.columns) {
            FieldDefinition f;
            f.name = c.name;
            f.type = c.type;
            f.autoIncrement = c.type == ColumnType::AutoNumber;
            fields.push_back(f);
        }
        exec(CreateTableSql(t.name, fields));
    }
    for (const auto& ix : indexes) {
        bool present = false;
        for (const auto& t : tables) present = present || t.name == ix.table;
        if (!present)
            continue;
        // Columns the table lacks drop out and the rest keep their order: an index over clientid
        // and date, on a table without date, becomes one over clientid. If none is left, no index
        // is made.
        std::string cols;
        for (const auto& c : ix.columns) {
            // Indexes only over columns the table has (older shapes may lack some).
            bool has = false;
            for (const auto& t : tables)
                if (t.name == ix.table)
                    for (const auto& tc : t.columns) has = has || tc.name == c;
            if (!has)
                continue;
            if (!cols.empty())
                cols += ", ";
            cols += sqlite::QuoteIdentifier(c);
        }
        if (!cols.empty())
            exec("CREATE INDEX " + sqlite::QuoteIdentifier(ix.name) + " ON " +
                 sqlite::QuoteIdentifier(ix.table) + " (" + cols + ")");
    }
    for (const auto& t : tables) {
        if (t.name == "power")
            exec(AdministratorRowSql(t));
        else if (t.name == kShopTable)
            exec(ShopIdentityRowSql());
    }
    exec("COMMIT");
    sqlite3_close(db);
    // The flush comes after the close, when SQLite has finished with the file, and before the
    // link, so that the real name is not given to unflushed data. The comma expression sets why
    // and yields false.
    if (ok)
        ok = SyncFile(temp) || (why = "cannot flush the new file", false);
    // link() puts the whole file under its name, and fails rather than replace a file that
    // appeared meanwhile.
    if (ok && ::link(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        why = "cannot create " + target.string() + ": " + std::strerror(errno);
    }
    // After a successful link the file has two names and this removes the temporary one; after a
    // failure it deletes the file itself. Errors go into ec and do not change the result.
    std::filesystem::remove(temp, ec);
    std::filesystem::remove(temp + "-journal", ec);
    if (!ok)
        return fail(why);
    SyncFolder(target.parent_path().string());
    return true;
}

// For a server source, path is the connection text and not a file path. Both branches get the same
// lists, so a table added there reaches both kinds of database.
bool CreateNewDatabase(const std::string& path, std::string* error) {
    if (IsServerSource(path))
        return CreateServerDatabase(path, DatabaseTables(), DatabaseIndexes(), error);
    return CreateDatabaseFile(path, DatabaseTables(), DatabaseIndexes(), error);
}

namespace {

// What the server engine needs before any table: the column types the catalog tells dates and
// yes/no columns by, and the schema's stamp, which every schema change counts up (so that a
// connection learns of another's change in one cheap read; the catalog does not list it).
constexpr const char* kServerBasics =
    "CREATE DOMAIN datetime AS text COLLATE \"C\";"
    "CREATE DOMAIN yesno AS smallint;"
    "CREATE TABLE kestrel_schema (stamp bigint NOT NULL);"
    "INSERT INTO kestrel_schema VALUES (1);";

}  // namespace

// Returns the statements as one text, without a transaction, first rows or audit trail;
// CreateServerDatabase adds those. The domains in kServerBasics have to stand before the tables
// that use them.
std::string ServerSchemaSql(const std::vector<TableDef>& tables,
                            const std::vector<IndexDef>& indexes) {
    std::string sql = kServerBasics;
    for (const auto& t : tables) {
        std::vector<FieldDefinition> fields;
        for (const auto& c : t.columns) {
            FieldDefinition f;
            f.name = c.name;
            f.type = c.type;
            f.autoIncrement = c.type == ColumnType::AutoNumber;
            fields.push_back(f);
        }
        sql += CreateTableSql(t.name, fields, SqlDialect::Server) + ";";
    }
    for (const auto& ix : indexes) {
        const TableDef* table = nullptr;
        for (const auto& t : tables)
            if (t.name == ix.table)
                table = &t;
        if (!table)
            continue;
        // The outer loop runs over the index's columns, so they keep the index's order and not the
        // table's.
        std::vector<std::string> cols;
        for (const auto& c : ix.columns)
            for (const auto& tc : table->columns)
                if (tc.name == c)
                    cols.push_back(c);
        if (!cols.empty())
            sql += CreateIndexSql(ix.table, ix.name, cols, SqlDialect::Server) + ";";
    }
    return sql;
}

// Makes its checks before it changes anything: the connection opens, it is a server, its table
// list could be read in full, and that list is empty. Tables, indexes, first rows and audit trail
// then go in as one transaction, so a failed statement leaves the database as empty as it was.
bool CreateServerDatabase(const std::string& connectionText, const std::vector<TableDef>& tables,
                          const std::vector<IndexDef>& indexes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::shared_ptr<engine::Connection> connection;
    std::string why;
    if (OpenEngineConnection(connectionText, connection, &why) != SQLITE_OK)
        return fail(why);
    // The connection text may carry a password, so the message shows it through WithoutPassword.
    if (connection->Kind() != engine::EngineKind::Server)
        return fail("not a database server: " + WithoutPassword(connectionText));
    // whole tells whether the list was read completely. Without it, an empty list from a failed
    // read would pass for an empty database.
    bool whole = false;
    const auto& existing = connection->TableNames(&whole);
    if (!whole)
        return fail("cannot read the list of tables: " + connection->ErrorMessage());
    if (!existing.empty())
        return fail("the database already has tables (" + existing.front() +
                    (existing.size() > 1 ? ", ..." : "") + "): a new database must be empty");
    std::string sql = ServerSchemaSql(tables, indexes);
    // These rows follow the schema text because their tables must exist by the time the inserts
    // run.
    for (const auto& t : tables) {
        if (t.name == "power")
            sql += AdministratorRowSql(t) + ";";
        else if (t.name == kShopTable)
            sql += ShopIdentityRowSql() + ";";
    }
    // The audit trail from the first change on (the rows above are the new database's own).
    std::vector<std::string> names;
    for (const auto& t : tables) names.push_back(t.name);
    sql += AuditTrailSql(names);
    if (connection->Begin(&why) != SQLITE_OK)
        return fail(why);
    if (connection->Exec(sql, &why) != SQLITE_OK) {
        connection->Rollback();
        return fail("cannot create the tables: " + why);
    }
    if (connection->Commit(&why) != SQLITE_OK)
        return fail(why);
    // Statistics of the new tables for the server's planner (only a help: see DatabaseCopy).
    connection->Exec("ANALYZE");
    // The result of ANALYZE is not looked at, since the database is already committed and complete
    // by then.
    return true;
}

}  // namespace kestrel
