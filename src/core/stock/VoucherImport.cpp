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
#include "core/data/CsvImport.h"
#include "core/data/JournalColumn.h"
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
        // The journal column each file column is posted to (Count: none); the others hold
        // numbers, a date and the direction, none longer than a text column.
        using J = JournalColumn;
        const std::pair<const char*, J> names[] = {
            {"direction", J::Count}, {"date", J::Count},      {"voucher", J::Paper},
            {"mode", J::Mode},       {"partner", J::Client},  {"category", J::Group},
            {"goods", J::Goods},     {"code", J::Number},     {"batch", J::Spec},
            {"unit", J::Unit},       {"price", J::Count},     {"quantity", J::Count},
            {"amount", J::Count},    {"operator", J::Person}, {"person1", J::Person1},
            {"approver", J::Taster}, {"remark", J::Remark},   {"key", J::PostKey}};
        std::vector<CsvColumn> out;
        for (const auto& [file, journal] : names) {
            CsvColumn c{file};
            if (journal != J::Count)
                c.maxChars = ColumnCharLimit(JournalColumnDefOf(journal).type);
            out.push_back(c);
        }
        return out;
    }();
    return columns;
}

namespace {

// A voucher line: checked as its form checks it and posted through the stock ledger, in file
// order. The lines of one voucher (consecutive lines of one direction and voucher number)
// commit together in one unit; each line's posting nests in it as a savepoint, so a refused
// line is rolled back alone. A line without a voucher number is a voucher of its own. A line
// counts as posted once its voucher is committed.
class VoucherImportKind final : public CsvImportKind {
public:
    VoucherImportKind(CADODataBase& database, CADOXCatalog& catalog, const std::string& fileName,
                      std::ostream& report, const StockFormSettings& settings,
                      const DateTime& today, std::string contentHash, VoucherImportSummary& summary)
        : database_(database),
          catalog_(catalog),
          fileName_(fileName),
          report_(report),
          settings_(settings),
          today_(today),
          contentHash_(std::move(contentHash)),
          summary_(summary) {}

    std::vector<std::string> Begin(const CsvReader& csv) override {
        std::vector<std::string> problems;
        for (const char* required : {"direction", "date", "goods", "quantity"})
            if (!csv.HasColumn(required))
                problems.push_back(std::string("the header row has no column \"") + required +
                                   "\"");
        if (!problems.empty())
            return problems;
        summary_.header = csv.Header();
        inChoices_ = LoadVoucherChoices(database_, StockDirection::In);
        outChoices_ = LoadVoucherChoices(database_, StockDirection::Out);
        ledger_.emplace(database_, catalog_, settings_.ledger);
        return {};
    }

    // The line's posting key: its key field, or the file's content hash and the line's number.
    std::string KeyOf(const CsvReader& csv) override {
        const std::string fileKey = TrimBlanks(csv.Field("key"));
        return fileKey.empty() ? ImportLineKey(contentHash_, csv.LineNumber()) : fileKey;
    }

    void Refused(long line, const std::string& text, const std::vector<std::string>& record,
                 const std::string& key) override {
        summary_.refusals.push_back({line, text, record, key});
    }

    CsvRowResult Row(const CsvReader& csv, CsvImport& import) override;

    LostUnit UnitLost(const std::vector<ImportBatch::Row>& rows, const std::string& why) override;

    std::string StopText(const std::string& reason) const override {
        return "the import stopped before this line: " + reason +
               "; this line and the lines after it were not imported";
    }
    // Every line carries its posting key: a voucher lost with the server is told saved or not.
    bool WaitsForTheServer() const override { return true; }

    std::string LastUnitStopText(const std::string& reason) const override {
        return "the last voucher could not be saved: " + reason;
    }

private:
    CADODataBase& database_;
    CADOXCatalog& catalog_;
    const std::string& fileName_;
    std::ostream& report_;
    const StockFormSettings& settings_;
    const DateTime& today_;
    const std::string contentHash_;
    VoucherImportSummary& summary_;

    // The forms read their lists when they open; the import reads, once a file, the one entry
    // of each category and name that its lines name (through the goods' index: the time a line
    // takes does not grow with the catalogue).
    std::unordered_map<std::string, std::optional<GoodsEntry>> goodsSeen_;
    // The checks see the one entry that matches (or none).
    std::vector<GoodsEntry> lineGoods_;
    VoucherChoices inChoices_;
    VoucherChoices outChoices_;
    std::optional<StockLedger> ledger_;
    // Voucher numbers allocated for the file's vouchers, by direction and the file's number.
    std::map<std::pair<bool, std::string>, std::string> allocated_;

