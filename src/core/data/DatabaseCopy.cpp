#include "core/data/DatabaseCopy.h"

#include <algorithm>
#include <memory>

#include "core/data/AuditTrail.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Engine.h"
#include "core/data/JournalTables.h"
#include "core/data/Schema.h"
#include "core/data/SchemaInTransaction.h"
#include "core/data/TransactionGuard.h"

namespace kestrel {

namespace {

constexpr const char* kUpgradeFirst =
    ": upgrade the file first (kestrel-admin upgrade --db FILE), then copy it";

// One table to copy: its columns as the current schema defines them, and the counter among them.
struct TablePlan {
    std::string name;  // as the file spells it
    std::vector<ColumnDef> columns;
    bool journal = false;
    StockDirection direction = StockDirection::In;
    int counter = -1;           // index of the autonumber column, -1 when none
    std::vector<size_t> added;  // columns beyond the schema's, added on the server
};

// The file's tables against the current schema; false with the reason for a table or column
// that is missing or unknown.
bool PlanTables(engine::Connection& file, std::vector<TablePlan>& plans, std::string& why) {
    bool whole = false;
    const std::vector<std::string> names = file.TableNames(&whole);
    if (!whole) {
        why = "cannot read the file's list of tables: " + file.ErrorMessage();
        return false;
    }
    for (const TableDef& t : DatabaseTables()) {
        const bool present = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return engine::EqualsNoCase(n, t.name);
        });
        if (!present) {
            why = "the file has no table " + t.name + kUpgradeFirst;
            return false;
        }
    }
    for (const std::string& name : names) {
        TablePlan plan;
        plan.name = name;
        if (const TableDef* def = FindTableDef(name)) {
            plan.columns = def->columns;
        } else if (IsJournalTableName(name, StockDirection::In) ||
                   IsJournalTableName(name, StockDirection::Out)) {
            plan.journal = true;
            plan.direction = IsJournalTableName(name, StockDirection::Out) ? StockDirection::Out
                                                                           : StockDirection::In;
            plan.columns = JournalColumns(plan.direction == StockDirection::Out);
        } else {
            why = "the file holds a table this program does not know (" + name +
                  "); nothing of it would reach the server, so nothing was copied";
            return false;
        }
        const engine::TableColumns* have = file.Columns(name);
        if (!have) {
            why = "cannot read the columns of " + name + ": " + file.ErrorMessage();
            return false;
        }
        for (const ColumnDef& c : plan.columns) {
            if (have->Find(c.name) < 0) {
                why = "the file's table " + name + " has no column " + c.name + kUpgradeFirst;
                return false;
            }
        }
        // A column the file has beyond the schema's (one the ledger adds to a journal when it
        // first needs it) is made on the server too, with the file's type.
        for (size_t i = 0; i < have->names.size(); ++i) {
            const std::string& c = have->names[i];
            const bool defined =
                std::any_of(plan.columns.begin(), plan.columns.end(),
                            [&](const ColumnDef& d) { return engine::EqualsNoCase(d.name, c); });
            if (defined)
                continue;
            if (have->types[i] == ColumnType::AutoNumber) {
                why = "the file's table " + name + " has a second counter column (" + c +
                      "); nothing was copied";
                return false;
            }
            plan.added.push_back(plan.columns.size());
            plan.columns.push_back({c, have->types[i]});
        }
        for (size_t i = 0; i < plan.columns.size(); ++i)
            if (plan.columns[i].type == ColumnType::AutoNumber)
                plan.counter = static_cast<int>(i);
        plans.push_back(std::move(plan));
    }
    return true;
}

// The highest counter value the file has given for a table (its rows' and the engine's own
// record, which remembers numbers of rows deleted since); 0 when none.
int64_t FileCounter(engine::Connection& file, const std::string& table) {
    int rc = 0;
    auto st = file.PrepareUncached("SELECT seq FROM sqlite_sequence WHERE name = ?", &rc);
    if (!st)
        return 0;  // no counter was ever used in the file
    st->BindText(1, table);
    return st->Step() == SQLITE_ROW ? st->ColumnInt64(0) : 0;
}

// Copies the rows of one table; false with the reason.
bool CopyRows(engine::Connection& file, engine::Connection& server, const TablePlan& plan,
              long& rows, int64_t& highest, std::string& why) {
    std::string columns, marks;
    for (size_t i = 0; i < plan.columns.size(); ++i) {
        columns += (i ? ", " : "") + file.Quote(plan.columns[i].name);
        marks += i ? ", ?" : "?";
    }
    // In the file's row order, so that the server's "table order" is the file's.
    int rc = 0;
    auto read = file.PrepareUncached(
        "SELECT " + columns + " FROM " + file.Quote(plan.name) + " ORDER BY rowid", &rc);
    if (!read) {
        why = "cannot read " + plan.name + ": " + file.ErrorMessage();
        return false;
    }
    std::string serverColumns;
    for (size_t i = 0; i < plan.columns.size(); ++i)
        serverColumns += (i ? ", " : "") + server.Quote(plan.columns[i].name);
    auto write = server.PrepareUncached("INSERT INTO " + server.Quote(plan.name) + " (" +
                                            serverColumns + ") VALUES (" + marks + ")",
                                        &rc);
    if (!write) {
        why = "cannot write " + plan.name + " on the server: " + server.ErrorMessage();
        return false;
    }
    rows = 0;
    highest = 0;
    for (;;) {
        rc = read->Step();
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            why = "cannot read " + plan.name + ": " + file.ErrorMessage();
            return false;
        }
        write->Reset();
        for (int c = 0; c < static_cast<int>(plan.columns.size()); ++c) {
            switch (read->ColumnKind(c)) {
                case engine::kNull:
                    write->BindNull(c + 1);
                    break;
                case engine::kInteger:
                    write->BindInt64(c + 1, read->ColumnInt64(c));
                    break;
                case engine::kFloat:
                    write->BindDouble(c + 1, read->ColumnDouble(c));
                    break;
                case engine::kBlob:
                    write->BindBlob(c + 1, read->ColumnText(c));
                    break;
                default:
                    write->BindText(c + 1, read->ColumnText(c));
                    break;
            }
        }
        if (plan.counter >= 0)
            highest = std::max(highest, read->ColumnInt64(plan.counter));
        ++rows;
        if (write->Step() != SQLITE_DONE) {
            why = "row " + std::to_string(rows) + " of " + plan.name +
                  " was refused by the server: " + server.ErrorMessage();
            return false;
        }
    }
    return true;
}

