#include "core/data/PgConnection.h"

#include <poll.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <map>
#include <optional>

#include "core/data/ServerErrors.h"
#include "core/data/ServerSession.h"

namespace kestrel::pg {

namespace {

// Types of result columns (the server's fixed type numbers).
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

// The one lock every writer takes at its outermost transaction ("Kestrel" in ASCII): writers
// are serialized as on the file engine, readers never wait.
constexpr const char* kWriteLockKey = "23452068866123116";

// The schema's stamp. A database made by CreateServerDatabase keeps one in its table
// kestrel_schema, which every schema change made through this connection counts up in the same
// transaction (Exec). Without that table: a table made, dropped or given a column writes its
// catalog row anew (a new xmin), and a dropped table leaves the count (a slower read).
constexpr const char* kStampSql = "SELECT stamp, 0 FROM kestrel_schema";
constexpr const char* kCatalogStampSql =
    "SELECT count(*), coalesce(max(xmin::text::bigint), 0) FROM pg_catalog.pg_class WHERE "
    "relnamespace = 'public'::regnamespace";

int64_t VersionOf(PGresult* r) {
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) == 0)
        return -1;
    return (std::atoll(PQgetvalue(r, 0, 0)) << 40) ^ std::atoll(PQgetvalue(r, 0, 1));
}

// Whether a text changes the schema (its first word CREATE, ALTER or DROP).
bool ChangesSchema(const std::string& sql) {
    size_t at = sql.find_first_not_of(" \t\r\n");
    if (at == std::string::npos)
        return false;
    const std::string word = engine::Lower(sql.substr(at, 6));
    return word.rfind("create", 0) == 0 || word.rfind("alter", 0) == 0 ||
           word.rfind("drop", 0) == 0;
}

// The server's message without its severity prefix and final newline, on one line (the client
// library writes its hints on lines of their own, which would cut the message where it is shown).
std::string Trimmed(const char* message) {
    std::string m = message ? message : "";
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    for (const char* prefix : {"ERROR:  ", "FATAL:  ", "PANIC:  "}) {
        if (m.rfind(prefix, 0) == 0)
            m = m.substr(std::strlen(prefix));
    }
    std::string line;
    line.reserve(m.size());
    for (char c : m) {
        const bool space = c == '\n' || c == '\t' || c == '\r';
        if (space && (line.empty() || line.back() == ' '))
            continue;
        line += space ? ' ' : c;
    }
    return line;
}

// '?' placeholders (and the file engine's "?N") to the server's "$N", outside quoted texts and
// names; the count of values the text takes.
std::string NumberPlaceholders(const std::string& sql, int* count) {
    std::string out;
    out.reserve(sql.size() + 8);
    int next = 0, highest = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == c) {
                    if (j + 1 < sql.size() && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.append(sql, i, j - i + 1);
            i = j;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        size_t j = i + 1;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9') ++j;
        int n = j > i + 1 ? std::atoi(sql.c_str() + i + 1) : ++next;
        if (j > i + 1)
            next = n;
        if (n > highest)
            highest = n;
        out += "$" + std::to_string(n);
        i = j - 1;
    }
    *count = highest;
    return out;
}

