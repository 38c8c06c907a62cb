#include "core/data/Backup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "core/data/CADODataBase.h"
#include "core/data/FileSync.h"
#include "core/data/SqliteConnection.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {

// How long a backup or restore waits for another program's write lock.
constexpr int kBusyWaitMs = 10000;

// An engine connection closed when it goes out of scope.
struct Db {
    sqlite3* handle = nullptr;
    ~Db() { sqlite3_close_v2(handle); }
};

int OpenFile(const std::string& path, int flags, Db& db, std::string* error) {
    const int rc = sqlite3_open_v2(path.c_str(), &db.handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = db.handle ? sqlite3_errmsg(db.handle) : sqlite3_errstr(rc);
        return rc;
    }
    sqlite3_busy_timeout(db.handle, kBusyWaitMs);
    return SQLITE_OK;
}

// Copies every page of from into to in one step (the engine holds from's read lock and to's
// write lock meanwhile).
int CopyPages(sqlite3* from, sqlite3* to, std::string* error) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        if (error)
            *error = sqlite3_errmsg(to);
        return sqlite3_errcode(to);
    }
    int rc = sqlite3_backup_step(backup, -1);
    const auto waitUntil =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitMs);
    while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
           std::chrono::steady_clock::now() < waitUntil) {
        sqlite3_sleep(50);
        rc = sqlite3_backup_step(backup, -1);
    }
    const int finish = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        rc = finish;
    if (rc != SQLITE_OK && error) {
        *error = rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                     ? "another program kept the database busy; try again when it has finished"
                     : sqlite3_errstr(rc);
    }
    return rc;
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

}  // namespace

std::string CheckDatabaseIntegrity(const std::string& path, bool quick) {
    Db db;
    std::string error;
    if (OpenFile(path, SQLITE_OPEN_READONLY, db, &error) != SQLITE_OK)
        return error;
    sqlite::Statement st(db.handle, quick ? "PRAGMA quick_check" : "PRAGMA integrity_check");
    if (!st.ok())
        return sqlite3_errmsg(db.handle);
    std::string result;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const char* line = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        if (!result.empty())
            result += "\n";
        result += line ? line : "";
    }
    if (rc != SQLITE_DONE)
        return sqlite3_errmsg(db.handle);
    return result;
}

std::string BackupFolderOf(const std::string& databasePath) {
    std::error_code ec;
    const fs::path db = fs::absolute(databasePath, ec);
    if (ec || databasePath.empty())
        return {};
    return (db.parent_path() / (db.stem().string() + ".bak")).string();
}

BackupOutcome BackupDatabaseTo(const std::string& databasePath, const std::string& file) {
    if (IsServerSource(databasePath))
        return {false, {}, kServerBackupText};
    BackupOutcome out;
    out.file = file;
    std::error_code ec;
    if (!fs::exists(databasePath, ec)) {
        out.error = "no database file " + databasePath;
        return out;
    }
    if (fs::exists(file, ec)) {
        out.error = "the file " + file + " already exists";
        return out;
    }
    std::mt19937_64 rng(std::random_device{}());
    const std::string temp = file + ".part-" + std::to_string(rng() % 1000000000ULL);
    {
        Db from, to;
        std::string error;
        if (OpenFile(databasePath, SQLITE_OPEN_READONLY, from, &error) != SQLITE_OK) {
            out.error = "cannot read the database: " + error;
            return out;
        }
        if (OpenFile(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, to,
                     &error) != SQLITE_OK) {
            out.error = "cannot write " + file + ": " + error;
            fs::remove(temp, ec);
            return out;
        }
        if (CopyPages(from.handle, to.handle, &error) != SQLITE_OK)
            out.error = "the copy failed: " + error;
    }
    if (out.error.empty()) {
        const std::string check = CheckDatabaseIntegrity(temp, false);
        if (check != "ok")
            out.error = "the copy does not pass the integrity check: " + check;
    }
    if (out.error.empty() && !SyncFile(temp))
        out.error = "cannot flush the copy to disk";
    // link() gives the whole copy its name and never replaces a file that appeared meanwhile.
    if (out.error.empty() && ::link(temp.c_str(), file.c_str()) != 0)
        out.error = "cannot create " + file + ": " + std::strerror(errno);
    fs::remove(temp, ec);
    fs::remove(temp + "-journal", ec);
    if (!out.error.empty())
        return out;
    SyncFolder(fs::absolute(file, ec).parent_path().string());
    out.ok = true;
    return out;
}