// The server's counter of the table continues after value.
bool SetCounter(engine::Connection& server, const TablePlan& plan, int64_t value,
                std::string& why) {
    int rc = 0;
    auto st = server.PrepareUncached("SELECT setval(pg_get_serial_sequence(?, ?), ?, true)", &rc);
    if (st) {
        st->BindText(1, server.Quote(plan.name));
        st->BindText(2, plan.columns[plan.counter].name);
        st->BindInt64(3, value);
        if (st->Step() == SQLITE_ROW)
            return true;
    }
    why = "cannot set the counter of " + plan.name + ": " + server.ErrorMessage();
    return false;
}

}  // namespace

DatabaseCopyResult CopyDatabaseToServer(const std::string& fileConnectionText,
                                        const std::string& serverConnectionText) {
    DatabaseCopyResult result;
    const auto fail = [&](const std::string& why) {
        result.ok = false;
        result.error = why;
        result.tables.clear();
        result.rows = 0;
        return result;
    };
    if (IsServerSource(fileConnectionText))
        return fail("the copy is made from a database file");
    if (!IsServerSource(serverConnectionText))
        return fail("the copy is made onto a database server (postgresql://...)");

    std::shared_ptr<engine::Connection> file;
    std::string why;
    if (OpenEngineConnection(fileConnectionText, file, &why) != SQLITE_OK)
        return fail("cannot open the file: " + why);
    CADODataBase server;
    if (!server.Connect(serverConnectionText))
        return fail("cannot connect to the server: " + server.LastErrorDescription());
    CADOXCatalog catalog;
    if (!catalog.OpenCatalog(serverConnectionText))
        return fail("cannot connect to the server: " + catalog.LastErrorDescription());
    const std::shared_ptr<engine::Connection> target = server.EngineConnection();

    // A read transaction on the file: the copy sees one state of it.
    if (file->Exec("BEGIN", &why) != SQLITE_OK)
        return fail("cannot read the file: " + why);
    struct EndRead {
        engine::Connection& c;
        ~EndRead() { c.Exec("ROLLBACK"); }
    } endRead{*file};

    std::vector<TablePlan> plans;
    if (!PlanTables(*file, plans, why))
        return fail(why);

    TransactionGuard tx(server);
    if (!tx.Active())
        return fail("cannot begin a transaction on the server: " + server.LastErrorDescription());
    bool whole = false;
    const std::vector<std::string> existing = target->TableNames(&whole);
    if (!whole)
        return fail("cannot read the server database's tables: " + target->ErrorMessage());
    if (!existing.empty())
        return fail("the server database is not empty (it has " + std::to_string(existing.size()) +
                    " tables, " + existing.front() +
                    " first): the copy goes into an empty database only");

    if (target->Exec(ServerSchemaSql(DatabaseTables(), DatabaseIndexes()), &why) != SQLITE_OK)
        return fail("cannot create the tables on the server: " + why);
    target->SchemaChanged();
    for (const TablePlan& plan : plans) {
        if (plan.journal && !EnsureJournalTableOver(server, catalog, plan.direction, plan.name))
            return fail("cannot create the journal " + plan.name +
                        " on the server: " + server.LastErrorDescription());
        for (size_t i : plan.added) {
            if (!AddColumnOver(server, plan.name, plan.columns[i].name, plan.columns[i].type))
                return fail("cannot add the column " + plan.name + "." + plan.columns[i].name +
                            " on the server: " + SchemaFailureReason(server));
        }
    }
    target->SchemaChanged();

    for (const TablePlan& plan : plans) {
        long rows = 0;
        int64_t highest = 0;
        if (!CopyRows(*file, *target, plan, rows, highest, why))
            return fail(why);
        if (plan.counter >= 0) {
            const int64_t next = std::max(highest, FileCounter(*file, plan.name));
            if (next > 0 && !SetCounter(*target, plan, next, why))
                return fail(why);
        }
        result.tables.emplace_back(plan.name, rows);
        result.rows += rows;
    }
    // The audit trail starts with the copy made: the copied rows are the shop's history, no
    // change of it.
    std::vector<std::string> names;
    for (const TableDef& t : DatabaseTables()) names.push_back(t.name);
    for (const TablePlan& plan : plans)
        if (plan.journal)
            names.push_back(plan.name);
    if (target->Exec(AuditTrailSql(names), &why) != SQLITE_OK)
        return fail("cannot make the audit trail on the server: " + why);
    if (!tx.Commit())
        return fail("the server did not commit the copy: " + server.LastErrorDescription());
    // The server plans its queries over statistics it gathers only now and then: without them
    // the first postings on the copied rows are planned as if the tables were empty. They are
    // only a help: the copy stands whether or not they could be gathered.
    target->Exec("ANALYZE");
    result.ok = true;
    return result;
}

}  // namespace kestrel
