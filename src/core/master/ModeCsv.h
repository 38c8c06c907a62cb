#pragma once
// Stock-in and stock-out modes as a CSV file (kestrel-admin import modes): the columns
// direction,name (direction "in" or "out"). Each line is added through the modes form's own
// checks and write; a name the direction already has (in the table or earlier in the file) is
// refused, and the lines after a refused one go on. A record the CSV reader refuses (Csv.h) is
// never added.
#include <iosfwd>
#include <string>

#include "core/data/CsvImport.h"

namespace kestrel {

class CADODataBase;

using ModeImportSummary = CsvImportSummary;

// Messages go to report, one line each: "NAME:LINE: TEXT (direction / mode name)".
ModeImportSummary ImportModesCsv(CADODataBase& database, std::istream& in,
                                 const std::string& fileName, std::ostream& report);

}  // namespace kestrel
