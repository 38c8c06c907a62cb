#include "core/data/DatabaseCheck.h"

#include <sys/stat.h>

#include "core/data/CADODataBase.h"
#include "core/data/EngineErrors.h"
#include "core/data/SqliteConnection.h"
#include "core/data/SqliteFile.h"

namespace kestrel {

namespace {

// The server keeps its own storage: the check reads every row of every table, which finds a
// damaged page of a table (the server reports it as data corruption). Indexes are the server's
// own to keep.
DatabaseFileCheck CheckServerTables(engine::Connection& connection) {
    DatabaseFileCheck check;
    // Stays false unless the list of tables was read completely; with a partial list, a damaged
    // table could be missed and the check still pass.
    bool whole = false;
    const std::vector<std::string> tables = connection.TableNames(&whole);
    if (!whole) {
        check.reason = EngineReasonLogText(connection.ErrorCode(), connection.ErrorMessage());
        return check;
    }
    for (const std::string& table : tables) {
        int rc = SQLITE_OK;
        // If the prepare fails, st is null and rc keeps its error, so a failed prepare and a
        // failed step both fall through to the code below.
        auto st =
            connection.PrepareUncached("SELECT count(*) FROM " + connection.Quote(table), &rc);
        if (st)
            rc = st->Step();
        if (rc == SQLITE_ROW)
            continue;
        const int code = connection.ErrorCode();
        // The low byte of an extended code is its primary code: 779 (SQLITE_CORRUPT_INDEX) & 0xff
        // is 11, SQLITE_CORRUPT. Damage is noted and the loop goes on to the next table, while any
        // other failure, such as a lost connection, ends the check with ran still false.
        if ((code & 0xff) != SQLITE_CORRUPT) {
            check.reason = EngineReasonLogText(code, connection.ErrorMessage());
            return check;
        }
        if (check.problems.size() < static_cast<size_t>(DatabaseFileCheck::kMaxProblems))
            check.problems.push_back(table + ": " + connection.ErrorMessage());
    }
    check.ran = true;
    return check;
}

// Runs one of the engine's checks into check: its findings, or why it could not run.
void RunEngineCheck(sqlite3* db, const std::string& sql, DatabaseFileCheck& check) {
    sqlite::Statement st(db, sql);
    // SQLITE_ROW is only a placeholder that the first step overwrites. After a failed prepare the
    // loop is skipped and rc carries the prepare's error to the test below it.
    int rc = st.ok() ? SQLITE_ROW : st.prepareResult();
    std::vector<std::string> rows;
    while (st.ok() && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        // A finding may span lines under a heading that names the schema.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        std::string row = text ? text : "";
        // Splits the row at line breaks. For "a\nb" (size 3) the first pass takes "a" and sets at
        // to 2, the second finds no break, takes "b" and sets at to 4, which ends the loop.
        for (size_t at = 0; at <= row.size();) {
            size_t end = row.find('\n', at);
            if (end == std::string::npos)
                end = row.size();
            const std::string line = row.substr(at, end - at);
            // The rfind from position 0 is a starts-with test: the heading is dropped and the
            // findings under it are kept, as are rows without a heading.
            if (!line.empty() && line.rfind("*** in database", 0) != 0)
                rows.push_back(line);
            at = end + 1;
        }
    }
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(db);
        // A damaged file can stop the check itself; that is a finding, not a failure to check.
        if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) {
            check.ran = true;
            check.problems.push_back(sqlite3_errmsg(db));
        } else {
            check.reason = EngineReasonLogText(code, sqlite3_errmsg(db));
        }
        return;
    }
    check.ran = true;
    // A sound file answers with the single row "ok", which must not be stored, since an entry in
    // problems makes Sound() false.
    if (!(rows.size() == 1 && rows[0] == "ok"))
        check.problems = rows;
}

}  // namespace

