#include "core/data/JournalTables.h"

#include <algorithm>

#include "core/data/AuditTrail.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/ColumnType.h"
#include "core/data/Engine.h"
#include "core/data/Schema.h"
#include "core/data/SchemaInTransaction.h"
#include "core/data/ServerRoles.h"

namespace kestrel {

namespace {

bool ServerMakesJournals(CADODataBase& database) {
    if (!database.OnServer())
        return false;
    roles::ServerRoleSession session(database);
    return session
        .Yes(std::string("SELECT to_regprocedure('public.") + roles::kCreateJournalFunction +
             "(text)') IS NOT NULL")
        .value_or(false);
}

bool MakeJournalOnServer(CADODataBase& database, const std::string& name) {
    roles::ServerRoleSession session(database);
    const bool ok =
        session.Run(std::string("SELECT ") + roles::kCreateJournalFunction + "($1)", {name});
    if (auto connection = database.EngineConnection())
        connection->SchemaChanged();
    return ok;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

const char* JournalPrefix(StockDirection direction) {
    return direction == StockDirection::In ? "input" : "output";
}

bool IsJournalTableName(const std::string& name, StockDirection direction) {
    const std::string prefix = JournalPrefix(direction);
    if (name.size() != prefix.size() + 6)
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(name[i]) != prefix[i])
            return false;
    if (!std::all_of(name.begin() + long(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // A month 01 to 12: a copy such as "input202613" is not a journal (a report would read it
    // as a thirteenth month and count its lines twice).
    const int month = (name[prefix.size() + 4] - '0') * 10 + (name[prefix.size() + 5] - '0');
    return month >= 1 && month <= 12;
}

namespace {

std::vector<std::string> JournalsAmong(const std::vector<std::string>& names,
                                       StockDirection direction) {
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (IsJournalTableName(name, direction))
            out.push_back(name);
    // Catalog order is already this order but for names that differ only in case.
    auto before = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
    };
    if (!std::is_sorted(out.begin(), out.end(), before))
        std::sort(out.begin(), out.end(), before);
    return out;
}

}  // namespace

std::vector<std::string> JournalTables(CADOXCatalog& catalog, StockDirection direction) {
    return JournalsAmong(catalog.TableNames(), direction);
}

std::vector<std::string> JournalTables(CADODataBase& database, StockDirection direction) {
    return JournalsAmong(TableNamesOver(database), direction);
}

std::vector<FieldDefinition> JournalFields(StockDirection direction) {
    std::vector<FieldDefinition> fields;
    for (const ColumnDef& column : JournalColumns(direction == StockDirection::Out)) {
        FieldDefinition field;
        field.name = column.name;
        if (column.type == ColumnType::AutoNumber) {
            // The line number: a long integer that the database assigns.
            field.type = ColumnType::Long;
            field.defaultValue = "1";
            field.autoIncrement = true;
        } else {
            field.type = column.type;
            if (column.type == ColumnType::Text)
                field.size = 255;
            // Every text column except the goods name accepts the empty text.
            if ((column.type == ColumnType::Text || column.type == ColumnType::Memo) &&
                column.name != "goods")
                field.allowZeroLength = true;
        }
        fields.push_back(field);
    }
    return fields;
}

std::vector<std::string> JournalTableStatements(StockDirection direction, const std::string& name,
                                                SqlDialect dialect) {
    return {
        CreateTableSql(name, JournalFields(direction), dialect),
        // Reports walk a month by date and the voucher lookup finds lines by number. An index
        // is only a help: the ledger never depends on it.
        CreateIndexSql(name, name + "_date_paper", {"date", "paper"}, dialect),
        CreateIndexSql(name, name + "_paper", {"paper"}, dialect),
        // The next voucher number looks for the highest number in every journal of the
        // direction.
        PlainNumberIndexSql(name, "paper", dialect),
        // The posting keys' index is no help but a rule: a key is stored once.
        CreateUniqueIndexSql(name, PostingKeyIndexName(name), kPostingKeyColumn, dialect),
    };
}

bool EnsureJournalTableOver(CADODataBase& database, CADOXCatalog& catalog, StockDirection direction,
                            const std::string& name) {
    (void)catalog;
    // Looked up on the data connection, under the transaction's lock: a table made earlier in
    // the same transaction is found, and no other connection's lock is taken for the look.
    if (HasTableOver(database, name))
        return true;
    // A server database set up with its roles makes its journals as their owner: no user may
    // make a table of their own (and the owner's function makes only tables named as journals).
    if (IsJournalTableName(name, direction) && ServerMakesJournals(database))
        return MakeJournalOnServer(database, engine::Lower(name));
    const std::vector<std::string> statements = JournalTableStatements(
        direction, name, database.OnServer() ? SqlDialect::Server : SqlDialect::File);
    for (size_t i = 0; i < statements.size(); ++i) {
        // Only the table and the posting keys' rule must be made; the other indexes help.
        const bool needed = i == 0 || i + 1 == statements.size();
        if (!RunSchemaStatementOver(database, statements[i]) && needed)
            return false;
    }
    // A new month's journal is audited as every other from its first line.
    return AuditNewTableOver(database, name);
}

}  // namespace kestrel
