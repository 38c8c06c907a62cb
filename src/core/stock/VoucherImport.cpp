#include "core/stock/VoucherImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <unordered_map>

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Csv.h"
#include "core/data/ImportBatch.h"
#include "core/data/QueryTexts.h"
#include "core/data/Schema.h"
#include "core/stock/PostingKey.h"

namespace kestrel {

namespace {

bool ReadFlag(CADORecordset& rs, const char* column, bool fallback) {
    EngineValue v;
    if (!rs.ReadValue(column, v))
        return fallback;
    int flag = 0;
    if (!ConvertToInt(v, flag))
        return fallback;
    return flag != 0;
}

// A decimal number as the forms' number edits take it: an optional sign, digits and at most one
// decimal point; empty is 0. False for anything else (a hexadecimal "0x10", an exponent, "inf").
bool ParseNumber(const std::string& text, double& out) {
    return ParseDecimalField(TrimBlanks(text), out);
}

// The amount edit holds the line amount written with "%.02lf".
double RoundCents(double v) {
    return std::round(v * 100.0) / 100.0;
}

}  // namespace

StockFormSettings LoadStockFormSettings(CADODataBase& database, CADOXCatalog& catalog) {
    StockFormSettings s;
    if (!catalog.HasTable("decimal"))
        return s;
    CADORecordset rs(database);
    if (!rs.OpenQuery(query::kDecimal) || rs.RowCount() == 0)
        return s;
    rs.ToFirst();
    s.batchNumbers = ReadFlag(rs, "spec", false);
    s.checks.userVoucherNumbers = ReadFlag(rs, "paper1", false);
    s.checks.voucherRequired = ReadFlag(rs, "havepaper", false);
    s.checks.negativeStock = ReadFlag(rs, "stocks_minus", false);
    s.ledger.userVoucherNumbers = s.checks.userVoucherNumbers;
    s.ledger.negativeStock = s.checks.negativeStock;
    return s;
}

const std::vector<CsvColumn>& VoucherCsvColumns() {
    static const std::vector<CsvColumn> columns = [] {
        // The journal column each file column is posted to; the others hold numbers, a date and
        // the direction, none longer than a text column.
        const std::pair<const char*, const char*> names[] = {
            {"direction", ""},      {"date", ""},           {"voucher", "paper"},
            {"mode", "mode"},       {"partner", "client"},  {"category", "group"},
            {"goods", "goods"},     {"code", "number"},     {"batch", "spec"},
            {"unit", "unit"},       {"price", ""},          {"quantity", ""},
            {"amount", ""},         {"operator", "person"}, {"person1", "person1"},
            {"approver", "taster"}, {"remark", "remark"},   {"key", "postkey"}};
        const std::vector<ColumnDef> journal = JournalColumns(true);
        std::vector<CsvColumn> out;
        for (const auto& [file, table] : names) {
            CsvColumn c{file};
            for (const ColumnDef& d : journal)
                if (d.name == table)
                    c.maxChars = ColumnCharLimit(d.type);
            out.push_back(c);
        }
        return out;
    }();
    return columns;
}

VoucherImportSummary ImportVouchersCsv(CADODataBase& database, CADOXCatalog& catalog,
                                       std::istream& in, const std::string& fileName,
                                       std::ostream& report, const StockFormSettings& settings,
                                       const DateTime& today) {
    VoucherImportSummary summary;
    // The file's bytes make the keys of its lines (where it has no key column of its own), so a
    // second run of the same file finds the lines the first one posted.
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    const std::string contentHash = ContentHash(content);
    std::istringstream fileText(content);
    CsvReader csv(fileText, VoucherCsvColumns());
    if (!csv.ReadHeader()) {
        summary.malformed = true;
        report << fileName << ":" << csv.LineNumber() << ": " << csv.Error() << "\n";
        return summary;
    }
    for (const char* required : {"direction", "date", "goods", "quantity"}) {
        if (!csv.HasColumn(required)) {
            summary.malformed = true;
            report << fileName << ":" << csv.LineNumber() << ": the header row has no column \""
                   << required << "\"\n";
        }
    }
    if (summary.malformed)
        return summary;
    summary.header = csv.Header();

    // The forms read their lists when they open; the import reads, once a file, the one entry
    // of each category and name that its lines name (through the goods' index: the time a line
    // takes does not grow with the catalogue).
    std::unordered_map<std::string, std::optional<GoodsEntry>> goodsSeen;
    // The checks see the one entry that matches (or none).
    std::vector<GoodsEntry> lineGoods;
    const VoucherChoices inChoices = LoadVoucherChoices(database, StockDirection::In);
    const VoucherChoices outChoices = LoadVoucherChoices(database, StockDirection::Out);
    StockLedger ledger(database, catalog, settings.ledger);
    // Voucher numbers allocated for the file's vouchers, by direction and the file's number.
    std::map<std::pair<bool, std::string>, std::string> allocated;

    auto refuseRecord = [&](long lineNumber, const std::string& text,
                            const std::vector<std::string>& record, const std::string& key) {
        ++summary.refused;
        summary.refusals.push_back({lineNumber, text, record, key});
        report << fileName << ":" << lineNumber << ": " << text << "\n";
    };
    std::string currentKey;  // the key of the record being read
    auto refuse = [&](long lineNumber, const std::string& text) {
        refuseRecord(lineNumber, text, csv.Record(), currentKey);
    };

    // The lines of one voucher (consecutive lines of one direction and voucher number) commit
    // together in one transaction; each line's posting nests in it as a savepoint, so a
    // refused line is rolled back alone. A line without a voucher number is a voucher of its
    // own. A line counts as posted once its voucher is committed.
    struct PostedInVoucher {
        long lineNumber = 0;
        DateTime date;
        std::string key;
        std::vector<std::string> record;
    };
    struct OpenVoucher {
        bool open = false;
        bool isIn = false;
        std::string number;                   // the file's voucher number
        std::vector<PostedInVoucher> posted;  // lines posted in it
        // The number the file's voucher had before this transaction (only its own can change).
        std::optional<std::string> numberBefore;
    } voucher;
    // Why the import stops: a voucher the engine could not save because the database cannot be
    // written (a full disk, a read-only file: StopsImport). Every line after it would fail the
    // same way, so the import says so once and stops; run again, it passes over the lines
    // already posted.
    std::string stopReason;
    auto endVoucher = [&] {
        if (!voucher.open)
            return;
        voucher.open = false;
        if (database.CommitWork())
            return;
        const std::string reason =
            EngineReasonLogText(static_cast<int>(database.LastErrorCode()),
                                database.LastErrorDescription(), ReasonOriginOf(database));
        std::string why = "the voucher could not be saved: " + database.LastErrorDescription();
        if (!voucher.posted.empty()) {
            // A commit whose answer was lost may have been made: the voucher's lines were
            // committed together, so its first line's key tells for all of them.
            const PostedInVoucher& first = voucher.posted.front();
            const KeyPresence presence =
                ledger
                    .FindPostedLine(voucher.isIn ? StockDirection::In : StockDirection::Out,
                                    first.date, first.key)
                    .presence;
            if (presence == KeyPresence::Saved) {
                // Not a refusal, so not written as one ("FILE:LINE: TEXT").
                report << fileName << ": line " << first.lineNumber
                       << ": the answer to the voucher's commit was lost; asked again, its "
                       << voucher.posted.size() << " lines are saved\n";
                return;
            }
            why += presence == KeyPresence::NotSaved
                       ? " (asked again: not saved)"
                       : " (whether it was saved cannot be told now; importing the file again "
                         "posts only the lines that are not saved)";
        }
        if (StopsImport(LastEngineFailure(database)))
            stopReason = reason;
        // Nothing of the voucher is in the file: its lines are refused, and the numbers it took
        // are not the file's any more.
        for (const PostedInVoucher& posted : voucher.posted) {
            --summary.posted;
            refuseRecord(posted.lineNumber, why, posted.record, posted.key);
        }
        if (!voucher.number.empty()) {
            if (voucher.numberBefore)
                allocated[{voucher.isIn, voucher.number}] = *voucher.numberBefore;
            else
                allocated.erase({voucher.isIn, voucher.number});
        }
    };
    auto beginVoucher = [&](bool isIn, const std::string& number) {
        if (voucher.open && !number.empty() && voucher.isIn == isIn && voucher.number == number)
            return;
        endVoucher();
        // Inside a caller's transaction the lines are the caller's; when none can be begun,
        // each line's posting commits alone.
        if (database.TransactionLevel() != 0 || database.BeginWork() != 1)
            return;
        voucher.open = true;
        voucher.isIn = isIn;
        voucher.number = number;
        voucher.posted.clear();
        voucher.numberBefore.reset();
        if (auto it = allocated.find({isIn, number}); it != allocated.end())
            voucher.numberBefore = it->second;
    };

    while (true) {
        const CsvReader::Status status = csv.Next();
        if (status == CsvReader::Status::End)
            break;
        const long lineNumber = csv.LineNumber();
        auto stopHere = [&] {
            report << fileName << ":" << lineNumber
                   << ": the import stopped before this line: " << stopReason
                   << "; this line and the lines after it were not imported\n";
            summary.stopped = true;
        };
        if (!stopReason.empty()) {
            stopHere();
            break;
        }
        {
            const std::string fileKey = TrimBlanks(csv.Field("key"));
            currentKey = fileKey.empty() ? ImportLineKey(contentHash, lineNumber) : fileKey;
        }
        if (status == CsvReader::Status::Refused) {
            refuse(lineNumber, csv.Error());
            summary.malformed = summary.malformed || csv.Stopped();
            continue;
        }
        const std::string direction = csv.Field("direction");
        if (direction != "in" && direction != "out") {
            refuse(lineNumber, "direction must be \"in\" or \"out\", not \"" + direction + "\"");
            continue;
        }
        const bool isIn = direction == "in";
        std::optional<DateTime> date = DateTime::FromIsoDay(csv.Field("date"));
        if (!date || !date->IsValid()) {
            refuse(lineNumber, "not a date (YYYY-MM-DD): \"" + csv.Field("date") + "\"");
            continue;
        }

        JournalLine line;
        line.date = DateTime::Make(date->year, date->month, date->day);
        line.mode = csv.Field("mode");
        line.partner = csv.Field("partner");
        line.category = csv.Field("category");
        line.goods = csv.Field("goods");
        line.code = csv.Field("code");
        line.batch = csv.Field("batch");
        line.unit = csv.Field("unit");
        line.operatorName = csv.Field("operator");
        line.person1 = csv.Field("person1");
        line.approver = csv.Field("approver");
        line.remark = csv.Field("remark");
        const std::string fileVoucher = csv.Field("voucher");
        line.key = currentKey;

        bool numbersOk = true;
        double price = 0, quantity = 0, amount = 0;
        for (auto [column, target] : {std::pair{"price", &price}, std::pair{"quantity", &quantity},
                                      std::pair{"amount", &amount}}) {
            if (!ParseNumber(csv.Field(column), *target)) {
                refuse(lineNumber, std::string("not a number in column ") + column + ": \"" +
                                       csv.Field(column) + "\"");
                numbersOk = false;
                break;
            }
        }
        if (!numbersOk)
            continue;
        line.quantity = quantity;

        beginVoucher(isIn, fileVoucher);
        if (!stopReason.empty()) {
            stopHere();
            break;
        }

        // The voucher number field: the file's number when the user manages voucher numbers,
        // else the number this voucher got at its first posted line (empty until then).
        if (settings.checks.userVoucherNumbers) {
            line.voucher = fileVoucher;
        } else if (!fileVoucher.empty()) {
            auto it = allocated.find({isIn, fileVoucher});
            if (it != allocated.end())
                line.voucher = it->second;
        }

        // A line posted before (by an earlier run of the file, or a voucher whose commit's answer
        // was lost) is passed over before its checks, which the stock it took would now fail.
        // Looked up inside the voucher's transaction, under its lock.
        const PostedLine before = ledger.FindPostedLine(
            isIn ? StockDirection::In : StockDirection::Out, line.date, line.key);
        if (before.presence == KeyPresence::Unknown) {
            refuse(lineNumber, "cannot tell whether the line was posted before: " +
                                   database.LastErrorDescription());
            continue;
        }
        if (before.presence == KeyPresence::Saved) {
            ++summary.skipped;
            // The voucher's remaining lines go on under the number its posted lines carry.
            if (!settings.checks.userVoucherNumbers && !fileVoucher.empty() &&
                !before.voucher.empty())
                allocated[{isIn, fileVoucher}] = before.voucher;
            continue;
        }

        // The stock-out form re-reads the stock before each posting.
        std::vector<StockEntry> stock;
        if (!isIn) {
            std::string stockError;
            stock = LoadStockOfGoods(database, line.goods, &stockError);
            if (!stockError.empty()) {
                refuse(lineNumber, stockError);
                continue;
            }
        }

        // Batch numbers not in use: the stock-in form has no batch field, and the stock-out form
        // takes the first batch of the goods' stock lines.
        if (!settings.batchNumbers) {
            line.batch.clear();
            if (!isIn) {
                // The stock list is ordered by category, goods and batch number.
                const StockEntry* first = nullptr;
                for (const StockEntry& e : stock)
                    if (e.category == line.category && (!first || e.batch < first->batch))
                        first = &e;
                if (first)
                    line.batch = first->batch;
            }
        }

        // What choosing the goods fills in on the form: unit and code, where the file leaves
        // them out; the checks then hold them to the goods' own.
        const std::string goodsKey = line.category + '\x1f' + line.goods;
        auto seen = goodsSeen.find(goodsKey);
        if (seen == goodsSeen.end()) {
            std::string goodsError;
            std::optional<GoodsEntry> entry =
                LoadGoodsNamed(database, line.category, line.goods, &goodsError);
            if (!goodsError.empty()) {
                refuse(lineNumber, goodsError);
                continue;
            }
            seen = goodsSeen.emplace(goodsKey, std::move(entry)).first;
        }
        lineGoods.clear();
        if (seen->second)
            lineGoods.push_back(*seen->second);
        if (const GoodsEntry* chosen = FindGoods(lineGoods, line.category, line.goods)) {
            if (line.unit.empty())
                line.unit = chosen->unit;
            if (line.code.empty())
                line.code = chosen->code;
        }
        VoucherCheckResult check =
            isIn ? CheckStockInLine(line, lineGoods, inChoices, settings.checks, today)
                 : CheckStockOutLine(line, lineGoods, outChoices, stock, settings.checks, today);
        if (!check.ok) {
            refuse(lineNumber, check.failureText);
            continue;
        }
        // The default unit price where the file has none; the amount is quantity times price.
        const GoodsEntry& goods = *check.goods;
        line.price = TrimBlanks(csv.Field("price")).empty()
                         ? (isIn ? goods.inPrice : goods.outPrice)
                         : price;
        line.amount = TrimBlanks(csv.Field("amount")).empty()
                          ? RoundCents(line.quantity * line.price)
                          : amount;
        line.defaultInPrice = check.defaultInPrice;
        // A date after today is posted as it stands: the import asks nothing.

        line.goodsMustExist = true;
        PostResult result = isIn ? ledger.PostStockInLine(line) : ledger.PostStockOutLine(line);
        // A voucher whose transaction the engine lost ends here, with its lines refused.
        if (voucher.open && database.WorkLost())
            endVoucher();
        // The voucher's number for its next lines: the one this line took or kept. A number
        // handed back (the line failed and another voucher took the number meanwhile) is
        // forgotten, so the next line takes a new one.
        if (!settings.checks.userVoucherNumbers && !fileVoucher.empty() &&
            result.voucher != line.voucher) {
            if (result.voucher.empty())
                allocated.erase({isIn, fileVoucher});
            else
                allocated[{isIn, fileVoucher}] = result.voucher;
        }
        if (!result.lostVoucher.empty() && !result.voucher.empty())
            report << "line " << lineNumber << ": voucher " << fileVoucher << ": number "
                   << result.lostVoucher << " was given to another voucher; this and its "
                   << "remaining lines carry number " << result.voucher << "\n";
        if (!result.ok) {
            refuse(lineNumber, result.text);
            continue;
        }
        if (result.alreadyPosted) {
            ++summary.skipped;
            continue;
        }
        ++summary.posted;
        if (voucher.open)
            voucher.posted.push_back({lineNumber, line.date, line.key, csv.Record()});
    }
    endVoucher();
    if (!stopReason.empty() && !summary.stopped) {
        // The last voucher of the file: nothing after it was left to import.
        report << fileName << ": the last voucher could not be saved: " << stopReason << "\n";
        summary.stopped = true;
    }
    return summary;
}

void WriteRefusedLines(std::ostream& out, const VoucherImportSummary& summary) {
    std::vector<std::string> header = summary.header;
    size_t keyAt = std::find(header.begin(), header.end(), "key") - header.begin();
    if (keyAt == header.size())
        header.push_back("key");
    WriteCsvRecord(out, header);
    for (const VoucherImportRefusal& r : summary.refusals) {
        if (r.record.empty())
            continue;  // a record the reader could not take apart has no fields to write
        std::vector<std::string> record = r.record;
        record.resize(header.size());
        record[keyAt] = r.key;
        WriteCsvRecord(out, record);
    }
}

}  // namespace kestrel