DatabaseFileCheck CheckDatabaseFile(CADODataBase& database, bool full) {
    DatabaseFileCheck check;
    const auto connection = database.EngineConnection();
    if (!connection) {
        check.reason = "the database is not open";
        return check;
    }
    if (connection->Kind() == engine::EngineKind::Server)
        return CheckServerTables(*connection);
    // The cast holds only because server connections have returned above.
    sqlite3* db = static_cast<sqlite::Connection&>(*connection).handle();
    RunEngineCheck(db,
                   std::string(full ? "PRAGMA integrity_check(" : "PRAGMA quick_check(") +
                       std::to_string(DatabaseFileCheck::kMaxProblems) + ")",
                   check);
    return check;
}

DatabaseFileCheck CheckBeforeWriting(CADODataBase& database, const std::vector<std::string>& tables,
                                     int64_t wholeCheckBytes) {
    DatabaseFileCheck check;
    const auto connection = database.EngineConnection();
    if (!connection) {
        check.reason = "the database is not open";
        return check;
    }
    // A server keeps its own files.
    if (connection->Kind() == engine::EngineKind::Server) {
        // Counts as run without findings, so Sound() is true and the writer goes ahead.
        check.ran = true;
        return check;
    }
    sqlite3* db = static_cast<sqlite::Connection&>(*connection).handle();
    // An in-memory or temporary database has no file name (null or empty), so it ends here with a
    // reason and ran false.
    const char* file = sqlite3_db_filename(db, "main");
    struct stat st {};
    if (!file || ::stat(file, &st) != 0) {
        check.reason = "the database file cannot be found";
        return check;
    }
    // The limit is inclusive: by default a file of exactly 67108864 bytes still gets the whole
    // check.
    if (tables.empty() || static_cast<int64_t>(st.st_size) <= wholeCheckBytes)
        return CheckDatabaseFile(database, false);
    // A file cut off (copied in part, a full disk) is shorter than its header says.
    int64_t pageSize = 0, pages = 0;
    int rc = SQLITE_OK;
    if (!sqlite::PragmaValue(db, "page_size", pageSize, rc) ||
        !sqlite::PragmaValue(db, "page_count", pages, rc)) {
        // As in RunEngineCheck, damage met here is a finding, and other errors mean the check
        // could not run.
        check.ran = (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
        if (check.ran)
            check.problems.push_back(sqlite3_errmsg(db));
        else
            check.reason = EngineReasonLogText(rc, sqlite3_errmsg(db));
        return check;
    }
    // Only a shorter file counts. With 20000 pages of 4096 bytes the product is 81920000, so a
    // file of 80000000 bytes is reported as cut off. Both factors are 64-bit, so files beyond 4 GB
    // do not overflow it.
    if (static_cast<int64_t>(st.st_size) < pages * pageSize) {
        check.ran = true;
        check.problems.push_back("the file is shorter than its header says (" +
                                 std::to_string(st.st_size) + " of " +
                                 std::to_string(pages * pageSize) + " bytes): it was cut off");
        return check;
    }
    // The schema, then each table written to with its indexes, page by page.
    std::vector<std::string> checked = {"sqlite_schema"};
    for (const std::string& table : tables) {
        const std::string name = connection->TableName(table);
        if (!name.empty())
            checked.push_back(name);
    }
    for (const std::string& table : checked) {
        DatabaseFileCheck part;
        // Each table gets its own part because RunEngineCheck replaces the problems of the result
        // it is given, which would lose the findings of earlier tables.
        RunEngineCheck(db, "PRAGMA quick_check(" + sqlite::QuoteIdentifier(table) + ")", part);
        if (!part.ran)
            return part;
        for (const std::string& p : part.problems)
            if (check.problems.size() < static_cast<size_t>(DatabaseFileCheck::kMaxProblems))
                check.problems.push_back(p);
    }
    check.ran = true;
    return check;
}

DatabaseShape ShapeOf(CADODataBase& database) {
    const auto connection = database.EngineConnection();
    if (!connection)
        return DatabaseShape::Unreadable;
    bool whole = false;
    const std::vector<std::string> tables = connection->TableNames(&whole);
    // Tested before the empty case, so that a list that could not be read is not taken for a
    // database without tables.
    if (!whole)
        return DatabaseShape::Unreadable;
    if (tables.empty())
        return DatabaseShape::Empty;
    int ours = 0;
    for (const std::string& name : tables) {
        const std::string lower = engine::Lower(name);
        // Adds 1 for a match in any letter case. "Goods" and "POWER" without a warehouse table
        // give 2, hence Foreign: all three are needed, and further tables do no harm.
        ours += lower == "goods" || lower == "power" || lower == "warehouse";
    }
    return ours == 3 ? DatabaseShape::Ours : DatabaseShape::Foreign;
}

namespace {

// Both languages share this one sequence of cases, so they cannot disagree on whether a database
// is usable. The shape is asked for only once connected, and only Ours gives an empty string.
std::string Unusable(CADODataBase& database, bool connected, bool chinese) {
    if (!connected && IsServerSource(database.ConnectionText())) {
        // Not the file wording: the server did not answer or refused the connection (the
        // engine's text says which; it never holds the password).
        const int code = static_cast<int>(database.LastErrorCode());
        return chinese ? "无法连接数据库服务器：" +
                             EngineReasonText(code, database.LastErrorDescription(),
                                              ReasonOrigin::Server)
                       : EngineReasonLogText(code, database.LastErrorDescription(),
                                             ReasonOrigin::Server);
    }
    if (!connected) {
        const int code = static_cast<int>(database.LastErrorCode());
        return chinese ? EngineReasonText(code, database.LastErrorDescription())
                       : EngineReasonLogText(code, database.LastErrorDescription());
    }
    const bool server = database.OnServer();
    switch (ShapeOf(database)) {
        case DatabaseShape::Ours:
            return {};
        case DatabaseShape::Empty:
            if (server)
                return chinese ? "服务器上的这个数据库是空的：请先用 kestrel-admin init 或 copy "
                                 "建立数据库"
                               : "the server database has no tables: make them with "
                                 "kestrel-admin init --db or kestrel-admin copy";
            return chinese ? "这个文件是空的，不是数据库文件"
                           : "the file is empty: it is not a Kestrel database";
        case DatabaseShape::Foreign:
            if (server)
                return chinese ? "服务器上的这个数据库不是本软件的数据库（缺少 goods、power、"
                                 "warehouse 表）"
                               : "the server database is not a Kestrel database (it lacks the "
                                 "tables goods, power and warehouse)";
            return chinese ? "这个文件是数据库，但不是本软件的数据库（缺少 goods、power、"
                             "warehouse 表）"
                           : "the file is a database, but not a Kestrel database (it lacks the "
                             "tables goods, power and warehouse)";
        case DatabaseShape::Unreadable:
            break;
    }
    return chinese ? "无法读取数据库的表清单" : "its list of tables cannot be read";
}

}  // namespace

std::string UnusableDatabaseText(CADODataBase& database, bool connected) {
    return Unusable(database, connected, true);
}

std::string UnusableDatabaseLogText(CADODataBase& database, bool connected) {
    return Unusable(database, connected, false);
}

}  // namespace kestrel

