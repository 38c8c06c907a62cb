#pragma once
// The schema catalog: tables and columns of the database, on a connection of its own.
// Tables are listed in case-insensitive name order, so monthly journals come in calendar order.
#include <memory>
#include <string>
#include <vector>

#include "core/data/ColumnType.h"
#include "core/data/JetTranslator.h"

namespace kestrel {

namespace engine {
class Connection;
}
class CADOXTable;
class CADOXField;

class CADOXCatalog {
public:
    CADOXCatalog();
    ~CADOXCatalog();
    CADOXCatalog(const CADOXCatalog&) = delete;
    CADOXCatalog& operator=(const CADOXCatalog&) = delete;

    bool OpenCatalog(const std::string& connectionText);
    void CloseCatalog();
    bool IsOpen() const { return connection_ != nullptr; }

    bool HasTable(const std::string& name);
    // Every table's name in catalog order, read at once (TableCount and TableNameAt read the
    // list anew on each call).
    std::vector<std::string> TableNames();
    long TableCount();
    void TableNameAt(long index, std::string& name);
    bool AppendTable(const CADOXTable& table);
    bool DropTableAt(long index);

    // An index on existing columns, made once (a no-op when an index of that name exists).
    bool AppendIndex(const std::string& table, const std::string& indexName,
                     const std::vector<std::string>& columns);

    std::shared_ptr<engine::Connection> EngineConnection() const { return connection_; }

    // The engine's code and text of the last failed open, table or index change.
    int LastErrorCode() const { return lastErrorCode_; }
    const std::string& LastErrorDescription() const { return lastErrorDescription_; }

private:
    void RecordError(int code, const std::string& description);
    friend class CADOXTable;
    friend class CADOXField;
    std::shared_ptr<engine::Connection> connection_;
    int lastErrorCode_ = 0;
    std::string lastErrorDescription_;
};

// A column definition, or an existing column opened by name.
struct FieldDefinition {
    std::string name;
    ColumnType type = ColumnType::Text;
    long size = 255;
    bool allowZeroLength = false;
    bool autoIncrement = false;
    std::string defaultValue;
};

class CADOXTable {
public:
    explicit CADOXTable(CADOXCatalog& catalog, const std::string& name = "");
    ~CADOXTable();

    bool OpenTable(const std::string& name);
    void CloseTable();
    bool DefineTable(const std::string& name);
    // On a defined (new) table: adds the column to the definition. On an opened table: adds
    // the column to the table in the database.
    bool AppendField(const CADOXField& field);
    long ColumnCount() const;
    std::string ColumnNameAt(long index) const;

    const std::string& Name() const { return name_; }
    bool IsOpened() const { return opened_; }
    const std::vector<FieldDefinition>& Fields() const { return fields_; }
    CADOXCatalog& Catalog() const { return catalog_; }

private:
    CADOXCatalog& catalog_;
    std::string name_;
    bool opened_ = false;   // names an existing table
    bool defined_ = false;  // names a new table not yet appended
    std::vector<FieldDefinition> fields_;
};

class CADOXField {
public:
    explicit CADOXField(CADOXTable& table, const std::string& name = "");
    ~CADOXField();

    bool OpenField(const std::string& name);
    void SetFieldName(const std::string& name) { def_.name = name; }
    void SetFieldType(int engineTypeCode);
    void SetFieldType(ColumnType type) { def_.type = type; }
    void SetFieldSize(long size) { def_.size = size; }
    void SetAllowZeroLength(bool allow) { def_.allowZeroLength = allow; }
    void SetAutoIncrement(bool on);
    void SetDefaultValue(const std::string& value) { def_.defaultValue = value; }
    int FieldType() const { return EngineTypeCode(def_.type); }
    long FieldSize() const { return def_.size; }

    const FieldDefinition& Definition() const { return def_; }

private:
    CADOXTable& table_;
    FieldDefinition def_;
};

// The CREATE TABLE text for a table definition (shared with creating a new database), for the
// file engine or the server.
std::string CreateTableSql(const std::string& table, const std::vector<FieldDefinition>& fields,
                           SqlDialect dialect = SqlDialect::File);
// The ALTER TABLE text that adds one column (shared with upgrading a database).
std::string AddColumnSql(const std::string& table, const FieldDefinition& field,
                         SqlDialect dialect = SqlDialect::File);

}  // namespace kestrel
