#pragma once
// Column types of the database, with the engine type codes the catalog reports.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrel {

enum class ColumnType : int {
    Integer = 2,       // 2-byte signed integer ("SMALLINT")
    Long = 3,          // 4-byte signed integer ("LONG")
    Double = 5,        // 8-byte real ("DOUBLE")
    Date = 7,          // date/time ("DATETIME", stored as ISO text)
    YesNo = 11,        // boolean ("YESNO", stored as -1 / 0)
    Text = 202,        // text of up to 255 characters ("TEXT(255)")
    Memo = 203,        // long text ("LONGTEXT")
    AutoNumber = 1003  // a Long that the database assigns on insert; reported as Long (3)
};

// Engine type code as the catalog reports it (AutoNumber reports 3, like any Long).
int EngineTypeCode(ColumnType type);

// The declared type written into the database file for a column, e.g. "TEXT(255)".
std::string DeclaredType(ColumnType type, int size = 255);

// The most characters a value of the column may have: 255 for text (its declared size), 65,535
// for memo; the other types hold numbers, dates and flags, whose texts never need more than 255.
size_t ColumnCharLimit(ColumnType type);

// Reads a declared type back. Unknown or empty declarations give Text for "TEXT"-like names,
// Double for real-like names, Long for integer-like names and Memo otherwise.
ColumnType ColumnTypeFromDeclared(const std::string& declared, bool primaryKey);

}  // namespace kestrel