class ServerStatement final : public engine::Statement {
public:
    ServerStatement(Connection& conn, std::string sql, std::string name, int params,
                    PGresult* description)
        : conn_(conn),
          sql_(std::move(sql)),
          name_(std::move(name)),
          generation_(conn.Generation()),
          params_(params),
          description_(description),
          values_(static_cast<size_t>(params)),
          nulls_(static_cast<size_t>(params), 1),
          formats_(static_cast<size_t>(params), 0),
          lengths_(static_cast<size_t>(params), 0) {
        const int n = PQnfields(description_);
        types_.resize(static_cast<size_t>(n));
        origins_.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            types_[c] = PQftype(description_, c);
            const Oid table = PQftable(description_, c);
            if (table != InvalidOid) {
                if (const ColumnOrigin* o = conn_.Origin(table, PQftablecol(description_, c)))
                    origins_[c] = *o;
            }
        }
        decoded_.resize(static_cast<size_t>(n));
    }
    ~ServerStatement() override {
        Clear();
        PQclear(description_);
        conn_.Forget(name_, generation_);
    }

    int ParameterCount() const override { return params_; }
    void BindNull(int at) override {
        if (Valid(at))
            nulls_[at - 1] = 1;
    }
    void BindInt64(int at, int64_t v) override { Set(at, std::to_string(v), 0); }
    void BindDouble(int at, double v) override {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        Set(at, text, 0);
    }
    void BindText(int at, std::string_view v) override { Set(at, std::string(v), 0); }
    void BindBlob(int at, std::string_view v) override { Set(at, std::string(v), 1); }

    int Step() override {
        if (ran_) {
            if (row_ + 1 < rows_) {
                ++row_;
                return SQLITE_ROW;
            }
            row_ = rows_;
            return SQLITE_DONE;
        }
        ran_ = true;
        if (!conn_.Usable())
            return conn_.ErrorCode();
        if (generation_ != conn_.Generation()) {
            // The connection was made anew: the statement is prepared again on it.
            PGresult* prepared = conn_.Answered(
                PQsendPrepare(conn_.handle(), name_.c_str(), NumberedSql().c_str(), 0, nullptr));
            const bool ok = prepared && PQresultStatus(prepared) == PGRES_COMMAND_OK;
            if (!ok)
                return conn_.RecordResult(prepared);
            PQclear(prepared);
            generation_ = conn_.Generation();
        }
        const std::vector<const char*> values = Values();
        return Adopt(conn_.Answered(PQsendQueryPrepared(conn_.handle(), name_.c_str(), params_,
                                                        values.data(), lengths_.data(),
                                                        formats_.data(), 0)));
    }

    // Whether the statement can be sent as it is (run on the current connection, not yet run).
    bool Sendable() const { return !ran_ && generation_ == conn_.Generation(); }
    // Sends the statement in the connection's pipeline; false when it could not be sent.
    bool Send() {
        const std::vector<const char*> values = Values();
        return PQsendQueryPrepared(conn_.handle(), name_.c_str(), params_, values.data(),
                                   lengths_.data(), formats_.data(), 0) == 1;
    }
    // Takes the statement's result as Step does after running it; the code of its first step.
    int Adopt(PGresult* result) {
        ran_ = true;
        result_ = result;
        const ExecStatusType status = result_ ? PQresultStatus(result_) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            const char* changed = PQcmdTuples(result_);
            conn_.SetChanges(changed && *changed ? std::atoll(changed) : 0);
            rows_ = status == PGRES_TUPLES_OK ? PQntuples(result_) : 0;
            row_ = 0;
            return rows_ > 0 ? SQLITE_ROW : SQLITE_DONE;
        }
        const int code = conn_.RecordResult(result_);
        result_ = nullptr;
        return code;
    }
    void Reset() override {
        Clear();
        for (size_t i = 0; i < values_.size(); ++i) {
            nulls_[i] = 1;
            values_[i].clear();
            formats_[i] = 0;
            lengths_[i] = 0;
        }
    }

    int ColumnCount() const override { return static_cast<int>(types_.size()); }
    bool ColumnsKnownUnrun() const override { return true; }
    const char* ColumnName(int c) const override { return PQfname(description_, c); }
    const char* ColumnDeclaredType(int c) const override {
        return InRange(c) && origins_[c] ? origins_[c]->declared.c_str() : nullptr;
    }
    const char* ColumnTableName(int c) const override {
        return InRange(c) && origins_[c] ? origins_[c]->table.c_str() : nullptr;
    }
    int ColumnKind(int c) const override {
        if (!OnRow(c) || PQgetisnull(result_, row_, c))
            return engine::kNull;
        switch (types_[c]) {
            case kInt2Oid:
            case kInt4Oid:
            case kInt8Oid:
            case kOidOid:
            case kBoolOid:
                return engine::kInteger;
            case kFloat4Oid:
            case kFloat8Oid:
                return engine::kFloat;
            case kNumericOid: {
                // A sum of integers is a whole number; anything else is read as a real.
                const char* v = PQgetvalue(result_, row_, c);
                if (std::strpbrk(v, ".eEN") || std::strlen(v) > 18)
                    return engine::kFloat;
                return engine::kInteger;
            }
            case kByteaOid:
                return engine::kBlob;
            default:
                return engine::kText;
        }
    }
    int64_t ColumnInt64(int c) const override {
        if (!OnRow(c) || PQgetisnull(result_, row_, c))
            return 0;
        const char* v = PQgetvalue(result_, row_, c);
        if (types_[c] == kBoolOid)
            return v[0] == 't' ? 1 : 0;
        if (types_[c] == kFloat4Oid || types_[c] == kFloat8Oid || types_[c] == kNumericOid)
            return static_cast<int64_t>(std::strtod(v, nullptr));
        return std::strtoll(v, nullptr, 10);
    }
    double ColumnDouble(int c) const override {
        if (!OnRow(c) || PQgetisnull(result_, row_, c))
            return 0;
        const char* v = PQgetvalue(result_, row_, c);
        if (types_[c] == kBoolOid)
            return v[0] == 't' ? 1 : 0;
        return std::strtod(v, nullptr);
    }
    std::string_view ColumnText(int c) const override {
        if (!OnRow(c) || PQgetisnull(result_, row_, c))
            return {};
        const char* v = PQgetvalue(result_, row_, c);
        if (types_[c] == kBoolOid)
            return v[0] == 't' ? "1" : "0";
        if (types_[c] == kByteaOid) {
            size_t n = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
            decoded_[c].assign(reinterpret_cast<const char*>(bytes), bytes ? n : 0);
            PQfreemem(bytes);
            return decoded_[c];
        }
        return std::string_view(v, static_cast<size_t>(PQgetlength(result_, row_, c)));
    }

