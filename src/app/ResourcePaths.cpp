#include "app/ResourcePaths.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace kestrel {

std::string ProgramDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::vector<std::string> ResourceRoots(const std::string& programDir) {
    std::vector<fs::path> candidates;
    std::error_code ec;
    candidates.push_back(fs::current_path(ec));
    if (!programDir.empty()) {
        const fs::path dir(programDir);
        candidates.push_back(dir);
        candidates.push_back(dir / "res");
        candidates.push_back(dir / ".." / "share" / "kestrel");
        // A build folder inside the source tree: build/src/kestrel next to res/.
        candidates.push_back(dir / ".." / ".." / "res");
        candidates.push_back(dir / ".." / "res");
    }
    candidates.emplace_back("/usr/local/share/kestrel");
    candidates.emplace_back("/usr/share/kestrel");

    std::vector<std::string> roots;
    std::set<std::string> seen;
    for (const auto& c : candidates) {
        if (c.empty() || !fs::is_directory(c, ec)) continue;
        const fs::path canonical = fs::weakly_canonical(c, ec);
        const std::string key = ec ? c.string() : canonical.string();
        if (seen.insert(key).second) roots.push_back(key);
    }
    return roots;
}

std::string FindResourceFile(const std::vector<std::string>& roots, const std::string& relative) {
    std::error_code ec;
    for (const auto& root : roots) {
        const fs::path p = fs::path(root) / relative;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

std::vector<std::string> ListSkinFiles(const std::vector<std::string>& roots) {
    std::vector<std::string> result;
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& root : roots) {
        const fs::path folder = fs::path(root) / "skin";
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.is_regular_file(ec) && entry.path().extension() == ".smf") {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            if (names.insert(f.filename().string()).second) result.push_back(f.string());
        }
    }
    return result;
}

std::string FindSkinFile(const std::vector<std::string>& roots, const std::string& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos) return {};
    return FindResourceFile(roots, "skin/" + fileName);
}

SkinChoice ChooseSkin(const std::vector<std::string>& roots, const std::string& setting) {
    const std::string wanted = setting.empty() ? std::string("xpsteel.smf") : setting;
    if (std::string path = FindSkinFile(roots, wanted); !path.empty()) return {path, wanted};
    const auto all = ListSkinFiles(roots);
    if (all.empty()) return {};
    return {all.front(), fs::path(all.front()).filename().string()};
}

}  // namespace kestrel
