#include "core/data/CADORecordset.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "core/data/CADODataBase.h"
#include "core/data/Engine.h"
#include "core/data/JetTranslator.h"

namespace kestrel {

namespace {

// One stored value as the engine keeps it. Text lives in the row set's arena.
struct Cell {
    // Trivial on purpose: a block of rows is not cleared before the query's values are
    // stored into it (a null cell is made with Null()).
    uint8_t type;     // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    uint32_t length;  // of a text or blob
    union {
        int64_t i;
        double r;
        const char* text;  // in the arena, which never moves what it holds
    };
    static Cell Null() {
        Cell c;
        c.type = SQLITE_NULL;
        c.length = 0;
        c.i = 0;
        return c;
    }
};

// A value to be written, already converted to the column's type.
struct Pending {
    bool written = false;
    uint8_t type = SQLITE_NULL;
    int64_t i = 0;
    double r = 0;
    std::string text;
};

constexpr int kRowChangedCode = SQLITE_ABORT;
const char* kRowChanged =
    "The row was changed or deleted by another user since it was read; it was not saved.";

// Fast reader of the stored date form "YYYY-MM-DD HH:MM:SS".
bool ParseIsoFast(const char* p, size_t n, DateTime& out) {
    auto digits = [&](size_t at, size_t count, int& v) {
        if (at + count > n)
            return false;
        v = 0;
        for (size_t k = 0; k < count; ++k) {
            char c = p[at + k];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        return true;
    };
    DateTime d;
    if (n == 19 && p[4] == '-' && p[7] == '-' && p[10] == ' ' && p[13] == ':' && p[16] == ':' &&
        digits(0, 4, d.year) && digits(5, 2, d.month) && digits(8, 2, d.day) &&
        digits(11, 2, d.hour) && digits(14, 2, d.minute) && digits(17, 2, d.second)) {
        out = d;
        return true;
    }
    auto parsed = DateTime::FromIso(std::string(p, n));
    if (!parsed)
        return false;
    out = *parsed;
    return true;
}

// The large blocks of closed row sets, kept for the next row sets of the thread (up to a bound).
// Memory the process is newly given costs a page fault for every 4 KiB the first time it is
// written, which for a large result costs about as much as reading it from the engine; small
// blocks are reused by the heap anyway.
class SpareBlocks {
public:
    static constexpr size_t kSmallest = size_t{128} << 10;
    static constexpr size_t kMost = size_t{128} << 20;
    // The thread ends: its spare blocks go with it (a thread that made large row sets would
    // otherwise leave up to kMost behind).
    ~SpareBlocks() {
        gone_ = true;
        for (auto& [size, p] : spare_) delete[] p;
    }
    static char* Take(size_t size, size_t& given) {
        given = size;
        if (size >= kSmallest && !gone_) {
            SpareBlocks& s = Of();
            auto it = s.spare_.lower_bound(size);
            if (it != s.spare_.end() && it->first <= 2 * size) {
                given = it->first;
                char* p = it->second;
                s.held_ -= it->first;
                s.spare_.erase(it);
                return p;
            }
        }
        return new char[size];
    }
    static void Give(char* p, size_t size) {
        if (size >= kSmallest && !gone_) {
            SpareBlocks& s = Of();
            if (s.held_ + size <= kMost) {
                s.held_ += size;
                s.spare_.emplace(size, p);
                return;
            }
        }
        delete[] p;
    }

private:
    static SpareBlocks& Of() {
        thread_local SpareBlocks blocks;
        return blocks;
    }
    std::multimap<size_t, char*> spare_;
    size_t held_ = 0;
    static thread_local bool gone_;  // the thread's spare blocks are freed (it is ending)
};
thread_local bool SpareBlocks::gone_ = false;

// One block of a row set's memory, from the spare blocks and back to them.
class Block {
public:
    explicit Block(size_t size) : bytes_(SpareBlocks::Take(size, size_)) {}
    ~Block() {
        if (bytes_)
            SpareBlocks::Give(bytes_, size_);
    }
    Block(Block&& o) noexcept : bytes_(o.bytes_), size_(o.size_) { o.bytes_ = nullptr; }
    Block& operator=(Block&&) = delete;
    Block(const Block&) = delete;
    char* get() const { return bytes_; }

private:
    char* bytes_;
    size_t size_;
};

// What a query's result columns are, as a row set reads them. Worked out from the prepared
// statement, and kept (per thread, by the engine text) for the next row set of the same text
// while the statement still shows the same columns: every column's name and declared type and
// the table are compared before it is used again, so a changed table gets a new one.
struct Layout {
    std::vector<std::string> names;  // result columns (the row id column excluded)
    std::vector<ColumnType> types;   // declared type, or Memo for expressions
    std::vector<bool> declared;      // false: an expression, typed by its stored value
    std::unordered_map<std::string_view, int> exact;  // name -> index (names as stored)
    std::string table;                                // the one table of an updatable row set
    bool updatable = false;
    // What it was made from.
    int total = 0;                            // the statement's columns, the row id included
    std::vector<std::string> declaredTypes;   // as the statement gives them ("" for none)
    std::optional<std::string> tableOfFirst;  // the table the first data column names
    int rowIdAlias = -1;  // the column that is the row id (file engine's autonumber), or -1
    mutable std::string rowMatch[2];  // RowMatch's text by engine, made when needed
    // The texts that save a row, by engine, then by the change ('I'nsert or 'U'pdate) and which
    // columns it writes ('1' a written column, '0' another).
    mutable std::unordered_map<std::string, std::string> saveTexts[2];

    bool Fits(const engine::Statement& st, bool updatableQuery) const {
        if (st.ColumnCount() != total || updatableQuery != updatable)
            return false;
        const int first = updatable ? 1 : 0;
        for (int c = first; c < total; ++c) {
            const size_t i = static_cast<size_t>(c - first);
            const char* name = st.ColumnName(c);
            const char* decl = st.ColumnDeclaredType(c);
            if (names[i] != (name ? name : "") || declared[i] != (decl != nullptr) ||
                (decl && declaredTypes[i] != decl))
                return false;
        }
        if (updatable) {
            const char* real = total > 1 ? st.ColumnTableName(1) : nullptr;
            if (tableOfFirst.has_value() != (real != nullptr) || (real && *tableOfFirst != real))
                return false;
        }
        return true;
    }
};

class Layouts {
public:
    static std::shared_ptr<const Layout> Find(const std::string& sql, const engine::Statement& st,
                                              bool updatable) {
        auto& all = Of();
        auto it = all.find(sql);
        if (it != all.end() && it->second->Fits(st, updatable))
            return it->second;
        return nullptr;
    }
    static void Keep(const std::string& sql, std::shared_ptr<const Layout> layout) {
        auto& all = Of();
        if (all.size() >= kMost)
            all.clear();
        all[sql] = std::move(layout);
    }

private:
    static constexpr size_t kMost = 256;
    static std::unordered_map<std::string, std::shared_ptr<const Layout>>& Of() {
        thread_local std::unordered_map<std::string, std::shared_ptr<const Layout>> layouts;
        return layouts;
    }
};

}  // namespace

struct RowSetData {
    explicit RowSetData(std::shared_ptr<const Layout> l)
        : layout(std::move(l)),
          names(layout->names),
          types(layout->types),
          declared(layout->declared),
          exact(layout->exact),
          table(layout->table),
          updatable(layout->updatable),
          following(layout->names.size() + 1, -1) {}
    std::shared_ptr<const Layout> layout;
    const std::vector<std::string>& names;
    const std::vector<ColumnType>& types;
    const std::vector<bool>& declared;
    const std::unordered_map<std::string_view, int>& exact;
    const std::string& table;
    const bool updatable;

