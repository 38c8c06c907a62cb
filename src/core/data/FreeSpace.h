#pragma once
// Free pages given back to the file system in small steps, and the one change of an older
// file's layout that allows it.
//
// Dropping a month's journal or deleting rows leaves free pages inside the database file. A file
// made by this program keeps the engine's incremental auto-vacuum (auto_vacuum = INCREMENTAL),
// so that PRAGMA incremental_vacuum(N) gives N of them back at a time: each step is a short
// write transaction of its own, journaled and synced like a posting, that never waits for
// another program's lock (a busy file is left for the next step). The program takes such steps
// when it is idle and after a month is dropped; start-up never rewrites the file, however much of
// it is free.
//
// A file made by an older version has no such layout (auto_vacuum = NONE): its free pages are
// reused by later writes, and given back only by a rewrite of the whole file. It is converted
// once, when the user asks for it (the upgrade, after its backup), by one such rewrite; a full
// compaction (Compaction.h) stays an explicit command.
//
// Every function opens the file on a handle of its own: the data connection's transactions and
// caches are never touched. Files only; a database server keeps its own files.
#include <cstdint>
#include <string>

namespace kestrel {

// How the file gives free pages back (the engine's auto_vacuum setting).
enum class FreePageLayout {
    None,         // only by a rewrite (files of older versions)
    Full,         // at every commit, by the engine itself
    Incremental,  // in steps, when asked (files of this version)
};

struct FreeSpace {
    bool read = false;
    std::string reason;  // why it could not be read
    FreePageLayout layout = FreePageLayout::None;
    int64_t pageSize = 0;
    int64_t pages = 0;      // of the whole file
    int64_t freePages = 0;  // of those, free
};

// The file's layout and free pages (read under a shared lock, waiting for none).
FreeSpace ReadFreeSpace(const std::string& path);

// A step gives back at most this many pages (1 MiB at the usual page size: a few milliseconds).
inline constexpr int64_t kFreePagesPerStep = 256;

enum class FreeStepOutcome {
    Freed,           // pages were given back (left says how many free ones remain)
    NothingFree,     // no free pages: the file was not written
    NotIncremental,  // an older file's layout: nothing can be given back in steps
    Busy,            // another connection held a lock: skipped, nothing changed
    Failed,          // the engine refused (reason says why): nothing changed
};

struct FreeStep {
    FreeStepOutcome outcome = FreeStepOutcome::Failed;
    int64_t freed = 0;  // pages given back
    int64_t left = 0;   // free pages that remain
    std::string reason;
};

// One step: gives back at most `most` free pages of the file, in a transaction of its own.
FreeStep GiveBackFreePages(const std::string& path, int64_t most = kFreePagesPerStep);

// The one rewrite that gives an older file the incremental layout.
struct LayoutConversion {
    bool read = false;
    std::string reason;  // why the file could not be read
    bool needed = false;
    int64_t bytes = 0;            // the file's size now
    double estimatedSeconds = 0;  // how long the rewrite should take
};

// Whether the file needs converting, and how long that should take. The rewrite reads the file,
// writes it to a temporary copy and back under the rollback journal: about three times its size
// is written, at this pace (measured by bench_free_space on a 1 GB file).
inline constexpr double kConversionBytesPerSecond = 120.0 * 1024 * 1024;
LayoutConversion PlanLayoutConversion(const std::string& path);

// "about 9 seconds for 978.0 MB"
std::string ConversionEstimateText(const LayoutConversion& plan);

struct ConversionOutcome {
    bool ok = false;
    double seconds = 0;  // how long it took
    int64_t bytesAfter =
        0;               // the file's size afterwards (the free pages are gone with the rewrite)
    std::string reason;  // why not, when it failed (the file is then unchanged)
};

// Rewrites the file with the incremental layout, under the engine's exclusive lock and journaled:
// a process killed in the middle leaves the file as it was. Nothing to do (ok) for a file that
// has that layout already. Waits up to busyTimeoutMs for other connections' locks.
ConversionOutcome ConvertToIncrementalLayout(const std::string& path, int busyTimeoutMs = 5000);

}  // namespace kestrel
