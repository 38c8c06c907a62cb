#include "core/data/SqliteFile.h"

#include <cstdio>

#include "core/data/SqliteConnection.h"

namespace kestrel::sqlite {

int OpenFileHandle(const std::string& path, FileHandle& handle) {
    int rc = sqlite3_open_v2(path.c_str(), &handle.db, kOpenFlags, nullptr);
    if (rc == SQLITE_OK)
        rc = ConfigureConnection(handle.db, nullptr);
    // A failed open usually still leaves a handle, which holds the more detailed code; without one
    // the plain code stands.
    if (rc != SQLITE_OK && handle.db)
        rc = sqlite3_extended_errcode(handle.db);
    return rc;
}

bool PragmaValue(sqlite3* db, const char* pragma, int64_t& value, int& rc) {
    Statement st(db, std::string("PRAGMA ") + pragma);
    if (!st.ok()) {
        rc = sqlite3_extended_errcode(db);
        return false;
    }
    rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) {
        rc = sqlite3_extended_errcode(db);
        return false;
    }
    value = sqlite3_column_int64(st.get(), 0);
    rc = SQLITE_OK;
    return true;
}

std::string EngineReason(sqlite3* db, int rc) {
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // A handle with no recorded error answers "not an error", which would hide the failure in rc.
    if (why.empty() || why == "not an error")
        why = sqlite3_errstr(rc);
    return why;
}

std::string Megabytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace kestrel::sqlite
