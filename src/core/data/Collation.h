#pragma once
// The order in which a Chinese user expects names: the byte order of their GBK encoding, which
// puts the common characters in pinyin order and Latin letters and digits before them. The
// lists people scan (goods, partners, staff, categories) and the reports' sorted columns use
// this one comparison.
#include <string>
#include <string_view>

namespace kestrel {

// The GBK bytes of a UTF-8 text. A character GBK cannot encode (or a byte that is not UTF-8)
// becomes 0xFF followed by its own bytes, so it sorts after every GBK character and stays
// distinct.
std::string GbkSortKey(std::string_view utf8);

// True when a comes before b in GBK byte order; ties broken by the UTF-8 bytes.
bool GbkLess(std::string_view a, std::string_view b);

}  // namespace kestrel
