/*
 * Shrinks a SQLite database in place with VACUUM when enough of its pages are free, and words the
 * outcome for a log. CompactAndLog first clears leftovers at a separate target path, then
 * CompactIfWorthIt measures the file, asks the caller's callback and runs the rewrite. One
 * CompactionResult carries the page counts, action and reason through these steps, and
 * DescribeCompaction turns it into a sentence.
 */
#include "core/data/Compaction.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "core/data/EngineErrors.h"
#include "core/data/SqliteConnection.h"
#include "core/data/SqliteFile.h"

namespace kestrel {

using sqlite::EngineReason;
using sqlite::Megabytes;
using sqlite::PragmaValue;

namespace {

// The first bytes of a file (fewer when it is shorter); false when it cannot be read.
bool ReadHead(const std::string& path, char* head, size_t size, size_t& got) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.read(head, static_cast<std::streamsize>(size));
    got = static_cast<size_t>(in.gcount());
    // Reaching the end early sets only eof and fail, not bad, so a 10-byte file still succeeds
    // with got = 10.
    return !in.bad();
}

bool LooksLikeDatabase(const char* head, size_t got) {
    static const char kMagic[] = "SQLite format 3";  // and its terminating zero: 16 bytes
    return got >= sizeof kMagic && std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

bool LooksLikeJournal(const char* head, size_t got) {
    static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    if (got >= sizeof kMagic && std::memcmp(head, kMagic, sizeof kMagic) == 0)
        return true;
    // A journal whose header was zeroed when its transaction ended.
    if (got < 28)
        return false;
    for (size_t i = 0; i < 28; ++i)
        if (head[i] != 0)
            return false;
    return true;
}

// Removes path when it is a regular file (not a link) that is empty or passes the test.
void RemoveIfOurs(const std::string& path, bool (*ours)(const char*, size_t),
                  std::vector<std::string>& notes) {
    // lstat looks at the link itself, so a symbolic link fails the regular-file test below and its
    // destination is not touched.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return;  // not there
    const std::string name = std::filesystem::path(path).filename().string();
    if (!S_ISREG(st.st_mode)) {
        notes.push_back("left " + name + " alone: it is not a regular file");
        return;
    }
    char head[32] = {};
    size_t got = 0;
    // An empty file has no content to lose and skips the test. Otherwise the content must prove
    // what the file is, since the name alone is no reason to delete it; an unreadable file stays
    // too.
    if (st.st_size > 0 && (!ReadHead(path, head, sizeof head, got) || !ours(head, got))) {
        notes.push_back("left " + name + " alone: it is not a file that compaction made");
        return;
    }
    if (::unlink(path.c_str()) != 0) {
        notes.push_back("could not remove the stale " + name + ": " + std::strerror(errno));
        return;
    }
    notes.push_back("removed the stale " + name + " of an earlier compaction");
}

}  // namespace

CompactionResult CompactIfWorthIt(const std::string& path, const CompactionPolicy& policy,
                                  const BeforeCompaction& before) {
    CompactionResult result;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        result.reason = "there is no database file";
        return result;
    }
    sqlite::FileHandle handle;
    int rc = sqlite::OpenFileHandle(path, handle);
    sqlite3* db = handle.db;
    // Turns an engine code into the final result: a lock held elsewhere becomes Busy, which is
    // worth retrying, and anything else Failed. The reason text is taken from db, so this must run
    // while handle is still open.
    auto stop = [&](int code) {
        const bool busy = IsBusyCode(code);
        result.action = busy ? CompactionAction::Busy : CompactionAction::Failed;
        result.reason = busy ? "another program is using the database (" + EngineReason(db, code) +
                                   "); try again when it is free"
                             : EngineReasonLogText(code, EngineReason(db, code));
        return result;
    };
    if (rc != SQLITE_OK)
        return stop(rc);
    sqlite3_busy_timeout(db, policy.busyTimeoutMs);

    if (!PragmaValue(db, "page_size", result.pageSize, rc) ||
        !PragmaValue(db, "page_count", result.pagesBefore, rc) ||
        !PragmaValue(db, "freelist_count", result.freePagesBefore, rc))
        return stop(rc);
    // Outcomes that leave the file alone thus report equal counts before and after.
    result.pagesAfter = result.pagesBefore;