    // The voucher of the open unit.
    bool unitIsIn_ = false;
    std::string unitNumber_;  // the file's voucher number
    // The number the file's voucher had before this unit (only its own can change).
    std::optional<std::string> unitNumberBefore_;
    DateTime unitFirstDate_;  // the date of its first posted line
    bool unitPosted_ = false;
};

CsvRowResult VoucherImportKind::Row(const CsvReader& csv, CsvImport& import) {
    const std::string direction = csv.Field("direction");
    if (direction != "in" && direction != "out")
        return CsvRowResult::Refused("direction must be \"in\" or \"out\", not \"" + direction +
                                     "\"");
    const bool isIn = direction == "in";
    std::optional<DateTime> date = DateTime::FromIsoDay(csv.Field("date"));
    if (!date || !date->IsValid())
        return CsvRowResult::Refused("not a date (YYYY-MM-DD): \"" + csv.Field("date") + "\"");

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
    line.key = import.Key();

    double price = 0, quantity = 0, amount = 0;
    for (auto [column, target] : {std::pair{"price", &price}, std::pair{"quantity", &quantity},
                                  std::pair{"amount", &amount}}) {
        if (!ParseNumber(csv.Field(column), *target))
            return CsvRowResult::Refused(std::string("not a number in column ") + column + ": \"" +
                                         csv.Field(column) + "\"");
    }
    line.quantity = quantity;

    switch (
        import.EnterUnit(fileVoucher.empty() ? std::string() : direction + '\x1f' + fileVoucher)) {
        case CsvImport::Entry::Stopped:
            return CsvRowResult::Stopped();
        case CsvImport::Entry::Began:
            unitIsIn_ = isIn;
            unitNumber_ = fileVoucher;
            unitNumberBefore_.reset();
            unitPosted_ = false;
            if (auto it = allocated_.find({isIn, fileVoucher}); it != allocated_.end())
                unitNumberBefore_ = it->second;
            break;
        case CsvImport::Entry::Continued:
            break;
    }

    // The voucher number field: the file's number when the user manages voucher numbers,
    // else the number this voucher got at its first posted line (empty until then).
    if (settings_.checks.userVoucherNumbers) {
        line.voucher = fileVoucher;
    } else if (!fileVoucher.empty()) {
        auto it = allocated_.find({isIn, fileVoucher});
        if (it != allocated_.end())
            line.voucher = it->second;
    }

    // A line posted before (by an earlier run of the file, or a voucher whose commit's answer
    // was lost) is passed over before its checks, which the stock it took would now fail.
    // Looked up inside the voucher's transaction, under its lock.
    StockLedger& ledger = *ledger_;
    const PostedLine before =
        ledger.FindPostedLine(isIn ? StockDirection::In : StockDirection::Out, line.date, line.key);
    if (before.presence == KeyPresence::Unknown)
        return CsvRowResult::Refused("cannot tell whether the line was posted before: " +
                                     database_.LastErrorDescription());
    if (before.presence == KeyPresence::Saved) {
        // The voucher's remaining lines go on under the number its posted lines carry.
        if (!settings_.checks.userVoucherNumbers && !fileVoucher.empty() && !before.voucher.empty())
            allocated_[{isIn, fileVoucher}] = before.voucher;
        return CsvRowResult::Skipped();
    }

    // The stock-out form re-reads the stock before each posting.
    std::vector<StockEntry> stock;
    if (!isIn) {
        std::string stockError;
        stock = LoadStockOfGoods(database_, line.goods, &stockError);
        if (!stockError.empty())
            return CsvRowResult::Refused(stockError);
    }

    // Batch numbers not in use: the stock-in form has no batch field, and the stock-out form
    // takes the first batch of the goods' stock lines.
    if (!settings_.batchNumbers) {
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

    // What choosing the goods fills in on the form: unit and code, where the file leaves them
    // out; the checks then hold them to the goods' own.
    const std::string goodsKey = line.category + '\x1f' + line.goods;
    auto seen = goodsSeen_.find(goodsKey);
    if (seen == goodsSeen_.end()) {
        std::string goodsError;
        std::optional<GoodsEntry> entry =
            LoadGoodsNamed(database_, line.category, line.goods, &goodsError);
        if (!goodsError.empty())
            return CsvRowResult::Refused(goodsError);
        seen = goodsSeen_.emplace(goodsKey, std::move(entry)).first;
    }
    lineGoods_.clear();
    if (seen->second)
        lineGoods_.push_back(*seen->second);
    if (const GoodsEntry* chosen = FindGoods(lineGoods_, line.category, line.goods)) {
        if (line.unit.empty())
            line.unit = chosen->unit;
        if (line.code.empty())
            line.code = chosen->code;
    }
    VoucherCheckResult check =
        isIn ? CheckStockInLine(line, lineGoods_, inChoices_, settings_.checks, today_)
             : CheckStockOutLine(line, lineGoods_, outChoices_, stock, settings_.checks, today_);
    if (!check.ok)
        return CsvRowResult::Refused(check.failureText);
    // The default unit price where the file has none; the amount is quantity times price.
    const GoodsEntry& goods = *check.goods;
    line.price =
        TrimBlanks(csv.Field("price")).empty() ? (isIn ? goods.inPrice : goods.outPrice) : price;
    line.amount =
        TrimBlanks(csv.Field("amount")).empty() ? RoundCents(line.quantity * line.price) : amount;
    line.defaultInPrice = check.defaultInPrice;
    // A date after today is posted as it stands: the import asks nothing.

    line.goodsMustExist = true;
    PostResult result = isIn ? ledger.PostStockInLine(line) : ledger.PostStockOutLine(line);
    // A voucher whose transaction the engine lost ends here, with its lines refused.
    import.EndUnitIfLost();
    // The voucher's number for its next lines: the one this line took or kept. A number handed
    // back (the line failed and another voucher took the number meanwhile) is forgotten, so the
    // next line takes a new one.
    if (!settings_.checks.userVoucherNumbers && !fileVoucher.empty() &&
        result.voucher != line.voucher) {
        if (result.voucher.empty())
            allocated_.erase({isIn, fileVoucher});
        else
            allocated_[{isIn, fileVoucher}] = result.voucher;
    }
    if (!result.lostVoucher.empty() && !result.voucher.empty())
        report_ << "line " << import.Line() << ": voucher " << fileVoucher << ": number "
                << result.lostVoucher << " was given to another voucher; this and its "
                << "remaining lines carry number " << result.voucher << "\n";
    if (!result.ok)
        return CsvRowResult::Refused(result.text);
    if (result.alreadyPosted)
        return CsvRowResult::Skipped();
    if (import.UnitOpen() && !unitPosted_) {
        unitPosted_ = true;
        unitFirstDate_ = line.date;
    }
    return CsvRowResult::Added();
}

CsvImportKind::LostUnit VoucherImportKind::UnitLost(const std::vector<ImportBatch::Row>& rows,
                                                    const std::string& why) {
    std::string text = "the voucher could not be saved: " + why;
    if (!rows.empty()) {
        // A commit whose answer was lost may have been made: the voucher's lines were committed
        // together, so its first line's key tells for all of them.
        const KeyPresence presence =
            ledger_
                ->FindPostedLine(unitIsIn_ ? StockDirection::In : StockDirection::Out,
                                 unitFirstDate_, rows.front().key)
                .presence;
        if (presence == KeyPresence::Saved) {
            // Not a refusal, so not written as one ("FILE:LINE: TEXT").
            report_ << fileName_ << ": line " << rows.front().line
                    << ": the answer to the voucher's commit was lost; asked again, its "
                    << rows.size() << " lines are saved\n";
            return {true, {}};
        }
        text += presence == KeyPresence::NotSaved
                    ? " (asked again: not saved)"
                    : " (whether it was saved cannot be told now; importing the file again "
                      "posts only the lines that are not saved)";
    }
    // Nothing of the voucher is in the file: the numbers it took are not the file's any more.
    if (!unitNumber_.empty()) {
        if (unitNumberBefore_)
            allocated_[{unitIsIn_, unitNumber_}] = *unitNumberBefore_;
        else
            allocated_.erase({unitIsIn_, unitNumber_});
    }
    return {false, text};
}

}  // namespace

VoucherImportSummary ImportVouchersCsv(CADODataBase& database, CADOXCatalog& catalog,
                                       std::istream& in, const std::string& fileName,
                                       std::ostream& report, const StockFormSettings& settings,
                                       const DateTime& today) {
    VoucherImportSummary summary;
    // The file's bytes make the keys of its lines (where it has no key column of its own), so a
    // second run of the same file finds the lines the first one posted.
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    std::istringstream fileText(content);
    VoucherImportKind kind(database, catalog, fileName, report, settings, today,
                           ContentHash(content), summary);
    const CsvImportSummary counts = CsvImport(database, fileText, VoucherCsvColumns(), fileName,
                                              report, kind, CsvImport::Units::ByKey)
                                        .Run();
    summary.posted = counts.added;
    summary.refused = counts.refused;
    summary.skipped = counts.skipped;
    summary.malformed = counts.malformed;
    summary.stopped = counts.stopped;
    summary.stoppedAt = counts.stoppedAt;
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
