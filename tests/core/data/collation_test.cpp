/*
 * Checks that names sort by their GBK bytes and not by their UTF-8 bytes. The first tests pin the
 * order GbkLess gives to short lists and odd texts. The last one compares GbkSortKey with
 * IconvKey, which builds the same key through iconv, on characters encoded by Utf8 and on
 * malformed input.
 */
#include "core/data/Collation.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using kestrel::GbkLess;

// Bytes decide: "1" (0x31) comes before "Z" (0x5A) and "a" (0x61). The Chinese names follow with
// the GBK lead bytes B0, B1, C0 and D5, which here agree with pinyin order.
TEST(Collation, LatinFirstThenChineseInPinyinOrder) {
    std::vector<std::string> names = {"张三", "阿里", "Zeta", "北京", "10号", "李四", "apple"};
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return GbkLess(a, b); });
    const std::vector<std::string> expected = {"10号", "Zeta", "apple", "阿里",
                                               "北京", "李四", "张三"};
    EXPECT_EQ(names, expected);
}

TEST(Collation, TextsGbkLacksSortLastAndStayDistinct) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, not in GBK
    EXPECT_TRUE(GbkLess("张三", emoji));
    EXPECT_FALSE(GbkLess(emoji, "张三"));
    EXPECT_TRUE(GbkLess("a" + emoji, "a" + emoji + "b"));
    EXPECT_FALSE(GbkLess("same", "same"));
    // Invalid UTF-8 does not stop the comparison.
    EXPECT_TRUE(GbkLess("a", "a\xFF"));
}

namespace {

// The GBK bytes of a text as iconv gives them, with the same stand-in for what GBK lacks.
std::string IconvKey(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out;
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    while (inLeft > 0) {
        char buffer[64];
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        // A full buffer is no error: iconv has already moved the input forward, so the loop goes
        // on with the rest. Other failures leave the input at the offending sequence.
        if (rc != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        const unsigned char lead = static_cast<unsigned char>(*in);
        // The lead byte tells how many bytes to copy behind the 0xFF mark, capped at what is left.
        // The cut text E5 BC asks for 3, gets 2 and becomes FF E5 BC.
        size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        len = std::min(len, inLeft);
        out.push_back('\xFF');
        out.append(in, len);
        in += len;
        inLeft -= len;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

// Encodes one code point, for example U+5F20 as E5 BC A0. Surrogates are not rejected, so callers
// filter them out.
std::string Utf8(uint32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace

// Every character's key, and texts of many characters, are the converter's bytes; so are texts
// that are not UTF-8 (stray, cut and overlong sequences, surrogates).
TEST(Collation, SortKeysAreTheConvertersBytes) {
    int differ = 0;
    // Stops after ten differences so that a broken table does not flood the output.
    for (uint32_t c = 1; c < 0x10000 && differ < 10; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::string text = Utf8(c);
        if (kestrel::GbkSortKey(text) != IconvKey(text)) {
            ++differ;
            ADD_FAILURE() << "U+" << std::hex << c;
        }
    }
    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 random(3);
    std::uniform_int_distribution<uint32_t> pick(1, 0x2FFFF);
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        for (int k = 0; k < 6; ++k) {
            uint32_t c = pick(random);
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 'x';
            text += Utf8(c);
        }
        EXPECT_EQ(kestrel::GbkSortKey(text), IconvKey(text)) << text;
    }
    for (const std::string text :
         {"a\xFF", "\xE5\xBC", "\xC0\x80", "\xED\xA0\x80", "张\x80三", "\xF4\x90\x80\x80"})
        EXPECT_EQ(kestrel::GbkSortKey(text), IconvKey(text)) << text;
}
