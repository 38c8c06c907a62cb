#pragma once
// Small helpers shared by the master-data forms' core classes.
#include <string>
#include <vector>

#include "core/data/DateTime.h"

namespace kestrel {
class CADORecordset;
}

namespace kestrel::master {

// A change refused because the row is not what the form read any more: another user changed it
// meanwhile (the form then shows the row as it is now).
inline constexpr const char* kChangedByOther = "该记录已被其他用户修改，请重新读取后再修改！";

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether any of names equals name byte for byte.
bool ContainsName(const std::vector<std::string>& names, const std::string& name);
// Whether any of names other than the one at index skip equals name.
bool ContainsNameExcept(const std::vector<std::string>& names, const std::string& name, int skip);

// Moves an open row set, from its current row on, to the first row whose name column equals
// name byte for byte (the engine's own comparison may fold case); false at the end.
bool SeekName(CADORecordset& rs, const std::string& name);

// Whether text contains part, letters A-Z compared without regard to case (the engine's LIKE
// does the same); every other byte, including % _ [ ] ' ", is plain text.
bool ContainsPlain(const std::string& text, const std::string& part);

// The LIKE pattern "%text%" for a contains search, as a parameter value.
std::string ContainsPattern(const std::string& text);

// Jet date literals of the start ("#y-m-d 0:0:0#") and end ("#y-m-d 23:59:59#") of a day.
std::string StartOfDayLiteral(const DateTime& d);
std::string EndOfDayLiteral(const DateTime& d);

// The number at the start of a text, as the C library's atof reads it (0 when there is none).
double LeadingNumber(const std::string& text);

}  // namespace kestrel::master
