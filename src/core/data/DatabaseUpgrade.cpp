#include "core/data/DatabaseUpgrade.h"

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

struct Step {
    std::string label;
    std::string sql;
};

const std::string* FindName(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (engine::EqualsNoCase(n, name))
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
void PlanColumns(engine::Connection& connection, const std::string& table,
                 const std::vector<ColumnDef>& columns, std::vector<Step>& steps,
                 std::vector<std::string>& notes) {
    const engine::TableColumns* have = connection.Columns(table);
    if (!have)
        return;
    for (const ColumnDef& c : columns) {
        if (have->Find(c.name) >= 0)
            continue;
        if (c.type == ColumnType::AutoNumber) {
            notes.push_back(table + "." + c.name + " (autonumber) cannot be added");
            continue;
        }
        steps.push_back(
            {table + "." + c.name, AddColumnSql(table, Field(c), connection.Dialect())});
    }
}

// Whether the table holds a row; ok is false when it could not be read.
bool HasRow(engine::Connection& connection, const std::string& table, bool& ok) {
    int rc = 0;
    auto st =
        connection.PrepareUncached("SELECT 1 FROM " + connection.Quote(table) + " LIMIT 1", &rc);
    if (!st) {
        ok = false;
        return false;
    }
    rc = st->Step();
    ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    return rc == SQLITE_ROW;
}

bool Plan(engine::Connection& connection, std::vector<Step>& steps,
          std::vector<std::string>& notes) {
    const SqlDialect dialect = connection.Dialect();
    bool ok = true;
    const std::vector<std::string> tables = connection.TableNames(&ok);
    if (!ok)
        return false;
    std::vector<std::string> created;
    for (const TableDef& def : DatabaseTables()) {
        const std::string* name = FindName(tables, def.name);
        if (!name) {
            std::vector<FieldDefinition> fields;
            for (const auto& c : def.columns) fields.push_back(Field(c));
            steps.push_back({def.name, CreateTableSql(def.name, fields, dialect)});
            if (def.name == "power")
                steps.push_back({"", AdministratorRowSql(def)});
            if (def.name == kShopTable)
                steps.push_back({"", ShopIdentityRowSql()});
            created.push_back(def.name);
        } else {
            PlanColumns(connection, *name, def.columns, steps, notes);
            if (def.name == kShopTable && !HasRow(connection, *name, ok))
                steps.push_back({"shop identity", ShopIdentityRowSql()});
            if (!ok)
                return false;
        }
    }
    for (const std::string& table : tables) {
        for (bool stockOut : {false, true}) {
            if (!IsJournalTableName(table, stockOut ? StockDirection::Out : StockDirection::In))
                continue;
            PlanColumns(connection, table, JournalColumns(stockOut), steps, notes);
            const std::string index = table + "_date_paper";
            if (!connection.HasIndex(index))
                steps.push_back(
                    {"index " + index, CreateIndexSql(table, index, {"date", "paper"}, dialect)});
            const std::string byNumber = table + "_paper";
            if (!connection.HasIndex(byNumber))
                steps.push_back(
                    {"index " + byNumber, CreateIndexSql(table, byNumber, {"paper"}, dialect)});
            if (!connection.HasIndex(PlainNumberIndexName(table)))
                steps.push_back({"index " + PlainNumberIndexName(table),
                                 PlainNumberIndexSql(table, "paper", dialect)});
            if (!connection.HasIndex(PostingKeyIndexName(table)))
                steps.push_back({"index " + PostingKeyIndexName(table),
                                 CreateUniqueIndexSql(table, PostingKeyIndexName(table),
                                                      kPostingKeyColumn, dialect)});
        }
    }
    for (const IndexDef& ix : DatabaseIndexes()) {
        if (!FindName(tables, ix.table) && !FindName(created, ix.table))
            continue;
        if (connection.HasIndex(ix.name))
            continue;
        steps.push_back(
            {"index " + ix.name, CreateIndexSql(ix.table, ix.name, ix.columns, dialect)});
    }
    // A server's database gets the audit trail, over the tables made above too.
    std::vector<std::string> audited = tables;
    audited.insert(audited.end(), created.begin(), created.end());
    std::vector<AuditTrailStep> trail;
    if (!PlanAuditTrail(connection, audited, trail))
        return false;
    for (AuditTrailStep& step : trail) steps.push_back({step.label, std::move(step.sql)});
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

SchemaUpgradeResult PendingSchemaUpgrade(CADODataBase& db) {
    SchemaUpgradeResult r;
    auto connection = db.EngineConnection();
    if (!connection) {
        r.error = "数据库没有打开";
        return r;
    }
    std::vector<Step> steps;
    std::vector<std::string> notes;
    if (!Plan(*connection, steps, notes)) {
        r.error = std::string("cannot read the schema: ") + connection->ErrorMessage();
        return r;
    }
    return Collect(steps, std::move(notes));
}

SchemaUpgradeResult UpgradeSchema(CADODataBase& db) {
    SchemaUpgradeResult r;
    auto connection = db.EngineConnection();
    if (!connection) {
        r.error = "数据库没有打开";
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
        r.error = std::string("cannot read the schema: ") + connection->ErrorMessage();
        return r;
    }
    for (const Step& step : steps) {
        std::string error;
        if (connection->Exec(step.sql, &error) != SQLITE_OK) {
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
    return Collect(steps, std::move(notes));
}

}  // namespace kestrel
