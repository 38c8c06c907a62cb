#pragma once
// The goods catalogue as a CSV file (kestrel-admin import/export goods): the columns
// category,name,code,barcode,unit,limitup,limitdown,location,remark,inprice,outprice, matched by
// header name on import, all written on export. Import adds each line through the goods
// form's own checks and writes; a refused line is reported and the lines after it go on. A
// record the CSV reader refuses (Csv.h: field counts, encoding, NUL, the goods columns' sizes)
// never reaches the catalogue.
#include <iosfwd>
#include <string>
#include <vector>

#include "core/data/CsvImport.h"

namespace kestrel {

class CADODataBase;

const std::vector<std::string>& GoodsCsvColumns();

using GoodsImportSummary = CsvImportSummary;

// Messages go to report, one line each: "NAME:LINE: TEXT (category / goods)".
GoodsImportSummary ImportGoodsCsv(CADODataBase& database, std::istream& in,
                                  const std::string& fileName, std::ostream& report);

// Writes every goods line in the catalogue's list order. False when the goods cannot be read.
bool ExportGoodsCsv(CADODataBase& database, std::ostream& out, long* written = nullptr);

}  // namespace kestrel
