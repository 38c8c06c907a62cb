#pragma once
// Compacting a database file in place, and only when it pays.
//
// The engine's own VACUUM rewrites the file under its exclusive lock and journals the rewrite,
// so a process killed in the middle leaves the old contents, and no other connection can commit
// while it runs: nothing committed is ever lost and the file is never renamed or replaced. When
// another connection holds a lock, the compaction is skipped rather than waited for.
//
// A rewrite of the whole file takes seconds for a large one, so it runs only when asked for
// (kestrel-admin compact), never at start-up; free pages are otherwise given back in small
// steps (FreeSpace.h). CompactAndLog is the command's step; CompactIfWorthIt is the rewrite
// itself, with a hook that runs just before the file is rewritten (for example to take a
// backup) and may call it off.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrel {

struct CompactionPolicy {
    // Worth it when at least this share of the pages is free...
    double minFreeShare = 0.10;
    // ...and the free pages come to at least this many bytes.
    int64_t minFreeBytes = 1 << 20;
    // How long to wait for another connection's lock before skipping.
    int busyTimeoutMs = 1000;
};

enum class CompactionAction {
    Compacted,   // the file was rewritten
    NotWorthIt,  // too little free space: the file was not touched
    Busy,        // another connection held a lock: skipped this time, nothing changed
    CalledOff,   // the hook before the rewrite said no: nothing changed
    Failed,      // the engine refused (reason says why): nothing changed
};

struct CompactionResult {
    CompactionAction action = CompactionAction::Failed;
    int64_t pageSize = 0;
    int64_t pagesBefore = 0;
    int64_t freePagesBefore = 0;
    int64_t pagesAfter = 0;  // equals pagesBefore unless compacted
    std::string reason;      // one line in plain words, never a connection text
};

// Runs after the file was found worth compacting and before it is rewritten. Return false (and
// a reason) to leave the file as it is.
using BeforeCompaction = std::function<bool(const CompactionResult& assessed, std::string* why)>;

// Compacts the database file at path in place when its free pages reach the policy's limits.
CompactionResult CompactIfWorthIt(const std::string& path, const CompactionPolicy& policy = {},
                                  const BeforeCompaction& before = {});

// The log line for a result, e.g. "compaction of Depot.mdb skipped: ...".
std::string DescribeCompaction(const std::string& path, const CompactionResult& result);

// Earlier versions compacted into a separate file (the target) and renamed it over the
// database; a process killed during that left the target behind, perhaps with its rollback
// journal. Removes the target and its journal when they are files that compaction made (an
// empty file or one with the engine's header); anything else under those names is left alone.
// Returns one line per file removed or left alone.
std::vector<std::string> RemoveStaleCompactionTarget(const std::string& targetPath);

// The explicit compaction of a database file: removes a stale target of an earlier version,
// compacts the database if it is worth it and writes what was done, and why, to log (one line
// each).
CompactionResult CompactAndLog(const std::string& databasePath, const std::string& targetPath,
                               std::ostream& log, const CompactionPolicy& policy = {},
                               const BeforeCompaction& before = {});

}  // namespace kestrel