private:
    std::vector<const char*> Values() const {
        std::vector<const char*> values(static_cast<size_t>(params_));
        for (int i = 0; i < params_; ++i) values[i] = nulls_[i] ? nullptr : values_[i].c_str();
        return values;
    }
    bool Valid(int at) const { return at >= 1 && at <= params_; }
    bool InRange(int c) const { return c >= 0 && c < static_cast<int>(types_.size()); }
    bool OnRow(int c) const { return result_ && row_ >= 0 && row_ < rows_ && InRange(c); }
    void Set(int at, std::string v, int format) {
        if (!Valid(at))
            return;
        values_[at - 1] = std::move(v);
        nulls_[at - 1] = 0;
        formats_[at - 1] = format;
        lengths_[at - 1] = static_cast<int>(values_[at - 1].size());
    }
    void Clear() {
        PQclear(result_);
        result_ = nullptr;
        ran_ = false;
        rows_ = 0;
        row_ = -1;
    }
    std::string NumberedSql() const {
        int count = 0;
        return NumberPlaceholders(sql_, &count);
    }

    Connection& conn_;
    std::string sql_;
    std::string name_;
    uint64_t generation_;
    int params_;
    PGresult* description_;
    std::vector<Oid> types_;
    std::vector<std::optional<ColumnOrigin>> origins_;
    std::vector<std::string> values_;
    std::vector<char> nulls_;
    std::vector<int> formats_;
    std::vector<int> lengths_;
    PGresult* result_ = nullptr;
    bool ran_ = false;
    int rows_ = 0;
    int row_ = -1;
    mutable std::vector<std::string> decoded_;
};

}  // namespace

int CodeOfState(const char* state) {
    if (!state || std::strlen(state) != 5)
        return SQLITE_ERROR;
    const std::string s(state);
    const std::string cls = s.substr(0, 2);
    if (s == "40001" || s == "40P01" || s == "55P03" || s == "57014")
        return SQLITE_BUSY;  // serialization failure, deadlock, lock or statement timeout
    if (cls == "08" || s == "57P01" || s == "57P02" || s == "57P03")
        return SQLITE_IOERR;  // the connection failed or the server is shutting down
    if (cls == "23")
        return SQLITE_CONSTRAINT;
    if (cls == "22")
        return SQLITE_MISMATCH;
    if (s == "25006")
        return SQLITE_READONLY;
    if (s == "42501")
        return SQLITE_PERM;
    if (cls == "28")
        return SQLITE_AUTH;
    if (s == "3D000")
        return SQLITE_CANTOPEN;
    if (s == "53100")
        return SQLITE_FULL;
    if (cls == "53")
        return SQLITE_NOMEM;
    if (s == "XX001" || s == "XX002")
        return SQLITE_CORRUPT;
    return SQLITE_ERROR;
}

std::string FileStyleType(const std::string& type, bool identity) {
    if (identity)
        return "INTEGER";
    if (type == "smallint")
        return "SMALLINT";
    if (type == "yesno")
        return "YESNO";
    if (type == "datetime")
        return "DATETIME";
    if (type == "bigint" || type == "integer" || type == "boolean")
        return "LONG";
    if (type == "double precision" || type == "real" || type.rfind("numeric", 0) == 0)
        return "DOUBLE";
    if (type.rfind("character varying(", 0) == 0)
        return "TEXT(" + type.substr(18, type.size() - 19) + ")";
    if (type == "character varying")
        return "TEXT(255)";
    if (type == "text")
        return "LONGTEXT";
    if (type == "bytea")
        return "BLOB";
    return type;
}

