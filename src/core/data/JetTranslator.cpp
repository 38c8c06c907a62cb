#include "core/data/JetTranslator.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "core/data/DateTime.h"
#include "core/data/Engine.h"

namespace kestrel {

namespace {

enum class Tok { Space, Word, Bracket, String, Number, Date, Param, Punct };

struct Token {
    Tok kind;
    std::string text;  // Word/Bracket: the name (brackets removed); String: contents; else raw
};

bool IsWordStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

bool Tokenize(const std::string& s, std::vector<Token>& out, std::string* error) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        if (std::isspace(c)) {
            size_t j = i;
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            out.push_back({Tok::Space, " "});
            i = j;
        } else if (c == '[') {
            size_t j = s.find(']', i + 1);
            if (j == std::string::npos) {
                *error = "unterminated [name]";
                return false;
            }
            out.push_back({Tok::Bracket, s.substr(i + 1, j - i - 1)});
            i = j + 1;
        } else if (c == '\'' || c == '"') {
            // Jet takes both quote characters as string delimiters; a doubled quote is one.
            std::string v;
            size_t j = i + 1;
            bool closed = false;
            while (j < s.size()) {
                if (s[j] == static_cast<char>(c)) {
                    if (j + 1 < s.size() && s[j + 1] == static_cast<char>(c)) {
                        v += s[j];
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                v += s[j++];
            }
            if (!closed) {
                *error = "unterminated string";
                return false;
            }
            out.push_back({Tok::String, v});
            i = j;
        } else if (c == '#') {
            size_t j = s.find('#', i + 1);
            if (j == std::string::npos) {
                *error = "unterminated #date#";
                return false;
            }
            auto iso = JetDateLiteralToIso(s.substr(i + 1, j - i - 1));
            if (!iso) {
                *error = "malformed date literal #" + s.substr(i + 1, j - i - 1) + "#";
                return false;
            }
            out.push_back({Tok::Date, *iso});
            i = j + 1;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() &&
                                       std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t j = i;
            while (j < s.size() &&
                   (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.' ||
                    ((s[j] == '-' || s[j] == '+') && (s[j - 1] == 'e' || s[j - 1] == 'E'))))
                ++j;
            out.push_back({Tok::Number, s.substr(i, j - i)});
            i = j;
        } else if (IsWordStart(c)) {
            size_t j = i;
            while (j < s.size() && IsWordChar(static_cast<unsigned char>(s[j]))) ++j;
            out.push_back({Tok::Word, s.substr(i, j - i)});
            i = j;
        } else if (c == '?') {
            out.push_back({Tok::Param, "?"});
            ++i;
        } else if (c == ';') {
            // A trailing semicolon ends the text; anything after it would be a second statement.
            size_t j = i + 1;
            while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
            if (j != s.size()) {
                *error = "more than one statement";
                return false;
            }
            i = j;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            *error = "comments are not accepted";
            return false;
        } else {
            // Two-character operators stay together.
            std::string op(1, static_cast<char>(c));
            if (i + 1 < s.size()) {
                std::string two = s.substr(i, 2);
                if (two == "<=" || two == ">=" || two == "<>" || two == "!=" || two == "||")
                    op = two;
            }
            if (op == "/" && i + 1 < s.size() && s[i + 1] == '*') {
                *error = "comments are not accepted";
                return false;
            }
            out.push_back({Tok::Punct, op});
            i += op.size();
        }
    }
    return true;
}

const std::set<std::string>& Keywords() {
    static const std::set<std::string> k = {
        "select", "from",  "where", "and",  "or",   "not",     "order", "by",       "asc",
        "desc",   "like",  "is",    "null", "in",   "between", "as",    "distinct", "inner",
        "left",   "right", "outer", "join", "on",   "having",  "union", "all",      "exists",
        "escape", "case",  "when",  "then", "else", "end",     "group"};
    return k;
}

std::string SqlString(const std::string& v) {
    std::string r = "'";
    for (char c : v) {
        if (c == '\'')
            r += '\'';
        r += c;
    }
    return r + "'";
}

// The next token that is not white space, or nullptr.
const Token* NextSolid(const std::vector<Token>& t, size_t i) {
    for (size_t j = i + 1; j < t.size(); ++j) {
        if (t[j].kind != Tok::Space)
            return &t[j];
    }
    return nullptr;
}

std::string QuoteBracketed(SqlDialect dialect, const std::string& name) {
    // "[warehouse.group]" names the column group of table warehouse.
    size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        return QuoteName(dialect, name.substr(0, dot)) + "." +
               QuoteName(dialect, name.substr(dot + 1));
    }
    return QuoteName(dialect, name);
}

// The token before i that is not white space, or nullptr.
const Token* PreviousSolid(const std::vector<Token>& t, size_t i) {
    for (size_t j = i; j-- > 0;) {
        if (t[j].kind != Tok::Space)
            return &t[j];
    }
    return nullptr;
}

bool IsKeywordAt(const std::vector<Token>& t, size_t i);

// Whether the text orders (unless ordering is false), groups, unites, picks distinct rows or
// computes an aggregate (a read that no row order can be added to).
bool HasOrderGroupOrAggregate(const std::vector<Token>& t, size_t first, bool ordering = true) {
    static const std::set<std::string> aggregates = {"count", "sum",   "min",         "max",
                                                     "avg",   "total", "group_concat"};
    for (size_t i = first; i < t.size(); ++i) {
        if (t[i].kind != Tok::Word)
            continue;
        const std::string w = engine::Lower(t[i].text);
        if ((((w == "order" && ordering) || w == "group") && IsKeywordAt(t, i)) || w == "union" ||
            w == "distinct" || w == "limit")
            return true;
        const Token* n = NextSolid(t, i);
        if (aggregates.count(w) && n && n->kind == Tok::Punct && n->text == "(")
            return true;
    }
    return false;
}

bool IsKeywordAt(const std::vector<Token>& t, size_t i) {
    const std::string w = engine::Lower(t[i].text);
    if (!Keywords().count(w))
        return false;
    if (w == "group" || w == "order") {
        const Token* n = NextSolid(t, i);
        return n && n->kind == Tok::Word && engine::Lower(n->text) == "by";
    }
    if (w == "by") {
        // "by" is a keyword only after "group"/"order".
        for (size_t j = i; j-- > 0;) {
            if (t[j].kind == Tok::Space)
                continue;
            std::string p = engine::Lower(t[j].text);
            return t[j].kind == Tok::Word && (p == "group" || p == "order");
        }
        return false;
    }
    return true;
}

}  // namespace

