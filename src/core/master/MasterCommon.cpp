/*
 * Small helpers for the master-data code: formatting into strings, exact name lookups, a contains
 * search, date literals and number reading. Name lookups compare byte for byte while ContainsPlain
 * folds A-Z, so "Abc" and "abc" are two names but one search hit. Only SeekName touches outside
 * state: it moves the caller's row set and leaves it on the match.
 */
#include "core/master/MasterCommon.h"

#include "core/data/CADORecordset.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kestrel::master {

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up an argument list, so the first pass gets a copy and args stays fresh for
    // the writing pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One byte extra for the NUL vsnprintf writes, cut off afterwards: "ab" gives n = 2, a
        // buffer of 3, a result of 2.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

bool SeekName(CADORecordset& rs, const std::string& name) {
    for (; !rs.AtEnd(); rs.ToNext()) {
        std::string stored;
        rs.ReadField("name", stored);
        if (stored == name)
            return true;
    }
    return false;
}

bool ContainsName(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names) {
        if (n == name)
            return true;
    }
    return false;
}

// A negative skip equals no index, so then every name is compared.
bool ContainsNameExcept(const std::vector<std::string>& names, const std::string& name, int skip) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (static_cast<int>(i) != skip && names[i] == name)
            return true;
    }
    return false;
}

static char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool ContainsPlain(const std::string& text, const std::string& part) {
    if (part.empty())
        return true;
    if (part.size() > text.size())
        return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < part.size() && FoldAscii(text[i + j]) == FoldAscii(part[j])) ++j;
        if (j == part.size())
            return true;
    }
    return false;
}

std::string ContainsPattern(const std::string& text) {
    return "%" + text + "%";
}

std::string StartOfDayLiteral(const DateTime& d) {
    return Format("#%d-%d-%d 0:0:0#", d.year, d.month, d.day);
}

std::string EndOfDayLiteral(const DateTime& d) {
    return Format("#%d-%d-%d 23:59:59#", d.year, d.month, d.day);
}

// "12.5kg" gives 12.5.
double LeadingNumber(const std::string& text) {
    return std::atof(text.c_str());
}

}  // namespace kestrel::master