int Connection::Open(const std::string& uri, const std::string& password,
                     std::unique_ptr<Connection>& out, std::string* error) {
    out.reset();
    // The user's own settings in the URI are kept: keys given after dbname would replace them,
    // so the program's options go before the user's, and its keepalives only where the user set
    // none. (libpq ignores keepalives on a local socket.)
    std::map<std::string, std::string> given;
    if (PQconninfoOption* parsed = PQconninfoParse(uri.c_str(), nullptr)) {
        for (PQconninfoOption* o = parsed; o->keyword; ++o)
            if (o->val && *o->val)
                given[o->keyword] = o->val;
        PQconninfoFree(parsed);
    }
    const ServerSessionSettings& session = CurrentServerSessionSettings();
    const std::string options = SessionOptions(session, given["options"]);
    const std::string application =
        given.count("application_name") ? given["application_name"] : "kestrel";
    const int network = std::max(session.networkTimeoutSeconds, 3);
    const std::string userTimeout = std::to_string(network * 1000);
    const std::string idle = std::to_string(network / 3);
    const std::string interval = std::to_string(std::max(network / 9, 1));
    std::vector<const char*> keys = {"dbname", "options", "application_name"};
    std::vector<const char*> values = {uri.c_str(), options.c_str(), application.c_str()};
    const std::pair<const char*, const char*> defaults[] = {
        {"connect_timeout", "10"},         {"keepalives", "1"},
        {"keepalives_idle", idle.c_str()}, {"keepalives_interval", interval.c_str()},
        {"keepalives_count", "3"},         {"tcp_user_timeout", userTimeout.c_str()}};
    for (const auto& [key, value] : defaults) {
        if (given.count(key))
            continue;
        keys.push_back(key);
        values.push_back(value);
    }
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string why = conn ? Trimmed(PQerrorMessage(conn)) : "out of memory";
        if (why.empty())
            why = "the database server cannot be reached";
        if (error)
            *error = "cannot connect to the database server: " + why;
        const bool auth = why.find("password") != std::string::npos ||
                          why.find("authentication") != std::string::npos;
        const bool missing = why.find("does not exist") != std::string::npos;
        PQfinish(conn);
        return auth ? SQLITE_AUTH : (missing ? SQLITE_CANTOPEN : SQLITE_CANTOPEN);
    }
    // The server's notices (a warning about a rollback with no transaction) are not errors and
    // go nowhere.
    out.reset(new Connection(conn));
    // The server's notices (a warning about a rollback with no transaction) are not errors; but
    // a session the server ends says why first (a FATAL message the client library passes on as
    // a notice when it comes unasked), which is kept for the failure that follows.
    PQsetNoticeReceiver(
        conn,
        [](void* self, const PGresult* notice) {
            const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
            if (!severity ||
                (std::strcmp(severity, "FATAL") != 0 && std::strcmp(severity, "PANIC") != 0))
                return;
            const char* primary = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
            static_cast<Connection*>(self)->goodbye_ =
                std::string(primary ? primary : "") +
                ServerStateTag(PQresultErrorField(notice, PG_DIAG_SQLSTATE));
        },
        out.get());
    // Whether the database keeps its schema's stamp (see kStampSql).
    PGresult* stamp = PQexec(conn, kStampSql);
    out->stamped_ = stamp && PQresultStatus(stamp) == PGRES_TUPLES_OK;
    PQclear(stamp);
    return SQLITE_OK;
}

Connection::~Connection() {
    // The cached statements go first, while the connection they belong to is whole.
    SchemaChanged();
    PQfinish(conn_);
}

void Connection::Record(int code, std::string message) {
    lastCode_ = code;
    lastMessage_ = std::move(message);
}