std::string QuoteName(SqlDialect dialect, const std::string& name) {
    std::string r = "\"";
    for (char c : name) {
        if (c == '"')
            r += '"';
        if (dialect == SqlDialect::Server)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        r += c;
    }
    return r + "\"";
}

std::string RowIdExpression(SqlDialect dialect) {
    return dialect == SqlDialect::File ? "rowid" : "\"__rowid\"";
}

std::optional<std::string> JetDateLiteralToIso(const std::string& inside) {
    int a = 0, b = 0, c = 0, h = 0, m = 0, s = 0;
    char sep1 = 0, sep2 = 0;
    char tail[8] = {0};
    int n = std::sscanf(inside.c_str(), " %d%c%d%c%d %d:%d:%d %7s", &a, &sep1, &b, &sep2, &c, &h,
                        &m, &s, tail);
    if (n != 5 && n != 7 && n != 8)
        return std::nullopt;
    if (sep1 != sep2)
        return std::nullopt;
    DateTime d;
    if (sep1 == '-') {
        d = DateTime::Make(a, b, c, h, m, s);  // y-m-d
    } else if (sep1 == '/') {
        d = DateTime::Make(c, a, b, h, m, s);  // m/d/y, Jet's other literal form
    } else {
        return std::nullopt;
    }
    if (!d.IsValid())
        return std::nullopt;
    return d.ToIso();
}

