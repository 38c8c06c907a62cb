// A wait for another program's write lock is told to the program (ServerWait.h) on both engines:
// once it has lasted a moment, and again when it is over.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/data/ServerWait.h"
#include "core/stock/LedgerFixture.h"

namespace kestrel {
namespace {

class Recorder final : public ServerWaitObserver {
public:
    Recorder() { SetServerWaitObserver(this); }
    ~Recorder() override { SetServerWaitObserver(nullptr); }
    void WaitBegan(ServerWaitKind kind) override {
        ++began;
        lock = kind == ServerWaitKind::WriteLock;
        thread = std::this_thread::get_id();
    }
    void WaitEnded() override { ++ended; }
    int began = 0, ended = 0;
    bool lock = false;
    std::thread::id thread;
};

class LockWait : public ::testing::TestWithParam<test::Engine> {};

TEST_P(LockWait, AWaitForAnotherProgramsLockIsToldOnceAndItsEnd) {
    SKIP_WITHOUT_SERVER(GetParam());
    test::LedgerDatabase shop(GetParam());
    shop.AddGoods("饮料", "可乐", 2);
    StockLedger ledger = shop.Ledger();
    const JournalLine line = test::Line(DateTime::Make(2024, 3, 5), "饮料", "可乐", 1, 2);
    Recorder recorder;
    ASSERT_TRUE(ledger.PostStockInLine(line).ok);
    EXPECT_EQ(recorder.began, 0);  // a posting that does not wait tells nothing

    // Another program holds the write lock for 1.5 s (its own connection, its own thread).
    test::OpenDatabase other(shop.Path());
    ASSERT_EQ(other.db.BeginWork(), 1);
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        other.db.RollbackWork();
    });
    const PostResult r = ledger.PostStockInLine(line);
    holder.join();
    EXPECT_TRUE(r.ok) << r.text;
    EXPECT_EQ(recorder.began, 1);
    EXPECT_EQ(recorder.ended, 1);
    EXPECT_TRUE(recorder.lock);
    EXPECT_EQ(recorder.thread, std::this_thread::get_id());
    EXPECT_EQ(shop.Rows("input202403"), 2);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, LockWait, test::BothEngines(), test::EngineName);

}  // namespace
}  // namespace kestrel
