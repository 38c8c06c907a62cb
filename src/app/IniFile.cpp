/*
 * Reads and changes single keys of a profile file. Nothing is kept between calls: each one reads
 * the whole file into lines and sorts them into headers and keys with SectionOf and KeyOf. Reading
 * returns the first match, while writing edits the list of lines, saves it under a temporary name
 * and renames that over the original.
 */
#include "app/IniFile.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace kestrel {

namespace {

// Strips "\r" as well: files are opened in binary mode, so lines ending in CRLF still carry it.
std::string Trim(const std::string& s) {
    const char* ws = " \t\r";
    const auto begin = s.find_first_not_of(ws);
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(ws);
    return s.substr(begin, end - begin + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, which bytes outside ASCII can be as plain
        // char.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) return false;
    }
    return true;
}

// A missing file gives no lines, so reading ends at the fallback and writing starts a new file.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// "[Name]" gives Name; any other line gives false.
bool SectionOf(const std::string& line, std::string& name) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = Trim(t.substr(1, t.size() - 2));
    return true;
}

// "Key=Value" gives Key and Value; comments and other lines give false.
bool KeyOf(const std::string& line, std::string& key, std::string& value) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    // Splits at the first "=", so "a=b=c" gives key a and value "b=c".
    const auto eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return true;
}

}  // namespace

std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback) {
    bool inSection = false;
    for (const std::string& line : ReadLines(path)) {
        std::string name, k, v;
        if (SectionOf(line, name)) {
            // Any other header ends the section; a later header of the same name opens it again.
            inSection = EqualNoCase(name, section);
        } else if (inSection && KeyOf(line, k, v) && EqualNoCase(k, key)) {
            return v;
        }
    }
    return fallback;
}

bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
    if (key.find_first_of("=\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
        return false;  // would not read back as one key
    }
    std::vector<std::string> lines = ReadLines(path);
    const std::string entry = key + "=" + value;
    bool inSection = false, done = false;
    long sectionEnd = -1;  // index after the last key line of the section
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, k, v;
        if (SectionOf(lines[i], name)) {
            // Only the first section of that name is edited. Reading also takes the first match,
            // so a key added here wins over one in a repeated section further down.
            if (inSection) break;
            inSection = EqualNoCase(name, section);
            // For a section without lines the new key goes directly below its header.
            if (inSection) sectionEnd = static_cast<long>(i) + 1;
        } else if (inSection) {
            if (KeyOf(lines[i], k, v) && EqualNoCase(k, key)) {
                lines[i] = entry;
                done = true;
            } else if (!Trim(lines[i]).empty()) {
                // Blank lines do not move the insertion point: with "[A]", "x=1", "", "[B]" it
                // stays at 2, so a new key lands below x=1 and the blank line still separates the
                // sections.
                sectionEnd = static_cast<long>(i) + 1;
            }
        }
    }
    if (!done) {
        if (sectionEnd >= 0) {
            lines.insert(lines.begin() + sectionEnd, entry);
        } else {
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        }
    }

    // Next to the target, so that the rename stays within one file system.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const std::string& line : lines) out << line << '\n';
        // Pushes buffered data out now, so that a write error shows in the check below, before the
        // old file is replaced.
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing, so the temporary file can be
    // removed.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace kestrel
