/*
 * Decides whether a voucher line may go on to posting, and reads the goods, stock, mode and
 * partner lists that the decision rests on. A caller loads the lists, passes them with the line to
 * CheckStockInLine or CheckStockOutLine, and gets back either the text of the first check that
 * failed or ok, possibly with a question about a future date. The checks do not touch the
 * database; the loaders do. The result points into the caller's goods list, so that list must
 * outlive it and stay unchanged. Lookups by name compare byte for byte, whatever the engine's own
 * comparison let through.
 */
#include "core/stock/VoucherChecks.h"

#include <algorithm>
#include <cstdio>

#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/EngineErrors.h"
#include "core/data/QueryTexts.h"
#include "core/stock/StockFormData.h"

namespace kestrel {

// Copies the flags, so a change made to the state later does not reach settings already taken from
// it.
VoucherCheckSettings VoucherCheckSettings::FromState(const AppState& state) {
    VoucherCheckSettings s;
    s.userVoucherNumbers = state.userVoucherNumbers;
    s.voucherRequired = state.voucherRequired;
    s.negativeStock = state.negativeStock;
    return s;
}

// Works on these six ASCII characters; a full-width space is not among them and stays. "  A12 \n"
// gives first 2 and last 4, so three characters, "A12", are kept.
std::string TrimBlanks(const std::string& text) {
    static const char* kBlanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(kBlanks);
    // Text of blanks alone ends here. Past this point a non-blank character exists, so the search
    // from the end must find one too.
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// The pointer is to an element of the caller's vector and goes stale when that vector is changed
// or destroyed.
const GoodsEntry* FindGoods(const std::vector<GoodsEntry>& goods, const std::string& category,
                            const std::string& name) {
    for (const GoodsEntry& g : goods)
        if (g.category == category && g.name == name)
            return &g;
    return nullptr;
}

// All three parts must match: stock held under batch "B1" is not found for a line with batch "B2"
// or with an empty batch.
const StockEntry* FindStock(const std::vector<StockEntry>& stock, const std::string& category,
                            const std::string& goods, const std::string& batch) {
    for (const StockEntry& s : stock)
        if (s.category == category && s.goods == goods && s.batch == batch)
            return &s;
    return nullptr;
}

bool IsAfterToday(const DateTime& date, const DateTime& today) {
    // Both dates are rebuilt from year, month and day, so the time of day drops out. With today at
    // 23:50 and a date of tomorrow at 00:10 the difference is still 1 day, not 20 minutes.
    double d = DateTime::Make(date.year, date.month, date.day).ToDays();
    double t = DateTime::Make(today.year, today.month, today.day).ToDays();
    return d - t >= 1.0;
}

// Today comes first here, while IsAfterToday takes it second. Both parameters have the same type,
// so the compiler does not notice a swap.
std::string FutureDateQuestion(const DateTime& today, const DateTime& date) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "今天是 %d年%02d月%02d日，您确定要录入 %d年%02d月%02d日 的记录吗？", today.year,
                  today.month, today.day, date.year, date.month, date.day);
    return buffer;
}

std::string StockOutStockCheck(const StockEntry* entry, double quantity, bool negativeStock) {
    // With negative stock allowed, neither a shortage nor a missing stock line stops the
    // stock-out.
    if (negativeStock)
        return {};
    if (entry) {
        // The tolerance absorbs rounding: 0.1 + 0.2 taken from a stock of 0.3 exceeds it by about
        // 5e-17 and passes, while 5 from 4 is refused. Without a stock line, a negative quantity
        // passes and a positive one does not.
        if (quantity - entry->amount > kZeroTolerance)
            return "出库量大于当前库存量，出库操作失败！";
    } else if (quantity > 0) {
        return "该货品还没有库存量，无法出库！";
    }
    return {};
}

