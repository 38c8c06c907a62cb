/*
 * Checks GbkLess both as the ordering handed to std::sort and on single pairs, including text that
 * GBK cannot encode.
 */
#include "data/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using kestrel::GbkLess;

TEST(Collation, LatinFirstThenChineseInPinyinOrder) {
    std::vector<std::string> names = {"张三", "阿里", "Zeta", "北京", "10号", "李四", "apple"};
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return GbkLess(a, b); });
    // Capitals come before small letters, so "Zeta" precedes "apple".
    const std::vector<std::string> expected = {"10号", "Zeta", "apple", "阿里",
                                               "北京", "李四", "张三"};
    EXPECT_EQ(names, expected);
}

TEST(Collation, TextsGbkLacksSortLastAndStayDistinct) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, not in GBK
    EXPECT_TRUE(GbkLess("张三", emoji));
    EXPECT_FALSE(GbkLess(emoji, "张三"));
    // Both texts hold the same character outside GBK, so the longer one must sort after its own
    // prefix.
    EXPECT_TRUE(GbkLess("a" + emoji, "a" + emoji + "b"));
    EXPECT_FALSE(GbkLess("same", "same"));
    // Invalid UTF-8 does not stop the comparison.
    EXPECT_TRUE(GbkLess("a", "a\xFF"));
}
