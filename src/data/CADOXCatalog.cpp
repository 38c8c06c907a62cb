/*
 * Reads and changes the tables, columns and indexes of a SQLite database by building DDL text and
 * running it over the one connection the catalog holds. Table objects reach that connection
 * through a reference to their catalog, so the catalog must outlive them. A new table gathers its
 * fields in memory until the catalog creates it with one CREATE TABLE, while a field added to an
 * opened table is written to the database at once. A field object works on its own copy of a
 * definition.
 */
#include "data/CADOXCatalog.h"

#include <cstdio>
#include <cstdlib>

#include "data/CADODataBase.h"
#include "data/SqliteConnection.h"

namespace kestrel {

namespace {

// Diagnostics only: the catalog reports failures through its results.
void Report(const char* who, sqlite3* db, const std::string& description) {
    if (std::getenv("KESTREL_DEBUG_SQL")) {
        std::fprintf(
            stderr, "%s",
            FormatDataLayerError(who, db ? sqlite3_extended_errcode(db) : 1, description).c_str());
    }
}

// Gives the DEFAULT clause with a leading space, or nothing for an empty value, so a column cannot
// be given an empty-string default this way.
std::string DefaultLiteral(const FieldDefinition& f) {
    const std::string& v = f.defaultValue;
    if (v.empty())
        return {};
    bool numeric =
        f.type != ColumnType::Text && f.type != ColumnType::Memo && f.type != ColumnType::Date;
    if (numeric) {
        // Only a value that strtod reads to its last character goes in bare: "0" gives DEFAULT 0,
        // while "12a" stops at the 'a' and falls through to the quoted form.
        char* end = nullptr;
        std::strtod(v.c_str(), &end);
        if (end && *end == 0)
            return " DEFAULT " + v;
    }
    std::string q = "'";
    for (char c : v) {
        // A quote inside the literal is doubled, as SQL requires: O'Brien becomes 'O''Brien'.
        // Without this the value would end the literal early.
        if (c == '\'')
            q += '\'';
        q += c;
    }
    return " DEFAULT " + q + "'";
}

std::string ColumnSql(const FieldDefinition& f) {
    // Either the flag or the type is enough. SQLite accepts AUTOINCREMENT only on a column
    // declared exactly INTEGER PRIMARY KEY, so the declared type, size and default value are not
    // used here.
    if (f.autoIncrement || f.type == ColumnType::AutoNumber) {
        return sqlite::QuoteIdentifier(f.name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    return sqlite::QuoteIdentifier(f.name) + " " + DeclaredType(f.type, static_cast<int>(f.size)) +
           DefaultLiteral(f);
}

}  // namespace

// An empty field list would give "()", which SQLite rejects; AppendTable refuses such a table
// beforehand.
std::string CreateTableSql(const std::string& table, const std::vector<FieldDefinition>& fields) {
    std::string sql = "CREATE TABLE " + sqlite::QuoteIdentifier(table) + " (";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            sql += ", ";
        sql += ColumnSql(fields[i]);
    }
    return sql + ")";
}

CADOXCatalog::CADOXCatalog() = default;
CADOXCatalog::~CADOXCatalog() = default;

bool CADOXCatalog::OpenCatalog(const std::string& connectionText) {
    // The old connection is let go first, so a failed open leaves the catalog closed rather than
    // on the previous database.
    connection_.reset();
    sqlite::Connection* raw = nullptr;
    std::string error;
    const int rc = sqlite::Connection::Open(DataSourceOf(connectionText), &raw, &error);
    if (rc != SQLITE_OK) {
        Report("CADOXCatalog", nullptr, error);
        RecordError(rc, error);
        return false;
    }
    connection_.reset(raw);
    return true;
}

void CADOXCatalog::CloseCatalog() {
    // Drops only the catalog's share: a holder of EngineConnection's pointer keeps the connection
    // alive.
    connection_.reset();
}

void CADOXCatalog::RecordError(int code, const std::string& description) {
    lastErrorCode_ = code;
    lastErrorDescription_ = description;
}

// An empty list can also mean that the catalog is closed or the query could not be prepared.
std::vector<std::string> CADOXCatalog::TableNames() {
    std::vector<std::string> names;
    if (!connection_)
        return names;
    // SQLite reserves names starting with sqlite_ for itself. The underscore is escaped because
    // LIKE treats a bare one as any character, which would also hide a table named, say,
    // sqliteData.
    sqlite::Statement st(connection_->handle(),
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                         "'sqlite\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE, name");
    if (!st.ok())
        return names;
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return names;
}

bool CADOXCatalog::HasTable(const std::string& name) {
    return connection_ && !connection_->TableName(name).empty();
}

long CADOXCatalog::TableCount() {
    return static_cast<long>(TableNames().size());
}

// An index out of range leaves the name as the caller passed it.
void CADOXCatalog::TableNameAt(long index, std::string& name) {
    auto names = TableNames();
    if (index >= 0 && index < static_cast<long>(names.size()))
        name = names[index];
}

// Takes a defined table only, since an opened one already exists. The table object stays in its
// defined state afterwards; it must be opened by name before AppendField changes the stored table.
bool CADOXCatalog::AppendTable(const CADOXTable& table) {
    if (!connection_ || table.Name().empty() || table.Fields().empty() || table.IsOpened())
        return false;
    std::string error;
    if (connection_->Exec(CreateTableSql(table.Name(), table.Fields()), &error) != SQLITE_OK) {
        Report("CADOXCatalog", connection_->handle(), error);
        RecordError(sqlite3_extended_errcode(connection_->handle()), error);
        return false;
    }
    connection_->SchemaChanged();
    return true;
}

bool CADOXCatalog::DropTableAt(long index) {
    // The index counts in the list as it stands now, so each drop moves the later tables down by
    // one: after dropping 2, the former 3 is 2. Several drops by index should run from the highest
    // down.
    auto names = TableNames();
    if (!connection_ || index < 0 || index >= static_cast<long>(names.size()))
        return false;
    std::string error;
    if (connection_->Exec("DROP TABLE " + sqlite::QuoteIdentifier(names[index]), &error) !=
        SQLITE_OK) {
        Report("CADOXCatalog", connection_->handle(), error);
        RecordError(sqlite3_extended_errcode(connection_->handle()), error);
        return false;
    }
    connection_->SchemaChanged();
    return true;
}

bool CADOXCatalog::AppendIndex(const std::string& table, const std::string& indexName,
                               const std::vector<std::string>& columns) {
    if (!connection_ || columns.empty())
        return false;
    // With IF NOT EXISTS, an existing index of this name counts as success even when it covers
    // other columns.
    std::string sql = "CREATE INDEX IF NOT EXISTS " + sqlite::QuoteIdentifier(indexName) + " ON " +
                      sqlite::QuoteIdentifier(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            sql += ", ";
        sql += sqlite::QuoteIdentifier(columns[i]);
    }
    std::string error;
    if (connection_->Exec(sql + ")", &error) != SQLITE_OK) {
        Report("CADOXCatalog", connection_->handle(), error);
        RecordError(sqlite3_extended_errcode(connection_->handle()), error);
        return false;
    }
    return true;
}

CADOXTable::CADOXTable(CADOXCatalog& catalog, const std::string& name) : catalog_(catalog) {
    if (!name.empty())
        OpenTable(name);
}

CADOXTable::~CADOXTable() {
    CloseTable();
}

bool CADOXTable::OpenTable(const std::string& name) {
    // Whatever was open or defined before is forgotten even if the new name is not found.
    CloseTable();
    if (!catalog_.connection_)
        return false;
    std::string real = catalog_.connection_->TableName(name);
    if (real.empty()) {
        Report("CADOXTable", nullptr, "no table named " + name);
        return false;
    }
    const sqlite::TableColumns* cols = catalog_.connection_->Columns(real);
    if (!cols)
        return false;
    // Keeps the name as the connection returns it, which need not be spelled as the caller wrote
    // it.
    name_ = real;
    for (size_t i = 0; i < cols->names.size(); ++i) {
        // Only name, type and numbering are filled in; size, default value and zero-length
        // permission keep the struct's initial values and say nothing about the stored column.
        FieldDefinition f;
        f.name = cols->names[i];
        f.type = cols->types[i];
        f.autoIncrement = f.type == ColumnType::AutoNumber;
        fields_.push_back(f);
    }
    opened_ = true;
    return true;
}

void CADOXTable::CloseTable() {
    name_.clear();
    fields_.clear();
    opened_ = false;
    defined_ = false;
}

// Nothing is checked against the database here; a name already taken shows up only when
// AppendTable runs the CREATE TABLE.
bool CADOXTable::DefineTable(const std::string& name) {
    CloseTable();
    if (name.empty())
        return false;
    name_ = name;
    defined_ = true;
    return true;
}

bool CADOXTable::AppendField(const CADOXField& field) {
    const FieldDefinition& f = field.Definition();
    if (f.name.empty())
        return false;
    // SQLite compares column names without regard to case, so "Id" and "ID" would collide.
    for (const auto& existing : fields_) {
        if (sqlite::EqualsNoCase(existing.name, f.name))
            return false;
    }
    if (defined_) {
        fields_.push_back(f);
        return true;
    }
    if (!opened_ || !catalog_.connection_)
        return false;
    // An added column cannot be numbered by the database.
    if (f.autoIncrement || f.type == ColumnType::AutoNumber)
        return false;
    std::string error;
    const std::string sql = AddColumnSql(name_, f);
    if (catalog_.connection_->Exec(sql, &error) != SQLITE_OK) {
        Report("CADOXTable", catalog_.connection_->handle(), error);
        return false;
    }
    catalog_.connection_->SchemaChanged();
    // Added only once the database has accepted the column, so a failed ALTER TABLE leaves the
    // list as it was.
    fields_.push_back(f);
    return true;
}

long CADOXTable::ColumnCount() const {
    return static_cast<long>(fields_.size());
}

std::string CADOXTable::ColumnNameAt(long index) const {
    if (index < 0 || index >= static_cast<long>(fields_.size()))
        return {};
    return fields_[index].name;
}

// A name that the table does not have leaves the definition unnamed, and AppendField refuses it; a
// new column gets its name through SetFieldName.
CADOXField::CADOXField(CADOXTable& table, const std::string& name) : table_(table) {
    if (!name.empty())
        OpenField(name);
}

CADOXField::~CADOXField() = default;

bool CADOXField::OpenField(const std::string& name) {
    for (const auto& f : table_.Fields()) {
        if (sqlite::EqualsNoCase(f.name, name)) {
            // A copy: later setter calls change neither the table's list nor the database.
            def_ = f;
            return true;
        }
    }
    return false;
}

void CADOXField::SetFieldType(int code) {
    switch (code) {
        case 2:
            def_.type = ColumnType::Integer;
            break;
        case 3:
            // Together with SetAutoIncrement this makes the order of the two calls irrelevant:
            // code 3 then numbering on, or the reverse, both end as AutoNumber.
            def_.type = def_.autoIncrement ? ColumnType::AutoNumber : ColumnType::Long;
            break;
        case 5:
            def_.type = ColumnType::Double;
            break;
        case 7:
            def_.type = ColumnType::Date;
            break;
        case 11:
            def_.type = ColumnType::YesNo;
            break;
        case 202:
            def_.type = ColumnType::Text;
            break;
        case 203:
            def_.type = ColumnType::Memo;
            break;
        default:
            break;  // an unknown type leaves the column as it was
    }
}

// On types other than Long and AutoNumber only the flag changes, but ColumnSql still makes a
// flagged column the numbered key.
void CADOXField::SetAutoIncrement(bool on) {
    def_.autoIncrement = on;
    if (on && def_.type == ColumnType::Long)
        def_.type = ColumnType::AutoNumber;
    if (!on && def_.type == ColumnType::AutoNumber)
        def_.type = ColumnType::Long;
}

// Ignores the numbering flag, so callers must turn numbered columns away first, as AppendField
// does. Rows already in the table read the default value in the new column, or NULL without one.
std::string AddColumnSql(const std::string& table, const FieldDefinition& f) {
    return "ALTER TABLE " + sqlite::QuoteIdentifier(table) + " ADD COLUMN " +
           sqlite::QuoteIdentifier(f.name) + " " + DeclaredType(f.type, static_cast<int>(f.size)) +
           DefaultLiteral(f);
}

}  // namespace kestrel