int Connection::RecordResult(PGresult* result) {
    // The server's state goes with its text, for the words the user is shown (ServerErrors.h).
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!result || PQstatus(conn_) == CONNECTION_BAD) {
        // The server's last words (a session it ended: "terminating connection due to
        // idle-in-transaction timeout") come before the client library's.
        std::string why = result ? Trimmed(PQresultErrorMessage(result)) : std::string();
        if (why.empty())
            why = Trimmed(PQerrorMessage(conn_));
        Record(SQLITE_IOERR, LostText(why + ServerStateTag(state)));
    } else {
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        std::string message = primary ? primary : Trimmed(PQresultErrorMessage(result));
        if (const char* detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL))
            message += std::string(" (") + detail + ")";
        Record(CodeOfState(state), message + ServerStateTag(state));
    }
    PQclear(result);
    return lastCode_;
}

// Whether the server has closed the connection while it sat idle (a restart, a session it ended,
// a network cut): its last message and the end of the stream are waiting on the socket, which a
// look without waiting finds. Between transactions the next exchange then goes to a new
// connection instead of failing; inside one, the server's reason is kept for the failure.
bool Connection::ClosedMeanwhile() {
    for (int looks = 0; looks < 8 && PQstatus(conn_) == CONNECTION_OK; ++looks) {
        pollfd fd{PQsocket(conn_), POLLIN, 0};
        if (fd.fd < 0 || ::poll(&fd, 1, 0) <= 0)
            break;
        // Readable with nothing asked: the server's goodbye (read as a notice), or the end.
        if (!PQconsumeInput(conn_))
            break;
        PQisBusy(conn_);
        while (PGresult* stray = PQgetResult(conn_)) PQclear(stray);
    }
    return PQstatus(conn_) != CONNECTION_OK;
}

void Connection::AwaitInput(ServerWaitKind kind) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    ServerWaitObserver* told = nullptr;
    bool shown = false;
    while (PQisBusy(conn_)) {
        pollfd fd{PQsocket(conn_), POLLIN, 0};
        if (fd.fd < 0)
            break;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        const int timeout =
            shown ? 1000
                  : static_cast<int>(std::max<long long>(kServerWaitShownAfterMs - waited, 0));
        const int ready = ::poll(&fd, 1, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            if (!PQconsumeInput(conn_))
                break;  // the connection failed: PQgetResult says so
        } else if (ready == 0 && !shown) {
            shown = true;
            told = CurrentServerWaitObserver();
            if (told)
                told->WaitBegan(kind);
        }
    }
    if (told)
        told->WaitEnded();
}

PGresult* Connection::Answer(ServerWaitKind kind) {
    PGresult* kept = nullptr;
    for (;;) {
        AwaitInput(kind);
        PGresult* r = PQgetResult(conn_);
        if (!r)
            break;
        const ExecStatusType status = PQresultStatus(r);
        // The first failure stands: a session the server ended says why before the end of the
        // connection does.
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
        } else {
            PQclear(kept);
            kept = r;
        }
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
            break;
    }
    return kept;
}

PGresult* Connection::Answered(int sent, ServerWaitKind kind) {
    return sent == 1 ? Answer(kind) : nullptr;
}

PGresult* Connection::Exchange(const std::string& sql, ServerWaitKind kind) {
    return Answered(PQsendQuery(conn_, sql.c_str()), kind);
}

// "the connection ... was lost: " with the server's last words, when it said why, before the
// client library's.
std::string Connection::LostText(const std::string& why) const {
    std::string text = "the connection to the database server was lost";
    if (!goodbye_.empty())
        text += ": " + goodbye_ + (why.empty() ? "" : "; " + why);
    else if (!why.empty())
        text += ": " + why;
    return text;
}

bool Connection::Usable() {
    if (!ClosedMeanwhile())
        return true;
    if (inTransaction_) {
        // The open transaction went with the connection: its work must fail, never go on.
        Record(SQLITE_IOERR, LostText(Trimmed(PQerrorMessage(conn_))));
        return false;
    }
    PQreset(conn_);
    // Why the old session ended is no longer the reason: the new connection's failure is.
    goodbye_.clear();
    if (PQstatus(conn_) != CONNECTION_OK) {
        Record(SQLITE_IOERR, LostText(Trimmed(PQerrorMessage(conn_))));
        return false;
    }
    // Statements prepared on the old connection are gone with it.
    ++generation_;
    unused_.clear();
    return true;
}

void Connection::Forget(const std::string& name, uint64_t generation) {
    if (generation == generation_)
        unused_.push_back(name);
}

