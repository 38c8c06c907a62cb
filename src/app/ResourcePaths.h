#pragma once
// Where the program finds its skins, help and icons: the current folder first ("skin/",
// "help/", "icons/" below it), then the program's own data folders (beside the binary, the
// source tree's res/ folder of a build, the installed share folder). Plain C++, no Qt.
#include <string>
#include <vector>

namespace kestrel {

// The folder of the running program file, with no trailing separator.
std::string ProgramDir();

// Existing resource roots in lookup order, without duplicates: the current folder, then the
// data folders of the program in programDir.
std::vector<std::string> ResourceRoots(const std::string& programDir);

// The first existing file root/relative over the roots, or empty.
std::string FindResourceFile(const std::vector<std::string>& roots, const std::string& relative);

// Skin files "*.smf" of every root's "skin/" folder, in lookup order (within a folder by
// name). Each entry is the full path; a file name seen in an earlier root hides later ones.
std::vector<std::string> ListSkinFiles(const std::vector<std::string>& roots);

// Start-up skin choice: the setting's file when it exists in a skin folder ("xpsteel.smf" for
// an empty setting), else the first skin file found. Empty when there is no skin at all.
struct SkinChoice {
    std::string path;      // full path of the skin file
    std::string fileName;  // the current skin file name, e.g. "xpsteel.smf"
};
SkinChoice ChooseSkin(const std::vector<std::string>& roots, const std::string& setting);
// The full path of a skin file name, or empty.
std::string FindSkinFile(const std::vector<std::string>& roots, const std::string& fileName);

}  // namespace kestrel
