#pragma once
// Reading a goods picture's file. The paths come from the database (any user of any till may have
// stored them) and are followed only where they may lead: a regular file, not larger than
// kPictureSizeLimit, inside the picture folder (its links resolved) unless the user chose the
// file in the dialog just now. Every refusal says why, for the form to show instead of the
// picture.
#include <string>

namespace kestrel {

inline constexpr long long kPictureSizeLimit = 20LL * 1024 * 1024;

struct PictureFile {
    std::string bytes;    // the file's content
    std::string problem;  // why there is none (empty: read)
};

// The file at path, chosen by the user (no folder check).
PictureFile ReadPictureFile(const std::string& path);
// The stored picture relative (as FullPicturePath resolves it) below the picture root.
PictureFile ReadStoredPicture(const std::string& root, const std::string& relative);

}  // namespace kestrel
