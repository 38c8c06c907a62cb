#include "core/data/Backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <tuple>
#include <vector>

#include "core/data/CADODataBase.h"
#include "core/data/FileSync.h"
#include "core/data/RestoreChecks.h"
#include "core/data/SqliteConnection.h"
#include "core/data/Temporaries.h"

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

// A database left with the journal of a transaction its program did not finish (killed in
// the middle of a write) can only be read after the engine has rolled that transaction back,
// which needs the file open for writing: a read-only connection fails with "attempt to write a
// readonly database". The engine does so at the first read of a connection that may write; when
// the file cannot be written, the error says what to do.
int RecoverUnfinishedTransaction(const std::string& path, std::string* error) {
    std::error_code ec;
    if (fs::file_size(path + "-journal", ec) == 0 || ec)
        return SQLITE_OK;
    Db db;
    int rc = OpenFile(path, SQLITE_OPEN_READWRITE, db, error);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db.handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                          nullptr);
    // A journal of another program's transaction still going on is not left over: the copy
    // waits for that program as it always does.
    if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return SQLITE_OK;
    if (error)
        *error = "the database holds the journal of a transaction that was never finished (" +
                 path +
                 "-journal), which only a program that may write the file can roll back: "
                 "open the database once as a user who may write it and its folder (kestrel-admin "
                 "check does), then make the backup";
    return rc;
}

// Steps a backup by pages pages (-1: all), waiting while another program holds a lock.
int StepWaiting(sqlite3_backup* backup, int pages) {
    int rc = sqlite3_backup_step(backup, pages);
    const auto waitUntil =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitMs);
    while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
           std::chrono::steady_clock::now() < waitUntil) {
        sqlite3_sleep(50);
        rc = sqlite3_backup_step(backup, pages);
    }
    return rc;
}

std::string StepFailure(int rc) {
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED
               ? "another program kept the database busy; try again when it has finished"
               : sqlite3_errstr(rc);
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
    int rc = StepWaiting(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        rc = finish;
    if (rc != SQLITE_OK && error)
        *error = StepFailure(rc);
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
    // Copies a killed backup left behind beside this one are removed first.
    const fs::path target = fs::absolute(file, ec);
    RemoveStaleTemporaries(target.parent_path().string(), target.filename().string() + ".", "part");
    const std::string temp = TemporaryNameBeside(file, "part");
    {
        Db from, to;
        std::string error;
        if (RecoverUnfinishedTransaction(databasePath, &error) != SQLITE_OK) {
            out.error = "cannot read the database: " + error;
            return out;
        }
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

namespace {

// The time and sequence of a rotating copy's name, STEM-YYYYMMDD-HHMMSS[-N]EXT (N from 2, for
// the second and later copies of one second); false for any other name.
bool RotatingCopyOrder(const std::string& name, const std::string& stem, const std::string& ext,
                       std::string& stamp, int& sequence) {
    if (name.size() < stem.size() + 1 + 15 + ext.size() || name.rfind(stem + "-", 0) != 0 ||
        name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return false;
    const std::string middle =
        name.substr(stem.size() + 1, name.size() - stem.size() - 1 - ext.size());
    const auto digits = [&](size_t from, size_t count) {
        return from + count <= middle.size() &&
               middle.find_first_not_of("0123456789", from) >= from + count;
    };
    if (!digits(0, 8) || middle.size() < 15 || middle[8] != '-' || !digits(9, 6))
        return false;
    stamp = middle.substr(0, 15);
    sequence = 1;
    if (middle.size() == 15)
        return true;
    if (middle[15] != '-' || middle.size() > 15 + 1 + 6 || !digits(16, middle.size() - 16))
        return false;
    sequence = std::atoi(middle.c_str() + 16);
    return sequence >= 2;
}

}  // namespace

std::vector<std::string> ListBackups(const std::string& databasePath) {
    const fs::path folder = BackupFolderOf(databasePath);
    if (folder.empty())
        return {};
    const fs::path db(databasePath);
    const std::string stem = db.stem().string(), ext = db.extension().string();
    struct Copy {
        std::string stamp;
        int sequence;
        std::string path;
    };
    std::vector<Copy> copies;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        Copy c;
        if (entry.is_regular_file(ec) &&
            RotatingCopyOrder(entry.path().filename().string(), stem, ext, c.stamp, c.sequence)) {
            c.path = entry.path().string();
            copies.push_back(std::move(c));
        }
    }
    // By the time in the name, then the sequence as a number (a plain sort puts "-2.mdb"
    // before ".mdb" and "-10" before "-2").
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return std::tie(a.stamp, a.sequence) < std::tie(b.stamp, b.sequence);
    });
    std::vector<std::string> files;
    for (Copy& c : copies) files.push_back(std::move(c.path));
    return files;
}

BackupOutcome MakeRotatingBackup(const std::string& databasePath, int keep) {
    if (IsServerSource(databasePath))
        return {false, {}, kServerBackupText};
    const fs::path folder = BackupFolderOf(databasePath);
    std::error_code ec;
    BackupOutcome out;
    if (folder.empty()) {
        out.error = "no database file named";
        return out;
    }
    // No folder is made for a database that is not there.
    if (!fs::is_regular_file(databasePath, ec)) {
        out.error = "no database file " + databasePath;
        return out;
    }
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        out.error = "cannot make the backup folder " + folder.string();
        return out;
    }
    const fs::path db(databasePath);
    RemoveStaleTemporaries(folder.string(), db.stem().string() + "-", "part");
    // The sequence of a second copy in one second comes after every copy of that second, also
    // when the first of them was removed already: the newest copy always sorts last.
    const std::string stamp = LocalStamp();
    int sequence = 0;
    for (const std::string& f : ListBackups(databasePath)) {
        std::string theirs;
        int n = 0;
        if (RotatingCopyOrder(fs::path(f).filename().string(), db.stem().string(),
                              db.extension().string(), theirs, n) &&
            theirs == stamp)
            sequence = std::max(sequence, n);
    }
    const std::string stem = db.stem().string() + "-" + stamp;
    fs::path file;
    for (int next = sequence + 1; next < 100000; ++next) {
        file = folder /
               (stem + (next == 1 ? "" : "-" + std::to_string(next)) + db.extension().string());
        if (!fs::exists(fs::symlink_status(file, ec)))
            break;
    }
    out = BackupDatabaseTo(databasePath, file.string());
    if (!out.ok)
        return out;
    const std::vector<std::string> all = ListBackups(databasePath);
    const size_t kept = static_cast<size_t>(std::max(keep, 1));
    for (size_t i = 0; i + kept < all.size(); ++i)
        if (!fs::equivalent(all[i], file, ec))  // never the copy just made
            fs::remove(all[i], ec);
    return out;
}

