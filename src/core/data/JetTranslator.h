#pragma once
// Turns a Jet-dialect SELECT text into the SQL of the engine: the embedded engine's (a database
// file) or the database server's.
//
// Jet texts bracket names ("[date]", "[warehouse.group]"), leave names that are SQL keywords
// unbracketed where Jet allows it ("ORDER BY group, number, name"), write dates as literals
// between # signs ("#2026-1-5 0:0:0#", "#2026-01-05#") and mark parameter values with '?'.
// The translator works on tokens, quotes every name, turns date literals into the stored ISO
// text, and never splices a parameter value into the text: '?' stays a placeholder.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// The SQL the text is translated for. The server's differs from the file engine's so that a
// text gives the same rows in the same order on both: names are folded to lower case inside
// their quotes (the server compares quoted names exactly, the file engine without regard to
// case); LIKE compares any column's text, Latin letters without regard to case, with no escape
// character; nulls sort first; "= ''" holds for no row; and a plain read of one table without
// ORDER BY comes in row id order. On both, rows of one table that an ORDER BY leaves tied come
// in row id order. A server table's first
// column "__rowid" is its row id (CreateTableSql), so "SELECT *" selects it first, as the file
// engine's translation does.
enum class SqlDialect { File, Server };

// "name" with inner quotes doubled; folded to lower case for the server.
std::string QuoteName(SqlDialect dialect, const std::string& name);

struct TranslatedQuery {
    std::string sql;
    // The tables of the FROM clause, as written.
    std::vector<std::string> tables;
    // True when the text selects "*" from one table: the rows can then be changed, and the
    // translated text selects the row id first (result column 0, named "__rowid").
    bool updatable = false;
};

// Columns of a table (for "SELECT *" over several tables); nullopt when the table is unknown.
using ColumnLister = std::function<std::optional<std::vector<std::string>>(const std::string&)>;

// Returns nullopt with a message in error when the text is not a single SELECT or does not
// tokenize (an unterminated bracket, string or date literal, a malformed date).
std::optional<TranslatedQuery> TranslateJetQuery(const std::string& jet,
                                                 const ColumnLister& columns, std::string* error,
                                                 SqlDialect dialect = SqlDialect::File);

// The row id column of a "SELECT *" row set in the dialect.
std::string RowIdExpression(SqlDialect dialect);

// "#...#" contents to the stored form "YYYY-MM-DD HH:MM:SS"; nullopt when malformed.
std::optional<std::string> JetDateLiteralToIso(const std::string& inside);

}  // namespace kestrel
