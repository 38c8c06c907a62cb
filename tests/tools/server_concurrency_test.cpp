// Writers on a database server: 2, 4 and 8 kestrel-admin imports post at once into one server
// database, competing for the last units of the same stock lines, with lines that fail (the
// checks of tools/VoucherWriters.h). And the server killed in the middle of an import and
// started again: every line the import reported posted is there, every other line it reported
// refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"
#include "tools/VoucherWriters.h"

using namespace kestrel;
using namespace kestrel::test;
using namespace kestrel::test::writers;

namespace {

class ServerWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER(Engine::Server);
        ASSERT_TRUE(std::filesystem::exists(AdminBinary())) << AdminBinary();
    }
};

TEST_F(ServerWritersTest, CompetingWritersNeverShareANumberNorLoseALine) {
    for (int writers : {2, 4, 8}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        TestDatabase shop(Engine::Server);
        ASSERT_TRUE(shop.Ready());
        FillShop(shop.Source(), writers);
        const auto t0 = std::chrono::steady_clock::now();
        const std::vector<WriterRun> runs =
            RunImports(shop.Source(), shop.Dir().Path().string(), writers, 6);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        Figures f;
        CheckWriters(shop.Source(), runs, f);
        EXPECT_GE(f.reportedPosted, long(writers) * 6 * 2);
        std::printf("%d writers: %ld journal lines, %ld voucher numbers, %.2f s\n", writers,
                    f.lines, f.vouchers, seconds);
        if (HasFailure())
            break;
    }
}

TEST_F(ServerWritersTest, ServerKilledInTheMiddleOfAnImport) {
    ServerCluster& cluster = ServerCluster::Get();
    TestDatabase shop(Engine::Server);
    ASSERT_TRUE(shop.Ready());
    FillShop(shop.Source(), 1);
    const int kVouchers = 60;  // 360 lines: the import is still running when the server dies
    WriterRun run{shop.Dir().File("w0.csv"), shop.Dir().File("w0.log"), 0};
    WriteFile(run.file, 0, kVouchers);
    const pid_t pid =
        Start({AdminBinary(), "import", "vouchers", run.file, "--db", shop.Source()}, run.log);
    // Every voucher has lines the checks refuse (the file's single writer has not the stock its
    // stock-outs ask for): once six refusals are reported, the import is at line 11 or beyond,
    // and the stock-ins I0 and I1 (two lines each) are committed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RefusedLines(run).size() < 6 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(cluster.Kill());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(cluster.Start()) << cluster.Error();
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;

    Figures f;
    CheckWriters(shop.Source(), {run}, f);
    const size_t refused = RefusedLines(run).size();
    // The import waited for the server and went on: the kill cost no line. The lines refused are
    // those the checks refuse (the stock the file's stock-outs ask for), none for the server, and
    // every other line is posted once (CheckWriters).
    std::ifstream log(run.log);
    const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("waiting up to 60 s for the database server"), std::string::npos) << said;
    EXPECT_NE(said.find("the database server answers again after"), std::string::npos) << said;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        const std::string refusal = run.file + ":";  // FILE:LINE: a refused line
        if (line.rfind(refusal, 0) == 0 && std::isdigit(static_cast<unsigned char>(
                                               line[std::min(refusal.size(), line.size() - 1)]))) {
            EXPECT_EQ(line.find("database server"), std::string::npos) << line;
        }
    }
    EXPECT_GE(f.reportedPosted, 4);
    std::printf("killed mid-import: %ld lines reported posted (all found), %zu refused\n",
                f.reportedPosted, refused);
}

}  // namespace
