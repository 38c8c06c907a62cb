#pragma once
// Importing voucher lines from a CSV file (columns direction, date, voucher, mode, partner,
// category, goods, code, batch, unit, price, quantity, amount, operator, person1, approver,
// remark, and key: the line's posting key, PostingKey.h). Every line goes through the checks of its
// form (VoucherChecks.h) and is posted through the stock ledger, in file order, one transaction per
// line, exactly as a form posts it.
#include <iosfwd>
#include <string>
#include <vector>

#include "core/data/Csv.h"
#include "core/data/DateTime.h"
#include "core/stock/StockLedger.h"
#include "core/stock/VoucherChecks.h"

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
    // The record as the file holds it (its fields in the order of the header) and its posting
    // key, for a file of the refused lines that can be imported again after a fix.
    std::vector<std::string> record;
    std::string key;
};

struct VoucherImportSummary {
    long posted = 0;
    long refused = 0;
    // Lines passed over because their key shows them posted already (PostingKey.h).
    long skipped = 0;
    // The file could not be read as a whole: no header, an unknown, repeated or missing
    // required column, or reading stopped early (a quote left open, an over-long record).
    bool malformed = false;
    // A voucher could not be saved (the disk is full, the file read-only, the connection
    // lost): the import said why and stopped; the lines after it were not imported.
    bool stopped = false;
    // The line where it stopped because the server was lost and did not answer again within
    // ServerReconnectWait (0: it did not); that line and those after it were not imported.
    long stoppedAt = 0;
    std::vector<VoucherImportRefusal> refusals;
    std::vector<std::string> header;  // the file's header row
};

// The refused lines as a voucher file (the header, with a key column added where it has none,
// and each refused record with its posting key), to be imported again after a fix: a line of
// it that was posted meanwhile is skipped.
void WriteRefusedLines(std::ostream& out, const VoucherImportSummary& summary);

// The columns a voucher file may hold, with the most characters each may have (those of the
// journal column it is posted to).
const std::vector<CsvColumn>& VoucherCsvColumns();

// Posts the lines of in; each refused line is written to report as "FILE:LINE: TEXT" (fileName
// as given) and the lines after it go on. A line is refused before anything of it is written:
// a record the CSV reader refuses (Csv.h), a field that is not a number or date, or a check of
// the forms (VoucherChecks.h: the mode and partner must be in the direction's lists, the code
// and unit those of the goods; an empty code or unit takes the goods'). Lines that share a
// voucher share one voucher number: the file's own number when the user manages voucher
// numbers (setting paper1), otherwise the number allocated at the voucher's first line that
// posts. Each line carries a posting key: its key field, or where that is empty (or the file has
// no key column) the file's content hash and the line's number. A line whose key its month's
// journal holds is passed over and counted in skipped: importing a file again never doubles it.
VoucherImportSummary ImportVouchersCsv(CADODataBase& database, CADOXCatalog& catalog,
                                       std::istream& in, const std::string& fileName,
                                       std::ostream& report, const StockFormSettings& settings,
                                       const DateTime& today = DateTime::Now());

}  // namespace kestrel
