#pragma once
// Trading partners as a CSV file (kestrel-admin import/export partners): the columns
// type,name,contact,duty,phone1,phone2,mobile1,mobile2,call,fax,zip,address,bank,account,tax,
// site,email1,email2 (type "supplier" or "customer"), matched by header name on import, all
// written on export. Import adds each line through the partner form's own checks and writes
// (duplicates, also within the file, and names with ' " [ ] are refused); a refused line is
// reported and the lines after it go on. A record the CSV reader refuses (Csv.h: field counts,
// encoding, NUL, the partner columns' sizes) is never added.
#include <iosfwd>
#include <string>
#include <vector>

#include "core/data/CsvImport.h"

namespace kestrel {

class CADODataBase;

const std::vector<std::string>& PartnerCsvColumns();

using PartnerImportSummary = CsvImportSummary;

// Messages go to report, one line each: "NAME:LINE: TEXT (type / partner name)".
// fundTablesPresent: whether the database has table fundin (partners cannot be added without).
PartnerImportSummary ImportPartnersCsv(CADODataBase& database, bool fundTablesPresent,
                                       std::istream& in, const std::string& fileName,
                                       std::ostream& report);

// Writes every supplier, then every customer, each in the partner list's order.
bool ExportPartnersCsv(CADODataBase& database, std::ostream& out, long* written = nullptr);

}  // namespace kestrel