    size_t width = 0;
    // Rows are kept in blocks, so a large result is never copied to grow: a small first block
    // (most queries find a row or a few), then blocks of kBlockRows.
    static constexpr size_t kFirstRows = 16;
    static constexpr size_t kBlockRows = 4096;
    std::vector<Block> blocks;   // of Cell (trivial, so it lives in plain bytes)
    std::vector<int64_t> rowid;  // per row
    std::vector<uint8_t> deleted;
    // Text and blob bytes, in chunks that are never moved or freed while the row set is open.
    // Chunks grow from a few kilobytes (a row set of one row) to a megabyte (a journal).
    struct Arena {
        static constexpr size_t kLargestChunk = size_t{1} << 20;
        std::vector<Block> chunks;
        size_t nextChunk = 4096;
        char* at = nullptr;
        size_t left = 0;
        const char* Keep(const void* bytes, size_t n) {
            if (n > left) {
                const size_t size = n > nextChunk ? n : nextChunk;
                if (nextChunk < kLargestChunk)
                    nextChunk *= 2;
                chunks.emplace_back(size);
                at = chunks.back().get();
                left = size;
            }
            char* out = at;
            std::memcpy(out, bytes, n);
            at += n;
            left -= n;
            return out;
        }
    } arena;
    size_t liveRows = 0;
    size_t current = 0;

    // The pending change of the current row.
    std::vector<Pending> pending;
    size_t appendedRow = SIZE_MAX;  // index of a row added by BeginAppend, not yet saved
    size_t beforeAppend = 0;

