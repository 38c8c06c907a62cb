#pragma once
// The workload generator's shop of a scale in a benchmark's work folder: the workload made into
// work/workload-S and bulk-loaded into work/shop-S.mdb, each only when it is not there yet (a
// run that keeps its folder leaves both for the next).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "JournalLoad.h"
#include "Workload.h"

namespace kestrel::bench {

// The shop's path, or empty after saying why on standard error.
inline std::filesystem::path WorkloadShop(const std::filesystem::path& work, int scale) {
    namespace fs = std::filesystem;
    const fs::path workload = work / ("workload-" + std::to_string(scale));
    const fs::path db = work / ("shop-" + std::to_string(scale) + ".mdb");
    fs::create_directories(work);
    auto quote = [](const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    if (!fs::exists(workload / "vouchers.csv")) {
        const std::string gen = WorkloadGenerator();
        if (gen.empty())
            return {};
        const std::string command = "python3 " + quote(gen) + " --scale " + std::to_string(scale) +
                                    " --out " + quote(workload.string()) + " > /dev/null";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "cannot generate the workload\n");
            return {};
        }
    }
    if (!fs::exists(db)) {
        const auto start = std::chrono::steady_clock::now();
        const fs::path loading = db.string() + ".loading";
        fs::remove(loading);
        const long lines = Populate(loading.string(), (workload / "vouchers.csv").string(),
                                    (workload / "goods.csv").string());
        fs::rename(loading, db);
        std::printf(
            "loaded %ld journal lines in %.0f s\n", lines,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return db;
}

}  // namespace kestrel::bench
