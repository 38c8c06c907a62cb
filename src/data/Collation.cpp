/*
 * Orders UTF-8 texts by their GBK bytes, which puts common Chinese characters in pinyin order.
 * Each text is converted to a key by a converter kept per thread, and the keys are compared byte
 * by byte, with the original texts as tie-breaker.
 */
#include "data/Collation.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace kestrel {

namespace {

// One conversion descriptor per thread: iconv_open is costly and a descriptor holds state.
class GbkConverter {
public:
    GbkConverter() : cd_(iconv_open("GBK", "UTF-8")) {}
    ~GbkConverter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    GbkConverter(const GbkConverter&) = delete;
    GbkConverter& operator=(const GbkConverter&) = delete;

    std::string Convert(std::string_view utf8) {
        std::string out;
        // Without a GBK converter the text is its own key, so the order falls back to UTF-8 bytes.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return std::string(utf8);
        // Returns the descriptor to its initial state, so nothing carries over from the previous
        // text.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.reserve(utf8.size() + 4);
        char* in = const_cast<char*>(utf8.data());
        size_t inLeft = utf8.size();
        char buffer[256];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (rc != static_cast<size_t>(-1))
                continue;
            // The buffer is full; its content is already appended and iconv has advanced the
            // input, so the next pass goes on from there.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: not encodable (or not UTF-8). Take one UTF-8 sequence aside.
            size_t len = 1;
            const unsigned char lead = static_cast<unsigned char>(*in);
            if (lead >= 0xF0)
                len = 4;
            else if (lead >= 0xE0)
                len = 3;
            else if (lead >= 0xC0)
                len = 2;
            if (len > inLeft)
                len = inLeft;
            // 0xFF is above every GBK lead byte, so such characters sort after the encodable ones,
            // and their own bytes keep them distinct: U+1F600 gives FF F0 9F 98 80.
            out.push_back('\xFF');
            out.append(in, len);
            in += len;
            inLeft -= len;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string GbkSortKey(std::string_view utf8) {
    thread_local GbkConverter converter;
    return converter.Convert(utf8);
}

bool GbkLess(std::string_view a, std::string_view b) {
    // Compared as unsigned bytes: GBK's lead bytes are above 0x80.
    const auto unsignedLess = [](std::string_view x, std::string_view y) {
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
                // With signed char, 0xB0 would be -80 and sort before 'A' (0x41).
                return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
            });
    };
    const std::string ka = GbkSortKey(a);
    const std::string kb = GbkSortKey(b);
    if (ka != kb)
        return unsignedLess(ka, kb);
    // Different texts with equal keys still get a fixed order, so only identical texts count as
    // equivalent.
    return unsignedLess(a, b);
}

}  // namespace kestrel