std::vector<std::string> ListBackups(const std::string& databasePath) {
    std::vector<std::string> files;
    const fs::path folder = BackupFolderOf(databasePath);
    if (folder.empty())
        return files;
    const std::string prefix = fs::path(databasePath).stem().string() + "-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Depot-YYYYMMDD-HHMMSS.mdb, with a counter when two were made in one second.
        if (entry.is_regular_file(ec) && name.rfind(prefix, 0) == 0 &&
            entry.path().extension() == fs::path(databasePath).extension() &&
            name.find(".part-") == std::string::npos)
            files.push_back(entry.path().string());
    }
    // The stamp sorts in time order; a counter suffix sorts after its second's first copy.
    std::sort(files.begin(), files.end());
    return files;
}

BackupOutcome MakeRotatingBackup(const std::string& databasePath, int keep) {
    if (IsServerSource(databasePath))
        return {false, {}, kServerBackupText};
    const fs::path folder = BackupFolderOf(databasePath);
    std::error_code ec;
    if (folder.empty()) {
        BackupOutcome out;
        out.error = "no database file named";
        return out;
    }
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        BackupOutcome out;
        out.error = "cannot make the backup folder " + folder.string();
        return out;
    }
    const fs::path db(databasePath);
    const std::string stem = db.stem().string() + "-" + LocalStamp();
    fs::path file = folder / (stem + db.extension().string());
    for (int n = 2; fs::exists(file, ec) && n < 100; ++n)
        file = folder / (stem + "-" + std::to_string(n) + db.extension().string());
    BackupOutcome out = BackupDatabaseTo(databasePath, file.string());
    if (!out.ok)
        return out;
    std::vector<std::string> all = ListBackups(databasePath);
    const size_t kept = static_cast<size_t>(std::max(keep, 1));
    for (size_t i = 0; i + kept < all.size(); ++i) fs::remove(all[i], ec);
    return out;
}

BackupOutcome RestoreDatabase(const std::string& backupFile, const std::string& databasePath,
                              bool force) {
    if (IsServerSource(databasePath))
        return {false, {}, kServerBackupText};
    BackupOutcome out;
    out.file = backupFile;
    std::error_code ec;
    if (!fs::exists(backupFile, ec)) {
        out.error = "no backup file " + backupFile;
        return out;
    }
    if (!fs::exists(databasePath, ec)) {
        out.error = "no database file " + databasePath;
        return out;
    }
    const std::string check = CheckDatabaseIntegrity(backupFile, false);
    if (check != "ok") {
        out.error = "the backup does not pass the integrity check: " + check;
        return out;
    }
    if (!force) {
        const auto dbTime = fs::last_write_time(databasePath, ec);
        const auto backupTime = fs::last_write_time(backupFile, ec);
        if (!ec && dbTime > backupTime) {
            out.error =
                "the database was changed after this backup was made; restoring would lose "
                "those changes (use --force to restore all the same)";
            return out;
        }
    }
    Db from, to;
    std::string error;
    if (OpenFile(backupFile, SQLITE_OPEN_READONLY, from, &error) != SQLITE_OK) {
        out.error = "cannot read the backup: " + error;
        return out;
    }
    if (OpenFile(databasePath, sqlite::kOpenFlags, to, &error) != SQLITE_OK ||
        sqlite::ConfigureConnection(to.handle, &error) != SQLITE_OK) {
        out.error = "cannot open the database: " + error;
        return out;
    }
    sqlite3_busy_timeout(to.handle, kBusyWaitMs);
    if (CopyPages(from.handle, to.handle, &error) != SQLITE_OK) {
        out.error = "the restore failed and the database was left as it was: " + error;
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace kestrel