namespace {

// Posting steps 1 and 2, shared by both directions.
bool CheckFilled(const JournalLine& line, bool in, const VoucherCheckSettings& settings,
                 VoucherCheckResult& r) {
    // The chain stops at the first gap, so its order decides which text the user sees. The voucher
    // number is demanded when both settings are on; it is trimmed just for this test, and the line
    // keeps it as typed.
    if (line.mode.empty())
        r.failureText = in ? "还未填写入库方式！" : "还未填写出库方式！";
    else if (line.partner.empty())
        r.failureText = "还未填写对方单位！";
    else if (line.goods.empty())
        r.failureText = "还未填写货品名称！";
    else if (line.quantity == 0)
        r.failureText = "还未填写货品数量！";
    else if (settings.userVoucherNumbers && settings.voucherRequired &&
             TrimBlanks(line.voucher).empty())
        r.failureText = "还未填写单号！";
    // The text doubles as the verdict, so r must arrive with an empty failureText.
    return r.failureText.empty();
}

// The checks that the forms' drop-down lists make: mode and partner from the choices.
bool CheckChoices(const JournalLine& line, bool in, const VoucherChoices& choices,
                  VoucherCheckResult& r) {
    auto has = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // An empty list refuses the line, since nothing can match. The partner is looked at once the
    // mode has passed.
    if (!has(choices.modes, line.mode))
        r.failureText = in ? voucher_text::kInModeUnknown : voucher_text::kOutModeUnknown;
    else if (!has(choices.partners, line.partner))
        r.failureText = in ? voucher_text::kSupplierUnknown : voucher_text::kCustomerUnknown;
    return r.failureText.empty();
}

// The code and the unit posted are those of the goods entry chosen by category and name.
bool CheckGoodsFields(const JournalLine& line, bool in, const GoodsEntry& goods,
                      VoucherCheckResult& r) {
    // An exact comparison: goods stored without a code need a line without a code.
    if (line.code != goods.code)
        r.failureText = in ? voucher_text::kInCodeMismatch : voucher_text::kOutCodeMismatch;
    else if (line.unit != goods.unit)
        r.failureText = in ? voucher_text::kInUnitMismatch : voucher_text::kOutUnitMismatch;
    return r.failureText.empty();
}

// A future date does not fail the line. The result is still ok, so a caller has to look at
// askFutureDate as well before it posts.
void CheckDate(const JournalLine& line, const DateTime& today, VoucherCheckResult& r) {
    if (IsAfterToday(line.date, today)) {
        r.askFutureDate = true;
        r.futureDateQuestion = FutureDateQuestion(today, line.date);
    }
}

}  // namespace

VoucherCheckResult CheckStockInLine(const JournalLine& line, const std::vector<GoodsEntry>& goods,
                                    const VoucherChoices& choices,
                                    const VoucherCheckSettings& settings, const DateTime& today) {
    VoucherCheckResult r;
    // The || skips the second group of checks once the first has failed, which keeps the first
    // failure's text from being overwritten.
    if (!CheckFilled(line, true, settings, r) || !CheckChoices(line, true, choices, r))
        return r;
    r.goods = FindGoods(goods, line.category, line.goods);
    if (!r.goods) {
        r.failureText = "此货品不在您的货品资料列表中，无法入库！";
        return r;
    }
    // From here on r.goods is set even when the line is refused, so a non-null pointer does not
    // mean the line passed; ok does.
    if (!CheckGoodsFields(line, true, *r.goods, r))
        return r;
    r.defaultInPrice = r.goods->inPrice;
    CheckDate(line, today, r);
    // Set last, so each early return above leaves ok at its default of false.
    r.ok = true;
    return r;
}

VoucherCheckResult CheckStockOutLine(const JournalLine& line, const std::vector<GoodsEntry>& goods,
                                     const VoucherChoices& choices,
                                     const std::vector<StockEntry>& stock,
                                     const VoucherCheckSettings& settings, const DateTime& today) {
    VoucherCheckResult r;
    // The same steps as for a stock-in with the stock-out texts; the stock check is added further
    // down, once the goods are known.
    if (!CheckFilled(line, false, settings, r) || !CheckChoices(line, false, choices, r))
        return r;
    r.goods = FindGoods(goods, line.category, line.goods);
    if (!r.goods) {
        r.failureText = "此货品不在您的货品资料列表中，无法出库！";
        return r;
    }
    if (!CheckGoodsFields(line, false, *r.goods, r))
        return r;
    r.defaultInPrice = r.goods->inPrice;
    // An empty string means the check passed, so it can be assigned straight to failureText.
    // FindStock gives null when the goods have no stock under this category and batch.
    r.failureText = StockOutStockCheck(FindStock(stock, line.category, line.goods, line.batch),
                                       line.quantity, settings.negativeStock);
    if (!r.failureText.empty())
        return r;
    CheckDate(line, today, r);
    r.ok = true;
    return r;
}

