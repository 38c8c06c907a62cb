/*
 * Ranks goods-style search keys against typed text, both in lower case. MakeSearchKeys prepares
 * the keys once, so that a search lowers only the typed text and compares plain bytes. RankMatch
 * judges one entry; RankedMatches judges a list and returns indexes, best rank first.
 */
#include "core/common/TextSearch.h"

#include <array>

#include "core/common/Pinyin.h"

namespace kestrel {

std::string LowerLatin(std::string text) {
    // Bytes of multi-byte UTF-8 characters lie above 'Z', so Chinese text passes unchanged.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

SearchKeys MakeSearchKeys(const std::string& name, const std::vector<std::string>& codes) {
    SearchKeys keys;
    keys.name = LowerLatin(name);
    PinyinKeys pinyin = PinyinOf(name);
    keys.full = std::move(pinyin.full);
    keys.initials = std::move(pinyin.initials);
    for (const std::string& code : codes)
        if (!code.empty())
            keys.codes.push_back(LowerLatin(code));
    return keys;
}

namespace {

// Tests run from best to worst and the first hit decides: with code "ab12", typed "ab12" gives
// ExactCode, "ab" Start and "b1" Inside. typed must already be lowered.
MatchRank RankLowered(const SearchKeys& keys, const std::string& typed) {
    // An empty text would otherwise count as the start of every name.
    if (typed.empty())
        return MatchRank::None;
    for (const std::string& code : keys.codes)
        if (code == typed)
            return MatchRank::ExactCode;
    auto starts = [&](const std::string& text) {
        return text.compare(0, typed.size(), typed) == 0;
    };
    const std::array<const std::string*, 3> names = {&keys.name, &keys.initials, &keys.full};
    for (const std::string* text : names)
        if (starts(*text))
            return MatchRank::Start;
    for (const std::string& code : keys.codes)
        if (starts(code))
            return MatchRank::Start;
    for (const std::string* text : names)
        if (text->find(typed) != std::string::npos)
            return MatchRank::Inside;
    for (const std::string& code : keys.codes)
        if (code.find(typed) != std::string::npos)
            return MatchRank::Inside;
    return MatchRank::None;
}

}  // namespace

MatchRank RankMatch(const SearchKeys& keys, const std::string& typed) {
    return RankLowered(keys, LowerLatin(typed));
}

std::vector<size_t> RankedMatches(const std::vector<SearchKeys>& keys, const std::string& typed) {
    const std::string lowered = LowerLatin(typed);
    std::array<std::vector<size_t>, 3> byRank;
    for (size_t i = 0; i < keys.size(); ++i) {
        const MatchRank rank = RankLowered(keys[i], lowered);
        // The rank serves as index, so each value but None must lie in 0 to 2, best first. Within
        // a rank the entries keep their order in keys.
        if (rank != MatchRank::None)
            byRank[static_cast<size_t>(rank)].push_back(i);
    }
    std::vector<size_t> out = std::move(byRank[0]);
    for (size_t r = 1; r < byRank.size(); ++r)
        out.insert(out.end(), byRank[r].begin(), byRank[r].end());
    return out;
}

}  // namespace kestrel