std::optional<TranslatedQuery> TranslateJetQuery(const std::string& jet,
                                                 const ColumnLister& columns, std::string* error,
                                                 SqlDialect dialect) {
    std::string err;
    std::vector<Token> t;
    if (!Tokenize(jet, t, &err)) {
        if (error)
            *error = err;
        return std::nullopt;
    }
    // Leading space was trimmed by the caller; the text must start with SELECT.
    size_t first = 0;
    while (first < t.size() && t[first].kind == Tok::Space) ++first;
    if (first == t.size() || t[first].kind != Tok::Word ||
        engine::Lower(t[first].text) != "select") {
        if (error)
            *error = "only SELECT texts are run";
        return std::nullopt;
    }

    TranslatedQuery q;
    // Locate the select list and the FROM clause at nesting depth 0.
    size_t fromAt = std::string::npos, fromEnd = t.size();
    bool orderedAtTop = false;
    int depth = 0;
    for (size_t i = first + 1; i < t.size(); ++i) {
        if (t[i].kind == Tok::Punct && t[i].text == "(")
            ++depth;
        if (t[i].kind == Tok::Punct && t[i].text == ")")
            --depth;
        if (depth != 0 || t[i].kind != Tok::Word)
            continue;
        std::string w = engine::Lower(t[i].text);
        if (fromAt != std::string::npos && w == "order" && IsKeywordAt(t, i))
            orderedAtTop = true;
        if (fromAt == std::string::npos && w == "from") {
            fromAt = i;
        } else if (fromAt != std::string::npos && fromEnd == t.size() &&
                   (w == "where" || w == "union" || w == "having" ||
                    ((w == "order" || w == "group") && IsKeywordAt(t, i)))) {
            fromEnd = i;
        }
    }
    bool simpleFrom = fromAt != std::string::npos;
    if (simpleFrom) {
        // Only a plain comma list of table names counts (no joins, aliases or subqueries).
        std::string current;
        for (size_t i = fromAt + 1; i < fromEnd; ++i) {
            if (t[i].kind == Tok::Space)
                continue;
            if (t[i].kind == Tok::Word || t[i].kind == Tok::Bracket) {
                if (!current.empty()) {
                    simpleFrom = false;
                    break;
                }
                current = t[i].text;
            } else if (t[i].kind == Tok::Punct && t[i].text == ",") {
                if (current.empty()) {
                    simpleFrom = false;
                    break;
                }
                q.tables.push_back(current);
                current.clear();
            } else {
                simpleFrom = false;
                break;
            }
        }
        if (simpleFrom && !current.empty())
            q.tables.push_back(current);
        if (!simpleFrom)
            q.tables.clear();
    }
    // Is the select list exactly "*"?
    bool star = false;
    if (fromAt != std::string::npos) {
        std::vector<const Token*> list;
        for (size_t i = first + 1; i < fromAt; ++i)
            if (t[i].kind != Tok::Space)
                list.push_back(&t[i]);
        star = list.size() == 1 && list[0]->kind == Tok::Punct && list[0]->text == "*";
    }

    std::string selectList;
    if (star && simpleFrom && q.tables.size() == 1) {
        q.updatable = true;
        // A server table's own first column is its row id (CreateTableSql).
        if (dialect == SqlDialect::File)
            selectList = RowIdExpression(dialect) + " AS \"__rowid\", *";
    } else if (star && simpleFrom && q.tables.size() > 1) {
        // Name each column "column", or "table.column" when several tables have it.
        std::vector<std::vector<std::string>> cols;
        std::map<std::string, int> seen;
        for (const auto& table : q.tables) {
            auto c = columns ? columns(table) : std::nullopt;
            if (!c) {
                if (error)
                    *error = "no such table: " + table;
                return std::nullopt;
            }
            for (const auto& name : *c) ++seen[engine::Lower(name)];
            cols.push_back(*c);
        }
        for (size_t ti = 0; ti < q.tables.size(); ++ti) {
            for (const auto& name : cols[ti]) {
                if (!selectList.empty())
                    selectList += ", ";
                std::string label =
                    seen[engine::Lower(name)] > 1 ? q.tables[ti] + "." + name : name;
                selectList += QuoteName(dialect, q.tables[ti]) + "." + QuoteName(dialect, name) +
                              " AS " + QuoteName(dialect, label);
            }
        }
    }

    std::string out;
    // Where each token's text begins in out (for the server's LIKE, which wraps its operand).
    std::vector<size_t> at(t.size(), 0);
    const bool server = dialect == SqlDialect::Server;
    bool pendingEscape = false;  // the server's LIKE pattern just begun gets "ESCAPE ''"
    // The file engine sorts nulls before every value; the server after, unless told. Each
    // ORDER BY item gets NULLS FIRST (ascending) or NULLS LAST (descending) on the server.
    struct {
        bool in = false;
        int depth = 0;
        bool desc = false, nulls = false, started = false;
    } order;
    int level = 0;
    auto closeItem = [&] {
        if (server && order.in && order.started && !order.nulls)
            out += order.desc ? " NULLS LAST" : " NULLS FIRST";
        order.desc = order.nulls = order.started = false;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        at[i] = out.size();
        if (!selectList.empty() && i > first && i < fromAt) {
            if (i == first + 1)
                out += " " + selectList + " ";
            continue;
        }
        const Token& k = t[i];
        if (order.in && level == order.depth) {
            const std::string w = k.kind == Tok::Word ? engine::Lower(k.text) : std::string();
            if ((k.kind == Tok::Punct && (k.text == "," || k.text == ")")) || w == "limit" ||
                w == "union" || w == "offset") {
                closeItem();
                if (k.text != ",")
                    order.in = false;
            } else if (w == "desc") {
                order.desc = true;
            } else if (w == "nulls") {
                order.nulls = true;
            } else if (k.kind != Tok::Space && w != "asc") {
                order.started = true;
            }
        }
        if (k.kind == Tok::Punct && k.text == "(")
            ++level;
        if (k.kind == Tok::Punct && k.text == ")")
            --level;
        if (k.kind == Tok::Word && engine::Lower(k.text) == "by" && IsKeywordAt(t, i)) {
            const Token* before = PreviousSolid(t, i);
            if (before && engine::Lower(before->text) == "order") {
                order = {};
                order.in = true;
                order.depth = level;
            }
        }
        switch (k.kind) {
            case Tok::Space:
                out += ' ';
                break;
            case Tok::Bracket:
                out += QuoteBracketed(dialect, k.text);
                break;
            case Tok::String: {
                // The data layer stores an empty text as null, so "= ''" holds for no row on the
                // file engine, whatever the column's type; the server would refuse the empty
                // text as a number, so it compares with null, which holds for no row either.
                const Token* before = PreviousSolid(t, i);
                if (server && k.text.empty() && before && before->kind == Tok::Punct &&
                    before->text == "=")
                    out += "NULL";
                else
                    out += SqlString(k.text);
                break;
            }
            case Tok::Date:
                out += SqlString(k.text);
                break;
            case Tok::Number:
            case Tok::Param:
            case Tok::Punct:
                out += k.text;
                break;
            case Tok::Word: {
                const std::string w = engine::Lower(k.text);
                const Token* n = NextSolid(t, i);
                if (w == "true") {
                    out += "-1";
                } else if (w == "false") {
                    out += "0";
                } else if (w == "like" && server) {
                    // The file engine's LIKE compares any value's text, Latin letters without
                    // regard to case, and has no escape character unless one is named.
                    size_t operand = i;
                    for (size_t j = i; j-- > first;) {
                        if (t[j].kind == Tok::Space)
                            continue;
                        if (t[j].kind == Tok::Word && engine::Lower(t[j].text) == "not")
                            continue;
                        if (t[j].kind == Tok::Word || t[j].kind == Tok::Bracket)
                            operand = j;
                        break;
                    }
                    if (operand < i) {
                        size_t end = out.size();
                        while (end > at[operand] && out[end - 1] == ' ') --end;
                        std::string tail = out.substr(end);
                        std::string operandText = out.substr(at[operand], end - at[operand]);
                        // "x NOT LIKE": the NOT stays outside the cast.
                        std::string notText;
                        const std::string lower = engine::Lower(operandText);
                        const size_t n = lower.rfind(" not");
                        if (n != std::string::npos && n + 4 == lower.size()) {
                            notText = operandText.substr(n);
                            operandText = operandText.substr(0, n);
                        }
                        out.resize(at[operand]);
                        out += "CAST(" + operandText + " AS text)" + notText + tail;
                    }
                    out += "ILIKE";
                    const Token* pattern = NextSolid(t, i);
                    bool escaped = false;
                    for (size_t j = i + 1, seen = 0; j < t.size() && seen < 2; ++j) {
                        if (t[j].kind == Tok::Space)
                            continue;
                        ++seen;
                        escaped = escaped ||
                                  (t[j].kind == Tok::Word && engine::Lower(t[j].text) == "escape");
                    }
                    if (pattern && (pattern->kind == Tok::Param || pattern->kind == Tok::String) &&
                        !escaped)
                        pendingEscape = true;
                } else if (IsKeywordAt(t, i)) {
                    out += k.text;
                } else if (n && n->kind == Tok::Punct && n->text == "(") {
                    out += k.text;  // a function name
                } else {
                    out += QuoteName(dialect, k.text);
                }
                break;
            }
        }
        if (pendingEscape && (k.kind == Tok::Param || k.kind == Tok::String)) {
            out += " ESCAPE ''";
            pendingEscape = false;
        }
    }
    closeItem();
    // Without ORDER BY the file engine reads one table's rows in row id order (the order they
    // were added in); the server reads them in no order of its own, and moves a changed row.
    // A plain read of one table is put in row id order on the server. Rows of one table that an
    // ORDER BY (the last clause) leaves tied come in row id order on both engines, so that a
    // report lists one voucher's lines of the same goods alike on either (neither engine's sort
    // promises an order of its own for them; an index on the sorted columns still serves, as its
    // entries end with the row id).
    if (simpleFrom && q.tables.size() == 1) {
        const std::string rowId = QuoteName(dialect, q.tables[0]) + "." + RowIdExpression(dialect);
        if (server && !HasOrderGroupOrAggregate(t, first))
            out += " ORDER BY " + rowId;
        else if (orderedAtTop && !HasOrderGroupOrAggregate(t, first, false))
            out += ", " + rowId;
    }
    q.sql = out;
    return q;
}

}  // namespace kestrel
