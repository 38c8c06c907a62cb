// Finding a record by what a clerk types: pinyin readings of names, the ranking of matches, and
// telling a scanner's burst of keys from a person's typing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/Pinyin.h"
#include "core/common/ScanBurst.h"
#include "core/common/TextSearch.h"

namespace kestrel {
namespace {

TEST(Pinyin, ReadsChineseNamesAndKeepsLatinLettersAndDigits) {
    const struct {
        const char* name;
        const char* full;
        const char* initials;
    } cases[] = {
        {"可口可乐", "kekoukele", "kkkl"},
        {"雪碧 330ml", "xuebi330ml", "xb330ml"},
        {"A4纸", "a4zhi", "a4z"},
        {"绿茶", "lucha", "lc"},                  // ü is written u, as a clerk types it
        {"（特价）牛奶", "tejianiunai", "tjnn"},  // full-width brackets have no reading
        {"", "", ""},
        {"\xff\xfe", "", ""},  // bytes that are no text
    };
    for (const auto& c : cases) {
        const PinyinKeys keys = PinyinOf(c.name);
        EXPECT_EQ(keys.full, c.full) << c.name;
        EXPECT_EQ(keys.initials, c.initials) << c.name;
    }
}

TEST(TextSearch, RanksExactCodesThenStartsThenInsideInListOrder) {
    const std::vector<SearchKeys> keys = {
        MakeSearchKeys("可口可乐", {"YL001", "6901234567890"}),  // 0
        MakeSearchKeys("零度可乐", {"YL002"}),                   // 1
        MakeSearchKeys("雪碧", {"KK"}),                          // 2
        MakeSearchKeys("矿泉水", {"YL003"}),                     // 3
        MakeSearchKeys("Kiwi 果汁", {"G1"}),                     // 4
    };
    const struct {
        const char* typed;
        std::vector<size_t> found;
    } cases[] = {
        {"kkkl", {0}},
        {"kekou", {0}},
        {"KEKOU", {0}},  // Latin letters without regard to case
        {"kl", {0, 1}},  // inside the initials of both (kkkl, ldkl): list order
        {"kk", {2, 0}},  // the exact code first, then the initials' start
        {"k", {0, 2, 3, 4, 1}},
        {"可乐", {0, 1}},  // inside both names
        {"6901234567890", {0}},
        {"69012", {0}},       // the start of a barcode
        {"yl00", {0, 1, 3}},  // code starts, list order
        {"kiwi", {4}},
        {"", {}},
        {"zzz", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(RankedMatches(keys, c.typed), c.found) << c.typed;
    EXPECT_EQ(RankMatch(keys[2], "KK"), MatchRank::ExactCode);
    EXPECT_EQ(RankMatch(keys[0], "kele"), MatchRank::Inside);
}

TEST(ScanBurst, AFastRunOfKeysEndingInEnterIsAScan) {
    struct Key {
        const char* text;  // "\n" stands for Enter
        int64_t ms;
    };
    const struct {
        const char* what;
        std::vector<Key> keys;
        const char* code;  // empty: no scan
    } cases[] = {
        {"a scanner", {{"6", 0}, {"9", 4}, {"0", 8}, {"1", 12}, {"2", 16}, {"\n", 20}}, "69012"},
        {"a person", {{"6", 0}, {"9", 140}, {"0", 260}, {"1", 400}, {"\n", 520}}, ""},
        {"too short", {{"1", 0}, {"2", 3}, {"\n", 6}}, ""},
        {"a pause before Enter", {{"6", 0}, {"9", 4}, {"0", 8}, {"1", 12}, {"\n", 200}}, ""},
        {"typed, then scanned",
         {{"1", 0}, {"2", 300}, {"4", 600}, {"5", 602}, {"6", 604}, {"7", 606}, {"\n", 608}},
         "4567"},
    };
    for (const auto& c : cases) {
        ScanBurst burst;
        std::optional<std::string> code;
        for (const Key& k : c.keys) {
            if (std::string(k.text) == "\n")
                code = burst.Enter(k.ms);
            else
                burst.Key(k.text, k.ms);
        }
        EXPECT_EQ(code.value_or(""), c.code) << c.what;
    }
    // Another key ends the burst; the next Enter after a scan starts from nothing.
    ScanBurst burst;
    for (int i = 0; i < 6; ++i) burst.Key("7", i);
    burst.Reset();
    EXPECT_FALSE(burst.Enter(7));
    for (int i = 0; i < 6; ++i) burst.Key("7", 10 + i);
    EXPECT_EQ(burst.Enter(17).value_or(""), "777777");
    EXPECT_FALSE(burst.Enter(18));
}

}  // namespace
}  // namespace kestrel