int Connection::RunSimple(const std::string& sql, const char* expected, std::string* error) {
    if (!Usable()) {
        if (error)
            *error = lastMessage_;
        return lastCode_;
    }
    PGresult* r = Exchange(sql);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        const bool asExpected = !expected || std::strcmp(PQcmdStatus(r), expected) == 0;
        PQclear(r);
        if (asExpected)
            return SQLITE_OK;
        Record(SQLITE_ERROR,
               "the transaction had failed and the server rolled it back; nothing was saved");
    } else {
        RecordResult(r);
    }
    if (error)
        *error = lastMessage_;
    return lastCode_;
}

int Connection::Exec(const std::string& sql, std::string* error) {
    if (stamped_ && ChangesSchema(sql))
        return RunSimple(sql + ";\nUPDATE kestrel_schema SET stamp = stamp + 1", nullptr, error);
    return RunSimple(sql, nullptr, error);
}

const char* Connection::StampSql() const {
    return stamped_ ? kStampSql : kCatalogStampSql;
}

std::unique_ptr<engine::Statement> Connection::PrepareUncached(const std::string& sql, int* rc) {
    auto fail = [&](int code) -> std::unique_ptr<engine::Statement> {
        if (rc)
            *rc = code;
        return nullptr;
    };
    if (!Usable())
        return fail(lastCode_);
    // Statements no longer used are let go of between transactions (a failed deallocation
    // inside one would end it).
    if (unused_.size() >= 32 && !inTransaction_) {
        std::string sql;
        for (const auto& name : unused_) sql += "DEALLOCATE " + name + ";";
        unused_.clear();
        PQclear(Exchange(sql));
    }
    int params = 0;
    const std::string numbered = NumberPlaceholders(sql, &params);
    const std::string name = NextStatementName();
    PGresult* prepared = Answered(PQsendPrepare(conn_, name.c_str(), numbered.c_str(), 0, nullptr));
    if (!prepared || PQresultStatus(prepared) != PGRES_COMMAND_OK)
        return fail(RecordResult(prepared));
    PQclear(prepared);
    PGresult* description = Answered(PQsendDescribePrepared(conn_, name.c_str()));
    if (!description || PQresultStatus(description) != PGRES_COMMAND_OK) {
        unused_.push_back(name);
        return fail(RecordResult(description));
    }
    params = PQnparams(description);
    if (rc)
        *rc = SQLITE_OK;
    return std::make_unique<ServerStatement>(*this, sql, name, params, description);
}

void Connection::StepAll(const std::vector<engine::Statement*>& statements, std::vector<int>& rcs) {
    std::vector<ServerStatement*> server;
    for (engine::Statement* st : statements) {
        auto* s = dynamic_cast<ServerStatement*>(st);
        if (!s || !s->Sendable())
            break;
        server.push_back(s);
    }
    if (server.size() != statements.size() || server.size() < 2 ||
        PQstatus(conn_) != CONNECTION_OK || !PQenterPipelineMode(conn_)) {
        engine::Connection::StepAll(statements, rcs);
        return;
    }
    // All go out at once and the results come back in order, each followed by a null; the
    // server skips the rest after one fails.
    bool sent = true;
    for (ServerStatement* s : server) sent = sent && s->Send();
    sent = sent && PQpipelineSync(conn_) == 1;
    std::vector<PGresult*> results(server.size(), nullptr);
    if (sent) {
        for (PGresult*& result : results) {
            AwaitInput(ServerWaitKind::Answer);
            result = PQgetResult(conn_);
            while (PGresult* more = PQgetResult(conn_)) PQclear(more);
        }
        // The end of the pipeline (with a lost connection: nothing more comes).
        while (PGresult* end = (AwaitInput(ServerWaitKind::Answer), PQgetResult(conn_))) {
            const bool sync = PQresultStatus(end) == PGRES_PIPELINE_SYNC;
            PQclear(end);
            if (sync)
                break;
        }
    }
    // Every result was read, so the connection leaves the pipeline (a lost one is made anew by
    // the next call outside a transaction).
    PQexitPipelineMode(conn_);
    rcs.assign(server.size(), SQLITE_OK);
    int failed = SQLITE_OK;
    for (size_t i = 0; i < server.size(); ++i) {
        if (failed != SQLITE_OK) {
            PQclear(results[i]);
            rcs[i] = failed;
            continue;
        }
        rcs[i] = server[i]->Adopt(results[i]);
        if (rcs[i] != SQLITE_ROW && rcs[i] != SQLITE_DONE)
            failed = rcs[i];
    }
}

