#pragma once
// What a clerk types to find a record in a long list: the start of the name, its pinyin
// initials or full pinyin, or a code. The keys of each record are made once, when its list is
// read; a search then ranks the records, best first: an exact code, then the start of the name,
// initials, full pinyin or code, then those texts containing what was typed. Latin letters match
// without regard to case. Used by the stock forms' goods fields, the master-data forms'
// searches and the query dialogs' goods and partner lists.
#include <cstddef>
#include <string>
#include <vector>

namespace kestrel {

struct SearchKeys {
    std::string name;  // the name, Latin letters in lower case
    std::string full;  // full pinyin of the name
    std::string initials;
    std::vector<std::string> codes;  // code, barcode, ...: exact and contained, lower case
};

SearchKeys MakeSearchKeys(const std::string& name, const std::vector<std::string>& codes = {});

enum class MatchRank : int { ExactCode = 0, Start = 1, Inside = 2, None = 3 };

// How well the typed text matches one record's keys. An empty text matches nothing.
MatchRank RankMatch(const SearchKeys& keys, const std::string& typed);

// The positions of the matching records, best rank first, and within a rank in list order.
std::vector<size_t> RankedMatches(const std::vector<SearchKeys>& keys, const std::string& typed);

// Latin letters A-Z in lower case; everything else as it is.
std::string LowerLatin(std::string text);

}  // namespace kestrel
