/*
 * Adds the tables, columns and indexes an open database lacks, compared with the program's own
 * definitions. Plan reads sqlite_master and the column lists and turns each difference into an SQL
 * step, in an order in which every step can rely on the ones before it. PendingSchemaUpgrade stops
 * at that plan and reports it; UpgradeSchema makes the plan inside a transaction, runs the steps
 * and commits them together. Both build their result from the steps with Collect.
 */
#include "app/DatabaseUpgrade.h"

#include <sqlite3.h>

#include "data/CADODataBase.h"
#include "data/CADOXCatalog.h"
#include "data/Schema.h"
#include "data/SchemaInTransaction.h"
#include "data/SqliteConnection.h"
#include "data/TransactionGuard.h"
#include "stock/JournalTables.h"

namespace kestrel {

namespace {

// An empty label marks a step that runs like the others but is left out of the reported list.
struct Step {
    std::string label;
    std::string sql;
};

std::vector<std::string> TableNames(sqlite3* db, bool* ok) {
    std::vector<std::string> names;
    sqlite::Statement st(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    *ok = st.ok();
    if (!st.ok())
        return names;
    int rc;
    // Any end other than SQLITE_DONE, such as a busy database, leaves the list partial. ok is then
    // false, so Plan gives up instead of creating tables that were merely not read.
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    *ok = rc == SQLITE_DONE;
    return names;
}

// Only the name is compared, without regard to case: an index of that name over other columns
// counts as present.
bool HasIndex(sqlite3* db, const std::string& name) {
    sqlite::Statement st(db,
                         "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 "
                         "COLLATE NOCASE");
    if (!st.ok())
        return false;
    sqlite3_bind_text(st.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

// The result points into names and is valid only as long as that vector is unchanged.
const std::string* FindName(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (sqlite::EqualsNoCase(n, name))
            return &n;
    return nullptr;
}

FieldDefinition Field(const ColumnDef& c) {
    FieldDefinition f;
    f.name = c.name;
    f.type = c.type;
    f.autoIncrement = c.type == ColumnType::AutoNumber;
    return f;
}

// The missing columns of an existing table, as steps; autonumber columns cannot be added to a
// table that has rows, so they become notes.
void PlanColumns(sqlite::Connection& connection, const std::string& table,
                 const std::vector<ColumnDef>& columns, std::vector<Step>& steps,
                 std::vector<std::string>& notes) {
    // The column list is the table's current one; with none available nothing is planned for the
    // table.
    const sqlite::TableColumns* have = connection.Columns(table);
    if (!have)
        return;
    for (const ColumnDef& c : columns) {
        if (have->Find(c.name) >= 0)
            continue;
        if (c.type == ColumnType::AutoNumber) {
            notes.push_back(table + "." + c.name + " (autonumber) cannot be added");
            continue;
        }
        steps.push_back({table + "." + c.name, AddColumnSql(table, Field(c))});
    }
}

bool Plan(sqlite::Connection& connection, std::vector<Step>& steps,
          std::vector<std::string>& notes) {
    bool ok = true;
    const std::vector<std::string> tables = TableNames(connection.handle(), &ok);
    if (!ok)
        return false;
    // Tables planned here are not in the list read above, so they are remembered for the index
    // pass below.
    std::vector<std::string> created;
    for (const TableDef& def : DatabaseTables()) {
        // From here on an existing table goes by the spelling found in the database, which may
        // differ in case from the definition.
        const std::string* name = FindName(tables, def.name);
        if (!name) {
            std::vector<FieldDefinition> fields;
            for (const auto& c : def.columns) fields.push_back(Field(c));
            steps.push_back({def.name, CreateTableSql(def.name, fields)});
            // The row needs its table, so this step comes straight after the one that creates it.
            // An existing power table gets no such row.
            if (def.name == "power")
                steps.push_back({"", AdministratorRowSql(def)});
            created.push_back(def.name);
        } else {
            PlanColumns(connection, *name, def.columns, steps, notes);
        }
    }
    for (const std::string& table : tables) {
        // A table is tested against both directions because the journal columns depend on the
        // direction its name stands for.
        for (bool stockOut : {false, true}) {
            if (!IsJournalTableName(table, stockOut ? StockDirection::Out : StockDirection::In))
                continue;
            PlanColumns(connection, table, JournalColumns(stockOut), steps, notes);
            // For a journal table T this gives T_date_paper over date and paper, and T_paper below
            // over paper alone. SQLite searches a composite index from its leading column, so the
            // first does not serve a lookup by paper only.
            const std::string index = table + "_date_paper";
            if (!HasIndex(connection.handle(), index))
                steps.push_back(
                    {"index " + index, CreateIndexSql(table, index, {"date", "paper"})});
            const std::string byNumber = table + "_paper";
            if (!HasIndex(connection.handle(), byNumber))
                steps.push_back({"index " + byNumber, CreateIndexSql(table, byNumber, {"paper"})});
            if (!HasIndex(connection.handle(), PlainNumberIndexName(table)))
                steps.push_back(
                    {"index " + PlainNumberIndexName(table), PlainNumberIndexSql(table, "paper")});
        }
    }
    // Indexes come last, when the tables and columns they name exist or have been added by earlier
    // steps.
    for (const IndexDef& ix : DatabaseIndexes()) {
        // CREATE INDEX on an absent table would fail and take the whole upgrade down with it, so
        // such a definition is passed over.
        if (!FindName(tables, ix.table) && !FindName(created, ix.table))
            continue;
        if (HasIndex(connection.handle(), ix.name))
            continue;
        steps.push_back({"index " + ix.name, CreateIndexSql(ix.table, ix.name, ix.columns)});
    }
    return true;
}

SchemaUpgradeResult Collect(const std::vector<Step>& steps, std::vector<std::string> notes) {
    SchemaUpgradeResult r;
    r.ok = true;
    for (const Step& s : steps)
        if (!s.label.empty())
            r.added.push_back(s.label);
    r.notes = std::move(notes);
    return r;
}

}  // namespace

// Changes nothing and takes no transaction, so the list describes this moment only; UpgradeSchema
// makes its own plan.
SchemaUpgradeResult PendingSchemaUpgrade(CADODataBase& db) {
    SchemaUpgradeResult r;
    auto connection = db.EngineConnection();
    if (!connection) {
        r.error = "the database is not open";
        return r;
    }
    std::vector<Step> steps;
    std::vector<std::string> notes;
    if (!Plan(*connection, steps, notes)) {
        r.error = std::string("cannot read the schema: ") + sqlite3_errmsg(connection->handle());
        return r;
    }
    return Collect(steps, std::move(notes));
}

SchemaUpgradeResult UpgradeSchema(CADODataBase& db) {
    SchemaUpgradeResult r;
    auto connection = db.EngineConnection();
    if (!connection) {
        r.error = "the database is not open";
        return r;
    }
    TransactionGuard tx(db);
    if (!tx.Active()) {
        r.error = tx.FailureText();
        return r;
    }
    // Planned under the write lock: what another program added meanwhile is not added twice.
    connection->SchemaChanged();
    std::vector<Step> steps;
    std::vector<std::string> notes;
    if (!Plan(*connection, steps, notes)) {
        r.error = std::string("cannot read the schema: ") + sqlite3_errmsg(connection->handle());
        return r;
    }
    for (const Step& step : steps) {
        std::string error;
        if (connection->Exec(step.sql, &error) != SQLITE_OK) {
            // The administrator row is the one step without a label, so its failure is reported
            // under its table's name.
            r.error = (step.label.empty() ? std::string("power") : step.label) + ": " + error;
            connection->SchemaChanged();
            return r;  // the guard rolls everything back
        }
    }
    connection->SchemaChanged();
    if (!tx.Commit()) {
        r.error = tx.FailureText();
        return r;
    }
    // Reached only after the commit, so added never lists changes that were rolled back.
    return Collect(steps, std::move(notes));
}

}  // namespace kestrel