    size_t Rows() const { return rowid.size(); }
    static size_t BlockOf(size_t r) {
        return r < kFirstRows ? 0 : 1 + (r - kFirstRows) / kBlockRows;
    }
    static size_t PlaceIn(size_t r) { return r < kFirstRows ? r : (r - kFirstRows) % kBlockRows; }
    const Cell* Row(size_t r) const {
        return reinterpret_cast<const Cell*>(blocks[BlockOf(r)].get()) + PlaceIn(r) * width;
    }
    Cell* Row(size_t r) {
        return reinterpret_cast<Cell*>(blocks[BlockOf(r)].get()) + PlaceIn(r) * width;
    }
    // Makes room for one more row (index Rows()) and returns it, its values unset: the
    // caller stores every column.
    Cell* NewRow() {
        const size_t r = rowid.size();
        const size_t block = BlockOf(r);
        if (block >= blocks.size())
            blocks.emplace_back((block == 0 ? kFirstRows : kBlockRows) * (width ? width : 1) *
                                sizeof(Cell));
        return Row(r);
    }
    std::string_view Text(const Cell& c) const {
        // An empty text is a text, never a null pointer (which the engine would bind as null).
        return c.length ? std::string_view(c.text, c.length) : std::string_view("", 0);
    }
    // Callers read the columns of every row in the same order: the column read after the last
    // one found is learnt and tried first next time, then the column after it.
    mutable int last = -1;               // the column found last; -1 before the first
    mutable std::vector<int> following;  // by last + 1: the column that was read next
    bool NameIs(int column, std::string_view name) const {
        // Column names are short: compared in place rather than through a library call.
        const std::string& n = names[static_cast<size_t>(column)];
        if (n.size() != name.size())
            return false;
        const char* a = n.data();
        const char* b = name.data();
        for (size_t i = 0; i < n.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    int Find(std::string_view name) const {
        if (names.empty())
            return -1;
        int& next = following[static_cast<size_t>(last + 1)];
        if (next >= 0 && NameIs(next, name))
            return last = next;
        const int after = last + 1 < static_cast<int>(names.size()) ? last + 1 : 0;
        const int found = NameIs(after, name) ? after : FindSlow(name);
        if (found >= 0) {
            next = found;
            last = found;
        }
        return found;
    }
    int FindSlow(std::string_view name) const {
        auto it = exact.find(name);
        if (it != exact.end())
            return it->second;
        const std::string wanted(name);
        for (size_t i = 0; i < names.size(); ++i)
            if (engine::EqualsNoCase(names[i], wanted))
                return static_cast<int>(i);
        return -1;
    }
    void StoreCell(Cell& c, const engine::Statement& st, int col) {
        int64_t integer = 0;
        double real = 0;
        std::string_view bytes;
        c.type = static_cast<uint8_t>(st.ColumnValue(col, integer, real, bytes));
        c.length = 0;
        switch (c.type) {
            case SQLITE_INTEGER:
                c.i = integer;
                break;
            case SQLITE_FLOAT:
                c.r = real;
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                c.length = static_cast<uint32_t>(bytes.size());
                c.text = bytes.empty() ? nullptr : arena.Keep(bytes.data(), bytes.size());
                break;
            default:
                c.i = 0;
                break;
        }
    }
    void StorePending(Cell& c, const Pending& p) {
        c.type = p.type;
        c.length = 0;
        switch (p.type) {
            case SQLITE_INTEGER:
                c.i = p.i;
                break;
            case SQLITE_FLOAT:
                c.r = p.r;
                break;
            case SQLITE_TEXT:
                c.length = static_cast<uint32_t>(p.text.size());
                c.text = c.length ? arena.Keep(p.text.data(), p.text.size()) : nullptr;
                break;
            default:
                c.i = 0;
                break;
        }
    }
    void BindCell(engine::Statement& st, int at, const Cell& c) const {
        switch (c.type) {
            case SQLITE_INTEGER:
                st.BindInt64(at, c.i);
                break;
            case SQLITE_FLOAT:
                st.BindDouble(at, c.r);
                break;
            case SQLITE_TEXT:
                st.BindText(at, Text(c));
                break;
            case SQLITE_BLOB:
                st.BindBlob(at, Text(c));
                break;
            default:
                st.BindNull(at);
                break;
        }
    }
};

namespace {

void BindPending(engine::Statement& st, int at, const Pending& p) {
    switch (p.type) {
        case SQLITE_INTEGER:
            st.BindInt64(at, p.i);
            break;
        case SQLITE_FLOAT:
            st.BindDouble(at, p.r);
            break;
        case SQLITE_TEXT:
            st.BindText(at, p.text);
            break;
        default:
            st.BindNull(at);
            break;
    }
}

// The condition of a change or delete: the row by its id, holding every value the row set read
// (the row's id first, then each column's value, as '?' values).
std::string RowMatch(const engine::Connection& db, const RowSetData& d) {
    const char* same = db.Kind() == engine::EngineKind::File ? " IS ?" : " IS NOT DISTINCT FROM ?";
    std::string where = db.RowIdCondition();
    for (size_t c = 0; c < d.width; ++c) where += " AND " + db.Quote(d.names[c]) + same;
    return where;
}

// The same, kept with the layout.
const std::string& RowMatchOf(const engine::Connection& db, const RowSetData& d) {
    std::string& kept = d.layout->rowMatch[db.Kind() == engine::EngineKind::File ? 0 : 1];
    if (kept.empty())
        kept = RowMatch(db, d);
    return kept;
}

// The engine value of a stored cell, by the column's declared type.
EngineValue ValueOf(const RowSetData& d, int col, const Cell& c) {
    EngineValue v;
    if (c.type == SQLITE_NULL)
        return EngineValue::Null();
    const ColumnType t = d.types[col];
    if (!d.declared[col]) {
        switch (c.type) {
            case SQLITE_INTEGER:
                if (c.i >= std::numeric_limits<int32_t>::min() &&
                    c.i <= std::numeric_limits<int32_t>::max()) {
                    return {ValueKind::Int32, c.i};
                }
                return {ValueKind::MachineInt, c.i};
            case SQLITE_FLOAT:
                return EngineValue::OfReal64(c.r);
            case SQLITE_TEXT:
                return EngineValue::OfText(std::string(d.Text(c)));
            default: {
                EngineValue b{ValueKind::Bytes};
                b.text = std::string(d.Text(c));
                return b;
            }
        }
    }
    switch (t) {
        case ColumnType::Integer:
            if (c.type == SQLITE_INTEGER)
                return {ValueKind::Int16, c.i};
            if (c.type == SQLITE_FLOAT)
                return {ValueKind::Int16, static_cast<int64_t>(c.r)};
            break;
        case ColumnType::Long:
        case ColumnType::AutoNumber:
            if (c.type == SQLITE_INTEGER)
                return {ValueKind::Int32, c.i};
            if (c.type == SQLITE_FLOAT)
                return {ValueKind::Int32, static_cast<int64_t>(c.r)};
            break;
        case ColumnType::Double:
            if (c.type == SQLITE_FLOAT)
                return EngineValue::OfReal64(c.r);
            if (c.type == SQLITE_INTEGER)
                return EngineValue::OfReal64(static_cast<double>(c.i));
            break;
        case ColumnType::YesNo:
            if (c.type == SQLITE_INTEGER)
                return EngineValue::OfBool(c.i != 0);
            if (c.type == SQLITE_FLOAT)
                return EngineValue::OfBool(c.r != 0);
            break;
        case ColumnType::Date:
            if (c.type == SQLITE_TEXT) {
                DateTime dt;
                auto text = d.Text(c);
                if (ParseIsoFast(text.data(), text.size(), dt))
                    return EngineValue::OfDate(dt);
            } else if (c.type == SQLITE_FLOAT || c.type == SQLITE_INTEGER) {
                return {ValueKind::Date, 0,
                        c.type == SQLITE_FLOAT ? c.r : static_cast<double>(c.i)};
            }
            break;
        case ColumnType::Text:
        case ColumnType::Memo:
            break;
    }
    // Anything else is taken as it is stored.
    switch (c.type) {
        case SQLITE_INTEGER:
            return {ValueKind::Int32, c.i};
        case SQLITE_FLOAT:
            return EngineValue::OfReal64(c.r);
        case SQLITE_TEXT:
            return EngineValue::OfText(std::string(d.Text(c)));
        default: {
            EngineValue b{ValueKind::Bytes};
            b.text = std::string(d.Text(c));
            return b;
        }
    }
}

// Converts a value to be written into the stored form of the column's type, as the engine
// coerces on assignment. False (with a reason) when the value does not fit the column.
bool CoerceForColumn(ColumnType type, const EngineValue& v, Pending& p, std::string& why) {
    p.written = true;
    p.text.clear();
    if (v.kind == ValueKind::Empty || v.kind == ValueKind::Null) {
        p.type = SQLITE_NULL;
        return true;
    }
    auto asNumber = [&](double& out) -> bool {
        if (v.kind == ValueKind::Text) {
            const char* s = v.text.c_str();
            char* end = nullptr;
            out = std::strtod(s, &end);
            while (end && *end == ' ') ++end;
            if (end == s || (end && *end)) {
                why = "type mismatch: \"" + v.text + "\" is not a number";
                return false;
            }
            return true;
        }
        return ConvertToDouble(v, out);
    };
    switch (type) {
        case ColumnType::Integer:
        case ColumnType::Long:
        case ColumnType::AutoNumber: {
            double d = 0;
            if (!asNumber(d))
                return false;
            double r = std::nearbyint(d);
            double lo = type == ColumnType::Integer ? -32768.0 : -2147483648.0;
            double hi = type == ColumnType::Integer ? 32767.0 : 2147483647.0;
            if (!(r >= lo && r <= hi)) {
                why = "overflow: the value does not fit the column";
                return false;
            }
            p.type = SQLITE_INTEGER;
            p.i = static_cast<int64_t>(r);
            return true;
        }
        case ColumnType::Double: {
            double d = 0;
            if (!asNumber(d))
                return false;
            p.type = SQLITE_FLOAT;
            p.r = d;
            return true;
        }
        case ColumnType::YesNo: {
            double d = 0;
            if (v.kind == ValueKind::Text && (v.text == "T" || v.text == "F")) {
                d = v.text == "T";
            } else if (!asNumber(d)) {
                return false;
            }
            p.type = SQLITE_INTEGER;
            p.i = d != 0 ? -1 : 0;
            return true;
        }
        case ColumnType::Date: {
            DateTime dt;
            if (v.kind == ValueKind::Text) {
                auto parsed = DateTime::FromIso(v.text);
                if (!parsed) {
                    why = "type mismatch: \"" + v.text + "\" is not a date";
                    return false;
                }
                dt = *parsed;
            } else if (v.kind == ValueKind::Date || v.kind == ValueKind::Real64 ||
                       v.kind == ValueKind::Real32) {
                dt = DateTime::FromDays(v.real);
            } else {
                double d = 0;
                if (!ConvertToDouble(v, d))
                    return false;
                dt = DateTime::FromDays(d);
            }
            p.type = SQLITE_TEXT;
            p.text = dt.ToIso();
            return true;
        }
        case ColumnType::Text:
        case ColumnType::Memo: {
            std::string s;
            if (!ConvertToText(v, s)) {
                why = "type mismatch";
                return false;
            }
            if (s.empty()) {
                p.type = SQLITE_NULL;  // an empty text is stored as null
            } else {
                p.type = SQLITE_TEXT;
                p.text = std::move(s);
            }
            return true;
        }
    }
    return false;
}

}  // namespace

CADORecordset::CADORecordset(CADODataBase& database)
    : database_(database), connection_(database.EngineConnection()) {}

CADORecordset::~CADORecordset() {
    CloseQuery();
}

void CADORecordset::RecordEngineError(int code, const std::string& description) {
    lastErrorCode_ = code;
    lastErrorText_ = "Query = " + queryText_ + "\n" +
                     FormatDataLayerError("CADORecordset", code, description, database_.OnServer());
}

bool CADORecordset::OpenQuery(const std::string& queryText, int option,
                              const std::vector<std::string>& parameters) {
    return Open(queryText, option, parameters, false);
}

bool CADORecordset::OpenToAppend(const std::string& queryText) {
    return Open(queryText, 0, {}, true);
}

struct CADORecordset::PreparedText {
    std::optional<TranslatedQuery> translated;
    engine::CachedStatement st;
};

bool CADORecordset::Open(const std::string& queryText, int option,
                         const std::vector<std::string>& parameters, bool noRows) {
    PreparedText pending;
    if (!Prepare(queryText, option, parameters, pending))
        return false;
    // The columns are read after the first step: the file engine prepares a statement again
    // as it steps when the schema changed in between, and the columns may then be others.
    const bool run = !noRows || !pending.st->ColumnsKnownUnrun();
    return Finish(pending, run ? pending.st->Step() : SQLITE_DONE);
}

void CADORecordset::CopyErrorFrom(const CADORecordset& other) {
    lastErrorCode_ = other.lastErrorCode_;
    lastErrorText_ = other.lastErrorText_;
}

bool CADORecordset::OpenTogether(const std::vector<Opening>& openings) {
    // The row sets after a failed one tell its error.
    auto failAt = [&](size_t failed) {
        for (size_t k = failed + 1; k < openings.size(); ++k)
            openings[k].rows->CopyErrorFrom(*openings[failed].rows);
        return false;
    };
    std::vector<PreparedText> pending(openings.size());
    for (size_t i = 0; i < openings.size(); ++i)
        if (!openings[i].rows->Prepare(openings[i].text, 0, openings[i].parameters, pending[i]))
            return failAt(i);
    std::vector<engine::Statement*> statements;
    bool oneConnection = true;
    for (size_t i = 0; i < openings.size(); ++i) {
        statements.push_back(pending[i].st.get());
        oneConnection =
            oneConnection && openings[i].rows->connection_ == openings[0].rows->connection_;
    }
    std::vector<int> rcs;
    if (oneConnection && !openings.empty())
        openings[0].rows->connection_->StepAll(statements, rcs);
    else
        engine::Connection::StepInTurn(statements, rcs);
    for (size_t i = 0; i < openings.size(); ++i)
        if (!openings[i].rows->Finish(pending[i], rcs[i]))
            return failAt(i);
    return true;
}

bool CADORecordset::Prepare(const std::string& queryText, int option,
                            const std::vector<std::string>& parameters, PreparedText& pending) {
    CloseQuery();
    if (!queryText.empty())
        queryText_ = queryText;
    // Every operation runs on the database's current connection, so that a reopened
    // connection (after a table was created) and its transaction are the ones written through.
    connection_ = database_.EngineConnection();
    if (!connection_) {
        RecordEngineError(SQLITE_MISUSE, "the database is not connected");
        return false;
    }
    size_t lead = queryText_.find_first_not_of(" \t\r\n");
    queryText_ = lead == std::string::npos ? std::string() : queryText_.substr(lead);

    std::string text = queryText_;
    if (option == 2) {
        text = "SELECT * FROM [" + queryText_ + "]";
    } else if (option != 0 && option != 1) {
        RecordEngineError(SQLITE_MISUSE, "unsupported open option " + std::to_string(option));
        return false;
    }
    connection_->NoteOtherSchemaChanges();
    std::string error;
    pending.translated = connection_->Translate(text, &error);
    auto& translated = pending.translated;
    if (!translated) {
        RecordEngineError(SQLITE_ERROR, error);
        return false;
    }
    pending.st = connection_->Prepare(translated->sql);
    engine::CachedStatement& st = pending.st;
    if (!st.ok()) {
        RecordEngineError(connection_->ErrorCode(), connection_->ErrorMessage());
        return false;
    }
    const int params = st->ParameterCount();
    if (static_cast<size_t>(params) != parameters.size()) {
        RecordEngineError(SQLITE_RANGE,
                          "the text has " + std::to_string(params) + " placeholders and " +
                              std::to_string(parameters.size()) + " values were given");
        return false;
    }
    for (int i = 0; i < params; ++i) st->BindText(i + 1, parameters[i]);
    return true;
}

bool CADORecordset::Finish(PreparedText& pending, int rc) {
    const auto& translated = pending.translated;
    engine::CachedStatement& st = pending.st;
    engine::Statement& stmt = *st.get();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        RecordEngineError(connection_->ErrorCode(), connection_->ErrorMessage());
        return false;
    }
    const int total = st->ColumnCount();
    const int firstData = translated->updatable ? 1 : 0;
    if (firstData && (total < 1 || std::string_view(st->ColumnName(0)) != "__rowid")) {
        // A server table made by other means than this program's has no row id column.
        RecordEngineError(SQLITE_ERROR,
                          "the table " + translated->tables[0] + " has no row id column (__rowid)");
        return false;
    }
    // The same text on the other engine is another statement.
    const std::string layoutKey =
        (connection_->Kind() == engine::EngineKind::File ? "f:" : "s:") + translated->sql;
    std::shared_ptr<const Layout> known =
        Layouts::Find(layoutKey, *st.get(), translated->updatable);
    if (!known) {
        auto layout = std::make_shared<Layout>();
        layout->total = total;
        layout->updatable = translated->updatable;
        if (translated->updatable) {
            // The table's name as the schema spells it, from the prepared statement itself.
            const char* real = total > 1 ? st->ColumnTableName(1) : nullptr;
            if (real)
                layout->tableOfFirst = real;
            layout->table =
                real ? std::string(real) : connection_->TableName(translated->tables[0]);
            if (layout->table.empty())
                layout->table = translated->tables[0];
        }
        for (int c = firstData; c < total; ++c) {
            const char* name = st->ColumnName(c);
            const char* decl = st->ColumnDeclaredType(c);
            layout->names.push_back(name ? name : "");
            layout->declared.push_back(decl != nullptr);
            layout->declaredTypes.push_back(decl ? decl : "");
            // An INTEGER PRIMARY KEY column (the autonumber) declares "INTEGER".
            ColumnType type = decl ? ColumnTypeFromDeclared(decl, std::string(decl) == "INTEGER")
                                   : ColumnType::Memo;
            layout->types.push_back(type);
        }
        for (size_t i = 0; i < layout->names.size(); ++i)
            layout->exact.emplace(std::string_view(layout->names[i]), static_cast<int>(i));
        if (translated->updatable && connection_->StableRowIds()) {
            const std::string alias = connection_->RowIdAliasColumn(layout->table);
            for (size_t i = 0; i < layout->names.size() && !alias.empty(); ++i)
                if (engine::EqualsNoCase(layout->names[i], alias))
                    layout->rowIdAlias = static_cast<int>(i);
        }
        Layouts::Keep(layoutKey, layout);
        known = std::move(layout);
    }
    auto data = std::make_unique<RowSetData>(std::move(known));
    data->width = data->names.size();
    data->pending.resize(data->width);

    for (; rc == SQLITE_ROW; rc = stmt.Step()) {
        Cell* row = data->NewRow();
        for (size_t c = 0; c < data->width; ++c)
            data->StoreCell(row[c], stmt, static_cast<int>(c) + firstData);
        data->rowid.push_back(firstData ? stmt.ColumnInt64(0) : 0);
    }
    if (rc != SQLITE_DONE) {
        RecordEngineError(connection_->ErrorCode(), connection_->ErrorMessage());
        return false;
    }
    data->deleted.assign(data->rowid.size(), 0);
    data->liveRows = data->rowid.size();
    data_ = std::move(data);
    editState_ = EditNone;
    return true;
}

void CADORecordset::CloseQuery() {
    if (!data_)
        return;
    if (editState_ != EditNone)
        CancelRow();
    data_.reset();
}

bool CADORecordset::HoldsRowIdIn(std::string_view column) const {
    if (!data_ || data_->layout->rowIdAlias < 0)
        return false;
    return engine::EqualsNoCase(data_->names[static_cast<size_t>(data_->layout->rowIdAlias)],
                                std::string(column));
}

bool CADORecordset::IsQueryOpen() const {
    return data_ != nullptr && database_.IsConnected();
}

long CADORecordset::RowCount() const {
    return data_ ? static_cast<long>(data_->liveRows) : 0;
}

bool CADORecordset::AtEnd() const {
    return !data_ || data_->current >= data_->Rows();
}

void CADORecordset::ToFirst() {
    if (!data_)
        return;
    data_->current = 0;
    while (data_->current < data_->Rows() && data_->deleted[data_->current]) ++data_->current;
}

void CADORecordset::ToNext() {
    if (!data_ || data_->current >= data_->Rows())
        return;
    if (editState_ != EditNone)
        SaveRow();  // moving off a changed row saves it
    ++data_->current;
    while (data_->current < data_->Rows() && data_->deleted[data_->current]) ++data_->current;
}

int CADORecordset::ColumnCount() const {
    return data_ ? static_cast<int>(data_->width) : 0;
}

std::string CADORecordset::ColumnName(int index) const {
    if (!data_ || index < 0 || index >= static_cast<int>(data_->width))
        return {};
    return data_->names[index];
}

bool CADORecordset::ReadValue(std::string_view column, EngineValue& out) {
    if (!data_ || data_->current >= data_->Rows() || data_->deleted[data_->current]) {
        RecordEngineError(SQLITE_NOTFOUND, "there is no current row");
        return false;
    }
    int col = data_->Find(column);
    if (col < 0) {
        RecordEngineError(SQLITE_NOTFOUND, "no column named " + std::string(column));
        return false;
    }
    if (editState_ != EditNone && data_->pending[col].written) {
        Cell c = Cell::Null();
        const Pending& p = data_->pending[col];
        c.type = p.type;
        if (p.type == SQLITE_INTEGER)
            c.i = p.i;
        if (p.type == SQLITE_FLOAT)
            c.r = p.r;
        if (p.type == SQLITE_TEXT) {
            c.length = 0;
            c.text = nullptr;
            EngineValue v = ValueOf(*data_, col, c);
            if (v.kind == ValueKind::Text)
                v.text = p.text;
            if (data_->types[col] == ColumnType::Date) {
                if (auto dt = DateTime::FromIso(p.text))
                    v = EngineValue::OfDate(*dt);
            }
            out = v;
            return true;
        }
        out = ValueOf(*data_, col, c);
        return true;
    }
    out = ValueOf(*data_, col, data_->Row(data_->current)[col]);
    return true;
}

template <typename T, typename Convert>
bool CADORecordset::ReadConverted(std::string_view column, T& out, Convert convert,
                                  const char* what) {
    EngineValue v;
    if (!ReadValue(column, v))
        return false;
    T converted;
    if (!convert(v, converted)) {
        RecordEngineError(SQLITE_MISMATCH,
                          "the value of " + std::string(column) + " is not " + what);
        return false;
    }
    out = converted;
    return true;
}

bool CADORecordset::ReadField(std::string_view column, double& out) {
    // Fast path: a stored real or integer in a number column.
    if (data_ && editState_ == EditNone && data_->current < data_->Rows() &&
        !data_->deleted[data_->current]) {
        int col = data_->Find(column);
        if (col >= 0 && data_->types[col] == ColumnType::Double) {
            const Cell& c = data_->Row(data_->current)[col];
            if (c.type == SQLITE_FLOAT) {
                out = c.r;
                return true;
            }
            if (c.type == SQLITE_NULL) {
                out = 0;
                return true;
            }
        }
    }
    return ReadConverted(column, out, ConvertToDouble, "a number");
}

bool CADORecordset::ReadStoredInteger(std::string_view column, int64_t& out) const {
    if (!data_ || editState_ != EditNone || data_->current >= data_->Rows() ||
        data_->deleted[data_->current])
        return false;
    const int col = data_->Find(column);
    if (col < 0 || !data_->declared[col])
        return false;
    const Cell& c = data_->Row(data_->current)[col];
    if (c.type != SQLITE_INTEGER && c.type != SQLITE_NULL)
        return false;
    const int64_t v = c.type == SQLITE_NULL ? 0 : c.i;
    // As the integer kinds read: each at its own width.
    switch (data_->types[col]) {
        case ColumnType::Integer:
            out = static_cast<int16_t>(v);
            return true;
        case ColumnType::Long:
        case ColumnType::AutoNumber:
            out = static_cast<int32_t>(v);
            return true;
        default:
            return false;
    }
}

bool CADORecordset::ReadField(std::string_view column, long& out) {
    int64_t v = 0;
    if (ReadStoredInteger(column, v)) {
        out = static_cast<long>(v);
        return true;
    }
    return ReadConverted(column, out, ConvertToLong, "an integer");
}

bool CADORecordset::ReadField(std::string_view column, int& out) {
    int64_t v = 0;
    if (ReadStoredInteger(column, v)) {
        out = static_cast<int>(v);
        return true;
    }
    return ReadConverted(column, out, ConvertToInt, "an integer");
}

bool CADORecordset::ReadField(std::string_view column, std::string& out,
                              const std::string& dateFormat) {
    if (data_ && editState_ == EditNone && data_->current < data_->Rows() &&
        !data_->deleted[data_->current]) {
        int col = data_->Find(column);
        if (col >= 0 &&
            (data_->types[col] == ColumnType::Text || data_->types[col] == ColumnType::Memo)) {
            const Cell& c = data_->Row(data_->current)[col];
            if (c.type == SQLITE_TEXT) {
                out.assign(data_->Text(c));
                return true;
            }
            if (c.type == SQLITE_NULL) {
                out.clear();
                return true;
            }
        }
    }
    EngineValue v;
    if (!ReadValue(column, v))
        return false;
    if (!ConvertToText(v, out, dateFormat)) {
        RecordEngineError(SQLITE_MISMATCH,
                          "the value of " + std::string(column) + " has no text form");
        return false;
    }
    return true;
}

bool CADORecordset::ReadField(std::string_view column, DateTime& out) {
    if (data_ && editState_ == EditNone && data_->current < data_->Rows() &&
        !data_->deleted[data_->current]) {
        int col = data_->Find(column);
        if (col >= 0 && data_->types[col] == ColumnType::Date) {
            const Cell& c = data_->Row(data_->current)[col];
            if (c.type == SQLITE_TEXT) {
                auto text = data_->Text(c);
                if (ParseIsoFast(text.data(), text.size(), out))
                    return true;
            }
        }
    }
    return ReadConverted(column, out, ConvertToDate, "a date");
}

void CADORecordset::RecordWriteError(int code, const std::string& description) {
    RecordEngineError(code, description);
    rowFailed_ = true;
    rowErrorCode_ = lastErrorCode_;
    rowErrorText_ = lastErrorText_;
}

bool CADORecordset::WriteFieldValue(const std::string& column, const EngineValue& value) {
    if (editState_ == EditNone || !data_)
        return false;
    // The row already failed: its save fails with that first error, whatever is written now.
    if (rowFailed_)
        return false;
    int col = data_->Find(column);
    if (col < 0) {
        RecordWriteError(SQLITE_NOTFOUND, "no column named " + column);
        return false;
    }
    if (!data_->updatable) {
        RecordWriteError(SQLITE_READONLY, "the rows of this query cannot be changed");
        return false;
    }
    ColumnType type = data_->declared[col] ? data_->types[col] : ColumnType::Memo;
    if (type == ColumnType::AutoNumber) {
        RecordWriteError(SQLITE_READONLY, "column " + column + " is numbered by the database");
        return false;
    }
    Pending p;
    std::string why;
    if (!CoerceForColumn(type, value, p, why)) {
        RecordWriteError(SQLITE_MISMATCH, column + ": " + why);
        return false;
    }
    data_->pending[col] = std::move(p);
    return true;
}

bool CADORecordset::WriteField(const std::string& column, const std::string& value) {
    return WriteFieldValue(column, EngineValue::OfText(value));
}
bool CADORecordset::WriteField(const std::string& column, const char* value) {
    return WriteFieldValue(column, EngineValue::OfText(value ? value : ""));
}
bool CADORecordset::WriteField(const std::string& column, int value) {
    // Wider values than two bytes are passed on whole: the column's type decides what fits.
    EngineValue v{ValueKind::Int32, value};
    if (value >= -32768 && value <= 32767)
        v.kind = ValueKind::Int16;
    return WriteFieldValue(column, v);
}
bool CADORecordset::WriteField(const std::string& column, long value) {
    return WriteFieldValue(column, EngineValue{ValueKind::MachineInt, value});
}
bool CADORecordset::WriteField(const std::string& column, double value) {
    return WriteFieldValue(column, EngineValue::OfReal64(value));
}
bool CADORecordset::WriteField(const std::string& column, const DateTime& value) {
    if (value.isNull)
        return WriteFieldValue(column, EngineValue::Null());
    if (!value.IsValid()) {
        if (editState_ != EditNone && data_ && !rowFailed_)
            RecordWriteError(SQLITE_MISMATCH, column + ": not a valid date");
        return false;
    }
    return WriteFieldValue(column, EngineValue::OfDate(value));
}
bool CADORecordset::WriteFieldEmpty(const std::string& column) {
    return WriteFieldValue(column, EngineValue::Empty());
}

void CADORecordset::BeginEdit() {
    if (data_ && editState_ == EditNone) {
        for (auto& p : data_->pending) p = Pending{};
        rowFailed_ = false;
    }
    editState_ = EditEditing;
}

bool CADORecordset::BeginAppend() {
    if (editState_ != EditNone)
        CancelRow();
    editState_ = EditNone;
    if (!data_ || !data_->updatable) {
        RecordEngineError(SQLITE_READONLY, "rows cannot be added to this query");
        return false;
    }
    for (auto& p : data_->pending) p = Pending{};
    rowFailed_ = false;
    data_->beforeAppend = data_->current;
    Cell* row = data_->NewRow();
    for (size_t c = 0; c < data_->width; ++c) row[c] = Cell::Null();
    data_->rowid.push_back(0);
    data_->deleted.push_back(0);
    data_->appendedRow = data_->Rows() - 1;
    data_->current = data_->appendedRow;
    ++data_->liveRows;
    editState_ = EditAppending;
    return true;
}

void CADORecordset::CancelRow() {
    rowFailed_ = false;
    if (data_) {
        for (auto& p : data_->pending) p = Pending{};
        if (data_->appendedRow != SIZE_MAX) {
            // Drop the row that was never saved and return to the row before it.
            data_->rowid.pop_back();
            data_->deleted.pop_back();
            --data_->liveRows;
            data_->current = data_->beforeAppend;
            data_->appendedRow = SIZE_MAX;
        }
    }
    editState_ = EditNone;
}

struct CADORecordset::PreparedSave {
    engine::CachedStatement st;
    bool append = false;
    size_t row = 0;
};

CADORecordset::SaveStart CADORecordset::StartSave(PreparedSave& save) {
    if (editState_ == EditNone)
        return SaveStart::Done;
    if (rowFailed_) {
        // Saved without the column that failed, the row would hold what its writer never
        // meant: it is not saved at all, with the first failure as the reason.
        const long code = rowErrorCode_;
        const std::string text = rowErrorText_;
        CancelRow();
        lastErrorCode_ = code;
        lastErrorText_ = text;
        return SaveStart::Failed;
    }
    if (!data_ || !database_.IsConnected()) {
        RecordEngineError(SQLITE_MISUSE, "the row set is not open");
        CancelRow();
        return SaveStart::Failed;
    }
    connection_ = database_.EngineConnection();
    engine::Connection& db = *connection_;
    RowSetData& d = *data_;
    const std::string table = db.Quote(d.table);

    // The texts of a row set's changes are made once for each set of written columns.
    std::string written(1 + d.width, '0');
    for (size_t c = 0; c < d.width; ++c)
        if (d.pending[c].written)
            written[1 + c] = '1';
    auto& saveTexts = d.layout->saveTexts[db.Kind() == engine::EngineKind::File ? 0 : 1];
    const bool stableIds = db.StableRowIds();

    save.append = editState_ == EditAppending;
    if (save.append) {
        save.row = d.appendedRow;
        written[0] = 'I';
        std::string& sql = saveTexts[written];
        if (sql.empty()) {
            std::string cols, vals;
            for (size_t c = 0; c < d.width; ++c) {
                if (!d.pending[c].written)
                    continue;
                if (!cols.empty()) {
                    cols += ", ";
                    vals += ", ";
                }
                cols += db.Quote(d.names[c]);
                vals += "?";
            }
            // The stored row comes back, so the autonumber and column defaults are visible at
            // once: from the insert itself, or read by its id where the engine keeps that.
            sql = cols.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                               : "INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")";
            if (!stableIds)
                sql += " RETURNING " + db.ReturnedRow();
        }
        save.st = db.Prepare(sql);
    } else {
        save.row = d.current;
        if (save.row >= d.Rows() || d.deleted[save.row]) {
            RecordEngineError(SQLITE_NOTFOUND, "there is no current row");
            CancelRow();
            return SaveStart::Failed;
        }
        if (written.find('1') == std::string::npos) {
            editState_ = EditNone;
            return SaveStart::Done;
        }
        written[0] = 'U';
        std::string& sql = saveTexts[written];
        if (sql.empty()) {
            std::string sets;
            for (size_t c = 0; c < d.width; ++c) {
                if (!d.pending[c].written)
                    continue;
                if (!sets.empty())
                    sets += ", ";
                sets += db.Quote(d.names[c]) + " = ?";
            }
            // Optimistic locking: the row is changed only while every column still holds what
            // this row set read. Otherwise another connection changed or deleted it, and nothing
            // is overwritten. The changed row's id comes back (the server's moves with each
            // change).
            sql = "UPDATE " + table + " SET " + sets + " WHERE " + RowMatchOf(db, d) +
                  (stableIds ? std::string() : " RETURNING " + db.RowIdExpression());
        }
        save.st = db.Prepare(sql);
    }
    if (!save.st.ok()) {
        RecordEngineError(db.ErrorCode(), db.ErrorMessage());
        CancelRow();
        return SaveStart::Failed;
    }
    // The written values, then for a change the row as it was read (its id and every column).
    int at = 1;
    for (size_t c = 0; c < d.width; ++c)
        if (d.pending[c].written)
            BindPending(*save.st.get(), at++, d.pending[c]);
    if (!save.append) {
        save.st->BindInt64(at++, d.rowid[save.row]);
        for (size_t c = 0; c < d.width; ++c) d.BindCell(*save.st.get(), at++, d.Row(save.row)[c]);
    }
    return SaveStart::Run;
}

// rc: the statement's first step, just taken (the file engine's changes and new row id are
// read from the connection, so nothing else may have run on it since).
bool CADORecordset::FinishSave(PreparedSave& save, int rc) {
    engine::Connection& db = *connection_;
    RowSetData& d = *data_;
    const bool stableIds = db.StableRowIds();
    engine::Statement& st = *save.st.get();
    const size_t r = save.row;
    if (save.append) {
        bool ok = false, reread = false;
        if (stableIds) {
            ok = rc == SQLITE_DONE;
            if (ok)
                d.rowid[r] = db.LastInsertRowId();
            if (ok && readBackAppended_) {
                engine::CachedStatement back =
                    db.Prepare("SELECT " + db.RowIdExpression() + ", * FROM " + db.Quote(d.table) +
                               " WHERE " + db.RowIdCondition());
                if (back.ok()) {
                    back->BindInt64(1, d.rowid[r]);
                    if (back->Step() == SQLITE_ROW &&
                        back->ColumnCount() == static_cast<int>(d.width) + 1) {
                        for (size_t c = 0; c < d.width; ++c)
                            d.StoreCell(d.Row(r)[c], *back.get(), static_cast<int>(c) + 1);
                        reread = true;
                    }
                }
            }
        } else {
            if (rc == SQLITE_ROW) {
                d.rowid[r] = st.ColumnInt64(0);
                if (st.ColumnCount() == static_cast<int>(d.width) + 1) {
                    for (size_t c = 0; c < d.width; ++c)
                        d.StoreCell(d.Row(r)[c], st, static_cast<int>(c) + 1);
                    reread = true;
                }
                rc = st.Step();
            }
            ok = rc == SQLITE_DONE;
        }
        if (!ok) {
            RecordEngineError(db.ErrorCode(), db.ErrorMessage());
            CancelRow();
            return false;
        }
        if (!reread) {
            for (size_t c = 0; c < d.width; ++c)
                if (d.pending[c].written)
                    d.StorePending(d.Row(r)[c], d.pending[c]);
            // The autonumber the engine gave is the row id.
            const int alias = d.layout->rowIdAlias;
            if (stableIds && alias >= 0 && !d.pending[static_cast<size_t>(alias)].written) {
                Cell& c = d.Row(r)[alias];
                c.type = SQLITE_INTEGER;
                c.length = 0;
                c.i = d.rowid[r];
            }
        }
        d.appendedRow = SIZE_MAX;
    } else {
        int changed = -1;
        if (stableIds) {
            if (rc == SQLITE_DONE)
                changed = static_cast<int>(db.Changes());
        } else {
            changed = 0;
            if (rc == SQLITE_ROW) {
                d.rowid[r] = st.ColumnInt64(0);
                changed = 1;
                rc = st.Step();
            }
            if (rc != SQLITE_DONE)
                changed = -1;
        }
        if (changed < 0) {
            RecordEngineError(db.ErrorCode(), db.ErrorMessage());
            CancelRow();
            return false;
        }
        if (changed == 0) {
            RecordEngineError(kRowChangedCode, kRowChanged);
            CancelRow();
            return false;
        }
        for (size_t c = 0; c < d.width; ++c)
            if (d.pending[c].written)
                d.StorePending(d.Row(r)[c], d.pending[c]);
    }
    for (auto& p : d.pending) p = Pending{};
    editState_ = EditNone;
    return true;
}

bool CADORecordset::SaveRow() {
    PreparedSave save;
    switch (StartSave(save)) {
        case SaveStart::Done:
            return true;
        case SaveStart::Failed:
            return false;
        case SaveStart::Run:
            break;
    }
    return FinishSave(save, save.st->Step());
}

bool CADORecordset::SaveTogether(const std::vector<CADORecordset*>& rowSets, size_t* failedAt) {
    if (failedAt)
        *failedAt = rowSets.size();
    // Where the file engine is written (its changes and row ids are read off the connection
    // after each statement), or the row sets are not of one connection, one after another.
    bool together = !rowSets.empty();
    for (CADORecordset* rs : rowSets) {
        const std::shared_ptr<engine::Connection> c = rs->database_.EngineConnection();
        together =
            together && c && !c->StableRowIds() && c == rowSets[0]->database_.EngineConnection();
    }
    auto stopAt = [&](size_t failed) {
        if (failedAt)
            *failedAt = failed;
        for (size_t k = failed + 1; k < rowSets.size(); ++k) {
            rowSets[k]->CancelRow();
            rowSets[k]->CopyErrorFrom(*rowSets[failed]);
        }
        return false;
    };
    if (!together) {
        for (size_t i = 0; i < rowSets.size(); ++i)
            if (!rowSets[i]->SaveRow())
                return stopAt(i);
        return true;
    }
    std::vector<PreparedSave> saves(rowSets.size());
    std::vector<size_t> running;
    for (size_t i = 0; i < rowSets.size(); ++i) {
        switch (rowSets[i]->StartSave(saves[i])) {
            case SaveStart::Done:
                break;
            case SaveStart::Failed:
                for (size_t k : running) rowSets[k]->CancelRow();
                return stopAt(i);
            case SaveStart::Run:
                running.push_back(i);
                break;
        }
    }
    std::vector<engine::Statement*> statements;
    for (size_t i : running) statements.push_back(saves[i].st.get());
    std::vector<int> rcs;
    if (!running.empty())
        rowSets[running[0]]->connection_->StepAll(statements, rcs);
    // A change that found its row changed does not stop the ones after it on the server: the
    // caller rolls its transaction back.
    bool ok = true;
    for (size_t k = 0; k < running.size(); ++k) {
        const size_t i = running[k];
        if (!rowSets[i]->FinishSave(saves[i], rcs[k]) && ok) {
            ok = false;
            if (failedAt)
                *failedAt = i;
        }
    }
    return ok;
}

bool CADORecordset::DeleteRow() {
    if (!data_) {
        RecordEngineError(SQLITE_MISUSE, "the row set is not open");
        return false;
    }
    RowSetData& d = *data_;
    if (editState_ == EditAppending) {
        CancelRow();
        return true;
    }
    if (d.current >= d.Rows() || d.deleted[d.current]) {
        RecordEngineError(SQLITE_NOTFOUND, "there is no current row");
        return false;
    }
    if (!d.updatable || !database_.IsConnected()) {
        RecordEngineError(SQLITE_READONLY, "rows of this query cannot be deleted");
        return false;
    }
    connection_ = database_.EngineConnection();
    engine::Connection& db = *connection_;
    engine::CachedStatement st =
        db.Prepare("DELETE FROM " + db.Quote(d.table) + " WHERE " + RowMatchOf(db, d));
    int changed = -1;
    if (st.ok()) {
        st->BindInt64(1, d.rowid[d.current]);
        for (size_t c = 0; c < d.width; ++c)
            d.BindCell(*st.get(), static_cast<int>(c) + 2, d.Row(d.current)[c]);
        if (st->Step() == SQLITE_DONE)
            changed = static_cast<int>(db.Changes());
    }
    if (changed < 0) {
        RecordEngineError(db.ErrorCode(), db.ErrorMessage());
        return false;
    }
    if (changed == 0) {
        RecordEngineError(kRowChangedCode, kRowChanged);
        return false;
    }
    // The deleted row stays current (reads fail) until the row set moves on, as with the
    // engine's static cursors; RowCount no longer counts it.
    d.deleted[d.current] = 1;
    --d.liveRows;
    editState_ = EditNone;
    return true;
}

}  // namespace kestrel