namespace {

constexpr const char* kNothingChanged = "; nothing was changed";

// The shop facts of a file, read through a connection of its own.
ShopFileFacts FactsOfFile(const std::string& path, ContentMarks* marks, std::string* error) {
    Db db;
    ShopFileFacts facts;
    if (OpenFile(path, SQLITE_OPEN_READONLY, db, error) != SQLITE_OK) {
        facts.problem = "it cannot be opened (" + (error ? *error : std::string()) + ")";
        return facts;
    }
    facts = ReadShopFileFacts(db.handle);
    if (marks)
        *marks = ReadContentMarks(db.handle);
    return facts;
}

// Why restoring a backup of facts over a database of those facts would be wrong: another shop's
// file, or work in the database that the backup does not hold; empty when it is not.
std::string RestoreRefusal(const ShopFileFacts& database, const ContentMarks& databaseMarks,
                           const ShopFileFacts& backup, const ContentMarks& backupMarks) {
    // A database that is not readable as one of ours (damaged, or overwritten by another
    // program's file) has nothing to compare; the copy kept of it is what can be gone back to.
    if (!database.problem.empty())
        return {};
    if (database.identity != backup.identity) {
        if (backup.identity.empty())
            return "the backup was made before this program gave each shop an identity, so it "
                   "cannot tell whether the backup is this shop's (use --force if it is)";
        if (database.identity.empty())
            return "the database has no shop identity yet (kestrel-admin upgrade adds one), so "
                   "it cannot tell whether the backup is this shop's (use --force if it is)";
        return "the backup is of another shop (its identity " + backup.identity +
               ", the database's " + database.identity +
               "); use --force to restore it all the "
               "same";
    }
    if (!databaseMarks.error.empty() || !backupMarks.error.empty())
        return {};
    const std::vector<std::string> work = WorkNotInBackup(databaseMarks, backupMarks);
    if (work.empty())
        return {};
    std::string what;
    for (size_t i = 0; i < work.size() && i < 3; ++i) what += (i ? "; " : "") + work[i];
    if (work.size() > 3)
        what += "; ...";
    return "the database was changed after this backup was made (" + what +
           "); restoring would lose those changes (use --force to restore all the same)";
}

// Copies the bytes of the database file that connection has locked into a new file at path,
// through the engine's own file handle (the lock stays the engine's: opening and closing the
// file ourselves would drop the process's locks on it).
bool CopyLockedFile(sqlite3* connection, const std::string& path, std::string* error) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods) {
        *error = "cannot read the database file";
        return false;
    }
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        *error = "cannot read the size of the database file";
        return false;
    }
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (sqlite3_int64 at = 0; ok && at < size;) {
        const int n = static_cast<int>(std::min<sqlite3_int64>(buffer.size(), size - at));
        if (file->pMethods->xRead(file, buffer.data(), n, at) != SQLITE_OK) {
            *error = "cannot read the database file";
            ok = false;
            break;
        }
        for (int done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                *error = "cannot write " + path + ": " + std::strerror(w < 0 ? errno : ENOSPC);
                ok = false;
                break;
            }
            done += static_cast<int>(w);
        }
        at += n;
    }
    if (ok && ::fsync(out) != 0) {
        *error = "cannot flush " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (::close(out) != 0 && ok) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

// The name of the copy of the database kept before a restore, in its backup folder; not one of
// the rotating copies, so that no later rotation removes it.
std::string KeptCopyName(const std::string& databasePath) {
    const fs::path db(databasePath);
    const fs::path folder = BackupFolderOf(databasePath);
    const std::string stem = db.stem().string() + "-before-restore-" + LocalStamp();
    fs::path file = folder / (stem + db.extension().string());
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(file, ec)) && n < 1000; ++n)
        file = folder / (stem + "-" + std::to_string(n) + db.extension().string());
    return file.string();
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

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
    if (!fs::is_regular_file(backupFile, ec)) {
        out.error = "the backup " + backupFile + " is not a regular file" + kNothingChanged;
        return out;
    }
    if (!fs::is_regular_file(databasePath, ec)) {
        out.error = "no database file " + databasePath;
        return out;
    }
    if (SameFile(backupFile, databasePath)) {
        out.error = "the backup " + backupFile + " is the database file itself" + kNothingChanged;
        return out;
    }
    const std::string check = CheckDatabaseIntegrity(backupFile, false);
    if (check != "ok") {
        out.error = "the backup does not pass the integrity check: " + check;
        return out;
    }
    std::string error;
    ContentMarks backupMarks;
    const ShopFileFacts backup = FactsOfFile(backupFile, &backupMarks, &error);
    if (!backup.problem.empty()) {
        out.error =
            backupFile + " is not a database of this program: " + backup.problem + kNothingChanged;
        return out;
    }
    if (!force) {
        // A first look without the lock, so that a refusal costs no copy; the look that counts
        // is the one at the locked database below.
        ContentMarks marks;
        const ShopFileFacts database = FactsOfFile(databasePath, &marks, &error);
        out.error = RestoreRefusal(database, marks, backup, backupMarks);
        if (!out.error.empty())
            return out;
    }
    fs::create_directories(BackupFolderOf(databasePath), ec);
    if (!fs::is_directory(BackupFolderOf(databasePath), ec)) {
        out.error = "cannot make the backup folder " + BackupFolderOf(databasePath) +
                    " to keep the database in before restoring" + kNothingChanged;
        return out;
    }

    Db from, to;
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
    sqlite3_backup* restore = sqlite3_backup_init(to.handle, "main", from.handle, "main");
    if (!restore) {
        out.error = std::string("cannot restore: ") + sqlite3_errmsg(to.handle);
        return out;
    }
    // A first step of no pages takes the database's write lock and writes nothing: from here
    // on no other program changes the database, so the copy kept of it and the checks below
    // see what the restore replaces.
    int rc = StepWaiting(restore, 0);
    const auto abandon = [&](const std::string& why) {
        sqlite3_backup_finish(restore);
        out.error = why;
        return out;
    };
    if (rc != SQLITE_OK)
        return abandon("cannot lock the database: " + StepFailure(rc) + kNothingChanged);
    const std::string kept = KeptCopyName(databasePath);
    const std::string temp = TemporaryNameBeside(kept, "part");
    if (!CopyLockedFile(to.handle, temp, &error))
        return abandon("cannot keep a copy of the database before restoring: " + error +
                       kNothingChanged);
    if (!force) {
        ContentMarks marks;
        std::string ignored;
        const ShopFileFacts database = FactsOfFile(temp, &marks, &ignored);
        const std::string refusal = RestoreRefusal(database, marks, backup, backupMarks);
        if (!refusal.empty()) {
            fs::remove(temp, ec);
            return abandon(refusal);
        }
    }
    if (::link(temp.c_str(), kept.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        fs::remove(temp, ec);
        return abandon("cannot keep a copy of the database before restoring: cannot create " +
                       kept + ": " + why + kNothingChanged);
    }
    fs::remove(temp, ec);
    SyncFolder(BackupFolderOf(databasePath));
    out.keptCopy = kept;
    rc = StepWaiting(restore, -1);
    const int finish = sqlite3_backup_finish(restore);
    if (rc == SQLITE_DONE)
        rc = finish;
    if (rc != SQLITE_OK) {
        out.error = "the restore failed and the database was left as it was: " + StepFailure(rc);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace kestrel
