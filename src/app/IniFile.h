#pragma once
// A minimal reader and writer of profile files ("setup.ini"): [Section] headers and Key=Value
// lines, names compared without regard to case, values kept as written (no quoting or
// escaping). Writing one key keeps every other line of the file as it was.
#include <string>

namespace kestrel {

// The value of section/key, or fallback when the file, the section or the key is missing.
std::string ReadIniString(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& fallback = "");

// Sets section/key to value, adding the section and the key when missing. The file is written
// under a temporary name and renamed into place. False when it cannot be written.
bool WriteIniString(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value);

}  // namespace kestrel
