#pragma once
// Running `kestrel-admin ARGS` the way a script does, for the tests of its commands: exit status,
// standard output and standard error; and the golden CSV files of the report tests.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/TempDir.h"

namespace kestrel::test {

struct AdminOutcome {
    int status = -1;
    std::string out, err;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// `kestrel-admin ARGS`. Arguments are quoted for the shell; the outputs go through files in dir.
inline AdminOutcome RunAdmin(const std::vector<std::string>& args, const TempDir& dir) {
    const char* bin = std::getenv("KESTREL_BINARY_DIR");
    EXPECT_NE(bin, nullptr);
    std::string command =
        "'" + std::string(bin ? bin : ".") + "/tools/kestrel-admin/kestrel-admin'";
    for (const auto& a : args) command += " '" + a + "'";
    command += " > '" + dir.File("stdout") + "' 2> '" + dir.File("stderr") + "'";
    AdminOutcome o;
    const int rc = std::system(command.c_str());
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.out = ReadWholeFile(dir.File("stdout"));
    o.err = ReadWholeFile(dir.File("stderr"));
    return o;
}

inline AdminOutcome RunAdminReport(std::vector<std::string> args, const TempDir& dir) {
    args.insert(args.begin(), "report");
    return RunAdmin(args, dir);
}

// tests/core/reports/golden/NAME.csv.
inline std::string GoldenReport(const std::string& name) {
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    return ReadWholeFile(std::string(source ? source : ".") + "/tests/core/reports/golden/" + name +
                         ".csv");
}

}  // namespace kestrel::test
