/*
 * Measures the free pages of a database file, gives them back a step at a time, and plans or runs
 * the rewrite that makes such steps possible. Each function that takes a path first checks that it
 * names a regular file, then goes through Read on a handle of its own; the layout found there
 * decides what happens next. Nothing is kept between calls, so a plan or a count may be out of
 * date by the next one. Failures come back as text in the result.
 */
#include "core/data/FreeSpace.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/data/EngineErrors.h"
#include "core/data/SqliteFile.h"

namespace kestrel {

namespace {

// stat follows symbolic links, so a link to a regular file passes. The size is written only on
// true.
bool IsRegularFile(const std::string& path, int64_t* size = nullptr) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (size)
        *size = static_cast<int64_t>(st.st_size);
    return true;
}

FreePageLayout LayoutOf(int64_t autoVacuum) {
    return autoVacuum == 2 ? FreePageLayout::Incremental
                           : (autoVacuum == 1 ? FreePageLayout::Full : FreePageLayout::None);
}

// Opens the file and reads its layout and free pages; false with the engine's code in rc.
bool Read(const std::string& path, sqlite::FileHandle& handle, int busyTimeoutMs, FreeSpace& out,
          int& rc) {
    rc = sqlite::OpenFileHandle(path, handle);
    if (rc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(handle.db, busyTimeoutMs);
    int64_t autoVacuum = 0;
    if (!sqlite::PragmaValue(handle.db, "auto_vacuum", autoVacuum, rc) ||
        !sqlite::PragmaValue(handle.db, "page_size", out.pageSize, rc) ||
        !sqlite::PragmaValue(handle.db, "page_count", out.pages, rc) ||
        !sqlite::PragmaValue(handle.db, "freelist_count", out.freePages, rc))
        return false;
    if (out.pages == 0) {
        // An empty file: the engine would make a database of it at the first write.
        rc = SQLITE_NOTADB;
        return false;
    }
    out.layout = LayoutOf(autoVacuum);
    out.read = true;
    return true;
}

std::string Reason(sqlite3* db, int rc) {
    return EngineReasonLogText(rc, sqlite::EngineReason(db, rc));
}

}  // namespace

FreeSpace ReadFreeSpace(const std::string& path) {
    FreeSpace space;
    if (!IsRegularFile(path)) {
        space.reason = "there is no database file";
        return space;
    }
    sqlite::FileHandle handle;
    int rc = SQLITE_OK;
    if (!Read(path, handle, 0, space, rc))
        space.reason = Reason(handle.db, rc);
    return space;
}

FreeStep GiveBackFreePages(const std::string& path, int64_t most) {
    FreeStep step;
    if (!IsRegularFile(path)) {
        step.reason = "there is no database file";
        return step;
    }
    sqlite::FileHandle handle;
    FreeSpace before;
    int rc = SQLITE_OK;
    // Reads the reason from the open handle, so it has to run before the function returns and the
    // handle goes.
    auto stop = [&](int code) {
        step.outcome = IsBusyCode(code) ? FreeStepOutcome::Busy : FreeStepOutcome::Failed;
        step.reason = Reason(handle.db, code);
        return step;
    };
    // Never waits: a step is taken while nobody is writing, or left for the next one.
    if (!Read(path, handle, 0, before, rc))
        return stop(rc);
    // Set before the layout is judged, so a file that can't be stepped still reports its free
    // pages.
    step.left = before.freePages;
    if (before.layout != FreePageLayout::Incremental) {
        step.outcome = FreeStepOutcome::NotIncremental;
        return step;
    }
    if (before.freePages == 0) {
        step.outcome = FreeStepOutcome::NothingFree;
        return step;
    }
    // The engine takes a count below 1 as the whole free list, so zero or a negative most becomes
    // the usual step instead.
    const std::string sql =
        "PRAGMA incremental_vacuum(" + std::to_string(most > 0 ? most : kFreePagesPerStep) + ")";
    char* message = nullptr;
    rc = sqlite3_exec(handle.db, sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        return stop(sqlite3_extended_errcode(handle.db));
    int64_t left = before.freePages;
    // If the recount fails, the earlier count is put back and freed comes out as 0. Otherwise,
    // 1000 free pages and a step of 256 give left 744 and freed 256.
    if (!sqlite::PragmaValue(handle.db, "freelist_count", left, rc))
        left = before.freePages;
    step.left = left;
    step.freed = before.freePages - left;
    step.outcome = FreeStepOutcome::Freed;
    return step;
}

LayoutConversion PlanLayoutConversion(const std::string& path) {
    LayoutConversion plan;
    if (!IsRegularFile(path, &plan.bytes)) {
        plan.reason = "there is no database file";
        return plan;
    }
    sqlite::FileHandle handle;
    FreeSpace space;
    int rc = SQLITE_OK;
    if (!Read(path, handle, 0, space, rc)) {
        plan.reason = Reason(handle.db, rc);
        return plan;
    }
    plan.read = true;
    plan.needed = space.layout != FreePageLayout::Incremental;
    // The rewrite copies the pages in use, not the free ones.
    const double used =
        static_cast<double>(space.pages - space.freePages) * static_cast<double>(space.pageSize);
    // With 4096-byte pages the pace is 30720 pages a second: 100000 pages, 7840 of them free,
    // leave 92160 to copy, or 3 seconds.
    plan.estimatedSeconds = used / kConversionBytesPerSecond;
    return plan;
}

std::string ConversionEstimateText(const LayoutConversion& plan) {
    // Rounded up before the wording is chosen: 1.0 gives "about a second", 1.2 gives "about 2
    // seconds".
    const double seconds = std::ceil(plan.estimatedSeconds);
    char text[96];
    if (seconds < 2)
        std::snprintf(text, sizeof text, "about a second for %s",
                      sqlite::Megabytes(plan.bytes).c_str());
    else
        std::snprintf(text, sizeof text, "about %.0f seconds for %s", seconds,
                      sqlite::Megabytes(plan.bytes).c_str());
    return text;
}

ConversionOutcome ConvertToIncrementalLayout(const std::string& path, int busyTimeoutMs) {
    ConversionOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    if (!IsRegularFile(path)) {
        outcome.reason = "there is no database file";
        return outcome;
    }
    sqlite::FileHandle handle;
    FreeSpace space;
    int rc = SQLITE_OK;
    // The timeout set in Read stays with the handle, so the rewrite below waits for locks under it
    // too.
    if (!Read(path, handle, busyTimeoutMs, space, rc)) {
        outcome.reason = Reason(handle.db, rc);
        return outcome;
    }
    if (space.layout != FreePageLayout::Incremental) {
        // The setting takes effect with the rewrite, which runs under the exclusive lock and is
        // journaled: it either completes or leaves the file as it was.
        char* message = nullptr;
        // Both statements go in one call, which ends at the first error: no rewrite runs if the
        // setting is refused.
        rc = sqlite3_exec(handle.db, "PRAGMA auto_vacuum = INCREMENTAL; VACUUM", nullptr, nullptr,
                          &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK) {
            outcome.reason = Reason(handle.db, sqlite3_extended_errcode(handle.db));
            return outcome;
        }
        int64_t autoVacuum = 0;
        // Success of the call alone doesn't prove the change, so the layout is read back before ok
        // is set.
        if (!sqlite::PragmaValue(handle.db, "auto_vacuum", autoVacuum, rc) ||
            LayoutOf(autoVacuum) != FreePageLayout::Incremental) {
            outcome.reason = "the engine kept the file's old layout";
            return outcome;
        }
    }
    IsRegularFile(path, &outcome.bytesAfter);
    outcome.ok = true;
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

}  // namespace kestrel
