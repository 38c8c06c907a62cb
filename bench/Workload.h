#pragma once
// Where the benchmarks find the workload generator: KESTREL_WORKLOAD when it is set, else
// shared/bench/gen_workload.py beside the source tree (or beside the folder of worktrees that
// holds it). Empty, after saying so on standard error, when there is none.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrel::bench {

inline std::string WorkloadGenerator() {
    if (const char* given = std::getenv("KESTREL_WORKLOAD"))
        return given;
    for (const char* up : {"/..", "/../.."}) {
        const std::string candidate =
            std::string(KESTREL_SOURCE_DIR) + up + "/shared/bench/gen_workload.py";
        if (std::filesystem::exists(candidate))
            return candidate;
    }
    std::fprintf(stderr,
                 "cannot find the workload generator shared/bench/gen_workload.py beside the "
                 "source tree (%s): name it with KESTREL_WORKLOAD\n",
                 KESTREL_SOURCE_DIR);
    return {};
}

}  // namespace kestrel::bench
