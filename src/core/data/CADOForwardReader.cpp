#include "core/data/CADOForwardReader.h"

#include <charconv>

#include "core/data/CADODataBase.h"
#include "core/data/Engine.h"
#include "core/data/JetTranslator.h"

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
    statement_.reset();
    names_.clear();
    connection_.reset();
}

void CADOForwardReader::RecordEngineError(int code, const std::string& description) {
    failed_ = true;
    lastErrorText_ =
        "Query = " + queryText_ + "\n" +
        FormatDataLayerError("CADOForwardReader", code, description, database_.OnServer());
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
    std::string error;
    auto translated = connection_->Translate(queryText, &error);
    if (!translated) {
        RecordEngineError(SQLITE_ERROR, error);
        return false;
    }
    int rc = SQLITE_OK;
    statement_ = connection_->PrepareUncached(translated->sql, &rc);
    if (!statement_) {
        RecordEngineError(connection_->ErrorCode(), connection_->ErrorMessage());
        Close();
        return false;
    }
    const int params = statement_->ParameterCount();
    if (static_cast<size_t>(params) != parameters.size()) {
        RecordEngineError(SQLITE_RANGE,
                          "the text has " + std::to_string(params) + " placeholders and " +
                              std::to_string(parameters.size()) + " values were given");
        Close();
        return false;
    }
    for (int i = 0; i < params; ++i) statement_->BindText(i + 1, parameters[i]);
    firstData_ = translated->updatable ? 1 : 0;
    const int total = statement_->ColumnCount();
    for (int c = firstData_; c < total; ++c) {
        const char* name = statement_->ColumnName(c);
        names_.emplace_back(name ? name : "");
    }
    return true;
}

bool CADOForwardReader::Next() {
    if (!statement_)
        return false;
    const int rc = statement_->Step();
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        RecordEngineError(connection_->ErrorCode(), connection_->ErrorMessage());
    return false;
}

int CADOForwardReader::ColumnIndex(const std::string& name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            return static_cast<int>(i);
    for (size_t i = 0; i < names_.size(); ++i)
        if (engine::EqualsNoCase(names_[i], name))
            return static_cast<int>(i);
    return -1;
}

std::string_view CADOForwardReader::Text(int column) const {
    if (!statement_ || column < 0 || column >= static_cast<int>(names_.size()))
        return {};
    const int c = column + firstData_;
    // A null has no text; a number reads as its digits, as the row set reads it.
    return statement_->ColumnText(c);
}

double CADOForwardReader::Number(int column) const {
    if (!statement_ || column < 0 || column >= static_cast<int>(names_.size()))
        return 0;
    const int c = column + firstData_;
    switch (statement_->ColumnKind(c)) {
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            return statement_->ColumnDouble(c);
        default:
            return 0;
    }
}

DateTime CADOForwardReader::Date(int column) const {
    if (!statement_ || column < 0 || column >= static_cast<int>(names_.size()))
        return DateTime::Null();
    const int c = column + firstData_;
    switch (statement_->ColumnKind(c)) {
        case SQLITE_TEXT:
            return ParseStoredDate(Text(column));
        case SQLITE_FLOAT:
        case SQLITE_INTEGER:
            return DateTime::FromDays(statement_->ColumnDouble(c));
        default:
            return DateTime::Null();
    }
}

}  // namespace kestrel
