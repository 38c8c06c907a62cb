// Voucher numbers under concurrent writers: 2, 4, 8 and 16 kestrel-admin imports post at once
// into one database file, competing for the same stock and with lines that fail. Every voucher
// number must belong to one voucher (one partner and one date, one voucher of one file), every
// line reported posted must be in the journals once, and the stock table must agree with the
// journals. (The same on a database server: server_concurrency_test.cpp.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fixtures/Databases.h"
#include "fixtures/TempDir.h"
#include "tools/VoucherWriters.h"

using namespace kestrel;
using namespace kestrel::test;
using namespace kestrel::test::writers;

namespace {

void RunWriters(int writers, Figures& figures, double& seconds) {
    const std::string admin = AdminBinary();
    ASSERT_TRUE(std::filesystem::exists(admin)) << "kestrel-admin not built at " << admin;
    TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    MakeDatabase(db);
    FillShop(db, writers);
    const int kVouchers = 6;
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<WriterRun> runs = RunImports(db, dir.Path().string(), writers, kVouchers);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    CheckWriters(db, runs, figures);
    // Every stock-in voucher posts its two good lines.
    EXPECT_GE(figures.reportedPosted, long(writers) * kVouchers * 2);
}

TEST(VoucherConcurrency, EveryNumberBelongsToOneVoucher) {
    for (int writers : {2, 4, 8, 16}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        Figures f;
        double seconds = 0;
        RunWriters(writers, f, seconds);
        std::printf("%2d writers: %ld journal lines, %ld voucher numbers, %.2f s\n", writers,
                    f.lines, f.vouchers, seconds);
        if (HasFailure())
            break;
    }
}

}  // namespace
