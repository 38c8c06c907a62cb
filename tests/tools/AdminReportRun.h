#pragma once
// `kestrel-admin report ARGS` for the tests of the report command, and the golden CSV files of
// the report tests.
#include <string>
#include <vector>

#include "fixtures/AdminRun.h"
#include "fixtures/Golden.h"
#include "fixtures/TempDir.h"

namespace kestrel::test {

inline AdminOutcome RunAdminReport(std::vector<std::string> args, const TempDir& dir) {
    args.insert(args.begin(), "report");
    return RunAdmin(args, dir);
}

}  // namespace kestrel::test
