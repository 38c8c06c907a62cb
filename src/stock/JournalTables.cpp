/*
 * Recognises monthly journal tables by name and lists those of one direction. The two
 * JournalTables overloads differ in where the names come from, the catalog or the data connection;
 * both pass through the same filter and ordering, so callers get one rule either way.
 */
#include "stock/JournalTables.h"

#include <algorithm>

#include "data/CADOXCatalog.h"
#include "data/SchemaInTransaction.h"

namespace kestrel {

namespace {

// Folds A to Z alone, independent of the locale, and leaves other bytes as they are.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

const char* JournalPrefix(StockDirection direction) {
    return direction == StockDirection::In ? "input" : "output";
}

bool IsJournalTableName(const std::string& name, StockDirection direction) {
    const std::string prefix = JournalPrefix(direction);
    // "input202403" must be 5 + 6 = 11 characters long; this test also keeps the indexing and the
    // iterator offset below inside the name.
    if (name.size() != prefix.size() + 6)
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(name[i]) != prefix[i])
            return false;
    // Six digits are enough, the month number is not range checked.
    return std::all_of(name.begin() + long(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

std::vector<std::string> JournalsAmong(const std::vector<std::string>& names,
                                       StockDirection direction) {
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (IsJournalTableName(name, direction))
            out.push_back(name);
    // Catalog order is already this order but for names that differ only in case.
    auto before = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
    };
    if (!std::is_sorted(out.begin(), out.end(), before))
        std::sort(out.begin(), out.end(), before);
    return out;
}

}  // namespace

std::vector<std::string> JournalTables(CADOXCatalog& catalog, StockDirection direction) {
    return JournalsAmong(catalog.TableNames(), direction);
}

std::vector<std::string> JournalTables(CADODataBase& database, StockDirection direction) {
    return JournalsAmong(TableNamesOver(database), direction);
}

}  // namespace kestrel