namespace {

std::vector<StockEntry> ReadStock(CADORecordset& rs) {
    std::vector<StockEntry> out;
    long count = rs.RowCount();
    if (count == 0)
        return out;
    out.reserve(count);
    // The loop counts rows rather than testing for the end, so the cursor has to start on the
    // first one.
    rs.ToFirst();
    for (long i = 0; i < count; ++i, rs.ToNext()) {
        // A fresh entry for each row starts with empty texts and zeros, so no value carries over
        // from the row before.
        StockEntry e;
        rs.ReadField("group", e.category);
        rs.ReadField("goods", e.goods);
        rs.ReadField("spec", e.batch);
        rs.ReadField("unit", e.unit);
        rs.ReadField("amount", e.amount);
        rs.ReadField("total", e.total);
        out.push_back(std::move(e));
    }
    return out;
}

// "无法读取库存：" and the like, with the engine's reason for the row set's failed read.
std::string ReadFailureText(const char* what, const CADORecordset& rs,
                            const CADODataBase& database) {
    // The words in what go in front unchanged, so they must bring their own colon. Call this while
    // rs still holds the error of the failed read.
    return what + EngineReasonText(static_cast<int>(rs.LastErrorCode()),
                                   ErrorReason(rs.LastErrorText()), ReasonOriginOf(database));
}

// Shared by the goods loaders, whose queries therefore have to supply these same seven columns.
// Row order is kept, and FindGoods relies on it when it takes the first match.
std::vector<GoodsEntry> ReadGoodsEntries(CADORecordset& rs) {
    std::vector<GoodsEntry> out;
    const long count = rs.RowCount();
    if (count == 0)
        return out;
    out.reserve(count);
    rs.ToFirst();
    for (long i = 0; i < count; ++i, rs.ToNext()) {
        GoodsEntry g;
        rs.ReadField("group", g.category);
        rs.ReadField("name", g.name);
        rs.ReadField("number", g.code);
        rs.ReadField("unit", g.unit);
        rs.ReadField("entry", g.barcode);
        rs.ReadField("inprice", g.inPrice);
        rs.ReadField("outprice", g.outPrice);
        out.push_back(std::move(g));
    }
    return out;
}

}  // namespace

// A failed read gives an empty list, just as a table without goods does.
std::vector<GoodsEntry> LoadGoodsList(CADODataBase& database) {
    CADORecordset rs(database);
    // Only the columns the lists show and the checks read: the list is read whole, and sorted.
    if (!rs.OpenQuery(query::kGoodsListChoices))
        return {};
    return ReadGoodsEntries(rs);
}

std::optional<GoodsEntry> LoadGoodsNamed(CADODataBase& database, const std::string& category,
                                         const std::string& name, std::string* error) {
    // An empty name is answered without a query and without setting error.
    if (name.empty())
        return std::nullopt;
    CADORecordset rs(database);
    // An empty category is read as one that was never filled in (NULL) as well: the list reads
    // both as empty text.
    const bool opened = category.empty()
                            ? rs.OpenQuery(query::kGoodsNamedChoicesNoCategory, 0, {name})
                            : rs.OpenQuery(query::kGoodsNamedChoices, 0, {category, name});
    // error is written on failure and not cleared on success, so a caller that tests it should
    // pass in an empty string.
    if (!opened) {
        if (error)
            *error = ReadFailureText("无法读取货品资料：", rs, database);
        return std::nullopt;
    }
    // Within one category and name the list is ordered by code, as the query is; the engine's
    // comparison may let other spellings in, the list's search does not.
    const std::vector<GoodsEntry> entries = ReadGoodsEntries(rs);
    // The match is copied into the return value, because the pointer refers to the local vector,
    // which ends with this function.
    if (const GoodsEntry* first = FindGoods(entries, category, name))
        return *first;
    return std::nullopt;
}

std::vector<GoodsEntry> LoadGoodsWithBarcode(CADODataBase& database, const std::string& code,
                                             std::string* error) {
    if (code.empty())
        return {};
    CADORecordset rs(database);
    if (!rs.OpenQuery(query::kGoodsByBarcode, 0, {code})) {
        if (error)
            *error = ReadFailureText("无法读取货品资料：", rs, database);
        return {};
    }
    // The engine's comparison may let other spellings in; a barcode is matched byte for byte.
    std::vector<GoodsEntry> entries = ReadGoodsEntries(rs);
    // Erasing keeps the remaining entries in the order the query gave. Several goods may share a
    // barcode, so more than one can be left.
    std::erase_if(entries, [&](const GoodsEntry& g) { return g.barcode != code; });
    return entries;
}

VoucherChoices LoadVoucherChoices(CADODataBase& database, StockDirection direction) {
    VoucherChoices c;
    c.modes = LoadModeNames(database, direction);
    // Just the partners' names are kept, as CheckChoices compares nothing else.
    for (PartnerEntry& p : LoadPartnerList(database, direction))
        c.partners.push_back(std::move(p.name));
    return c;
}

std::vector<StockEntry> LoadStockList(CADODataBase& database) {
    CADORecordset rs(database);
    if (!rs.OpenQuery(query::kStockList))
        return {};
    return ReadStock(rs);
}

// The result can hold several categories and batches of the goods; FindStock then picks out the
// one line that a stock-out is checked against.
std::vector<StockEntry> LoadStockOfGoods(CADODataBase& database, const std::string& goods,
                                         std::string* error) {
    CADORecordset rs(database);
    if (!rs.OpenQuery(query::kStockOfGoods, 0, {goods})) {
        if (error)
            *error = ReadFailureText("无法读取库存：", rs, database);
        return {};
    }
    return ReadStock(rs);
}

}  // namespace kestrel
