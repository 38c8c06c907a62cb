#include "core/data/Collation.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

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
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return std::string(utf8);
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

// The GBK bytes of every character of the Basic Multilingual Plane, converted once: GBK is
// stateless, so a text's GBK is its characters' GBK one after another, and sorting a long list
// then costs no conversions. An entry holds one or two bytes, or none for a character GBK lacks.
class GbkTable {
public:
    GbkTable() : bytes_(0x10000, 0), length_(0x10000, 0) {
        GbkConverter converter;
        char utf8[4];
        for (uint32_t c = 0; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;  // no character: not UTF-8
            const std::string key = converter.Convert(std::string_view(utf8, Encode(c, utf8)));
            if (key.empty() || key.size() > 2 || static_cast<unsigned char>(key[0]) == 0xFF)
                continue;
            length_[c] = static_cast<uint8_t>(key.size());
            bytes_[c] = static_cast<uint16_t>(
                static_cast<unsigned char>(key[0]) |
                (key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0) << 8);
        }
    }

    // Appends the key of a valid UTF-8 text to out; false (out then unfinished) when the text
    // is not valid UTF-8, which the converter's own rules decide.
    bool Append(std::string_view utf8, std::string& out) const {
        size_t i = 0;
        while (i < utf8.size()) {
            const unsigned char lead = static_cast<unsigned char>(utf8[i]);
            if (lead < 0x80) {
                out += static_cast<char>(lead);
                ++i;
                continue;
            }
            const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
            if (len == 0 || i + len > utf8.size())
                return false;
            uint32_t c = lead & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            for (size_t k = 1; k < len; ++k) {
                const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
                if ((next & 0xC0) != 0x80)
                    return false;
                c = (c << 6) | (next & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
            if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
                (c >= 0xD800 && c <= 0xDFFF))
                return false;
            if (c < 0x10000 && length_[c] != 0) {
                out += static_cast<char>(bytes_[c] & 0xFF);
                if (length_[c] == 2)
                    out += static_cast<char>(bytes_[c] >> 8);
            } else {
                out += '\xFF';
                out.append(utf8.data() + i, len);
            }
            i += len;
        }
        return true;
    }

private:
    static size_t Encode(uint32_t c, char* out) {
        if (c < 0x80) {
            out[0] = static_cast<char>(c);
            return 1;
        }
        if (c < 0x800) {
            out[0] = static_cast<char>(0xC0 | (c >> 6));
            out[1] = static_cast<char>(0x80 | (c & 0x3F));
            return 2;
        }
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }

    std::vector<uint16_t> bytes_;
    std::vector<uint8_t> length_;
};

const GbkTable& Table() {
    static const GbkTable table;
    return table;
}

void AppendKey(std::string_view utf8, std::string& out) {
    const size_t start = out.size();
    if (Table().Append(utf8, out))
        return;
    // Not UTF-8: the converter decides, byte by byte, as it always has.
    out.resize(start);
    thread_local GbkConverter converter;
    out += converter.Convert(utf8);
}

}  // namespace

std::string GbkSortKey(std::string_view utf8) {
    std::string key;
    key.reserve(utf8.size() + 4);
    AppendKey(utf8, key);
    return key;
}

bool GbkLess(std::string_view a, std::string_view b) {
    // Compared as unsigned bytes: GBK's lead bytes are above 0x80.
    const auto unsignedLess = [](std::string_view x, std::string_view y) {
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
                return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
            });
    };
    // The keys in buffers of the thread's own, kept between calls: a sort compares many times.
    thread_local std::string ka, kb;
    ka.clear();
    kb.clear();
    AppendKey(a, ka);
    AppendKey(b, kb);
    if (ka != kb)
        return unsignedLess(ka, kb);
    return unsignedLess(a, b);
}

}  // namespace kestrel
