/*
 * Converts column types between the enum, the numeric engine code and the type name in a table's
 * declaration. DeclaredType and ColumnTypeFromDeclared mirror each other, so a name changed in one
 * needs a matching test in the other. The length in TEXT(50) is not read back: only the type
 * returns.
 */
#include "core/data/ColumnType.h"

#include "core/data/SqliteConnection.h"

namespace kestrel {

int EngineTypeCode(ColumnType type) {
    return type == ColumnType::AutoNumber ? 3 : static_cast<int>(type);
}

std::string DeclaredType(ColumnType type, int size) {
    switch (type) {
        case ColumnType::Integer:
            return "SMALLINT";
        case ColumnType::Long:
            return "LONG";
        case ColumnType::Double:
            return "DOUBLE";
        case ColumnType::Date:
            return "DATETIME";
        case ColumnType::YesNo:
            return "YESNO";
        case ColumnType::Text:
            return "TEXT(" + std::to_string(size > 0 ? size : 255) + ")";
        // LONGTEXT rather than MEMO: the name gives the column text affinity, so a memo that
        // looks like a number keeps its exact text.
        case ColumnType::Memo:
            return "LONGTEXT";
        case ColumnType::AutoNumber:
            // SQLite numbers a primary key as its row id only when the declared type is exactly
            // INTEGER; LONG would not do.
            return "INTEGER";
    }
    return "TEXT(255)";
}

size_t ColumnCharLimit(ColumnType type) {
    return type == ColumnType::Memo ? 65535 : 255;
}

ColumnType ColumnTypeFromDeclared(const std::string& declared, bool primaryKey) {
    const std::string d = sqlite::Lower(declared);
    // An integer column that is not the primary key falls through to the "int" search below and
    // gives Long.
    if (primaryKey && d == "integer")
        return ColumnType::AutoNumber;
    if (d.rfind("longtext", 0) == 0 || d.rfind("memo", 0) == 0)
        return ColumnType::Memo;
    if (d.rfind("text", 0) == 0 || d.find("char") != std::string::npos)
        return ColumnType::Text;
    // Must precede the search for "int", which smallint also contains and which would make it
    // Long.
    if (d == "smallint" || d == "short")
        return ColumnType::Integer;
    if (d == "long" || d.find("int") != std::string::npos)
        return ColumnType::Long;
    if (d == "double" || d.find("real") != std::string::npos || d.find("floa") != std::string::npos)
        return ColumnType::Double;
    if (d == "datetime" || d == "date")
        return ColumnType::Date;
    if (d == "yesno" || d == "bit" || d == "boolean")
        return ColumnType::YesNo;
    return ColumnType::Memo;
}

}  // namespace kestrel
