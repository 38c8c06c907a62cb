/*
 * Judges an open SQLite file by its contents and compares two such files. ReadShopFileFacts goes
 * through the schema's tables, the monthly journals, the users table and the shop table, and stops
 * at the first problem. ReadContentMarks condenses one file into row counts, highest rowids,
 * counters and a digest, and WorkNotInBackup compares two such results without touching a
 * database. It does not look at their error member, so the caller has to check that in both first:
 * a read that broke off leaves the marks partly filled.
 */
#include "core/data/RestoreChecks.h"

#include <algorithm>

#include "core/data/JournalTables.h"
#include "core/data/Schema.h"
#include "core/data/SqliteConnection.h"

namespace kestrel {

namespace {

// ok is true only when the listing ran through to SQLITE_DONE. After an error midway the names
// read so far are still returned, so callers test ok before they use the list.
std::vector<std::string> TableNames(sqlite3* db, bool& ok) {
    std::vector<std::string> names;
    sqlite::Statement st(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    ok = st.ok();
    if (!ok)
        return names;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    ok = rc == SQLITE_DONE;
    return names;
}

// A failure gives a shorter or empty list and no error, so to the callers an unreadable table
// looks like one that lacks columns.
std::vector<std::string> ColumnNames(sqlite3* db, const std::string& table) {
    std::vector<std::string> names;
    sqlite::Statement st(db, "PRAGMA table_info(" + sqlite::QuoteIdentifier(table) + ")");
    while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return sqlite::EqualsNoCase(n, name); });
}

// Why the table's columns are not those of the definition, beyond what an upgrade adds (every
// column but a counter); empty when they are.
std::string ColumnProblem(sqlite3* db, const std::string& table,
                          const std::vector<ColumnDef>& columns) {
    const std::vector<std::string> have = ColumnNames(db, table);
    for (const ColumnDef& c : columns)
        if (c.type == ColumnType::AutoNumber && !Has(have, c.name))
            return "its table " + table + " has no column " + c.name;
    return {};
}

// The single text or number of a one-value query; empty when there is no row.
std::string OneText(sqlite3* db, const std::string& sql, bool* failed = nullptr) {
    // failed tells a broken query from one that found nothing: SQLITE_DONE counts as success with
    // an empty result. A NULL value also comes back empty.
    sqlite::Statement st(db, sql);
    const int rc = st.ok() ? sqlite3_step(st.get()) : SQLITE_ERROR;
    if (failed)
        *failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    if (rc != SQLITE_ROW)
        return {};
    // SQLite owns this text until the statement is finalised; the returned string copies it before
    // st is destroyed.
    const unsigned char* text = sqlite3_column_text(st.get(), 0);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool IsJournal(const std::string& name) {
    return IsJournalTableName(name, StockDirection::In) ||
           IsJournalTableName(name, StockDirection::Out);
}

// FNV-1a, over the values of the stock table's rows: a change to any line shows.
void Mix(uint64_t& digest, const void* bytes, size_t size) {
    // The product wraps at 64 bits and the result depends on the order of the bytes, so one digest
    // can run on across many calls.
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        digest ^= p[i];
        digest *= 1099511628211ULL;
    }
}

}  // namespace

ShopFileFacts ReadShopFileFacts(sqlite3* db) {
    ShopFileFacts facts;
    bool ok = false;
    const std::vector<std::string> tables = TableNames(db, ok);
    if (!ok) {
        facts.problem = std::string("its tables cannot be read (") + sqlite3_errmsg(db) + ")";
        return facts;
    }
    if (tables.empty()) {
        facts.problem = "it holds no tables";
        return facts;
    }
    for (const TableDef& def : DatabaseTables()) {
        if (!Has(tables, def.name)) {
            if (OlderFilesMayLack(def.name))
                continue;
            facts.problem = "it has no table " + def.name;
            return facts;
        }
        facts.problem = ColumnProblem(db, def.name, def.columns);
        if (!facts.problem.empty())
            return facts;
    }
    // Journals are not in DatabaseTables, so they are found by name among the file's own tables.
    // Having none is no problem.
    for (const std::string& table : tables) {
        if (!IsJournal(table))
            continue;
        facts.problem = ColumnProblem(
            db, table, JournalColumns(IsJournalTableName(table, StockDirection::Out)));
        if (!facts.problem.empty())
            return facts;
    }
    // The power table has no counter column, so ColumnProblem lets it through whatever its columns
    // are. The user column, which the next query names, and the password column are therefore
    // checked here.
    const std::vector<std::string> users = ColumnNames(db, "power");
    if (!Has(users, "user") || !Has(users, "password")) {
        facts.problem = "its users table power has no user or password column";
        return facts;
    }
    // A missing row and a failed query both give an empty text, so both end in this refusal.
    if (OneText(db, "SELECT 1 FROM \"power\" WHERE \"user\" = '" + std::string(kAdministrator) +
                        "'") != "1") {
        facts.problem =
            "its users table has no administrator (" + std::string(kAdministrator) + ")";
        return facts;
    }
    if (Has(tables, kShopTable))
        facts.identity = OneText(db, "SELECT \"id\" FROM \"shop\" ORDER BY rowid LIMIT 1");
    return facts;
}