int Connection::Begin(std::string* error) {
    // The write lock is the transaction's: it ends with the commit or the rollback.
    if (!Usable()) {
        if (error)
            *error = lastMessage_;
        return lastCode_;
    }
    // One round trip: the transaction, its lock, and the schema's stamp once the lock is held.
    const std::string begin =
        std::string("BEGIN; SELECT pg_advisory_xact_lock(") + kWriteLockKey + "); " + StampSql();
    PGresult* r = Exchange(begin, ServerWaitKind::WriteLock);
    if ((!r || PQresultStatus(r) != PGRES_TUPLES_OK) && PQstatus(conn_) == CONNECTION_BAD) {
        // The connection went while the program was idle (a server restart, a network cut),
        // and only this first exchange found out. Nothing of the transaction had begun: it is
        // made again, once.
        PQclear(r);
        r = Usable() ? Exchange(begin, ServerWaitKind::WriteLock) : nullptr;
    }
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
        RecordResult(r);
        PQclear(Exchange("ROLLBACK"));
        if (lastCode_ == SQLITE_BUSY)
            lastMessage_ += LockHolder();
        if (error)
            *error = lastMessage_;
        return lastCode_;
    }
    transactionVersion_ = VersionOf(r);
    PQclear(r);
    inTransaction_ = true;
    return SQLITE_OK;
}

int Connection::BeginRead(std::string* error) {
    if (!Usable()) {
        if (error)
            *error = lastMessage_;
        return lastCode_;
    }
    // The snapshot is the transaction's: a lost connection fails what reads in it, it is never
    // made again half-way (the reads after it would see another state of the database).
    const char* begin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
    PGresult* r = Exchange(begin);
    if ((!r || PQresultStatus(r) != PGRES_COMMAND_OK) && PQstatus(conn_) == CONNECTION_BAD) {
        // Lost before the snapshot was taken (as at Begin): made again, once.
        PQclear(r);
        r = Usable() ? Exchange(begin) : nullptr;
    }
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) {
        RecordResult(r);
        if (error)
            *error = lastMessage_;
        return lastCode_;
    }
    PQclear(r);
    transactionVersion_ = -1;
    inTransaction_ = true;
    return SQLITE_OK;
}

// Who holds the write lock a transaction waited for in vain, from the server's list of sessions:
// the program's name (application_name), the client's address, the server user and how long
// its transaction has been open. Empty when it cannot be told (the holder has gone meanwhile).
std::string Connection::LockHolder() {
    PGresult* r = Exchange(
        "SELECT coalesce(nullif(a.application_name, ''), '?'), coalesce(host(a.client_addr), "
        "'本机'), coalesce(a.usename, ''), coalesce(extract(epoch FROM now() - "
        "a.xact_start)::bigint, 0), coalesce(a.state, '') FROM pg_catalog.pg_locks l JOIN "
        "pg_catalog.pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND "
        "l.granted AND l.pid <> pg_backend_pid() AND l.database = (SELECT oid FROM "
        "pg_catalog.pg_database WHERE datname = current_database()) LIMIT 1");
    std::string holder;
    if (r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        const std::string state = PQgetvalue(r, 0, 4);
        holder = std::string("；持有写锁的是 ") + PQgetvalue(r, 0, 0) + "（客户端 " +
                 PQgetvalue(r, 0, 1) + "，用户 " + PQgetvalue(r, 0, 2) + "，事务已开始 " +
                 PQgetvalue(r, 0, 3) + " 秒" +
                 (state == "idle in transaction" ? "，正闲置在事务中" : "") + "）";
    }
    PQclear(r);
    return holder;
}

int Connection::Commit(std::string* error) {
    const int rc = RunSimple("COMMIT", "COMMIT", error);
    inTransaction_ = false;
    transactionVersion_ = -1;
    return rc;
}

int Connection::Rollback() {
    inTransaction_ = false;
    transactionVersion_ = -1;
    if (PQstatus(conn_) != CONNECTION_OK)
        return SQLITE_IOERR;
    PGresult* r = Exchange("ROLLBACK");
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok ? SQLITE_OK : SQLITE_ERROR;
}

