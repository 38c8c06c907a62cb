#pragma once
// Copies of the database file that a shop can go back to: made with the engine's online
// backup (a consistent picture of one moment, even while another program is writing), checked
// with the engine's integrity check before they count, and kept in a folder beside the
// database ("Depot.bak/Depot-YYYYMMDD-HHMMSS.mdb"), the newest few of them.
#include <string>
#include <vector>

namespace kestrel {

inline constexpr int kDefaultBackupsKept = 10;

// Why a database on a server gets no file copy: the server keeps its own storage.
inline constexpr const char* kServerBackupText =
    "数据库在服务器上：文件备份不适用，请用服务器自己的备份工具（pg_dump）备份";

struct BackupOutcome {
    bool ok = false;
    std::string file;   // the copy made (or restored from)
    std::string error;  // why not, in plain words
    // A restore: the copy of the database as it was before (in its backup folder).
    std::string keptCopy;
};

// The folder of the rotating copies: beside the database, its stem with ".bak".
std::string BackupFolderOf(const std::string& databasePath);

// Copies the database into file (which must not exist). The copy is written under a
// temporary name, checked, flushed and then given its name, so a cut-short copy never
// appears as a backup.
BackupOutcome BackupDatabaseTo(const std::string& databasePath, const std::string& file);

// A new copy in BackupFolderOf(databasePath), named after the local time (with a sequence
// after every other copy of the same second), then the oldest copies beyond keep are removed
// (keep < 1 counts as 1), never the one just made. Temporaries a killed backup left in the
// folder are removed first (Temporaries.h). No folder is made for a database that is not there.
BackupOutcome MakeRotatingBackup(const std::string& databasePath, int keep = kDefaultBackupsKept);

// The rotating copies in the backup folder, oldest first: by the time in the name, then the
// sequence as a number.
std::vector<std::string> ListBackups(const std::string& databasePath);

// Puts the content of a backup back into the database, through the engine under its write
// lock, so that another program with the database open sees either the old or the restored
// content, never a mix. Refused at once, with nothing changed: the database file itself, a file
// that fails the integrity check or is not a database of this program (RestoreChecks.h); and,
// unless force, a backup of another shop, or one that lacks work the database holds (compared by
// content under the write lock, never by file times). Before it writes, the database as it is
// is copied into its backup folder ("Depot-before-restore-YYYYMMDD-HHMMSS.mdb", not one of the
// rotating copies): keptCopy names it, so that a wrong restore can be undone.
BackupOutcome RestoreDatabase(const std::string& backupFile, const std::string& databasePath,
                              bool force);

// The engine's check of a database file: "ok", or what is wrong (quick: the faster check that
// skips the index contents).
std::string CheckDatabaseIntegrity(const std::string& path, bool quick);

}  // namespace kestrel