ContentMarks ReadContentMarks(sqlite3* db) {
    ContentMarks marks;
    bool ok = false;
    const std::vector<std::string> tables = TableNames(db, ok);
    if (!ok) {
        marks.error = sqlite3_errmsg(db);
        return marks;
    }
    for (const std::string& table : tables) {
        if (!IsJournal(table) && !sqlite::EqualsNoCase(table, "log"))
            continue;
        // max() over an empty table is NULL; coalesce makes it 0, so an empty journal is recorded
        // as 0 rows with highest 0.
        sqlite::Statement st(
            db, "SELECT count(*), coalesce(max(rowid), 0) FROM " + sqlite::QuoteIdentifier(table));
        if (!st.ok() || sqlite3_step(st.get()) != SQLITE_ROW) {
            marks.error = table + ": " + sqlite3_errmsg(db);
            return marks;
        }
        marks.rows[table] = {sqlite3_column_int64(st.get(), 0), sqlite3_column_int64(st.get(), 1)};
    }
    if (Has(tables, "paper")) {
        // Not null, because paper is in the list that FindTableDef searches. A column the file
        // lacks is skipped below and gets no mark.
        const TableDef* paper = FindTableDef("paper");
        const std::vector<std::string> have = ColumnNames(db, "paper");
        for (const ColumnDef& c : paper->columns) {
            if (!Has(have, c.name))
                continue;
            bool failed = false;
            const std::string value = OneText(db,
                                              "SELECT " + sqlite::QuoteIdentifier(c.name) +
                                                  " FROM \"paper\" ORDER BY rowid LIMIT 1",
                                              &failed);
            if (failed) {
                marks.error = std::string("paper: ") + sqlite3_errmsg(db);
                return marks;
            }
            // atoll turns an empty text, from a table without rows or from a NULL, into 0.
            marks.counters["paper." + c.name] = std::atoll(value.c_str());
        }
    }
    if (Has(tables, "sqlite_sequence")) {
        sqlite::Statement st(db, "SELECT name, seq FROM sqlite_sequence");
        while (st.ok() && sqlite3_step(st.get()) == SQLITE_ROW)
            marks.counters["counter " + std::string(reinterpret_cast<const char*>(
                                            sqlite3_column_text(st.get(), 0)))] =
                sqlite3_column_int64(st.get(), 1);
    }
    if (Has(tables, "warehouse")) {
        // The digest depends on the order of the rows, so the query has to fix it; otherwise equal
        // tables could give different digests.
        sqlite::Statement st(db, "SELECT * FROM \"warehouse\" ORDER BY rowid");
        if (!st.ok()) {
            marks.error = std::string("warehouse: ") + sqlite3_errmsg(db);
            return marks;
        }
        uint64_t digest = 14695981039346656037ULL;
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st.get()); ++c) {
                // The type is read before sqlite3_column_text, which may convert the value. It
                // goes into the digest so that NULL and an empty text, or 1 and '1', come out
                // different.
                const int kind = sqlite3_column_type(st.get(), c);
                Mix(digest, &kind, sizeof kind);
                const unsigned char* text = sqlite3_column_text(st.get(), c);
                const int size = sqlite3_column_bytes(st.get(), c);
                if (text)
                    Mix(digest, text, static_cast<size_t>(size));
            }
        }
        if (rc != SQLITE_DONE) {
            marks.error = std::string("warehouse: ") + sqlite3_errmsg(db);
            return marks;
        }
        // An empty stock table yields the digest's starting value, while a file without the table
        // keeps 0.
        marks.stockDigest = digest;
    }
    return marks;
}

std::vector<std::string> WorkNotInBackup(const ContentMarks& database, const ContentMarks& backup) {
    std::vector<std::string> work;
    // Whether the backup holds work the database does not (it is the newer of the two there):
    // then a stock table that differs is explained by that work.
    bool backupAhead = false;
    for (const auto& [table, mine] : database.rows) {
        const auto theirs = backup.rows.find(table);
        if (theirs == backup.rows.end()) {
            if (mine.count > 0)
                work.push_back(table + ": " + std::to_string(mine.count) +
                               " lines, none of them in the backup");
            continue;
        }
        const ContentMarks::Rows& b = theirs->second;
        // With highest 35 here and 30 in the backup, lines were added after it. With 30 on both
        // sides but 29 lines against 30, a line is gone. With 25 here and 30 there, the backup is
        // ahead and nothing is reported for this table.
        if (mine.highest > b.highest) {
            work.push_back(table + ": lines after the backup (up to number " +
                           std::to_string(mine.highest) + ", the backup's last is " +
                           std::to_string(b.highest) + ")");
        } else if (mine.highest == b.highest && mine.count != b.count) {
            work.push_back(table + ": " + std::to_string(mine.count) + " lines, the backup " +
                           std::to_string(b.count) + " (lines removed or added since)");
        } else if (mine.highest < b.highest) {
            backupAhead = true;
        }
    }
    for (const auto& [table, theirs] : backup.rows)
        if (!database.rows.count(table) && theirs.count > 0)
            backupAhead = true;
    for (const auto& [counter, mine] : database.counters) {
        const auto theirs = backup.counters.find(counter);
        // A counter missing from the backup counts as 0, so one at 12 here is reported as 12
        // against 0. A counter that is higher in the backup is passed over and does not set
        // backupAhead.
        const int64_t b = theirs == backup.counters.end() ? 0 : theirs->second;
        if (mine > b)
            work.push_back(counter + " is at " + std::to_string(mine) + ", in the backup at " +
                           std::to_string(b));
    }
    // A digest shows that the stock differs, but not which side is newer. It is therefore
    // consulted last, when nothing else was found and the backup is not ahead.
    if (work.empty() && !backupAhead && database.stockDigest != backup.stockDigest)
        work.push_back("the stock table was changed after the backup");
    return work;
}

}  // namespace kestrel
