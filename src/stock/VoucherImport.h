#pragma once
// Importing voucher lines from a CSV file (columns direction, date, voucher, mode, partner,
// category, goods, code, batch, unit, price, quantity, amount, operator, person1, approver,
// remark). Every line goes through the checks of its form (VoucherChecks.h) and is posted through
// the stock ledger, in file order, one transaction per line, exactly as a form posts it.
#include <iosfwd>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "stock/StockLedger.h"
#include "stock/VoucherChecks.h"

namespace kestrel {

class CADODataBase;
class CADOXCatalog;

// The settings of table decimal that the stock forms obey.
struct StockFormSettings {
    VoucherCheckSettings checks;
    LedgerSettings ledger;
    bool batchNumbers = false;  // decimal.spec
};
// Reads them from the database (defaults when table decimal is missing or empty).
StockFormSettings LoadStockFormSettings(CADODataBase& database, CADOXCatalog& catalog);

struct VoucherImportRefusal {
    long line = 0;     // line of the file on which the record starts
    std::string text;  // the form's text, or what is wrong with the record
};

struct VoucherImportSummary {
    long posted = 0;
    long refused = 0;
    bool malformed = false;  // no header, a missing required column, or an unclosed quote
    std::vector<VoucherImportRefusal> refusals;
};

// Posts the lines of in; each refused line is written to report as "line N: TEXT" and the
// lines after it go on. Lines that share a voucher share one voucher number: the file's own
// number when the user manages voucher numbers (setting paper1), otherwise the number allocated
// at the voucher's first line that posts.
VoucherImportSummary ImportVouchersCsv(CADODataBase& database, CADOXCatalog& catalog,
                                       std::istream& in, std::ostream& report,
                                       const StockFormSettings& settings,
                                       const DateTime& today = DateTime::Now());

}  // namespace kestrel
