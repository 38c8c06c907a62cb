/*
 * Keeps the last choices of a stock form in an ini file, with one section for each direction and
 * user. Reading and writing both walk kKeys and take the section name from SectionOf, so they meet
 * at the same entries. Values are escaped on the way in and unescaped on the way out.
 */
#include "core/stock/RememberedChoices.h"

#include <cstdio>

#include "core/app/Settings.h"

namespace kestrel {

namespace {

std::string SectionOf(StockDirection direction, const std::string& user) {
    return std::string(direction == StockDirection::In ? "StockIn " : "StockOut ") +
           EscapeIniText(user);
}

struct Key {
    const char* name;
    std::string RememberedChoices::*field;
};
// Ties each ini key to its field; a new entry here is both read and written, while renaming a key
// abandons the values stored under the old name.
constexpr Key kKeys[] = {{"Mode", &RememberedChoices::mode},
                         {"Partner", &RememberedChoices::partner},
                         {"Person1", &RememberedChoices::person1},
                         {"Approver", &RememberedChoices::approver}};

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string EscapeIniText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that the bytes of UTF-8 names, 0x80 and up, are not taken for negative
        // control characters; they pass through unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        const bool edgeBlank = (c == ' ' || c == '\t') && (i == 0 || i + 1 == text.size());
        // With capitals escaped, "Anna" becomes "%41nna" and stays apart from "anna" in section
        // names. Escaping "%" itself keeps the form reversible.
        const bool special = c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']' ||
                             c == '=' || c == ';' || c == '#' || (c >= 'A' && c <= 'Z');
        if (edgeBlank || special) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string UnescapeIniText(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is kept as it stands, so "100%" reads back
        // unchanged. Decoded text is not scanned again: "%2541" gives "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

RememberedChoices ReadRememberedChoices(const std::string& configPath, StockDirection direction,
                                        const std::string& user) {
    RememberedChoices choices;
    if (configPath.empty())
        return choices;
    const IniFile ini(configPath);
    const std::string section = SectionOf(direction, user);
    for (const Key& k : kKeys) choices.*k.field = UnescapeIniText(ini.Get(section, k.name));
    return choices;
}

bool WriteRememberedChoices(const std::string& configPath, StockDirection direction,
                            const std::string& user, const RememberedChoices& choices) {
    if (configPath.empty())
        return false;
    IniFile ini(configPath);
    const std::string section = SectionOf(direction, user);
    bool ok = true;
    for (const Key& k : kKeys) {
        const std::string value = EscapeIniText(choices.*k.field);
        // Has is asked as well, so a missing key is written even when its value is empty.
        if (ini.Has(section, k.name) && ini.Get(section, k.name) == value)
            continue;
        // Set comes before ok, so one failed write does not stop the remaining keys from being
        // tried.
        ok = ini.Set(section, k.name, value) && ok;
    }
    return ok;
}

}  // namespace kestrel