    const int64_t freeBytes = result.freePagesBefore * result.pageSize;
    // Both limits must hold. With 4096-byte pages, 2000 free of 10000 is a share of 0.2 and
    // 8,192,000 bytes: a minimum share of 0.1 passes, but a minimum of 10,000,000 bytes still
    // refuses. The test for pages keeps out an empty database, where 0 >= 0 would satisfy the
    // share.
    const bool worthIt = result.pagesBefore > 0 &&
                         static_cast<double>(result.freePagesBefore) >=
                             policy.minFreeShare * static_cast<double>(result.pagesBefore) &&
                         freeBytes >= policy.minFreeBytes;
    const std::string freeText = std::to_string(result.freePagesBefore) + " of " +
                                 std::to_string(result.pagesBefore) + " pages free (" +
                                 Megabytes(freeBytes) + ")";
    if (!worthIt) {
        result.action = CompactionAction::NotWorthIt;
        result.reason = freeText + ": not worth compacting";
        return result;
    }
    // The callback runs only once compaction is known to be worthwhile, and sees the measured
    // sizes in result, with the action not yet decided. Returning false stops before anything is
    // rewritten; its text in why, if given, becomes the reason.
    if (before) {
        std::string why;
        if (!before(result, &why)) {
            result.action = CompactionAction::CalledOff;
            result.reason = freeText + ", but " + (why.empty() ? "it was called off" : why);
            return result;
        }
    }

    // VACUUM takes the exclusive lock for the whole rewrite and journals it: it either
    // completes or leaves the file as it was.
    char* message = nullptr;
    rc = sqlite3_exec(db, "VACUUM", nullptr, nullptr, &message);
    sqlite3_free(message);
    // The extended code is fetched at once, as another call on the connection could replace it.
    if (rc != SQLITE_OK)
        return stop(sqlite3_extended_errcode(db));
    // The rewrite has already succeeded here, so a failed count does not make the result a
    // failure; the old count stands in.
    if (!PragmaValue(db, "page_count", result.pagesAfter, rc))
        result.pagesAfter = result.pagesBefore;
    result.action = CompactionAction::Compacted;
    result.reason = freeText + "; now " + std::to_string(result.pagesAfter) + " pages (" +
                    Megabytes(result.pagesAfter * result.pageSize) + ")";
    return result;
}

std::string DescribeCompaction(const std::string& path, const CompactionResult& result) {
    const std::string name = std::filesystem::path(path).filename().string();
    switch (result.action) {
        case CompactionAction::Compacted:
            return "compacted " + name + ": " + result.reason;
        case CompactionAction::NotWorthIt:
            return "did not compact " + name + ": " + result.reason;
        case CompactionAction::Busy:
            return "compaction of " + name + " skipped: " + result.reason;
        case CompactionAction::CalledOff:
            return "compaction of " + name + " called off: " + result.reason;
        case CompactionAction::Failed:
            // Leaves the switch for the shared return below, which can say the file is unchanged
            // because VACUUM is all or nothing.
            break;
    }
    return "compaction of " + name + " failed (the file is unchanged): " + result.reason;
}

// Deletes a leftover database and its journal, returning one note for each file found. targetPath
// must never name the live database, which would pass the content test and be deleted. SQLite
// pairs a journal with a database by name, so one left behind could be applied to a new file
// created there.
std::vector<std::string> RemoveStaleCompactionTarget(const std::string& targetPath) {
    std::vector<std::string> notes;
    RemoveIfOurs(targetPath + "-journal", LooksLikeJournal, notes);
    RemoveIfOurs(targetPath, LooksLikeDatabase, notes);
    return notes;
}

CompactionResult CompactAndLog(const std::string& databasePath, const std::string& targetPath,
                               std::ostream& log, const CompactionPolicy& policy,
                               const BeforeCompaction& before) {
    // The cleanup runs on each call, even when the database then proves not worth compacting.
    for (const std::string& note : RemoveStaleCompactionTarget(targetPath))
        log << "kestrel: " << note << "\n";
    const CompactionResult result = CompactIfWorthIt(databasePath, policy, before);
    log << "kestrel: " << DescribeCompaction(databasePath, result) << "\n";
    log.flush();
    return result;
}

}  // namespace kestrel
