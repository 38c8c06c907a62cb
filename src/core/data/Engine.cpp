#include "core/data/Engine.h"

#include <cctype>

namespace kestrel::engine {

std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    // From the end, and folding only bytes that differ: a name is looked for among the month
    // journals', which differ in their last digits, on every posted line.
    for (size_t i = a.size(); i-- > 0;) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

int Statement::ColumnValue(int column, int64_t& integer, double& real,
                           std::string_view& text) const {
    const int kind = ColumnKind(column);
    if (kind == kInteger)
        integer = ColumnInt64(column);
    else if (kind == kFloat)
        real = ColumnDouble(column);
    else if (kind == kText || kind == kBlob)
        text = ColumnText(column);
    return kind;
}

CachedStatement::~CachedStatement() {
    Release();
}

CachedStatement& CachedStatement::operator=(CachedStatement&& o) noexcept {
    if (this != &o) {
        Release();
        entry_ = std::move(o.entry_);
    }
    return *this;
}

void CachedStatement::Release() {
    if (!entry_)
        return;
    if (entry_->statement)
        entry_->statement->Reset();
    entry_->lent = false;
    entry_.reset();
}

int TableColumns::Find(const std::string& column) const {
    for (size_t i = 0; i < names.size(); ++i) {
        if (EqualsNoCase(names[i], column))
            return static_cast<int>(i);
    }
    return -1;
}

namespace {
// Enough for every text a form, a posting or an import uses; a report that builds many
// distinct texts only empties the cache now and then.
constexpr size_t kCachedStatements = 256;
constexpr size_t kCachedTranslations = 512;
}  // namespace

Connection::~Connection() = default;

CachedStatement Connection::Prepare(const std::string& sql, int* rc) {
    auto it = statements_.find(sql);
    if (it != statements_.end() && !it->second->lent) {
        it->second->lent = true;
        if (rc)
            *rc = SQLITE_OK;
        return CachedStatement(it->second);
    }
    int result = SQLITE_OK;
    auto statement = PrepareUncached(sql, &result);
    if (rc)
        *rc = result;
    if (!statement)
        return CachedStatement();
    auto entry = std::make_shared<CachedStatement::Entry>();
    entry->statement = std::move(statement);
    entry->lent = true;
    if (it == statements_.end()) {
        if (statements_.size() >= kCachedStatements) {
            statements_.clear();
            StatementsDropped();
        }
        statements_.emplace(sql, entry);
    }
    return CachedStatement(std::move(entry));
}

void Connection::StepAll(const std::vector<Statement*>& statements, std::vector<int>& rcs) {
    StepInTurn(statements, rcs);
}

void Connection::StepInTurn(const std::vector<Statement*>& statements, std::vector<int>& rcs) {
    rcs.assign(statements.size(), SQLITE_OK);
    int failed = SQLITE_OK;
    for (size_t i = 0; i < statements.size(); ++i) {
        rcs[i] = failed == SQLITE_OK ? statements[i]->Step() : failed;
        if (rcs[i] != SQLITE_ROW && rcs[i] != SQLITE_DONE)
            failed = rcs[i];
    }
}

int Connection::Run(const std::string& sql, std::string* error) {
    int rc = SQLITE_OK;
    CachedStatement st = Prepare(sql, &rc);
    if (st.ok()) {
        rc = st->Step();
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return SQLITE_OK;
    }
    if (error)
        *error = ErrorMessage();
    return ErrorCode() != SQLITE_OK ? ErrorCode() : (rc != SQLITE_OK ? rc : SQLITE_ERROR);
}

std::optional<TranslatedQuery> Connection::Translate(const std::string& jet, std::string* error) {
    auto it = translations_.find(jet);
    if (it != translations_.end())
        return it->second;
    bool listed = false;
    auto lister = [this,
                   &listed](const std::string& table) -> std::optional<std::vector<std::string>> {
        listed = true;
        const TableColumns* c = Columns(table);
        if (!c)
            return std::nullopt;
        return c->names;
    };
    auto translated = TranslateJetQuery(jet, lister, error, Dialect());
    if (translated && !listed) {
        if (translations_.size() >= kCachedTranslations)
            translations_.clear();
        translations_.emplace(jet, *translated);
    }
    return translated;
}

void Connection::SchemaChanged() {
    columns_.clear();
    knownIndexes_.clear();
    // Called after every rollback too: what the facts told may have gone with it.
    facts_.clear();
    tableNames_.clear();
    tableNamesKnown_ = false;
    // Statements lent out stay valid until their lease ends; the rest are made anew.
    statements_.clear();
    StatementsDropped();
}

void Connection::CheckSchemaVersion() {
    // Another connection (the catalog, another machine) may have changed the schema.
    const int64_t version = SchemaVersion();
    if (version == -1 || version != schemaVersion_) {
        SchemaChanged();
        schemaVersion_ = version;
    }
}

const std::vector<std::string>& Connection::TableNames(bool* wholeList) {
    CheckSchemaVersion();
    if (wholeList)
        *wholeList = true;
    if (tableNamesKnown_)
        return tableNames_;
    tableNames_.clear();
    const bool whole = ReadTableNames(tableNames_);
    if (wholeList)
        *wholeList = whole;
    // A list that could not be read whole is read again next time.
    tableNamesKnown_ = whole && schemaVersion_ != -1;
    return tableNames_;
}

void Connection::KeepFacts(std::map<std::string, std::string> facts) {
    facts_.clear();
    const std::optional<std::vector<int64_t>> stamp = DataStamp();
    if (!stamp)
        return;
    facts_ = std::move(facts);
    factsStamp_ = *stamp;
}

std::optional<std::string> Connection::KeptFact(const std::string& key) {
    if (facts_.empty())
        return std::nullopt;
    const std::optional<std::vector<int64_t>> stamp = DataStamp();
    if (!stamp || *stamp != factsStamp_) {
        facts_.clear();
        return std::nullopt;
    }
    auto it = facts_.find(key);
    if (it == facts_.end())
        return std::nullopt;
    return it->second;
}

bool Connection::IndexKnown(const std::string& name) {
    CheckSchemaVersion();
    const std::string key = Lower(name);
    if (knownIndexes_.count(key))
        return true;
    if (!HasIndex(name))
        return false;
    // Only what was found under a known stamp is kept: an unknown one is asked after each time.
    if (schemaVersion_ != -1)
        knownIndexes_.insert(key);
    return true;
}

const TableColumns* Connection::Columns(const std::string& table) {
    CheckSchemaVersion();
    const std::string key = Lower(table);
    auto it = columns_.find(key);
    if (it != columns_.end())
        return &it->second;
    TableColumns cols;
    if (!ReadColumns(table, cols) || cols.names.empty())
        return nullptr;
    return &(columns_[key] = std::move(cols));
}

}  // namespace kestrel::engine