namespace kestrel {

std::string WhyNotWritable(CADODataBase& database) {
    std::shared_ptr<engine::Connection> connection = database.EngineConnection();
    // Inside a caller's transaction the probe is not made, since it ends in a rollback. Empty
    // therefore also covers cases where nothing was tried.
    if (!connection || database.OnServer() || database.TransactionLevel() != 0)
        return {};
    int version = 0;
    {
        // The block ends the read before the transaction begins: the statement has stepped to a
        // row but not to its end, and is released here.
        engine::CachedStatement read = connection->Prepare("PRAGMA user_version");
        if (read.ok() && read->Step() == SQLITE_ROW)
            version = static_cast<int>(read->ColumnInt64(0));
    }
    int rc = SQLITE_OK;
    std::string error;
    if (database.BeginWork() != 1) {
        rc = static_cast<int>(database.LastErrorCode());
        error = database.LastErrorDescription();
    } else {
        // Setting the header's value to what it is writes the header page, and with it the
        // journal; the rollback leaves the file as it was.
        rc = connection->Exec("PRAGMA user_version = " + std::to_string(version), &error);
        database.RollbackWork();
    }
    // Covers a lock met at the begin as well as at the write: it tells nothing about whether the
    // file can be written.
    if (rc == SQLITE_OK || IsBusyCode(rc))
        return {};
    return EngineReasonLogText(rc, error);
}

}  // namespace kestrel
