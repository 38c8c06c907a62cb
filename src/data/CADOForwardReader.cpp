/*
 * Runs one query at a time over the shared database connection and hands out its rows in forward
 * order, without storing them. Open translates the query text, prepares it, binds the values and
 * notes the column names; Next then steps to a row, and Text, Number and Date read from the row
 * the statement stands on. Column numbers given by callers count from the first data column, and
 * firstData_ shifts them to the engine's numbering.
 */
#include "data/CADOForwardReader.h"

#include <charconv>

#include "data/CADODataBase.h"
#include "data/JetTranslator.h"
#include "data/SqliteConnection.h"

namespace kestrel {

namespace {

bool Digits(const char* p, int count, int& v) {
    v = 0;
    for (int k = 0; k < count; ++k) {
        if (p[k] < '0' || p[k] > '9')
            return false;
        v = v * 10 + (p[k] - '0');
    }
    return true;
}

// The stored date form "YYYY-MM-DD HH:MM:SS", read without a copy; other forms as FromIso.
DateTime ParseStoredDate(std::string_view t) {
    DateTime d;
    // The length test comes first, so the fixed offsets stay inside the view. For "2024-03-05
    // 07:08:09" the digits at 0, 5 and 8 give 2024, 3 and 5. A failed Digits may leave d half
    // filled, so the fallback parses afresh.
    if (t.size() == 19 && t[4] == '-' && t[7] == '-' && t[10] == ' ' && t[13] == ':' &&
        t[16] == ':' && Digits(t.data(), 4, d.year) && Digits(t.data() + 5, 2, d.month) &&
        Digits(t.data() + 8, 2, d.day) && Digits(t.data() + 11, 2, d.hour) &&
        Digits(t.data() + 14, 2, d.minute) && Digits(t.data() + 17, 2, d.second))
        return d;
    auto parsed = DateTime::FromIso(std::string(t));
    return parsed ? *parsed : DateTime::Null();
}

}  // namespace

CADOForwardReader::CADOForwardReader(CADODataBase& database) : database_(database) {}

CADOForwardReader::~CADOForwardReader() {
    Close();
}

void CADOForwardReader::Close() {
    // The statement is finalized before this reader's share of the connection is dropped, since it
    // must not outlive the handle it was prepared on.
    if (statement_)
        sqlite3_finalize(statement_);
    statement_ = nullptr;
    names_.clear();
    connection_.reset();
}

void CADOForwardReader::RecordEngineError(int code, const std::string& description) {
    failed_ = true;
    lastErrorText_ = "Query = " + queryText_ + "\n" +
                     FormatDataLayerError("CADOForwardReader", code, description);
}

bool CADOForwardReader::Open(const std::string& queryText,
                             const std::vector<std::string>& parameters) {
    Close();
    failed_ = false;
    queryText_ = queryText;
    connection_ = database_.EngineConnection();
    if (!connection_) {
        RecordEngineError(SQLITE_MISUSE, "the database is not connected");
        return false;
    }
    auto lister = [this](const std::string& table) -> std::optional<std::vector<std::string>> {
        const sqlite::TableColumns* c = connection_->Columns(table);
        if (!c)
            return std::nullopt;
        // The names are copied out because the pointer leads into the connection's column cache,
        // which a schema change empties.
        return c->names;
    };
    std::string error;
    auto translated = TranslateJetQuery(queryText, lister, &error);
    if (!translated) {
        RecordEngineError(SQLITE_ERROR, error);
        return false;
    }
    sqlite3* db = connection_->handle();
    if (sqlite3_prepare_v2(db, translated->sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
        // The error is taken from the handle before Close gives up the connection.
        RecordEngineError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
        Close();
        return false;
    }
    const int params = sqlite3_bind_parameter_count(statement_);
    // SQLite would read an unbound placeholder as null, so a wrong count is refused here rather
    // than giving a wrong result.
    if (static_cast<size_t>(params) != parameters.size()) {
        RecordEngineError(SQLITE_RANGE,
                          "the text has " + std::to_string(params) + " placeholders and " +
                              std::to_string(parameters.size()) + " values were given");
        Close();
        return false;
    }
    // Placeholders count from 1 and the vector from 0. SQLITE_TRANSIENT makes SQLite copy each
    // value, so the caller's strings need not outlive Open.
    for (int i = 0; i < params; ++i)
        sqlite3_bind_text(statement_, i + 1, parameters[i].c_str(),
                          static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT);
    // An updatable translation has a leading column that is not data. With three engine columns
    // names_ then holds two, and column 0 reads engine column 1.
    firstData_ = translated->updatable ? 1 : 0;
    const int total = sqlite3_column_count(statement_);
    for (int c = firstData_; c < total; ++c) {
        const char* name = sqlite3_column_name(statement_, c);
        names_.emplace_back(name ? name : "");
    }
    return true;
}

bool CADOForwardReader::Next() {
    if (!statement_)
        return false;
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    // The end of the rows and an error both return false; failed_ is set only for the error.
    if (rc != SQLITE_DONE) {
        sqlite3* db = connection_->handle();
        RecordEngineError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    }
    return false;
}

int CADOForwardReader::ColumnIndex(const std::string& name) const {
    // An exact match wins over one that differs in case, so columns "id" and "ID" can both be
    // reached. The -1 for an unknown name may go straight to Text, Number or Date, which answer
    // with an empty value, 0 or a null date.
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return static_cast<int>(i);
    for (size_t i = 0; i < names_.size(); ++i)
        if (sqlite::EqualsNoCase(names_[i], name))
            return static_cast<int>(i);
    return -1;
}

std::string_view CADOForwardReader::Text(int column) const {
    if (!statement_ || column < 0 || column >= static_cast<int>(names_.size()))
        return {};
    const int c = column + firstData_;
    // A null has no text; a number reads as its digits, as the row set reads it.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement_, c));
    if (!p)
        return {};
    // The length is asked for after the text, as the text call may convert the value. The view
    // points into SQLite's own memory and ends with the next step or Close.
    return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(statement_, c)));
}

double CADOForwardReader::Number(int column) const {
    if (!statement_ || column < 0 || column >= static_cast<int>(names_.size()))
        return 0;
    const int c = column + firstData_;
    switch (sqlite3_column_type(statement_, c)) {
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            return sqlite3_column_double(statement_, c);
        // Text is not parsed: a stored '12' gives 0 here, as a null does.
        default:
            return 0;
    }
}

DateTime CADOForwardReader::Date(int column) const {
    if (!statement_ || column < 0 || column >= static_cast<int>(names_.size()))
        return DateTime::Null();
    const int c = column + firstData_;
    switch (sqlite3_column_type(statement_, c)) {
        case SQLITE_TEXT:
            return ParseStoredDate(Text(column));
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            return DateTime::FromDays(sqlite3_column_double(statement_, c));
        default:
            return DateTime::Null();
    }
}

}  // namespace kestrel