PGresult* Connection::Query(const std::string& sql, const std::vector<std::string>& values) {
    if (!Usable())
        return nullptr;
    std::vector<const char*> v;
    for (const auto& s : values) v.push_back(s.c_str());
    PGresult* r = Answered(PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(v.size()),
                                             nullptr, v.data(), nullptr, nullptr, 0));
    if (!r || PQresultStatus(r) != PGRES_TUPLES_OK) {
        RecordResult(r);
        return nullptr;
    }
    return r;
}

namespace {
// Tables of the database: those of its public schema but the engine's own (the schema's stamp
// and the audit trail, AuditTrail.h), which are no tables of the shop.
constexpr const char* kTables =
    "FROM pg_catalog.pg_class c WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN "
    "('r', 'p') AND c.relname NOT IN ('kestrel_schema', 'kestrel_audit')";
}  // namespace

std::string Connection::TableName(const std::string& table) {
    PGresult* r = Query(std::string("SELECT c.relname ") + kTables +
                            " AND lower(c.relname) = lower($1) ORDER BY c.relname LIMIT 1",
                        {table});
    std::string name;
    if (r && PQntuples(r) > 0)
        name = PQgetvalue(r, 0, 0);
    PQclear(r);
    return name;
}

bool Connection::HasIndex(const std::string& index) {
    PGresult* r = Query(
        "SELECT 1 FROM pg_catalog.pg_class c WHERE c.relnamespace = 'public'::regnamespace AND "
        "c.relkind = 'i' AND lower(c.relname) = lower($1)",
        {index});
    const bool has = r && PQntuples(r) > 0;
    PQclear(r);
    return has;
}

int64_t Connection::SchemaVersion() {
    // Every program changes the schema only inside a transaction that holds the write lock, so
    // while this connection holds it the stamp read at its start stands (its own changes drop
    // the caches themselves).
    if (inTransaction_ && transactionVersion_ != -1)
        return transactionVersion_;
    PGresult* r = Query(StampSql(), {});
    const int64_t version = VersionOf(r);
    PQclear(r);
    return version;
}

bool Connection::ReadTableNames(std::vector<std::string>& names) {
    PGresult* r = Query(std::string("SELECT c.relname ") + kTables +
                            " ORDER BY lower(c.relname) COLLATE \"C\", c.relname COLLATE \"C\"",
                        {});
    if (!r)
        return false;
    for (int i = 0; i < PQntuples(r); ++i) names.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return true;
}

bool Connection::ReadColumns(const std::string& table, engine::TableColumns& cols) {
    PGresult* r = Query(
        std::string("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attidentity <> '' "
                    "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = "
                    "a.attrelid WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN "
                    "('r', 'p') AND lower(c.relname) = lower($1) AND a.attnum > 0 AND NOT "
                    "a.attisdropped AND a.attname <> '__rowid' ORDER BY a.attnum"),
        {table});
    if (!r)
        return false;
    for (int i = 0; i < PQntuples(r); ++i) {
        const bool identity = PQgetvalue(r, i, 2)[0] == 't';
        cols.names.emplace_back(PQgetvalue(r, i, 0));
        cols.types.push_back(
            ColumnTypeFromDeclared(FileStyleType(PQgetvalue(r, i, 1), identity), identity));
    }
    PQclear(r);
    return true;
}

const ColumnOrigin* Connection::Origin(Oid table, int column) {
    auto it = origins_.find(table);
    if (it == origins_.end()) {
        PGresult* r = Query(
            "SELECT c.relname, a.attnum, format_type(a.atttypid, a.atttypmod), "
            "a.attidentity <> '' FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON "
            "c.oid = a.attrelid WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT "
            "a.attisdropped",
            {std::to_string(table)});
        if (!r)
            return nullptr;
        std::vector<ColumnOrigin> columns;
        for (int i = 0; i < PQntuples(r); ++i) {
            const int at = std::atoi(PQgetvalue(r, i, 1));
            if (at >= static_cast<int>(columns.size()))
                columns.resize(static_cast<size_t>(at) + 1);
            columns[at] = {PQgetvalue(r, i, 0),
                           FileStyleType(PQgetvalue(r, i, 2), PQgetvalue(r, i, 3)[0] == 't')};
        }
        PQclear(r);
        it = origins_.emplace(table, std::move(columns)).first;
    }
    if (column <= 0 || column >= static_cast<int>(it->second.size()) ||
        it->second[column].table.empty())
        return nullptr;
    return &it->second[column];
}

void Connection::StatementsDropped() {
    origins_.clear();
}

}  // namespace kestrel::pg
