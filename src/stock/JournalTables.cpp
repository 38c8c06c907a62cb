#include "stock/JournalTables.h"

#include <algorithm>

#include "data/CADOXCatalog.h"

namespace kestrel {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string s) {
    for (char& c : s) c = LowerAscii(c);
    return s;
}

}  // namespace

const char* JournalPrefix(StockDirection direction) {
    return direction == StockDirection::In ? "input" : "output";
}

bool IsJournalTableName(const std::string& name, StockDirection direction) {
    const std::string prefix = JournalPrefix(direction);
    if (name.size() != prefix.size() + 6)
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(name[i]) != prefix[i])
            return false;
    return std::all_of(name.begin() + long(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> JournalTables(CADOXCatalog& catalog, StockDirection direction) {
    std::vector<std::string> out;
    for (std::string& name : catalog.TableNames())
        if (IsJournalTableName(name, direction))
            out.push_back(std::move(name));
    std::sort(out.begin(), out.end(),
              [](const std::string& a, const std::string& b) { return Lowered(a) < Lowered(b); });
    return out;
}

}  // namespace kestrel
