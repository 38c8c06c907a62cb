#pragma once
// A database file opened on a handle of its own, for the file-only work that must not wait on
// or disturb the program's data connection (compaction, giving free pages back, conversion).
// Internal to the data layer.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace kestrel::sqlite {

// Closes the engine handle however the step ends.
struct FileHandle {
    sqlite3* db = nullptr;
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { sqlite3_close_v2(db); }
};

// Opens an existing database file on the handle with the settings of every connection; the
// engine's code.
int OpenFileHandle(const std::string& path, FileHandle& handle);

// One integer answer of a pragma; false with the engine's code in rc on failure.
bool PragmaValue(sqlite3* db, const char* pragma, int64_t& value, int& rc);

// The engine's reason for a failure, in its words (its code's text when it gave none).
std::string EngineReason(sqlite3* db, int rc);

// "12.5 MB"
std::string Megabytes(int64_t bytes);

}  // namespace kestrel::sqlite
