#include "core/master/GoodsCatalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "core/common/TextSearch.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Collation.h"
#include "core/data/DateTime.h"
#include "core/data/DeleteByKey.h"
#include "core/data/Engine.h"
#include "core/data/QueryTexts.h"
#include "core/data/Schema.h"
#include "core/data/SchemaInTransaction.h"
#include "core/data/TransactionGuard.h"
#include "core/master/MasterCommon.h"

namespace kestrel {

using master::ContainsPlain;

namespace {

// The failure text of a step followed by the engine's reason, when there is one.
std::string WithReason(const char* text, const TransactionGuard& tx) {
    return std::string(text) + tx.FailureText();
}

// The rows of a table whose two key columns hold the given texts.
RowKey TwoColumnKey(const char* table, const char* groupColumn, const char* nameColumn,
                    const std::string& group, const std::string& name) {
    // An empty text is stored as null: its column is looked up with IS NULL, not as a value.
    std::vector<std::string> parameters;
    if (!group.empty())
        parameters.push_back(group);
    if (!name.empty())
        parameters.push_back(name);
    const char* text = group.empty() ? (name.empty() ? query::kKeyNeither : query::kKeyNoCategory)
                                     : (name.empty() ? query::kKeyNoName : query::kKey);
    return {query::FillQuery(text, table, groupColumn, nameColumn), std::move(parameters)};
}

// Opens the rows of a table whose two key columns hold the given texts.
bool OpenByKey(CADORecordset& rows, const char* table, const char* groupColumn,
               const char* nameColumn, const std::string& group, const std::string& name) {
    const RowKey key = TwoColumnKey(table, groupColumn, nameColumn, group, name);
    return rows.OpenQuery(key.query, 0, key.parameters);
}

std::string ReadText(CADORecordset& rows, const char* column) {
    std::string value;
    if (!rows.ReadField(column, value))
        value.clear();
    return value;
}

double ReadDouble(CADORecordset& rows, const char* column) {
    double value = 0;
    if (!rows.ReadField(column, value))
        value = 0;
    return value;
}

bool WriteGoodsColumns(CADORecordset& rows, const GoodsFields& f) {
    bool ok = rows.WriteField("name", f.name);
    ok = rows.WriteField("number", f.number) && ok;
    ok = rows.WriteField("entry", f.entry) && ok;
    ok = rows.WriteField("unit", f.unit) && ok;
    ok = rows.WriteField("limitup", f.limitup) && ok;
    ok = rows.WriteField("limitdown", f.limitdown) && ok;
    ok = rows.WriteField("location", f.location) && ok;
    ok = rows.WriteField("remark", f.remark) && ok;
    ok = rows.WriteField("inprice", f.inprice) && ok;
    ok = rows.WriteField("outprice", f.outprice) && ok;
    return ok;
}

constexpr long kWidestId = std::numeric_limits<int32_t>::max();

}  // namespace

std::vector<std::string> GoodsListCells(const GoodsRow& row, int quantityDecimals,
                                        int priceDecimals) {
    const GoodsFields& f = row.fields;
    return {f.group,
            f.name,
            f.number,
            f.entry,
            f.unit,
            FormatFixed(f.limitup, quantityDecimals),
            FormatFixed(f.limitdown, quantityDecimals),
            FormatFixed(f.inprice, priceDecimals),
            FormatFixed(f.outprice, priceDecimals),
            f.location,
            f.remark,
            std::to_string(row.goodsId)};
}

bool HasForbiddenCharacter(const std::string& text) {
    return text.find_first_of("'\"[]") != std::string::npos;
}

std::string CheckGoodsFields(const GoodsFields& f) {
    if (f.group.empty())
        return goodstext::kGroupRequired;
    if (f.name.empty())
        return goodstext::kNameRequired;
    if (f.limitup < f.limitdown)
        return goodstext::kLimits;
    if (HasForbiddenCharacter(f.group))
        return goodstext::kGroupChars;
    if (HasForbiddenCharacter(f.name))
        return goodstext::kNameChars;
    return {};
}

long ReadWideInteger(CADORecordset& rows, const std::string& column) {
    EngineValue value;
    if (!rows.ReadValue(column, value))
        return 0;
    switch (value.kind) {
        case ValueKind::Int16:
        case ValueKind::Int32:
        case ValueKind::UInt8:
        case ValueKind::UInt32:
        case ValueKind::MachineInt:
        case ValueKind::Bool:
            return static_cast<long>(value.integer);
        case ValueKind::Real32:
        case ValueKind::Real64:
            return std::isfinite(value.real) ? std::lround(value.real) : 0;
        case ValueKind::Decimal: {
            double d = 0;
            return ConvertToDouble(value, d) ? std::lround(d) : 0;
        }
        case ValueKind::Text:
            return std::strtol(value.text.c_str(), nullptr, 10);
        default:
            return 0;
    }
}

bool GoodsCatalog::FindBarcodeUsers(const std::string& barcode, std::vector<GoodsRow>& users) {
    users.clear();
    if (barcode.empty())
        return true;
    CADORecordset rows(db_);
    if (!rows.OpenQuery(query::kGoodsBarcodeUsers, 0, {barcode}))
        return false;
    for (rows.ToFirst(); !rows.AtEnd(); rows.ToNext()) {
        // The engine's comparison may let other spellings in; a barcode is matched byte for byte.
        if (ReadText(rows, "entry") != barcode)
            continue;
        GoodsRow row;
        row.goodsId = ReadWideInteger(rows, "goodsid");
        row.fields.group = ReadText(rows, "group");
        row.fields.name = ReadText(rows, "name");
        row.fields.entry = barcode;
        users.push_back(std::move(row));
    }
    return true;
}

std::string BarcodeInUseText(const std::string& barcode, const std::vector<GoodsRow>& users) {
    if (users.empty())
        return {};
    std::string text = "条码 " + barcode + " 已被货品 " + users.front().fields.group + " / " +
                       users.front().fields.name;
    if (users.size() > 1)
        text += " 等 " + std::to_string(users.size()) + " 种";
    return text + " 使用";
}

namespace {

// The goods line of the row set's current row.
GoodsRow ReadGoodsRow(CADORecordset& rows) {
    GoodsRow row;
    GoodsFields& f = row.fields;
    f.group = ReadText(rows, "group");
    f.name = ReadText(rows, "name");
    f.number = ReadText(rows, "number");
    f.entry = ReadText(rows, "entry");
    f.unit = ReadText(rows, "unit");
    f.location = ReadText(rows, "location");
    f.remark = ReadText(rows, "remark");
    f.limitup = ReadDouble(rows, "limitup");
    f.limitdown = ReadDouble(rows, "limitdown");
    f.inprice = ReadDouble(rows, "inprice");
    f.outprice = ReadDouble(rows, "outprice");
    row.goodsId = ReadWideInteger(rows, "goodsid");
    return row;
}

}  // namespace

bool GoodsCatalog::Find(Search kind, const std::string& text, std::vector<GoodsRow>& result) {
    result.clear();
    CADORecordset rows(db_);
    bool opened = false;
    const char* column = kind == Search::ByCategory ? "group" : "name";
    // A goods name is also found by its pinyin, code or barcode (core/common/TextSearch.h),
    // which the engine cannot narrow: every line is read and ranked here.
    if (kind == Search::All || kind == Search::ByName) {
        opened = rows.OpenQuery(query::kGoodsList);
    } else {
        opened = rows.OpenQuery(query::FillQuery(query::kGoodsSearch, column), 0,
                                {master::ContainsPattern(text)});
    }
    if (!opened)
        return false;
    const long count = rows.RowCount();
    if (count > 0)
        rows.ToFirst();
    for (long i = 0; i < count; ++i, rows.ToNext()) {
        GoodsRow row = ReadGoodsRow(rows);
        const GoodsFields& f = row.fields;
        // The search word is plain text: wildcard characters in it match only themselves.
        if (kind == Search::ByCategory && !ContainsPlain(f.group, text))
            continue;
        if (kind == Search::ByName && !text.empty()) {
            if (RankMatch(MakeSearchKeys(f.name, {f.number, f.entry}), text) == MatchRank::None)
                continue;
        }
        result.push_back(std::move(row));
    }
    rows.CloseQuery();
    // Categories, then codes, then names in the order a Chinese user expects (GBK byte order).
    std::stable_sort(result.begin(), result.end(), [](const GoodsRow& a, const GoodsRow& b) {
        if (a.fields.group != b.fields.group)
            return GbkLess(a.fields.group, b.fields.group);
        if (a.fields.number != b.fields.number)
            return GbkLess(a.fields.number, b.fields.number);
        return GbkLess(a.fields.name, b.fields.name);
    });
    // Found by name: the best matches first (an exact code, then a start, then inside).
    if (kind == Search::ByName && !text.empty()) {
        std::vector<std::pair<MatchRank, GoodsRow*>> ranked;
        for (GoodsRow& r : result)
            ranked.emplace_back(
                RankMatch(MakeSearchKeys(r.fields.name, {r.fields.number, r.fields.entry}), text),
                &r);
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<GoodsRow> best;
        best.reserve(result.size());
        for (auto& [rank, row] : ranked) best.push_back(std::move(*row));
        result = std::move(best);
    }
    return true;
}

std::optional<long> GoodsCatalog::PeekGoodsIdCounter() {
    CADORecordset rows(db_);
    if (!rows.OpenQuery(query::kCounters))
        return std::nullopt;
    if (rows.RowCount() == 0)
        return 0;
    rows.ToFirst();
    return ReadWideInteger(rows, "goodsid");
}

bool GoodsCatalog::HighestGoodsId(long& next) {
    CADORecordset rows(db_);
    if (!rows.OpenQuery(query::kGoods))
        return false;
    long highest = 0;
    const long count = rows.RowCount();
    if (count > 0)
        rows.ToFirst();
    for (long i = 0; i < count; ++i, rows.ToNext()) {
        highest = std::max(highest, ReadWideInteger(rows, "goodsid"));
    }
    next = highest + 1;
    return true;
}

bool GoodsCatalog::TakeGoodsId(long& id, std::string& failure) {
    // Runs inside the caller's transaction, which holds the write lock: two machines never take
    // the same id or both add the first counter row, and an id is used only when the goods line
    // that took it is saved with it.
    CADORecordset rows(db_);
    if (!rows.OpenQuery(query::kCounters)) {
        failure = goodstext::kCounterOpen;
        return false;
    }
    bool ok = true;
    if (rows.RowCount() == 0) {
        ok = rows.BeginAppend();
        ok = ok && rows.WriteField("input", 1L);
        ok = ok && rows.WriteField("output", 1L);
        ok = ok && rows.WriteField("clientin", 1L);
        ok = ok && rows.WriteField("clientout", 1L);
        id = 1;
    } else {
        rows.ToFirst();
        id = ReadWideInteger(rows, "goodsid");
        // Older files wrote the counter as a 2-byte integer, which wraps to a negative number
        // past 32,767: go on after the highest id in use instead.
        if (id < 0 && !HighestGoodsId(id)) {
            failure = goodstext::kCounterSave;
            return false;
        }
        rows.BeginEdit();
        ok = id < kWidestId;
    }
    ok = ok && rows.WriteField("goodsid", id + 1);
    ok = ok && rows.SaveRow();
    if (!ok) {
        rows.CancelRow();
        failure = goodstext::kCounterSave;
        return false;
    }
    return true;
}

bool GoodsCatalog::FinishIdRun(GoodsIdRun& run, std::string& failure) {
    const GoodsIdRun done = run;
    run = {};
    if (!done.open || done.next == done.stored)
        return true;
    CADORecordset rows(db_);
    if (!rows.OpenQuery(query::kCounters)) {
        failure = goodstext::kCounterOpen;
        return false;
    }
    // The batch's first row wrote the counter row: it is there unless something removed it.
    if (rows.RowCount() == 0) {
        failure = goodstext::kCounterSave;
        return false;
    }
    rows.ToFirst();
    rows.BeginEdit();
    if (!rows.WriteField("goodsid", done.next) || !rows.SaveRow()) {
        rows.CancelRow();
        failure = goodstext::kCounterSave;
        return false;
    }
    return true;
}

GoodsResult GoodsCatalog::Add(const GoodsFields& f, GoodsIdRun* run) {
    GoodsResult result;
    result.text = CheckGoodsFields(f);
    if (!result.text.empty())
        return result;

    // The id, the lookup and the new row in one transaction under the write lock: two machines
    // never add the same goods line, and a line that is not added uses no id.
    TransactionGuard transaction(db_);
    if (!transaction.Active()) {
        result.text = WithReason(goodstext::kAddFailed, transaction);
        return result;
    }
    long id = 0;
    if (run && run->open) {
        id = run->next;
        if (id >= kWidestId) {
            result.text = goodstext::kCounterSave;
            return result;
        }
    } else if (!TakeGoodsId(id, result.text)) {
        return result;
    }

    CADORecordset rows(db_);
    if (!OpenByKey(rows, "goods", "group", "name", f.group, f.name)) {
        result.text = goodstext::kAddFailed;
        return result;
    }
    // Nothing reads the new row here: its id is the one just taken.
    rows.SetReadBackAppended(false);
    if (rows.RowCount() > 0) {
        result.text = goodstext::kDuplicate;
        return result;
    }
    if (!rows.BeginAppend()) {
        result.text = goodstext::kNewRowFailed;
        return result;
    }
    if (!rows.WriteField("group", f.group)) {
        rows.CancelRow();
        result.text = goodstext::kAddFieldFailed;
        return result;
    }
    bool ok = WriteGoodsColumns(rows, f);
    ok = rows.WriteField("goodsid", id) && ok;
    if (!ok)
        rows.CancelRow();
    if (!ok || !rows.SaveRow()) {
        result.text = goodstext::kAddFailed;
        return result;
    }
    rows.CloseQuery();
    if (!transaction.Commit()) {
        result.text = WithReason(goodstext::kAddFailed, transaction);
        return result;
    }
    if (run) {
        if (!run->open)
            run->stored = id + 1;  // what TakeGoodsId wrote
        run->open = true;
        run->next = id + 1;
    }
    result.ok = true;
    result.goodsId = id;
    result.text = goodstext::kAdded;
    return result;
}

namespace {

// One stock line moved from the old key to the new one, as the goods moves table keeps it.
struct StockMove {
    std::string spec;
    double amount = 0, total = 0;
};

// Writes the rows of the moves in the caller's transaction. A file of an older version gets the
// table first (in the same transaction); on a server only the upgrade makes tables. Empty text
// on success, else the message to show.
std::string RecordStockMoves(CADODataBase& db, const GoodsKey& from, const GoodsFields& to,
                             const std::vector<StockMove>& moves) {
    if (moves.empty())
        return {};
    const auto connection = db.EngineConnection();
    if (!connection)
        return goodstext::kChangeFailed;
    if (connection->TableName(kGoodsMoveTable).empty()) {
        if (db.OnServer())
            return goodstext::kMovesNeedUpgrade;
        std::vector<FieldDefinition> fields;
        for (const ColumnDef& c : FindTableDef(kGoodsMoveTable)->columns) {
            FieldDefinition f;
            f.name = c.name;
            f.type = c.type;
            fields.push_back(f);
        }
        if (!CreateTableOver(db, kGoodsMoveTable, fields))
            return goodstext::kChangeFailed;
    }
    const DateTime now = DateTime::Now();
    CADORecordset rows(db);
    if (!rows.OpenQuery(query::kGoodsMovesNone))
        return goodstext::kChangeFailed;
    for (const StockMove& m : moves) {
        if (!rows.BeginAppend())
            return goodstext::kChangeFailed;
        const bool ok = rows.WriteField("date", now) && rows.WriteField("group", from.group) &&
                        rows.WriteField("goods", from.name) && rows.WriteField("spec", m.spec) &&
                        rows.WriteField("newgroup", to.group) &&
                        rows.WriteField("newgoods", to.name) &&
                        rows.WriteField("amount", m.amount) && rows.WriteField("total", m.total);
        if (!ok || !rows.SaveRow()) {
            rows.CancelRow();
            return goodstext::kChangeFailed;
        }
    }
    return {};
}

}  // namespace

GoodsResult GoodsCatalog::Change(const GoodsFields& f, const std::optional<GoodsKey>& selected) {
    GoodsResult result;
    result.text = CheckGoodsFields(f);
    if (!result.text.empty())
        return result;
    if (!selected) {
        result.text = goodstext::kNotSelected;
        return result;
    }
    const GoodsKey& old = *selected;
    const bool keyChanges = f.group != old.group || f.name != old.name;

    // The goods row and its stock lines are saved together or not at all, and the lookups
    // run under the same write lock.
    TransactionGuard transaction(db_);
    if (!transaction.Active()) {
        result.text = WithReason(goodstext::kChangeFailed, transaction);
        return result;
    }

    // Another goods line with the new key. A lookup that cannot be run ends the change: going
    // on could make two goods lines of one key.
    {
        CADORecordset rows(db_);
        if (!OpenByKey(rows, "goods", "group", "name", f.group, f.name)) {
            result.text = goodstext::kChangeFailed;
            return result;
        }
        if (rows.RowCount() > 0 && keyChanges) {
            result.text = goodstext::kDuplicate;
            return result;
        }
    }

    CADORecordset goods(db_);
    if (!OpenByKey(goods, "goods", "group", "name", old.group, old.name)) {
        result.text = goodstext::kChangeFailed;
        return result;
    }
    if (goods.RowCount() == 0) {
        result.text = goodstext::kChangeNotFound;
        return result;
    }
    goods.ToFirst();
    result.goodsId = ReadWideInteger(goods, "goodsid");
    // Read under the write lock: what the form read must still be what the row holds, or the
    // change would undo another user's (their price, this user's shelf).
    if (old.asRead) {
        GoodsRow now = ReadGoodsRow(goods);
        if (now.fields != *old.asRead) {
            result.text = goodstext::kChangedByOther;
            result.current = std::move(now);
            return result;
        }
    }
    goods.BeginEdit();
    if (!goods.WriteField("group", f.group)) {
        goods.CancelRow();
        result.text = goodstext::kChangeFieldFailed;
        return result;
    }
    if (!WriteGoodsColumns(goods, f)) {
        goods.CancelRow();
        result.text = goodstext::kChangeSaveFailed;
        return result;
    }
    if (!goods.SaveRow()) {
        result.text = goodstext::kChangeSaveFailed;
        return result;
    }

    if (keyChanges) {
        // Stock lines already under the new key would be merged with the old key's lines. A
        // lookup that cannot be run ends the change for the same reason.
        {
            CADORecordset stock(db_);
            if (!OpenByKey(stock, "warehouse", "group", "goods", f.group, f.name)) {
                result.text = goodstext::kChangeFailed;
                return result;
            }
            if (stock.RowCount() > 0) {
                result.text = goodstext::kNewKeyHasStock;
                return result;
            }
        }
        // Every stock line of the old key, batch by batch, moves to the new key. When the
        // stock table cannot be read the change is refused rather than leaving the stock
        // under a goods line that no longer exists.
        CADORecordset stock(db_);
        if (!OpenByKey(stock, "warehouse", "group", "goods", old.group, old.name)) {
            result.text = goodstext::kChangeFailed;
            return result;
        }
        const long count = stock.RowCount();
        if (count > 0)
            stock.ToFirst();
        // The journal lines keep the key they were posted under: what each stock line held is
        // recorded as moved to the new key, so that the ledger still accounts for both keys.
        std::vector<StockMove> moves;
        for (long i = 0; i < count; ++i, stock.ToNext()) {
            moves.push_back(
                {ReadText(stock, "spec"), ReadDouble(stock, "amount"), ReadDouble(stock, "total")});
            stock.BeginEdit();
            if (!stock.WriteField("group", f.group)) {
                stock.CancelRow();
                result.text = goodstext::kStockFieldFailed;
                return result;
            }
            if (!stock.WriteField("goods", f.name) || !stock.SaveRow()) {
                stock.CancelRow();
                result.text = goodstext::kChangeFailed;
                return result;
            }
        }
        stock.CloseQuery();
        const std::string failure = RecordStockMoves(db_, old, f, moves);
        if (!failure.empty()) {
            result.text = failure;
            return result;
        }
    }
    goods.CloseQuery();
    if (!transaction.Commit()) {
        result.text = WithReason(goodstext::kChangeFailed, transaction);
        return result;
    }
    result.ok = true;
    result.text = goodstext::kChanged;
    return result;
}

std::string GoodsCatalog::CheckDelete(const GoodsFields& f, bool rowSelected) {
    if (f.name.empty())
        return goodstext::kNameRequired;
    if (!rowSelected)
        return goodstext::kNotSelected;
    return {};
}

GoodsResult GoodsCatalog::Delete(const GoodsKey& key) {
    GoodsResult result;
    // The stock lookup and the delete under one write lock: no stock can arrive in between.
    TransactionGuard transaction(db_);
    if (!transaction.Active()) {
        result.text = WithReason(goodstext::kDeleteFailed, transaction);
        return result;
    }
    {
        CADORecordset stock(db_);
        // Without a readable stock table nothing is deleted: the goods line may have stock.
        if (!OpenByKey(stock, "warehouse", "group", "goods", key.group, key.name)) {
            result.text = goodstext::kDeleteFailed;
            return result;
        }
        if (stock.RowCount() > 0) {
            result.text = goodstext::kHasStock;
            return result;
        }
    }
    const DeleteOutcome deleted = DeleteRowByKey(
        db_, TwoColumnKey("goods", "group", "name", key.group, key.name),
        [&](CADORecordset& goods) { result.goodsId = ReadWideInteger(goods, "goodsid"); });
    if (deleted != DeleteOutcome::Deleted) {
        result.text = deleted == DeleteOutcome::NotFound ? goodstext::kDeleteNotFound
                                                         : goodstext::kDeleteFailed;
        return result;
    }
    if (!transaction.Commit()) {
        result.text = WithReason(goodstext::kDeleteFailed, transaction);
        return result;
    }
    result.ok = true;
    result.text = goodstext::kDeleted;
    return result;
}

// ---- pictures ----

std::string PictureRootPrefix(const std::string& root) {
    if (root.empty())
        return {};
    std::string prefix = root;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (prefix != "/")
        prefix += '/';
    return prefix;
}

std::optional<std::string> RelativePicturePath(const std::string& root,
                                               const std::string& fullPath) {
    const std::string prefix = PictureRootPrefix(root);
    if (prefix.empty() || fullPath.empty())
        return std::nullopt;
    // "a/../b" must not reach out of the root folder by its text alone.
    const std::string full = std::filesystem::path(fullPath).lexically_normal().string();
    const std::string normalRoot =
        PictureRootPrefix(std::filesystem::path(prefix).lexically_normal().string());
    if (full.size() <= normalRoot.size() || full.compare(0, normalRoot.size(), normalRoot) != 0) {
        return std::nullopt;
    }
    return full.substr(normalRoot.size());
}

std::string FullPicturePath(const std::string& root, const std::string& relative) {
    const std::string full = PictureRootPrefix(root) + relative;
    if (relative.find('\\') == std::string::npos)
        return full;
    std::error_code ec;
    if (std::filesystem::exists(full, ec))
        return full;
    std::string slashed = relative;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return PictureRootPrefix(root) + slashed;
}

bool GoodsPictures::TableExists() {
    // Whether a table exists is asked of the schema catalog when there is one.
    return catalog_ == nullptr || !catalog_->IsOpen() || catalog_->HasTable("goodsimage");
}

std::vector<PictureEntry> GoodsPictures::List(long goodsId) {
    std::vector<PictureEntry> entries;
    if (!TableExists())
        return entries;
    CADORecordset rows(db_);
    if (!rows.OpenQuery(query::FillQuery(query::kPicturesOf, goodsId)))
        return entries;
    const long count = rows.RowCount();
    if (count > 0)
        rows.ToFirst();
    for (long i = 0; i < count; ++i, rows.ToNext()) {
        entries.push_back({ReadWideInteger(rows, "no"), ReadText(rows, "path")});
    }
    return entries;
}

GoodsPictures::AddOutcome GoodsPictures::Add(long goodsId, const std::string& relativePath,
                                             long& no) {
    if (!TableExists())
        return AddOutcome::NoTable;
    CADORecordset rows(db_);
    // An empty selection of the table is enough to append to it.
    if (!rows.OpenToAppend(query::kPicturesNone))
        return AddOutcome::NoTable;
    if (!rows.BeginAppend())
        return AddOutcome::SaveFailed;
    bool ok = rows.WriteField("path", relativePath);
    ok = rows.WriteField("id", goodsId) && ok;
    if (!ok) {
        rows.CancelRow();
        return AddOutcome::SaveFailed;
    }
    if (!rows.SaveRow())
        return AddOutcome::SaveFailed;
    no = ReadWideInteger(rows, "no");
    return AddOutcome::Added;
}

GoodsPictures::DeleteOutcome GoodsPictures::Delete(long no) {
    switch (DeleteRowByKey(db_, {query::FillQuery(query::kPictureOne, no)})) {
        case kestrel::DeleteOutcome::Unreadable:
            return DeleteOutcome::QueryFailed;
        case kestrel::DeleteOutcome::NotFound:
            return DeleteOutcome::NotFound;
        case kestrel::DeleteOutcome::Failed:
            return DeleteOutcome::DeleteFailed;
        case kestrel::DeleteOutcome::Deleted:
            break;
    }
    return DeleteOutcome::Deleted;
}

}  // namespace kestrel
